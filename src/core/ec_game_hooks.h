// The engine's calls into the game: one table of plain function pointers through which the engine
// core (start-up, events, the splash, the cursor and controller, the configuration, the debug
// overlay) reaches game rules and game state without naming them. The composition root fills
// every slot while the image is built (app_hooks_image_init), before any engine code runs.
//
// Use: game_hooks.game_is_inactive() and the like from engine code; never store a slot elsewhere.
// game_hooks_all_set() tells whether every slot is bound (checked by the tests).
#pragma once
#include "core/ec_types.h"

struct game_hooks_data {
  // Players and input.
  int32_t (*current_controller_id)();        // the current client's controller id, 0 without a current client
  uint32_t (*current_client_index)();        // the current client's slot, 0 without a current client
  bool (*current_player_uses_controller)();  // with a gamepad connected: whether it drives the input now
  // Interface scale.
  float (*interface_scale)();                                  // the interface's scale (1 at 1920 x 1080)
  void (*set_interface_scale)(int32_t width, int32_t height);  // from a drawing size
  // Graphics loaded by the splash and freed by app mode 12, and the debug overlay.
  void (*load_all_graphics)();
  void (*free_all_graphics)();
  void (*draw_debug_overlay)();
  // Program life.
  void (*reset_game_wide_state)();  // players, views and start flags as at program start
  void (*clients_init)();
  bool (*allocate_game_memory)();  // world, level generator and units; false when any failed
  void (*free_game_memory)();      // what allocate_game_memory made
  bool (*game_is_inactive)();
  bool (*game_has_active_client)();  // a current client and a running game
  void (*menu_pause)();              // saves the game state and opens the pause menu
  void (*suspend_save)();            // saves the running game when the program is sent away
  void (*force_shutdown)();          // ends a running game at once (window closed)
};

extern game_hooks_data game_hooks;

// True when every slot of game_hooks is bound.
bool game_hooks_all_set();
