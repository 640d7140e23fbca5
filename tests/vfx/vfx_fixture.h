// Shared set-up of the visual-effects tests: on a fresh game image, the worlds, the unit table and
// the emitters, a seeded random source, and the local player's world chosen by the test
// (player_get_world_id is wrapped by its mangled name).
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ec_matrix.h"
#include "core/ec_random.h"
#include "units/g_units.h"
#include "vfx/vfx_defs.h"

extern uint32_t test_player_world;  // what player_get_world_id answers in these tests

class vfx_test : public ::testing::Test {
 protected:
  void SetUp() override;

  // A live unit of the type at a position (not placed on a tile list).
  static unit *make_unit(uint32_t world, float x, float y, int32_t unit_type = unit_type_monster);
  // Marks the tiles of columns x0..x1-1, rows y0..y1-1 of a world solid.
  static void solid(uint32_t world, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
  // Random draws made by run (traced and untraced).
  template <typename Fn>
  static int draws(Fn run);
  // The tagged draws made by run, as "file:site xN" runs of equal consecutive sites.
  template <typename Fn>
  static std::vector<std::string> trace(Fn run);

  emitter_definition_data rows[num_emitter_types] = {};  // every rate 0, attached to the unit
};

void vfx_trace_start();
std::vector<std::string> vfx_trace_take();

template <typename Fn>
int vfx_test::draws(Fn run) {
  const int before = KVT_native_rand_calls();
  run();
  return KVT_native_rand_calls() - before;
}

template <typename Fn>
std::vector<std::string> vfx_test::trace(Fn run) {
  vfx_trace_start();
  run();
  return vfx_trace_take();
}
