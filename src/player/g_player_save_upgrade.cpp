// Player save upgrades: after a character's units are loaded and remapped, player_finish_load
// resets what a save does not carry, steps the record from its data version up to the current one
// (one row of upgrade_steps per version) and runs the checks of every load.
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "core/ec_assert.h"
#include "core/ec_config.h"
#include "core/ec_random.h"
#include "core/kvt_image.h"
#include "game/g_quests.h"
#include "generated/kvt_ids.h"
#include "items/g_items.h"
#include "items/g_items_ancient.h"
#include "items/g_items_cosmetic.h"
#include "items/g_items_create.h"
#include "items/g_items_pickup.h"
#include "items/g_items_save.h"
#include "items/g_items_socket.h"
#include "items/g_items_stack.h"
#include "items/g_items_world.h"
#include "items/item_defs.h"
#include "menus/g_account.h"
#include "monsters/g_monsters.h"
#include "monsters/g_monsters_death.h"
#include "monsters/g_npcs.h"
#include "player/g_player.h"
#include "player/g_player_actions.h"
#include "player/g_player_buildings.h"
#include "player/g_player_create.h"
#include "player/g_player_death.h"
#include "player/g_player_experience.h"
#include "player/g_player_gfx.h"
#include "player/g_player_inventory.h"
#include "player/g_player_needs.h"
#include "player/g_player_quests.h"
#include "player/g_player_recipes.h"
#include "player/g_player_save.h"
#include "player/g_player_stats.h"
#include "player/player_local.h"
#include "ui/g_ui_level_up.h"
#include "ui/g_ui_messages.h"
#include "ui/g_ui_quest.h"
#include "ui/g_ui_survival.h"
#include "units/g_buffdebuff.h"
#include "units/g_buffdebuff_display.h"
#include "units/g_character_class.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"
#include "world/g_blueprint.h"
#include "world/g_dungeon.h"
#include "world/g_dungeon_populate.h"
#include "world/world_defs.h"

namespace {

// Versions below this have no step of their own: player_finish_load lifts such a record to 4
// before the loop starts, so rows 0 to 3 of the table are fillers that keep the index equal to the
// version.
constexpr int32_t first_step_version = 4;
constexpr int32_t character_tag_modulus = 16777216;
constexpr int32_t fresh_save_number = 100;
// step61 places the map start this many levels below the player and never under 1: level 20 gives
// 13, level 5 gives 1.
constexpr int32_t map_start_level_offset = 7;
constexpr uint32_t controller_hotbar_defaults[num_controller_hotbar] = {10, 11, 5, 4};
// Used by step79 to widen the bank rows: 72 rows of 4 are 288 old slots, and 72 rows of 5 are 360
// new ones.
constexpr int32_t bank_row_old = 4, bank_row_new = 5, bank_rows = 72;
// The unit in which step80 derives the bank size from bank_flags; the same step of 30 separates
// the thresholds in step7.
constexpr int32_t bank_slots_per_flag = 30;
constexpr int32_t bank_flag_bits = 10;

// Every step has this signature so that it can stand in the table, which is why several leave a
// parameter unnamed. The table is indexed by the version a record has before the step, so a new
// data version needs its row at the end; a row left out would be a null pointer that the upgrade
// loop calls.
typedef void (*upgrade_step)(unit *player, pcd_data *pcd);

constexpr int32_t pet_class_skeleton = monster_class_imp;       // the necromancer's raised pets
constexpr int32_t pet_class_familiar = monster_class_void_eye;  // the familiars of the ancient item and its tree
constexpr int32_t pet_class_t_familiar = monster_class_vulture;
constexpr int32_t survival_notice_string = string_id_msg_survival_tree_reset;
// Upper limit for the points handed back when the survival tree is reset in
// player_check_both_level_up_activate.
constexpr int32_t survival_cap = 89;
constexpr int32_t ore_quest_class = item_class_misc_94;
constexpr int32_t barn_npc_class = 18;
constexpr int32_t first_prop_class = 96;  // classes 96..99 for difficulties 0..3
constexpr int32_t num_prop_difficulties = 4;
// Bounds the search for a free dirt tile, so that a world with too few of them still finishes
// loading.
constexpr int32_t max_prop_attempts = 250000;
constexpr int32_t leveler_class = item_class_unique_259;
constexpr int32_t leveler_item_level = 3;
constexpr int32_t wizard_retired_buff = 79;
constexpr int32_t banker_npc_class = 3;
constexpr int32_t building_item_class = item_class_blueprint_279;
constexpr int32_t num_barn_states = 3;
constexpr int32_t unique_crystal_notice = 4173;
constexpr int32_t closet_notice = 4181;
constexpr int32_t recipe_known = 64;  // either top bit of a recipe state

void step_none(unit *, pcd_data *) {}

void unlock(unit *player, int32_t group, bool quiet) { player_imports.unlock_recipes(player, group, quiet); }
void quiet_unlock(unit *player, int32_t group) { unlock(player, group, true); }
void announced_unlock(unit *player, int32_t group) { unlock(player, group, false); }

// Whether the player knows any recipe of a reveal group.
bool group_partly_known(const pcd_data *pcd, int32_t group) {
  // The definitions and the saved states are arrays of their own size, so the walk stops at the
  // shorter one.
  const int32_t n = num_recipe_definitions < num_recipes ? num_recipe_definitions : num_recipes;
  for (int32_t r = 0; recipe_definitions && r < n; r++)
    if (recipe_definitions[r].reveal_group == group && pcd->recipe_states[r] >= recipe_known) return true;
  return false;
}
// Every group of which any recipe is known is unlocked whole.
void complete_groups(unit *player, pcd_data *pcd, std::initializer_list<int32_t> groups, bool quiet) {
  // A group of which nothing is known stays untouched, so an upgrade completes what the player had
  // begun and reveals no new group.
  for (int32_t g : groups)
    if (group_partly_known(pcd, g)) unlock(player, g, quiet);
}
// The flags are looked up by word and bit alone, with no player passed, so the answer does not
// depend on the unit a step was given.
bool survival_flag(int32_t word, int32_t bit) { return (player_get_survival_flags(word) >> bit) & 1u; }

bool is_familiar(int32_t c) { return c == pet_class_familiar || c == pet_class_t_familiar; }

// Counts the pets of the wanted classes, keeps monsters of the other pet classes and clears every
// other slot; the player's pets are reset when the count differs from the wanted one.
void check_pets(unit *player, int32_t buff_type, bool (*counted)(int32_t), bool (*kept)(int32_t), bool by_stacks) {
  pcd_data *pcd = pcd_of(player);
  if (!pcd) return;
  // The buff is looked up before the pets are walked, because its presence, or its stack size with
  // by_stacks, sets how many pets there should be. Without the buff the wanted number is 0, and a
  // single counted pet is enough to cause a reset.
  uint32_t buff = unit_find_buffdebuff_type(player, buff_type);
  int32_t wanted = 0;
  if (buff != invalid_id)
    wanted = by_stacks ? buffdebuff_get_stack_size(player_current_buff_table(), buff, max_player_buff_debuffs) : 1;
  int32_t count = 0;
  for (uint32_t &id : pcd->monster_pet_ids) {
    // A saved id can be out of range or name a slot without a unit; both end as nullptr here and
    // the slot is then cleared below.
    unit *m = id < (uint32_t)max_units ? unit_from_id(id) : nullptr;
    bool monster = m && m->unit_type == unit_type_monster;
    if (monster && counted(m->unit_class))
      count++;
    else if (!(monster && kept(m->unit_class)))
      id = invalid_id;
  }
  // With 3 stacks and only 2 living pets the numbers differ, so the pets are removed and the buff
  // with them. The reset takes the whole list, including pets of the kept classes. When the buff
  // was not found, buff is invalid_id and player_reset_pets leaves the buffs alone.
  if (count != wanted) player_reset_pets(player, buff);
}

}  // namespace

// Kills and deletes every monster on the pet list, then removes the buff at buff_index. Callers
// with no buff to remove pass invalid_id, as step85 does.
void player_reset_pets(unit *player, uint32_t buff_index) {
  pcd_data *pcd = pcd_of(player);
  if (!pcd) return;
  // The slots are walked by index and read afresh each time, because the death of a pet changes
  // this same array during the loop.
  for (int32_t i = 0; i < max_monster_pets; i++) {
    uint32_t id = pcd->monster_pet_ids[i];
    if (id == invalid_id) continue;
    unit *m = id < (uint32_t)max_units ? unit_from_id(id) : nullptr;
    if (!m) {
      pcd->monster_pet_ids[i] = invalid_id;
      continue;
    }
    // An id that now belongs to a unit of another type is reported and skipped, so that no other
    // unit is killed by way of a stale pet slot.
    if (!KVT_ASSERT(m->unit_type == unit_type_monster)) continue;
    // A monster already flagged for deletion has its death behind it and must not go through it a
    // second time.
    if (!(m->flags & unit_flag_delete)) {
      monster_death_common(m);
      monster_delete(m);
    }
    // The monster's death takes it off the list; a slot left set is reported and cleared.
    if (!KVT_ASSERT(pcd->monster_pet_ids[i] == invalid_id)) pcd->monster_pet_ids[i] = invalid_id;
  }
  if (buff_index != invalid_id) unit_remove_buffdebuff(player, buff_index, true);
}

// Skeletons are counted against the stacks of the buff, while familiars are merely kept.
// wizard_check_pets has the two roles swapped, so the checks can run one after the other on the
// same list without clearing each other's pets.
void necro_check_pets(unit *player) {
  check_pets(
      player, debuff_ancient_ice_skull, [](int32_t c) { return c == pet_class_skeleton; }, is_familiar, true);
}

// The familiar buff stands for exactly one pet whatever its stack size, hence by_stacks is false
// and the wanted number is 1 or 0.
void wizard_check_pets(unit *player) {
  check_pets(
      player, buff_ancient_familiar, is_familiar, [](int32_t c) { return c == pet_class_skeleton; }, false);
}

namespace {

// The items are reset while their effects are still on the player; after that every remaining buff
// is removed. It is used as the step of version 4 for all classes and again by step7 and step9 for
// one class each.
void ancient_bar_reset(unit *player, pcd_data *pcd) {
  for (uint32_t id : pcd->ancient_bar)
    if (id != invalid_id) item_if_ancient_then_reset(id, false);
  unit_remove_all_buffdebuffs(player, true);
}

// Every held item of a class is deleted: ancient bar, inventory, bank, altar, buyback.
void player_delete_item(pcd_data *pcd, int32_t item_class) {
  // The helper answers with the id the slot is to hold afterwards, so each result must be written
  // back; otherwise a slot would keep the id of a deleted item.
  for (uint32_t &id : pcd->ancient_bar) id = item_if_class_then_delete(id, item_class);
  for (uint32_t &id : pcd->inventory) id = item_if_class_then_delete(id, item_class);
  for (uint32_t &id : pcd->bank) id = item_if_class_then_delete(id, item_class);
  for (uint32_t &id : pcd->altar) id = item_if_class_then_delete(id, item_class);
  for (uint32_t &id : pcd->buyback) id = item_if_class_then_delete(id, item_class);
}

// Converts held items in the four storage containers; equipment and the ancient bar are not
// visited. As in player_delete_item, the returned id replaces the one in the slot.
void player_change_item_class(pcd_data *pcd, int32_t from, int32_t to) {
  for (uint32_t &id : pcd->inventory) id = item_if_class_then_change_class(id, from, to);
  for (uint32_t &id : pcd->bank) id = item_if_class_then_change_class(id, from, to);
  for (uint32_t &id : pcd->altar) id = item_if_class_then_change_class(id, from, to);
  for (uint32_t &id : pcd->buyback) id = item_if_class_then_change_class(id, from, to);
}

void player_update_all_armor_stats(unit *, pcd_data *pcd) {
  // Slots 1 to 4 are the only equipment slots recalculated here; step78 walks the same four for
  // crystals.
  for (int32_t slot = 1; slot <= 4; slot++) item_update_armor_stats(pcd->equipment[slot]);
  for (uint32_t id : pcd->inventory) item_update_armor_stats(id);
  for (uint32_t id : pcd->bank) item_update_armor_stats(id);
  for (uint32_t id : pcd->altar) item_update_armor_stats(id);
  for (uint32_t id : pcd->buyback) item_update_armor_stats(id);
}

// A held ore reveals its recipe group; ore class 94 first runs the pickup quest check.
void check_ore_recipe_unlock(uint32_t item_id) {
  // Empty slots are normal and leave quietly, whereas an id that names no unit is reported by the
  // assertion below before it is skipped.
  if (item_id == invalid_id) return;
  unit *item = item_id < (uint32_t)max_units ? unit_from_id(item_id) : nullptr;
  if (!KVT_ASSERT(item)) return;
  int32_t item_class = item_get_class(item_id);
  if (!item_class_is_ore(item_class)) return;
  // The quest check comes before the reveal, and an ore of any other class goes straight to its
  // recipe group.
  if (item_class == ore_quest_class) quest_check_item_pickup(ore_quest_class);
  item_reveal_recipe_group(item_class);
}

// It stands in the table for both version 91 and 92, so a record of version 91 runs it twice in
// one load. Only the inventory and the bank are searched.
void step91(unit *, pcd_data *pcd) {
  for (uint32_t id : pcd->inventory) check_ore_recipe_unlock(id);
  for (uint32_t id : pcd->bank) check_ore_recipe_unlock(id);
}

// Hunger kept in proportion to a new stomach of the unit's level (steps 13 and 24).
void hunger_rescale(unit *player, pcd_data *pcd) {
  // The new maximum follows from the level alone; the old maximum is needed only for the ratio and
  // is overwritten last.
  int32_t m = level_def_get_max_hunger(player->level);
  // This branch also protects the division below, which would otherwise divide by a saved maximum
  // of 0.
  if (pcd->max_hunger == 0 || m < 0) {  // nothing to keep in proportion: start full
    pcd->max_hunger = m > 0 ? m : 0;
    pcd->hunger = pcd->max_hunger;
    return;
  }
  // The ratio is a whole percentage, rounded down: hunger 30 of 40 is 75, and with a new maximum
  // of 200 the result is 150. The second product is formed in 64 bits so that a large maximum
  // cannot overflow it. A share under one percent becomes 0.
  uint32_t q = (uint32_t)pcd->hunger * 100u / (uint32_t)pcd->max_hunger;
  pcd->hunger = (int32_t)((int64_t)(int32_t)q * m / 100);
  pcd->max_hunger = m;
}

void step5(unit *player, pcd_data *pcd) {
  // Counts of the first five building types are kept; those from type 5 upwards start at zero.
  for (int32_t i = 5; i < num_building_types; i++) pcd->building_counts[i] = 0;
  if (config.default_style == 0 && pcd->quest_states[10] >= quest_state_complete) announced_unlock(player, 145);
}
void step6(unit *player, pcd_data *) {
  if (player->unit_class == character_class_cleric) {
    quiet_unlock(player, 143);
    quiet_unlock(player, 144);
  }
  if (config.default_style == 1) quiet_unlock(player, 51);
}
// A leveler is replaced by a fresh identified one; any other id is answered unchanged.
uint32_t change_leveler(uint32_t id) {
  // The range and unit tests come before item_get_class, so a stale id is handed back as it is and
  // its class is never asked for.
  if (id == invalid_id || id >= (uint32_t)max_units || !unit_from_id(id) || item_get_class(id) != leveler_class)
    return id;
  // The old item goes first and is not brought back: if no new item can be made, invalid_id is
  // returned and the caller's slot becomes empty.
  item_id_delete(id);
  uint32_t fresh = item_new(world_main, leveler_class, leveler_item_level, 0, 1, 0);
  unit *item = fresh == invalid_id ? nullptr : item_from_id(fresh);
  item_custom_data *icd = item ? item_get_custom_data(item) : nullptr;
  // Creation can fail, and then there is no custom data to mark; the flag is set only when an item
  // was really made.
  if (icd) icd->identified = 1;
  return fresh;
}
void step8(unit *player, pcd_data *pcd) {
  for (uint32_t &id : pcd->inventory) id = change_leveler(id);
  for (uint32_t &id : pcd->bank) id = change_leveler(id);
  for (uint32_t &id : pcd->altar) id = change_leveler(id);
  for (uint32_t &id : pcd->buyback) id = change_leveler(id);
  // On the ancient bar a leveler is not replaced in place: the slot is emptied and the new item is
  // laid on the ground. The other containers above simply take the new id.
  for (uint32_t &id : pcd->ancient_bar) {
    uint32_t fresh = change_leveler(id);
    if (fresh == id) continue;
    if (fresh != invalid_id) {
      item_change_worlds(fresh, player->world_id);  // dropped where the player stands
      item_place_in_dungeon(fresh, &player->position, true);
    }
    id = invalid_id;
  }
  if (player->unit_class == character_class_wizard) {
    // The lookup can find nothing, and invalid_id is not a valid index for the removal, hence the
    // test.
    uint32_t i = unit_find_buffdebuff_type(player, wizard_retired_buff);
    if (i != invalid_id) unit_remove_buffdebuff(player, i, true);
  }
}
void step7(unit *player, pcd_data *pcd) {
  // Each threshold reached sets one bit: 130 slots pass 90 and 120, so bits 0 and 1 are set.
  // step80 later turns the bits back into a slot count, so a record that comes this far depends on
  // them being right.
  const int32_t thresholds[] = {90, 120, 150, 180};
  for (int32_t b = 0; b < 4; b++)
    if (pcd->num_banking_slots >= thresholds[b]) pcd->bank_flags |= 1u << b;
  if (player->unit_class == character_class_necromancer) ancient_bar_reset(player, pcd);
}
void step9(unit *player, pcd_data *pcd) {
  if (player->unit_class == character_class_enchanter) ancient_bar_reset(player, pcd);
}
void step13(unit *player, pcd_data *pcd) {
  // The balance is cleared before the containers are converted, so that anything the conversion
  // adds to it is not wiped afterwards.
  pcd->compost = 0;
  for (uint32_t &id : pcd->inventory) id = item_update_compost_currency(id);
  for (uint32_t &id : pcd->bank) id = item_update_compost_currency(id);
  for (uint32_t &id : pcd->altar) id = item_update_compost_currency(id);
  for (uint32_t &id : pcd->buyback) id = item_update_compost_currency(id);
  // Marks the component counts for a recount, since the items they were taken from have just
  // changed.
  pcd->recipe_components_stale = true;
  for (uint32_t &id : pcd->vendor_items) id = invalid_id;
  pcd->vendor_refresh = false;
  // Progress is cleared only while the quest is new or active; a hidden or finished quest keeps
  // its objective value.
  if (pcd->quest_states[1] == quest_state_new || pcd->quest_states[1] == quest_state_active)
    pcd->quest_objectives[1] = 0;
  hunger_rescale(player, pcd);
}
void step14(unit *player, pcd_data *pcd) { complete_groups(player, pcd, {114, 146, 108}, true); }
void step15(unit *, pcd_data *pcd) { pcd->drowning_count = 0; }
void step16(unit *player, pcd_data *pcd) {
  // Here each check runs only for its own class; at the end of player_finish_load both run for
  // every class.
  if (player->unit_class == character_class_necromancer) necro_check_pets(player);
  if (player->unit_class == character_class_wizard) wizard_check_pets(player);
  pcd->map_state = 0;
  pcd->event_currency = 0;
}
void step17(unit *, pcd_data *pcd) {
  pcd->look.back_look = 0;
  // The frame belongs to the back look cleared above, so both are reset together.
  pcd->back_layer_frame = invalid_id;
}
void step18(unit *player, pcd_data *pcd) {
  player_warp_to_main_world(player);
  if (pcd->game_style == 4 && pcd->quest_states[10] >= quest_state_complete) quiet_unlock(player, 158);
}
void step20(unit *player, pcd_data *pcd) { complete_groups(player, pcd, {151, 153, 159}, false); }
void event_currency_zero(unit *, pcd_data *pcd) { pcd->event_currency = 0; }
void step23(unit *player, pcd_data *pcd) {
  // Copies experience from the old field into the 64-bit one, which replaces whatever the record
  // held there.
  pcd->experience = (uint64_t)(int64_t)pcd->old_experience;
  player_update_all_armor_stats(player, pcd);
}
void step24(unit *player, pcd_data *pcd) {
  hunger_rescale(player, pcd);
  pcd->survival_experience = 0;
}
void step25(unit *, pcd_data *pcd) {
  // Clears the positions from 144 and 36 upwards with invalid_id. Zero would not do for an empty
  // slot, because it passes the range test for unit ids. The bank still has rows of four at this
  // point; step79 changes the layout later.
  for (int32_t i = 144; i < max_banking_slots; i++) pcd->bank[i] = invalid_id;
  for (int32_t i = 36; i < num_inventory_slots; i++) pcd->inventory[i] = invalid_id;
}
void recount(unit *, pcd_data *pcd) { pcd->recipe_components_stale = true; }
// The player's dropped-item list is rebuilt from the items marked as dropped by a player.
void items_fill_player_dropped(unit *player) {
  for (unit *item = item_active_list; item; item = item->type_next) {
    // The custom data is fetched only for item units; an entry without it is passed over.
    item_custom_data *icd = item->unit_type == unit_type_item ? item_get_custom_data(item) : nullptr;
    if (!icd || !(icd->item_flags & item_flag_player_dropped)) continue;
    // The old link belongs to the discarded list and is cleared before the item is added. The
    // value player_add_dropped_item returns then becomes the item's new link, so the list is
    // threaded through the items themselves.
    icd->next_dropped = invalid_id;
    icd->next_dropped = player_add_dropped_item(player, item->id);
  }
}
void step28(unit *player, pcd_data *pcd) {
  pcd->recipe_components_stale = true;
  // The head must be emptied before the rebuild, or the new entries would be chained in front of
  // the old list.
  pcd->dropped_item_list = invalid_id;
  items_fill_player_dropped(player);
}
void respec(unit *player, pcd_data *) {
  player_respec_and_refund(player, true);
  // One value serves the whole load: several steps may write it, and the last one to run decides.
  // A record that goes through step33 has 2 there until a later respec sets it to 1 again.
  respec_notice = 1;
}
void step31(unit *, pcd_data *pcd) {
  // In this field 0 counts as an item id, so a zeroed list head is changed to invalid_id, the mark
  // for an empty list.
  if (pcd->dropped_item_list == 0) pcd->dropped_item_list = invalid_id;
  pcd->survival_tree[4] = 0;
}
void step32(unit *, pcd_data *pcd) {
  // The remainder keeps the tag in the range 0 to 16777215.
  pcd->character_tag = (int32_t)(KVT_RAND() % character_tag_modulus);
  character_save_number = fresh_save_number;
}
void step33(unit *player, pcd_data *pcd) {
  // Spent points are added to the unspent ones before the fields are cleared: 3 unspent with 5 in
  // attack power and 2 in vitality make 10. The order matters, because clearing first would lose
  // them.
  pcd->leveling_points += pcd->attack_power_points + pcd->vitality_points + pcd->intelligence_points +
                          pcd->old_attribute_points + pcd->dexterity_points + pcd->vigor_points;
  pcd->attack_power_points = pcd->vitality_points = pcd->intelligence_points = 0;
  pcd->dexterity_points = pcd->vigor_points = 0;
  // The stats still contain the points just taken back, so they are recalculated after the fields
  // are zero.
  player_calculate_stats(player);
  respec_notice = 2;
}
// Used by versions 34, 35 and 36 in a row and by step39, so an old wizard record is respecced
// several times in one load. For other classes it does nothing.
void class7_respec(unit *player, pcd_data *pcd) {
  if (player->unit_class == character_class_wizard) respec(player, pcd);
}
// Declared ahead because step41 needs it while its body stands further down, next to the quest
// helpers.
void step41_quests(unit *player, pcd_data *pcd);
void step41(unit *player, pcd_data *pcd) {
  if (player->unit_class == character_class_warrior || player->unit_class == character_class_wizard)
    respec(player, pcd);
  step41_quests(player, pcd);
  // The damage meter starts empty: the running values and the whole history are cleared together,
  // so no old sample is mixed into a new average.
  pcd->dps_damage = pcd->dps_index = pcd->dps_ticks = 0;
  pcd->dps_peak = 0;
  memset(pcd->dps_history, 0, sizeof pcd->dps_history);
}
void step42(unit *player, pcd_data *pcd) {
  pcd->sleep_counter = 0;
  if (player->unit_class == character_class_bard || player->unit_class == character_class_paladin) respec(player, pcd);
}
void step43(unit *player, pcd_data *pcd) {
  int32_t c = player->unit_class;
  if (c == 1 || c == 2 || c == 3 || c == 5) respec(player, pcd);
  pcd->barn_state = 0;
  // These recipes become unknown again; their states are set to 0, which is below recipe_known.
  for (int32_t i = 84; i <= 87; i++) pcd->recipe_states[i] = 0;
  pcd->recipe_states[143] = pcd->recipe_states[144] = 0;
  // Four neighbouring classes move down by four: 291 becomes 287 and 294 becomes 290. The two
  // ranges do not overlap, so an item converted in one pass is not caught by a later one.
  for (int32_t i = 0; i < 4; i++) player_change_item_class(pcd, 291 + i, 287 + i);
}
// A hidden quest becomes new, with the quest list refreshed and the quest sound.
void quest_made_new(unit *player, pcd_data *pcd, uint32_t quest) {
  // Only a hidden quest is touched, which makes repeated calls harmless: step47_quests and step51
  // both ask for quest 44, and the second call changes nothing once the first has shown it.
  if (pcd->quest_states[quest] != quest_state_hidden) return;
  player_set_quest_state(player, quest, quest_state_new);
  ui_quest_refresh();
  player_imports.play_sound(sound_quest_new, 1.0f);
}
void step21(unit *player, pcd_data *pcd) {
  npcs_remove_harvest_turkeys();
  dungeon_remove_obsolete_objects();
  // Quests the player has completed stay as they are; only those short of complete are hidden.
  for (uint32_t q : {35u, 36u})
    if (pcd->quest_states[q] < quest_state_complete) player_force_quest_hidden(player, q);
  quest_button_activate();
}
void step37(unit *player, pcd_data *pcd) {
  // This unlock comes before recipe states 6 and 7 are zeroed, so they end at 0 whatever the group
  // contains.
  if (game_style != 1) announced_unlock(player, 50);
  player_delete_item(pcd, 46);
  player_delete_item(pcd, 47);
  pcd->recipe_states[6] = pcd->recipe_states[7] = 0;
  if (game_style != 3 && game_style != 4 && pcd->quest_states[6] != quest_state_hidden) quiet_unlock(player, 177);
}
void step38(unit *player, pcd_data *pcd) {
  // Items of class 84 merge into class 83; after this step the two can no longer be told apart.
  player_change_item_class(pcd, 84, 83);
  if (player->unit_class == character_class_warrior) respec(player, pcd);
}
void step39(unit *player, pcd_data *pcd) {
  player_delete_item(pcd, 49);
  pcd->recipe_states[9] = 0;
  class7_respec(player, pcd);
}
void step40(unit *player, pcd_data *pcd) {
  if (pcd->quest_states[23] >= quest_state_complete) quest_made_new(player, pcd, 40);
}
void step41_quests(unit *player, pcd_data *pcd) {
  // The same class test as in step41, repeated because the function itself is called for every
  // class.
  if (player->unit_class != character_class_warrior && player->unit_class != character_class_wizard) return;
  // Both arrays need the same length: the conditional in the loop below yields an array only if
  // the two types match. With different lengths they would turn into pointers, and the range loop
  // would not compile.
  const int32_t wizard_classes[] = {265, 268, 267, 370, 371}, warrior_classes[] = {459, 461, 460, 462, 463};
  for (int32_t c : player->unit_class == character_class_wizard ? wizard_classes : warrior_classes)
    player_delete_item(pcd, c);
  // Only the exact state finished is moved to complete; earlier and later states are kept.
  for (uint32_t q : {4u, 16u, 18u, 19u, 20u})
    if (pcd->quest_states[q] == quest_state_finished) player_set_quest_state(player, q, quest_state_complete);
  ui_quest_refresh();
  player_imports.play_sound(sound_quest_new, 1.0f);
}
bool npc_of_class_exists(int32_t npc_class) {
  // Scans the unit table itself instead of a list, so each slot must be tested for being live
  // before its type and class mean anything.
  for (int32_t slot = 0; slot < unit_slots_reached; slot++)
    if (unit_slot_is_live(slot) && unit_hash_table[slot].unit_type == unit_type_npc &&
        unit_hash_table[slot].unit_class == npc_class)
      return true;
  return false;
}
// The state is derived from the world and not from the record: 2 when an NPC of the barn class
// exists, otherwise 0. merge_barn_state later carries it into the account.
void step46(unit *, pcd_data *pcd) { pcd->barn_state = npc_of_class_exists(barn_npc_class) ? 2 : 0; }
void step47_quests(unit *player, pcd_data *pcd) {
  pcd->fireworks_countdown = 0;
  if (pcd->quest_states[40] >= quest_state_complete) quest_made_new(player, pcd, 44);
}
void step48(unit *player, pcd_data *) {
  // Both unlocks hang on this one flag; the first is announced and the second stays quiet.
  if (!survival_flag(1, 14)) return;
  announced_unlock(player, 185);
  quiet_unlock(player, 186);
}
// The first held item of a class: inventory, bank, altar, buyback; invalid_id when none.
uint32_t player_find_item_class(pcd_data *pcd, int32_t item_class) {
  for (uint32_t id : pcd->inventory)
    if (id != invalid_id && item_get_class(id) == item_class) return id;
  for (uint32_t id : pcd->bank)
    if (id != invalid_id && item_get_class(id) == item_class) return id;
  for (uint32_t id : pcd->altar)
    if (id != invalid_id && item_get_class(id) == item_class) return id;
  for (uint32_t id : pcd->buyback)
    if (id != invalid_id && item_get_class(id) == item_class) return id;
  return invalid_id;
}
void step49(unit *, pcd_data *pcd) {
  for (int32_t i = 0; i < num_building_types; i++) {
    // The field is cleared for every type first, so a type with no saved building ends with no
    // blueprint.
    pcd->building_saved_blueprint_id[i] = invalid_id;
    if (pcd->building_saved_unit_list[i] == invalid_id) continue;
    // A saved building must point at the blueprint item that holds it. The item is found by class,
    // so with several of them the first in the search order is taken. None at all is reported, and
    // the field stays invalid_id.
    pcd->building_saved_blueprint_id[i] = player_find_item_class(pcd, blueprint_type_get_item_class(i));
    KVT_ASSERT_TEXT(pcd->building_saved_blueprint_id[i] != invalid_id,
                    "pcd->building_saved_blueprint_id[i] != invalid_id");
  }
}
// Stack sizes follow the current perks of the survival tree: bag, bank, altar, buyback, fridge.
void player_update_stack_sizes(pcd_data *pcd) {
  for (uint32_t id : pcd->inventory) item_update_stack_size(id);
  for (uint32_t id : pcd->bank) item_update_stack_size(id);
  for (uint32_t id : pcd->altar) item_update_stack_size(id);
  for (uint32_t id : pcd->buyback) item_update_stack_size(id);
  for (uint32_t id : pcd->fridge) item_update_stack_size(id);
}
void step50(unit *player, pcd_data *pcd) {
  // Applies the same rule as step49, no blueprint without a saved building, to records that enter
  // at version 50 and so never ran that step.
  for (int32_t i = 0; i < num_building_types; i++)
    if (pcd->building_saved_unit_list[i] == invalid_id) pcd->building_saved_blueprint_id[i] = invalid_id;
  // The stack size update is given no player, and the perks it follows are read without one, so it
  // is done only for the current player.
  if (player_is_current(player)) player_update_stack_sizes(pcd);
}
// Props of the difficulty's class in bands of 320 rows of the main world (step 51).
void scatter_props() {
  int32_t difficulty = game_globals.difficulty;
  // The difficulty picks one of four prop classes; anything outside 0 to 3 would lead past them,
  // so no props are placed.
  if (difficulty < 0 || difficulty >= num_prop_difficulties) return;
  const int32_t prop_class = first_prop_class + difficulty;
  // Difficulty 0 starts at row 960 and covers three bands, at 960, 1280 and 1600. The others start
  // at 320 and cover five.
  for (int32_t band = difficulty == 0 ? 960 : 320; band < 1920; band += 320) {
    // Gives 30 to 50 clusters for each band.
    int32_t n = KVT_RAND() % 21 + 30;
    for (int32_t k = 0; k < n; k++) {
      // Each cluster draws random tiles until one has no prop and is dirt. If all attempts fail,
      // that cluster is left out and the next one is tried.
      for (int32_t attempt = 0; attempt <= max_prop_attempts; attempt++) {
        int32_t x = KVT_RAND() % 512;
        // The remainder of 321 includes the first row of the next band, so neighbouring bands
        // share an edge row.
        int32_t y = band + KVT_RAND() % 321;
        if (y > 1951) continue;
        const dungeon_location *tile = dungeon_tile(world_main, x, y);
        if (!tile || tile->prop > 0) continue;
        int32_t type = tile->tile[0];
        // The tile type is checked against the definition table before it is used as an index,
        // since the value comes from world data.
        if (!tile_definitions || type < 0 || type >= num_tile_definitions || !tile_definitions[type].is_dirt) continue;
        dungeon_spawn_prop_cluster(x, y, prop_class);
        break;
      }
    }
  }
}
void step51(unit *player, pcd_data *pcd) {
  // Repeats the check of step47_quests for records that start after it; quest_made_new ignores a
  // quest that is already shown.
  if (pcd->quest_states[40] >= quest_state_complete) quest_made_new(player, pcd, 44);
  pcd->race = 0;
  pcd->look.race = 0;
  memset(pcd->look.reserved, 0, sizeof pcd->look.reserved);
  pcd->quartz = 0;
  pcd->town_id = invalid_id;
  pcd->spare_byte = 0;
  scatter_props();
  auto done = [&](uint32_t q) { return pcd->quest_states[q] >= quest_state_complete; };
  if (done(15)) announced_unlock(player, 188);
  const uint32_t word0_quests[] = {11, 14, 15, 23, 40};
  // Bit b of the first word belongs to entry b of the list, so the order of the list is part of
  // the saved format. Completed quests 11 and 15 set bits 0 and 2.
  for (uint32_t b = 0; b < 5; b++)
    if (done(word0_quests[b])) pcd->unlock_flags[0] |= 1u << b;
  // Quests 41 to 43 fill words 1 to 3, each setting the low six bits at once.
  for (uint32_t w = 1; w < 4; w++)
    if (done(40 + w)) pcd->unlock_flags[w] |= 0x3F;
  if (player->level >= 20 && pcd->quest_states[47] == quest_state_new)
    player_set_quest_state(player, 47, quest_state_active);
  // Milestone i belongs to quest 47 + i, so a player of level 75 has the objectives of quests 47,
  // 48 and 49 marked. A level reached long ago is credited here, because no further level-up would
  // do it.
  const int32_t milestones[] = {50, 60, 70, 80, 90, 100};
  for (int32_t i = 0; i < 6; i++)
    if (player->level >= milestones[i]) player_imports.mark_objective(player, 47 + (uint32_t)i, 1, 1);
  // Only eight entries, beginning at index 8, are set up; the ones before them are left as they
  // were.
  items_init_mushrooms(&pcd->mushroom_type_info[8], 0, 8);
}
void step82(unit *player, pcd_data *pcd) {
  // The two branches exclude each other: styles 3 and 4 look at quest 30 first, but when it is
  // hidden they too fall through to quest 5.
  if ((game_style == 3 || game_style == 4) && pcd->quest_states[30] != quest_state_hidden)
    player_force_finish_quest(player, 55);
  else if (pcd->quest_states[5] != quest_state_hidden)
    player_force_finish_quest(player, 54);
}
void step44(unit *, pcd_data *pcd) {
  pcd->fall_ticks = 0;
  pcd->recipe_states[88] = 0;
  player_delete_item(pcd, 203);
  player_delete_item(pcd, 204);
}
void step45(unit *, pcd_data *pcd) { pcd->story_flags = 7; }
// Clears an equipment slot together with map state and event currency; the slot takes invalid_id
// as its empty value, not zero.
void step52(unit *, pcd_data *pcd) {
  pcd->equipment[11] = invalid_id;
  pcd->map_state = 0;
  pcd->event_currency = 0;
}
void step53(unit *, pcd_data *pcd) {
  pcd->quest_states[36] = 0;
  pcd->quest_objectives[36] = 0;
}
void step54(unit *, pcd_data *pcd) {
  npcs_remove_jack_o_lanterns();
  npcs_remove_harvest_turkeys();
  memcpy(pcd->controller_hotbar, controller_hotbar_defaults, sizeof controller_hotbar_defaults);
  pcd->layer_state = 0;
}
void step55(unit *, pcd_data *pcd) {
  // Writes the same defaults as step54, which reaches records that were saved at version 55.
  memcpy(pcd->controller_hotbar, controller_hotbar_defaults, sizeof controller_hotbar_defaults);
}
void step56(unit *, pcd_data *pcd) {
  // Clearing the states makes every achievement open again; the next step sets
  // redo_initial_achievements, so a record from here runs both.
  memset(pcd->achievement_states, 0, sizeof pcd->achievement_states);
  memset(pcd->achievement_data, 0, sizeof pcd->achievement_data);
}
void step57(unit *, pcd_data *) { redo_initial_achievements = true; }
void step58(unit *player, pcd_data *) {
  if (!player_is_current(player)) return;
  player_fix_crystal_bug(player);
  items_fix_crystal_bug();
}
void step59(unit *player, pcd_data *) { items_fix_crystal_bug_v2(player); }
void step60(unit *player, pcd_data *) { items_fix_crystal_bug_v3(player); }
void step61(unit *player, pcd_data *pcd) {
  int32_t level = player->level - map_start_level_offset;
  pcd->map_start_level = level < 1 ? 1 : level;
}
void step62(unit *, pcd_data *) { ancient_unlocks_pending = true; }
void step63(unit *player, pcd_data *pcd) {
  // The count is taken from the live list by walking it, so it matches the buffs the player has at
  // this moment.
  pcd->buff_save_count =
      (int32_t)buffdebuff_get_list_count(player->buffdebuff_list, player_current_buff_table(), max_player_buff_debuffs);
}
void step64(unit *, pcd_data *pcd) {
  pcd->map_state = 0;
  pcd->event_currency = 0;
  dungeon_remove_obsolete_objects();
}
void step65(unit *player, pcd_data *) {
  if (survival_flag(3, 23)) quiet_unlock(player, 117);
}
void step66(unit *, pcd_data *pcd) {
  pcd->map_progress = 0;
  // The map is left without progress or kill points, and its status becomes invalid_id, since 0
  // would be a value.
  pcd->map_kill_points = 0;
  pcd->map_status = invalid_id;
}
void step67(unit *player, pcd_data *) {
  if (player->unit_class == character_class_cleric) {
    uint32_t i = unit_find_buffdebuff_type(player, buff_class_cleric);
    if (i != invalid_id) unit_remove_buffdebuff(player, i, true);
  }
  if (survival_flag(3, 3)) announced_unlock(player, 170);
}
void step69(unit *, pcd_data *pcd) {
  pcd->invasion_chance = pcd->invasion_happening = pcd->autosave_counter = 0;
  // Positions from 192 upwards are emptied, still counted in rows of four because step79 runs
  // later.
  for (int32_t i = 192; i < max_banking_slots; i++) pcd->bank[i] = invalid_id;
  pcd->vendor_refresh = true;
  // Two ancient classes are reset if they sit on the bar; other items there keep their state.
  for (uint32_t id : pcd->ancient_bar) {
    item_if_ancient_class_then_reset(id, 405);
    item_if_ancient_class_then_reset(id, 251);
  }
}
void start_quest_none(unit *, pcd_data *pcd) { pcd->start_quest = invalid_id; }
void step72(unit *, pcd_data *pcd) {
  pcd->event_currency = 0;
  npcs_remove_harvest_turkeys();
  npcs_remove_jack_o_lanterns();
  pcd->vendor_refresh = true;
}
void vendor_refresh(unit *, pcd_data *pcd) { pcd->vendor_refresh = true; }
// Hides quest 36 unless it was completed, so a finished one is not taken from the player.
void step75(unit *player, pcd_data *pcd) {
  if (pcd->quest_states[36] < quest_state_complete) player_set_quest_state(player, 36, quest_state_hidden);
}
// A banker of the main world standing on a tile without its building mark loses its building.
void step77(unit *, pcd_data *pcd) {
  for (unit *npc = npc_list; npc;) {
    // The successor is read first, because removing the building may take this NPC out of the
    // list.
    unit *next = npc->type_next;
    const dungeon_location *tile =
        npc->world_id == world_main && npc->unit_class == banker_npc_class
            ? dungeon_tile(world_main, (int32_t)floorf(npc->position.x), (int32_t)floorf(npc->position.y))
            : nullptr;
    // Only bankers of the main world have a tile here, so every other NPC passes by. The blueprint
    // handed over is the first one the player holds, or invalid_id if there is none.
    if (tile && !(tile->flags & dbits_building))
      dungeon_fix_remove_building(npc, player_find_item_class(pcd, building_item_class));
    npc = next;
  }
  // Flagged NPCs are deleted after the walk, so no list entry vanishes under the loop.
  npcs_delete_flagged();
}
// A socketed crystal of a unique kind the player already wears elsewhere drops at its feet.
void step78(unit *player, pcd_data *pcd) {
  bool removed = false;
  for (int32_t slot = 1; slot <= 4; slot++) {
    uint32_t item = pcd->equipment[slot];
    int32_t n = 0;
    const uint32_t *list = item == invalid_id ? nullptr : item_get_full_crystal_slot_info(item, &n);
    uint32_t crystals[max_crystal_slots];
    // The crystals are copied into a local array of fixed size, with invalid_id for slots the item
    // lacks. Taking one out of the item therefore cannot disturb the walk.
    for (int32_t i = 0; i < max_crystal_slots; i++) crystals[i] = list && i < n ? list[i] : invalid_id;
    for (uint32_t crystal : crystals) {
      if (crystal == invalid_id) continue;
      uint32_t type = item_get_crystal_unique_type(crystal);
      if (type == 0 || type == invalid_id || !player_check_equipped_unique_crystal_type(player, item, type, crystal))
        continue;
      // The crystal leaves its socket before it is placed on the ground, so it is never held in
      // two places. Later crystals are then checked against what is still worn.
      item_clear_crystal_id(item, crystal);
      item_change_worlds(crystal, player->world_id);
      item_place_in_dungeon(crystal, &player->position, true);
      removed = true;
    }
  }
  // The notice is set once after the loops, however many crystals were dropped.
  if (removed) pending_notice_id = unique_crystal_notice;
}
// The barn state moves into the account; a runeword vendor at the barn means it has arrived.
void merge_barn_state(pcd_data *pcd) {
  // The higher of the two states wins, so a character that lags behind cannot set the account
  // back: account 2 and character 1 stay 2.
  if (pcd->barn_state == 1 || pcd->barn_state == 2) {
    int32_t account = account_get_barn_state();
    account_set_barn_state(account > pcd->barn_state ? account : pcd->barn_state);
  } else {
    KVT_ASSERT_TEXT(pcd->barn_state < num_barn_states, "barn_state < num_barn_states");
  }
  // Account states of 3 and above are left alone; a lower one becomes 2 when the NPC is present.
  if (npc_of_class_exists(barn_npc_class) && account_get_barn_state() < num_barn_states) account_set_barn_state(2);
}
void closet_unlocks(unit *player) {
  if (check_all_closet_unlocks(player)) pending_notice_id = closet_notice;
}
// Old slot 4r + c goes to new slot 5r + c; the fifth column of each row starts empty.
void step79(unit *player, pcd_data *pcd) {
  // A separate buffer is needed because the new index is never below the old one: old slot 4 goes
  // to 5, and writing that in place would destroy old slot 5 before it was read. Old slot 7 is row
  // 1, column 3, and goes to 8.
  uint32_t bank[max_banking_slots];
  for (int32_t r = 0; r < bank_rows; r++) {
    for (int32_t c = 0; c < bank_row_old; c++) bank[bank_row_new * r + c] = pcd->bank[bank_row_old * r + c];
    bank[bank_row_new * r + bank_row_old] = invalid_id;
  }
  memcpy(pcd->bank, bank, sizeof bank);
  // Items that the block inventory takes over are no longer held here, so their slots are emptied.
  // This runs after the copy, on the new layout, and destroy_items follows once no slot refers to
  // them.
  for (uint32_t &id : pcd->inventory)
    if (item_if_block_add_block_inventory(id)) id = invalid_id;
  for (uint32_t &id : pcd->bank)
    if (item_if_block_add_block_inventory(id)) id = invalid_id;
  destroy_items();
  closet_unlocks(player);
  merge_barn_state(pcd);
}
void step80(unit *player, pcd_data *pcd) {
  int32_t bits = 0;
  // The number of set bits counts, not their position: bits 0 and 1, as step7 sets them for 130
  // slots, give the starting size plus 60.
  for (int32_t b = 0; b < bank_flag_bits; b++) bits += (pcd->bank_flags >> b) & 1;
  pcd->num_banking_slots = start_banking_slots + bank_slots_per_flag * bits;
  closet_unlocks(player);
}
void step81(unit *player, pcd_data *) { closet_unlocks(player); }
void step84(unit *, pcd_data *pcd) {
  npcs_remove_holiday_vendors();
  npcs_remove_harvest_turkeys();
  // The removal calls come first and the flagged NPCs are deleted in one go afterwards; step85 and
  // step89 keep the same order.
  npcs_delete_flagged();
  pcd->event_currency = 0;
}
void step85(unit *player, pcd_data *) {
  npcs_remove_holiday_vendors();
  npcs_delete_flagged();
  // All pets go whatever their class, and since no buff index is given the buffs remain.
  player_reset_pets(player, invalid_id);
}
void step88(unit *, pcd_data *pcd) {
  pcd->heroic_emblems = 0;
  pcd->altar_flag = 0;
  // Vendor positions from 128 upwards are emptied, and the refresh flag asks for new stock.
  for (int32_t i = 128; i < max_vendor_items; i++) pcd->vendor_items[i] = invalid_id;
  pcd->vendor_refresh = true;
}
void step89(unit *, pcd_data *pcd) {
  pcd->experience_flags = 0;
  pcd->swoosh_color = 0;
  pcd->second_event_currency = 0;
  npcs_remove_harvest_turkeys();
  npcs_remove_jack_o_lanterns();
  npcs_delete_flagged();
}
void step90(unit *, pcd_data *pcd) {
  // The count is derived from the item on the cursor, and nothing held must give 0 without asking
  // for the stack of an invalid id.
  pcd->mouse_item_count = pcd->mouse_item_id == invalid_id ? 0 : item_get_stack_count(pcd->mouse_item_id);
}
void set_owner(uint32_t item_id, uint32_t player_id) {
  if (item_id != invalid_id) item_set_player_id(item_id, player_id);
}
// Items a player dropped that name no dropper get this player; held items without an owner go.
void items_set_all_dropped_id(unit *player) {
  // Both lists are visited because a dropped item may be in either; an item that already names a
  // dropper keeps it.
  for (unit *list : {item_inactive_list, item_active_list})
    for (unit *item = list; item; item = item->type_next) {
      item_custom_data *icd = item->unit_type == unit_type_item ? item_get_custom_data(item) : nullptr;
      if (icd && (icd->item_flags & item_flag_player_dropped) && icd->dropper_id == invalid_id)
        icd->dropper_id = player->id;
    }
}
void check_item_for_delete(unit *item) {
  const item_custom_data *icd = item->unit_type == unit_type_item ? item_get_custom_data(item) : nullptr;
  // All conditions must hold: an item lying in the world, stored in the vault or owned by some
  // player is kept.
  if (icd && !icd->in_world && !(icd->item_flags & item_flag_in_vault) && icd->player_id == invalid_id)
    item_delete(item);
}
// Every held item gets the player as its owner; ownerless items out of the world are deleted.
void step83(unit *player, pcd_data *pcd) {
  // Owners are assigned before the sweep below, which deletes items without one; in the other
  // order the player's own belongings would be lost. A new container for items would have to be
  // added to this list for the same reason. Equipment slot 0 is not visited.
  for (int32_t slot = 1; slot < num_equipment_slots; slot++) set_owner(pcd->equipment[slot], player->id);
  for (uint32_t id : pcd->inventory) set_owner(id, player->id);
  for (uint32_t id : pcd->ancient_bar) set_owner(id, player->id);
  for (uint32_t id : pcd->bank) set_owner(id, player->id);
  for (uint32_t id : pcd->altar) set_owner(id, player->id);
  for (uint32_t id : pcd->buyback) set_owner(id, player->id);
  for (uint32_t id : pcd->fridge) set_owner(id, player->id);
  for (uint32_t id : pcd->vendor_items) set_owner(id, player->id);
  items_set_all_dropped_id(player);
  for (unit *list : {item_active_list, item_inactive_list})
    for (unit *item = list; item;) {
      unit *next = item->type_next;  // a deleted item leaves its list
      check_item_for_delete(item);
      item = next;
    }
  // Finishes the deletions after both walks are over, so neither list is changed further while it
  // is being read.
  destroy_items();
}

// clang-format off
// One step per data version 4..92: the step that brings a record of that version to the next.
const upgrade_step upgrade_steps[current_player_data_version] = {
  /* 0..3 */  step_none, step_none, step_none, step_none,
  /* 4  */ ancient_bar_reset, step5, step6, step7, step8, step9, player_update_all_armor_stats, step_none,
  /* 12 */ step_none, step13, step14, step15, step16, step17, step18, event_currency_zero,
  /* 20 */ step20, step21, event_currency_zero, step23, step24, step25, player_update_all_armor_stats, player_update_all_armor_stats,
  /* 28 */ step28, recount, respec, step31, step32, step33, class7_respec, class7_respec,
  /* 36 */ class7_respec, step37, step38, step39, step40, step41, step42, step43,
  /* 44 */ step44, step45, step46, step47_quests, step48, step49, step50, step51,
  /* 52 */ step52, step53, step54, step55, step56, step57, step58, step59,
  /* 60 */ step60, step61, step62, step63, step64, step65, step66, step67,
  /* 68 */ step_none, step69, step_none, start_quest_none, step72, start_quest_none, vendor_refresh, step75,
  /* 76 */ vendor_refresh, step77, step78, step79, step80, step81, step82, step83,
  /* 84 */ step84, step85, vendor_refresh, vendor_refresh, step88, step89, step90, step91,
  /* 92 */ step91,
};
// clang-format on

}  // namespace

KVT_STATE int32_t player_upgrade_steps_run;  // steps the last player_finish_load ran (diagnostics)

// Order matters here: placement and display ids first, then the versioned steps, then the checks
// of every load, and last the texture, buildings and recipe counts, which are built from what the
// steps have changed.
void player_finish_load() {
  unit *player = nullptr;
  pcd_data *pcd = player_current_pcd(&player);
  if (!pcd || !player) return;
  player_set_animation_mode(player, pcd->animation_mode);
  player_finished_item_placing(player, true);
  // These ids name display objects of an earlier session. They are cleared even when the bar is
  // switched off, and before player_init_hp_bar makes new ones.
  pcd->hp_bar_id = pcd->hp_bar_black = invalid_id;
  pcd->shield_bar_id = pcd->shield_bar_black = invalid_id;
  if (config.hp_bar) player_init_hp_bar(player);
  player_upgrade_steps_run = 0;
  if (player->data_version < first_step_version) player->data_version = first_step_version;
  // A record of version 90 runs rows 90, 91 and 92 and ends at the current version; one that is
  // already current runs none. Each step sees the version it upgrades from, because the number
  // rises only after it returns.
  while (player->data_version < current_player_data_version) {
    upgrade_steps[player->data_version](player, pcd);
    player->data_version++;
    player_upgrade_steps_run++;
  }
  // Both checks run whatever the class, since pets and buffs are restored separately and may
  // disagree on any load.
  necro_check_pets(player);
  wizard_check_pets(player);
  ancient_unlocks_pending = true;
  if (game_style == 1 && pcd->quest_states[2] >= quest_state_complete) announced_unlock(player, 42);
  player_update_texture(&pcd->look, true);
  player_update_buildings();
  player_needs_recipe_component_update();
}

// ---- game-start checks ---------------------------------------------------------------------------

void player_check_if_alive() {
  unit *player = player_get_unit();
  // A character saved while dead is restarted when the game begins; without a player nothing
  // happens.
  if (player && player_is_dead(player)) player_restart(false);
}

void player_check_both_level_up_activate() {
  unit *player = nullptr;
  pcd_data *pcd = player_current_pcd(&player);
  if (!pcd || !player) return;
  bool tree_styles = game_style >= 0 && game_style <= 2;
  // The stamp stored in the record makes the reset happen once for each new tree. Styles outside 0
  // to 2 skip it.
  if (tree_styles && pcd->survival_tree_version != survival_tree_stamp) {
    // The refund is worked out from the rank, not from the points spent: rank 50 gives 49, and
    // rank 95 gives 94, which is cut to 89. The tree is cleared along with it, so no point counts
    // twice.
    int32_t points = pcd->survival_rank - 1;
    pcd->survival_points = points < survival_cap ? points : survival_cap;
    memset(pcd->survival_tree, 0, sizeof pcd->survival_tree);
    pcd->survival_tree_version = survival_tree_stamp;
    ui_message_add_id(survival_notice_string, colour_yellow, 0);
  }
  // The quest that makes levelling available differs by style, and its button needs both a quest
  // that is no longer hidden and points to spend.
  uint32_t leveling_quest = game_is_survival_style() ? quest_monster_experience_survival : quest_monster_experience;
  if (pcd->quest_states[leveling_quest] != quest_state_hidden && pcd->leveling_points > 0) level_up_button_activate();
  // Comes after the reset above, so refunded points can bring up the button in the same call; it
  // stays off while the panel mode is not 0.
  if (tree_styles && pcd->quest_states[7] >= quest_state_complete && pcd->survival_points > 0 &&
      ui_survival_panel_mode() == 0)
    survival_button_activate(player_get_client_id());
}

void player_activate_buffdebuff_labels() {
  unit *player = player_get_unit();
  if (!player) return;
  buffdebuff_data *table = player_current_buff_table();
  if (!table) return;
  uint32_t n = 0;
  for (uint32_t list = player->buffdebuff_list; list != invalid_id; list = (uint32_t)table[list].next, n++) {
    // The index is checked before the table is read, and n limits the number of entries, so a
    // damaged list that runs in a circle still ends. On failure the function returns at once, and
    // the ancient items below are not started either.
    if (!KVT_ASSERT_TEXT(list < max_player_buff_debuffs && n < max_player_buff_debuffs, "list < max_size")) return;
    add_new_buffdebuff_label(player, table, list, max_player_buff_debuffs);
  }
  // Ancients saved with their effect on start it again.
  pcd_data *pcd = player_get_pcd(player);
  if (!pcd) return;
  for (uint32_t id : pcd->ancient_bar)
    if (id != invalid_id) item_if_ancient_then_load_init(id);
}

void player_set_account_town_use() {
  pcd_data *pcd = player_current_pcd(nullptr);
  // Sets 0, which differs from the invalid_id that step51 stores for a character without a town.
  if (pcd) pcd->town_id = 0;
}
