// The game start (the loading mode's work) and its counterpart, the game mode's exit: every
// per-game table is reset, the world is loaded or made, each local player is loaded or created,
// and at the end everything is saved (when allowed) and freed again.
#include "game/g_game_start.h"

#include <cstring>

#include "core/ec_assert.h"
#include "core/ec_controller.h"
#include "core/ec_debug_log.h"
#include "core/ec_memory.h"
#include "core/ec_random.h"
#include "core/gdi_main.h"
#include "core/kvt_image.h"
#include "environment/g_ambient.h"
#include "environment/g_environment.h"
#include "environment/g_leaves.h"
#include "environment/g_objects.h"
#include "game/g_game.h"
#include "game/g_game_frame.h"
#include "game/g_loading.h"
#include "game/g_quests.h"
#include "game/g_save_load.h"
#include "generated/kvt_ids.h"
#include "gfx/vro_model.h"
#include "items/g_items.h"
#include "items/g_items_create.h"
#include "items/g_items_draw.h"
#include "items/g_items_pickup.h"
#include "monsters/g_monsters.h"
#include "monsters/g_monsters_ai_dispatch.h"
#include "monsters/g_monsters_draw.h"
#include "monsters/g_monsters_gfx.h"
#include "monsters/g_npcs.h"
#include "monsters/g_npcs_draw.h"
#include "player/g_player.h"
#include "player/g_player_create.h"
#include "player/g_player_experience.h"
#include "player/g_player_porting.h"
#include "player/g_player_quests.h"
#include "player/g_player_save.h"
#include "player/player_defs.h"
#include "ui/g_ui.h"
#include "ui/g_ui_achievement.h"
#include "ui/g_ui_bars.h"
#include "ui/g_ui_font.h"
#include "ui/g_ui_hotbar.h"
#include "ui/g_ui_messages.h"
#include "units/g_buffdebuff.h"
#include "units/g_buffdebuff_display.h"
#include "units/g_client.h"
#include "units/g_missiles.h"
#include "units/g_teams.h"
#include "units/g_units.h"
#include "vfx/g_effects.h"
#include "vfx/g_emitters.h"
#include "vfx/g_particles.h"
#include "world/g_dungeon.h"
#include "world/g_dungeon_create.h"
#include "world/g_dungeon_geo.h"
#include "world/g_dungeon_populate.h"
#include "world/g_dungeon_save.h"
#include "world/g_dungeon_select.h"

namespace {

constexpr int32_t string_points_refunded = string_id_msg_points_refunded;
constexpr int32_t string_statistics_recomputed = string_id_msg_statistics_recomputed;
constexpr int32_t string_closet_unlock = string_id_msg_closet_unlock;
constexpr int32_t difficulty_buff_types[3] = {96, 113, 114};
constexpr int32_t first_leaves = 64;

void clients_reset() {
  num_clients = 0;
  for (int32_t i = 0; i < max_clients; i++) {
    client_data &c = client[i];
    // The menus' choices for the game start stay: the account town and the new-world flag (a
    // later local player's character is made without a world of its own).
    const int32_t account_town = c.account_town;
    const bool new_world = c.new_world;
    memset(&c, 0, sizeof c);
    c.account_town = account_town;
    c.new_world = new_world;
    c.player_id = invalid_id;
    c.client_id = (uint32_t)i;
    c.client_kind = client_kind_first;
    c.controller_id = -1;
  }
}

void placing_selections_reset() {
  for (int32_t c = 0; c < max_placing_clients; c++) {
    dig_selection_active[c] = false;
    block_preview_saved_tile[c] = -1;
    blueprint_preview_shown[c] = false;
    place_object_id[c] = invalid_id;
  }
}

// Frees every unit of the running game, owner by owner (the players by player_free_all).
void free_unit_lists() {
  // A game left before its first step (a start whose load failed) still holds the units the
  // start flagged, on lists that the owners' free-all passes do not walk.
  game_delete_flagged_units();
  objects_free();
  units_free_type_list(monster_active_list, monster_free);
  units_free_type_list(monster_inactive_list, monster_free);
  player_free_all();
  units_free_type_list(item_active_list, item_free);
  units_free_type_list(item_inactive_list, item_free);
  num_active_items = num_inactive_items = 0;
  missiles_free();
  npcs_free();
  ambients_free();
}

// Takes back what a failed load of the first player left behind: a character file that fails
// after a good world file leaves the world's units (the character's own records are taken back
// by their loader) and its terrain row models. The new world of game start then starts from
// empty unit lists and makes its own row models rather than building on top of them.
void discard_failed_load() {
  free_unit_lists();
  KVT_ASSERT(num_units == 0);
  init_units();
  dungeon_free_row_models();
}

// The first player's load or creation; clears its flags when it fails.
void first_player_start() {
  if (load_character[0]) {
    game_globals.client = game_load(character_slot[0]);
    if (!game_globals.client && !game_new_world_requested()) {
      player_may_save[0] = load_character[0] = false;
      discard_failed_load();
    }
  }
  loading_progress_step(40);
  if (!load_character[0]) {
    game_load_account();
    game_globals.client = game_new_world(false);
    if (!game_globals.client) player_may_save[0] = load_character[0] = false;
  }
  if (game_new_world_requested()) {
    game_globals.client = game_new_world(true);
    if (game_globals.client)
      game_globals.client->new_world = false;
    else
      player_may_save[0] = load_character[0] = false;
  }
  loading_progress_step(50);
}

unit *current_player_asserted() {
  if (!KVT_ASSERT(game_globals.client)) return nullptr;
  unit *player = player_get_unit();
  return KVT_ASSERT(player) ? player : nullptr;
}

void world_rebuild_for_version() {
  version_upgrade_flags.rebuild_world = false;
  player_new_world_version();
  dungeon_create(corruption_state != 2, false);
  dungeon_rebuild_map();
  units_new_world_version();
  dungeon_populate_new_world(game_globals.uses_shared_town);
}

void upgrade_requests() {
  if (version_upgrade_flags.rebuild_world) world_rebuild_for_version();
  if (version_upgrade_flags.remake_world) {
    player_remake_world();
    version_upgrade_flags.remake_world = false;
  }
  if (version_upgrade_flags.upgrade_message == 1) ui_message_add_id(string_points_refunded, 0xFFFF0000u, 3);
  if (version_upgrade_flags.upgrade_message == 2) ui_message_add_id(string_statistics_recomputed, 0xFFFF0000u, 0);
  version_upgrade_flags.upgrade_message = 0;
  if (version_upgrade_flags.create_badlands) {
    version_upgrade_flags.create_badlands = false;
    dungeon_create_badlands();
    dungeon_spawn_room_buildings();
    spawn_surface_vegetation();
  }
}

void controller_left_mode_rest() {
  if (controller_is_active()) controller_set_left_mode(0);
}

void player_sync_achievements() {
  unit *player = current_player_asserted();
  if (!player) return;
  pcd_data *pcd = player_get_pcd(player);
  if (!KVT_ASSERT(pcd)) return;
  achievement_check_world_settings(&pcd->look);
}

void player_check_unlocks() {
  unit *player = current_player_asserted();
  if (!player) return;
  account_set_ancient_flag(player);
  if (check_all_closet_unlocks(player)) ui_message_add_id(string_closet_unlock, 0xFFFFFF00u, 2);
}

void first_player_finish() {
  ui_init();
  hotbar_setup_buttons();
  buffdebuff_create_label_window();
  upgrade_requests();
  player_init_homestone_id();
  loading_progress_step(60);
  player_attempt_secret_surface();
  dungeon_event_respawn_buildings();
  loading_progress_step(70);
  player_add_class_buff();
  if (load_character[0] || game_new_world_requested()) {
    quests_load();
    player_check_both_level_up_activate();
    player_activate_buffdebuff_labels();
  }
  player_check_if_alive();
  ui_blink_init();
  loading_progress_step(80);
  player_set_view_focus(false);
  const int32_t leaves = first_leaves + (int32_t)((uint32_t)KVT_RAND() % 32u);
  for (int32_t i = 0; i < leaves; i++) spawn_leaf(true);
  dungeon_rebuild_map();
  if (load_character[0] || game_new_world_requested()) dungeon_check_blueprint_flags();
  monsters_set_difficulty_textures();
  loading_progress_step(90);
  controller_left_mode_rest();
  if (game_globals.client) game_globals.client->game_state = game_state_playing;
  if (game_start_flags[2]) player_complete_initial_achievements();
  player_sync_achievements();
  if (game_start_flags[3]) player_check_unlocks();
}

void further_player_start(int32_t p) {
  if (load_character[p]) {
    game_globals.client = game_load_player(character_slot[p], false);
    if (!game_globals.client) player_may_save[p] = load_character[p] = false;
  } else {
    game_globals.client = player_init(false);
  }
  quests_init(0);
  player_set_view_focus(false);
  ui_core_init();
  hotbar_setup_buttons();
  buffdebuff_create_label_window();
  player_init_homestone_id();
  player_add_class_buff();
  if (load_character[p]) {
    quests_load();
    player_check_both_level_up_activate();
    player_activate_buffdebuff_labels();
  }
  player_check_if_alive();
  ui_blink_init();
  controller_left_mode_rest();
  if (game_globals.client) game_globals.client->game_state = game_state_playing;
}

// Notes every local player whose saves failed to load. The loading mode then returns to the main
// menu when the first player failed; a further player's failure leaves the others' game running.
void failed_loads_note() {
  game_start_failed = false;
  for (int32_t p = 0; p < num_local_players && p < max_local_player_flags; p++) {
    if (player_may_save[p]) continue;
    debug_log_format_line(u"Game Loading: player %i could not be loaded", p + 1);
    if (p == 0) game_start_failed = true;
  }
}

void draw_lists_reset() {
  monsters_reset_vertices();
  objects_reset_vertices();
  num_item_verts = 0;
  num_item_name_boxes = 0;
  npcs_reset_vertices();
  ambient_reset_models();
  ui_font_reset();
  if (effects_model_id != invalid_id) vro_model_reset_vertices(effects_model_id);
  num_worldtext_verts = 0;
  // The buff icons' model belongs to the graphics loaded once per run, not to the game's interface
  // that ui_free ends, and its layer is drawn by the menus too: the icons of the last frame played
  // would stay over the main menu and the character list.
  if (buffdebuff_model_id != invalid_id) vro_model_reset_vertices(buffdebuff_model_id);
}

}  // namespace

void game_unit_lists_reset() {
  player_buffdebuff_tables_clear();
  for (buffdebuff_data &b : monster_buff_debuffs) {
    b.buffdebuff_type = -1;
    b.duration = 0;
  }
  init_environmental_sound();
  items_reset_lists();
  item_targeting_ids_reset();
  missile_list = nullptr;
  num_missiles = 0;
  monsters_reset();
  object_inactive_list = nullptr;
  num_objects = 0;
  object_delete_list = nullptr;
  placed_homestone_id = invalid_id;
  npc_list = nullptr;
  num_npcs = 0;
  for (unit *&head : ambient_pet_list) head = nullptr;
  for (uint32_t &slot : pet_texture_slot) slot = invalid_id;
  good_guys_list = nullptr;
}

KVT_STATE bool game_start_failed;

void player_new_world_version() {
  unit *player = current_player_asserted();
  if (!player) return;
  pcd_data *pcd = player_get_pcd(player);
  if (!KVT_ASSERT(pcd)) return;
  pcd->homestone_id = invalid_id;
  pcd->homestone_return_set = false;
  pcd->homestone_return_world = 0;
  pcd->homestone_return_location = vector2d{0.0f, 0.0f};
  pcd->death_location = ivector2d{0, 0};
  pcd->death_world = 0;
  for (int32_t type : difficulty_buff_types) {
    const uint32_t index = unit_find_buffdebuff_type(player, type);
    if (index == invalid_id) continue;
    unit_remove_buffdebuff(player, index, true);
    break;
  }
  pcd->difficulty = 0;
  game_set_difficulty(0);
  monsters_set_difficulty_textures();
  get_nightmare_buff();
}

client_data *game_new_world(bool load_player) {
  // The load of a character that asks for a new world has already loaded its town: a second
  // load would add the town's objects and NPCs again.
  const int32_t town_before = game_take_new_world_town();
  if (game_globals.uses_shared_town) {
    const bool town_ok =
        town_before == new_world_town_loaded || (town_before == new_world_town_not_loaded && game_load_town());
    if (!town_ok) player_may_save[0] = game_globals.uses_shared_town = load_character[0] = false;
  }
  game_set_difficulty(0);
  get_nightmare_buff();
  client_data *c = nullptr;
  const bool town = game_globals.uses_shared_town;
  if (!town) dungeon_clear_world(0, irlg_height);
  dungeon_create(true, town);
  dungeon_create_row_models();
  if (load_player) {
    c = game_load_player(character_slot[0], true);
  } else {
    c = player_init(true);
    quests_init(0);
  }
  dungeon_populate_new_world(town);
  if (!KVT_ASSERT_TEXT(c, "client")) return nullptr;
  return c;
}

void game_init() {
  clients_reset();
  init_units();
  loading_progress_step(10);
  particles_init();
  effects_init();
  emitters_init();
  loading_progress_step(20);
  game_unit_lists_reset();
  loading_progress_step(30);
  placing_selections_reset();
  version_upgrade_flags.upgrade_message = 0;
  for (bool &may : player_may_save) may = true;
  game_globals.client = nullptr;
  game_ui_by_steps = game_automated_run();
  first_player_start();
  first_player_finish();
  for (int32_t p = 1; p < num_local_players && p < max_local_player_flags; p++) further_player_start(p);
  loading_progress_step(100);
  failed_loads_note();
}

void player_free_all() {
  if (!game_globals.client) return;
  for (client_data &c : client) {
    if (c.player_id == invalid_id) continue;
    client_scope scope(&c);
    unit *player = unit_from_id(c.player_id);
    if (!KVT_ASSERT(player)) break;
    do_player_free(player);
  }
}

void appmode_game_exit() {
  // The world and the players that loaded are saved while the first player's load held; a
  // player whose load failed has no client, so its files are left as they were.
  if (player_may_save[0]) game_save(true, true);
  draw_lists_reset();
  ui_core_free();
  free_unit_lists();
  free_units();
  dungeon_free_row_models();
  environment_free_models();
  effects_free();
  emitters_free();
  particles_free();
  ui_free();  // the cursor first, then what ui_init made
  game_ui_ready = false;
  ui_core_free();
}
