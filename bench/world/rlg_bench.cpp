// Level generator: one rlg_create (all three worlds) from a seed, after rlg_clear. Counters: the
// sizes of the working record and of the world grids, and how much the process's resident size
// grew by allocating both (zero-filled: nothing yet) and after the runs (the pages a run writes;
// the grids are not touched by the generator).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>

#include "app/app_image.h"
#include "core/ec_memory.h"
#include "core/ec_random.h"
#include "core/kvt_image.h"
#include "world/g_dungeon.h"
#include "world/g_dungeon_create.h"
#include "world/g_rlg.h"

namespace {

double resident_mb() {
  long pages = 0, resident = 0;
  FILE *f = fopen("/proc/self/statm", "r");
  if (f) {
    if (fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    fclose(f);
  }
  return (double)resident * (double)sysconf(_SC_PAGESIZE) / 1048576.0;
}

double before, allocated;  // resident sizes before and right after the two allocations

void BM_RlgCreateAllWorlds(benchmark::State &state) {
  uint32_t seed = 1;
  for (auto _ : state) {
    rlg_clear();
    g_rlg_image_init();
    KVT_native_set_seed(seed++);
    rlg_create(&rlg_data);
    benchmark::DoNotOptimize(rlg_data.num_rooms);
  }
  state.counters["record_MB"] = (double)sizeof(rlg_work_data) / 1048576.0;
  state.counters["worlds_MB"] = (double)(sizeof(world_data) * num_worlds) / 1048576.0;
  state.counters["resident_after_alloc_MB"] = allocated - before;
  state.counters["resident_after_runs_MB"] = resident_mb() - before;
}
BENCHMARK(BM_RlgCreateAllWorlds)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// One world creation from a generator run (no data tables loaded: the tile rows read as
// missing), only for the resident size the three world grids then take.
void BM_WorldCreateResident(benchmark::State &state) {
  double start = resident_mb();
  for (auto _ : state) {
    rlg_clear();
    KVT_native_set_seed(1);
    dungeon_clear_world(0, irlg_height);
    dungeon_create(true, false);
  }
  state.counters["grown_MB"] = resident_mb() - start;
  state.counters["resident_MB"] = resident_mb() - before;
}
BENCHMARK(BM_WorldCreateResident)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char **argv) {
  KVT_image_init();
  memory_system_reset();
  before = resident_mb();
  rlg_init_memory();
  world_allocate_memory();
  allocated = resident_mb();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
