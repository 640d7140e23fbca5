// Shared set-up of the collision and damage tests: the unit table and the three worlds allocated
// once per process; every test starts with empty units and an empty band of rows in world 0, and
// tiles are made solid or platforms by their flag words alone.
#pragma once
#include <gtest/gtest.h>

#include "units/g_collision.h"
#include "units/units_fixture.h"
#include "world/g_dungeon.h"

constexpr int32_t test_row_top = 80;      // rows cleared before every test
constexpr int32_t test_row_bottom = 120;  // one past the last

struct CombatWorld : UnitTable {
  void SetUp() override;
  void TearDown() override;

  // Sets flag bits on the tiles of columns x0..x1 and rows y0..y1 (inclusive; columns wrap).
  static void tiles(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t flags, uint32_t world = world_main);
  static void solid(int32_t x, int32_t y) { tiles(x, y, x, y, dbits_collide); }
  // A unit of a type standing at a position, linked on its tile; a rectangle of the given size.
  static unit *place(int32_t type, float x, float y, float width = 0.8f, float height = 1.5f,
                     uint32_t world = world_main);
  // A live monster of team 2 with hit points.
  static unit *monster(float x, float y, int32_t hit_points = 100);
  // A live player of team 1 with hit points.
  static unit *player(float x, float y, int32_t hit_points = 100);
};
