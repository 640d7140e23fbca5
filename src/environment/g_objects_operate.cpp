// World objects: the operate handlers (generic use, chests, doors, veins, piles, spawners, seed
// bags, rune stones, story stands) and the door and torch predicates.
#include <cmath>

#include "core/ec_assert.h"
#include "core/ec_random.h"
#include "environment/environment_defs.h"
#include "environment/objects_local.h"
#include "generated/kvt_ids.h"
#include "items/g_items.h"
#include "items/g_items_affix.h"
#include "items/g_items_create.h"
#include "items/g_items_pickup.h"
#include "items/g_items_world.h"
#include "items/g_treasure.h"
#include "items/item_defs.h"
#include "player/g_player.h"
#include "player/g_player_inventory.h"
#include "player/g_player_needs.h"
#include "player/g_player_survival.h"
#include "sound/ec_fmod.h"
#include "units/g_collision.h"
#include "units/g_game_globals.h"
#include "world/g_dungeon.h"
#include "world/g_dungeon_query.h"

namespace {

constexpr int32_t message_inventory_full = 138;
constexpr int32_t gold_item_class = item_class_currency_0;
constexpr int32_t random_seed_item_class = item_class_misc_512;

// The row of an operable object of the given classes; null (asserted) otherwise.
const object_definition_data *operable_row(const unit *object, int32_t first, int32_t last, bool need_operate) {
  // KVT_ASSERT passes its condition on, so a failed check also leaves the function. Validity comes
  // first because unit_class is used below as a table index.
  if (!KVT_ASSERT(object_is_valid(object))) return nullptr;
  if (!KVT_ASSERT(object->unit_class >= first && object->unit_class <= last)) return nullptr;
  const object_definition_data &row = object_definitions[object->unit_class];
  if (need_operate && !KVT_ASSERT(row.can_operate)) return nullptr;
  // The row lies in the definition table and not in the object, so handlers may still read its
  // use_sound after object_delete.
  return &row;
}

// Levels below 4 become 3, including the -1 that item_get_drop_ilevel can give. The chests
// therefore need no test for -1, unlike the veins, gold piles and rune stones.
int32_t chest_level(uint32_t world_id, int32_t row) {
  int32_t level = item_get_drop_ilevel(world_id, row);
  if (level < 4) level = 3;
  return level;
}

// Each zone is 320 rows deep, so row 700 is zone 2 and gives table 18. Rows outside zones 1 to 5
// use table 4. The later tests override the earlier ones: a raised difficulty replaces the zone's
// table, and world 2 replaces both.
int32_t chest_table(uint32_t world_id, int32_t row) {
  constexpr int32_t by_zone[6] = {4, 11, 18, 24, 28, 64};
  const int32_t zone = row / 320;
  int32_t table = zone >= 1 && zone <= 5 ? by_zone[zone] : 4;
  if (game_globals.difficulty > 0) table = 64;
  if (world_id == 2) table = 81;
  return table;
}

// An invalid id is skipped quietly, so handlers can pass the result of a create call straight in.
void place_item_at(uint32_t item, const unit *object) {
  if (item != invalid_id) item_place_in_dungeon(item, &object->position, false);
}

// Ends a chest: the opened chest when asked, then the closed one goes.
void finish_chest(unit *object, const object_definition_data &row, bool replace) {
  // The replacement is spawned from the closed chest, so this has to happen before the delete.
  if (replace && row.replace != -1) spawn_object_replacement(object);
  object_delete(object);
}

// Expects the caller to have checked for inventory space. The seed result is written only on
// success; on failure nothing has been given and the object can stay in place.
bool give_interact_item(unit *object, const object_definition_data &row, int32_t rank, bool *seed) {
  const uint32_t item = item_new(object->world_id, row.interact_item, 3, rank, 1, 0);
  if (!KVT_ASSERT(item != invalid_id)) return false;
  player_add_inventory_item(item, false, false);
  *seed = item_class_is_seed(row.interact_item);
  // Seeds earn 50 experience, or 56 with skill bit 0x10. The bit is read only when there is a
  // player.
  if (*seed) player_gain_survival_exp(objects_player() && (player_get_survival_flags(2) & 0x10) ? 56 : 50);
  object_try_extra(object->world_id, object->unit_class);
  channel_play((uint32_t)item_get_inv_sound(item), 0.75f);
  return true;
}

}  // namespace

// Gives the row's interact_item straight to the inventory and then swaps or removes the object.
// Space is checked before anything changes, so a full inventory neither wakes the player nor uses
// up the object.
void operate_object(unit *object) {
  if (!KVT_ASSERT(object_is_valid(object))) return;
  const object_definition_data &row = object_definitions[object->unit_class];
  if (!KVT_ASSERT(row.can_operate) || !KVT_ASSERT(row.interact_item != -1)) return;
  const int32_t rank = player_get_survival_rank();
  if (!player_has_inventory_space(row.interact_item, 1)) {
    objects_error(message_inventory_full);
    return;
  }
  player_end_sleep();
  bool restore = false;
  // The flags are saved now because the mound is restored after the object has been deleted.
  const uint32_t before = object_ocd(object)->object_flags;
  if (!give_interact_item(object, row, rank, &restore)) return;
  // Until here restore says whether the item was a seed. With a replacement in the row it is
  // overwritten, so the mound comes back only if the spawn failed.
  if (row.replace != -1) restore = !spawn_object_replacement(object);
  object_delete(object);
  if (restore) objects_mound_restore(object, before, false);
}

// Rolls for bonus copies, taking 100 off the percentage each round. A seed with extra_percent 130
// and the skill bit starts at 145: the first round always succeeds, and the second has a 45
// percent chance.
void object_try_extra(uint32_t world_id, int32_t object_class) {
  if (!KVT_ASSERT(object_definitions && object_class >= 0 && object_class < num_object_definitions)) return;
  const object_definition_data &row = object_definitions[object_class];
  if (row.interact_item == -1) return;
  int32_t percent = row.extra_percent;
  if (item_class_is_seed(row.interact_item) && objects_player() && (player_get_survival_flags(2) & 0x1000))
    percent += 15;
  for (; percent > 0; percent -= 100) {
    const int32_t rank = player_get_survival_rank();
    // Space is tested every round because an earlier bonus may have filled the inventory. A round
    // without space is lost, but the loop still counts down.
    if (!player_has_inventory_space(row.interact_item, 1)) continue;
    if (KVT_RAND() % 100 >= percent) continue;
    const uint32_t item = item_new(world_id, row.interact_item, 3, rank, 1, 0);
    if (!KVT_ASSERT(item != invalid_id)) return;
    player_add_inventory_item(item, false, false);
  }
}

// Drops two or three items, each rolled on its own: 40 percent are gold and the rest come from the
// table for the chest's depth.
void operate_chest(unit *object, bool replace) {
  const object_definition_data *row = operable_row(object, 74, 74, true);
  if (!row) return;
  channel_play((uint32_t)row->use_sound, 1.0f);
  const int32_t n = KVT_RAND() % 2 + 2;
  for (int32_t i = 0; i < n; i++) {
    const int32_t y = (int32_t)floorf(object->position.y);
    int32_t item_class = gold_item_class;
    if (KVT_RAND() % 100 >= 40) item_class = treasure_pick(object->world_id, chest_table(object->world_id, y));
    // A table without an item skips that item: the chest still opens, so loot already placed is
    // never left beside a chest that could be opened again.
    if (!KVT_ASSERT(item_class != -1)) continue;
    const int32_t level = chest_level(object->world_id, y);
    place_item_at(item_create(object->world_id, item_class, level, player_get_survival_rank(), y), object);
  }
  finish_chest(object, *row, replace);
}

// Works like operate_chest but without the gold roll, and with tables and levels of its own.
void operate_rare_chest(unit *object, bool replace) {
  const object_definition_data *row = operable_row(object, 76, 76, true);
  if (!row) return;
  channel_play((uint32_t)row->use_sound, 1.0f);
  const int32_t n = KVT_RAND() % 2 + 2;
  for (int32_t i = 0; i < n; i++) {
    const int32_t y = (int32_t)floorf(object->position.y);
    // World 2 has its own table; elsewhere row 320 still counts as shallow and row 321 does not.
    const int32_t table = object->world_id == 2 ? 82 : (y <= 320 ? 5 : 13);
    const int32_t item_class = treasure_pick(object->world_id, table);
    if (!KVT_ASSERT(item_class != -1)) continue;
    int32_t level = chest_level(object->world_id, y);
    level += KVT_RAND() % 5;
    // The bonus adds 0 to 4 levels, so a level of 98 could reach 102 without this cap.
    if (level > 100) level = 100;
    place_item_at(item_create(object->world_id, item_class, level, player_get_survival_rank(), y), object);
  }
  finish_chest(object, *row, replace);
}

void operate_runeword_chest(unit *object, bool replace) {
  const object_definition_data *row = operable_row(object, 106, 106, true);
  if (!row) return;
  channel_play((uint32_t)row->use_sound, 1.0f);
  // One level serves all three items, since it depends only on the chest's position.
  const int32_t level = chest_level(object->world_id, (int32_t)floorf(object->position.y));
  for (int32_t i = 0; i < 3; i++) {
    int32_t item_class = -1;
    // Table 74 is a zero-based index, so at least 75 definitions must be loaded. If they are not,
    // the chest still opens, without items.
    if (KVT_ASSERT(num_treasure_definitions >= 75)) item_class = treasure_pick(object->world_id, 74);
    if (item_class == -1) continue;
    place_item_at(item_create(object->world_id, item_class, level, 0, -1), object);
  }
  finish_chest(object, *row, replace);
}

// Accepts null, and covers the open doors as well as the closed ones.
bool object_is_door(const unit *object) {
  return object && object->unit_type == unit_type_object && object->unit_class >= 78 && object->unit_class <= 83;
}

bool object_class_is_closed_door(int32_t object_class) {
  if (!KVT_ASSERT(object_class >= 0 && object_class < num_object_types)) return false;
  // The even classes are closed doors; 79, 81 and 83 are the open ones.
  return object_class == 78 || object_class == 80 || object_class == 82;
}

// Tests whether the space the closed door would fill holds a unit. The position is the bottom
// centre, so a door at (10.5, 20) with height 3 checks x from 10.05 to 10.95 and y from 17 to 20.
// The door's own id is passed along so that it does not block itself.
bool door_can_close(unit *object) {
  if (!KVT_ASSERT(object_is_valid(object))) return false;
  const int32_t c = object->unit_class;
  if (!KVT_ASSERT(c == 79 || c == 81 || c == 83)) return false;
  const box area{object->position.x - 0.45f, object->position.y - object->height, object->position.x + 0.45f,
                 object->position.y};
  collision_result cr{};
  dungeon_aabb_collide_with_units(object->world_id, &area, 127, object->id, &cr, false);
  return cr.result == 0;
}

void operate_door(unit *object) {
  const object_definition_data *row = operable_row(object, 78, 83, true);
  if (!row) return;
  const bool closed = object_class_is_closed_door(object->unit_class);
  // An open door with a unit in the way stays open, without a sound or a message.
  if (!closed && !door_can_close(object)) return;
  channel_play((uint32_t)row->use_sound, 1.0f);
  // A tile is 8 pixels high, so a pixel_height of 24 gives 3 rows of collision.
  const int32_t h = row->pixel_height / 8;
  // The mask wraps x round the world's width, which works only while irlg_width is a power of two.
  const int32_t x = (int32_t)floorf(object->position.x) & (irlg_width - 1), y = (int32_t)floorf(object->position.y);
  // Opening clears the collision before the replacement is spawned, and closing adds it
  // afterwards. The spawn thus runs with the doorway free of this door's collision in both
  // directions.
  if (closed) dungeon_remove_door_collision(object->world_id, x, y, h);
  if (row->replace != -1) spawn_object_replacement(object);
  if (!closed) dungeon_place_door_collision(object->world_id, x, y, h);
  object_delete(object);
}

// Class 1 lies between these numbers but is not counted as a torch.
bool object_is_torch(const unit *object) {
  return object && object->unit_type == unit_type_object &&
         (object->unit_class == 0 || object->unit_class == 2 || object->unit_class == 3);
}

// Changes the torch in place, so it keeps its id and position. Width and height have to be copied
// from the new row, since they are stored in the unit itself.
void object_change_torch_type(unit *object, int32_t new_class) {
  if (!KVT_ASSERT(object_is_torch(object)) || !KVT_ASSERT(new_class >= 0 && new_class < num_object_definitions)) return;
  object->unit_class = new_class;
  object->forces.x = 1.0f;
  object->width = object_definitions[new_class].world_width;
  object->height = object_definitions[new_class].world_height;
  if (object_definitions[new_class].animates) set_object_animation(object);
}

void operate_crystal_vein(unit *object) {
  const object_definition_data *row = operable_row(object, 97, 99, true);
  if (!row) return;
  channel_play((uint32_t)row->use_sound, 1.0f);
  const int32_t y = (int32_t)floorf(object->position.y);
  // The position in families selects the row of shards, and the vein's class selects the column.
  // Family 239 with class 98 is row 2, column 1, which gives 241.
  constexpr int32_t families[4] = {229, 234, 239, 244};
  constexpr int32_t shards[5][3] = {
      {230, 231, 232}, {235, 236, 237}, {240, 241, 242}, {245, 246, 247}, {390, 391, 392}};
  const int32_t family = item_ore_class_for_depth(object->world_id, y);
  // A family that is not in the list keeps 4, the last row of shards.
  int32_t f = 4;
  for (int32_t i = 0; i < 4; i++)
    if (families[i] == family) f = i;
  const int32_t level = item_get_drop_ilevel(object->world_id, y);
  // Leaving here keeps the vein in the world, although its sound has already played.
  if (!KVT_ASSERT(level != -1)) return;
  place_item_at(item_create(object->world_id, shards[f][object->unit_class - 97], level, player_get_survival_rank(), y),
                object);
  object_delete(object);
}

void operate_gold_pile(unit *object) {
  const object_definition_data *row = operable_row(object, 100, 101, true);
  if (!row) return;
  channel_play((uint32_t)row->use_sound, 1.0f);
  const int32_t level = item_get_drop_ilevel(object->world_id, (int32_t)floorf(object->position.y));
  if (!KVT_ASSERT(level != -1)) return;
  // Class 100 is the larger pile, with five drops against three.
  const int32_t n = object->unit_class == 100 ? 5 : 3;
  for (int32_t i = 0; i < n; i++) place_item_at(item_create(object->world_id, gold_item_class, level, 0, -1), object);
  object_delete(object);
}

// The item goes into the world and not the inventory, so no space check is needed. It is created
// before the object is deleted, so a failed creation leaves the object in place.
void operate_object_spawn_item(unit *object) {
  const object_definition_data *row = operable_row(object, 102, 102, true);
  if (!row) return;
  const uint32_t item = item_new(object->world_id, row->interact_item, 3, player_get_survival_rank(), 1, 0);
  if (!KVT_ASSERT(item != invalid_id)) return;
  place_item_at(item, object);
  object_delete(object);
  channel_play((uint32_t)row->use_sound, 1.0f);
}

void operate_seed_bag(unit *object) {
  const object_definition_data *row = operable_row(object, 103, 103, true);
  if (!row) return;
  // Gives 2 to 4 seeds.
  const int32_t n = KVT_RAND() % 3 + 2;
  const int32_t rank = player_get_survival_rank();
  for (int32_t i = 0; i < n; i++)
    place_item_at(item_new(object->world_id, random_seed_item_class, 3, rank, 1, 0), object);
  object_delete(object);
  channel_play((uint32_t)row->use_sound, 1.0f);
}

// The flag chooses between tables 35 and 31; the dispatch sets it for class 104 and clears it for
// 105. The level and the item are both checked before the delete, so a failure leaves the stone
// standing.
void operate_rune_stone(unit *object, bool high) {
  const object_definition_data *row = operable_row(object, 104, 105, true);
  if (!row) return;
  channel_play((uint32_t)row->use_sound, 1.0f);
  const int32_t level = item_get_drop_ilevel(object->world_id, (int32_t)floorf(object->position.y));
  if (!KVT_ASSERT(level != -1)) return;
  const int32_t item_class = treasure_pick(object->world_id, high ? 35 : 31);
  if (!KVT_ASSERT(item_class != -1)) return;
  place_item_at(item_create(object->world_id, item_class, level, 0, -1), object);
  object_delete(object);
}

// Takes an id instead of a pointer, so the stand is looked up and its class checked on each call.
// Pages run from 1 to 13, and a value outside that range leaves the stored page as it was.
void object_story_stand_set_page(uint32_t object_id, int32_t page) {
  unit *object = object_id == invalid_id ? nullptr : unit_from_id(object_id);
  if (!KVT_ASSERT(object_is_valid(object) && object->unit_class == object_type_story_stand)) return;
  if (!KVT_ASSERT(page >= 1 && page <= 13)) return;
  object_ocd(object)->story_page = page;
}
