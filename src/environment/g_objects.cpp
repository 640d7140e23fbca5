// World objects: the record, the three lists, making, placing, replacing, deleting and freeing.
#include "environment/g_objects.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

#include "core/ec_assert.h"
#include "core/ec_config.h"
#include "core/ec_random.h"
#include "core/kvt_image.h"
#include "environment/environment_defs.h"
#include "environment/object_animation_rows.h"
#include "environment/objects_local.h"
#include "generated/kvt_ids.h"
#include "items/g_items_create.h"
#include "items/g_items_world.h"
#include "player/g_player.h"
#include "player/g_player_porting.h"
#include "sound/ec_fmod.h"
#include "ui/g_ui_messages.h"
#include "ui/g_ui_selection.h"
#include "units/g_buffdebuff.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"
#include "vfx/g_effects.h"
#include "vfx/g_emitters.h"
#include "world/g_dungeon.h"
#include "world/g_dungeon_query.h"
#include "world/g_dungeon_select.h"

// Carries world objects from creation to release as units with an object data block attached. A
// new object is filled from its class's definition row and linked into the active list, then
// placed, which registers it with the dungeon and adds its class's light, emitters and collision.
// Deleting only moves it to the delete list, and a later pass frees it, so pointers held during a
// step stay usable. All three lists share the same two link fields, so an object may be in just
// one at a time, and unit_flag_active_list tells which of the two live lists holds it.
KVT_STATE unit *object_active_list;
KVT_STATE unit *object_inactive_list;
KVT_STATE unit *object_delete_list;
KVT_STATE int32_t num_active_objects;
KVT_STATE int32_t num_inactive_objects;
KVT_STATE int32_t num_objects;
KVT_STATE uint32_t placed_homestone_id;
KVT_STATE object_animation_data object_animations[num_object_animations];

namespace {

constexpr int32_t tall_object_rows = 12;

// objects_image_init walks the row table with the other count, so a shorter table would be read
// past its end.
static_assert(num_object_animation_rows == num_object_animations);

// The mask wraps columns round the world and works only while irlg_width is a power of two.
// Rounding with floorf sends -0.5 to -1 and so to the last column, where a plain cast would give
// column 0.
int32_t tile_x(const unit *u) { return (int32_t)floorf(u->position.x) & (irlg_width - 1); }
int32_t tile_y(const unit *u) { return (int32_t)floorf(u->position.y); }

void add_emitter(unit *object, int32_t type, float dy) { emitter_create(object->id, type, 0.0f, dy, -1); }

// Not the same set as the tall case in place_by_class: class 16 clears the flag when freed but
// does not set it when placed.
bool is_tall_clearing_class(int32_t c) { return c == 14 || c == 16 || c == 22 || c == 164 || c == 165 || c == 168; }

void place_homestone(unit *object) {
  add_emitter(object, 8, -2.0f);
  add_emitter(object, 42, -2.0f);
  object_ocd(object)->object_flags |= homestone_aura;
  placed_homestone_id = object->id;
  if (!game_globals.client) return;
  // All players are cleared first, so the check in the loop below finds either no id or this
  // object's own.
  player_all_clear_homestone_id();
  // Each player records it as its own current client's.
  for (client_data &c : client) {
    if (c.player_id == invalid_id) continue;
    unit *player = unit_from_id(c.player_id);
    if (!player) continue;
    const uint32_t had = player_get_homestone_id(player);
    KVT_ASSERT_TEXT(had == invalid_id || had == object->id, "homestone_id == invalid_id");
    // player_set_homestone_id takes no player, so the scope decides whose record is written.
    client_scope scope(&c);
    player_set_homestone_id(object->id);
  }
}

void place_by_class(unit *object) {
  const int32_t x = tile_x(object), y = tile_y(object);
  const uint32_t w = object->world_id;
  switch (object->unit_class) {
    case 0:
    case 2:
    case 3:
    case 4:
    case 179:
    case 180:
    case 181:
    case 182:
      object_set_depth(object);
      // These classes take their depth from the background and then share class 1's lack of
      // collision and its emitter.
      [[fallthrough]];
    case 1:
      object->collision_shape = unit_collision_shape_none;
      add_emitter(object, 2, -1.25f);
      break;
    case 5:
      add_emitter(object, 48, -1.5f);
      break;
    case 30:
      add_emitter(object, 1, -3.1f);
      break;
    case 84:
      // A random 0 to 4, which lasts only for a fresh object: a replacement gets its predecessor's
      // object_param copied over it after placing.
      object_ocd(object)->object_param = KVT_RAND() % 5;
      add_emitter(object, 8, -1.0f);
      break;
    case 88:
    case 161:
      add_emitter(object, 26, -1.5f);
      break;
    case 102:
      add_emitter(object, 9, -0.8f);
      break;
    case 14:
    case 22:
    case 164:
    case 165:
    case 168:
      // object_free clears the flag at the tile worked out from the position at that time, so such
      // an object must not move once placed.
      dungeon_set_tall_obj_flag(w, x, y - tall_object_rows, true);
      break;
    case 35:
    case 178:
      dungeon_place_platform(w, x, y, true);  // the second kind: floor objects may stand on it
      object_set_depth(object);
      break;
    case 78:
    case 80:
    case 82:
      // The height is passed in units of eight pixels, so a 24 pixel door gives 3.
      dungeon_place_door_collision(w, x, y, object_row(object)->pixel_height / 8);
      break;
    case 34:
      place_homestone(object);
      break;
    default:
      break;
  }
}

void list_push(unit **head, unit *object) {
  object->type_previous = nullptr;
  object->type_next = *head;
  if (*head) (*head)->type_previous = object;
  *head = object;
}

// With no previous link the head changes only if it really is this object, so unlinking from the
// wrong list leaves that list's head alone. Both links end up null, ready for the next list.
void list_unlink(unit **head, unit *object) {
  if (object->type_previous)
    object->type_previous->type_next = object->type_next;
  else if (*head == object)
    *head = object->type_next;
  if (object->type_next) object->type_next->type_previous = object->type_previous;
  object->type_previous = object->type_next = nullptr;
}

}  // namespace

// ---- helpers shared by the object modules ----------------------------------------------------------

uint32_t objects_client_index() {
  // Falls back to 0 without a client or with an id out of range, so the result can index arrays of
  // max_clients entries.
  return game_globals.client && game_globals.client->client_id < max_clients ? game_globals.client->client_id : 0;
}

unit *objects_player() {
  if (!game_globals.client || game_globals.client->player_id == invalid_id) return nullptr;
  return unit_from_id(game_globals.client->player_id);
}

// Left out of the crash trace's function log: every object's step asks it several times.
__attribute__((no_instrument_function)) bool object_is_valid(const unit *object) {
  // Tests the class range and the loaded table as well as the type, which is what lets object_row
  // index the definitions directly.
  return object && object->unit_type == unit_type_object && object->unit_class >= 0 &&
         object->unit_class < num_object_definitions && object_definitions;
}

// Removal searches for the buff by this value, so the game style must not change between giving
// the buff and taking it away.
int32_t objects_aura_buff() { return game_style == 3 || game_style == 4 ? homestone_buff_survival : homestone_buff; }

void objects_error(int32_t string_id) {
  ui_message_add_id(string_id, message_red, 0);
  channel_play(sound_ui_refuse, 1.0f);
}

void objects_shake(const unit *object, float magnitude, int32_t frames, float decay) {
  // The player test comes first because the next line asks for the player's world, and a shake
  // counts only in the world the player is in.
  if (!config.screen_shake || !objects_player()) return;
  if (object->world_id != player_get_world_id()) return;
  screen_shake(magnitude, frames, decay);
}

bool objects_drop_new_item(uint32_t world_id, int32_t item_class, int32_t rank, const vector2d *position) {
  const uint32_t item = item_new(world_id, item_class, 3, rank, 1, 0);
  if (item == invalid_id) return false;
  item_place_in_dungeon(item, position, false);
  return true;
}

void objects_mound_restore(const unit *object, uint32_t flags, bool with_108) {
  struct mound {
    uint32_t flag;
    int32_t object_class;
  };
  constexpr mound mounds[5] = {{mound_73, 73}, {mound_72, 72}, {mound_108, 108}, {mound_152, 152}, {mound_153, 153}};
  for (const mound &m : mounds) {
    if (m.flag == mound_108 && !with_108) continue;
    // The flags are independent bits: with two of them set, two objects are created at the same
    // position.
    if (flags & m.flag) object_create(object->world_id, &object->position, m.object_class, 0);
  }
}

void objects_remove_aura_buff() {
  unit *player = objects_player();
  if (!player) return;
  const uint32_t index = unit_find_buffdebuff_type(player, objects_aura_buff());
  if (index != invalid_id) unit_remove_buffdebuff(player, index, true);
}

uint32_t objects_placing_id() { return game_globals.client ? place_object_id[objects_client_index()] : invalid_id; }

// ---- record -------------------------------------------------------------------------------------

void objects_image_init() {
  placed_homestone_id = invalid_id;
  for (int32_t i = 0; i < num_object_animations; i++) {
    const object_animation_row &r = object_animation_rows[i];
    object_animation_data &a = object_animations[i];
    a.object_type = r.object_type;
    a.anim.flags = anim_flag_loop;
    a.anim.num_frames = r.frames;
    a.anim.rate = r.rate;
    for (int32_t f = 0; f < r.frames; f++) {
      a.anim.frame[f] = f;
      // Frames lie side by side in one row of the image: x0 = 0 and dx = 16 put frame 2 at x = 32.
      a.frames[f] = vector2d{r.x0 + r.dx * (float)f, r.y};
    }
  }
}

// The accessors below stay out of the crash trace's function log (a failed check reports its
// function by name).
__attribute__((no_instrument_function)) ocd *object_ocd(unit *object) {
  // The type test keeps another kind of unit's custom data from being read as an ocd; callers get
  // null instead.
  if (!KVT_ASSERT_TEXT(object && object->unit_type == unit_type_object, "ocd")) return nullptr;
  return reinterpret_cast<ocd *>(object->custom_data);
}

__attribute__((no_instrument_function)) const ocd *object_ocd(const unit *object) {
  return object_ocd(const_cast<unit *>(object));
}

__attribute__((no_instrument_function)) const object_definition_data *object_row(const unit *object) {
  if (!KVT_ASSERT(object_is_valid(object))) return nullptr;
  return &object_definitions[object->unit_class];
}

// The result is already in the active list but has no position and is not in the dungeon. The
// caller must set the position and then call object_place_in_world, or hand the object to
// object_delete.
unit *object_new(int32_t object_class, uint32_t world_id) {
  if (!KVT_ASSERT(object_definitions && object_class >= 0 && object_class < num_object_definitions)) return nullptr;
  unit *object = unit_new(unit_type_object, object_class, world_id);
  if (!KVT_ASSERT_TEXT(object, "ocd")) return nullptr;
  const object_definition_data &row = object_definitions[object_class];
  ocd *d = object_ocd(object);
  object->flags = 0;
  // A random facing, left or right; object_create overrides it for facing 1 and 2 and keeps it for
  // other values.
  object->forces = vector2d{KVT_RAND() % 100 < 50 ? 1.0f : -1.0f, 0.0f};
  object->facing.x = 0.0f;
  d->object_flags = 0;
  // Spreads the size evenly round zero: a variation of 0.5 gives -0.25 up to just under 0.25.
  d->width_variation = (float)(KVT_RAND() % 10000) / 10000.0f * row.wrld_width_var - row.wrld_width_var / 2.0f;
  d->height_variation = (float)(KVT_RAND() % 10000) / 10000.0f * row.wrld_height_var - row.wrld_height_var / 2.0f;
  object->stats.hit_points = row.hit_points;
  if (row.check_nearby) d->object_flags |= checks_nearby;
  if (row.growth_rate > 0) d->object_flags |= growing;
  if ((game_style == 0 || game_style == 2) && row.rot_rate > 0) {
    d->object_flags |= object_flag_rot;
    d->object_timer = row.rot_rate;
  }
  // Rotting and timed objects share object_timer, so for a bank the 3600 set here replaces a rot
  // time set above.
  if (object_class == object_type_bank) {
    d->object_flags |= timed;
    d->object_timer = 3600;
  }
  object_init_common(object);
  object->data_version = (int32_t)object_data_version;
  return object;
}

void object_init_common(unit *object) {
  const object_definition_data *row = object_row(object);
  if (!row) return;
  ocd *d = object_ocd(object);
  object->collision_shape = unit_collision_shape_rectangle;
  object->width = row->world_width;
  object->height = row->world_height;
  d->depth_offset = 0.0f;
  // The two low bits of the id pick one of four depths, 0 to -0.06, so that overlapping objects of
  // these classes do not all share one depth.
  if (object->unit_class == 14 || object->unit_class == 22) d->depth_offset = (float)(object->id & 3) * -0.02f;
  if (row->perennial != 0) {
    d->object_param = row->perennial;
    // The flag grants one more replacement: a perennial value of 3 starts as 4. The count is used
    // up in spawn_object_type_replacement.
    if (objects_player() && (player_get_survival_flags(2) & 0x2)) d->object_param++;
    d->object_flags |= regrows;
  }
  d->building_next_id = invalid_id;
  d->map_icon_placed = 0;
  // Must be set before the next line, where set_object_animation stores the real index for a class
  // that animates.
  d->obj_anim_index = -1;
  if (row->animates) set_object_animation(object);
  for (uint32_t &w : d->reserved_92) w = 0;
  for (uint32_t &w : d->reserved_212) w = invalid_id;
  object_add_active_list(object);
  // Paired with the decrement in object_free, not with object_delete, so the count includes
  // objects still waiting in the delete list.
  num_objects++;
}

void set_object_animation(unit *object) {
  ocd *d = object_ocd(object);
  if (!d) return;
  int32_t index = -1;
  for (int32_t i = 0; i < num_object_animations && index < 0; i++)
    if (object_animations[i].object_type == object->unit_class) index = i;
  if (!KVT_ASSERT_TEXT(index >= 0, "index != invalid_id")) return;
  d->object_flags |= animated;
  d->obj_anim_index = index;
  // The unit is handed the shared table entry, so objects_image_init has to fill the table before
  // an animated object is made.
  unit_set_animation(object, &object_animations[index].anim);
}

void object_place_in_world(unit *object) {
  const object_definition_data *row = object_row(object);
  if (!row) return;
  ocd *d = object_ocd(object);
  if (!KVT_ASSERT(!(d->object_flags & object_flag_in_world))) return;
  // The position must be final by now: the collision box here and the tiles in place_by_class are
  // derived from it.
  unit_set_collision_box(object);
  dungeon_place_unit(object);
  object->light_radius = row->light_radius;
  if (row->light_radius != 0.0f) {
    object->light_intensity = 250.0f;
    object->light_color = row->light_color;
  }
  place_by_class(object);
  // Lets object_free know that the unit must also be taken out of the dungeon; an object that was
  // never placed skips that.
  d->object_flags |= object_flag_in_world;
}

void object_set_depth(unit *object) {
  const int32_t c = object->unit_class;
  if (!(c == 0 || c == 4 || c == 35 || (c >= 178 && c <= 182))) return;
  const int32_t y = tile_y(object);
  // A row outside the world counts as having no background tile, which leads to the -1 depth
  // below.
  const int32_t back =
      y >= 0 && y <= object_last_row ? dungeon_get_background_tile(object->world_id, tile_x(object), y) : 0;
  // Tiles 1 to 149 keep the depth at 0, while 0 or 150 and above move the object to -1.
  object_ocd(object)->depth_offset = back >= 1 && back <= 149 ? 0.0f : -1.0f;
}

uint32_t object_create(uint32_t world_id, const vector2d *position, int32_t object_class, int32_t facing) {
  if (!KVT_ASSERT(position)) return invalid_id;
  unit *object = object_new(object_class, world_id);
  if (!object) return invalid_id;
  object->position = *position;
  if (facing == 1) object->forces.x = -1.0f;
  if (facing == 2) object->forces.x = 1.0f;
  // The position is not wrapped here, so the caller must pass a column from 0 to just under
  // irlg_width.
  if (!KVT_ASSERT_TEXT(object->position.x < (float)irlg_width, "object->position.x < (float)irlg_width") ||
      !KVT_ASSERT_TEXT(object->position.x >= 0.0f, "object->position.x >= 0.0f")) {
    // Never left half made: the unplaced object goes with the step's deletions.
    object_delete(object);
    return invalid_id;
  }
  object_place_in_world(object);
  return object->id;
}

// Regrowing objects of these classes are replaced without using up their object_param count.
bool is_perennial(int32_t c) { return c == 26 || c == 56 || c == 60 || c == 71; }

bool spawn_object_replacement(unit *object) {
  const object_definition_data *row = object_row(object);
  // A replace value of -1 means the class has no successor, so callers must test for it first.
  if (!row || !KVT_ASSERT(row->replace != -1)) return false;
  return spawn_object_type_replacement(object, row->replace);
}

bool spawn_object_type_replacement(unit *object, int32_t object_class) {
  if (!KVT_ASSERT_TEXT(object_class >= 0, "replacement_object >= 0") || !object_row(object)) return false;
  // An object already deleted in this step must not produce a second successor.
  if (object->flags & unit_flag_delete) return false;
  ocd *d = object_ocd(object);
  if (d->object_flags & regrows) {
    if (!is_perennial(object->unit_class)) d->object_param--;
    // With a count of 2 the first replacement carries 1 over, and the next one reaches 0 and
    // deletes the object with no successor. A false result can therefore also mean that the object
    // is gone.
    if (d->object_param == 0) {
      object_delete(object);
      return false;
    }
  }
  unit *next = object_new(object_class, object->world_id);
  if (!next) return false;
  next->position = object->position;
  // Placing comes before the copies below, because object_new and place_by_class set size
  // variation, object_param and depth themselves and the old object's values have to win.
  object_place_in_world(next);
  ocd *n = object_ocd(next);
  next->forces = object->forces;
  n->width_variation = d->width_variation;
  n->height_variation = d->height_variation;
  n->object_param = d->object_param;
  // Only the flags in the mask pass on, added to those object_new took from the new class's row.
  n->object_flags |= d->object_flags & object_replacement_carried;
  n->depth_offset = d->depth_offset;
  next->level = object->level;
  // Comes last, so a failed object_new leaves the old object in place.
  object_delete(object);
  return true;
}

// A crop grows one stage a day: the day change marks a growing object grown and the noon test
// replaces it by its class's next stage. Its growth days are the growing stages from the class on.
int32_t object_class_get_grow_days(int32_t object_class) {
  if (!KVT_ASSERT_TEXT(object_definitions && object_class >= 0 && object_class < num_object_definitions,
                       "object_class < num_object_definitions"))
    return 0;
  int32_t days = 0;
  // A chain of stages never visits a class twice; a table that loops stops after one round.
  for (int32_t c = object_class; c >= 0 && c < num_object_definitions && days < num_object_definitions;
       c = object_definitions[c].replace) {
    // Three growing stages followed by a grown one give 3 days; a class that does not grow gives
    // 0, and a replace of -1 ends the loop by itself.
    if (object_definitions[c].growth_rate <= 0) break;
    days++;
  }
  return days;
}

// ---- lists --------------------------------------------------------------------------------------

void object_add_active_list(unit *object) {
  if (!KVT_ASSERT(object)) return;
  object->flags |= unit_flag_active_list;
  list_push(&object_active_list, object);
  num_active_objects++;
}

void object_remove_active_list(unit *object) {
  // The flag stays set after unlinking. A move to the other list clears it in
  // object_add_inactive_list, which has to follow.
  if (!KVT_ASSERT(object && (object->flags & unit_flag_active_list))) return;
  list_unlink(&object_active_list, object);
  num_active_objects--;
}

void object_add_inactive_list(unit *object) {
  // The object must already be out of the active list, since pushing overwrites the shared links
  // and would break the chain it still hung in.
  if (!KVT_ASSERT(object && !(object->flags & unit_flag_delete))) return;
  object->flags &= ~unit_flag_active_list;
  list_push(&object_inactive_list, object);
  num_inactive_objects++;
}

void object_remove_inactive_list(unit *object) {
  if (!KVT_ASSERT(object && !(object->flags & (unit_flag_active_list | unit_flag_delete)))) return;
  list_unlink(&object_inactive_list, object);
  num_inactive_objects--;
}

void objects_count_lists(int32_t *active, int32_t *inactive) {
  int32_t a = 0, i = 0;
  // The limit ends the walk on a list that loops, so a result of max_units + 1 means the links are
  // damaged.
  for (unit *u = object_active_list; u && a <= max_units; u = u->type_next) a++;
  for (unit *u = object_inactive_list; u && i <= max_units; u = u->type_next) i++;
  if (active) *active = a;
  if (inactive) *inactive = i;
}

void object_delete(unit *object) {
  if (!object_ocd(object) || (object->flags & unit_flag_delete)) return;
  // Unlinking must come before the delete flag is set, because object_remove_inactive_list refuses
  // a flagged object.
  if (object->flags & unit_flag_active_list)
    object_remove_active_list(object);
  else
    object_remove_inactive_list(object);
  object->flags |= unit_flag_delete;
  object->type_previous = nullptr;
  object->type_next = object_delete_list;
  object_delete_list = object;
}

void destroy_objects() {
  unit *u = object_delete_list;
  while (u) {
    // The link is read before object_free, which releases the unit.
    unit *next = u->type_next;
    if (!KVT_ASSERT(u->flags & unit_flag_delete)) {
      // Stops at the first unflagged object and keeps it as the head, so the freed ones before it
      // are not reached again.
      object_delete_list = u;
      return;
    }
    object_free(u);
    u = next;
  }
  // This also drops anything pushed on the list during the pass, so object_free must not lead to
  // object_delete.
  object_delete_list = nullptr;
}

// Does not touch the lists, so the caller must have unlinked the object or be walking the whole
// list. The unit is released last because the steps before it still read its id, class and
// position.
void object_free(unit *object) {
  ocd *d = object_ocd(object);
  if (!d) return;
  if (d->object_flags & object_flag_in_world) dungeon_remove_unit(object);
  if (object->client_flags[objects_client_index()] & client_flag_selected) ui_clear_selected();
  if (is_tall_clearing_class(object->unit_class))
    dungeon_set_tall_obj_flag(object->world_id, tile_x(object), tile_y(object) - tall_object_rows, false);
  if (object->unit_class == object_class_homestone) {
    unit *player = objects_player();
    // The ids are cleared only if the player's homestone is this very object, so freeing an old
    // one leaves a newer one recorded.
    if (player && player_get_homestone_id(player) == object->id) player_all_clear_homestone_id();
  }
  emitter_remove_all_from_unit(object->id);
  unit_free(object);
  num_objects--;
}

void objects_free() {
  // The delete list is not walked here, so destroy_objects has to run first if objects are waiting
  // there; otherwise the final count is not zero.
  for (unit **head : {&object_active_list, &object_inactive_list}) {
    unit *u = *head;
    while (u) {
      unit *next = u->type_next;
      object_free(u);
      u = next;
    }
    *head = nullptr;
  }
  num_active_objects = num_inactive_objects = 0;
  KVT_ASSERT(num_objects == 0);
}

bool object_is_floor_placing(const unit *object) {
  const object_definition_data *row = object_row(object);
  // An invalid object has no row and so counts as not floor placing.
  return row && row->place_ground;
}

bool object_is_tall_object(const unit *object) {
  const object_definition_data *row = object_row(object);
  return row && row->is_tall_object;
}
