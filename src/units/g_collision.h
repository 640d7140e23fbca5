// Collision: resolves the steps of moving units against the solid tiles of their world and answers
// the geometric questions of combat and placing. Walkers and fliers are rectangles moved by their
// pending displacement (unit.unwrapped_position) and relinked to their new tile; missiles are
// circles tested against tiles and units for the time of impact; rays and lines walk the grid for
// sight, light and hits; the box query collects the units whose boxes overlap a box.
//
// All geometry is in tiles (one tile = 1.0, y downward). Columns wrap at 512, rows do not: a cell
// of a row outside 0..1951 counts as solid for the tile tests. Every operation fills a
// collision_result: `result` holds the colresult_* bits (0 when nothing was hit).
//
// Use: collision_result cr;
//      u->unwrapped_position = step; dungeon_box_collide_unit(u, &cr, 0);  // walker (0x80: drop)
//      if (cr.result & colresult_floor) ... landed;
//      dungeon_aabb_collide_with_units(world, &area, collide_team_bad, source->id, &cr, true);
//      for (int32_t i = 0; i < cr.num_units; i++) hit(cr.unit_list[i]);
#pragma once
#include "core/ec_matrix.h"
#include "core/ec_types.h"
#include "units/g_units.h"

constexpr int max_collision_units = 32;       // units a box query lists
constexpr int max_potential_colliders = 512;  // entries of the shared gathering list
constexpr float collision_epsilon = 0.0001f;  // gap left between a walker and a wall or floor

// Bits of collision_result.result.
// clang-format off
constexpr uint32_t colresult_hit       = 0x01;  // a side (walkers), any tile (rays, lines), a face or overlap (circles)
constexpr uint32_t colresult_floor     = 0x02;  // walker landed; circle hit a box's bottom face moving up
constexpr uint32_t colresult_ceiling   = 0x04;  // walker hit a ceiling; circle hit a top face moving down or left the world upward
constexpr uint32_t colresult_hit_unit  = 0x10;  // a unit rather than a tile was hit

// Unit filter bits of the unit queries.
constexpr uint32_t collide_monsters    = 0x01;
constexpr uint32_t collide_players     = 0x02;
constexpr uint32_t collide_objects     = 0x04;  // objects with a collision shape, and every object of class 1
constexpr uint32_t collide_items       = 0x08;
constexpr uint32_t collide_npcs        = 0x10;
constexpr uint32_t collide_pets        = 0x20;
constexpr uint32_t collide_tile_object = 0x40;  // also the first object standing on a tile under the box
constexpr uint32_t collide_team_good   = 0x1000;  // players and monsters of team 1
constexpr uint32_t collide_team_bad    = 0x2000;  // players and monsters of team 2

// Flags of the walker and flier moves.
constexpr uint32_t collide_drop_through_platforms = 0x80;   // walker falls through platforms
constexpr uint32_t collide_platforms_solid        = 0x100;  // flier is blocked by platforms
// clang-format on

// What one collision operation found. unit_list holds the units of a box query (num_units 0..32).
struct collision_result {
  uint32_t result;
  vector2d location;  // where the moving circle or line touched
  unit *unit_hit;     // the unit hit, null for a tile
  unit *unit_list[max_collision_units];
  int32_t num_units;
};

// One entry of the shared gathering list: a solid tile (is_unit 0, unit null) or a unit, with the
// box it is tested by (columns unwrapped).
struct potential_collider {
  int32_t is_unit;
  unit *u;
  box bounds;
};

// Refilled by every circle, light-line and line test and read only within that call.
extern potential_collider potential_colliders[max_potential_colliders];
extern int32_t num_potential_colliders;

// Moves a rectangle walker by its displacement: stops it 0.0001 short of walls, lands it on
// floors and platforms (not with collide_drop_through_platforms), stops it under ceilings, sets
// or clears unit_flag_airborne and relinks it. Nothing moves when the box test leaves the rows.
void dungeon_box_collide_unit(unit *u, collision_result *cr, uint32_t flags);
// Moves a rectangle flier by its displacement, stopping it 0.0001 short of solid tiles (and of
// platforms with collide_platforms_solid); always relinks.
void dungeon_box_collide_flying_unit(unit *u, collision_result *cr, uint32_t flags);
// Moves a circle unit by its displacement against solid tiles and the players and monsters the
// filter selects (bits 0x01, 0x02, 0x1000, 0x2000); on a contact it stays put and cr names it.
void dungeon_circle_collide_unit(uint32_t filter, unit *u, collision_result *cr);
// Time of impact of the circle unit's step against one box (grown by the radius): lowers *t and
// answers the face bits when the contact comes earlier than *t; 0 when not; -1 (asserted) on a
// missing argument or a unit that is no circle.
int32_t circle_collide_with_aabb(unit *u, const box *aabb, float *t, collision_result *cr);
// Whether a solid tile (or a row outside the world) lies on the grid line from start along
// direction x length; the seam is crossed the short way.
void dungeon_fast_ray_collide(uint32_t world_id, const vector2d *start, const vector2d *direction, float length,
                              collision_result *cr);
// The same walk from start to end; a diagonal step squeezed between two solid tiles also blocks.
void dungeon_fast_light_line_collide(uint32_t world_id, const vector2d *start, const vector2d *end,
                                     collision_result *cr);
// Whether the ray from start towards end crosses a solid tile of the segment's bounding box, by
// exact face tests; the location is on the first tile found (rows from the top).
void dungeon_light_line_collide(uint32_t world_id, const vector2d *start, const vector2d *end, collision_result *cr);
// The nearest solid-tile face crossed within the segment, with its location.
void dungeon_line_collide(uint32_t world_id, const vector2d *start, const vector2d *end, collision_result *cr);
// The units of the filter's kinds (other than skip_id) whose boxes overlap the box, also across
// the seam: the first found only, or with many up to 32 in unit_list (more only set the bit).
void dungeon_aabb_collide_with_units(uint32_t world_id, const box *aabb, uint32_t filter, uint32_t skip_id,
                                     collision_result *cr, bool many);
// The first unit of the filter's kinds whose box overlaps the square point +- radius.
void dungeon_point_collide_with_units(uint32_t world_id, const vector2d *position, float radius, uint32_t filter,
                                      collision_result *cr);
