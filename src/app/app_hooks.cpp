// The engine's calls into the game, answered by the game (see app_hooks.h).
#include "app/app_hooks.h"

#include <cstring>

#include "app/app_graphics.h"
#include "app/app_overlay.h"
#include "core/ec_assert.h"
#include "core/ec_config.h"
#include "core/ec_game_hooks.h"
#include "core/ec_memory.h"
#include "game/g_game.h"
#include "game/g_save_load.h"
#include "ui/g_ui.h"
#include "ui/g_ui_messages.h"
#include "units/g_client.h"
#include "units/g_units.h"
#include "world/g_dungeon.h"
#include "world/g_rlg.h"

namespace {

// Answers the engine's questions about the current player and carries out its requests to reset,
// allocate, free and save, using the game's global state. app_hooks_image_init stores the
// functions' addresses in game_hooks, and the engine reaches them through that table. Several
// answers depend on game_globals.client: while it is null there is no current player, so the ids
// fall back to 0 and the controller question is settled from the menu's player counts.
int32_t current_controller_id() { return game_globals.client ? game_globals.client->controller_id : 0; }

uint32_t current_client_index() { return game_globals.client ? game_globals.client->client_id : 0; }

// In a game: not the first of two local players (keyboard and mouse); alone, when the
// configuration's gamepad switch is on. In the menus: the switch for one player, else whether the
// player choosing now is the controller's.
bool current_player_uses_controller() {
  if (game_globals.client) {
    if (game_globals.client->client_kind == client_kind_first) return false;
    return num_local_players == 1 ? config.gamepad != 0 : true;
  }
  if (game_globals.menu_total_players < 2) return config.gamepad != 0;
  // menu_player_count counts from 1 and the client array from 0: the second player choosing gives
  // index 1.
  int32_t menu_id = game_globals.menu_player_count - 1;
  if (!KVT_ASSERT_TEXT(menu_id >= 0 && menu_id < max_clients, "menu_id < max_clients")) return false;
  return client[menu_id].client_kind == client_kind_second;
}

float interface_scale() { return ui_scale; }

// Back to one player, one view and no current client, so the functions above give their menu
// answers again.
void reset_game_wide_state() {
  memset(load_character, 0, sizeof(load_character));
  for (bool &may_save : player_may_save) may_save = true;
  game_globals.uses_shared_town = false;
  memset(game_start_flags, 0, sizeof(game_start_flags));
  // -1 means that no notice is waiting.
  pending_notice_id = -1;
  game_globals.client = nullptr;
  num_local_players = 1;
  game_globals.menu_player_count = 1;
  game_globals.menu_total_players = 1;
  num_views = 1;
}

// Stops at the first allocation that fails and answers false; the later ones are then not tried.
bool allocate_game_memory() { return world_allocate_memory() && rlg_init_memory() && units_get_memory(); }

// Takes the pointer's address so that it can clear it: a second call finds null and frees nothing.
template <typename T>
void free_game_area(T **pointer) {
  if (*pointer) kuv_free(*pointer);
  *pointer = nullptr;
}

// Each area is tested on its own, so this also works when only some of them were allocated.
void free_game_memory() {
  free_game_area(&unit_id_remap);
  free_game_area(&unit_hash_table);
  free_game_area(&world_rlg);
  free_game_area(&world_list);
}

bool game_has_active_client() { return game_globals.client && game_is_active(); }

// The hook passes no arguments, so this wrapper supplies the two that game_save takes.
void suspend_save() { game_save(0, 0); }

}  // namespace

// Only stores addresses; none of the bound functions runs here, so the game's state need not be
// set up yet.
void app_hooks_image_init() {
  game_hooks_data &h = game_hooks;
  h.current_controller_id = current_controller_id;
  h.current_client_index = current_client_index;
  h.current_player_uses_controller = current_player_uses_controller;
  h.interface_scale = interface_scale;
  h.set_interface_scale = ui_set_scale_from_resolution;
  h.load_all_graphics = game_load_all_graphics;
  h.free_all_graphics = game_free_all_graphics;
  h.draw_debug_overlay = app_draw_debug_overlay;
  h.reset_game_wide_state = reset_game_wide_state;
  h.clients_init = clients_init;
  h.allocate_game_memory = allocate_game_memory;
  h.free_game_memory = free_game_memory;
  h.game_is_inactive = game_is_inactive;
  h.game_has_active_client = game_has_active_client;
  h.menu_pause = game_save_state_pre_menu_pause;
  h.suspend_save = suspend_save;
  h.force_shutdown = game_force_shutdown;
}
