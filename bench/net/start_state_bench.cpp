// The start state: time of recording and of restoring it, and the resident memory it adds, with
// the game's big tables (the unit table, the world, the generator's work record) allocated and
// a few hundred units in use, as at the first main-menu entry.
// Run by hand: ./net_bench
#include <benchmark/benchmark.h>

#include <cstdio>

#include "app/app_image.h"
#include "core/ec_memory.h"
#include "core/kvt_image.h"
#include "native_input.h"
#include "native_local.h"
#include "units/g_units.h"
#include "world/g_dungeon.h"
#include "world/g_rlg.h"

namespace {

long resident_kib() {
  FILE *f = fopen("/proc/self/status", "r");
  char line[256];
  long kib = -1;
  while (f && fgets(line, sizeof line, f))
    if (sscanf(line, "VmRSS: %ld", &kib) == 1) break;
  if (f) fclose(f);
  return kib;
}

bool tables_ready() {
  if (unit_hash_table) return true;
  KVT_image_init();
  memory_system_reset();
  if (!units_get_memory() || !init_units() || !world_allocate_memory() || !rlg_init_memory()) return false;
  for (int i = 0; i < 400; i++) {
    unit *u = unit_new(i % 8, i, 0);
    if (u) u->position = {(float)i, 10.0f};
  }
  return true;
}

void BM_RecordStartState(benchmark::State &state) {
  if (!tables_ready()) return state.SkipWithError("no tables");
  long before = 0, after = 0;
  for (auto _ : state) {
    state.PauseTiming();
    native_start_state_forget();
    before = resident_kib();
    state.ResumeTiming();
    KVT_input_snapshot_start_state();
    state.PauseTiming();
    after = resident_kib();
    state.ResumeTiming();
  }
  state.counters["resident_before_MiB"] = (double)before / 1024;
  state.counters["added_MiB"] = (double)(after - before) / 1024;
  state.counters["tracked_MiB"] = (double)memory_allocated_bytes_total() / (1 << 20);
}
BENCHMARK(BM_RecordStartState)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RestoreStartState(benchmark::State &state) {
  if (!tables_ready()) return state.SkipWithError("no tables");
  KVT_input_snapshot_start_state();
  for (auto _ : state) {
    unit_hash_table[5].position.x += 1.0f;
    KVT_input_restore_start_state();
  }
}
BENCHMARK(BM_RestoreStartState)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
