// Clients: one slot per player of the running game (at most four), binding a player unit to its
// input and per-player state. game_globals.client points to the client being processed.
//
// Use: clients_init() at start-up; client[i] is slot i.
#pragma once
#include "core/ec_types.h"

constexpr int max_clients = 4;

enum game_state_id : int32_t {
  game_state_none = 0,
  game_state_window_open = 1,
  game_state_playing = 2,
  game_state_menu_paused = 3,
  game_state_dead = 4,
  game_state_town_transfer = 5,
};

struct client_data {
  uint32_t player_id;    // invalid_id when the slot is free
  uint32_t client_id;    // the slot's own index 0..3
  int32_t client_kind;   // 0 only local player, 1 first of two, 2 second of two
  int32_t game_state;    // game_state_id
  int32_t paused_state;  // game state saved when the pause menu opened
  int32_t window_state;  // game state saved when a window opened
  uint16_t key_flags;
  uint8_t map_scroll[2];
  int32_t controller_id;  // -1 keyboard and mouse
  bool direction_dig;
  bool new_world;
  int32_t account_town;
  float town_value;
};

extern client_data client[max_clients];
extern int32_t num_clients;

// Resets every client slot: free, own index, kind 1, no controller.
void clients_init();
