// Clients: one slot per player of the running game (at most four), binding a player unit to its
// input and per-player state. game_globals.client points to the client being processed.
//
// Use: clients_init() at start-up and when the account data is set up;
//      client_data *c = client_add(player) when a player is created or loaded; client[i] is slot i.
#pragma once
#include <cstddef>

#include "core/ec_types.h"

struct unit;

enum game_state_id : int32_t {
  game_state_none = 0,
  game_state_window_open = 1,
  game_state_playing = 2,
  game_state_menu_paused = 3,
  game_state_dead = 4,
  game_state_town_transfer = 5,
};

enum client_kind_id : int32_t {
  client_kind_single = 0,  // the only local player
  client_kind_first = 1,   // first of two local players (keyboard and mouse)
  client_kind_second = 2,  // second of two local players (controller)
};

struct client_data {
  uint32_t player_id;    // id of the client's player unit, invalid_id when the slot is free
  uint32_t client_id;    // the slot's own index 0..3
  int32_t client_kind;   // client_kind_id
  int32_t game_state;    // game_state_id
  int32_t paused_state;  // game state saved when the pause menu opened
  int32_t window_state;  // game state saved when a window opened
  uint16_t key_flags;    // held movement and action keys
  uint8_t map_scroll[2];
  int32_t controller_id;  // -1 keyboard and mouse
  bool direction_dig;     // digs in the stick's direction rather than at the cursor
  bool new_world;         // set when the client enters a new world
  bool sleep_latch;       // the sleep button acted; cleared when it is released
  uint8_t reserved_35;
  int32_t account_town;  // 0 the account-wide town, -1 the character's own
  float town_value;
};
static_assert(sizeof(client_data) == 44);
static_assert(offsetof(client_data, client_kind) == 8);
static_assert(offsetof(client_data, key_flags) == 24);
static_assert(offsetof(client_data, map_scroll) == 26);
static_assert(offsetof(client_data, controller_id) == 28);
static_assert(offsetof(client_data, direction_dig) == 32);
static_assert(offsetof(client_data, account_town) == 36);
static_assert(offsetof(client_data, town_value) == 40);

extern client_data client[max_clients];
extern int32_t num_clients;

// Resets every client slot: free, own index, kind 1, states 0, no controller; num_clients 0.
void clients_init();
// Binds the player unit to the first free slot and counts it; null (asserted) when all are taken.
client_data *client_add(unit *player);
