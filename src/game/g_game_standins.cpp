// Stand-ins for the game flow's services until the game-flow subsystem provides them.
#include "core/ec_assert.h"
#include "core/gdi_main.h"
#include "core/kvt_image.h"
#include "game/g_game.h"
#include "units/g_client.h"

KVT_STATE game_globals_data game_globals;
KVT_STATE bool load_character[max_local_player_flags];
KVT_STATE bool player_may_save[max_local_player_flags];
KVT_STATE bool game_start_flags[num_game_start_flags];
KVT_STATE int32_t num_local_players;
KVT_STATE int32_t num_views;
KVT_STATE int32_t game_style;
KVT_STATE version_upgrade_flags_data version_upgrade_flags;

bool game_is_inactive() {
  if (!KVT_ASSERT(game_globals.client)) return false;
  return game_globals.client->game_state == game_state_none;
}

bool game_is_active() {
  if (!KVT_ASSERT(game_globals.client)) return false;
  return game_globals.client->game_state == game_state_playing;
}

void game_force_shutdown() {
  if (!KVT_ASSERT(game_globals.client)) return;
  game_globals.client->game_state = game_state_none;
  set_app_mode(appmode_quit);
}

void game_save_state_pre_menu_pause() {}

void game_save(int32_t, int32_t) {}

bool game_is_survival_style() { return false; }
void quest_check_item_pickup(int32_t) {}
void mark_objective(unit *, int32_t, int32_t, int32_t) {}

KVT_STATE int32_t game_save_number;
KVT_STATE bool game_new_world_requested;
void game_close_any_ui() {}
void game_return_to_mainmenu() {}
void mark_objective(unit *, uint32_t, uint32_t, uint32_t) {}
KVT_STATE int32_t msogre_state;
