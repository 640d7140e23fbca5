// The unit table: cost of creating and freeing units and of a lookup, and how much of the
// 146 MB table is resident after its allocation, after init_units and as units are made.
// Run by hand: ./units_bench
#include <benchmark/benchmark.h>
#include <sys/mman.h>
#include <unistd.h>

#include <vector>

#include "app/app_image.h"
#include "core/ec_memory.h"
#include "core/kvt_image.h"
#include "units/g_units.h"

// Resident bytes of the unit table (pages of its block that are in memory).
static double unit_table_resident_bytes() {
  const size_t page = (size_t)sysconf(_SC_PAGESIZE);
  uintptr_t begin = (uintptr_t)unit_hash_table & ~(uintptr_t)(page - 1);
  uintptr_t end = (uintptr_t)unit_hash_table + sizeof(unit) * unit_hash_size;
  size_t pages = (end - begin + page - 1) / page;
  std::vector<unsigned char> in_core(pages);
  if (mincore((void *)begin, end - begin, in_core.data()) != 0) return -1;
  size_t resident = 0;
  for (unsigned char c : in_core) resident += c & 1;
  return (double)(resident * page);
}

static bool table_ready() {
  if (unit_hash_table) return true;
  KVT_image_init();
  memory_system_reset();
  return units_get_memory();
}

static void BM_UnitTableResidency(benchmark::State &state) {
  if (unit_hash_table) kuv_free(unit_hash_table), unit_hash_table = nullptr;
  if (unit_id_remap) kuv_free(unit_id_remap), unit_id_remap = nullptr;
  KVT_image_init();
  memory_system_reset();
  if (!units_get_memory()) return state.SkipWithError("no table");
  state.counters["after_alloc_bytes"] = unit_table_resident_bytes();
  init_units();
  state.counters["after_init_bytes"] = unit_table_resident_bytes();
  for (int i = 0; i < 1000; i++) unit_new(unit_type_object, 0, world_main);
  state.counters["after_1000_units_bytes"] = unit_table_resident_bytes();
  for (auto _ : state) benchmark::DoNotOptimize(unit_table_resident_bytes());
  units_reset();
}
BENCHMARK(BM_UnitTableResidency)->Iterations(1);

static void BM_UnitNewAndFree(benchmark::State &state) {
  if (!table_ready() || !init_units()) return state.SkipWithError("no table");
  for (int i = 0; i < state.range(0); i++) unit_new(unit_type_object, 0, world_main);  // live units
  for (auto _ : state) {
    unit *u = unit_new(unit_type_missile, 0, world_main);
    benchmark::DoNotOptimize(u);
    unit_free(u);
  }
  units_reset();
}
BENCHMARK(BM_UnitNewAndFree)->Arg(0)->Arg(8192)->Arg(16000);

static void BM_UnitFromId(benchmark::State &state) {
  if (!table_ready() || !init_units()) return state.SkipWithError("no table");
  for (int i = 0; i < 4096; i++) unit_new(unit_type_object, 0, world_main);
  uint32_t id = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(unit_from_id(id));
    id = (id + 97) & 0x3FFF;
  }
  units_reset();
}
BENCHMARK(BM_UnitFromId);

BENCHMARK_MAIN();
