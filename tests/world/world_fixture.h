// Shared set-up of the world tests: on a fresh game image, the three worlds, a small tile table
// made here (rows 0..149), and helpers that clear and fill rows of a world.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "units/g_units.h"
#include "world/g_dungeon.h"

// Tile table of the tests: every row 1..149 has 10 hit points except those named here.
constexpr int32_t test_tile_hp1 = 6;      // 1 hit point
constexpr int32_t test_tile_hp5 = 5;      // 5 hit points
constexpr int32_t test_tile_dirt = 1;     // is_dirt, dirt colour 0xFF112233
constexpr int32_t test_tile_dirt2 = 26;   // is_dirt, dirt colour 0xFF445566
constexpr int32_t test_tile_overlay = 3;  // shows dirt borders (dirt_overlay)
constexpr int32_t test_tile_creep = 4;    // corruption turns it into flesh (creep_kill)

class world_test : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  void SetUp() override;

  // Makes rows y0..y1-1 of a world empty (zero records, seeds and units dropped).
  static void clear_rows(uint32_t world, int32_t y0, int32_t y1);
  // dungeon_init_location over a rectangle (columns wrap).
  static void fill(uint32_t world, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t fore, int32_t back = 0);
  static dungeon_location &tile(uint32_t world, int32_t x, int32_t y) {
    return world_list[world].dungeon[y][x & (irlg_width - 1)];
  }
  static tile_definition_data tiles[num_rlg_tiles];
};

// World tests with units: an empty unit table in every test.
class world_unit_test : public world_test {
 protected:
  void SetUp() override;
  // A new unit of the type at a position of a world, not yet placed.
  static unit *make_unit(int32_t unit_type, uint32_t world, float x, float y);
  // The units listed on a tile, in list order.
  static std::vector<unit *> listed(uint32_t world, int32_t x, int32_t y);
  // How many tile lists of the world's rows y0..y1-1 hold the unit.
  static int32_t times_listed(const unit *u, uint32_t world, int32_t y0, int32_t y1);
};
