// Shared set-up of the collision and damage tests: on a fresh game image, the unit table and the
// three worlds, all empty; tiles are made solid or platforms by their flag words alone.
#pragma once
#include <gtest/gtest.h>

#include "units/g_collision.h"
#include "units/units_fixture.h"
#include "world/g_dungeon.h"

struct CombatWorld : UnitTable {
  void SetUp() override;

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
