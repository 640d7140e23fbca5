// Stand-in for the light line test until the collision module provides it: nothing blocks.
#include "units/g_collision.h"

void dungeon_light_line_collide(uint32_t, const vector2d *, const vector2d *, collision_result *cr) {
  if (cr) cr->result = 0;
}
