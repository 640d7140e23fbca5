// Stand-ins for unit collision until it is built: nothing moves and no unit is found.
#include "units/g_collision.h"

void dungeon_box_collide_unit(unit *, collision_result *cr, uint32_t) {
  if (cr) *cr = collision_result{};
}

void dungeon_aabb_collide_with_units(uint32_t, const box *, uint32_t, uint32_t, collision_result *cr, bool) {
  if (cr) *cr = collision_result{};
}
