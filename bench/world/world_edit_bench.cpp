// World changes during play: the cost of an area dig (21 single-tile digs with their drops,
// occlusion and dirt updates), of one step of the timed-tile countdown over many listed tiles,
// and of the corruption band's rescan. Run by hand: ./world_edit_bench
#include <benchmark/benchmark.h>

#include "app/app_image.h"
#include "core/ec_memory.h"
#include "core/kvt_image.h"
#include "units/g_units.h"
#include "world/g_dungeon.h"
#include "world/g_dungeon_create.h"
#include "world/g_dungeon_dig.h"
#include "world/g_dungeon_query.h"
#include "world/g_dungeon_rooms.h"
#include "world/g_dungeon_timed.h"
#include "world/world_defs.h"

namespace {

tile_definition_data bench_tiles[num_rlg_tiles];

bool fresh_worlds() {
  if (world_list) kuv_free(world_list), world_list = nullptr;
  KVT_image_init();
  memory_system_reset();
  for (int32_t i = 0; i < num_rlg_tiles; i++) {
    bench_tiles[i] = tile_definition_data{};
    bench_tiles[i].hp = 10;
    bench_tiles[i].item = -1;
    bench_tiles[i].creep_kill = 1;
  }
  tile_definitions = bench_tiles;
  num_tile_definitions = num_rlg_tiles;
  return world_allocate_memory();
}

void fill(uint32_t world, int32_t y0, int32_t y1, int32_t tile) {
  for (int32_t y = y0; y < y1; y++)
    for (int32_t x = 0; x < irlg_width; x++) dungeon_init_location(world, x, y, tile, tile, 0, false);
}

void BM_AreaDig(benchmark::State &state) {
  if (!fresh_worlds()) return state.SkipWithError("no memory");
  fill(0, 400, 460, 9);
  unit_stats stats{};
  stats.min_damage = stats.max_damage = 20;  // every cell breaks
  int32_t x = 0;
  for (auto _ : state) {
    dungeon_aoe_dig(0, x, 430, &stats, 0, collect_none);
    x = (x + 5) & (irlg_width - 1);
    if (x < 5) {
      state.PauseTiming();
      fill(0, 420, 440, 9);
      state.ResumeTiming();
    }
  }
  state.SetItemsProcessed(state.iterations() * 21);
}
BENCHMARK(BM_AreaDig);

void BM_TimedTileStep(benchmark::State &state) {
  if (!fresh_worlds()) return state.SkipWithError("no memory");
  const int32_t count = (int32_t)state.range(0);
  for (int32_t i = 0; i < count; i++) {
    dungeon_location &t = world_list[0].dungeon[500 + i / irlg_width][i % irlg_width];
    dungeon_init_location(0, i % irlg_width, 500 + i / irlg_width, tile_timed, 0, 0, true);
    t.timed_tile = 9u << 16 | 60000u;
    t.timed_next = world_list[0].timed_list;
    world_list[0].timed_list = &t;
  }
  for (auto _ : state) dungeon_update_timed_tiles();
  state.SetItemsProcessed(state.iterations() * count);
}
// Fewer steps than a tile's count, so every step walks the whole list.
BENCHMARK(BM_TimedTileStep)->Arg(1000)->Arg(20000)->Iterations(50000);

void BM_CorruptionRescan(benchmark::State &state) {
  if (!fresh_worlds()) return state.SkipWithError("no memory");
  fill(0, 10, 40, 4);
  corruption_state = corruption_state_started;
  corruption_centre = ivector2d{200, 9};
  for (int32_t i = 0; i < 60; i++) world_list[0].dungeon[11][170 + i].tile[0] = tile_flesh_deep;
  invaders_left = 1;
  for (auto _ : state) {
    state.PauseTiming();
    corruption_timer = 1;
    corruption_left = corruption_right = 0;
    state.ResumeTiming();
    dungeon_update_corruption();  // rescan plus two new columns
  }
}
// Each step widens the band by two columns; 150 steps stay below its full width.
BENCHMARK(BM_CorruptionRescan)->Iterations(150);

}  // namespace

BENCHMARK_MAIN();
