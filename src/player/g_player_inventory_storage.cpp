// The bank and the account vault: the left and right clicks on their slots (taking, putting down,
// one unit at a time, using an item, the Shift quick move into the inventory) and the leveling
// ancients of the vault panel. The moves themselves are members of the move family; a held item
// from a container this side has no member for does nothing here.
#include "core/ec_assert.h"
#include "items/g_items_create.h"
#include "items/g_items_socket.h"
#include "items/g_items_stack.h"
#include "items/g_items_use.h"
#include "menus/g_account.h"
#include "player/g_player_recipes.h"
#include "player/player_inventory_local.h"
#include "ui/g_ui_selection.h"
#include "ui/g_ui_storage.h"
#include "units/g_character_class.h"

namespace {

constexpr int32_t inv = mouse_item_from_inventory;
constexpr int32_t equip = mouse_item_from_equipment;
constexpr int32_t ancient = mouse_item_from_ancient;
constexpr int32_t bank = mouse_item_from_bank;
constexpr int32_t vault = mouse_item_from_vault;

// The checks of a bank or vault handler: the slot, the current player and its record.
bool storage_current(int32_t location, int32_t slot, unit **player, pcd_data **pcd) {
  // The bank's upper bound depends on the character's record, so the player has to be fetched
  // before that comparison. The vault has a fixed size and can be checked completely beforehand.
  if (location == bank) {
    if (!KVT_ASSERT_TEXT(slot >= 0, "bank_slot >= 0") || !inventory_current(player, pcd)) return false;
    // Both limits are needed: the first is how many slots this character has, the second the size
    // the bank can reach at most.
    return KVT_ASSERT_TEXT(slot < (*pcd)->num_banking_slots && slot < max_banking_slots,
                           "bank_slot < pcd->num_banking_slots");
  }
  if (!KVT_ASSERT_TEXT(slot >= 0, "vault_slot >= 0") ||
      !KVT_ASSERT_TEXT(slot < num_vault_slots, "vault_slot < num_vault_slots"))
    return false;
  return inventory_current(player, pcd);
}

// Whether the held item's source has a member into the bank or vault (the other storage has none).
bool member_source(int32_t location, int32_t source) {
  // For the bank this accepts inventory, equipment, ancient bar and the bank itself; a held item
  // from the vault, altar or fridge yields false.
  return source == inv || source == equip || source == ancient || source == location;
}

// A move within the bank or the vault happens only while its panel is shown.
bool own_panel_shown(int32_t location, int32_t source) {
  // Other sources pass here because member_checks tests the source's panel later.
  if (source != location) return true;
  return location == bank ? KVT_ASSERT(ui_banker_is_active()) : KVT_ASSERT(ui_vault_is_active());
}

// Depending on slot and cursor, a left click picks up, puts back, sockets, swaps or places. The
// first two touch just the cursor; the others write slots through the crystal code or the move
// family.
void clicked_storage(int32_t location, int32_t slot, bool shift) {
  unit *player;
  pcd_data *pcd;
  if (!storage_current(location, slot, &player, &pcd)) return;
  const uint32_t item = container_get(pcd, location, slot);
  const uint32_t held = pcd->mouse_item_id;
  const int32_t source = pcd->mouse_item_from_location;
  if (item != invalid_id) {
    if (held == invalid_id) {
      // Picking up leaves the item in its slot and records location and index on the cursor. The
      // slot changes when a later move writes it.
      player_set_mouse_item(player, item, shift, location, slot);
      return inventory_click_sound();
    }
    // The held item still lies in this slot, so letting go of it is enough to put it back.
    if (item == held) {
      player_clear_mouse_item(player);
      return inventory_click_sound();
    }
    if (!member_source(location, source)) return;  // nothing moves between the bank and the vault
    // Socketing is tried before swapping. It also returns true after a refusal the player was told
    // about, so a crystal of the wrong shape is not swapped by the same click.
    const bool socketed =
        location == bank ? try_crystal_into_bank_item(player, slot) : try_crystal_into_vault_item(player, slot);
    if (socketed || !own_panel_shown(location, source)) return;
    // The result can be ignored, since the move family has already shown any refusal and nothing
    // follows here.
    player_container_move(player, container_op_swap, location, slot);
    return;
  }
  if (held == invalid_id || !member_source(location, source) || !own_panel_shown(location, source)) return;
  player_container_move(player, container_op_to_empty, location, slot);
}

// Puts down one unit from the cursor. The two storages share this code, and both callers have
// already validated the slot and the player.
void drop_one_storage(int32_t location, unit *player, pcd_data *pcd, int32_t slot) {
  const uint32_t held = pcd->mouse_item_id;
  if (!KVT_ASSERT_TEXT(held != invalid_id, "pcd->mouse_item_id != invalid_id")) return;
  // A stack held in half mode is not handed out by units, and an item whose stack count is 0 has
  // no units to give.
  if (pcd->mouse_item_stack_mode == stack_mode_half || item_get_stack_count(held) == 0) return;
  const uint32_t item = container_get(pcd, location, slot);
  // A right click on the slot the stack came from cancels the hold. Units put down before that
  // stay where they went.
  if (item != invalid_id && item == held) {
    player_clear_mouse_item(player);
    return inventory_click_sound();
  }
  const int32_t source = pcd->mouse_item_from_location;
  // Worn items have no one-unit move, so the player hears an error; an unsupported source below is
  // ignored silently.
  if (source == equip) return inventory_error_sound();
  if (source != inv && source != ancient && source != location) return;
  if (!own_panel_shown(location, source)) return;
  // A free slot receives a new split unit, an occupied one has the unit stacked onto its item.
  player_container_move(player, item == invalid_id ? container_op_drop_one : container_op_add_one, location, slot);
}

// The cases are tried in a fixed order: put down a held unit, quick move with Shift, take out a
// crystal, consume. The first that applies ends the click.
void rmb_storage(int32_t location, int32_t slot, bool shift) {
  unit *player;
  pcd_data *pcd;
  if (!storage_current(location, slot, &player, &pcd)) return;
  if (pcd->mouse_item_id != invalid_id) {
    // One unit of the held item is put down by the handler of the bank or of the vault.
    if (location == bank)
      player_drop_one_bank(slot);
    else
      player_drop_one_vault(player, slot);
    return;
  }
  const uint32_t item = container_get(pcd, location, slot);
  if (item == invalid_id) return;
  if (shift) return player_quick_move_to_inventory(location, slot);
  // Tried before consuming, so an item that gives up a crystal is not used by the same click. It
  // returns false when there is no crystal to take, and the click goes on.
  if (do_crystal_removal(player, item, item_get_crystal_id_list(item))) return;
  // The slot is emptied just when item_consume reports success; otherwise the item stays where it
  // is.
  if (!item_is_consumable(item) || !item_consume(item, false)) return;
  container_set(pcd, location, slot, invalid_id);
  // The slot is empty now, so popup and hover state that may still refer to the item is dropped.
  ui_clear_popup();
  ui_clear_hover();
}

}  // namespace

void player_clicked_bank(int32_t slot, bool shift) { clicked_storage(bank, slot, shift); }
void player_clicked_vault(int32_t slot, bool shift) { clicked_storage(mouse_item_from_vault, slot, shift); }
void player_rmb_at_bank(int32_t slot, bool shift) { rmb_storage(bank, slot, shift); }
void player_rmb_at_vault(int32_t slot, bool shift) { rmb_storage(mouse_item_from_vault, slot, shift); }

void player_drop_one_bank(int32_t slot) {
  unit *player;
  pcd_data *pcd;
  if (storage_current(bank, slot, &player, &pcd)) drop_one_storage(bank, player, pcd, slot);
}

// Takes a player, but works on the current one: any other unit fails the check and nothing moves.
void player_drop_one_vault(unit *player, int32_t slot) {
  unit *current;
  pcd_data *pcd;
  if (!storage_current(mouse_item_from_vault, slot, &current, &pcd) || !KVT_ASSERT_TEXT(player == current, "player"))
    return;
  drop_one_storage(mouse_item_from_vault, player, pcd, slot);
}

// Works in two phases: a stackable item is first merged into matching inventory stacks, then what
// remains goes into a free slot. The cursor must be empty, because a held item could be the very
// one being moved.
void player_quick_move_to_inventory(int32_t location, int32_t slot) {
  unit *player;
  pcd_data *pcd;
  if (!KVT_ASSERT(location == bank || location == mouse_item_from_vault || location == mouse_item_from_fridge)) return;
  if (!inventory_current(&player, &pcd) || !KVT_ASSERT(slot >= 0 && slot < container_size(pcd, location))) return;
  if (!KVT_ASSERT(pcd->mouse_item_id == invalid_id)) return;
  uint32_t item = container_get(pcd, location, slot);
  if (item == invalid_id) return;
  if (item_can_stack(item)) {
    for (int32_t i = 0; i < num_inventory_slots && item != invalid_id; i++) {
      const uint32_t on = pcd->inventory[i];
      if (on == invalid_id || on == item || !items_can_stack_together(item, on)) continue;
      // The return value is the remainder, or invalid_id once everything fitted. If the first
      // matching stack takes 4 of 10 units, the remaining 6 are tried on the next one.
      item = items_stack_together(item, on, stack_mode_full);
      // Written after each merge so the storage slot matches the remainder even if the loop ends
      // with units left over.
      container_set(pcd, location, slot, item);
    }
    if (item == invalid_id) {
      player_finished_item_placing(player, false);
      player_needs_recipe_component_update();
      return inventory_click_sound();
    }
  }
  // Slots beyond the hotbar are preferred. The second loop starts just if the first found nothing,
  // and the condition on free_slot stops both at the first gap.
  int32_t free_slot = -1;
  for (int32_t i = num_hotbar_slots; i < num_inventory_slots && free_slot < 0; i++)
    if (pcd->inventory[i] == invalid_id) free_slot = i;
  for (int32_t i = 0; i < num_hotbar_slots && free_slot < 0; i++)
    if (pcd->inventory[i] == invalid_id) free_slot = i;
  // Reached after the merging phase, so units already stacked into the inventory stay there and
  // the remainder stays in storage.
  if (free_slot < 0) return inventory_refuse(138);
  container_set(pcd, location, slot, invalid_id);  // the vault mark comes off before it is carried
  pcd->inventory[free_slot] = item;
  player_finished_item_placing(player, false);
  player_needs_recipe_component_update();
  inventory_click_sound();
}

// Creates a new item from an unlocked entry, puts it into the inventory and then onto the cursor.
void player_clicked_vault_ancient(int32_t character_class, int32_t ancient_index) {
  if (!KVT_ASSERT(character_class >= 0) || !KVT_ASSERT(character_class < num_character_classes)) return;
  if (!KVT_ASSERT(ancient_index >= 0) || !KVT_ASSERT(ancient_index < num_leveling_ancient_items)) return;
  unit *player;
  pcd_data *pcd;
  if (!inventory_current(&player, &pcd)) return;
  // One bit per index: ancient_index 2 tests the bit with value 4. A bit that is not set means the
  // entry is not available to this class.
  if (!(account_get_ancient_flags(character_class) & (1u << ancient_index))) return inventory_refuse(3849);
  const int32_t ancient_item_class = character_class_get_ancient(character_class, ancient_index);
  if (!KVT_ASSERT(ancient_item_class != (int32_t)invalid_id)) return;
  // Space and an empty cursor are checked before item_new, so a refusal leaves no item behind that
  // would have to be deleted.
  if (!player_has_inventory_space(-1, 0)) return inventory_refuse(138);
  if (pcd->mouse_item_id != invalid_id) return inventory_refuse(141);
  const uint32_t ancient_id = item_new(player->world_id, ancient_item_class, 3, 0, 1, 0);
  if (!KVT_ASSERT(ancient_id != invalid_id)) return;
  if (!player_add_inventory_item(ancient_id, false, true)) {
    // The id was checked above, so this condition cannot hold; it reports the failed add.
    // Execution goes on to delete the new item, which no container holds.
    KVT_ASSERT(ancient_id == invalid_id);
    item_id_delete(ancient_id);
    return;
  }
  // The cursor refers to an item by its slot, so the index where the add placed it has to be
  // looked up first.
  const int32_t inv_index = player_find_inventory_index(player, ancient_id);
  if (!KVT_ASSERT(inv_index != (int)invalid_id)) return;
  player_set_mouse_item(player, ancient_id, false, inv, inv_index);
}
