// Stand-ins for unit collision until it is built: nothing moves, no unit is found, no light line
// is blocked.
#include "units/g_collision.h"

void dungeon_box_collide_unit(unit *, collision_result *cr, uint32_t) {
  if (cr) *cr = collision_result{};
}

void dungeon_aabb_collide_with_units(uint32_t, const box *, uint32_t, uint32_t, collision_result *cr, bool) {
  if (cr) *cr = collision_result{};
}

void dungeon_light_line_collide(uint32_t, const vector2d *, const vector2d *, collision_result *cr) {
  if (cr) *cr = collision_result{};
}
