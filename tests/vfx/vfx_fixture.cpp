// Shared set-up of the visual-effects tests.
#include "vfx_fixture.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>

#include "core/ec_config.h"
#include "core/ec_random.h"
#include "support/game_image.h"
#include "vfx/g_effects.h"
#include "vfx/g_emitters.h"
#include "vfx/g_particles.h"
#include "vfx/vfx_defs.h"
#include "world/g_dungeon.h"

// Gives each effects test the same starting state and turns the log of random draws into counted
// runs. SetUp restores the game image before it builds worlds, units and emitters, and seeds the
// random source last. A trace is a pair of calls, vfx_trace_start then vfx_trace_take, joined by
// trace_path, so one trace runs at a time.
uint32_t test_player_world;
extern "C" uint32_t __wrap__Z19player_get_world_idv() { return test_player_world; }

namespace {
std::string trace_path;
}

void vfx_test::SetUp() {
  restore_game_image();
  ASSERT_TRUE(world_allocate_memory());
  ASSERT_TRUE(units_get_memory());
  ASSERT_TRUE(init_units());
  emitters_init();
  for (emitter_definition_data &r : rows) r.attach_unit = 1;
  emitter_definitions = rows;
  num_emitter_definitions = num_emitter_types;
  test_player_world = 0;
  config.damage_numbers = 0;
  config.screen_shake = true;
  KVT_native_set_seed(20261217u);
}

unit *vfx_test::make_unit(uint32_t world, float x, float y, int32_t unit_type) {
  unit *u = unit_new(unit_type, 0, world);
  if (u) {
    u->position = vector2d{x, y};
    u->width = 1.0f;
    u->height = 2.0f;
    u->forces = vector2d{1.0f, 0.0f};
  }
  return u;
}

// Columns wrap at the world's width, so a range may run past the seam; rows are used as given.
void vfx_test::solid(uint32_t world, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  for (int32_t y = y0; y < y1; y++)
    for (int32_t x = x0; x < x1; x++) world_list[world].dungeon[y][x & (irlg_width - 1)].flags |= dbits_collide;
}

void vfx_trace_start() {
  char path[] = "/tmp/vfx_trace_XXXXXX";
  const int fd = mkstemp(path);
  trace_path = path;
  KVT_native_rand_trace(fdopen(fd, "w"), 0xFFFFFFFFu);
}

std::vector<std::string> vfx_trace_take() {
  KVT_native_rand_trace(nullptr, 0);
  std::ifstream in(trace_path);
  std::vector<std::string> runs;
  std::string line, last;
  int count = 0;
  auto flush = [&] {
    if (count) runs.push_back(last + " x" + std::to_string(count));
  };
  while (std::getline(in, line)) {
    // The site is the text after the first space. Sites a, a, b, a give "a x2", "b x1", "a x1".
    const std::string site = line.substr(line.find(' ') + 1);
    if (site != last) {
      flush();
      last = site;
      count = 0;
    }
    count++;
  }
  // The last run has no following site to end it; an empty log adds nothing.
  flush();
  unlink(trace_path.c_str());
  return runs;
}
