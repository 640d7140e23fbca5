// Shared set-up of the item tests: tables, world, current player and the wrapped services.
#include "items/item_fixture.h"

#include <cstring>

#include "core/ec_random.h"
#include "game/g_loading.h"
#include "items/g_items.h"
#include "items/g_items_world.h"
#include "items/item_defs.h"
#include "monsters/monster_defs.h"
#include "player/g_player.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"

// Backs the item tests with small made-up tables and replaces chosen game calls with wrappers that
// read one global record. The wrappers take their answers from that record. Random draws pass
// through a shared helper that empties a script of values before the real generator is used.
// Set-up builds the tables, points the game's globals into them, resets the record, then makes the
// world, player and client, and seeds the generator last. Tear-down clears those pointers before
// the vectors behind them die with the test object.
item_test_services services;

// ---- wrapped services ---------------------------------------------------------------------------

extern "C++" int __real__Z11KVT_rand_atPKci(const char *file, int line) asm("__real__Z11KVT_rand_atPKci");
// The asm labels follow the linker's wrap option: calls to the plain symbol land on the __wrap_
// name, and the __real_ name reaches the original. The labels spell mangled names, so a changed
// parameter list needs changed strings here too.
extern "C++" int __real__Z8kvt_randv() asm("__real__Z8kvt_randv");

// Takes the front script value if there is one, else the argument. After script({5, 9}) three
// draws give 5, 9 and then the real value, and draws is 3.
static int next_draw(int real) {
  services.draws++;
  if (services.script.empty()) return real;
  const int v = services.script.front();
  services.script.pop_front();
  return v;
}

extern "C++" int wrapped_rand_at(const char *file, int line) asm("__wrap__Z11KVT_rand_atPKci");
int wrapped_rand_at(const char *file, int line) {
  services.kinds += 'a';
  // The real generator is asked only once the script is empty, so scripted draws leave its
  // sequence untouched. The 0 is a filler that next_draw drops in favour of the scripted value.
  return next_draw(services.script.empty() ? __real__Z11KVT_rand_atPKci(file, line) : 0);
}
extern "C++" int wrapped_rand() asm("__wrap__Z8kvt_randv");
int wrapped_rand() {
  services.kinds += 'r';
  return next_draw(services.script.empty() ? __real__Z8kvt_randv() : 0);
}

extern "C++" int32_t wrapped_magic_find() asm("__wrap__Z25player_get_magic_find_x10v");
int32_t wrapped_magic_find() { return services.magic_find; }
extern "C++" bool wrapped_uses_int() asm("__wrap__Z15player_uses_intv");
bool wrapped_uses_int() { return services.uses_int; }
extern "C++" int32_t wrapped_weapon_flags(uint32_t) asm("__wrap__Z23player_get_weapon_flagsj");
int32_t wrapped_weapon_flags(uint32_t) { return services.weapon_flags; }
extern "C++" uint32_t wrapped_survival_flags(int32_t) asm("__wrap__Z25player_get_survival_flagsi");
// Pages outside 0..4 answer 0 instead of reading past the five-entry array.
uint32_t wrapped_survival_flags(int32_t page) { return page >= 0 && page < 5 ? services.survival_flags[page] : 0; }

extern "C++" vector2d *__real__Z26dungeon_find_open_locationP8vector2djPKS_(vector2d *, uint32_t, const vector2d *) asm(
    "__real__Z26dungeon_find_open_locationP8vector2djPKS_");
extern "C++" vector2d *wrapped_open_location(vector2d *, uint32_t, const vector2d *) asm(
    "__wrap__Z26dungeon_find_open_locationP8vector2djPKS_");
vector2d *wrapped_open_location(vector2d *out, uint32_t world, const vector2d *position) {
  // With the flag set the search seems to fail: the caller gets its own position back. Otherwise
  // the real search runs against the test world.
  if (!services.no_open_location) return __real__Z26dungeon_find_open_locationP8vector2djPKS_(out, world, position);
  *out = *position;
  return out;
}

extern "C++" bool wrapped_crystal_anywhere(unit *, uint32_t) asm("__wrap__Z28player_find_crystal_anywhereP4unitj");
bool wrapped_crystal_anywhere(unit *, uint32_t) { return services.crystal_found; }

extern "C++" uint32_t wrapped_dropped_head(unit *) asm("__wrap__Z28player_get_dropped_item_headP4unit");
uint32_t wrapped_dropped_head(unit *) { return services.dropped_head; }

extern "C++" int32_t wrapped_survival_rank() asm("__wrap__Z24player_get_survival_rankv");
int32_t wrapped_survival_rank() { return services.survival_rank; }

// ---- tables -------------------------------------------------------------------------------------

namespace {

void weapon(item_definition_data &r, int32_t type) {
  r.weapon_type = type;
  r.min_damage = 10;
  r.max_damage = 20;
  r.atk_rate = 30;
  r.damage_type = 2;
  r.gold_cost = 100;
}

// General values go in first and special cases after, so later lines may overwrite or add to a
// row: class 300 gets a unique rarity from one loop and icon 1023 further down.
void fill_items(std::vector<item_definition_data> &items) {
  items.assign(num_test_item_classes, item_definition_data{});
  for (auto &r : items) {
    // The zero fill would make these refer to row 0, a real string or class, so they are set to -1
    // for none.
    r.display_string = r.desc_string = -1;
    r.block_class = r.object_class = r.operate_class = -1;
    r.icon = 1;
  }
  for (int32_t c = 157; c <= 170; c++) weapon(items[c], weapon_type_wand);
  // Each pair is a first class and a weapon type; fourteen classes follow from it. 547 covers
  // 547..560, so it ends right before the range at 561.
  const int32_t melee[5][2] = {{420, 4}, {438, 8}, {464, 16}, {547, 32}, {561, 64}};
  for (const auto &m : melee)
    for (int32_t c = m[0]; c < m[0] + 14; c++) weapon(items[c], m[1]);
  // Slots repeat in fours: 115 gets 1, 116 gets 2, 118 gets 4 and 119 gets 1 again.
  for (int32_t c = 115; c <= 138; c++) items[c].slot = 1 + (c - 115) % 4;
  for (int32_t c = 400; c <= 403; c++) items[c].slot = 1 + (c - 400);
  items[357].slot = 2;
  items[357].unique_rarity = 0;
  items[205].slot = equipment_slot_ring;
  for (int32_t c = 229; c <= 248; c++) items[c].crystal_shape = 1;
  for (int32_t c : {360, 361, 362, 363, 389, 390, 391, 392, 393, 394}) items[c].crystal_shape = 1;
  for (int32_t c = 229; c <= 248; c++) items[c].gold_cost = 50;
  // Uniques of each rarity in the ordinary worlds, one of the badlands.
  const int32_t uniques[4][2] = {{259, 1}, {300, 2}, {301, 3}, {302, 1}};
  for (const auto &u : uniques) {
    items[u[0]].unique_rarity = u[1];
    items[u[0]].region = u[0] == 302 ? 2 : 1;
  }
  // Ancients of the three tiers and a class-leveling one.
  const int32_t ancients[4][2] = {{600, 1}, {602, 2}, {603, 3}, {604, 0}};
  for (const auto &a : ancients) {
    items[a[0]].is_ancient = 1;
    items[a[0]].ancient_rarity = a[1];
    items[a[0]].region = 1;
  }
  for (int32_t c : {51, 53, 55, 57, 59, 61, 64, 66, 68, 70, 72, 74, 83, 355}) {
    items[c].slevel_req = 1;
    items[c].season_flags = c == 55 ? 1 : 2;
    items[c].stack_count = 20;
  }
  items[195].is_mushroom = 1;
  items[81].feed = 10;
  items[81].stack_count = 10;
  items[176].potion_type = 1;
  items[176].stack_count = 10;
  for (int32_t c = 185; c <= 193; c++) items[c].is_scroll = 1;
  items[300].icon = 1023;
  items[30].block_class = 5;  // a block item
  items[31].is_ore = 1;
  for (int32_t c = 0; c < num_test_item_classes; c++) items[c].descent_drop = 1;
}

void fill_scaling(std::vector<monster_scaling_definition_data> &scaling) {
  scaling.assign(max_monster_level, monster_scaling_definition_data{});
  // Rows count from 0 and levels from 1, so row 0 is level 1 with armour 10 and row 9 is level 10
  // with armour 100.
  for (int32_t i = 0; i < max_monster_level; i++) {
    scaling[i].level = i + 1;
    scaling[i].expected_plr_armor = 10 * (i + 1);
  }
}

// Table 13 gives class 31, table 82 class 30; tables 1..3 chain to class 5; table 4 loops.
void fill_treasure(std::vector<treasure_definition_data> &treasure) {
  treasure.assign(90, treasure_definition_data{});
  for (auto &t : treasure) {
    t.item_0 = t.item_1 = t.item_2 = t.item_3 = t.item_4 = -1;
    t.table_0 = t.table_1 = t.table_2 = t.table_3 = t.table_4 = -1;
  }
  treasure[13].weight_0 = 1, treasure[13].item_0 = 31;
  treasure[82].weight_0 = 1, treasure[82].item_0 = 30;
  // The chain uses a different column at each link: column 0 of table 1, column 1 of table 2, then
  // column 2 of table 3, which holds the item.
  treasure[1].weight_0 = 1, treasure[1].table_0 = 2;
  treasure[2].weight_1 = 2, treasure[2].table_1 = 3;
  treasure[3].weight_2 = 3, treasure[3].item_2 = 5;
  treasure[4].weight_0 = 1, treasure[4].table_0 = 4;
}

}  // namespace

void ItemWorld::SetUp() {
  CombatWorld::SetUp();
  fill_items(items);
  fill_scaling(scaling);
  fill_treasure(treasure);
  // The globals point into the fixture's vectors, so a change made through row() is seen by the
  // game code at once. Resizing a vector during a test would leave its pointer dangling.
  item_definitions = items.data();
  num_item_definitions = (int32_t)items.size();
  scaling_definitions = scaling.data();
  num_scaling_definitions = (int32_t)scaling.size();
  treasure_definitions = treasure.data();
  num_treasure_definitions = (int32_t)treasure.size();
  items_reset_lists();
  services = item_test_services{};
  game_globals.difficulty = 0;
  game_style = 0;
  for (int32_t w = 0; w < num_difficulty_worlds; w++) {
    world_level_range[w] = 35;
    world_level_start[w] = 0;
  }
  tiles(0, (int32_t)floor_row, irlg_width - 1, (int32_t)floor_row + 1, dbits_collide);
  clients_init();
  // The base name is spelled out because the member player hides the base function of that name.
  // The y of 99.99 lies just before solid row 100.
  player = CombatWorld::player(250.5f, floor_row - 0.01f);
  client[0].player_id = player->id;
  // As a made player's record: the dropped-item list starts empty (unit id 0 is a real item).
  if (pcd_data *pcd = player_get_pcd(player)) pcd->dropped_item_list = invalid_id;
  game_globals.client = &client[0];
  // Seeding comes last, so unscripted draws of a test start from the same generator state on each
  // run.
  KVT_native_set_seed(12345);
}

void ItemWorld::TearDown() {
  game_globals.client = nullptr;
  clients_init();
  items_reset_lists();
  item_definitions = nullptr;
  num_item_definitions = 0;
  scaling_definitions = nullptr;
  num_scaling_definitions = 0;
  treasure_definitions = nullptr;
  num_treasure_definitions = 0;
  CombatWorld::TearDown();
}

// Also restarts the counters, so draws made while building a test's items are not counted. An
// empty list leaves the real generator answering.
void ItemWorld::script(std::initializer_list<int> values) {
  services.script.assign(values.begin(), values.end());
  services.draws = 0;
  services.kinds.clear();
}

// Landings are steps in which the bounce count rose, so two bounces within one step count once. An
// item already at rest gives 0 steps and 0 landings; *steps equal to max_steps may mean it was
// still moving.
int32_t ItemWorld::run_until_rest(unit *item, int32_t max_steps, int32_t *steps) {
  const item_custom_data *icd = item_get_custom_data(item);
  int32_t landings = 0;
  *steps = 0;
  while (icd->bounces < item_bounces_at_rest && *steps < max_steps) {
    const int32_t before = icd->bounces;
    process_items();
    (*steps)++;
    if (icd->bounces > before) landings++;
  }
  return landings;
}
