// Shared set-up of the player tests.
#include "player/player_fixture.h"

#include <cstring>

#include "core/ec_random.h"
#include "core/gdi_main.h"
#include "game/game_defs.h"
#include "items/item_defs.h"
#include "player/g_player_create.h"
#include "units/g_buffdebuff.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"
#include "units/g_teams.h"
#include "units/unit_defs.h"
#include "world/g_dungeon.h"

namespace {
// These arrays have static storage because the game reads them through the global table pointers
// set in fill_tables, which must stay valid after SetUp returns.
level_definition_data fixture_levels[max_player_level];
character_class_definition_data fixture_classes[num_character_classes];
equipment_slot_definition_data fixture_slots[num_equipment_slots];

// Rewrites the rows and points the game's globals at them again, so a row or table pointer changed
// by one test does not carry over to the next.
void fill_tables() {
  for (int32_t i = 0; i < max_player_level; i++) {
    level_definition_data &row = fixture_levels[i];
    row = {};
    row.level = i + 1;
    // Level 1 has 100 hit points and level 11 has 200. Movement tests that expect 200 depend on
    // this slope.
    row.hit_points = 100 + 10 * i;
    // The cast makes the product 64 bits wide before it is stored. Level 3 needs 3000.
    row.exp_needed = 1000u * (uint64_t)(i + 1);
    row.death_cost = 5 * (i + 1);
    row.stomach = fixture_stomach_level_1 + 2 * i;
  }
  level_definitions = fixture_levels;
  num_level_definitions = max_player_level;
  for (int32_t c = 0; c < num_character_classes; c++) {
    fixture_classes[c] = {};
    fixture_classes[c].uses_int = (c == 2 || c == 7) ? 1 : 0;  // enchanter and wizard
    // One bit per class, so class 2 has mask 4 and no two classes share a weapon bit.
    fixture_classes[c].weapon_flags = 1 << c;
  }
  character_class_definitions = fixture_classes;
  num_character_class_definitions = num_character_classes;
  std::memset(fixture_slots, 0, sizeof fixture_slots);
  equipment_slot_definitions = fixture_slots;
  num_equipment_slot_definitions = num_equipment_slots;
}
}  // namespace

void PlayerWorld::SetUp() {
  UnitTable::SetUp();
  // Worlds that are already allocated are reused. If allocation fails, ASSERT_TRUE leaves SetUp
  // here and the tables and fakes below are not installed.
  if (!world_list) {
    ASSERT_TRUE(world_allocate_memory());
  }
  fill_tables();
  clients_init();
  // The fakes capture nothing and write to this global record, so it is emptied before each test.
  calls = player_calls{};
  player_imports.game_save = [](int32_t, int32_t) {
    calls.log.push_back("save");
    return true;
  };
  player_imports.open_menu = [](int32_t title, int32_t subtitle, const int32_t *entries, int32_t n,
                                void (*choice)(client_data *, int32_t)) {
    calls.log.push_back("menu");
    calls.menu_title = title;
    calls.menu_subtitle = subtitle;
    // Copied, so a test can read the entries after the caller's array is gone.
    calls.menu_entries.assign(entries, entries + n);
    calls.menu_choice = choice;
  };
  player_imports.return_to_main_menu = [] { calls.log.push_back("main menu"); };
  player_imports.mark_objective = [](unit *, uint32_t quest, uint32_t bit, uint32_t) {
    calls.log.push_back("objective " + std::to_string(quest) + "." + std::to_string(bit));
  };
  player_imports.message_id = [](int32_t id, uint32_t, int32_t) { calls.messages.push_back(id); };
  player_imports.play_sound = [](uint32_t id, float) {
    calls.sounds.push_back(id);
    return -1;
  };
  num_local_players = 1;
  game_tick_count = 1;
  // A fixed seed makes the random draws repeat from run to run.
  kvt_srand(1234);
}

// Returns null when no unit or no client slot can be had. The client, position and level are set
// before player_init_common, which gets the class and style as arguments.
unit *PlayerWorld::make_player(int32_t char_class, int32_t style, int32_t level, float x, float y) {
  unit *u = unit_new(unit_type_player, 0, world_main);
  if (!u) return nullptr;
  client_data *c = client_add(u);
  if (!c) return nullptr;
  game_globals.client = c;
  u->position = {x, y};
  u->forces = {1.0f, 0.0f};
  u->level = level;
  player_init_common(u, char_class, style, false, true);
  return u;
}

// Finds the client by the player's unit id. If no slot holds that id, the current client stays as
// it was.
void PlayerWorld::select(unit *player) {
  for (client_data &c : client)
    if (c.player_id == player->id) game_globals.client = &c;
}

// Both y0 and y1 are included. The collide bit is added to the flags, so other bits of the cell
// survive.
void PlayerWorld::ground(int32_t y0, int32_t y1) {
  for (int32_t y = y0; y <= y1; y++) {
    for (int32_t x = 0; x < irlg_width; x++) {
      world_list[world_main].dungeon[y][x].tile[0] = 1;
      world_list[world_main].dungeon[y][x].flags |= dbits_collide;
    }
  }
}
