// Collision and damage: cost of a walker's step, a missile's circle step among 40 monsters, a grid
// ray across the seam, a box query that lists 32 of 40 units, and one resolved hit.
// Run by hand: ./combat_bench
#include <benchmark/benchmark.h>

#include <cstring>

#include "app/app_image.h"
#include "core/ec_memory.h"
#include "core/kvt_image.h"
#include "units/g_collision.h"
#include "units/g_damage.h"
#include "world/g_dungeon.h"

namespace {

bool done = false;  // the worlds and monsters are set up (harness state)

// Builds the world shared by all the cases. done is set only at the end, so a failed set-up is
// tried again by the next caller.
bool ready() {
  if (done) return true;
  KVT_image_init();
  memory_system_reset();
  if (!units_get_memory() || !world_allocate_memory() || !init_units()) return false;
  // A solid floor along row 100 over the full width. Rows grow downward, so units at y 99.9 stand
  // just above it.
  for (int32_t x = 0; x < irlg_width; x++) world_list[world_main].dungeon[100][x].flags = dbits_collide;
  for (int i = 0; i < 40; i++) {
    unit *m = unit_new(unit_type_monster, 0, world_main);
    // x runs from 200.1 to 200.88, so all 40 monsters share column 200 of row 99, the cell
    // BM_OneHit takes its target from.
    m->position = vector2d{200.1f + 0.02f * (float)i, 99.9f};
    m->width = 0.8f;
    m->height = 1.5f;
    m->collision_shape = unit_collision_shape_rectangle;
    m->flags |= unit_flag_team_bad;
    // Enough to outlast the repeated hits of BM_OneHit: at a loss of 20 each, 2^30 points last
    // over 53 million hits.
    m->stats.hit_points = 1 << 30;
    unit_set_collision_box(m);
    dungeon_place_unit(m);
  }
  done = true;
  return true;
}

void BM_WalkerStep(benchmark::State &state) {
  if (!ready()) return state.SkipWithError("no memory");
  unit *u = unit_new(unit_type_monster, 0, world_main);
  u->position = vector2d{50.5f, 99.9999f};
  u->width = 0.8f;
  u->height = 1.5f;
  u->collision_shape = unit_collision_shape_rectangle;
  dungeon_place_unit(u);
  collision_result cr{};
  float dx = 0.1f;
  for (auto _ : state) {
    if (u->position.x > 60.0f) dx = -0.1f;
    if (u->position.x < 40.0f) dx = 0.1f;
    // Here the field carries the step to make, not a place: 0.1 sideways and 0.05 down, which
    // presses the walker against the floor. The checks above turn it round outside 40 to 60.
    u->unwrapped_position = vector2d{dx, 0.05f};
    dungeon_box_collide_unit(u, &cr, 0);
  }
  // Taken out of the grid before it is freed, so no cell keeps a freed unit and the other cases
  // find only the 40 monsters.
  dungeon_remove_unit(u);
  unit_free(u);
}
BENCHMARK(BM_WalkerStep);

void BM_CircleAmongMonsters(benchmark::State &state) {
  if (!ready()) return state.SkipWithError("no memory");
  unit *m = unit_new(unit_type_missile, 0, world_main);
  m->position = vector2d{197.5f, 99.0f};
  m->radius = 0.2f;
  m->collision_shape = unit_collision_shape_circle;
  dungeon_place_unit(m);
  collision_result cr{};
  for (auto _ : state) {
    // From x 197.5 a step of 3 aims at 200.5, in the middle of the monsters, so the sweep has them
    // all nearby to test.
    m->unwrapped_position = vector2d{3.0f, 0.0f};
    dungeon_circle_collide_unit(collide_monsters, m, &cr);
    benchmark::DoNotOptimize(cr.result);
  }
  dungeon_remove_unit(m);
  unit_free(m);
}
BENCHMARK(BM_CircleAmongMonsters);

void BM_RayAcrossTheSeam(benchmark::State &state) {
  if (!ready()) return state.SkipWithError("no memory");
  // The direction is the plain difference from 500.5 to 5.5, not shortened for the wrap. At y 99.5
  // the ray runs in the row above the floor.
  const vector2d start{500.5f, 99.5f}, direction{-495.0f, 0.0f};
  collision_result cr{};
  for (auto _ : state) {
    dungeon_fast_ray_collide(world_main, &start, &direction, 1.0f, &cr);
    benchmark::DoNotOptimize(cr.result);
  }
}
BENCHMARK(BM_RayAcrossTheSeam);

void BM_BoxQuery32Of40(benchmark::State &state) {
  if (!ready()) return state.SkipWithError("no memory");
  // The box holds all 40 monster positions, so a list of 32 is cut short by the query, not by the
  // area.
  const box area{198.5f, 97.5f, 202.5f, 101.5f};
  collision_result cr{};
  for (auto _ : state) {
    dungeon_aabb_collide_with_units(world_main, &area, collide_team_bad, invalid_id, &cr, true);
    benchmark::DoNotOptimize(cr.num_units);
  }
}
BENCHMARK(BM_BoxQuery32Of40);

void BM_OneHit(benchmark::State &state) {
  if (!ready()) return state.SkipWithError("no memory");
  unit_stats s{};
  s.min_damage = 10;
  s.max_damage = 20;
  s.critical_hit = 25;
  // Looked up once, outside the timed loop. It relies on ready() having filled this cell, as the
  // list head is read without a check.
  const uint32_t target = world_list[world_main].dungeon[99][200].unit_list->id;
  for (auto _ : state) unit_take_damage(target, &s, invalid_id, invalid_id);
}
BENCHMARK(BM_OneHit);

}  // namespace

BENCHMARK_MAIN();
