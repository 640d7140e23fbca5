// Object placing: the preview object of a held item, the rules of where an object may stand, the
// final placing, and the platform and tall-object flags.
#include "world/g_dungeon_place.h"

#include <cmath>
#include <initializer_list>

#include "core/ec_assert.h"
#include "environment/environment_defs.h"
#include "environment/g_objects.h"
#include "game/g_quests.h"
#include "generated/kvt_ids.h"
#include "items/g_items.h"
#include "player/g_player.h"
#include "player/g_player_inventory.h"
#include "sound/ec_fmod.h"
#include "units/g_client.h"
#include "units/g_collision.h"
#include "units/g_game_globals.h"
#include "units/g_units.h"
#include "world/g_dungeon.h"
#include "world/g_dungeon_query.h"
#include "world/g_dungeon_select.h"
#include "world/world_local.h"

namespace {

// Both ends belong to the range. A class inside it skips the object_definitions lookup in
// floor_supported and gets its own placing sound.
constexpr int32_t first_heavy_door = 80, last_heavy_door = 83;
constexpr int32_t object_class_platform = object_class_mirror, object_class_platform_2 = object_class_object_178;
// Unit filters of the placing test (bits of the collision queries): 0x01 monsters and 0x04
// objects for a floor object; 0x40, the first object standing on a tile, for a wall object.
constexpr uint32_t floor_object_filter = 0x01 | 0x04;
constexpr uint32_t wall_object_filter = 0x40;
// dbits_platform is left out of the mask on purpose of the test: a tile carrying only the first
// platform kind holds up no floor object.
constexpr uint32_t floor_support_mask = dbits_collide | dbits_platform_2;
constexpr uint32_t sapling_support_mask = dbits_collide;
constexpr uint32_t sound_torch = sound_explosion, sound_heavy_door = sound_bone_rattle, sound_object = sound_ui_close;

bool is_heavy_door(const unit *o) { return o->unit_class >= first_heavy_door && o->unit_class <= last_heavy_door; }

// Whether another object of the class than skip stands on one of the object lists.
bool other_object_of_class(int32_t object_class, uint32_t skip_id) {
  // Both lists are walked, so an inactive object of the class counts as well. skip_id keeps an
  // object from being found as its own rival.
  for (unit *list : {object_active_list, object_inactive_list})
    for (const unit *o = list; o; o = o->type_next)
      if (o->unit_class == object_class && o->id != skip_id) return true;
  return false;
}

// Floor objects: every column under the object's feet must be solid or carry the second
// platform kind (saplings: solid only).
bool floor_supported(const unit *o) {
  // A half width of 0 tests the centre column alone; it stays 0 when the class has no usable
  // definition row.
  float half = 0.0f;
  if (is_heavy_door(o)) {
    half = heavy_door_half_width;
  } else {
    const object_definition_data *row =
        o->unit_class >= 0 && o->unit_class < num_object_definitions ? &object_definitions[o->unit_class] : nullptr;
    if (KVT_ASSERT_TEXT(row && row->place_ground, "object_definitions[ object->unit_class ].place_ground"))
      half = o->width * 0.5f;
  }
  // The feet lie just above the lower edge of their tile: y = 20.9999 floors to row 20, so row 21
  // has to carry the object. An object on the last row has nothing below it and is refused.
  const int32_t below = dungeon_floor(o->position.y) + 1;
  if (below >= irlg_height) return false;
  const uint32_t mask = o->unit_class == object_class_sapling ? sapling_support_mask : floor_support_mask;
  // Each column the width touches counts, even partly. Width 2 at x = 10.5 spans 9.5 to 11.5 and
  // needs columns 9, 10 and 11; a heavy door there spans 10.05 to 10.95 and needs column 10 only.
  // Columns wrap at the world's side edges.
  for (int32_t x = dungeon_floor(o->position.x - half); x <= dungeon_floor(o->position.x + half); x++)
    if ((world_list[o->world_id].dungeon[below][x & (irlg_width - 1)].flags & mask) == 0) return false;
  return true;
}

// Wall objects: backed by background or farback, else by the class's own wall rule.
bool wall_supported(unit *o, uint32_t c) {
  // The two background layers are asked first, so a plain torch that they accept never reaches its
  // floor rule below and keeps object_floor_placing as the caller set it.
  const uint32_t w = o->world_id;
  if (dungeon_test_layered_box_area(w, &o->position, o->width, o->height, tile_layer_back) ||
      dungeon_test_layered_box_area(w, &o->position, o->width, o->height, tile_layer_farback))
    return true;
  const int32_t x = dungeon_floor(o->position.x), y = dungeon_floor(o->position.y);
  switch (o->unit_class) {
    case object_class_wall_torch_right:
      return dungeon_get_foreground_tile(w, x + 1, y) != 0;
    case object_class_wall_torch_left:
      return dungeon_get_foreground_tile(w, x - 1, y) != 0;
    case object_class_torch: {
      if (y + 1 >= irlg_height || !dungeon_location_is_solid(w, x, y + 1)) return false;
      // Tells dungeon_object_place_selected to turn this torch into the standing class. It may be
      // set before the list is searched, because a refusal below leaves place_selection.ok false
      // and the flag unused.
      object_floor_placing[c] = true;
      // The preview itself hangs on this list, hence the test against o. A standing torch already
      // on the tile blocks a second one.
      for (const unit *u = dungeon_get_unit_list(w, x, y); u; u = u->dungeon_next)
        if (u != o && u->unit_type == unit_type_object && u->unit_class == standing_torch_class) return false;
      return true;
    }
    default:
      return false;
  }
}

uint32_t placing_sound(int32_t object_class) {
  if ((object_class >= 0 && object_class <= 3) || object_class == object_class_platform || object_class == 133 ||
      object_class == object_class_platform_2)
    return sound_torch;
  if (object_class >= first_heavy_door && object_class <= last_heavy_door) return sound_heavy_door;
  return sound_object;
}

// object_class is the class the object ends up with: the caller changes a floor torch to its
// standing class before this runs.
void mark_placing_objectives(unit *player, int32_t object_class) {
  const int32_t quest = game_style == 3 || game_style == 4 ? 30 : 5;
  if (object_class == 5) mark_objective(player, 34, 1, 3);
  if (object_class == 30) mark_objective(player, quest, 2, 7);
  if (object_class == 32) mark_objective(player, quest, 4, 7);
  if (object_class == object_class_homestone) mark_objective(player, 9, 1, 7);
}

}  // namespace

// ---- tile flags ---------------------------------------------------------------------------------

namespace {
// Shared checks of the flag setters. low and high are the condition texts to report, worded with
// each caller's own names. On null the caller changes nothing. Only x wraps (512 becomes 0, -1
// becomes 511); a row outside the world is refused.
dungeon_location *flag_tile(uint32_t world_id, int32_t x, int32_t y, const char *low, const char *high) {
  if (!KVT_ASSERT(world_id < (uint32_t)num_worlds)) return nullptr;
  if (!KVT_ASSERT_TEXT(y >= 0, low)) return nullptr;
  if (!KVT_ASSERT_TEXT(y < irlg_height, high)) return nullptr;
  if (!world_list) return nullptr;
  return &world_list[world_id].dungeon[y][x & (irlg_width - 1)];
}
}  // namespace

void dungeon_place_platform(uint32_t world_id, int32_t x, int32_t y, bool second_kind) {
  // The bit is added to the word, so a tile that already has the other platform kind keeps both.
  if (dungeon_location *t = flag_tile(world_id, x, y, "dy >= 0", "dy < irlg_height"))
    t->flags |= second_kind ? dbits_platform_2 : dbits_platform;
}

void dungeon_remove_platform(uint32_t world_id, int32_t x, int32_t y) {
  if (dungeon_location *t = flag_tile(world_id, x, y, "dy >= 0", "dy < irlg_height")) t->flags &= ~dbits_platforms;
}

void dungeon_set_tall_obj_flag(uint32_t world_id, int32_t x, int32_t y, bool on) {
  if (dungeon_location *t = flag_tile(world_id, x, y, "y >= 0", "y < irlg_height")) {
    if (on)
      t->flags |= dbits_tall_obj;
    else
      t->flags &= ~dbits_tall_obj;
  }
}

// ---- the preview --------------------------------------------------------------------------------

void dungeon_add_placing_object(uint32_t world_id, const ivector2d *location, unit *object) {
  if (!KVT_ASSERT(world_id < (uint32_t)num_worlds) || !KVT_ASSERT(location) || !KVT_ASSERT(object) ||
      !KVT_ASSERT(object->unit_type == unit_type_object) ||
      !KVT_ASSERT_TEXT(location->y >= 0 && location->y < irlg_height, "( y >= 0 ) && ( y < irlg_height )") ||
      !world_list)
    return;
  // Tile (10, 20) gives (10.5, 20.9999). The small step up keeps the feet in row 20; at exactly
  // 21.0 they would floor to the row below, and the ground test would look one row too deep.
  object->position = vector2d{(float)location->x + 0.5f, (float)(location->y + 1.0) - 0.0001f};
  dungeon_location &t = world_list[world_id].dungeon[location->y][location->x & (irlg_width - 1)];
  // dungeon_next is the object's single link into a tile list, so the object must be off its
  // previous tile by now. Overwriting the link while it still hung there would cut off the units
  // behind it and join the two lists.
  object->dungeon_next = t.unit_list;
  t.unit_list = object;
  dungeon_mark_unit_tile(world_id, &t);
}

void dungeon_remove_placing_object(const ivector2d *location, unit *object) {
  if (!KVT_ASSERT(location) || !KVT_ASSERT(object) || !KVT_ASSERT(object->unit_type == unit_type_object) ||
      !KVT_ASSERT_TEXT(location->y >= 0 && location->y < irlg_height, "( y >= 0 ) && ( y < irlg_height )") ||
      !KVT_ASSERT(object->world_id < (uint32_t)num_worlds) || !world_list)
    return;
  dungeon_location &t = world_list[object->world_id].dungeon[location->y][location->x & (irlg_width - 1)];
  if (!KVT_ASSERT_TEXT(t.unit_list != nullptr, "world_list[ world_id ].dungeon[ y ][ x ].list != NULL")) return;
  // Walking the address of each link lets the head and later entries be unlinked the same way. The
  // preview need not still be first, as other units may have been put in front of it.
  for (unit **link = &t.unit_list; *link; link = &(*link)->dungeon_next)
    if (*link == object) {
      *link = object->dungeon_next;
      object->dungeon_next = nullptr;
      return;
    }
  // Reached when the object is not on this tile's list, which means location is not the tile it
  // was hung on. The list is left as it was.
  KVT_ASSERT_TEXT(false, "list->dungeon_next != NULL");
}

// The tests run in order: solid tiles inside the box, units, the homestone rule, then support from
// ground or wall. Besides its result it leaves object_floor_placing set for the current client, so
// the placing player's client must be the current one.
bool dungeon_placing_object_ok(unit *object) {
  if (!KVT_ASSERT(object) || !KVT_ASSERT(object->unit_type == unit_type_object)) return false;
  if (!KVT_ASSERT(object->world_id < (uint32_t)num_worlds) || !world_list) return false;
  const uint32_t c = world_current_client();
  const float width = object_is_door(object) ? door_placing_width : object->width;
  if (dungeon_test_box_area(object->world_id, &object->position, width, object->height, dbits_collide) != 0)
    return false;
  const bool floor = object_is_floor_placing(object);
  object_floor_placing[c] = floor;
  // The preview has moved since the last step, so its box is rebuilt from the new position before
  // the unit query reads aabb.
  unit_set_collision_box(object);
  collision_result cr;
  dungeon_aabb_collide_with_units(object->world_id, &object->aabb, floor ? floor_object_filter : wall_object_filter,
                                  object->id, &cr, false);
  if (cr.result & colresult_hit_unit) return false;
  // A homestone may stand in the main world only, and only while neither object list holds another
  // one.
  if (object->unit_class == object_class_homestone &&
      (object->world_id != world_main || other_object_of_class(object_class_homestone, object->id)))
    return false;
  return floor ? floor_supported(object) : wall_supported(object, c);
}

// One step of the preview: find or create it, unhook it, pick the new tile, adapt a torch, hang it
// again and store the verdict. relink must be true whenever the preview already hangs on a tile,
// or it would be linked a second time.
void dungeon_object_select_place(uint32_t player_id, uint32_t item_id, bool relink) {
  if (!KVT_ASSERT_TEXT(player_id != invalid_id, "player_id != invalid_id")) return;
  unit *player = unit_from_id(player_id);
  if (!KVT_ASSERT_TEXT(player, "placer")) return;
  const uint32_t c = player_unit_get_client_id(player);
  if (!KVT_ASSERT_TEXT(c < (uint32_t)max_clients, "client_id < max_clients")) return;
  const uint32_t world_id = player->world_id;
  unit *object = nullptr;
  if (place_object_id[c] == invalid_id) {
    object = object_new(item_get_object_class(item_id), world_id);
    if (!KVT_ASSERT(object)) {
      place_object_id[c] = invalid_id;
      KVT_ASSERT_TEXT(false, "place_object_id[ client_id ] != invalid_id");
      return;
    }
    place_object_id[c] = object->id;
    object->client_flags[c] |= client_flag_selected;
  } else {
    object = unit_from_id(place_object_id[c]);
    if (!KVT_ASSERT_TEXT(object, "place_object")) return;
    // Has to come before get_block_select, which overwrites object_place_selection, the only
    // record of the tile the preview hangs on.
    if (relink) dungeon_remove_placing_object(&object_place_selection[c], object);
  }
  if (object_is_door(object)) object->forces.x = player->forces.x;
  ivector2d &spot = object_place_selection[c];
  get_block_select(player_id, &spot, 15.0f);
  if (object_is_torch(object)) {
    // A solid tile on exactly one side picks the torch for that wall. With both sides solid or
    // neither, it becomes the plain torch, which needs a background or a floor. The class must be
    // settled before the placing test, which branches on it.
    const bool left = dungeon_location_is_solid(world_id, spot.x - 1, spot.y);
    const bool right = dungeon_location_is_solid(world_id, spot.x + 1, spot.y);
    object_change_torch_type(object, left == right ? object_class_torch
                                     : left        ? object_class_wall_torch_left
                                                   : object_class_wall_torch_right);
  }
  dungeon_add_placing_object(world_id, &spot, object);
  place_selection.ok[c] = dungeon_placing_object_ok(object);
}

void dungeon_object_place_selected(uint32_t player_id) {
  const uint32_t c = world_current_client();
  // Relies on the verdict of the last select step. It is cleared after each placing, so a second
  // call before the next select step does nothing.
  if (!place_selection.ok[c]) return;
  if (!KVT_ASSERT_TEXT(place_object_id[c] != invalid_id, "place_object_id[ client_id ] != invalid_id")) return;
  unit *object = unit_from_id(place_object_id[c]);
  if (!KVT_ASSERT_TEXT(object, "place_object")) return;
  // The preview leaves the tile list before it enters the world as a real object, since its one
  // dungeon_next link cannot serve two lists.
  dungeon_remove_placing_object(&object_place_selection[c], object);
  // The class changes before the object enters the world, so the objectives and the sound below
  // also see the final one.
  if (object->unit_class == object_class_torch && object_floor_placing[c])
    object_change_torch_type(object, standing_torch_class);
  object_place_in_world(object);
  unit *player = unit_from_id(player_id);
  if (KVT_ASSERT(player)) mark_placing_objectives(player, object->unit_class);
  channel_play(placing_sound(object->unit_class), 1.0f);
  player_use_hotbar_selected();
  object->client_flags[c] &= ~client_flag_selected;
  place_selection.ok[c] = false;
  // With no id stored, the next select step creates a fresh preview instead of moving the object
  // just placed.
  place_object_id[c] = invalid_id;
}
