// Collision of units and lines against the tiles of a world.
//
// Use: collision_result cr{}; dungeon_light_line_collide(world, &from, &to, &cr);
//      if (cr.result == 0) ... the segment is clear.
#pragma once
#include "core/ec_matrix.h"
#include "core/ec_types.h"

struct unit;

// What a collision operation found. Only the operation that filled it reads it back.
struct collision_result {
  uint32_t result;    // 0x01 hit, 0 nothing
  vector2d location;  // where the line touched
  unit *unit_hit;     // the unit hit, null for a tile
};

// Whether the ray from start towards end crosses a solid tile of the segment's bounding box, by
// exact face tests; the location is on the first tile found (rows from the top).
void dungeon_light_line_collide(uint32_t world_id, const vector2d *start, const vector2d *end, collision_result *cr);
