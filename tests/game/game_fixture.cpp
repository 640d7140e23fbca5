// Game-mode tests' records of the wrapped calls.
#include "game_fixture.h"

#include "core/gdi_main.h"
#include "game/g_game_frame.h"
#include "game/g_loading.h"
#include "items/item_defs.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"

// Stands in for the game's subsystems so that tests can check which calls the game code makes and
// in what order. The __wrap_ functions append to the current test's record or answer from its
// fields, and a few also change state, such as the tick count or a client slot. They reach the
// record through this pointer, which SetUp sets and TearDown clears. Outside a test it is null, so
// they check it before use.
game_calls *game_record;

// Compares whole strings, so calls recorded per client count only under their full name:
// "process_player@0" matches, while plain "process_player" gives 0.
int32_t game_calls::count(const std::string &what) const {
  int32_t n = 0;
  for (const std::string &c : calls) n += c == what;
  return n;
}

// Walks the calls in the outer loop, so the result follows call order whatever the order of names.
// A name listed twice would return each of its calls twice.
std::vector<std::string> game_calls::only(const std::vector<std::string> &names) const {
  std::vector<std::string> out;
  for (const std::string &c : calls)
    for (const std::string &n : names)
      if (c == n) out.push_back(c);
  return out;
}

// Starts each test at tick 100, the base of expected ticks such as 101 and 107. A fixture that
// overrides this must still call it, since nothing is recorded until game_record is set.
void game_mode_test::SetUp() {
  game_record = &record;
  clients_init();
  game_globals.client = nullptr;
  num_local_players = 1;
  num_views = 1;
  world_step_done = false;
  game_ui_by_steps = false;
  game_tick_count = 100;
}

// Clears the client slots again so that seated clients do not reach the next test, and drops the
// pointer because record is a member and dies with the fixture.
void game_mode_test::TearDown() {
  clients_init();
  game_globals.client = nullptr;
  game_record = nullptr;
}

void game_mode_test::seat(int32_t i, int32_t state) {
  client[i].player_id = 1000 + (uint32_t)i;
  client[i].game_state = state;
}

namespace {
void rec(const char *what) {
  if (game_record) game_record->calls.push_back(what);
}
// The client a call was made for: "name@<slot>".
void rec_client(const char *what) {
  // Reads game_globals.client at the moment of the call, so the suffix shows which client the
  // caller had selected; with none selected the entry ends in "@none".
  if (!game_record) return;
  std::string s = what;
  s += "@";
  s += game_globals.client ? std::to_string(game_globals.client->client_id) : "none";
  game_record->calls.push_back(s);
}
}  // namespace

#define RECORD(mangled, name) \
  void mangled() { rec(name); }
#define RECORD_CLIENT(mangled, name) \
  void mangled() { rec_client(name); }

extern "C" {
// extern "C" keeps these names as written, so the mangled C++ name after __wrap_ must match the
// real function's symbol exactly. It encodes the parameter types (a final v means none), so a
// changed signature needs a new name here.
RECORD(__wrap__Z11rain_updatev, "rain_update")
RECORD(__wrap__Z23environment_update_timev, "environment_update_time")
RECORD(__wrap__Z29dungeon_spawn_timed_tile_dustv, "dungeon_spawn_timed_tile_dust")
RECORD(__wrap__Z26dungeon_update_timed_tilesv, "dungeon_update_timed_tiles")
RECORD(__wrap__Z26update_environmental_soundv, "update_environmental_sound")
RECORD(__wrap__Z25dungeon_update_corruptionv, "dungeon_update_corruption")
RECORD(__wrap__Z13clouds_updatev, "clouds_update")
RECORD(__wrap__Z18leaf_effect_updatev, "leaf_effect_update")
RECORD(__wrap__Z16fireworks_updatev, "fireworks_update")
RECORD(__wrap__Z16process_missilesv, "process_missiles")
RECORD(__wrap__Z15objects_processv, "objects_process")
RECORD(__wrap__Z13process_itemsv, "process_items")
RECORD(__wrap__Z12process_npcsv, "process_npcs")
RECORD(__wrap__Z16ambients_processv, "ambients_process")
RECORD(__wrap__Z24process_effect_particlesv, "process_effect_particles")
RECORD(__wrap__Z20process_screen_shakev, "process_screen_shake")
RECORD(__wrap__Z16process_emittersv, "process_emitters")
RECORD_CLIENT(__wrap__Z14process_playerv, "process_player")
RECORD_CLIENT(__wrap__Z26player_process_quest_timerv, "player_process_quest_timer")
RECORD_CLIENT(__wrap__Z9ui_updatev, "ui_update")
RECORD(__wrap__Z23missiles_delete_flaggedv, "missiles_delete_flagged")
RECORD(__wrap__Z16destroy_monstersv, "destroy_monsters")
RECORD(__wrap__Z15destroy_objectsv, "destroy_objects")
RECORD(__wrap__Z19npcs_delete_flaggedv, "npcs_delete_flagged")
RECORD(__wrap__Z22ambient_delete_flaggedv, "ambient_delete_flagged")
RECORD(__wrap__Z13destroy_itemsv, "destroy_items")
RECORD_CLIENT(__wrap__Z20ui_do_unit_selectionv, "ui_do_unit_selection")
RECORD_CLIENT(__wrap__Z21ui_core_refresh_mousev, "ui_core_refresh_mouse")
RECORD_CLIENT(__wrap__Z23process_controller_axisv, "process_controller_axis")
RECORD_CLIENT(__wrap__Z22dungeon_clear_lightingv, "dungeon_clear_lighting")
RECORD_CLIENT(__wrap__Z16dungeon_lightingv, "dungeon_lighting")
RECORD(__wrap__Z13sounds_updatev, "sounds_update")
RECORD(__wrap__Z24achievement_banner_pausev, "achievement_banner_pause")
RECORD(__wrap__Z25achievement_banner_resumev, "achievement_banner_resume")
RECORD_CLIENT(__wrap__Z27player_update_cursor_followv, "player_update_cursor_follow")
RECORD(__wrap__Z20ui_init_utility_menuv, "ui_init_utility_menu")
RECORD(__wrap__Z10init_unitsv, "init_units")
RECORD(__wrap__Z14particles_initv, "particles_init")
RECORD(__wrap__Z12effects_initv, "effects_init")
RECORD(__wrap__Z13emitters_initv, "emitters_init")
RECORD(__wrap__Z25dungeon_create_row_modelsv, "dungeon_create_row_models")
RECORD(__wrap__Z31dungeon_event_respawn_buildingsv, "dungeon_event_respawn_buildings")
RECORD(__wrap__Z21player_add_class_buffv, "player_add_class_buff")
RECORD(__wrap__Z19dungeon_rebuild_mapv, "dungeon_rebuild_map")
bool __wrap__Z17game_load_accountv() {
  rec("game_load_account");
  return true;
}
RECORD(__wrap__Z24init_environmental_soundv, "init_environmental_sound")
RECORD(__wrap__Z30player_buffdebuff_tables_clearv, "player_buffdebuff_tables_clear")
RECORD(__wrap__Z24spawn_surface_vegetationv, "spawn_surface_vegetation")
RECORD(__wrap__Z24spawn_main_world_objectsv, "spawn_main_world_objects")
RECORD(__wrap__Z29dungeon_check_blueprint_flagsv, "dungeon_check_blueprint_flags")
RECORD_CLIENT(__wrap__Z16player_end_sleepv, "player_end_sleep")

uint32_t __wrap__Z16KVT_native_ticksv() { return game_record ? game_record->wall_ticks : 0; }
// The argument becomes part of the recorded name so that tests can tell the world step's update
// (false) from a paused client's (true).
void __wrap__Z30floating_damage_numbers_updateb(bool only_interface) {
  rec(only_interface ? "floating_damage_numbers_update(true)" : "floating_damage_numbers_update(false)");
}
void __wrap__Z24update_constant_particlei(int32_t) { rec("update_constant_particle"); }
void __wrap__Z15monster_processP4unit(unit *) { rec("monster_process"); }
bool __wrap__Z17ui_menu_mousemovev() {
  rec_client("ui_menu_mousemove");
  return false;
}
bool __wrap__Z15game_tick_readyv() {
  // step_due stays set after an answer, so each further call in a frame would count another tick;
  // a frame that asks once moves 100 to 101.
  if (!game_record || !game_record->step_due) return false;
  game_tick_count++;
  return true;
}
bool __wrap__Z16player_is_asleepv() { return game_record && game_record->asleep; }
void __wrap__Z21player_set_view_focusb(bool) { rec_client("player_set_view_focus"); }
bool __wrap__Z17ui_menu_is_activev() { return game_record && game_record->menu_active; }
void __wrap__Z12ui_init_menuiiPKiiPFvP11client_dataiE(int32_t title, int32_t, const int32_t *entries, int32_t n,
                                                      void (*choice)(client_data *, int32_t)) {
  if (!game_record) return;
  rec("ui_init_menu");
  game_record->menu_active = true;
  // The full n is kept while at most 11 entries are copied, the size of menu_entries. With n = 3
  // the first three are filled and older values stay behind them.
  game_record->num_menu_entries = n;
  for (int32_t i = 0; i < n && i < 11; i++) game_record->menu_entries[i] = entries[i];
  game_record->menu_title = title;
  game_record->menu_choice = choice;
}
void __wrap__Z13ui_menu_closev() {
  rec("ui_menu_close");
  if (game_record) game_record->menu_active = false;
}
bool __wrap__Z22item_cancel_cursor_usev() {
  if (!game_record || !game_record->cursor_use_active) return false;
  rec("item_cancel_cursor_use");
  game_record->cursor_use_active = false;
  return true;
}
const uint8_t *__wrap__Z14KVT_input_keysv() { return game_record ? game_record->keys : nullptr; }
void __wrap__Z12set_app_modei(int32_t mode) {
  rec("set_app_mode");
  if (game_record) game_record->app_mode_set = mode;
}
bool __wrap__Z9game_saveii(int32_t, int32_t) {
  rec("game_save");
  return true;
}
bool __wrap__Z18KVT_input_net_quiti(int) { return game_record && game_record->net_takes_quit; }
void __wrap__Z15vro_menu_renderj(uint32_t) {
  if (game_record) game_record->progress.push_back(loading_progress);
}
void __wrap__Z19dungeon_clear_worldii(int32_t, int32_t) { rec("dungeon_clear_world"); }
void __wrap__Z14dungeon_createbb(bool, bool) { rec("dungeon_create"); }
void __wrap__Z23dungeon_populate_worldsii(int32_t, int32_t) { rec("dungeon_populate_worlds"); }
void __wrap__Z10spawn_leafb(bool) { rec("spawn_leaf"); }
void __wrap__Z28main_menu_notice_load_failedi(int32_t) { rec("main_menu_notice_load_failed"); }
// A created or loaded player takes the client slot of its local player (no unit behind it).
client_data *__wrap__Z11player_initb(bool) {
  rec("player_init");
  // Takes the lowest slot with neither a state nor an id. Setting the id marks it as taken, so a
  // second call gets the next slot even if the first player's state is still unset. With no free
  // slot the result is null.
  for (client_data &c : client)
    if (c.game_state == game_state_none && c.player_id == invalid_id) {
      c.player_id = 0x7FFF;
      return &c;
    }
  return nullptr;
}
client_data *__wrap__Z9game_loadi(int32_t) {
  rec("game_load");
  if (!game_record || !game_record->load_ok[0]) return nullptr;
  client[0].player_id = 0x7FFF;
  return &client[0];
}
client_data *__wrap__Z16game_load_playerib(int32_t, bool first) {
  rec(first ? "game_load_player(first)" : "game_load_player");
  // The integer argument is ignored: the flag alone picks slot 0 or 1, and load_ok of that slot
  // decides between a filled slot and null, the failed load.
  const int32_t p = first ? 0 : 1;
  if (!game_record || !game_record->load_ok[p]) return nullptr;
  client[p].player_id = 0x7FFF;
  return &client[p];
}
// Only the call is noted and the unit stays linked, so a walk along type_next meets the list as
// the test built it.
void __wrap__Z26monster_remove_active_listP4unit(unit *) { rec("monster_remove_active_list"); }
void __wrap__Z25monster_add_inactive_listP4unit(unit *) { rec("monster_add_inactive_list"); }
}
