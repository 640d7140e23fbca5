// Missiles: cost of one world step of 256 flying missiles in open rows, and of an area blast that
// lists 21 units. Run by hand: ./missile_bench
#include <benchmark/benchmark.h>

#include "app/app_image.h"
#include "core/ec_memory.h"
#include "core/kvt_image.h"
#include "units/g_collision.h"
#include "units/g_missiles.h"
#include "units/unit_defs.h"
#include "world/g_dungeon.h"

namespace {

// Set as the last step of ready, so a failed allocation leaves it false and the next benchmark
// starts the set-up again.
bool done = false;  // the worlds and the table rows are set up (harness state)
missile_definition_data rows[num_missile_types];

bool ready() {
  if (done) return true;
  KVT_image_init();
  memory_system_reset();
  if (!units_get_memory() || !world_allocate_memory() || !init_units()) return false;
  for (missile_definition_data &r : rows) {
    r.velocity = 0.5f;
    r.collision_radius = 0.25f;
    r.drawn_diameter = 0.75f;
    r.emitter = -1;
    r.hits_units = 1;
  }
  // The engine's table pointer refers to this array directly, so the rows must keep static
  // lifetime.
  missile_definitions = rows;
  num_missile_definitions = num_missile_types;
  done = true;
  return true;
}

unit *shooter() {
  unit *p = unit_new(unit_type_player, 0, world_main);
  p->position = vector2d{10.5f, 50.0f};
  p->flags |= unit_flag_team_good;
  return p;
}

void BM_StepOf256Missiles(benchmark::State &state) {
  if (!ready()) return state.SkipWithError("no memory");
  unit *p = shooter();
  unit_stats stats{};
  for (auto _ : state) {
    state.PauseTiming();
    // The refill runs with the timer paused, so each timed step starts from the same layout.
    missiles_free();
    for (int32_t i = 0; i < max_missiles; i++) {
      // Slots fill rows of 64: i = 70 is column 6 of row 1, at x 56.5 and y 43.5.
      const vector2d at{20.5f + (float)(i % 64) * 6.0f, 40.5f + (float)(i / 64) * 3.0f}, right{1.0f, 0.0f};
      missile_add(p, &stats, &at, &right, 1);
    }
    process_missiles();  // the first step stands still
    state.ResumeTiming();
    process_missiles();
  }
  missiles_free();
  unit_free(p);
}
BENCHMARK(BM_StepOf256Missiles);

void BM_AreaBlastOf21Units(benchmark::State &state) {
  if (!ready()) return state.SkipWithError("no memory");
  unit *p = shooter();
  unit *targets[21];
  for (int32_t i = 0; i < 21; i++) {
    unit *m = targets[i] = unit_new(unit_type_monster, 0, world_main);
    // Rows of five around column 300.5: i = 0 stands at 298.5, 79 and the last, i = 20, alone in
    // its row at 298.5, 83.
    m->position = vector2d{300.5f + (float)(i % 5) - 2.0f, 81.0f + (float)(i / 5) - 2.0f};
    m->width = 0.8f;
    m->height = 0.8f;
    m->collision_shape = unit_collision_shape_rectangle;
    m->flags |= unit_flag_team_bad;
    // Far above the 10 damage of the blast, so the targets can stay alive while the same blast is
    // repeated.
    m->stats.hit_points = 1 << 30;
    // Position, size and shape must be set before the box is worked out and the unit is placed.
    unit_set_collision_box(m);
    dungeon_place_unit(m);
  }
  unit_stats stats{};
  stats.min_damage = stats.max_damage = 10;
  const vector2d at{300.5f, 80.5f}, still{0.0f, 0.0f};
  // One missile serves all iterations, so adding it is not part of the measured time.
  unit *bomb = unit_from_id(missile_add(p, &stats, &at, &still, 1));
  const collision_result none{};
  for (auto _ : state) missile_aoe(bomb, &none);
  missiles_free();
  for (unit *m : targets) {
    // Undoes the set-up in reverse: out of the world first, so that the grid is not left with a
    // freed unit.
    dungeon_remove_unit(m);
    unit_free(m);
  }
  unit_free(p);
}
BENCHMARK(BM_AreaBlastOf21Units);

}  // namespace

BENCHMARK_MAIN();
