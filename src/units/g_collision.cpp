// Collision of walkers, fliers, circles, rays and lines with the tile grid, and the box query.
#include "units/g_collision.h"

#include <cmath>

#include "core/ec_assert.h"
#include "core/kvt_image.h"
#include "environment/g_objects.h"
#include "world/g_dungeon.h"

KVT_STATE potential_collider potential_colliders[max_potential_colliders];
KVT_STATE int32_t num_potential_colliders;

namespace {

// Rows a unit may reach above the tile whose list holds it, and columns to each side.
constexpr int32_t unit_reach_rows = 7;
constexpr int32_t unit_reach_columns = 4;

// floor(v) as an int, kept far outside the world so the conversion stays defined. It, the gathering
// list's adder, the tile boxes and the face tests (with their accept and take functions) run for
// every tile of every line walk and stay out of the crash trace's function log.
__attribute__((no_instrument_function)) int32_t cfloor(float v) {
  const float f = floorf(v);
  if (!(f > -1048576.0f)) return -1048576;  // also NaN
  if (f > 1048576.0f) return 1048576;
  return (int32_t)f;
}

float frac(float v) { return v - floorf(v); }

// The tile (x & 511, y) of a world; null for a row outside the world. A world of 3 or more
// asserts and answers null too. This and cell_blocks, run per tile of the collision and light
// line walks, stay out of the crash trace's function log.
__attribute__((no_instrument_function)) dungeon_location *tile_at(uint32_t world_id, int32_t x, int32_t y) {
  if (!KVT_ASSERT(world_id < num_worlds)) return nullptr;
  return dungeon_tile(world_id, x, y);
}

// Whether a cell blocks: solid, or outside the world's rows (or of no valid world).
__attribute__((no_instrument_function)) bool cell_blocks(uint32_t world_id, int32_t x, int32_t y) {
  const dungeon_location *loc = tile_at(world_id, x, y);
  return !loc || (loc->flags & dbits_collide);
}

bool boxes_overlap(const box &a, const box &b) { return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1; }

// The box of a unit as seen from the tile list at unwrapped column c and row r.
box unit_box_at(const unit *u, int32_t c, int32_t r) {
  const float x = (float)c + frac(u->position.x), y = (float)r + frac(u->position.y);
  return box{x - u->width / 2, y - u->height, x + u->width / 2, y};
}

bool is_live_fighter(const unit *u) {
  return (u->unit_type == unit_type_player || u->unit_type == unit_type_monster) && u->stats.hit_points >= 1;
}

// Whether a player or monster passes the type and team bits of a filter.
bool fighter_passes(const unit *u, uint32_t filter) {
  if (u->unit_type == unit_type_player && (filter & collide_players)) return true;
  if (u->unit_type == unit_type_monster && (filter & collide_monsters)) return true;
  if ((u->flags & unit_flag_team_good) && (filter & collide_team_good)) return true;
  return (u->flags & unit_flag_team_bad) && (filter & collide_team_bad);
}

// Whether the box query reports units of this kind under the filter.
bool query_passes(const unit *u, uint32_t filter) {
  switch (u->unit_type) {
    case unit_type_player:
    case unit_type_monster:
      if (!is_live_fighter(u)) return false;
      if (u->unit_type == unit_type_monster && u->collision_shape == unit_collision_shape_none) return false;
      return fighter_passes(u, filter);
    case unit_type_object:
      return (filter & collide_objects) && (u->collision_shape != unit_collision_shape_none || u->unit_class == 1);
    case unit_type_item:
      return filter & collide_items;
    case unit_type_npc:
      return filter & collide_npcs;
    case unit_type_ambient:
      return filter & collide_pets;
    default:
      return false;  // missiles never
  }
}

// ---- the shared gathering list -------------------------------------------------------------------

__attribute__((no_instrument_function)) bool gather_add(int32_t is_unit, unit *u, const box &b) {
  if (num_potential_colliders >= max_potential_colliders) return false;
  potential_colliders[num_potential_colliders++] = potential_collider{is_unit, u, b};
  return true;
}

__attribute__((no_instrument_function)) box tile_box(int32_t c, int32_t r) {
  return box{(float)c, (float)r, (float)(c + 1), (float)(r + 1)};
}

// Solid tiles under a circle's box (rows outside the world count as solid), then the live
// players and monsters of the filter whose boxes overlap it.
void gather_for_circle(const unit *u, uint32_t filter) {
  num_potential_colliders = 0;
  const int32_t x0 = cfloor(u->aabb.x0), x1 = cfloor(u->aabb.x1);
  const int32_t y0 = cfloor(u->aabb.y0), y1 = cfloor(u->aabb.y1);
  for (int32_t r = y0; r <= y1; r++)
    for (int32_t c = x0; c <= x1; c++)
      if (cell_blocks(u->world_id, c, r) && !gather_add(0, nullptr, tile_box(c, r))) return;
  if (u->world_id >= (uint32_t)num_worlds) return;
  for (int32_t r = y0 < 0 ? 0 : y0; r <= y1 + unit_reach_rows && r < irlg_height; r++)
    for (int32_t c = x0 - unit_reach_columns; c <= x1 + unit_reach_columns; c++) {
      const dungeon_location *loc = dungeon_tile(u->world_id, c, r);
      for (unit *v = loc ? loc->unit_list : nullptr; v; v = v->dungeon_next) {
        if (!is_live_fighter(v) || v->collision_shape == unit_collision_shape_none) continue;
        if (!fighter_passes(v, filter)) continue;
        const box b = unit_box_at(v, c, r);
        if (boxes_overlap(b, u->aabb) && !gather_add(1, v, b)) return;
      }
    }
}

// Solid tiles whose squares overlap the segment's bounding box (rows inside the world only).
// False when the list ran full; with report, that is asserted.
bool gather_for_line(uint32_t world_id, const vector2d &a, const vector2d &b, bool report) {
  num_potential_colliders = 0;
  const int32_t x0 = cfloor(fminf(a.x, b.x)), x1 = cfloor(fmaxf(a.x, b.x));
  int32_t y0 = cfloor(fminf(a.y, b.y)), y1 = cfloor(fmaxf(a.y, b.y));
  if (y0 < 0) y0 = 0;
  if (y1 >= irlg_height) y1 = irlg_height - 1;
  const bool world_ready = world_id < (uint32_t)num_worlds && world_list;
  for (int32_t r = y0; r <= y1; r++) {
    // Every row here lies in the world: with a ready world a cell blocks when its tile is solid.
    const dungeon_location *row = world_ready ? world_list[world_id].dungeon[r] : nullptr;
    for (int32_t c = x0; c <= x1; c++) {
      if (row ? !(row[c & (irlg_width - 1)].flags & dbits_collide) : !cell_blocks(world_id, c, r)) continue;
      if (report ? !KVT_ASSERT(num_potential_colliders < max_potential_colliders)
                 : num_potential_colliders >= max_potential_colliders)
        return false;
      gather_add(0, nullptr, tile_box(c, r));
    }
  }
  return true;
}

// ---- face tests ----------------------------------------------------------------------------------

// A direction normalised by its length L, unless L squared is already about 1 (then L = 1); a
// length of 0.0001 or less gives (0, 0) and L = 0.
__attribute__((no_instrument_function)) vector2d normalise(vector2d d, float *length) {
  const float l2 = d.x * d.x + d.y * d.y;
  if (l2 >= 0.9999f && l2 <= 1.0001f) {
    *length = 1.0f;
    return d;
  }
  const float l = sqrtf(l2);
  if (l <= 0.0001f) {
    *length = 0.0f;
    return vector2d{0.0f, 0.0f};
  }
  *length = l;
  return vector2d{d.x / l, d.y / l};
}

// Tests the faces of b that face the unit direction dir from origin o. A crossing at parameter
// s > 0 within the face's extent with accept(s) true calls take(s, point) and adds the face's bit
// (0x01 left or right face, 0x04 top face, 0x02 bottom face) to the answer.
template <typename Accept, typename Take>
__attribute__((no_instrument_function)) uint32_t cross_faces(const vector2d &o, const vector2d &dir, const box &b,
                                                             Accept accept, Take take) {
  uint32_t bits = 0;
  auto vertical_face = [&](float fx) __attribute__((no_instrument_function)) {
    const float s = (fx - o.x) / dir.x, y = o.y + dir.y * s;
    if (s > 0 && y >= b.y0 && y <= b.y1 && accept(s)) {
      take(s, vector2d{fx, y});
      bits |= colresult_hit;
    }
  };
  auto horizontal_face = [&](float fy, uint32_t bit) __attribute__((no_instrument_function)) {
    const float s = (fy - o.y) / dir.y, x = o.x + dir.x * s;
    if (s > 0 && x >= b.x0 && x <= b.x1 && accept(s)) {
      take(s, vector2d{x, fy});
      bits |= bit;
    }
  };
  if (dir.x > 0 && o.x < b.x0) vertical_face(b.x0);
  if (dir.x < 0 && o.x > b.x1) vertical_face(b.x1);
  if (dir.y > 0 && o.y < b.y0) horizontal_face(b.y0, colresult_ceiling);
  if (dir.y < 0 && o.y > b.y1) horizontal_face(b.y1, colresult_floor);
  return bits;
}

// ---- walkers -------------------------------------------------------------------------------------

bool rectangle_args_ok(unit *u, collision_result *cr) {
  if (!KVT_ASSERT(u)) return false;
  if (!KVT_ASSERT(u->collision_shape == unit_collision_shape_rectangle)) return false;
  return KVT_ASSERT(cr);
}

// A platform (bit 22 or 23) on any tile of row r in columns x0..x1; a tile of no valid world
// counts as one.
bool dungeon_test_ladder_top(uint32_t world_id, int32_t r, int32_t x0, int32_t x1) {
  for (int32_t c = x0; c <= x1; c++) {
    const dungeon_location *loc = tile_at(world_id, c, r);
    if (!loc || (loc->flags & dbits_platforms)) return true;
  }
  return false;
}

// The walker's horizontal correction; false when the step is abandoned.
bool walker_horizontal(unit *u, float *dx, collision_result *cr) {
  const float px = u->position.x, py = u->position.y, w = u->width / 2;
  const vector2d at{px + *dx + (*dx > 0 ? collision_epsilon : 0.0f), py};
  const uint32_t okay = dungeon_test_box_area(u->world_id, &at, u->width, u->height, dbits_collide);
  if (okay == boxcollide_hit_none) return true;
  cr->result |= colresult_hit;
  float d;
  if (*dx == 0) {
    d = okay == boxcollide_hit_left ? truncf(px - w) + 1.0f + collision_epsilon - (px - w)
                                    : truncf(px + w) - collision_epsilon - (px + w);
  } else if (okay == boxcollide_hit_left) {
    d = truncf(px - w) + collision_epsilon - (px - w);
  } else {
    if (!KVT_ASSERT(okay == boxcollide_hit_right)) return false;
    d = truncf(px + w) + 1.0f - collision_epsilon - (px + w);
  }
  if (d > 0.5f) d -= 1.0f;
  if (d < -0.5f) d += 1.0f;
  *dx = d;
  return true;
}

void walker_land(unit *u, float *dy, collision_result *cr) {
  const float py = u->position.y;
  u->flags &= ~unit_flag_airborne;
  *dy = truncf(py) + 1.0f - collision_epsilon - py;
  cr->result |= colresult_floor;
  u->facing.y = 0;
}

void walker_vertical(unit *u, float dx, float *dy, collision_result *cr, uint32_t flags) {
  const float px = u->position.x, py = u->position.y, w = u->width / 2;
  const vector2d at{px + dx, py + *dy};
  const uint32_t v = dungeon_test_box_area(u->world_id, &at, u->width, u->height, dbits_collide);
  if (v != boxcollide_hit_none) {
    if (*dy >= 0) {
      walker_land(u, dy, cr);
    } else {
      u->flags |= unit_flag_airborne;
      *dy = truncf(py - u->height) + collision_epsilon - (py - u->height);
      cr->result |= colresult_ceiling;
      u->facing.y = 0;
    }
    return;
  }
  if (*dy <= 0 || cfloor(py + *dy) == cfloor(py)) {
    u->flags |= unit_flag_airborne;
    return;
  }
  const int32_t r = cfloor(py + *dy);
  const bool lands =
      r >= irlg_height || (!(flags & collide_drop_through_platforms) &&
                           dungeon_test_ladder_top(u->world_id, r, cfloor(px + dx - w), cfloor(px + dx + w)));
  if (lands)
    walker_land(u, dy, cr);
  else
    u->flags |= unit_flag_airborne;
}

}  // namespace

// ---- public operations ---------------------------------------------------------------------------

void dungeon_box_collide_unit(unit *u, collision_result *cr, uint32_t flags) {
  if (!rectangle_args_ok(u, cr)) return;
  cr->result = 0;
  unit_set_collision_box(u);
  float dx = u->unwrapped_position.x, dy = u->unwrapped_position.y;
  if (dx == 0 && dy == 0) return;
  if (!walker_horizontal(u, &dx, cr)) return;
  walker_vertical(u, dx, &dy, cr, flags);
  u->unwrapped_position = vector2d{dx, dy};
  dungeon_move_unit(u);
}

void dungeon_box_collide_flying_unit(unit *u, collision_result *cr, uint32_t flags) {
  if (!rectangle_args_ok(u, cr)) return;
  const uint32_t mask = dbits_collide | ((flags & collide_platforms_solid) ? dbits_platforms : 0u);
  cr->result = 0;
  unit_set_collision_box(u);
  const float px = u->position.x, py = u->position.y, w = u->width / 2, h = u->height;
  float dx = u->unwrapped_position.x, dy = u->unwrapped_position.y;
  const vector2d side{px + dx + (dx > 0 ? collision_epsilon : 0.0f), py};
  if (dungeon_test_box_area(u->world_id, &side, u->width, h, mask) != boxcollide_hit_none) {
    cr->result |= colresult_hit;
    dx = dx >= 0 ? truncf(px + w) + 1.0f - collision_epsilon - (px + w) : truncf(px - w) + collision_epsilon - (px - w);
  }
  const vector2d down{px + dx, py + dy};
  if (dungeon_test_box_area(u->world_id, &down, u->width, h, mask) != boxcollide_hit_none) {
    cr->result |= colresult_hit;
    // Rising, the top stops at the top of the row it is in (as a walker's head does): measured from
    // the feet's row it would drop a box taller than one tile by a row, into the floor under it.
    dy = dy >= 0 ? truncf(py) + 1.0f - collision_epsilon - py : truncf(py - h) + collision_epsilon - (py - h);
  }
  u->unwrapped_position = vector2d{dx, dy};
  dungeon_move_unit(u);
}

int32_t circle_collide_with_aabb(unit *u, const box *aabb, float *t, collision_result *cr) {
  if (!KVT_ASSERT(u)) return -1;
  if (!KVT_ASSERT(u->collision_shape == unit_collision_shape_circle)) return -1;
  if (!KVT_ASSERT(aabb)) return -1;
  if (!KVT_ASSERT_TEXT(t, "closest")) return -1;
  if (!KVT_ASSERT(cr)) return -1;
  const vector2d c = u->position;
  const float r = u->radius;
  const box g{aabb->x0 - r, aabb->y0 - r, aabb->x1 + r, aabb->y1 + r};
  if (c.x >= g.x0 && c.x <= g.x1 && c.y >= g.y0 && c.y <= g.y1) {
    *t = 0;
    cr->location = c;
    return colresult_hit;
  }
  float length;
  const vector2d dir = normalise(u->unwrapped_position, &length);
  return (int32_t)cross_faces(
      c, dir, g, [&](float s) __attribute__((no_instrument_function)) { return s / length < *t; },
      [&](float s, vector2d at) __attribute__((no_instrument_function)) {
        *t = s / length;
        cr->location = at;
      });
}

void dungeon_circle_collide_unit(uint32_t filter, unit *u, collision_result *cr) {
  if (!KVT_ASSERT(u)) return;
  if (!KVT_ASSERT(u->collision_shape == unit_collision_shape_circle)) return;
  if (!KVT_ASSERT(cr)) return;
  cr->result = 0;
  unit_set_collision_box(u);
  gather_for_circle(u, filter & (collide_monsters | collide_players | collide_team_good | collide_team_bad));
  float t = 1.0f;
  for (int32_t i = 0; i < num_potential_colliders; i++) {
    const potential_collider &e = potential_colliders[i];
    const int32_t r = circle_collide_with_aabb(u, &e.bounds, &t, cr);
    if (r == 0) continue;
    cr->unit_hit = e.u;
    if (e.is_unit)
      cr->result |= colresult_hit_unit;
    else
      cr->result = (uint32_t)r;
  }
  if (cr->result != 0) return;
  if (u->position.y + u->unwrapped_position.y < 0) {
    cr->result |= colresult_ceiling;
    cr->location = vector2d{u->position.x, 0.0f};
    return;
  }
  dungeon_move_unit(u);
}

namespace {

// Walks the cells of the integer line from start to end (Bresenham); true when a cell blocks,
// or, with corners, when a diagonal step squeezes between two blocking cells. The end is first
// moved across the seam the short way.
bool grid_walk(uint32_t world_id, const vector2d &start, const vector2d &end_in, bool corners) {
  const vector2d end{dungeon_wrap_toward(end_in.x, start.x), end_in.y};
  int32_t x = cfloor(start.x), y = cfloor(start.y);
  const int32_t nx = cfloor(end.x - start.x), ny = cfloor(end.y) - y;
  const int32_t sx = x <= cfloor(end.x) ? 1 : -1, sy = ny >= 0 ? 1 : -1;
  const int32_t ax = nx < 0 ? -nx : nx, ay = ny < 0 ? -ny : ny;
  const bool columns_major = ax >= ay;
  const int32_t major = columns_major ? ax : ay, minor = columns_major ? ay : ax;
  int32_t err = 2 * minor - major;
  for (int32_t i = 0; i <= major; i++) {
    if (cell_blocks(world_id, x, y)) return true;
    if (i == major) break;
    const bool both = err >= 1;
    if (both) {
      if (corners && cell_blocks(world_id, x + sx, y) && cell_blocks(world_id, x, y + sy)) return true;
      err -= 2 * major;
      if (columns_major)
        y += sy;
      else
        x += sx;
    }
    err += 2 * minor;
    if (columns_major)
      x += sx;
    else
      y += sy;
  }
  return false;
}

}  // namespace

void dungeon_fast_ray_collide(uint32_t world_id, const vector2d *start, const vector2d *direction, float length,
                              collision_result *cr) {
  if (!KVT_ASSERT(cr)) return;
  cr->result = 0;
  if (!KVT_ASSERT(start) || !KVT_ASSERT(direction)) return;
  const vector2d end{start->x + direction->x * length, start->y + direction->y * length};
  if (grid_walk(world_id, *start, end, false)) cr->result |= colresult_hit;
}

void dungeon_fast_light_line_collide(uint32_t world_id, const vector2d *start, const vector2d *end,
                                     collision_result *cr) {
  if (!KVT_ASSERT(cr)) return;
  cr->result = 0;
  if (!KVT_ASSERT(start) || !KVT_ASSERT(end)) return;
  if (grid_walk(world_id, *start, *end, true)) cr->result |= colresult_hit;
}

void dungeon_light_line_collide(uint32_t world_id, const vector2d *start, const vector2d *end, collision_result *cr) {
  if (!KVT_ASSERT(cr)) return;
  cr->result = 0;
  if (!KVT_ASSERT(start) || !KVT_ASSERT(end)) return;
  if (!gather_for_line(world_id, *start, *end, true)) return;
  float length;
  const vector2d dir = normalise(vector2d{end->x - start->x, end->y - start->y}, &length);
  for (int32_t i = 0; i < num_potential_colliders; i++) {
    float best = INFINITY;
    vector2d at{};
    const uint32_t bits = cross_faces(
        *start, dir,
        potential_colliders[i].bounds, [&](float s) __attribute__((no_instrument_function)) { return s < best; },
        [&](float s, vector2d p) __attribute__((no_instrument_function)) {
          best = s;
          at = p;
        });
    if (bits) {
      cr->result |= colresult_hit;
      cr->location = at;
      return;
    }
  }
}

void dungeon_line_collide(uint32_t world_id, const vector2d *start, const vector2d *end, collision_result *cr) {
  if (!KVT_ASSERT(cr)) return;
  cr->result = 0;
  if (!KVT_ASSERT(start) || !KVT_ASSERT(end)) return;
  gather_for_line(world_id, *start, *end, false);
  float length;
  const vector2d dir = normalise(vector2d{end->x - start->x, end->y - start->y}, &length);
  float best = length;
  for (int32_t i = 0; i < num_potential_colliders; i++) {
    const uint32_t bits = cross_faces(
        *start, dir,
        potential_colliders[i].bounds, [&](float s) __attribute__((no_instrument_function)) { return s <= best; },
        [&](float s, vector2d p) __attribute__((no_instrument_function)) {
          best = s;
          cr->location = p;
        });
    if (bits) cr->result |= colresult_hit;
  }
}

namespace {

// The query box moved by a world's width so that units across the seam are found too.
box seam_copy(const box &b) {
  if (b.x0 < 0 || b.x1 < 0) return box{b.x0 + 512.0f, b.y0, b.x1 + 512.0f, b.y1};
  if (b.x0 < 512.0f && b.x1 < 512.0f) return b;
  return box{b.x0 - 512.0f, b.y0, b.x1 - 512.0f, b.y1};
}

box query_box_of(const unit *u) {
  if (u->collision_shape != unit_collision_shape_none) return u->aabb;
  const float x = truncf(u->position.x), y = truncf(u->position.y);
  return box{x, y, x + 0.99f, y + 0.99f};
}

// Adds a hit; false when the query is done (first hit only).
bool query_hit(unit *u, collision_result *cr, bool many) {
  if (cr->result == 0) cr->unit_hit = u;
  cr->result |= colresult_hit_unit;
  if (!many) {
    cr->unit_list[0] = u;
    cr->num_units = 1;
    return false;
  }
  if (cr->num_units < max_collision_units) cr->unit_list[cr->num_units++] = u;
  return true;
}

// The first object standing on a tile under the box that is not floor-placed.
void query_tile_object(uint32_t world_id, const box &b, uint32_t skip_id, collision_result *cr) {
  for (int32_t r = cfloor(b.y0); r <= cfloor(b.y1); r++)
    for (int32_t c = cfloor(b.x0); c <= cfloor(b.x1); c++) {
      const dungeon_location *loc = dungeon_tile(world_id, c, r);
      for (unit *v = loc ? loc->unit_list : nullptr; v; v = v->dungeon_next) {
        if (v->unit_type != unit_type_object || v->id == skip_id || object_is_floor_placing(v)) continue;
        cr->result |= colresult_hit_unit;
        cr->unit_hit = v;
        return;
      }
    }
}

}  // namespace

void dungeon_aabb_collide_with_units(uint32_t world_id, const box *aabb, uint32_t filter, uint32_t skip_id,
                                     collision_result *cr, bool many) {
  if (!KVT_ASSERT(aabb)) return;
  if (!KVT_ASSERT(cr)) return;
  cr->result = 0;
  cr->unit_hit = nullptr;
  cr->num_units = 0;
  if (!KVT_ASSERT(world_id < num_worlds)) return;
  const box b = *aabb, shifted = seam_copy(b);
  const int32_t c0 = cfloor(b.x0) - unit_reach_columns;
  int32_t c1 = cfloor(b.x1) + unit_reach_columns;
  if (c1 - c0 >= irlg_width) c1 = c0 + irlg_width - 1;  // each tile list once
  const int32_t r0 = cfloor(b.y0) < 0 ? 0 : cfloor(b.y0);
  for (int32_t r = r0; r <= cfloor(b.y1) + unit_reach_rows && r < irlg_height; r++)
    for (int32_t c = c0; c <= c1; c++) {
      const dungeon_location *loc = dungeon_tile(world_id, c, r);
      for (unit *v = loc ? loc->unit_list : nullptr; v; v = v->dungeon_next) {
        if (v->world_id != world_id || v->id == skip_id || !query_passes(v, filter)) continue;
        const box vb = query_box_of(v);
        if (!boxes_overlap(vb, b) && !boxes_overlap(vb, shifted)) continue;
        if (!query_hit(v, cr, many)) return;
      }
    }
  if (filter & collide_tile_object) query_tile_object(world_id, b, skip_id, cr);
}

void dungeon_point_collide_with_units(uint32_t world_id, const vector2d *position, float radius, uint32_t filter,
                                      collision_result *cr) {
  if (!KVT_ASSERT(position)) return;
  const box b{position->x - radius, position->y - radius, position->x + radius, position->y + radius};
  dungeon_aabb_collide_with_units(world_id, &b, filter, invalid_id, cr, false);
}
