// Operating an item from a container: ranking an ancient, converting a special item, cashing in
// crystal shards, fertilizing and planting into dirt mounds, reading a scroll and opening an item
// into its product with a chance of extras; the cooldown queries of usable uniques.
#include <cmath>

#include "core/ec_assert.h"
#include "environment/g_environment.h"
#include "environment/g_objects.h"
#include "game/g_quests.h"
#include "generated/kvt_ids.h"
#include "items/g_items_ancient.h"
#include "items/g_items_create.h"
#include "items/g_items_enchant.h"
#include "items/g_items_read.h"
#include "items/g_items_stack.h"
#include "items/g_items_use.h"
#include "items/g_items_world.h"
#include "items/items_local.h"
#include "player/g_player.h"
#include "player/g_player_gold.h"
#include "player/g_player_inventory.h"
#include "player/g_player_quests.h"
#include "player/g_player_recipes.h"
#include "player/g_player_scrolls.h"
#include "player/g_player_stats.h"
#include "player/g_player_survival.h"
#include "sound/ec_fmod.h"
#include "ui/g_ui_cursor.h"
#include "ui/g_ui_messages.h"
#include "units/g_game_globals.h"
#include "vfx/g_effects.h"
#include "world/g_dungeon_query.h"

namespace {

// Using an item enters through item_operate, which tests the item's kind in a fixed order and
// hands it to one branch. The boolean passed back tells whether the item unit was deleted: after
// true the caller's pointer is dead, while false covers both a refusal and a stack that merely
// lost a unit. Planting goes through plant_seed, which picks a mound, lets item_plant swap it for
// a plant and then uses up one seed. Opening makes the product, then draws extras through
// item_try_extra, and use_one comes last because the earlier steps still read the item.
constexpr uint32_t colour_red = 0xFFFF0000, colour_white = 0xFFFFFFFF;
constexpr int32_t string_no_room = string_id_msg_inventory_full, string_rank_too_low = string_id_msg_seed_level;
constexpr uint32_t sound_shards = sound_equip, sound_event_currency = sound_buy;
constexpr int32_t object_dirt_mound = object_class_crop_plot, object_fertilized_mound = object_class_scarecrow_post,
                  object_mound_152 = object_class_object_152, object_mound_153 = object_class_object_153;
constexpr int32_t object_crystal_sprout = object_class_object_111, object_ore_sprout = object_class_object_116;
constexpr int32_t item_type_fertilizer = item_class_meat_49, item_type_planting_seed = item_class_meat_53;
constexpr int32_t item_type_krampus_eye = item_class_special_979, item_type_mogravain_hat = item_class_special_1017;
constexpr uint32_t planting_achievement = 11, planting_goal = 20;
constexpr int32_t world_columns = 512;
constexpr int32_t max_extra_percent = 1000;

// Survival perks of page 2.
constexpr uint32_t perk_second_planting = 0x200, perk_planting_exp = 0x800, perk_extra_seeds = 0x1000;

// Answers whether at least one bit of the mask is set, so a mask of several bits would pass on a
// single match.
bool has_perk(uint32_t bit) { return (player_get_survival_flags(2) & bit) != 0; }

// The item unit, its record and row of an id; false (reported) when one is missing.
bool parts_of(uint32_t item_id, unit **item, item_custom_data **icd, const item_definition_data **row) {
  *item = item_id != invalid_id ? item_from_id(item_id) : nullptr;
  // The null test runs first, so item_get_parts isn't reached without an item. After false, icd
  // and row may still be null and must not be read.
  return KVT_ASSERT_TEXT(*item, "item") && item_get_parts(*item, icd, row);
}

// One unit of the item used: a stack loses one (false), a last unit is deleted (true).
bool use_one(unit *item, item_custom_data *icd, const item_definition_data *row) {
  // Both tests matter: a class with stack_count 0 doesn't stack, whatever its record says. A stack
  // of 3 becomes 2 and stays; a stack of 1 falls through to the deletion.
  if (row->stack_count > 0 && icd->stack_count > 1) {
    icd->stack_count--;
    return false;
  }
  // From here on the item, its record and the caller's pointers to them must not be used.
  item_delete(item);
  return true;
}

// Tells the player why nothing happened; it changes no item, so callers return false right after
// it.
void refuse(int32_t string_id) {
  ui_message_add_id(string_id, colour_red, 0);
  channel_play(sound_ui_refuse, 1.0f);
}

void play_inv_sound(const item_definition_data *row) {
  // A negative inv_sound means the class has no sound, and the test also keeps it from turning
  // into a huge unsigned id.
  if (row->inv_sound >= 0) channel_play((uint32_t)row->inv_sound, 0.75f);
}

// A new product goes into the player's containers; one that finds no place there is dropped at
// the player's feet rather than left nowhere.
void give_product(unit *player, uint32_t product_id) {
  // The product must exist, since the lines below look it up without a null test; new_product's
  // check provides that.
  if (player_add_inventory_item(product_id, false, false)) return;
  // The product was created in the world passed to new_product, which can differ from the
  // player's. It has to change worlds before it is placed at the player's position.
  if (item_from_id(product_id)->world_id != player->world_id) item_change_worlds(product_id, player->world_id);
  // If the ground has no place either, the product is deleted, so no item is left without an owner
  // or a position.
  if (!item_place_in_dungeon(product_id, &player->position, false)) item_delete(item_from_id(product_id));
}

uint32_t new_product(uint32_t world_id, int32_t item_class) {
  const uint32_t id = item_new(world_id, item_class, 3, player_get_survival_rank(), 1, 0);
  // An id alone isn't enough: it must also lead to a unit, so callers can test for invalid_id and
  // then use the id directly.
  return id != invalid_id && item_from_id(id) ? id : invalid_id;
}

// The mound kinds a planting prefers, best first.
constexpr int32_t mound_preference[4] = {object_mound_153, object_mound_152, object_fertilized_mound,
                                         object_dirt_mound};

// The plant records the mound it replaced.
void set_mound(unit *plant, int32_t mound_class) {
  // Takes the mound's class rather than the mound, as the mound is about to be deleted. A class
  // not listed here leaves the flags unchanged.
  ocd *o = object_ocd(plant);
  if (!o) return;
  if (mound_class == object_dirt_mound) o->object_flags |= mound_72;
  if (mound_class == object_fertilized_mound) o->object_flags |= mound_73;
  if (mound_class == object_mound_152) {
    // Two bits are set at once, 0x40000 and 0x80000. The mound_153 case below sets 0x80000 and
    // 0x100000, so the shared bit 0x80000 alone can't tell the two kinds apart.
    o->object_flags |= 0xC0000;
    o->depth_offset = -1.0f;  // the mound value of a plant on this kind of mound
  }
  if (mound_class == object_mound_153) o->object_flags |= 0x180000;
}

bool plant_seed(unit *item, item_custom_data *icd, const item_definition_data *row) {
  // A slevel_req of 0 marks an item that isn't plantable, and item_plant insists on a value above
  // 0. This is also where an item with no operate_class and no other use ends up, silently.
  if (row->slevel_req == 0) return false;
  if (game_is_needs_style() && player_get_survival_rank() < row->slevel_req) {
    refuse(string_rank_too_low);
    return false;
  }
  int32_t mound_class = -1;
  // The first kind found nearby wins, whatever the distance: a mound_152 in reach is taken before
  // a closer plain dirt mound. The mound_class < 0 test stops later kinds from replacing it.
  for (int32_t c : mound_preference)
    if (mound_class < 0 && player_is_nearby_object(c)) mound_class = c;
  if (mound_class < 0) return false;
  const uint32_t mound_id = player_get_closest_nearby(mound_class);
  unit *mound = mound_id != invalid_id ? unit_from_id(mound_id) : nullptr;
  if (!KVT_ASSERT_TEXT(mound, "mound")) return false;
  // World and tile are copied now because item_plant deletes the mound, and the search for a
  // second mound below still needs them.
  const uint32_t world_id = mound->world_id;
  const int32_t x = (int32_t)std::floor(mound->position.x), y = (int32_t)std::floor(mound->position.y);
  item_plant(item->id, mound_id);
  // Draws 0 to 99 out of 1000 pass, a chance of one in ten.
  if (has_perk(perk_second_planting) && ITEM_DRAW_MOD(1000) <= 99) {
    // The neighbouring column wraps round the world's edge: from x = 0 the left one is (0 - 1 +
    // 512) % 512 = 511, and from x = 511 the right one is 0. Adding 512 first keeps the remainder
    // from going negative. The right side is tried only when the left has no mound.
    unit *second = dungeon_get_dirt_mound(world_id, (x - 1 + world_columns) % world_columns, y);
    if (!second) second = dungeon_get_dirt_mound(world_id, (x + 1) % world_columns, y);
    if (second) {
      unit *player = item_current_player();
      if (player && player->world_id == second->world_id)
        floating_damage_number(second->world_id, second->position, 15, invalid_id, 0);
      // The second plant costs no extra seed, as use_one runs once below, but it goes through
      // item_plant in full and so earns its own experience and achievement progress.
      item_plant(item->id, second->id);
    }
  }
  return use_one(item, icd, row);
}

}  // namespace

bool unique_item_can_operate(unit *item) {
  const item_custom_data *icd = item ? item_get_custom_data(item) : nullptr;
  const item_definition_data *row = icd ? item_get_definition(item) : nullptr;
  // Asking about an item that isn't a unique counts as a caller's mistake: it is reported and
  // answered with false.
  if (!KVT_ASSERT_TEXT(row, "item") || !KVT_ASSERT(row->unique_rarity != 0)) return false;
  // An unidentified unique can't be used even with its cooldown at 0.
  return icd->identified && icd->cooldown_ticks < 1;
}

void unique_item_set_cooldown(uint32_t item_id) {
  unit *item = item_id != invalid_id ? item_from_id(item_id) : nullptr;
  item_custom_data *icd = item ? item_get_custom_data(item) : nullptr;
  // Starts the cooldown at its full length; unique_item_can_operate then answers false until
  // cooldown_ticks is below 1 again.
  if (KVT_ASSERT_TEXT(icd, "item")) icd->cooldown_ticks = unique_get_max_cooldown(item);
}

bool item_can_operate(uint32_t item_id) {
  unit *item = nullptr;
  item_custom_data *icd = nullptr;
  const item_definition_data *row = nullptr;
  if (!parts_of(item_id, &item, &icd, &row)) return false;
  // Looks only at the item itself. Room, rank and nearby mounds aren't checked, so item_operate
  // can still refuse after true.
  return row->is_ancient || row->is_special || icd->crystal_shards > 0 || row->operate_class != -1 || row->is_scroll;
}

// Answers 0 when planting is possible, 1 for a survival rank too low, 2 for the wrong season, 3
// when can_use_item refuses, and invalid_id cast to int when the call itself was invalid. The
// first obstacle found decides the answer.
int32_t item_can_plant(uint32_t item_id) {
  unit *item = nullptr;
  item_custom_data *icd = nullptr;
  const item_definition_data *row = nullptr;
  unit *player = item_current_player();
  if (!parts_of(item_id, &item, &icd, &row) || !KVT_ASSERT_TEXT(player, "player")) return (int32_t)invalid_id;
  if (game_is_needs_style()) {
    if (!KVT_ASSERT(row->slevel_req > 0)) return (int32_t)invalid_id;
    if (player_get_survival_rank() < row->slevel_req) return 1;
  }
  int32_t reason = 0;
  // The reason filled in here is dropped; every refusal becomes 3.
  if (!can_use_item(player, item, &reason)) return 3;
  // Bit n of season_flags allows season n: with current_season 2, flags of 0x4 pass and 0x3 don't.
  // The range test comes first because shifting by a negative or too large count is undefined.
  const bool in_season = current_season >= 0 && current_season < 32 && (row->season_flags >> current_season) & 1;
  // A mound_152 nearby lifts the season limit. The condition groups as (nearby || in_season) ? 0 :
  // 2.
  return player_is_nearby_object(object_mound_152) || in_season ? 0 : 2;
}

// Replaces the mound with the plant of the item's class and books the rewards. The item is only
// read, so using it up is left to the caller, and plant_seed can call this twice for one seed.
void item_plant(uint32_t item_id, uint32_t mound_id) {
  unit *item = nullptr;
  item_custom_data *icd = nullptr;
  const item_definition_data *row = nullptr;
  if (!parts_of(item_id, &item, &icd, &row)) return;
  unit *mound = mound_id != invalid_id ? unit_from_id(mound_id) : nullptr;
  if (!KVT_ASSERT_TEXT(mound && mound->unit_type == unit_type_object, "mound")) return;
  if (!KVT_ASSERT(row->slevel_req > 0)) return;
  if (game_is_needs_style() && !KVT_ASSERT(player_get_survival_rank() >= row->slevel_req)) return;
  if (!KVT_ASSERT(row->object_class != -1)) return;
  // Kept for set_mound. The mound itself must survive until object_create has read its world and
  // position, and is deleted only once the plant exists, so a failed creation leaves it standing.
  const int32_t mound_class = mound->unit_class;
  const uint32_t plant_id = object_create(mound->world_id, &mound->position, row->object_class, 0);
  unit *plant = plant_id != invalid_id ? unit_from_id(plant_id) : nullptr;
  if (!KVT_ASSERT_TEXT(plant, "object")) return;
  ocd *o = object_ocd(plant);
  if (o && plant->unit_class != 9) o->object_flags |= planted;
  set_mound(plant, mound_class);
  // These two classes carry their outcome on the object, so it must be set from the seed while the
  // item is still there.
  if (plant->unit_class == object_crystal_sprout) item_set_end_crystal(plant_id, item->unit_class, item->level);
  if (plant->unit_class == object_ore_sprout) item_set_end_ore(plant_id, item->unit_class);
  object_delete(mound);
  player_gain_survival_exp(has_perk(perk_planting_exp) ? 31 : 25);
  if (game_style != 3 && game_style != 4) mark_player_objective(6, 4, 7);
  if (item->unit_class == item_type_planting_seed) {
    unit *player = item_current_player();
    const uint32_t done = player_get_achievement_data(planting_achievement);
    // The counter stops at the goal: the planting that takes it from 19 to 20 completes the
    // achievement, and later ones change nothing.
    if (player && done < planting_goal) {
      player_set_achievement_data(planting_achievement, done + 1);
      if (done + 1 == planting_goal) player_complete_achievement(player, planting_achievement);
    }
  }
}

void item_set_end_crystal(uint32_t plant_id, int32_t seed_class, int32_t level) {
  unit *plant = plant_id != invalid_id ? unit_from_id(plant_id) : nullptr;
  ocd *o = plant && plant->unit_type == unit_type_object ? object_ocd(plant) : nullptr;
  // The range test guards the index into products, which has exactly one entry for each class from
  // 407 to 411.
  if (!KVT_ASSERT(seed_class >= 407 && seed_class <= 411) ||
      !KVT_ASSERT_TEXT(o && plant->unit_class == object_crystal_sprout, "plant"))
    return;
  constexpr int32_t products[5] = {229, 234, 239, 244, 389};
  plant->level = level;
  // Seed class 409 gives index 2 and so 239.
  o->object_param = products[seed_class - 407];
}

void item_set_end_ore(uint32_t plant_id, int32_t seed_class) {
  unit *plant = plant_id != invalid_id ? unit_from_id(plant_id) : nullptr;
  ocd *o = plant && plant->unit_type == unit_type_object ? object_ocd(plant) : nullptr;
  if (!KVT_ASSERT_TEXT(o && plant->unit_class == object_ore_sprout, "plant")) return;
  constexpr int32_t ores[][2] = {{412, 119}, {413, 120}, {414, 118}, {415, 121},
                                 {497, 132}, {511, 134}, {696, 159}, {697, 160}};
  int32_t end_ore = (int32_t)invalid_id;
  // Pairs of seed class and resulting class, searched in full: 511 gives 134. A class missing from
  // the table is reported and leaves object_param as it was.
  for (const auto &e : ores)
    if (e[0] == seed_class) end_ore = e[1];
  if (KVT_ASSERT_TEXT(end_ore != (int32_t)invalid_id, "end_ore != invalid_id")) o->object_param = end_ore;
}

void item_try_extra(uint32_t world_id, int32_t item_class) {
  const item_definition_data *row = item_class_row(item_class);
  if (!row || row->operate_class == -1) return;
  const int32_t extra_class = row->operate_class;
  const item_definition_data *extra_row = item_class_row(extra_class);
  if (!extra_row) return;
  unit *player = item_current_player();
  if (!KVT_ASSERT_TEXT(player, "player")) return;
  // A chance past 1000 % (a damaged row) gives at most ten extras rather than millions.
  int32_t p = row->extra_percent < max_extra_percent ? row->extra_percent : max_extra_percent;
  // Added after the cap, so the bonus counts even for a row already at 1000, and only when the
  // extra is itself plantable.
  if (extra_row->slevel_req > 0 && has_perk(perk_extra_seeds)) p += 15;
  // Each round takes 100 off the chance. 250 gives rounds at 250, 150 and 50: the first two
  // succeed on every draw below 100, the third on draws 0 to 49. A round that fails or finds no
  // room still moves on to the next.
  for (; p > 0; p -= 100) {
    if (!player_has_inventory_space(item_class, true) || ITEM_DRAW_MOD(100) >= p) continue;
    const uint32_t extra = new_product(world_id, extra_class);
    if (KVT_ASSERT_TEXT(extra != invalid_id, "extra")) give_product(player, extra);
  }
}

bool use_krampus_eye(unit *item) {
  item_custom_data *icd = nullptr;
  const item_definition_data *row = nullptr;
  if (!item || !item_get_parts(item, &icd, &row) || !KVT_ASSERT(item->unit_class == item_type_krampus_eye))
    return false;
  player_add_event_currency(50, 5);
  channel_play(sound_event_currency, 1.0f);
  return use_one(item, icd, row);
}

// Works like use_krampus_eye, with its own class check and 1 instead of 5 as the second argument.
bool use_mogravain_hat(unit *item) {
  item_custom_data *icd = nullptr;
  const item_definition_data *row = nullptr;
  if (!item || !item_get_parts(item, &icd, &row) || !KVT_ASSERT(item->unit_class == item_type_mogravain_hat))
    return false;
  player_add_event_currency(50, 1);
  channel_play(sound_event_currency, 1.0f);
  return use_one(item, icd, row);
}

bool special_item_attempt_upgrade(unit *item) {
  item_custom_data *icd = nullptr;
  const item_definition_data *row = nullptr;
  if (!item || !item_get_parts(item, &icd, &row) || !KVT_ASSERT(row->is_special)) return false;
  switch (item->unit_class) {
    case 586:
      // A refused upgrade leaves the egg untouched; the deletion comes only after success.
      if (!player_attempt_upgrade_mysterious_egg(row->operate_class)) return false;
      item_delete(item);
      mark_player_objective(36, 1, 1);
      return true;
    case 608:
      player_xmas_present();
      item_delete(item);
      return true;
    case 873:
      special_item_operate(item);
      // The item is operated but not used up, hence false.
      return false;
    case item_type_krampus_eye:
      return use_krampus_eye(item);
    case item_type_mogravain_hat:
      return use_mogravain_hat(item);
    case 1019:
      // The && keeps the unit when the attempt is refused; after a success the answer is still
      // false if the stack has units left.
      return player_attempt_maize_twine(row->operate_class) && use_one(item, icd, row);
    default:
      return false;
  }
}

bool item_operate(uint32_t item_id) {
  unit *item = nullptr;
  item_custom_data *icd = nullptr;
  const item_definition_data *row = nullptr;
  unit *player = item_current_player();
  if (!parts_of(item_id, &item, &icd, &row) || !KVT_ASSERT_TEXT(player, "player")) return false;
  if (row->is_ancient) {
    ancient_item_attempt_ranking(item);
    return false;
  }
  if (row->is_special) return special_item_attempt_upgrade(item);
  if (icd->crystal_shards >= 1) {
    pcd_data *pcd = player_get_pcd(player);
    if (!KVT_ASSERT(pcd)) return false;
    // Summed in 64 bits so that two large counts can't overflow, then held at INT32_MAX. The whole
    // item goes, not one unit, because its full shard count was credited.
    const int64_t total = (int64_t)pcd->crystal_shards + icd->crystal_shards;
    pcd->crystal_shards = (int32_t)(total < INT32_MAX ? total : INT32_MAX);
    player_needs_recipe_component_update();
    channel_play(sound_shards, 1.0f);
    item_delete(item);
    return true;
  }
  if (item->unit_class == item_type_fertilizer) {
    // Only a plain dirt mound qualifies; without one nearby the fertilizer is kept and no message
    // appears.
    if (!player_is_nearby_object(object_dirt_mound)) return false;
    object_fertilize_mound(player_get_closest_nearby(object_dirt_mound), 0);
    return use_one(item, icd, row);
  }
  if (row->is_scroll) {
    const uint32_t refusal = item_read(item);
    // Here invalid_id means the reading went through; another value is the id of the message that
    // explains the refusal.
    if (refusal != invalid_id) {
      ui_message_add_id((int32_t)refusal, colour_white, 0);
      return false;
    }
    // With a cursor type other than 0 after the reading, the scroll is neither used up nor heard
    // here.
    if (ui_get_cursor_type() != 0) return false;
    play_inv_sound(row);
    return use_one(item, icd, row);
  }
  if (row->operate_class == -1) return plant_seed(item, icd, row);
  // Checked before anything is made, so a refusal leaves the item and the world as they were.
  if (!player_has_inventory_space(row->operate_class, true)) {
    refuse(string_no_room);
    return false;
  }
  const uint32_t product = new_product(item->world_id, row->operate_class);
  // No product could be made (the unit table is full): the item keeps its unit.
  if (!KVT_ASSERT_TEXT(product != invalid_id, "product")) return false;
  give_product(player, product);
  item_try_extra(item->world_id, item->unit_class);
  play_inv_sound(row);
  // Must run before use_one, which lowers the count or deletes the item. The count passed is the
  // one left afterwards: a stack of 3 at level 7 passes -7 and 2. A last unit needs no adjustment,
  // as it disappears.
  if (icd->eat_amount > 0 && icd->stack_count >= 2) item_change_slevel_total(item, -item->level, icd->stack_count - 1);
  return use_one(item, icd, row);
}
