// Achievement rows and the checks that complete the crafting, look, equipment and selling
// achievements of the current client's player.
#include <initializer_list>

#include "core/ec_assert.h"
#include "generated/kvt_ids.h"
#include "items/g_items_cosmetic.h"
#include "items/g_items_socket.h"
#include "player/g_player.h"
#include "player/g_player_inventory.h"
#include "player/g_player_quests.h"
#include "ui/g_ui_achievement.h"
#include "ui/ui_defs.h"
#include "units/g_client.h"

namespace {

// Looks up achievement rows and turns crafting, look, equipment and selling events into progress
// and completions. The getters share one checked row lookup and answer -1 when it finds no row.
// Progress that builds up over several events is kept as one number per achievement id in the
// player's achievement data: a count for food and sales, a bit mask for pickaxes. The other
// achievements here store nothing and are decided from the state at the moment of the call.
constexpr uint32_t food_achievement = 16, food_goal = 50;
constexpr uint32_t pickaxe_achievement = 13, all_pickaxes = 0x3F;
constexpr uint32_t crystal_achievement = 2, back_achievement = 6, slot8_achievement = 8,
                   slot8_class = item_class_pet_584;
constexpr uint32_t seller_achievement = 7, seller_goal = 100;
constexpr int32_t rare_craft_class = item_class_blueprint_663;
constexpr uint32_t rare_craft_achievement = 18;

struct pickaxe_bit {
  int32_t item_class;
  uint32_t bit;
};
// Classes 628 and 634 share bit 0x10, so crafting either one fills that place; the six distinct
// bits add up to all_pickaxes (0x3F).
constexpr pickaxe_bit pickaxe_bits[] = {{42, 0x1},   {43, 0x2},   {44, 0x4},  {356, 0x8},
                                        {628, 0x10}, {634, 0x10}, {629, 0x20}};

// The row of an achievement 0..19 when the table has it; ids of 20 and above are refused (the
// table holds 20 rows).
const achievement_definition_data *row(int32_t id) {
  if (!KVT_ASSERT_TEXT(id >= 0 && id < num_achievements, "achievement_id < num_achievements")) return nullptr;
  // A table that is not loaded, or is shorter than expected, gives null without an assertion.
  if (!achievement_definitions || id >= num_achievement_definitions) return nullptr;
  return &achievement_definitions[id];
}

}  // namespace

int32_t achievement_get_name_string_id(int32_t id) {
  const achievement_definition_data *r = row(id);
  return r ? r->name_string : -1;
}

int32_t achievement_get_desc_string_id(int32_t id) {
  const achievement_definition_data *r = row(id);
  return r ? r->desc_string : -1;
}

int32_t achievement_get_points(int32_t id) {
  const achievement_definition_data *r = row(id);
  return r ? r->points : -1;
}

void achievement_check_crafted(int32_t item_class) {
  unit *player = player_get_unit();
  if (!KVT_ASSERT_TEXT(player, "player")) return;
  if (item_class_is_food(item_class)) {
    const uint32_t made = player_get_achievement_data(food_achievement);
    // The count stops at the goal: the craft that takes 49 to 50 completes the achievement, and
    // later ones change nothing.
    if (made < food_goal) {
      player_set_achievement_data(food_achievement, made + 1);
      if (made + 1 == food_goal) player_complete_achievement(player, food_achievement);
    }
  }
  for (const pickaxe_bit &p : pickaxe_bits) {
    if (p.item_class != item_class) continue;
    const uint32_t mask = player_get_achievement_data(pickaxe_achievement);
    if (mask == all_pickaxes) break;
    // Crafting a class again leaves the mask as it was. With mask 0x2F, class 634 gives 0x2F |
    // 0x10 = 0x3F, which completes the set.
    player_set_achievement_data(pickaxe_achievement, mask | p.bit);
    if ((mask | p.bit) == all_pickaxes) player_complete_achievement(player, pickaxe_achievement);
    break;
  }
  if (item_class == rare_craft_class) player_complete_achievement(player, rare_craft_achievement);
}

// Reads the chosen look, not world state. The two tests are independent, so one look can complete
// both achievements.
void achievement_check_world_settings(const player_look_data *look) {
  if (!KVT_ASSERT(look)) return;
  unit *player = player_get_unit();
  if (!KVT_ASSERT_TEXT(player, "player")) return;
  if (look->race == 0 && look->hair_choice == 9) player_complete_achievement(player, 3);
  if (look->head_choice == 2) player_complete_achievement(player, 4);
}

void achievement_check_equipped(unit *player) {
  if (!KVT_ASSERT_TEXT(player, "player")) return;
  if (!KVT_ASSERT_TEXT(game_globals.client && player->id == game_globals.client->player_id,
                       "player->id == game_globals.client->player_id"))
    return;
  // Needs a crystal in the equipment of each of slots 1 to 4; the scan is skipped once the
  // achievement is complete.
  if (!player_achievement_is_complete(player, crystal_achievement)) {
    bool all = true;
    for (int32_t slot : {1, 2, 3, 4}) {
      const uint32_t id = player_get_equipment_id(player, slot);
      const uint32_t *crystals = id == invalid_id ? nullptr : item_get_crystal_id_list(id);
      bool any = false;
      if (crystals)
        for (int32_t i = 0; i < 4; i++) any = any || crystals[i] != invalid_id;
      // An empty slot, an item without a crystal list and a list of four invalid ids all count as
      // no crystal, and one such slot ends the scan.
      if (!any) {
        all = false;
        break;
      }
    }
    if (all) player_complete_achievement(player, crystal_achievement);
  }
  if (player_get_equipment_id(player, 7) != invalid_id) player_complete_achievement(player, back_achievement);
  const uint32_t slot8 = player_get_equipment_id(player, 8);
  if (slot8 != invalid_id) {
    const unit *item = unit_from_id(slot8);
    // The id must resolve to a unit before its class is read; otherwise the achievement is
    // skipped.
    if (KVT_ASSERT_TEXT(item, "( id >= 0 ) && ( id < unit_hash_size )") && item->unit_class == (int32_t)slot8_class)
      player_complete_achievement(player, slot8_achievement);
  }
}

void achievement_check_sold(unit *player, int32_t count) {
  if (!KVT_ASSERT_TEXT(player, "player")) return;
  if (player_achievement_is_complete(player, seller_achievement)) return;
  uint32_t sold = player_get_achievement_data(seller_achievement) + (uint32_t)count;
  // Caps the stored total at the goal: 95 sold plus 10 more is stored as 100 and completes the
  // achievement.
  if (sold > seller_goal) sold = seller_goal;
  player_set_achievement_data(seller_achievement, sold);
  if (sold >= seller_goal) player_complete_achievement(player, seller_achievement);
}
