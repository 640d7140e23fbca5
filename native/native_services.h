// What the platform layer needs from above it: one table of plain functions, defined by the
// composition root (src/app/), through which the layer reaches the automation and the game
// without naming a game header. The event pump calls its two hooks (the local two-player key and
// the per-frame automation hook), the input layer asks it for the game's clients, the session's
// leave actions and the stuck guard's census of the level generator go through it.
//
// Use: if (native_app.local_coop_key(key, pressed)) continue;   (each entry is always set)
#pragma once
#include <cstdint>

struct client_data;

struct native_services {
  // 1 when the local two-player key hook takes the key (the event is dropped), else 0.
  int (*local_coop_key)(unsigned key, bool pressed);
  // The per-frame automation hook (frame: the pump's pass counter).
  void (*frame)(uint32_t frame);
  // The number of the current client in the client table, -1 without one.
  int (*current_client)();
  // Makes client number player current with kind (1 keys and mouse, 2 controller) when it has a
  // player and answers it; null (nothing changed) when it has none.
  client_data *(*select_client)(int player, int kind);
  // The current client's game state becomes none (nothing without a current client).
  void (*leave_client)();
  // The game's two ways to leave: the program, or back to the main menu.
  void (*force_shutdown)();
  void (*return_to_main_menu)();
  // Saves the running game (account, town, characters, world) when a session ends in step.
  void (*save_game)();
  // The state dump of a hash step while disagreement records are on: the live players, the
  // cursors and devices, and the line "... step %u state hash %08x ..." with the unit counts.
  void (*state_dump)(uint32_t step, uint32_t hash);
  // The level generator's work block (null when there is none), and the census of its first
  // world's zones on standard error (nothing without the block).
  const void *(*world_block)();
  void (*world_census)();
  // Restarts the automation hook's scripts (the session epoch: the two-player script begins).
  void (*script_restart)();
  // What follows a reload of the configuration (a session's begin or end in place): the sizes the
  // game derives from the configured window.
  void (*config_reloaded)();
  // Recomputes the interface scale for a drawing size (the joiner playing at the host's size).
  void (*interface_scale)(int32_t width, int32_t height);
};
extern const native_services native_app;
