// The world grid: how much of the three worlds (512 x 1952 tiles each) is resident after their
// allocation and after a world is created, the cost of creating the three worlds, and of one
// view focus with the unit waking. Run by hand: ./world_bench
// World creation needs the level generator: without one linked (no layers are published)
// the creation benchmarks report that and skip.
#include <benchmark/benchmark.h>
#include <sys/mman.h>
#include <unistd.h>

#include <vector>

#include "app/app_image.h"
#include "core/ec_memory.h"
#include "core/kvt_image.h"
#include "gfx/vro_view.h"
#include "units/g_units.h"
#include "world/g_dungeon.h"
#include "world/g_dungeon_create.h"
#include "world/g_rlg.h"
#include "world/world_defs.h"

namespace {

tile_definition_data bench_tiles[num_rlg_tiles];

// Resident bytes of the three worlds (pages of their block that are in memory).
double worlds_resident_bytes() {
  const size_t page = (size_t)sysconf(_SC_PAGESIZE);
  uintptr_t begin = (uintptr_t)world_list & ~(uintptr_t)(page - 1);
  uintptr_t end = (uintptr_t)world_list + sizeof(world_data) * num_worlds;
  size_t pages = (end - begin + page - 1) / page;
  std::vector<unsigned char> in_core(pages);
  if (mincore((void *)begin, end - begin, in_core.data()) != 0) return -1;
  size_t resident = 0;
  for (unsigned char c : in_core) resident += c & 1;
  return (double)(resident * page);
}

// A fresh image with the worlds, the generator block and the unit table, and a tile table of
// 150 rows with 10 hit points each.
bool fresh_game() {
  if (world_list) kuv_free(world_list), world_list = nullptr;
  if (world_rlg) kuv_free(world_rlg), world_rlg = nullptr;
  if (unit_hash_table) kuv_free(unit_hash_table), unit_hash_table = nullptr;
  if (unit_id_remap) kuv_free(unit_id_remap), unit_id_remap = nullptr;
  KVT_image_init();
  memory_system_reset();
  for (tile_definition_data &t : bench_tiles) t.hp = 10;
  tile_definitions = bench_tiles;
  num_tile_definitions = num_rlg_tiles;
  return world_allocate_memory() && rlg_init_memory() && units_get_memory() && init_units();
}

bool create_world() {
  dungeon_clear_world(0, irlg_height);
  dungeon_create(true, false);
  return rlg_data.worlds[world_main].prop != nullptr;
}

void BM_WorldResidency(benchmark::State &state) {
  if (!fresh_game()) return state.SkipWithError("no memory");
  state.counters["after_alloc_bytes"] = worlds_resident_bytes();
  if (!create_world()) return state.SkipWithError("no level generator linked");
  state.counters["after_create_bytes"] = worlds_resident_bytes();
  state.counters["block_bytes"] = (double)(sizeof(world_data) * num_worlds);
  for (auto _ : state) benchmark::DoNotOptimize(worlds_resident_bytes());
}
BENCHMARK(BM_WorldResidency)->Iterations(1);

void BM_WorldCreate(benchmark::State &state) {
  if (!fresh_game()) return state.SkipWithError("no memory");
  for (auto _ : state)
    if (!create_world()) return state.SkipWithError("no level generator linked");
}
BENCHMARK(BM_WorldCreate)->Unit(benchmark::kMillisecond)->Iterations(3);

// One view focus with waking over the rows around a 1920 x 1080 view, with a monster on every
// eighth column of those rows.
void BM_ViewFocus(benchmark::State &state) {
  if (!fresh_game()) return state.SkipWithError("no memory");
  screen_size = ivector2d{1920, 1080};
  vro_view_init();
  for (int32_t y = 860; y < 940; y++)
    for (int32_t x = 0; x < irlg_width; x += 8) {
      unit *u = unit_new(unit_type_monster, 0, world_main);
      u->position = vector2d{(float)x + 0.5f, (float)y + 0.5f};
      dungeon_place_unit(u);
    }
  const vector2d focus{256.5f, 900.5f};
  for (auto _ : state) dungeon_set_view_focus(world_main, &focus, state.range(0) != 0);
}
BENCHMARK(BM_ViewFocus)->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
