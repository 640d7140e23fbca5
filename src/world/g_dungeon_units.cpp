// The world grid's per-tile unit lists: placing, removing, moving, warping and transferring units.
#include <cmath>

#include "core/ec_assert.h"
#include "core/kvt_image.h"
#include "items/item_defs.h"
#include "player/g_player_death.h"
#include "units/g_game_globals.h"
#include "units/g_units.h"
#include "world/g_dungeon.h"
#include "world/g_dungeon_create.h"
#include "world/world_local.h"

// Keeps a singly linked list of units on each tile, headed by unit_list and chained through
// dungeon_next. The tile is worked out from the unit's position and world each time, so a unit
// must be removed before either changes; moving, warping and transferring all remove, change and
// relink in that order. This array has one bit per column for tiles that may hold units. Removal
// leaves the bit set, and the view's waking pass clears it once it finds the tile empty.
KVT_STATE uint64_t dungeon_unit_columns[num_worlds][irlg_height][unit_column_words];

namespace {

constexpr float wrapped_x_limit = 511.9999f;  // a wrap that rounds up to 512 lands here

bool unit_ok(const unit *u) {
  if (!KVT_ASSERT(u)) return false;
  return KVT_ASSERT_TEXT((u->unit_type >= 0) && (u->unit_type < num_unit_types),
                         "( u->unit_type >= 0 ) && ( u->unit_type < num_unit_types )");
}

// Brings x back into [0, 512) after one step across the seam.
void wrap_x(unit *u) {
  float &x = u->position.x;
  if (x >= dungeon_width_f) {
    x -= dungeon_width_f;
    if (x < 0.0f) x = 0.0f;
  } else if (x < 0.0f) {
    x += dungeon_width_f;
    // A tiny negative x plus 512 can round to exactly 512, which is outside the columns.
    if (x >= dungeon_width_f) x = wrapped_x_limit;
  }
}

// After wrapping: a position still outside the columns stays unlinked.
bool wrapped_x_ok(const unit *u) {
  // wrap_x corrects by one world width only, so x = 1100 becomes 588 and is refused here.
  if (!KVT_ASSERT(u->position.x < (float)irlg_width)) return false;
  return KVT_ASSERT(u->position.x >= 0.0f);
}

bool position_in_world(const vector2d &p) {
  return p.x >= 0.0f && p.x < dungeon_width_f && p.y >= 0.0f && p.y < dungeon_height_f;
}

// The tile under the unit's position, or null with an assertion.
dungeon_location *unit_tile(const unit *u) {
  const int32_t x = dungeon_floor(u->position.x), y = dungeon_floor(u->position.y);
  if (!KVT_ASSERT_TEXT((x >= 0) && (x < irlg_width), "( x >= 0 ) && ( x < irlg_width )")) return nullptr;
  if (!KVT_ASSERT_TEXT((y >= 0) && (y < irlg_height), "( y >= 0 ) && ( y < irlg_height )")) return nullptr;
  return &world_list[u->world_id].dungeon[y][x];
}

// Puts the unit at position (x wrapped) and links it.
void relink_at(unit *u, const vector2d &position) {
  u->position = position;
  wrap_x(u);
  if (wrapped_x_ok(u)) dungeon_place_unit(u);
}

}  // namespace

bool dungeon_place_unit(unit *u) {
  KVT_fix_stuck_player(u);
  if (!unit_ok(u)) return false;
  if (version_upgrade_flags.rebuild_world) return false;
  if (!dungeon_world_ok(u->world_id)) return false;
  // A unit outside the world is sent to the start position of the main world instead of being
  // refused.
  if (!position_in_world(u->position)) {
    dungeon_get_start(&u->position, 0);
    u->world_id = world_main;
  }
  dungeon_location *loc = unit_tile(u);
  if (!loc) return false;  // the start search found no spot either: the unit stays unlinked
  bool result = true;
  // A unit in a colliding tile is reported and makes the result false, but it is linked all the
  // same. Ghosts are exempt.
  if (!(u->flags & unit_flag_ghost) && (loc->flags & dbits_collide))
    result = KVT_ASSERT_TEXT(false, "( world_list[world_id].dungeon[y][x].flags & dbits_collide ) == 0");
  // Inserting at the head needs no walk, so the newest unit comes first.
  u->dungeon_next = loc->unit_list;
  loc->unit_list = u;
  dungeon_mark_unit_tile(u->world_id, loc);
  return result;
}

void dungeon_remove_unit(unit *u) {
  if (!unit_ok(u)) return;
  if (version_upgrade_flags.rebuild_world) return;
  if (!dungeon_world_ok(u->world_id)) return;
  dungeon_location *loc = unit_tile(u);
  if (!loc) return;
  unit *list = loc->unit_list;
  if (!list) {
    u->dungeon_next = nullptr;
    return;
  }
  if (list == u) {
    loc->unit_list = u->dungeon_next;
    u->dungeon_next = nullptr;
    return;
  }
  while (list->dungeon_next && list->dungeon_next != u) list = list->dungeon_next;
  // The unit is not on this tile's list, so its own link is left alone.
  if (!KVT_ASSERT(list->dungeon_next != NULL)) return;
  list->dungeon_next = u->dungeon_next;
  u->dungeon_next = nullptr;
}

void dungeon_move_unit(unit *u) {
  if (!unit_ok(u)) return;
  // unwrapped_position serves as the pending displacement here.
  const vector2d p = u->position, d = u->unwrapped_position;
  const vector2d target{p.x + d.x, p.y + d.y};
  // Relinking is needed only when the tile changes: 10.2 to 10.9 keeps the list, 10.9 to 11.1 does
  // not.
  if (floorf(target.x) == floorf(p.x) && floorf(target.y) == floorf(p.y)) {
    u->position = target;
  } else {
    dungeon_remove_unit(u);
    relink_at(u, target);
  }
  // Zeroed so the same displacement is not applied again.
  u->unwrapped_position = vector2d{0.0f, 0.0f};
  unit_set_collision_box(u);
}

void dungeon_warp_unit(unit *u, const vector2d *position) {
  if (!unit_ok(u)) return;
  if (!KVT_ASSERT(position)) return;
  dungeon_remove_unit(u);
  relink_at(u, *position);
  unit_set_collision_box(u);
}

void dungeon_unit_transfer_worlds(unit *u, const vector2d *position, uint32_t world_id) {
  if (!unit_ok(u)) return;
  if (!KVT_ASSERT(position)) return;
  if (!KVT_ASSERT(world_id < num_worlds)) return;
  // Must come before world_id changes, or the search would run in the new world's tile.
  dungeon_remove_unit(u);
  u->world_id = world_id;
  relink_at(u, *position);
  unit_set_collision_box(u);
}
