// Monster movement through the tile world: the tile codes and the surroundings grid a walker
// reads, the platform advice, falling, walking with its steps, hops, jumps and gap crossings,
// flying with height keeping, wall walking round the outside of blocks, the ice cube's slide and
// the walk back to the spawn column.
#include "monsters/g_monsters_move.h"

#include <cmath>

#include "core/ec_assert.h"
#include "core/kvt_image.h"
#include "environment/g_objects.h"
#include "monsters/g_monsters.h"
#include "monsters/g_monsters_ai.h"
#include "monsters/g_monsters_ai_ranged.h"
#include "monsters/g_monsters_hit.h"
#include "monsters/g_monsters_stats.h"
#include "monsters/monsters_ai_local.h"
#include "monsters/monsters_local.h"
#include "units/g_collision.h"
#include "world/g_dungeon.h"
#include "world/g_dungeon_query.h"
#include "world/g_dungeon_select.h"

// Scratch grid shared by the walking and flying code; get_surroundings overwrites it for one
// monster, so level, up, down, body and row_open are valid only after that call for the same
// monster. Column 0 is the monster's own column and higher columns lie in its facing direction;
// row 5 is the feet row and row 6 the floor below it.
KVT_STATE uint8_t monster_surroundings[surroundings_rows][surroundings_columns];
// Filled together with the grid: true when the feet row and the four rows above it hold no solid
// tile across the monster's width. Jumps and hops depend on it.
KVT_STATE bool monster_headroom_clear;

namespace {
// clang-format off
const anim_data anim_walk       = {anim_flag_loop, 8, 4, {8, 9, 10, 11, 12, 13, 14, 15}, {0.0f, 0.0f}};
const anim_data anim_jump       = {anim_flag_loop, 1, 1000, {2}, {0.0f, 0.0f}};
const anim_data anim_ww_floor   = {anim_flag_loop, 4, 10, {4, 5, 6, 7}, {0.0f, 0.0f}};
const anim_data anim_ww_ceiling = {anim_flag_loop, 4, 10, {16, 17, 18, 19}, {0.0f, 0.0f}};
const anim_data anim_ww_ldown   = {anim_flag_loop, 4, 10, {20, 21, 22, 23}, {0.0f, 0.0f}};
const anim_data anim_ww_lup     = {anim_flag_loop, 4, 10, {24, 25, 26, 27}, {0.0f, 0.0f}};
const anim_data anim_ww_rup     = {anim_flag_loop, 4, 10, {8, 9, 10, 11}, {0.0f, 0.0f}};
const anim_data anim_ww_rdown   = {anim_flag_loop, 4, 10, {12, 13, 14, 15}, {0.0f, 0.0f}};
// clang-format on
constexpr int32_t last_row = 1951;
// Above this row flyers keep their height over the ground and doors are found without a target;
// from this row down, doors need a target.
constexpr int32_t upper_area_rows = 320;
constexpr int32_t builder_block = 55;
// Negative is upwards, in tiles per step. Gravity takes 0.01 off each later step, so a free jump
// rises 0.25 + 0.24 + ... + 0.01 = 3.25 tiles, enough for ground three rows up.
constexpr float jump_speed = -0.25f;
// Rises 0.15 + 0.14 + ... + 0.01 = 1.2 tiles, enough for a one-row step.
constexpr float hop_speed = -0.15f;

// The world wraps sideways. The second modulo is needed because % keeps the sign in C++: x = -1
// becomes world_columns_count - 1 instead of -1.
int32_t column(int32_t x) { return ((x % world_columns_count) + world_columns_count) % world_columns_count; }
// (left out of the crash trace's function log: the walkers' tile tests call it all the time)
__attribute__((no_instrument_function)) int32_t ifloor(float v) { return (int32_t)std::floor(v); }
// Turns forces.x into a column step: 1 gives 1, -1 gives -1. With 0, each grid column would read
// the monster's own column.
int32_t facing_sign(const unit *m) { return ifloor(m->forces.x); }

// Lava rules a tile out even when it is also solid or a platform.
bool standable(uint8_t c) { return !(c & tile_code_lava) && (c & (tile_code_solid | tile_code_platform)); }
// Tests the low four bits alone; a code with just higher bits set still counts as passable.
bool passable(uint8_t c) { return (c & 0x0F) == 0; }
uint8_t cell(int32_t r, int32_t c) { return monster_surroundings[r][c]; }
// Ground in column c at grid row r: standable with three passable rows above it.
bool ground_at(int32_t c, int32_t r) {
  // Three rows above r are read, so r below 3 would index before the grid. The highest ground that
  // can be found is therefore up(c, 3), which is row 3.
  if (r < 3 || r >= surroundings_rows) return false;
  return standable(cell(r, c)) && passable(cell(r - 1, c)) && passable(cell(r - 2, c)) && passable(cell(r - 3, c));
}
// Row 6 is the tile row under the feet, so this is ground at the monster's present height; up and
// down count rows from there.
bool level(int32_t c) { return ground_at(c, 6); }
bool up(int32_t c, int32_t n) { return ground_at(c, 6 - n); }
bool down(int32_t c, int32_t n) { return ground_at(c, 6 + n); }
// Rows 3 to 5 are the feet row and the two above it, the space a walker needs to step into column
// c.
bool body(int32_t c) { return passable(cell(3, c)) && passable(cell(4, c)) && passable(cell(5, c)); }

unit *target_of(const monster_custom_data *mcd) {
  // The id is compared with invalid_id before masking. Callers must still handle a null unit.
  return mcd->target_id == invalid_id ? nullptr : unit_from_id(mcd->target_id & unit_id_mask);
}

// Looks under both edges of the body, so a platform that carries one side is enough.
bool platform_row(const unit *m, int32_t row) {
  return dungeon_location_has_platform(m->world_id, column(ifloor(m->position.x - m->width / 2.0f)), row) ||
         dungeon_location_has_platform(m->world_id, column(ifloor(m->position.x + m->width / 2.0f)), row);
}

void fall_or_jump_animation(unit *m) {
  if (!(m->flags & unit_flag_airborne)) return;
  unit_set_animation(m, m->facing.y <= 0.0f ? &anim_jump : &monster_anim_fall);
}

// facing.y serves as the vertical speed, positive downwards. The cap of 0.5 tiles per step is
// reached after 50 steps from rest.
void gravity(unit *m) {
  m->facing.y += 0.01f;
  if (m->facing.y > 0.5f) m->facing.y = 0.5f;
}

// The advice acted on: true when it dropped or jumped; false (and idle when asked) otherwise.
bool follow_advice(unit *m, bool *drop, bool idle_on_nothing) {
  const int32_t advice = monster_platforms_or_idle(m);
  if (advice == 1) {
    // Marks it airborne so that the next step goes on falling instead of choosing a ground move;
    // drop makes this step's collision let it through the platform.
    m->flags |= unit_flag_airborne;
    *drop = true;
    return true;
  }
  if (advice == 2) {
    m->flags |= unit_flag_airborne;
    m->facing.y = jump_speed;
    return true;
  }
  if (idle_on_nothing) monster_start_idle(m);
  return false;
}

void jump(unit *m) {
  m->flags |= unit_flag_airborne;
  m->facing.y = jump_speed;
}

void place_block_under(unit *m, int32_t dy) {
  dungeon_try_place_block(m->world_id, column(ifloor(m->position.x)), ifloor(m->position.y) + dy, 0, builder_block,
                          false);
}

// Rows grow downwards, so a negative difference means the target is higher.
bool target_far_above(const unit *m, const monster_custom_data *mcd) {
  const unit *t = target_of(mcd);
  return t && t->position.y - m->position.y < -2.0f;
}

bool open_door_ahead(unit *m) {
  unit *door = check_for_door(m);
  if (!door) return false;
  operate_door(door);
  return true;
}

// The front edge's column downwards from the feet row: solid after at least one open row, no lava.
bool safe_drop_ahead(const unit *m) {
  const int32_t x = column(ifloor(m->position.x + m->width * 0.5f * m->forces.x));
  int32_t open = 0;
  // Starts at the feet row and looks at ten rows. With feet in row 100 and the first solid tile in
  // row 103 the drop is accepted; a solid tile in row 100 is a wall, and ten open rows are too
  // deep, so both are refused.
  for (int32_t i = 0, y = ifloor(m->position.y); i < 10; i++, y++) {
    if (dungeon_location_is_lava(m->world_id, x, y)) return false;
    if (dungeon_location_is_solid(m->world_id, x, y)) return open > 0;
    open++;
  }
  return false;
}

// The gap ahead: a landing in columns 2..4 is jumped to; else blocks, a deep way down or a drop.
void cross_gap(unit *m, monster_custom_data *mcd, bool *drop) {
  for (int32_t c = 2; c <= 4; c++)
    if (up(c, 1) || level(c) || down(c, 1)) {
      // Without headroom the landing is given up, and the search goes on with blocks or a way
      // down.
      if (monster_headroom_clear) {
        jump(m);
        return;
      }
      break;
    }
  if (mcd->flags & monster_flags_places_blocks) {
    // Tries the floor tile under the monster first, and the one a column ahead only when that
    // placement fails.
    if (!dungeon_try_place_block(m->world_id, column(ifloor(m->position.x)), ifloor(m->position.y) + 1, 0,
                                 builder_block, false))
      dungeon_try_place_block(m->world_id, column(ifloor(m->position.x) + facing_sign(m)), ifloor(m->position.y) + 1, 0,
                              builder_block, false);
    return;
  }
  // Returning without a change lets the walker keep its forward speed and step off the edge.
  if (down(0, 3) || down(1, 3) || safe_drop_ahead(m)) return;
  follow_advice(m, drop, true);
}

// The ground rules of one walking step (the monster stands).
void choose_ground_move(unit *m, monster_custom_data *mcd, bool *drop) {
  // The tests below read the shared grid, so it must be refilled before the first of them. Their
  // order matters: the first match decides the step.
  get_surroundings(m);
  if (level(1)) {
    // The way ahead is level, so without advice it simply keeps walking rather than going idle.
    follow_advice(m, drop, false);
  } else if (down(0, 1) || down(0, 2) || down(1, 1) || down(1, 2)) {
    // The ground is one or two rows lower and the body fits through: walk on and let gravity do
    // the rest.
    if (body(1)) return;
    if (monster_headroom_clear && (up(1, 1) || up(1, 2) || up(1, 3)))
      jump(m);
    else
      monster_start_idle(m);
  } else if (monster_headroom_clear && up(1, 1)) {
    m->flags |= unit_flag_airborne;
    m->facing.y = hop_speed;
  } else if (level(2)) {
    // Column 1 has no level ground but column 2 has. An open way is walked; a closed door there is
    // operated first.
    if (body(1) || open_door_ahead(m)) return;
    if (up(1, 2) || up(1, 3))
      jump(m);
    else
      follow_advice(m, drop, true);
  } else if (monster_headroom_clear && (up(1, 2) || up(1, 3))) {
    jump(m);
  } else if (body(1)) {
    cross_gap(m, mcd, drop);
  } else if (open_door_ahead(m)) {
    return;
  } else if ((mcd->flags & monster_flags_places_blocks) && target_far_above(m, mcd)) {
    // Starts a tower: once this jump turns into a fall, monster_walk_forward places a block under
    // the monster, which lifts it towards the target.
    jump(m);
  } else {
    follow_advice(m, drop, true);
  }
}

// The same two classes get their own collision flag in slide; keep both lists equal, or the walker
// would cling to tiles by one rule and collide by another.
uint32_t surface_mask(const unit *m) { return (m->unit_class == 23 || m->unit_class == 41) ? 0x81u : 0x0Fu; }
bool surface(const unit *m, int32_t x, int32_t y) {
  return (monster_location_flags(m->world_id, (float)x + 0.5f, (float)y + 0.5f, m->id, false) & surface_mask(m)) != 0;
}
bool slide(unit *m, float dx, float dy) {
  // unwrapped_position carries the displacement of this step into the collision and move calls,
  // not a position.
  m->unwrapped_position = {dx, dy};
  collision_result cr{};
  dungeon_box_collide_flying_unit(m, &cr, (m->unit_class == 23 || m->unit_class == 41) ? 0x100u : 0u);
  return (cr.result & colresult_hit) != 0;
}
void set_state(unit *m, monster_custom_data *mcd, int32_t state) {
  // Indexed by wall_walk_state: 0 floor, 1 left wall down, 2 left wall up, 3 right wall down, 4
  // right wall up, 5 ceiling. A state outside 0 to 5 would read past the table.
  static constexpr const anim_data *anims[6] = {&anim_ww_floor, &anim_ww_ldown, &anim_ww_lup,
                                                &anim_ww_rdown, &anim_ww_rup,   &anim_ww_ceiling};
  mcd->wall_walk_state = state;
  unit_set_animation(m, anims[state]);
}
void set_x(unit *m, float x) {
  m->unwrapped_position = {x - m->position.x, 0.0f};
  dungeon_move_unit(m);
}
void set_y(unit *m, float y) {
  m->unwrapped_position = {0.0f, y - m->position.y};
  dungeon_move_unit(m);
}
// Gives a row above the feet row even for a monster that fits in one tile, so wall tests cover two
// rows. Feet at 10.9 and height 0.5 put both in row 10, and the result is 9.
int32_t head_row(const unit *m) {
  const int32_t y0 = ifloor(m->position.y);
  const int32_t head = ifloor(m->position.y - m->height);
  return head == y0 ? head - 1 : head;
}
}  // namespace

uint8_t monster_location_flags(uint32_t world_id, float x, float y, uint32_t own_id, bool check_units) {
  const int32_t tx = column(ifloor(x));
  const int32_t ty = ifloor(y);
  uint8_t code = 0;
  if (dungeon_location_is_solid(world_id, tx, ty)) code |= tile_code_solid;
  if (dungeon_location_has_platform(world_id, tx, ty)) code |= tile_code_platform;
  if (dungeon_location_is_lava(world_id, tx, ty)) code |= tile_code_lava;
  // The unit lists are read for rows 0 to last_row only; outside them the tile bits alone are
  // returned.
  if (!check_units || ty < 0 || ty > last_row) return code;
  for (unit *u = dungeon_get_unit_list(world_id, tx, ty); u; u = u->dungeon_next) {
    if (u->unit_type != unit_type_monster || u->id == own_id || u->stats.hit_points <= 0) continue;
    if (u->unit_mode == monster_mode_idle) code |= tile_code_idle_monster;
    // The first other living monster in the list decides: when it is not idle, an idle one behind
    // it is not reported.
    break;
  }
  return code;
}

void get_surroundings(unit *m) {
  if (!KVT_ASSERT_TEXT(m, "monster")) return;
  const int32_t x0 = ifloor(m->position.x);
  const int32_t y0 = ifloor(m->position.y);
  const int32_t dir = facing_sign(m);
  for (int32_t r = 0; r < surroundings_rows; r++)
    for (int32_t c = 0; c < surroundings_columns; c++) {
      const uint8_t code =
          monster_location_flags(m->world_id, (float)(x0 + c * dir) + 0.5f, (float)(y0 - 5 + r) + 0.5f, m->id, true);
      monster_surroundings[r][c] = code;
      // Marks the tile above an idle monster as well. This relies on rows being filled from the
      // top: row r - 1 is already written, so the added bit is not overwritten.
      if ((code & tile_code_idle_monster) && r > 0) monster_surroundings[r - 1][c] |= tile_code_idle_monster;
    }
  bool clear = y0 <= last_row && y0 - 4 >= 0;
  const int32_t xa = ifloor(m->position.x - m->width / 2.0f);
  const int32_t xb = ifloor(m->position.x + m->width / 2.0f);
  for (int32_t y = y0; clear && y >= y0 - 4; y--)
    for (int32_t x = xa; clear && x <= xb; x++)
      if (dungeon_location_is_solid(m->world_id, column(x), y)) clear = false;
  monster_headroom_clear = clear;
}

// Returns 2 to jump to a platform one or two rows above the feet, 1 to drop through the platform
// underfoot, 0 for no advice. A target from 2 rows above to 1 row below gives 0, which stops the
// monster hopping over small differences.
int32_t monster_platforms_or_idle(unit *m) {
  monster_custom_data *mcd = monster_get_custom_data(m);
  if (!mcd) return 0;
  const unit *t = target_of(mcd);
  if (!t) return 0;
  const float dy = t->position.y - m->position.y;
  const int32_t y0 = ifloor(m->position.y);
  if (dy < -2.0f) return (platform_row(m, y0 - 1) || platform_row(m, y0 - 2)) ? 2 : 0;
  if (dy > 1.0f) return platform_row(m, y0 + 1) ? 1 : 0;
  return 0;
}

void monster_apply_gravity(unit *m) {
  if (!monster_get_custom_data(m)) return;
  bool drop = false;
  if (m->flags & unit_flag_airborne) {
    gravity(m);
  } else {
    const int32_t advice = monster_platforms_or_idle(m);
    // A standing monster without advice is left alone, with no collision step.
    if (advice == 0) return;
    m->flags |= unit_flag_airborne;
    if (advice == 1) {
      gravity(m);
      drop = true;
    } else {
      m->facing.y = jump_speed;
    }
  }
  m->unwrapped_position = {0.0f, m->facing.y};
  collision_result cr{};
  dungeon_box_collide_unit(m, &cr, drop ? collide_drop_through_platforms : 0);
  fall_or_jump_animation(m);
}

void wall_walker_fall(unit *m) {
  monster_custom_data *mcd = monster_get_custom_data(m);
  if (!mcd) return;
  // Back to the floor state, so that after landing the walker does not resume on a wall it has
  // left.
  mcd->wall_walk_state = 0;
  gravity(m);
  m->unwrapped_position = {0.0f, m->facing.y};
  collision_result cr{};
  dungeon_box_collide_unit(m, &cr, 0);
  fall_or_jump_animation(m);
}

unit *check_for_door(unit *m) {
  monster_custom_data *mcd = monster_get_custom_data(m);
  if (!mcd) return nullptr;
  if (m->position.y >= (float)upper_area_rows && mcd->target_id == invalid_id) return nullptr;
  // One column beyond the front edge: at x = 10.5, width 0.8, facing right, 10.5 + 0.4 + 1 = 11.9
  // looks in column 11.
  const int32_t x = column(ifloor(m->position.x + m->width * 0.5f * m->forces.x + m->forces.x));
  const int32_t y0 = ifloor(m->position.y);
  for (int32_t y = y0 - 2; y <= y0 + 3; y++)
    for (unit *u = dungeon_get_unit_list(m->world_id, x, y); u; u = u->dungeon_next)
      if (u->unit_type == unit_type_object && object_class_is_closed_door(u->unit_class)) return u;
  return nullptr;
}

void monster_walk_forward(unit *m) {
  monster_custom_data *mcd = monster_get_custom_data(m);
  if (!mcd) return;
  // Comes before the ground choice, so a jump or hop speed set there is used in full on this step.
  gravity(m);
  bool drop = false;
  if (m->flags & unit_flag_airborne) {
    if (m->facing.y > 0.0f && (mcd->flags & monster_flags_places_blocks) && target_far_above(m, mcd))
      place_block_under(m, 1);
  } else {
    choose_ground_move(m, mcd, &drop);
  }
  m->unwrapped_position = {m->facing.x * m->forces.x, m->facing.y};
  if (m->unwrapped_position.x != 0.0f) unit_set_animation(m, &anim_walk);
  collision_result cr{};
  dungeon_box_collide_unit(m, &cr, drop ? collide_drop_through_platforms : 0);
  fall_or_jump_animation(m);
}

namespace {
// Looks at the two columns ahead for solid tiles alone; platforms and lava do not close a row for
// a flyer.
bool row_open(int32_t r) { return !(cell(r, 1) & tile_code_solid) && !(cell(r, 2) & tile_code_solid); }
bool two_open(int32_t first, int32_t last) {
  for (int32_t r = first; r < last; r++)
    if (row_open(r) && row_open(r + 1)) return true;
  return false;
}
bool any_open(int32_t first, int32_t last) {
  for (int32_t r = first; r <= last; r++)
    if (row_open(r)) return true;
  return false;
}
float keep_height(const unit *m) {
  const int32_t x = column(ifloor(m->position.x));
  int32_t y = ifloor(m->position.y);
  while (y < last_row && !dungeon_location_is_solid(m->world_id, x, y)) y++;
  // Open rows down to the ground: below 6 it rises, at 6 or 7 it holds, above that it sinks. From
  // row 100 with ground in row 105 the gap is 5, so it rises.
  const int32_t gap = y - ifloor(m->position.y);
  if (gap < 6) return -0.06f;
  return gap <= 7 ? 0.0f : 0.06f;
}
}  // namespace

bool monster_fly_forward(unit *m) {
  if (!monster_get_custom_data(m)) return false;
  m->unwrapped_position = {m->facing.x * m->forces.x, 0.0f};
  get_surroundings(m);
  const bool upper = ifloor(m->position.y) < upper_area_rows;
  // Stricter than row_open: a platform, lava or an idle monster ahead also makes the flyer look
  // for another way.
  if (cell(3, 1) == 0 && cell(4, 1) == 0 && cell(5, 1) == 0) {
    if (upper) m->unwrapped_position.y = keep_height(m);
  } else if (two_open(0, 4)) {
    m->unwrapped_position.y = -0.06f;
  } else if (two_open(5, 9)) {
    // Two open rows in a row above are preferred to two below; single open rows are the last
    // resort, tried upwards first in the upper area and downwards first elsewhere.
    m->unwrapped_position.y = 0.06f;
  } else if (upper && any_open(0, 4)) {
    m->unwrapped_position.y = -0.06f;
  } else if (any_open(5, 9)) {
    m->unwrapped_position.y = 0.06f;
  } else if (!upper && any_open(0, 4)) {
    m->unwrapped_position.y = -0.06f;
  } else {
    // Blocked at each height: no collision step runs, and the caller learns that the flyer did not
    // advance.
    return false;
  }
  collision_result cr{};
  dungeon_box_collide_flying_unit(m, &cr, 0);
  return true;
}

namespace {
// Floor (state 0) and ceiling (state 5): along the surface at row y0 + dy.
void wall_walk_flat(unit *m, monster_custom_data *mcd, int32_t dy, const int32_t next[4]) {
  const float h = m->width * 0.5f;
  const int32_t dir = m->forces.x < 0.0f ? -1 : 1;
  const bool stopped = slide(m, m->facing.x * m->forces.x, 0.0f);
  const int32_t x0 = ifloor(m->position.x);
  const int32_t y0 = ifloor(m->position.y);
  if (stopped) {
    // On a wall the state holds the side and direction, so forces.x is set to 1 there.
    if (dir < 0) m->forces.x = 1.0f;
    set_state(m, mcd, dir > 0 ? next[2] : next[3]);
    return;
  }
  // Still carried by the surface under the centre or the front edge.
  if (surface(m, x0, y0 + dy) || surface(m, ifloor(m->position.x + h * dir), y0 + dy)) return;
  // Waits until the trailing edge has cleared the corner too, then sets the body just inside the
  // column beside the block. With x = 12.42 and half-width 0.4 the left edge is in column 12, and
  // x becomes 12.4001.
  if (dir > 0 && ifloor(m->position.x - h) == x0) {
    set_x(m, (float)x0 + h + 0.0001f);
    set_state(m, mcd, next[0]);
  } else if (dir < 0 && ifloor(m->position.x + h) == x0) {
    m->forces.x = 1.0f;
    set_x(m, (float)x0 + 1.0f - 0.0001f - h);
    set_state(m, mcd, next[1]);
  }
}

// Down a wall on side s (-1 left, +1 right).
void wall_walk_down(unit *m, monster_custom_data *mcd, int32_t s) {
  const bool stopped = slide(m, 0.0f, m->facing.x);
  const int32_t x0 = ifloor(m->position.x);
  const int32_t y0 = ifloor(m->position.y);
  if (stopped) {
    // Reached the floor at the foot of the wall: walk away from the wall.
    m->forces.x = (float)-s;
    set_state(m, mcd, 0);
    return;
  }
  m->forces.x = 1.0f;
  if (surface(m, x0 + s, y0) || surface(m, x0 + s, head_row(m))) return;
  // The wall has ended above, so turn under the block. At y = 20.05, with the wall's last tile in
  // row 18, the feet move to 19.9999 in row 19, and the ceiling walk then finds its surface in row
  // 18.
  set_y(m, std::trunc(m->position.y) - 0.0001f);
  m->forces.x = (float)s;
  set_state(m, mcd, 5);
}

// Up a wall on side s.
void wall_walk_up(unit *m, monster_custom_data *mcd, int32_t s) {
  const bool stopped = slide(m, 0.0f, -m->facing.x);
  const int32_t x0 = ifloor(m->position.x);
  const int32_t y0 = ifloor(m->position.y);
  if (stopped) {
    m->forces.x = (float)-s;
    set_state(m, mcd, 5);
    return;
  }
  m->forces.x = 1.0f;
  const bool head = surface(m, x0 + s, head_row(m));
  const bool feet = surface(m, x0 + s, y0);
  const bool below = surface(m, x0 + s, y0 + 1);
  const bool above = surface(m, x0 + s, y0 - 1);
  if (head || feet || above) return;
  if (below) {
    // Over the top edge: at y = 20.6 with the block's top tile in row 21, the feet go to 20.9999,
    // just above it, and the walk goes on over the block.
    set_y(m, std::trunc(m->position.y) + 1.0f - 0.0001f);
    m->forces.x = (float)s;
    set_state(m, mcd, 0);
    return;
  }
  // No wall tile is left beside it in the tested rows, so it lets go and starts down with a small
  // move.
  mcd->wall_walk_state = 0;
  unit_set_animation(m, &monster_anim_fall);
  m->unwrapped_position = {0.0f, 0.01f};
  collision_result cr{};
  dungeon_box_collide_unit(m, &cr, 0);
}
}  // namespace

void wall_walk_floor(unit *m, monster_custom_data *mcd) {
  // Next states in order: past the right end, past the left end, wall hit on the right, wall hit
  // on the left. Walking right off a block leads to 1, since the block is then on the left.
  static constexpr int32_t next[4] = {1, 3, 4, 2};
  wall_walk_flat(m, mcd, 1, next);
}
void wall_walk_ceiling(unit *m, monster_custom_data *mcd) {
  // Same order as for the floor, but with the vertical direction reversed: past the right end it
  // climbs the block's side in state 2.
  static constexpr int32_t next[4] = {2, 4, 3, 1};
  wall_walk_flat(m, mcd, -1, next);
}
void wall_walk_left_down(unit *m, monster_custom_data *mcd) { wall_walk_down(m, mcd, -1); }
void wall_walk_right_down(unit *m, monster_custom_data *mcd) { wall_walk_down(m, mcd, 1); }
void wall_walk_left_up(unit *m, monster_custom_data *mcd) { wall_walk_up(m, mcd, -1); }
void wall_walk_right_up(unit *m, monster_custom_data *mcd) { wall_walk_up(m, mcd, 1); }

void monster_wall_move_forward(unit *m) {
  monster_custom_data *mcd = monster_get_custom_data(m);
  if (!mcd) return;
  switch (mcd->wall_walk_state) {
    case 0:
      wall_walk_floor(m, mcd);
      break;
    case 1:
      wall_walk_left_down(m, mcd);
      break;
    case 2:
      wall_walk_left_up(m, mcd);
      break;
    case 3:
      wall_walk_right_down(m, mcd);
      break;
    case 4:
      wall_walk_right_up(m, mcd);
      break;
    case 5:
      wall_walk_ceiling(m, mcd);
      break;
    default:
      KVT_ASSERT_TEXT(false, "wall_walk_state <= 5");
      break;
  }
}

void ice_cube_do_wander(unit *m) {
  monster_custom_data *mcd = monster_get_custom_data(m);
  if (!mcd || !KVT_ASSERT(m->unit_mode == monster_mode_ice_cube_wander)) return;
  if (m->flags & unit_flag_airborne) {
    wall_walker_fall(m);
    return;
  }
  monster_set_velocity(m, 0.0625f);
  get_surroundings(m);
  // The cube stops at an edge, a step or an obstacle, as it has none of the walkers' jumps. The
  // collision step and the attack below still run.
  if (!level(1)) {
    monster_start_idle(m);
    monster_set_velocity(m, 0.0f);
  }
  m->unwrapped_position = {m->facing.x * m->forces.x, m->facing.y};
  if (m->unwrapped_position.x != 0.0f) unit_set_animation(m, &anim_walk);
  collision_result cr{};
  dungeon_box_collide_unit(m, &cr, 0);
  monster_check_for_target(m);
  if (mcd->attack_timer != 0 || mcd->target_id == invalid_id) return;
  if (monster_can_see_target_id(m, mcd->target_id)) {
    monster_make_ranged_attack(m, false);
    monster_set_attack_delay(m);
  } else {
    // An unseen target is dropped only when the attack timer has run out; until then it is kept.
    mcd->target_id = invalid_id;
  }
}

void monster_do_return(unit *m) {
  monster_custom_data *mcd = monster_get_custom_data(m);
  // Returning assumes no target; gaining one below ends this mode.
  if (!mcd || !KVT_ASSERT(m->unit_mode == monster_mode_return) || !KVT_ASSERT(mcd->target_id == invalid_id)) return;
  if (m->flags & unit_flag_airborne) {
    monster_walk_forward(m);
  } else if (ifloor(m->position.x) == mcd->spawn_tile_x) {
    monster_start_idle(m);
  } else {
    m->forces.x = mcd->spawn_tile_x < ifloor(m->position.x) ? -1.0f : 1.0f;
    monster_set_velocity(m, 0.11f);
    monster_walk_forward(m);
  }
  monster_check_for_target(m);
  if (mcd->target_id == invalid_id) return;
  // 1952 is one more than last_row, so a height difference within the world does not prevent the
  // turn.
  monster_face_target(m, 1952.0f);
  // Set last, so that it also replaces the idle state started above when the target appears on
  // arrival.
  m->unit_mode = mcd->seek_mode;
}
