// Items: the cost of making an item (every builder kind in turn) and of one item step over a
// world full of resting and falling items. A small items table is built here; the world is
// world 0 with a floor. Run by hand: ./items_bench
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "app/app_image.h"
#include "core/ec_memory.h"
#include "core/ec_random.h"
#include "core/kvt_image.h"
#include "game/g_loading.h"
#include "items/g_items.h"
#include "items/g_items_create.h"
#include "items/g_items_world.h"
#include "items/item_defs.h"
#include "monsters/monster_defs.h"
#include "units/g_units.h"
#include "world/g_dungeon.h"

namespace {

std::vector<item_definition_data> items;
std::vector<monster_scaling_definition_data> scaling;

bool ready() {
  if (unit_hash_table) return true;
  KVT_image_init();
  memory_system_reset();
  if (!units_get_memory() || !init_units() || !world_allocate_memory()) return false;
  items.assign(1100, item_definition_data{});
  for (auto &r : items) r.display_string = r.block_class = r.object_class = r.operate_class = -1, r.icon = 1;
  for (int32_t c = 157; c <= 170; c++) items[c].weapon_type = 1, items[c].min_damage = 10, items[c].max_damage = 20;
  for (int32_t c = 420; c < 434; c++) items[c].weapon_type = 4, items[c].min_damage = 10, items[c].max_damage = 20;
  for (int32_t c = 115; c <= 138; c++) items[c].slot = 1 + (c - 115) % 4;
  for (int32_t c = 229; c <= 248; c++) items[c].crystal_shape = 1;
  for (int32_t c : {360, 361, 362, 363, 389, 390, 391, 392, 393, 394}) items[c].crystal_shape = 1;
  item_definitions = items.data();
  num_item_definitions = (int32_t)items.size();
  scaling.assign(max_monster_level, monster_scaling_definition_data{});
  for (int32_t i = 0; i < max_monster_level; i++) scaling[i].level = i + 1, scaling[i].expected_plr_armor = i * 10;
  scaling_definitions = scaling.data();
  num_scaling_definitions = max_monster_level;
  for (int32_t w = 0; w < 3; w++) world_level_range[w] = 35;
  for (int32_t x = 0; x < irlg_width; x++) world_list[world_main].dungeon[400][x].flags |= dbits_collide;
  return true;
}

void clear_items() {
  for (int32_t i = 0; i < unit_hash_size; i++) {
    if (!unit_slot_is_live(i)) continue;
    unit *u = &unit_hash_table[i];
    item_custom_data *icd = item_get_custom_data(u);
    if (icd->in_world) dungeon_remove_unit(u);
    icd->in_world = 0;
    unit_free(u);
  }
  items_reset_lists();
}

void BM_ItemNew(benchmark::State &state) {
  if (!ready()) return state.SkipWithError("no memory");
  constexpr int32_t classes[] = {31, 157, 422, 116, 229, 0};
  KVT_native_set_seed(1);
  int32_t i = 0;
  for (auto _ : state) {
    const uint32_t id = item_new(world_main, classes[i++ % 6], 50, 0, 1, 0);
    item_force_free(id);
  }
  clear_items();
}
BENCHMARK(BM_ItemNew);

// One item step over n items lying on the floor (half of them resting after the first steps).
void BM_ProcessItems(benchmark::State &state) {
  if (!ready()) return state.SkipWithError("no memory");
  KVT_native_set_seed(2);
  for (int64_t n = 0; n < state.range(0); n++) {
    const uint32_t id = item_new(world_main, 31, 10, 0, 1, 0);
    const vector2d at{(float)(n % 500) + 0.5f, 395.0f};
    item_place_in_dungeon(id, &at, true);
  }
  for (auto _ : state) process_items();
  state.SetItemsProcessed(state.iterations() * state.range(0));
  clear_items();
}
BENCHMARK(BM_ProcessItems)->Arg(1000)->Arg(8000);

}  // namespace

BENCHMARK_MAIN();
