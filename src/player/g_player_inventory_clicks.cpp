// The inventory and ancient bar: their click handlers, the quick moves into an open storage
// panel, the one way new items enter the inventory, the free-space test and the slot lookups.
#include <initializer_list>

#include "core/ec_assert.h"
#include "core/ec_controller.h"
#include "game/g_quests.h"
#include "items/g_items.h"
#include "items/g_items_ancient.h"
#include "items/g_items_cosmetic.h"
#include "items/g_items_create.h"
#include "items/g_items_save.h"
#include "items/g_items_socket.h"
#include "items/g_items_stack.h"
#include "items/g_items_use.h"
#include "items/g_items_world.h"
#include "items/item_defs.h"
#include "menus/g_account.h"
#include "player/g_player.h"
#include "player/g_player_buildings.h"
#include "player/g_player_inventory.h"
#include "player/g_player_porting.h"
#include "player/g_player_recipes.h"
#include "player/g_player_stats.h"
#include "player/player_actions_local.h"
#include "player/player_inventory_local.h"
#include "ui/g_ui_cursor.h"
#include "ui/g_ui_messages.h"
#include "ui/g_ui_selection.h"
#include "ui/g_ui_storage.h"
#include "units/g_client.h"
#include "units/g_units.h"

namespace {

// Moves items in and out of the inventory and ancient bar. A click either picks an item up, which
// only records its id and source while the slot keeps it, or, with something held, ends the
// placing on its own slot or passes a move, swap or single drop to player_container_move. Quick
// moves skip the held state and write both containers directly. New items go through a chain of
// placements, each tried only if the earlier ones failed, and the slot lookups and space test read
// the same arrays.
constexpr int32_t inv = mouse_item_from_inventory;
constexpr int32_t ancient = mouse_item_from_ancient;

// Whether a held item's source may act on this click (storage sources need their panel).
bool source_usable(int32_t location) {
  return location >= mouse_item_from_inventory && location <= mouse_item_from_vault && container_panel_open(location);
}

// The special upgrades a right click operates.
bool is_special_upgrade(int32_t item_class) {
  // A class missing from this list never reaches item_operate by right click; it falls through to
  // crystal removal instead.
  for (int32_t c : {586, 608, 873, 979, 1017, 1019})
    if (c == item_class) return true;
  return false;
}

// The slot holds the held item itself: the placement ends and nothing moves.
void end_on_own_slot(unit *player, bool wake) {
  // The slot kept its item while it was held, so putting it back needs no write, only the end of
  // the placing.
  player_finished_item_placing(player, wake);
  inventory_click_sound();
}

}  // namespace

// ---- clicks -------------------------------------------------------------------------------------

void player_clicked_hotbar_or_inventory(int32_t slot, bool shift) {
  unit *player;
  pcd_data *pcd;
  if (!KVT_ASSERT(slot >= 0 && slot < num_inventory_slots) || !inventory_current(&player, &pcd)) return;
  const bool recharging = player_is_recharging(player);
  const uint32_t item = pcd->inventory[slot];
  const uint32_t held = pcd->mouse_item_id;
  // The empty slot is handled before the recharge test, so a held item can still be put into the
  // selected slot while the player recharges.
  if (item == invalid_id) {
    if (held != invalid_id && source_usable(pcd->mouse_item_from_location))
      player_container_move(player, container_op_to_empty, inv, slot);
    return;
  }
  // While recharging, an item in the selected slot can be neither picked up, swapped nor given a
  // crystal. The cast is sound because slot was checked to be at least 0.
  if ((uint32_t)slot == pcd->hotbar_selection && recharging) return;
  if (held == invalid_id) {
    // Only the id, its source and the shift choice are handed over; the inventory slot is not
    // cleared, and later handlers rely on finding the item there.
    player_set_mouse_item(player, item, shift, inv, slot);
    inventory_click_sound();
  } else if (item == held) {
    // Must come before the crystal and swap branch, otherwise the item would be combined or
    // swapped with itself.
    end_on_own_slot(player, false);
  } else if (!try_crystal_into_inv_item(player, slot) && source_usable(pcd->mouse_item_from_location)) {
    player_container_move(player, container_op_swap, inv, slot);
  }
}

// The same decisions as for the inventory, without the recharge test and the crystal attempt, and
// with wake set when the item returns to its own slot.
void player_clicked_ancient_bar(int32_t slot, bool shift) {
  unit *player;
  pcd_data *pcd;
  if (!KVT_ASSERT(slot >= 0 && slot < num_ancient_bar_slots) || !inventory_current(&player, &pcd)) return;
  const uint32_t held = pcd->mouse_item_id;
  // Tested before the slot is read, so a held item that is not ancient is refused on empty and
  // filled slots alike.
  if (held != invalid_id && !item_is_ancient(held)) {
    inventory_refuse(1417);
    return;
  }
  const uint32_t item = pcd->ancient_bar[slot];
  if (item == invalid_id) {
    if (held != invalid_id && source_usable(pcd->mouse_item_from_location))
      player_container_move(player, container_op_to_empty, ancient, slot);
    return;
  }
  if (held == invalid_id) {
    player_set_mouse_item(player, item, shift, ancient, slot);
    inventory_click_sound();
  } else if (item == held) {
    end_on_own_slot(player, true);
  } else if (source_usable(pcd->mouse_item_from_location)) {
    player_container_move(player, container_op_swap, ancient, slot);
  }
}

// Puts a single item of the held stack into a slot. The caller must make sure something is held;
// an empty mouse is reported, not ignored.
void player_drop_one_hotbar_or_inventory(int32_t slot) {
  unit *player;
  pcd_data *pcd;
  if (!KVT_ASSERT(slot >= 0 && slot < num_inventory_slots) || !inventory_current(&player, &pcd)) return;
  if (!KVT_ASSERT(pcd->mouse_item_id != invalid_id)) return;
  // A half stack is not split further by single drops, and an item with a stack count of 0 has no
  // units to drop one by one.
  if (pcd->mouse_item_stack_mode == stack_mode_half || item_get_stack_count(pcd->mouse_item_id) == 0) return;
  const uint32_t item = pcd->inventory[slot];
  const int32_t source = pcd->mouse_item_from_location;
  // An empty selected slot still accepts a drop while recharging; only an occupied one is locked.
  if (item != invalid_id && (uint32_t)slot == pcd->hotbar_selection && player_is_recharging(player)) return;
  if (item == pcd->mouse_item_id) {
    end_on_own_slot(player, false);
    return;
  }
  // Worn items cannot be dropped one at a time, and this is the one source refused with a sound
  // rather than silently.
  if (source == mouse_item_from_equipment) {
    inventory_error_sound();
    return;
  }
  if (!source_usable(source)) return;
  // An empty slot starts a new stack with the one item, while an occupied slot is asked to take
  // one more.
  player_container_move(player, item == invalid_id ? container_op_drop_one : container_op_add_one, inv, slot);
}

// With an item held, a right click means dropping one. With an empty mouse it uses the slot's
// item, and the order of the tests decides how: consumable, instant use, special upgrade, then
// crystal removal.
void player_rmb_hotbar_or_inventory(int32_t slot) {
  unit *player;
  pcd_data *pcd;
  if (!KVT_ASSERT(slot >= 0 && slot < num_inventory_slots) || !inventory_current(&player, &pcd)) return;
  if (pcd->mouse_item_id != invalid_id) {
    player_drop_one_hotbar_or_inventory(slot);
    return;
  }
  const uint32_t item = pcd->inventory[slot];
  if (item == invalid_id || item_get_class(item) == 175) return;
  if (item_is_consumable(item)) {
    // Refill needs both a hotbar slot and bit 0x100 of the survival flags, so an item eaten from
    // the rest of the inventory never asks for it.
    const bool refill = slot < num_hotbar_slots && (player_get_survival_flags(3) & 0x100);
    // True means the item is used up and its id must leave the slot. The popup and hover are
    // cleared with it, as they may still refer to that item.
    if (item_consume(item, refill)) {
      pcd->inventory[slot] = invalid_id;
      ui_clear_popup();
      ui_clear_hover();
    }
    // Runs on either result, since a use that leaves the item in its slot can still change what
    // recipes may count on.
    player_needs_recipe_component_update();
  } else if (item_can_instant_use(item)) {
    if (player_use_instant_item(player, item)) {
      pcd->inventory[slot] = invalid_id;
      player_finished_item_placing(player, false);
    }
    player_needs_recipe_component_update();
  } else if (is_special_upgrade(item_get_class(item))) {
    // As with instant items, true empties the slot and ends the placing, and false leaves the id
    // in place.
    if (item_operate(item)) {
      pcd->inventory[slot] = invalid_id;
      player_finished_item_placing(player, false);
    }
    player_needs_recipe_component_update();
  } else {
    do_crystal_removal(player, item, item_get_crystal_id_list(item));
  }
}

// ---- quick moves --------------------------------------------------------------------------------

namespace {

// The first empty slot of a container from a start slot (wrapping to 0 once), -1 when full.
int32_t first_empty(const pcd_data *pcd, int32_t location, int32_t start) {
  // The size is taken per player record, so the search stays within what container_size allows for
  // this container.
  const int32_t n = container_size(pcd, location);
  for (int32_t i = start; i < n; i++)
    if (container_get(pcd, location, i) == invalid_id) return i;
  for (int32_t i = 0; i < start && i < n; i++)
    if (container_get(pcd, location, i) == invalid_id) return i;
  return -1;
}

// Stacks what fits of the item onto the container's stacks of its class; what remains of it.
uint32_t stack_into(pcd_data *pcd, int32_t location, uint32_t item) {
  if (!item_can_stack(item)) return item;
  const int32_t n = container_size(pcd, location);
  // Each pass may shrink the item, and the loop ends once nothing remains. A stack of 5 meeting
  // stacks with room for 3 and then 2 would be used up at the second. The item itself is skipped
  // so that it never merges with its own slot.
  for (int32_t i = 0; i < n && item != invalid_id; i++) {
    const uint32_t on = container_get(pcd, location, i);
    if (on != invalid_id && on != item && items_can_stack_together(item, on))
      item = items_stack_together(item, on, stack_mode_full);
  }
  return item;
}

// The first empty slot of the bank: the shown page first, then from slot 0.
int32_t first_empty_bank(const pcd_data *pcd) {
  // A page covers 30 slots: page 2 starts at 60 and is searched up to 89, or up to 74 when the
  // bank has 75 slots. A negative page fails the i >= 0 test, and the search falls through to slot
  // 0.
  const int32_t start = ui_banker_get_page() * 30;
  const int32_t n = container_size(pcd, mouse_item_from_bank);
  for (int32_t i = start; i >= 0 && i < start + 30 && i < n; i++)
    if (pcd->bank[i] == invalid_id) return i;
  return first_empty(pcd, mouse_item_from_bank, 0);
}

// The shared quick move of an inventory or ancient slot into an open storage container.
void quick_move(int32_t from, int32_t slot, int32_t to, int32_t full_string) {
  unit *player;
  pcd_data *pcd;
  // from must be the inventory or the ancient bar; any other value would be treated as the ancient
  // bar.
  const int32_t n = from == inv ? num_inventory_slots : num_ancient_bar_slots;
  if (!KVT_ASSERT(slot >= 0 && slot < n) || !inventory_current(&player, &pcd)) return;
  uint32_t *slots = from == inv ? pcd->inventory : pcd->ancient_bar;
  uint32_t item = slots[slot];
  // A quick move works only with an empty mouse, because a held item's slot must keep its id until
  // the placing ends.
  if (pcd->mouse_item_id != invalid_id || item == invalid_id) return;
  // These refusals come before stacking, so a bound or unsuitable item is turned away whole
  // instead of being partly merged first.
  if (to == mouse_item_from_vault && item_id_is_character_bound(item)) return inventory_refuse(3450);
  if (to == mouse_item_from_fridge && !item_id_can_fridge(item)) return inventory_refuse(1504);
  // The altar is left out because it receives single items, and items from the ancient bar are
  // moved whole without merging.
  if (from == inv && to != mouse_item_from_altar) {
    item = stack_into(pcd, to, item);
    // Written back at once, so when no empty slot is found below, whatever did not stack stays in
    // its source slot. If all of it stacked, this empties the slot.
    slots[slot] = item;
  }
  if (item != invalid_id) {
    const int32_t target = to == mouse_item_from_bank ? first_empty_bank(pcd) : first_empty(pcd, to, 0);
    // The target is found before the ancient reset and the write, so a full container changes
    // neither.
    if (target < 0) return inventory_refuse(full_string);
    if (from == ancient) item_if_ancient_then_reset(item, true);
    // The altar gets one item split off, and the source slot keeps its id with the rest: a stack
    // of 4 leaves 3 behind. A single item takes the other branch and empties the slot.
    if (to == mouse_item_from_altar && item_get_stack_count(item) > 1) {
      container_set(pcd, to, target, item_split_by_one(item));
    } else {
      container_set(pcd, to, target, item);
      slots[slot] = invalid_id;
    }
  }
  // Only the inventory source triggers this; moves from the ancient bar do not.
  if (from == inv) player_needs_recipe_component_update();
  player_finished_item_placing(player, false);
  inventory_click_sound();
}

}  // namespace

// The last argument is the string for a container with no empty slot. It goes with the container,
// so the ancient bar versions below repeat the same numbers.
void player_shift_rmb_inventory_at_bank(int32_t slot) { quick_move(inv, slot, mouse_item_from_bank, 139); }
void player_shift_rmb_inventory_at_vault(int32_t slot) { quick_move(inv, slot, mouse_item_from_vault, 3376); }
void player_shift_rmb_inventory_at_altar(int32_t slot) { quick_move(inv, slot, mouse_item_from_altar, 252); }
void player_shift_rmb_inventory_at_fridge(int32_t slot) { quick_move(inv, slot, mouse_item_from_fridge, 138); }
void player_shift_rmb_ancient_at_bank(int32_t slot) { quick_move(ancient, slot, mouse_item_from_bank, 139); }
void player_shift_rmb_ancient_at_vault(int32_t slot) { quick_move(ancient, slot, mouse_item_from_vault, 3376); }
void player_shift_rmb_ancient_at_altar(int32_t slot) { quick_move(ancient, slot, mouse_item_from_altar, 252); }

// ---- new items ----------------------------------------------------------------------------------

namespace {

void set_owner(unit *player, uint32_t item_id) { item_set_player_id(item_id, player->id); }

void hotbar_follow_up(unit *player, uint32_t item_id, int32_t slot) {
  // Slots past the hotbar need neither the item-change update nor the quest check.
  if (slot >= num_hotbar_slots) return;
  player_update_item_changes(player);
  quest_check_item_hotbar_place(item_id);
}

// Puts the item into an empty inventory slot with its owner and the hotbar follow-up.
bool take_slot(unit *player, pcd_data *pcd, uint32_t item_id, int32_t slot) {
  // Overwrites whatever is in the slot, so callers first confirm that it is empty. It returns true
  // in every case, which lets them return its result directly.
  pcd->inventory[slot] = item_id;
  set_owner(player, item_id);
  hotbar_follow_up(player, item_id, slot);
  return true;
}

bool add_own_slot(unit *player, pcd_data *pcd, uint32_t item_id, const item_custom_data *icd) {
  // Needs the dropped flag as well as a valid remembered slot, since original_slot alone does not
  // show that the player dropped the item. Any inventory slot qualifies, and a slot filled in the
  // meantime gives false so the next placement is tried.
  const int32_t s = icd->original_slot;
  if (!(icd->item_flags & item_flag_player_dropped) || s < 0 || s >= num_inventory_slots) return false;
  return pcd->inventory[s] == invalid_id && take_slot(player, pcd, item_id, s);
}

// Merges the whole arriving stack into the first stack that takes it; the arriving item is deleted.
bool add_by_stacking(unit *player, pcd_data *pcd, uint32_t item_id) {
  if (!item_can_stack(item_id)) return false;
  for (int32_t i = 0; i < num_inventory_slots; i++) {
    const uint32_t on = pcd->inventory[i];
    if (on == invalid_id || on == item_id || !item_attempt_stacking(item_id, on)) continue;
    // Has to come before the deletion, because the quest check still needs the arriving item's id.
    if (i < num_hotbar_slots) quest_check_item_hotbar_place(item_id);
    item_id_delete(item_id);
    player_needs_recipe_component_update();
    return true;
  }
  // Only ancient items go on to the ancient bar, after every inventory stack has declined.
  if (!item_is_ancient(item_id)) return false;
  for (int32_t i = 0; i < num_ancient_bar_slots; i++) {
    const uint32_t on = pcd->ancient_bar[i];
    if (on == invalid_id || on == item_id || !item_attempt_stacking(item_id, on)) continue;
    // The reset is applied to the stack that stays, as the arriving item is deleted on the next
    // line.
    item_if_ancient_then_reset(on, false);
    item_id_delete(item_id);
    return true;
  }
  (void)player;
  return false;
}

bool add_equipping(unit *player, pcd_data *pcd, uint32_t item_id) {
  // An item is put on by itself only when the player can use it and it is already identified;
  // otherwise it goes on to the later placements.
  if (!player_can_use_item_id(player, item_id, nullptr) || !item_id_is_identified(item_id)) return false;
  const int32_t s = item_id_get_slot(item_id);
  if (s <= 0 || s >= num_equipment_slots) return false;
  int32_t target = -1;
  // The item's own slot comes first. A second ring goes to slot 6 only above level 24, so at level
  // 24 with one ring worn nothing is equipped, and at level 25 it is. Worn items are never
  // replaced.
  if (pcd->equipment[s] == invalid_id)
    target = s;
  else if (s == equipment_slot_ring && pcd->equipment[6] == invalid_id && player->level > 24)
    target = 6;
  if (target < 0) return false;
  pcd->equipment[target] = item_id;
  set_owner(player, item_id);
  player_update_item_changes(player);
  return true;
}

bool add_ancient_bar(unit *player, pcd_data *pcd, uint32_t item_id) {
  if (!item_is_ancient(item_id)) return false;
  // Filled from the last slot towards 0, so with slots 0 and 2 empty the item lands in 2.
  for (int32_t i = num_ancient_bar_slots - 1; i >= 0; i--) {
    if (pcd->ancient_bar[i] != invalid_id) continue;
    pcd->ancient_bar[i] = item_id;
    set_owner(player, item_id);
    player_update_item_changes(player);
    return true;
  }
  return false;
}

bool add_controller_slot(unit *player, pcd_data *pcd, uint32_t item_id) {
  // Applies only to instant-use items while a controller is active, giving them a slot the
  // controller hotbar points to.
  if (!controller_is_active() || !item_can_instant_use(item_id)) return false;
  // Entries are inventory indexes. The unsigned bound filters out values outside the hotbar, unset
  // ones included, before they index the inventory.
  for (uint32_t b : pcd->controller_hotbar)
    if (b < (uint32_t)num_hotbar_slots && pcd->inventory[b] == invalid_id)
      return take_slot(player, pcd, item_id, (int32_t)b);
  return false;
}

bool add_free_slot(unit *player, pcd_data *pcd, uint32_t item_id, const item_definition_data *row) {
  // Keeps an arriving item out of the selected slot unless it is a weapon or a controller is in
  // use. With slots 0 and 3 empty and 0 selected, an item with weapon_type 0 goes to 3 and a
  // weapon goes to 0.
  const bool may_use_selected = controller_is_active() || row->weapon_type != 0;
  for (int32_t i = 0; i < num_inventory_slots; i++) {
    if ((uint32_t)i == pcd->hotbar_selection && !may_use_selected) continue;
    if (pcd->inventory[i] == invalid_id) return take_slot(player, pcd, item_id, i);
  }
  const uint32_t sel = pcd->hotbar_selection;
  // The skipped selected slot is the last resort, used when no other slot is empty. The bound
  // keeps a selection outside the hotbar from being used as an index here.
  if (sel < (uint32_t)num_hotbar_slots && pcd->inventory[sel] == invalid_id)
    return take_slot(player, pcd, item_id, (int32_t)sel);
  return false;
}

}  // namespace

// Tries the placements in a fixed order and returns whether one succeeded. prefer_own_slot allows
// the remembered slot, equipping and the ancient bar, while keep_separate rules out merging alone;
// with the first false and the second true, just the controller and free slots are tried.
bool player_add_inventory_item(uint32_t item_id, bool prefer_own_slot, bool keep_separate) {
  unit *player;
  pcd_data *pcd;
  if (!inventory_current(&player, &pcd)) return false;
  if (!KVT_ASSERT(!player_is_dead(player))) return false;
  unit *item = item_from_id(item_id);
  item_custom_data *icd = item ? item_get_custom_data(item) : nullptr;
  const item_definition_data *row = icd ? item_get_definition(item) : nullptr;
  if (!row) return false;
  // A stack the player lost goes back to its own hotbar slot before it merges anywhere else.
  bool added = prefer_own_slot && add_own_slot(player, pcd, item_id, icd);
  // A merge returns at once because the arriving item has been deleted by then, and the steps
  // below still read it.
  if (!added && !keep_separate && add_by_stacking(player, pcd, item_id)) return true;
  added = added || (prefer_own_slot && add_equipping(player, pcd, item_id));
  added = added || (prefer_own_slot && add_ancient_bar(player, pcd, item_id));
  added = added || add_controller_slot(player, pcd, item_id);
  added = added || add_free_slot(player, pcd, item_id, row);
  player_needs_recipe_component_update();
  if (row->is_blueprint) player_update_buildings();
  item_if_pick_up_ancient_set_cooldown(item_id);
  if (item->unit_class == item_type_homestone) player_set_homestone_id(item_id);
  if (added && item_id_check_closet_unlock(item_id)) ui_message_add_id(4181, 0xFFFFFF00u, 2);
  return added;
}

// With item_class -1 or stacking not allowed, only an empty slot counts. Otherwise an existing
// stack that can take the class is enough, even with every slot filled.
bool player_has_inventory_space(int32_t item_class, int32_t allow_stacking) {
  unit *player;
  pcd_data *pcd;
  if (!inventory_current(&player, &pcd)) return false;
  for (uint32_t id : pcd->inventory)
    if (id == invalid_id) return true;
  if (item_class == -1 || !allow_stacking) return false;
  if (!KVT_ASSERT(item_class >= 0 && item_class < num_item_definitions)) return false;
  const item_definition_data *row = &item_definitions[item_class];
  // A class with a stack_count below 1 cannot join a stack, so searching for one is pointless.
  if (row->stack_count < 1) return false;
  // The ancient bar is considered only for class 534 and for classes with either of the two low
  // rarity bits set.
  if (item_class == 534 || (row->ancient_rarity & 3))
    for (uint32_t id : pcd->ancient_bar)
      if (item_and_class_can_be_stacked_together(id, item_class)) return true;
  for (uint32_t id : pcd->inventory)
    if (item_and_class_can_be_stacked_together(id, item_class)) return true;
  return false;
}

// The index counts from the start of the hotbar, and -1 means not found or no usable record.
// Passing invalid_id finds the first empty slot, as empty slots hold that value.
int32_t player_find_inventory_index(unit *player, uint32_t item_id) {
  const pcd_data *pcd = inventory_checked_pcd(player);
  if (!pcd) return -1;
  for (int32_t i = 0; i < num_inventory_slots; i++)
    if (pcd->inventory[i] == item_id) return i;
  return -1;
}

// Accepts only slots past the hotbar; a hotbar index is reported and gives invalid_id, the same
// answer as an empty slot.
uint32_t player_get_inventory_id(unit *player, int32_t slot) {
  const pcd_data *pcd = inventory_checked_pcd(player);
  if (!pcd || !KVT_ASSERT(slot >= num_hotbar_slots) || !KVT_ASSERT(slot < num_inventory_slots)) return invalid_id;
  return pcd->inventory[slot];
}

// Checked against the fixed maximum and not the player's own num_banking_slots, so a slot beyond
// the player's count can still be read.
uint32_t player_get_bank_id(unit *player, int32_t slot) {
  const pcd_data *pcd = inventory_checked_pcd(player);
  if (!pcd || !KVT_ASSERT(slot >= 0) || !KVT_ASSERT(slot < max_banking_slots)) return invalid_id;
  return pcd->bank[slot];
}

// ---- targeting cursors --------------------------------------------------------------------------

void player_attempt_composting_inventory(int32_t slot) {
  if (!KVT_ASSERT(slot >= 0) || !KVT_ASSERT(slot < num_inventory_slots)) return;
  if (!KVT_ASSERT_TEXT(ui_get_cursor_type() == cursor_type_composter, "cursor_get_type() == cursor_type_composter"))
    return;
  unit *player;
  pcd_data *pcd;
  if (!inventory_current(&player, &pcd)) return;
  // The inventory array is read and written directly here, which is why the slot was checked
  // against num_inventory_slots before anything else.
  const uint32_t item = pcd->inventory[slot];
  if (item == invalid_id) return;  // the composter cursor stays for the next click
  const uint32_t kept = item_turn_to_compost(player, item);
  // Stored on both outcomes: invalid_id empties the slot, and a returned id keeps it filled. Only
  // the first ends the placing, so after a refusal the player can pick another slot.
  pcd->inventory[slot] = kept;
  if (kept == invalid_id)
    player_finished_item_placing(player, false);
  else
    inventory_refuse(1459);
}
