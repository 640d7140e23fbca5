// Shared set-up of the collision and damage tests.
#include "combat/combat_fixture.h"

void CombatWorld::SetUp() {
  UnitTable::SetUp();
  if (!world_list) {
    ASSERT_TRUE(world_allocate_memory());
  }
}

void CombatWorld::tiles(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t flags, uint32_t world) {
  for (int32_t y = y0; y <= y1; y++)
    for (int32_t x = x0; x <= x1; x++) world_list[world].dungeon[y][x & (irlg_width - 1)].flags |= flags;
}

unit *CombatWorld::place(int32_t type, float x, float y, float width, float height, uint32_t world) {
  unit *u = unit_new(type, 0, world);
  if (!u) return nullptr;
  u->position = vector2d{x, y};
  u->width = width;
  u->height = height;
  u->collision_shape = unit_collision_shape_rectangle;
  unit_set_collision_box(u);
  dungeon_place_unit(u);
  return u;
}

unit *CombatWorld::monster(float x, float y, int32_t hit_points) {
  unit *u = place(unit_type_monster, x, y);
  u->flags |= unit_flag_team_bad;
  u->stats.hit_points = hit_points;
  return u;
}

unit *CombatWorld::player(float x, float y, int32_t hit_points) {
  unit *u = place(unit_type_player, x, y);
  u->flags |= unit_flag_team_good;
  u->stats.hit_points = hit_points;
  return u;
}

// The monsters of these tests are bare units without class rows: they stand at full health, as a
// monster does when the hit arrives, so the damage steps draw no execution chance for them.
extern "C" int32_t __wrap__Z22monster_get_hp_percentP4unit(unit *) { return 100; }
