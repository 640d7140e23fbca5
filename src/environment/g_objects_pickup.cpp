// World objects: using an object (the class dispatch), the crop and mound tests, fertilising a
// mound, and picking objects up into the current client's inventory.
#include <cmath>
#include <cstdlib>

#include "core/ec_assert.h"
#include "core/ec_random.h"
#include "environment/environment_defs.h"
#include "environment/objects_local.h"
#include "game/g_quests.h"
#include "generated/kvt_ids.h"
#include "items/g_items.h"
#include "items/g_items_create.h"
#include "items/g_items_pickup.h"
#include "items/g_items_world.h"
#include "player/g_player.h"
#include "player/g_player_inventory.h"
#include "player/g_player_needs.h"
#include "player/g_player_porting.h"
#include "player/g_player_stats.h"
#include "player/g_player_survival.h"
#include "sound/ec_fmod.h"
#include "ui/g_ui_recipes.h"
#include "ui/g_ui_storage.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"
#include "vfx/g_effects.h"
#include "world/g_dungeon.h"
#include "world/g_dungeon_query.h"

namespace {

constexpr int32_t message_inventory_full = 138;
constexpr int32_t message_mound_refused = 3374;
constexpr int32_t message_not_allowed = 3373;
// Cleared when a pickup fails for lack of space, so that a held button does not repeat the
// attempt.
constexpr uint16_t key_flag_right_button = 0x40;

bool is_crystal_plant(int32_t c) { return (c >= 113 && c <= 115) || c == 129 || c == 130; }

// The position is the object's bottom and y grows downwards, so subtracting the height gives its
// top.
void floating_number_at_top(const unit *object, int32_t type) {
  floating_damage_number(object->world_id, vector2d{object->position.x, object->position.y - object->height}, type,
                         0xFF00FF00u, 0);
}

// Adds the rewards that come on top of the crop already given by general_pick_up. The result is
// always true, which marks the mound for restoring.
bool harvest_crop(unit *object, const object_definition_data &row, int32_t rank, uint32_t skills) {
  const int32_t k = skills & 0x10 ? 31 : 25;
  // Rank adds a percentage in whole numbers: with rank 40, 25 becomes 35 and 31 becomes 43.
  player_gain_survival_exp(k + k * rank / 100);
  if (skills & 0x1) {
    const int32_t r = KVT_RAND();
    if (r % 100 < 10 && player_has_inventory_space(row.pickup_item, 1)) {
      const uint32_t extra = item_new(object->world_id, row.pickup_item, 3, rank, 1, 0);
      if (extra != invalid_id) player_add_inventory_item(extra, false, false);
      floating_number_at_top(object, 6);
    }
  }
  if (skills & 0x8) {
    const int32_t r = kvt_rand();
    // A 2 percent chance. The season item is dropped in the world, so it needs no inventory space,
    // unlike the extra crop above.
    if (r % 1000 < 20 && row.season_item != -1) {
      // Entry 457 is not created as it stands but is exchanged for the health potion class of item
      // level 1.
      const int32_t season_class = row.season_item == 457 ? item_health_potion_class_for_ilevel(1) : row.season_item;
      const uint32_t item = item_create(object->world_id, season_class, 1, rank, -1);
      if (item != invalid_id) item_place_in_dungeon(item, &object->position, false);
      floating_damage_number(object->world_id, object->position, 17, 0xFF00FF00u, 0);
    }
  }
  return true;
}

void harvest_ore(unit *object, const object_definition_data &row, int32_t rank, uint32_t skills) {
  // The value is dropped, but the call still draws from the generator, so removing it would shift
  // the rolls that follow.
  KVT_RAND();
  const int32_t k = skills & 0x10 ? 31 : 25;
  // The loop body runs once for certain. The chance then falls to 50, or 60 with the skill bit,
  // for a second round, and after that it is negative and the loop ends. With the item from
  // general_pick_up, that makes two or three ores if there is space.
  int32_t chance = skills & 0x1 ? 160 : 150;
  for (;;) {
    player_gain_survival_exp(k + k * rank / 100);
    if (player_has_inventory_space(row.pickup_item, 1)) {
      const uint32_t item = item_new(object->world_id, row.pickup_item, 3, 0, 1, 0);
      if (item != invalid_id) player_add_inventory_item(item, false, false);
    }
    chance -= 100;
    if (KVT_RAND() % 100 >= chance) break;
  }
}

// Turns an object into its pickup_item, pays out the harvest rewards and then clears the object
// from the world. The space check comes before all of this, so a full inventory leaves the object
// untouched.
void general_pick_up(unit *object, unit *player) {
  const object_definition_data &row = object_definitions[object->unit_class];
  if (!KVT_ASSERT(row.pickup_item != -1)) return;
  const int32_t rank = player_get_survival_rank();
  if (!player_has_inventory_space(row.pickup_item, 1)) {
    objects_error(message_inventory_full);
    if (game_globals.client) game_globals.client->key_flags &= (uint16_t)~key_flag_right_button;
    return;
  }
  const uint32_t skills = game_globals.client ? player_get_survival_flags(2) : 0;
  ocd *d = object_ocd(object);
  // The homestone's id, aura flag and buff are cleared while the object still exists.
  if (object->unit_class == object_class_homestone) {
    player_all_clear_homestone_id();
    d->object_flags &= ~homestone_aura;
    objects_remove_aura_buff();
  }
  const uint32_t item = item_new(object->world_id, row.pickup_item, 3, rank, 1, 0);
  if (!KVT_ASSERT(item != invalid_id)) return;
  player_end_sleep();
  player_add_inventory_item(item, false, false);
  quest_check_item_pickup(row.pickup_item);
  channel_play((uint32_t)item_get_inv_sound(item), 0.75f);
  bool harvest = false;
  if (item_class_is_crop(row.pickup_item)) harvest = harvest_crop(object, row, rank, skills);
  if (item_class_is_any_mushroom(row.pickup_item)) {
    player_gain_survival_exp(10);
    if (skills & 0x2000000) {
      const int32_t r = kvt_rand();
      if (r % 100 < 10 && player_has_inventory_space(row.pickup_item, 1)) {
        const uint32_t extra = item_new(object->world_id, row.pickup_item, 3, rank, 1, 0);
        if (extra != invalid_id) player_add_inventory_item(extra, false, false);
        floating_number_at_top(object, 16);
      }
    }
    // A mushroom counts as a harvest only when it grew on a mound with this flag; elsewhere no
    // mound needs restoring.
    if (d->object_flags & mound_108) harvest = true;
  }
  if (item_class_is_ore(row.pickup_item)) {
    harvest_ore(object, row, rank, skills);
    harvest = true;
  }
  bool restore = harvest;
  // Doors skip the replacement, because their replace entry is the other door state used by
  // operate_door. Only closed doors have collision to remove.
  if (object_is_door(object)) {
    if (object_class_is_closed_door(object->unit_class))
      dungeon_remove_door_collision(object->world_id, (int32_t)floorf(object->position.x) & (irlg_width - 1),
                                    (int32_t)floorf(object->position.y), row.pixel_height / 8);
  } else {
    if (object->unit_class == object_type_platform) platform_remove(object);
    // A successful replacement takes the place of the mound, so it cancels the restore even after
    // a harvest.
    if (row.replace != -1) restore = !spawn_object_replacement(object);
  }
  // The flags record which mound was underneath, so they are read before the object goes.
  const uint32_t flags = d->object_flags;
  if (restore) objects_mound_restore(object, flags, true);
  object_delete(object);
  (void)player;
}

bool controller_active() { return game_globals.client && game_globals.client->controller_id >= 0; }

}  // namespace

// Covers more than crops: crystal plants, ore and mushrooms on a mound with mound_108 also pass,
// and so must face the mound test. An object still being placed does not.
bool object_is_crop(unit *object) {
  if (!object_is_valid(object) || objects_placing_id() == object->id) return false;
  if (is_crystal_plant(object->unit_class)) return true;
  const object_definition_data &row = object_definitions[object->unit_class];
  if (row.pickup_item == -1) return false;
  if (item_class_is_ore(row.pickup_item)) return true;
  if (item_class_is_any_mushroom(row.pickup_item) && (object_ocd(object)->object_flags & mound_108)) return true;
  return item_class_is_crop(row.pickup_item);
}

// Translates the mound flag into the mound's class and asks whether the player may use that class.
// If several flags are set, the first in this order decides. An object without a mound flag is
// allowed.
bool object_test_mound_interact(unit *object, bool show_message) {
  const ocd *d = object_is_valid(object) ? object_ocd(object) : nullptr;
  if (!KVT_ASSERT(d)) return false;
  int32_t mound = -1;
  if (d->object_flags & mound_108)
    mound = 108;
  else if (d->object_flags & mound_153)
    mound = 153;
  else if (d->object_flags & mound_152)
    mound = 152;
  else if (d->object_flags & mound_72)
    mound = 72;
  else if (d->object_flags & mound_73)
    mound = 73;
  if (mound < 0) return true;
  // A message id of -1 makes the test silent.
  return player_can_interact_object(mound, show_message ? message_mound_refused : -1);
}

void object_fertilize_mound(uint32_t mound_id, int32_t) {
  unit *mound = mound_id == invalid_id ? nullptr : unit_from_id(mound_id);
  // A mound already marked for deletion is refused, so it cannot be fertilised twice.
  if (!KVT_ASSERT(object_is_valid(mound) && mound->unit_class == object_type_dirt_mound &&
                  !(mound->flags & unit_flag_delete)))
    return;
  const uint32_t id = object_create(mound->world_id, &mound->position, object_type_fertile_mound, 0);
  unit *fertile = id == invalid_id ? nullptr : unit_from_id(id);
  // The new mound takes over the old one's forces, so this copy has to come before the delete.
  if (fertile) fertile->forces = mound->forces;
  object_delete(mound);
}

// Sorts out the cases where a pickup is refused, becomes a use or gives no item, and sends the
// rest to general_pick_up.
void object_pick_up(unit *object, bool shift) {
  if (!KVT_ASSERT(object_is_valid(object)) || (object->flags & unit_flag_delete)) return;
  const object_definition_data &row = object_definitions[object->unit_class];
  const int32_t c = object->unit_class;
  if (!row.can_pickup) {
    if (object_is_door(object)) object_interact(object);
    return;
  }
  if (object_is_crop(object) && !object_test_mound_interact(object, true)) return;
  if (objects_placing_id() == object->id) return;
  // Without shift, such an object stays where it is; doors and class 127 are used instead.
  if (!shift && row.shift_pickup) {
    if (object_is_door(object) || c == 127) object_interact(object);
    return;
  }
  unit *player = objects_player();
  if (!KVT_ASSERT(player)) return;
  // Matches the shift rule that popup_hints applies for controllers.
  if ((c <= 3 || c == 133) && !shift && controller_active()) return;
  if (c == 43 || c == 45 || c == 47) {
    ui_unlock_recipes(player, game_style == 3 || game_style == 4 ? 155 : 114, false);
  } else if (c == 127) {
    // The refrigerator window is closed before its object is picked up.
    ui_refrigerator_close();
  } else if (is_crystal_plant(c)) {
    pick_crystal_plant(object);
    return;
  } else if (c == 118 || c == 119 || c == 120 || c == 121 || c == 132 || c == 134 || c == 159 || c == 160) {
    // These classes are checked under their own number, and not through a mound.
    if (!player_can_interact_object(c, message_not_allowed)) return;
  } else if (c == 133) {
    channel_play(sound_footstep_stone, 0.75f);
    object_delete(object);
    return;
  } else if (c == object_type_big_platform) {
    // The platform is unregistered before the delete, and no item is given.
    channel_play(sound_ui_open, 0.75f);
    platform_remove(object);
    object_delete(object);
    return;
  }
  general_pick_up(object, player);
}

// Unlike general_pick_up, a full inventory does not stop the harvest: the shard is dropped at the
// plant instead.
void pick_crystal_plant(unit *object) {
  if (!KVT_ASSERT(object_is_valid(object) && is_crystal_plant(object->unit_class))) return;
  const object_definition_data &row = object_definitions[object->unit_class];
  if (!player_can_interact_object(object->unit_class, message_not_allowed)) return;
  channel_play((uint32_t)row.use_sound, 1.0f);
  player_gain_survival_exp(objects_player() && (player_get_survival_flags(2) & 0x10) ? 31 : 25);
  // The shard depends on both the plant's class and its stored object_param.
  const int32_t shard = crystal_shard_class(object_ocd(object)->object_param, object->unit_class);
  if (!KVT_ASSERT(shard != -1) || !KVT_ASSERT(object->level >= 1 && object->level <= 100)) return;
  const uint32_t item = item_create(object->world_id, shard, object->level, 0, -1);
  if (item != invalid_id) {
    if (player_has_inventory_space(shard, 1)) {
      player_end_sleep();
      player_add_inventory_item(item, false, false);
      channel_play((uint32_t)item_get_inv_sound(item), 0.75f);
    } else {
      item_place_in_dungeon(item, &object->position, false);
    }
  }
  // Saved before the delete, since the restore afterwards needs to know which mound was there.
  const uint32_t flags = object_ocd(object)->object_flags;
  object_delete(object);
  objects_mound_restore(object, flags, false);
}
