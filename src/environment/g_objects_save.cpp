// World objects: the object part of a unit save record, putting loaded objects back into their
// worlds, id remapping, upgrades, the seasonal end of objects, and the chains a taken-down
// building keeps.
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "core/ec_assert.h"
#include "core/ec_random.h"
#include "environment/environment_defs.h"
#include "environment/g_environment.h"
#include "environment/objects_local.h"
#include "generated/kvt_ids.h"
#include "items/item_defs.h"
#include "player/g_player_buildings.h"
#include "player/g_player_porting.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"
#include "world/g_dungeon.h"
#include "world/g_dungeon_query.h"

namespace {

// Moves an object's private record in and out of a save buffer and brings the loaded object back
// to a state the world accepts. object_load checks the record first, then places, deactivates or
// deletes the object; objects_finish_load later walks both object lists to apply data upgrades
// and, for active objects, the current season. The rest keeps the objects of a taken-down building
// as a chain linked by building_next_id, whose head the player holds. The in-world flag ties these
// together: the code tests it to decide whether an object has tiles and collision to undo.
constexpr int32_t surface_rows = 320;

bool is_closed_door_class(int32_t c) { return c == 78 || c == 80 || c == 82; }

// Whether the stored record can be put into the game: its class, animation row and story page.
bool object_record_is_sound(const unit *object, const ocd &d) {
  // The class is checked first because later checks and the loading code index the definition
  // table with it.
  if (!KVT_ASSERT(object->unit_class >= 0 && object->unit_class < num_object_definitions)) return false;
  if (!KVT_ASSERT(object->data_version >= 1 && object->data_version <= (int32_t)object_data_version)) return false;
  if (!KVT_ASSERT(d.obj_anim_index >= -1 && d.obj_anim_index < num_object_animations)) return false;
  // An index of -1 means no animation row; any other row must belong to the object's own class.
  if (d.obj_anim_index >= 0 && !KVT_ASSERT(object_animations[d.obj_anim_index].object_type == object->unit_class))
    return false;
  if (!KVT_ASSERT(d.story_page >= 0 && d.story_page <= 13)) return false;
  // Position matters only for an object that stood in the world. NaN and infinity are refused
  // before floorf results are cast to integers.
  if (d.object_flags & object_flag_in_world) {
    const vector2d p = object->position;
    if (!KVT_ASSERT(std::isfinite(p.x) && std::isfinite(p.y) && p.x >= 0.0f && p.x < (float)irlg_width && p.y >= 0.0f &&
                    p.y < (float)irlg_height))
      return false;
  }
  // For class 117 the parameter is itself a class, the one object_test_blossom turns the object
  // into, so it needs the same range check.
  if (object->unit_class == 117 && !KVT_ASSERT(d.object_param >= 0 && d.object_param < num_object_definitions))
    return false;
  return true;
}

void place_loaded(unit *object, ocd *d) {
  const int32_t x = (int32_t)floorf(object->position.x), y = (int32_t)floorf(object->position.y);
  // In a shared town, objects the town does not save itself may return to changed ground. One that
  // overlaps something solid, or has no solid tile below, gets a new surface spot.
  // object_should_town_save reads the in-world flag, so this test must precede the clearing below.
  if (game_globals.uses_shared_town && !object_should_town_save(object) && object->world_id == 0 && y <= 319) {
    const vector2d at = object->position;
    if (dungeon_test_box_area(0, &at, 0.9f, 0.9f, dbits_collide) || !dungeon_location_is_solid(0, x, y + 1))
      object_move_to_surface_spot(object);
  }
  // The position is read afresh because the move above may have changed it; x and y can be stale
  // here.
  if (is_closed_door_class(object->unit_class))
    dungeon_remove_door_collision(object->world_id, (int32_t)floorf(object->position.x) & (irlg_width - 1),
                                  (int32_t)floorf(object->position.y),
                                  object_definitions[object->unit_class].pixel_height / 8);
  d->object_flags &= ~object_flag_in_world;
  object_place_in_world(object);
}

// Looks at the tile containing the position, not the one beneath it. A row outside the world
// counts as no building.
bool stands_on_building(const unit *object) {
  const int32_t y = (int32_t)floorf(object->position.y);
  if (y < 0 || y > object_last_row) return false;
  if (!KVT_ASSERT(object->world_id <= 2)) return false;
  const dungeon_location *t = dungeon_tile(object->world_id, (int32_t)floorf(object->position.x), y);
  return t && (t->flags & dbits_building);
}

bool tile_holds_object(uint32_t world_id, int32_t x, int32_t y) {
  for (unit *u = dungeon_get_unit_list(world_id, x, y); u; u = u->dungeon_next)
    if (u->unit_type == unit_type_object) return true;
  return false;
}

// The chain member of a building list, asserted to be a kept building object.
unit *chain_member(uint32_t id) {
  // An invalid id becomes a null pointer, so object_is_valid has to reject null before the record
  // is read.
  unit *u = id == invalid_id ? nullptr : unit_from_id(id);
  if (!KVT_ASSERT(object_is_valid(u))) return nullptr;
  if (!KVT_ASSERT(object_ocd(u)->object_flags & object_flag_building_save)) return nullptr;
  return u;
}

}  // namespace

// Writes only the custom data and returns its size, or 0 on bad arguments. The buffer must have
// room for object_record_size bytes. Class, position, flags and data version are not in this
// record.
int32_t object_save(uint8_t *buffer, const unit *object) {
  if (!KVT_ASSERT(buffer) || !KVT_ASSERT(object && object->unit_type == unit_type_object)) return 0;
  memcpy(buffer, object->custom_data, object_record_size);
  return object_record_size;
}

// Expects the unit's class, position, world, flags and data version to be filled in already. A
// false result from the checks leaves the object untouched.
bool object_load(const uint8_t *buffer, int32_t size, unit *object) {
  if (!KVT_ASSERT(buffer) || !KVT_ASSERT(object && object->unit_type == unit_type_object)) return false;
  if (!KVT_ASSERT(size >= object_record_size) || !KVT_ASSERT(object_definitions)) return false;
  ocd stored;
  // The local copy lets the record be judged before the object changes, and spares the byte buffer
  // any alignment demands.
  memcpy(&stored, buffer, sizeof stored);
  if (!object_record_is_sound(object, stored)) return false;
  // Taken before the common setup so that the choices below follow the flags as loaded.
  const uint32_t unit_flags = object->flags;
  object_init_common(object);
  ocd *d = object_ocd(object);
  *d = stored;
  if (d->object_flags & object_flag_in_world) place_loaded(object, d);
  if (unit_flags & unit_flag_delete) {
    object->flags &= ~unit_flag_delete;
    object_delete(object);
  } else if (!(unit_flags & unit_flag_active_list)) {
    // object_deactivate takes the unit off the active list, so it must be on that list by now. A
    // class that cannot deactivate stays active.
    object_deactivate(object);
  }
  // A class whose rot rate is now zero must lose a stored rot flag, or rot_step would go on
  // counting down and remove the object.
  if ((d->object_flags & object_flag_rot) && object_definitions[object->unit_class].rot_rate == 0) {
    d->object_timer = 0;
    d->object_flags &= ~object_flag_rot;
  }
  d->object_flags &= ~seen;
  // The delete flag is tested so that an object deleted above is not deleted twice.
  if (object->unit_class == object_class_mound && !(object->flags & unit_flag_delete) && !stands_on_building(object))
    object_delete(object);
  // object_remove_from_world clears this flag, so it is set again whatever the record held.
  if (object->unit_class == object_class_homestone) d->object_flags |= homestone_aura;
  return true;
}

// True for objects in world 0 down to row 319: y 319.9 qualifies, 320.0 does not. Classes 42 to 47
// count only when planted, and 89 to 96 only with their mound flag.
bool object_should_town_save(const unit *object) {
  const ocd *d = object_ocd(object);
  if (!d || !(d->object_flags & object_flag_in_world) || object->world_id != 0 || floorf(object->position.y) > 319.0f)
    return false;
  const int32_t c = object->unit_class;
  if ((c >= 6 && c <= 8) || c == 28 || c == 29) return false;
  if (c >= 42 && c <= 47) return (d->object_flags & planted) != 0;
  if (c >= 89 && c <= 96) return (d->object_flags & mound_108) != 0;
  return true;
}

void object_move_to_surface_spot(unit *object) {
  if (!KVT_ASSERT(object && object->world_id < num_worlds)) return;
  // The search is bounded: a world with no standing spot left keeps the object where it was.
  for (int32_t tries = 0; KVT_ASSERT(tries < max_surface_spot_tries); tries++) {
    const int32_t x = KVT_RAND() % irlg_width;
    const int32_t g = dungeon_get_column_ground(object->world_id, x, 0);
    if (g + 1 > object_last_row) continue;
    const dungeon_location *t = dungeon_tile(object->world_id, x, g + 1);
    if (!t || (t->flags & dbits_building)) continue;
    // The first 25 tries insist on a tile without another object; after that sharing a tile is
    // accepted.
    if (tries < 25 && tile_holds_object(object->world_id, x, g)) continue;
    // Centres the object in the column just above the ground's edge: with g at 99, y is 99.9999,
    // which still floors to row 99.
    object->position = vector2d{(float)x + 0.5f, (float)(g + 1) - 0.0001f};
    return;
  }
}

void object_do_id_remap(unit *object) {
  ocd *d = object_ocd(object);
  if (!d || (object->flags & (unit_flag_delete | unit_flag_remap_done))) return;
  // Marks the object so that a second pass cannot map an already new id again.
  object->flags |= unit_flag_remap_done;
  for (uint32_t *id : {&d->timber_base_id, &d->building_next_id})
    if (*id != invalid_id) *id = unit_get_remap_id(*id);
}

// Each step raises the version by one and runs on into the next, so a version 1 object reaches 3
// in one call.
void object_upgrade(unit *object) {
  if (!object_row(object)) return;
  if (object->data_version == 1) {
    if (object_definitions[object->unit_class].animates) set_object_animation(object);
    object->data_version = 2;
  }
  if (object->data_version == 2) {
    const int32_t c = object->unit_class;
    // Levels 1 to 100 are kept; for these classes 0 or 101 becomes 25.
    if (((c >= 111 && c <= 115) || c == 129 || c == 130) && (object->level < 1 || object->level > 100))
      object->level = 25;
    object->data_version = 3;
  }
}

void objects_finish_load() {
  int32_t steps = 0;
  for (unit *u = object_inactive_list; u && KVT_ASSERT(steps < max_units); steps++) {
    // The successor is read first because the work on a unit may change its links; the step limit
    // ends a list that loops.
    unit *next = u->type_next;
    object_upgrade(u);
    u = next;
  }
  steps = 0;
  for (unit *u = object_active_list; u && KVT_ASSERT(steps < max_units); steps++) {
    unit *next = u->type_next;
    if (!KVT_ASSERT(u->flags & unit_flag_active_list)) return;
    object_change_season(u, current_season);
    object_upgrade(u);
    u = next;
  }
}

void object_change_season(unit *object, int32_t season) {
  const object_definition_data *row = object_row(object);
  if (!row || row->season_flags == 0 || object->world_id == 2 || season < 0 || season > 3) return;
  const ocd *d = object_ocd(object);
  // Bit n of season_flags allows season n: flags of 5 keep the object in seasons 0 and 2. The
  // mound_152 flag exempts it altogether.
  if ((row->season_flags & (1 << season)) || (d->object_flags & mound_152)) return;
  const int32_t c = object->unit_class;
  // In season 3 these classes stay unless they regrow, and class 26 changes to its replacement.
  if (season == 3 && c >= 25 && c <= 27 && !(d->object_flags & regrows)) {
    if (c == 26) spawn_object_replacement(object);
    return;
  }
  if (row->season_item != -1) objects_drop_new_item(object->world_id, row->season_item, 0, &object->position);
  if (d->object_flags & mound_153) object_create(object->world_id, &object->position, 153, 0);
  object_delete(object);
}

// Takes the object out of the tile lists and undoes what its class added there, while the unit
// itself lives on. Callers must check the in-world flag first.
void object_remove_from_world(unit *object) {
  ocd *d = object_ocd(object);
  if (!d || !object_row(object) || !KVT_ASSERT(d->object_flags & object_flag_in_world)) return;
  dungeon_remove_unit(object);
  d->object_flags &= ~object_flag_in_world;
  const int32_t x = (int32_t)floorf(object->position.x) & (irlg_width - 1), y = (int32_t)floorf(object->position.y);
  const int32_t c = object->unit_class;
  if (c == object_class_homestone) {
    player_all_clear_homestone_id();
    d->object_flags &= ~homestone_aura;
    objects_remove_aura_buff();
  } else if (c == object_type_platform || c == object_type_big_platform) {
    dungeon_remove_platform(object->world_id, x, y);
  } else if (is_closed_door_class(c)) {
    dungeon_remove_door_collision(object->world_id, x, y, object_definitions[c].pixel_height / 8);
  }
}

// Restores one stored object for the given cell and returns true, so a cell with several objects
// needs several calls. False means no match or a broken chain.
bool object_at_building_location_activate(uint32_t blueprint_item_id, int32_t cell_x, int32_t cell_y,
                                          const vector2d *location) {
  if (!KVT_ASSERT(blueprint_item_id != invalid_id) || !KVT_ASSERT(location) || !KVT_ASSERT(objects_player()))
    return false;
  uint32_t id = player_get_building_list_head(blueprint_item_id);
  for (int32_t steps = 0; id != invalid_id; steps++) {
    if (!KVT_ASSERT(steps < max_building_chain_steps)) return false;
    unit *u = chain_member(id);
    if (!u) return false;
    ocd *d = object_ocd(u);
    if (d->building_cell_x == cell_x && d->building_cell_y == cell_y) {
      if (!(u->flags & unit_flag_active_list)) {
        object_remove_inactive_list(u);
        object_add_active_list(u);
      }
      // Keeps the offset within the tile: x 40.5 moved to location 100 becomes 100.5.
      u->position = vector2d{location->x + (u->position.x - floorf(u->position.x)),
                             location->y + (u->position.y - floorf(u->position.y))};
      object_place_in_world(u);
      player_remove_building_unit_id(blueprint_item_id, u->id);
      return true;
    }
    id = d->building_next_id;
  }
  return false;
}

// Unlinks a member behind the head; removing the head is the caller's job. In A, B, C, removing B
// makes A point to C and leaves B with no successor.
void object_in_building_remove_list(uint32_t list_head, uint32_t id_to_remove) {
  if (!KVT_ASSERT(list_head != invalid_id && id_to_remove != invalid_id && list_head != id_to_remove)) return;
  uint32_t id = list_head;
  for (int32_t steps = 0; KVT_ASSERT(steps < max_building_chain_steps); steps++) {
    unit *u = chain_member(id);
    if (!u) return;
    ocd *d = object_ocd(u);
    if (!KVT_ASSERT(d->building_next_id != invalid_id)) return;
    if (d->building_next_id == id_to_remove) {
      unit *removed = chain_member(id_to_remove);
      if (!removed) return;
      d->building_next_id = object_ocd(removed)->building_next_id;
      object_ocd(removed)->building_next_id = invalid_id;
      return;
    }
    id = d->building_next_id;
  }
}

bool object_is_building_save(const unit *object) {
  const ocd *d = object ? object_ocd(object) : nullptr;
  return d && (d->object_flags & object_flag_building_save);
}

// The new object points at the previous one, so a chain grows at its head. Both guards below are
// needed: removal asserts the in-world flag, and deactivation assumes active-list membership.
void object_in_building_deactivate(unit *object, uint32_t previous, int32_t column, int32_t row) {
  ocd *d = object ? object_ocd(object) : nullptr;
  if (!KVT_ASSERT(d)) return;
  d->object_flags |= object_flag_building_save;
  d->building_next_id = previous;
  d->building_cell_x = column;
  d->building_cell_y = row;
  if (d->object_flags & object_flag_in_world) object_remove_from_world(object);
  if (object->flags & unit_flag_active_list) object_deactivate(object);
}
