// Item queries and items in the world: placing with a random throw, falling and bouncing,
// resting, decay, pick-up protection, the glow, and the list of items a player lost.
#include "items/g_items_world.h"

#include <cmath>

#include "core/ec_assert.h"
#include "core/ec_matrix.h"
#include "items/g_items.h"
#include "items/g_items_ancient.h"
#include "items/g_items_create.h"
#include "items/item_defs.h"
#include "items/items_local.h"
#include "player/g_player.h"
#include "player/g_player_death.h"
#include "units/g_collision.h"
#include "vfx/g_effects.h"
#include "vfx/g_particles.h"
#include "world/g_dungeon.h"
#include "world/g_dungeon_query.h"

namespace {

// These values are applied once per step, and negative y is up, since gravity adds a positive
// amount each step. A throw starts at -0.2 and gains 0.01 per step, so it rises for about 20
// steps; from the top it takes about 50 more to reach the cap of 0.5.
constexpr float throw_speed_y = -0.2f;
constexpr float gravity = 0.01f;
constexpr float max_fall_speed = 0.5f;
constexpr uint32_t solid_tile_mask = 0x80000000u;

struct icon_table {
  box boxes[num_item_icons];
};

// Cells run left to right, then down. Icon 37 sits in column 37 % 32 = 5 and row 37 / 32 = 1, so
// its box starts at (0.15625, 0.03125) and is 1/32 wide and high.
constexpr icon_table make_icon_table() {
  icon_table t{};
  for (int32_t n = 0; n < num_item_icons; n++) {
    const float x0 = (float)(n % 32) / 32.0f, y0 = (float)(n / 32) / 32.0f;
    t.boxes[n] = {x0, y0, x0 + 1.0f / 32.0f, y0 + 1.0f / 32.0f};
  }
  return t;
}
// The cell of each icon in the 32 x 32 grid of the icon sheet (read-only).
constexpr icon_table item_icons = make_icon_table();

// The item unit, record and row of an id; false (asserted) when any is missing.
bool item_id_parts(uint32_t item_id, unit **item, item_custom_data **icd, const item_definition_data **row) {
  *item = item_from_id(item_id);
  // Callers pass uninitialised pointers, so after false they must not read the record or the row.
  return *item && item_get_parts(*item, icd, row);
}

}  // namespace

// ---- queries ------------------------------------------------------------------------------------

int32_t item_get_class(uint32_t item_id) {
  unit *item = item_from_id(item_id);
  return item && item_get_definition(item) ? item->unit_class : -1;
}

// An id that finds no item has class -1, so asking for class -1 is true for it, while invalid_id
// is false for every class.
bool item_is_class(uint32_t item_id, int32_t item_class) {
  if (item_id == invalid_id) return false;
  return item_get_class(item_id) == item_class;
}

int32_t item_get_slot(const unit *item) {
  const item_definition_data *row = item_get_definition(item);
  return row ? row->slot : -1;
}

int32_t item_id_get_slot(uint32_t item_id) {
  unit *item = item_from_id(item_id);
  return item ? item_get_slot(item) : -1;
}

bool item_is_usable_unique(const unit *item) {
  if (!item_get_definition(item)) return false;
  return item->unit_class == 802 || item->unit_class == 498;
}

// An empty hand (invalid_id) counts as 1, while an id that finds no item gives -1; callers have to
// tell these apart from the row's own value.
int32_t item_handedness(uint32_t item_id) {
  if (item_id == invalid_id) return 1;
  unit *item;
  item_custom_data *icd;
  const item_definition_data *row;
  if (!item_id_parts(item_id, &item, &icd, &row)) return -1;
  if (item_is_usable_unique(item) && !icd->identified) return 0;
  return row->handed;
}

// The result points into the constant table, so it stays valid and is not freed. Null means the
// class has no row or its icon lies outside the sheet.
const box *item_class_get_icon_uvs(int32_t item_class) {
  const item_definition_data *row = item_class_row(item_class);
  if (!row) return nullptr;
  if (!KVT_ASSERT_TEXT(row->icon >= 0, "icon >= 0") ||
      !KVT_ASSERT_TEXT(row->icon < num_item_icons, "icon < num_item_icons"))
    return nullptr;
  return &item_icons.boxes[row->icon];
}

const box *item_get_icon_uvs(uint32_t item_id, uint32_t *tint) {
  unit *item;
  item_custom_data *icd;
  const item_definition_data *row;
  if (!item_id_parts(item_id, &item, &icd, &row)) return nullptr;
  // The test for -1 must come first, because -1 is also non-zero and would otherwise get the plain
  // cooldown tint. The tint is left unwritten when the item is not found.
  if (tint) *tint = icd->cooldown_ticks == -1 ? 0xFF8B490E : icd->cooldown_ticks != 0 ? 0xFF404040 : 0xFFFFFFFF;
  return item_class_get_icon_uvs(item->unit_class);
}

// The first matching rule decides, so the order matters: weapon types come before tools, tools
// before the level requirement, and that before the placeable classes. -1 means the item was not
// found or its row failed the check at the end.
int32_t item_get_action_mode(uint32_t item_id) {
  unit *item;
  item_custom_data *icd;
  const item_definition_data *row;
  if (!item_id_parts(item_id, &item, &icd, &row)) return -1;
  const int32_t c = item->unit_class;
  if (c == 47) return 6;
  // Delivery type 7 moves a wand from mode 1 to 10 and a staff from 2 to 11. Staff class 485 takes
  // the wand's pair instead.
  const bool alt = icd->weapon_delivery_type == 7;
  switch (row->weapon_type) {
    case weapon_type_wand:
      return alt ? 10 : 1;
    case weapon_type_staff:
      return c == 485 ? (alt ? 10 : 1) : (alt ? 11 : 2);
    case weapon_type_sword_and_shield:
    case weapon_type_mace_and_shield:
      return 12;
    case weapon_type_dual_swords:
      return 13;
    case weapon_type_sword2h:
    case weapon_type_mace2h:
      return 15;
    default:
      break;
  }
  if (row->is_pick) return 4;
  if (row->is_axe) return 3;
  if (row->is_hoe) return 5;
  if (row->slevel_req > 0) return 0;
  if (row->block_class != -1) return 7;
  if (c == 86 || c == 87) return 7;
  if (c >= 691 && c <= 694) return 8;
  if (c == 498 || c == 802) return icd->identified ? 7 : 0;
  if (row->object_class == -1) return row->is_blueprint ? 8 : 0;
  // Positive requirements have already returned 0 above, so this check can only catch a negative
  // one.
  if (!KVT_ASSERT_TEXT(row->slevel_req == 0, "item_definitions[ic].slevel_required == 0")) return -1;
  return 8;
}

int32_t item_get_charges(uint32_t item_id) {
  unit *item;
  item_custom_data *icd;
  const item_definition_data *row;
  if (!item_id_parts(item_id, &item, &icd, &row)) return -1;
  // The weapon type is tested as bits against a mask covering both kinds. Other items report 0
  // charges, and item_set_charges ignores them.
  return (row->weapon_type & weapon_type_wand_or_staff_mask) ? icd->wand_charges : 0;
}

void item_set_charges(uint32_t item_id, int32_t charges) {
  unit *item;
  item_custom_data *icd;
  const item_definition_data *row;
  if (!item_id_parts(item_id, &item, &icd, &row)) return;
  if (row->weapon_type & weapon_type_wand_or_staff_mask) icd->wand_charges = charges;
}

void item_change_worlds(uint32_t item_id, uint32_t world_id) {
  unit *item;
  item_custom_data *icd;
  const item_definition_data *row;
  if (!item_id_parts(item_id, &item, &icd, &row)) return;
  // Only the world number is changed here, so an item lying in a world is refused: the dungeon
  // would still hold it in the old one.
  if (!KVT_ASSERT_TEXT(!icd->in_world, "icd->in_world == false")) return;
  if (!KVT_ASSERT(world_id < (uint32_t)num_worlds)) return;
  item->world_id = world_id;
}

void item_change_worlds_wrap(uint32_t item_id, uint32_t world_id) { item_change_worlds(item_id, world_id); }

void item_if_ancient_then_reset(uint32_t item_id, bool flag) {
  unit *item;
  item_custom_data *icd;
  const item_definition_data *row;
  if (!item_id_parts(item_id, &item, &icd, &row)) return;
  if (row->is_ancient) do_ancient_reset(item, flag);
}

void item_if_ancient_class_then_reset(uint32_t item_id, int32_t item_class) {
  if (item_id == invalid_id) return;
  unit *item;
  item_custom_data *icd;
  const item_definition_data *row;
  if (!item_id_parts(item_id, &item, &icd, &row)) return;
  if (item->unit_class == item_class) do_ancient_reset(item, false);
}

// ---- placing ------------------------------------------------------------------------------------

void item_throw(unit *item) {
  // The direction goes into forces.x as a sign and the sideways speed into facing.x; item_physics
  // multiplies the two. The direction is drawn before the speed, and swapping the draws would
  // change the throw obtained from a given random sequence.
  item->forces.x = ITEM_DRAW_MOD(100) < 50 ? -1.0f : 1.0f;
  item->forces.y = 0.0f;
  const int32_t r2 = ITEM_DRAW();
  item->flags |= unit_flag_airborne;
  item->facing.y = throw_speed_y;
  const float fraction = (float)(r2 % 10000) / 10000.0f;
  const float spread = (float)((double)fraction * 0.04);
  // The speed runs from 0.01 to just under 0.05. A draw ending in 5000 gives 0.5 * 0.04 + 0.01 =
  // 0.03.
  item->facing.x = (float)((double)spread + 0.01);
}

namespace {

bool box_is_open(unit *item, const vector2d *position) {
  return dungeon_test_box_area(item->world_id, position, item->width, item->height, solid_tile_mask) ==
         boxcollide_hit_none;
}

// A position inside solid tiles: the nearest open spot when its box is open there.
bool relocate(unit *item, vector2d *position) {
  vector2d spot;
  dungeon_find_open_location(&spot, item->world_id, position);
  // The search receives only a point, not the item's size, so its answer is tested again with the
  // item's own box. On failure the caller's position is left unchanged.
  if (!box_is_open(item, &spot)) return false;
  *position = spot;
  return true;
}

}  // namespace

// The item's world_id must be set beforehand, for instance by item_change_worlds, which works only
// while the item is outside a world. After false the item may have been deleted, so the caller
// must look its id up again before using it.
bool item_place_in_dungeon(uint32_t item_id, const vector2d *position, bool never_decay) {
  unit *item;
  item_custom_data *icd;
  const item_definition_data *row;
  if (!item_id_parts(item_id, &item, &icd, &row) || !KVT_ASSERT(position)) return false;
  if (!KVT_ASSERT_TEXT(!icd->in_world, "icd->in_world == false")) return false;
  vector2d at = *position;
  item->position = at;
  unit_set_collision_box(item);
  if (!KVT_ASSERT_TEXT(box_is_open(item, &at), "okay == boxcollide_hit_none")) {
    // Never leave an item out of the world and out of every container: the nearest open spot,
    // or, for an item no player holds, deletion.
    if (!relocate(item, &at)) {
      // An item still held by a player is kept, because its holder still refers to it.
      if (icd->player_id == invalid_id) item_delete(item);
      return false;
    }
    item->position = at;
    // The box was set for the blocked position, so it has to be set again before the dungeon takes
    // the unit.
    unit_set_collision_box(item);
  }
  dungeon_place_unit(item);
  icd->player_id = invalid_id;
  icd->on_ground_count = 0;
  icd->bounces = 0;
  icd->in_world = 1;
  // Ancient items and the homestone never decay, whatever the caller asked for.
  icd->never_decay = (row->is_ancient || item->unit_class == item_type_homestone) ? 1 : (never_decay ? 1 : 0);
  icd->spawn_life = item_spawn_life;
  item_throw(item);
  if (item_class_is_ore(item->unit_class) && item_current_player() && (player_get_survival_flags(0) & 0x00800000u)) {
    // This has to follow item_throw and the reset of the count, which would overwrite both values.
    // Starting at 3 leaves fewer bounces, and a zero force cancels the sideways speed, so the ore
    // drops straight down.
    icd->bounces = 3;
    item->forces.x = 0.0f;
  }
  if (row->is_ancient && icd->cooldown_ticks == -1) item_if_ancient_then_reset(item_id, false);
  item_add_glow(item);
  item_activate(item);
  return true;
}

void item_add_glow(unit *item) {
  item_custom_data *icd;
  const item_definition_data *row;
  if (!item_get_parts(item, &icd, &row)) return;
  // Cleared first so that an item without a glow holds no old id, which item_attempt_reset_delete
  // would try to end.
  icd->glow_id = invalid_id;
  const bool glows =
      row->slot == 7 || row->slot == 8 || row->slot == 10 || row->slot == 11 || icd->item_quality >= item_quality_ultra;
  if (!glows) return;
  icd->glow_id = constant_particle_item_aura(item->id, get_quality_color(item->unit_class, icd));
}

void item_fall(unit *item, bool hard) {
  item_custom_data *icd = item_get_custom_data(item);
  if (!icd || !hard) return;
  if (!KVT_ASSERT_TEXT(icd->in_world, "icd->in_world")) return;
  unit_set_collision_box(item);
  // A resting item is skipped by the physics once its count passes 4, so the count goes back to 0.
  // The airborne flag is needed as well: without it, item_physics could take the item as already
  // lying still and put it to rest again.
  icd->bounces = 0;
  item->flags |= unit_flag_airborne;
}

// An item the player lost is not deleted. It only leaves the world state and keeps its place in
// the dropped list, so items_retrieve_player_dropped can bring it back later.
void item_attempt_reset_delete(unit *item) {
  item_custom_data *icd = item_get_custom_data(item);
  if (!icd) return;
  if (!(icd->item_flags & item_flag_player_dropped)) return item_delete(item);
  icd->in_world = 0;
  if (icd->glow_id != invalid_id) constant_particle_end(icd->glow_id);
  icd->glow_id = invalid_id;
}

// ---- the item step ------------------------------------------------------------------------------

namespace {

// The movement for this step is handed to the collision call through unwrapped_position, while
// facing keeps the speed between steps. Comparing the airborne flag before and after that call
// tells a landing from lying still; an item still in the air just keeps its new speed.
void item_physics(unit *item, item_custom_data *icd) {
  item->unwrapped_position.x = item->forces.x * item->facing.x;
  float vy = (float)((double)item->facing.y + (double)gravity);
  // The cap applies only to falling and limits the drop to 0.5 per step.
  if (vy > max_fall_speed) vy = max_fall_speed;
  item->facing.y = vy;
  item->unwrapped_position.y = vy;
  float v = vy;
  const bool was_airborne = (item->flags & unit_flag_airborne) != 0;
  collision_result cr{};
  dungeon_box_collide_unit(item, &cr, 0);
  const bool airborne = (item->flags & unit_flag_airborne) != 0;
  if (was_airborne && !airborne) {
    icd->bounces++;
    if (icd->bounces < item_bounces_at_rest) {
      // Each bounce turns the speed round and halves it: landing at 0.3 sends the item up at
      // -0.15.
      v = v * -0.5f;
    } else {
      item->facing.x = 0.0f;
      v = 0.0f;
    }
    item->facing.y = v;
    // A bounce too small to matter ends the movement early. The final landing, with v already 0,
    // passes through here as well.
    if (fabs((double)v) < 0.0001) {
      item->facing.y = 0.0f;
      icd->bounces = item_bounces_at_rest;
      item->facing.x = 0.0f;
    }
  } else if (!was_airborne && !airborne) {
    item->facing.y = 0.0f;
    icd->bounces = item_bounces_at_rest;
    item->facing.x = 0.0f;
  }
}

void item_step_in_world(unit *item, item_custom_data *icd, const item_definition_data *row) {
  if (icd->bounces <= 4) item_physics(item, icd);
  if (!icd->never_decay) {
    // Counting starts at placement, so time in the air is included. Items that place a block have
    // their own lifetime.
    icd->on_ground_count++;
    const int32_t lifetime = row->block_class != -1 ? item_block_world_lifetime : item_world_lifetime;
    // The record is still written after this call, here and in process_items, so item_delete must
    // leave it valid until the step is over.
    if (icd->on_ground_count >= lifetime) item_delete(item);
  }
  if (icd->spawn_life > 0) icd->spawn_life--;
}

// A unit on the active list that does not belong there: reported and taken off, so that the
// rest of the list (and every later step) is processed as usual.
void item_drop_bad_active(unit *item) {
  unit *prev = item->type_previous, *next = item->type_next;
  // Only the real head may move item_active_list; a unit with no predecessor that is not the head
  // leaves the list start alone.
  if (prev)
    prev->type_next = next;
  else if (item_active_list == item)
    item_active_list = next;
  if (next) next->type_previous = prev;
  num_active_items--;
  item->type_previous = item->type_next = nullptr;
  // Only a live item goes to the inactive list. A unit of another type, or one being deleted,
  // stays off both lists.
  if (item->unit_type == unit_type_item && !(item->flags & unit_flag_delete)) item_add_inactive_list(item);
}

}  // namespace

void process_items() {
  unit *item = item_active_list;
  while (item) {
    // Read before any work, because a deletion or item_drop_bad_active can unlink the item and
    // clear its links.
    unit *next = item->type_next;
    const bool listed = (item->flags & unit_flag_active_list) != 0 && !(item->flags & unit_flag_delete);
    if (!KVT_ASSERT_TEXT(listed && item->unit_type == unit_type_item, "item->flags & unit_flag_active_list")) {
      item_drop_bad_active(item);
      item = next;
      continue;
    }
    item_custom_data *icd = item_get_custom_data(item);
    const item_definition_data *row = item_class_row(item->unit_class);
    if (icd->in_world && row) item_step_in_world(item, icd, row);
    // This also runs for active items outside the world. Only positive values count down, so -1
    // stays until something resets it.
    if (icd->cooldown_ticks > 0) icd->cooldown_ticks--;
    item = next;
  }
}

// ---- the dropped-item list ----------------------------------------------------------------------

void item_mark_player_dropped(unit *player, uint32_t item_id, int32_t slot) {
  unit *item = item_from_id(item_id);
  item_custom_data *icd = item ? item_get_custom_data(item) : nullptr;
  if (!icd || !KVT_ASSERT(player)) return;
  icd->item_flags |= item_flag_player_dropped;
  icd->original_slot = slot;
  // The value returned by player_add_dropped_item becomes the link that
  // items_retrieve_player_dropped follows, with invalid_id ending the chain.
  icd->next_dropped = player_add_dropped_item(player, item_id);
  icd->dropper_id = player->id;
}

uint32_t item_get_dropped_next(uint32_t item_id) {
  unit *item = item_from_id(item_id);
  const item_custom_data *icd = item ? item_get_custom_data(item) : nullptr;
  return icd ? icd->next_dropped : invalid_id;
}

void item_set_dropped_next(uint32_t item_id, uint32_t next_id) {
  unit *item = item_from_id(item_id);
  item_custom_data *icd = item ? item_get_custom_data(item) : nullptr;
  if (icd) icd->next_dropped = next_id;
}

// Every lost item is put at the same point, and item_throw then scatters them. The position is not
// tested for solid tiles, so the caller must pass an open one. Links and dropped flags stay as
// they are, so the list can be walked again.
void items_retrieve_player_dropped(const vector2d *position) {
  unit *player = item_current_player();
  if (!KVT_ASSERT_TEXT(player, "player") || !KVT_ASSERT(position)) return;
  uint32_t id = player_get_dropped_item_head(player);
  // A list can never be longer than the unit table: a longer walk has met a cycle.
  for (int32_t hops = 0; id != invalid_id; hops++) {
    if (!KVT_ASSERT_TEXT(hops < max_units, "hops < max_units")) return;
    unit *item = item_from_id(id);
    item_custom_data *icd = item ? item_get_custom_data(item) : nullptr;
    // A broken link ends the walk; items before it have already been moved.
    if (!icd) return;
    if (!KVT_ASSERT_TEXT(icd->item_flags & item_flag_player_dropped, "icd->item_flags & item_flag_player_dropped"))
      return;
    // Removal must come before the position and world are overwritten, while the unit still
    // carries the place where the dungeon holds it. Items put aside by item_attempt_reset_delete
    // have in_world 0 and skip it.
    if (icd->in_world)
      dungeon_remove_unit(item);
    else
      icd->in_world = 1;
    item->position = *position;
    unit_set_collision_box(item);
    // Set directly, since item_change_worlds refuses an item whose in_world is already set.
    item->world_id = world_main;
    dungeon_place_unit(item);
    icd->on_ground_count = 0;
    icd->bounces = 0;
    icd->spawn_life = item_spawn_life;
    item_throw(item);
    id = icd->next_dropped;
  }
}

// ---- a new world under the character ------------------------------------------------------------

void item_new_world(unit *item, const vector2d *player_position) {
  item_custom_data *icd = item_get_custom_data(item);
  if (!icd || !KVT_ASSERT(player_position)) return;
  // An item already on the delete list is freed with the old world; moving it would leave a
  // freed unit on a tile.
  if (item->flags & unit_flag_delete) return;
  // Ordinary items lying in the old world are deleted, while those in bags or other containers are
  // left untouched. Only items the player lost go on to the new world.
  if (!(icd->item_flags & item_flag_player_dropped)) {
    if (icd->in_world) item_delete(item);
    return;
  }
  if (!KVT_ASSERT_TEXT(icd->in_world, "icd->in_world")) return;
  dungeon_unit_transfer_worlds(item, player_position, world_main);
  // The counters restart so that a moved item gets its full lifetime, and its physics runs again
  // even if it had come to rest.
  icd->on_ground_count = 0;
  icd->bounces = 0;
  icd->spawn_life = item_spawn_life;
  item_throw(item);
}
