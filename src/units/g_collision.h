// Collision of units against tiles and other units: the rectangle walker step and the box query
// of the units overlapping a box.
//
// Use: collision_result cr; dungeon_aabb_collide_with_units(world, &b, 0x7F, invalid_id, &cr, false);
//      if (cr.result & colresult_hit_unit) ...
#pragma once
#include "core/ec_matrix.h"
#include "core/ec_types.h"

struct unit;

constexpr int max_collision_units = 32;
constexpr uint32_t colresult_hit = 0x01;
constexpr uint32_t colresult_hit_unit = 0x10;

// What a collision operation found. Only the operation that filled it reads it back.
struct collision_result {
  uint32_t result;  // colresult_* bits, 0 when nothing was hit
  vector2d hit_location;
  unit *unit_hit;
  unit *unit_list[max_collision_units];
  int32_t units_found;
};

// Moves a rectangle walker one step (flags 0x80: drop through platforms).
void dungeon_box_collide_unit(unit *u, collision_result *cr, uint32_t flags);
// The units of the filter's kinds (0x01 monsters, 0x02 players, 0x04 objects, ...) whose boxes
// overlap a box, skipping one id; the first only unless many.
void dungeon_aabb_collide_with_units(uint32_t world_id, const box *aabb, uint32_t filter, uint32_t skip_id,
                                     collision_result *cr, bool many);
