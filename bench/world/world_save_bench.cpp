// World save streams: the cost of writing and reading the dungeon block of a world save, and its
// size, on a hand-made world whose rows vary like dug and built ground (every row of the main
// world filled with mixed tiles, props and flags). Run by hand: ./world_save_bench
#include <benchmark/benchmark.h>

#include <vector>

#include "app/app_image.h"
#include "core/ec_memory.h"
#include "core/gdi_main.h"
#include "core/kvt_image.h"
#include "world/g_dungeon.h"
#include "world/g_dungeon_save.h"
#include "world/world_defs.h"

namespace {

tile_definition_data bench_tiles[num_rlg_tiles];
std::vector<uint8_t> buffer;

bool make_world() {
  if (world_list) return true;
  KVT_image_init();
  memory_system_reset();
  for (tile_definition_data &t : bench_tiles) t.hp = 10, t.dig_prop = -1;
  tile_definitions = bench_tiles;
  num_tile_definitions = num_rlg_tiles;
  if (!world_allocate_memory()) return false;
  for (uint32_t w = 0; w < (uint32_t)num_worlds; w++)
    for (int32_t y = 0; y < irlg_height; y++)
      for (int32_t x = 0; x < irlg_width; x++) {
        const int32_t fore = (x / 7 + y / 3) % 5 == 0 ? 0 : 25 + (x / 4 + y) % 30;
        dungeon_init_location(w, x, y, fore, 25 + (x / 16) % 3, y % 5 == 0 ? 11 : 0, true);
      }
  dungeon_recalc_all_surround_flags(num_worlds);
  buffer.resize(game_file_memory_size);
  return true;
}

void BM_WorldSave(benchmark::State &state) {
  if (!make_world()) return state.SkipWithError("no memory");
  uint32_t size = 0;
  for (auto _ : state) {
    size = dungeon_save(buffer.data(), (uint32_t)buffer.size(), false, true);
    benchmark::DoNotOptimize(size);
  }
  state.counters["block_bytes"] = size;
}
BENCHMARK(BM_WorldSave)->Unit(benchmark::kMillisecond);

void BM_WorldLoad(benchmark::State &state) {
  if (!make_world()) return state.SkipWithError("no memory");
  const uint32_t size = dungeon_save(buffer.data(), (uint32_t)buffer.size(), false, true);
  std::vector<uint8_t> block(buffer.begin(), buffer.begin() + size);
  for (auto _ : state) benchmark::DoNotOptimize(dungeon_load_v5(block.data(), size, 8, false, true));
}
BENCHMARK(BM_WorldLoad)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
