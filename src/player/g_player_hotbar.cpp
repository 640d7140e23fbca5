// The hotbar (selection by key, click and wheel, using up the placed item, bank pages) and the
// smaller containers: equipment, altar, refrigerator and the block inventory.
#include "core/ec_assert.h"
#include "core/ec_controller.h"
#include "game/g_game_controller.h"
#include "game/g_quests.h"
#include "generated/kvt_ids.h"
#include "items/g_items.h"
#include "items/g_items_cosmetic.h"
#include "items/g_items_create.h"
#include "items/g_items_socket.h"
#include "items/g_items_stack.h"
#include "items/g_items_use.h"
#include "items/g_items_world.h"
#include "items/item_defs.h"
#include "player/g_player.h"
#include "player/g_player_buildings.h"
#include "player/g_player_inventory.h"
#include "player/g_player_recipes.h"
#include "player/g_player_stats.h"
#include "player/g_player_survival.h"
#include "player/player_actions_local.h"
#include "player/player_inventory_local.h"
#include "sound/ec_fmod.h"
#include "ui/g_ui_inventory.h"
#include "ui/g_ui_messages.h"
#include "ui/g_ui_selection.h"
#include "ui/g_ui_storage.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"
#include "units/g_units.h"
#include "world/g_dungeon.h"

namespace {

// Bank-page item classes; the one at index i grants flag 1 << i.
constexpr int32_t bank_page_classes[10] = {339, 340, 341, 342, 610, 611, 973, 974, 975, 976};

// Checked lookup of an item class in the definition table. It gives null, reported by the assert,
// when the class is out of range or the table pointer is null, so callers have to test the result
// before reading the row.
const item_definition_data *class_row(int32_t item_class) {
  if (!KVT_ASSERT(item_class >= 0 && item_class < num_item_definitions && item_definitions)) return nullptr;
  return &item_definitions[item_class];
}

// While this holds, neither a key, a click nor the wheel can change the selected slot. Instant-use
// items are handled before this test in player_set_hotbar_selection, so they are not held back by
// it.
bool busy(unit *player) { return player_is_recharging(player) || (player->flags & unit_flag_whirlwind); }

// Step 1.5 of a selection: the slot becomes the selected one.
void select_slot(unit *player, pcd_data *pcd, int32_t slot, bool wake) {
  // The steps shared by key, click and wheel. The callers have already checked the slot range and
  // busy(); nothing is tested again here. The wake argument goes straight to
  // player_finished_item_placing: true from a key or click, false from the wheel.
  check_growth_remove(player);
  pcd->hotbar_selection = (uint32_t)slot;
  ui_clear_selected();
  dungeon_clear_all_selected();
  game_controller_center_cursor();
  player_finished_item_placing(player, wake);
  channel_play(sound_ui_click, 1.0f);
  // Dropping the held button bits keeps a press begun with the previous item from carrying on with
  // the new one.
  pcd->button_state = 0;
}

}  // namespace

// ---- hotbar -------------------------------------------------------------------------------------

void player_set_hotbar_selection(int32_t slot, bool by_key) {
  unit *player;
  pcd_data *pcd;
  // The slot is checked before the player is fetched, and both pointers are set only once
  // inventory_current has succeeded, so nothing may read them above this line.
  if (!KVT_ASSERT(slot >= 0) || !KVT_ASSERT(slot < num_hotbar_slots) || !inventory_current(&player, &pcd)) return;
  const uint32_t item = pcd->inventory[slot];
  // An instant-use item is used up from its slot and never becomes the selection. Only a key uses
  // it; a click on it ends here without effect. The slot is emptied only when the use reports
  // true, otherwise the id stays where it is.
  if (item != invalid_id && item_can_instant_use(item)) {
    if (by_key && player_use_instant_item(player, item)) {
      pcd->inventory[slot] = invalid_id;
      player_finished_item_placing(player, false);
    }
    return;
  }
  if (busy(player)) return;
  // Choosing the slot that is already selected does not run select_slot again. A key press then
  // only ends the placing of an item held on the cursor.
  if (pcd->hotbar_selection == (uint32_t)slot) {
    if (by_key && pcd->mouse_item_id != invalid_id) player_finished_item_placing(player, false);
    return;
  }
  // With the inventory open a click selects nothing, while a key still does.
  if (!by_key && ui_inventory_is_open()) return;
  select_slot(player, pcd, slot, true);
  // The slot is selected first and the item judged afterwards, so an unusable item stays selected
  // and the player only gets the reason. A reason still at -1 means there is nothing to show.
  if (item == invalid_id) return;
  int32_t reason = -1;
  if (player_check_sel_id(player, &reason) == invalid_id && reason != -1) inventory_refuse(reason);
}

// Steps to the next usable slot in the given direction, which must be 1 or -1. When no slot
// qualifies the selection stays as it was, and no sound is played.
void player_wheel_hotbar_selection(int32_t direction) {
  unit *player;
  pcd_data *pcd;
  if (!KVT_ASSERT((direction == 1) || (direction == -1)) || !inventory_current(&player, &pcd)) return;
  if (busy(player)) return;
  // The search starts one step away from the current slot, or at slot 0 in either direction when
  // nothing is selected. From slot 5 a step of 1 gives 6, which wraps to 0; from slot 0 a step of
  // -1 gives -1, which wraps to 5. The wraps use plain numbers, so they have to change together
  // with num_hotbar_slots.
  int32_t c = 0;
  if (pcd->hotbar_selection != invalid_id) {
    c = (int32_t)pcd->hotbar_selection + direction;
    if (c > 5) c = 0;
    if (c < 0) c += 6;
  }
  const bool controller = controller_is_active();
  // Six tries starting next to the selection end on the selected slot itself, so it is picked
  // again when it is the only usable one.
  for (int32_t tries = 0; tries < num_hotbar_slots; tries++) {
    const uint32_t item = pcd->inventory[c];
    // A controller may stop on an empty slot and on a usable instant-use item. The mouse wheel
    // skips both, because landing on them would leave nothing to place.
    const bool ok = controller ? (item == invalid_id || player_can_use_item_id(player, item, nullptr))
                               : (item != invalid_id && !item_can_instant_use(item) &&
                                  player_can_use_item_id(player, item, nullptr));
    if (ok) {
      select_slot(player, pcd, c, false);
      return;
    }
    c += direction;
    if (c == 6) c = 0;
    if (c == -1) c = 5;
  }
}

// True means that the item is used up and the caller has to clear the slot that held it; this
// function touches no container. The quest check comes before item_consume, since the item may no
// longer exist afterwards.
bool player_use_instant_item(unit *player, uint32_t item_id) {
  if (!item_is_consumable(item_id)) return false;
  quest_check_instant_hotbar_use(item_id);
  const bool used = item_consume(item_id, (player_get_survival_flags(3) & 0x100) != 0);
  player_needs_recipe_component_update();
  (void)player;
  return used;
}

// Takes one unit off the item being placed. The result is true only when that was the last unit: a
// stack of 3 becomes 2 and gives false, a stack of 1 empties the slot and gives true.
bool player_use_hotbar_selected() {
  unit *player;
  pcd_data *pcd;
  if (!inventory_current(&player, &pcd)) return false;
  uint32_t *slot = nullptr;
  const uint32_t held = pcd->mouse_item_id;
  // An active cursor item takes precedence over the selected hotbar slot. The cursor only refers
  // to an item whose id still sits in a container, so that container slot has to be found for the
  // remainder to be written back. Inventory, bank and altar are searched in this order and the
  // first match wins.
  const bool placing = held != invalid_id && pcd->mouse_item_active;
  if (placing) {
    for (uint32_t &s : pcd->inventory)
      if (!slot && s == held) slot = &s;
    for (uint32_t &s : pcd->bank)
      if (!slot && s == held) slot = &s;
    for (uint32_t &s : pcd->altar)
      if (!slot && s == held) slot = &s;
    if (!KVT_ASSERT_TEXT(slot, "item_slot != (int)invalid_id")) return false;
  } else {
    // The comparison is unsigned, so a selection of invalid_id fails it as well and cannot be used
    // as an index.
    if (!KVT_ASSERT(pcd->hotbar_selection < (uint32_t)num_hotbar_slots)) return false;
    slot = &pcd->inventory[pcd->hotbar_selection];
  }
  const uint32_t item_to_use = *slot;
  if (!KVT_ASSERT(item_to_use != invalid_id)) return false;
  int32_t num_removed = 0;
  *slot = item_try_remove_component(item_to_use, item_get_class(item_to_use), 1, &num_removed);
  if (!KVT_ASSERT(num_removed == 1)) return false;
  // Units are left, so the item stays selected or on the cursor and the next placement can go on
  // with it.
  if (*slot != invalid_id) return false;
  // The last unit is gone, so the cursor must let go of an id that no container holds any more.
  if (placing) player_clear_mouse_item(player);
  player_update_item_changes(player);
  return true;
}

// Gives -1 when the player fails the check. The stored value is passed on by a plain cast, so
// callers must also expect invalid_id when no slot is selected.
int32_t player_get_hotbar_selection(unit *player) {
  const pcd_data *pcd = inventory_checked_pcd(player);
  return pcd ? (int32_t)pcd->hotbar_selection : -1;
}

// An empty slot and a failed check both give invalid_id; only the failed check is reported.
uint32_t player_get_hotbar_id(unit *player, int32_t slot) {
  const pcd_data *pcd = inventory_checked_pcd(player);
  if (!pcd || !KVT_ASSERT(slot >= 0 && slot < num_hotbar_slots)) return invalid_id;
  return pcd->inventory[slot];
}

// Takes a slot counted from 0 within the ancient bar, not the combined number the controller
// bindings use.
uint32_t player_get_hotbar_ancient_id(unit *player, int32_t slot) {
  const pcd_data *pcd = inventory_checked_pcd(player);
  if (!pcd || !KVT_ASSERT(slot >= 0 && slot < num_ancient_bar_slots)) return invalid_id;
  return pcd->ancient_bar[slot];
}

// The bit follows from the position in bank_page_classes: class 610 stands at index 4 and gives 1
// << 4 = 16. Reordering the table would change the meaning of flags already stored in bank_flags.
// Any other item gives 0.
uint32_t bank_page_item_get_flag(uint32_t item_id) {
  if (item_id == invalid_id) return 0;
  const int32_t c = item_get_class(item_id);
  for (int32_t i = 0; i < 10; i++)
    if (bank_page_classes[i] == c) return 1u << i;
  return 0;
}

uint32_t player_get_bank_flags() {
  unit *player;
  pcd_data *pcd;
  if (!inventory_current(&player, &pcd)) return 60;
  // Pages already added are joined with those still carried as items, so a page counts before it
  // is used. With bank_flags at 1 and an item of class 341 on the altar the result is 1 | 4 = 5.
  // Duplicates change nothing, as the bits are only combined by OR.
  uint32_t flags = pcd->bank_flags;
  for (uint32_t id : pcd->inventory) flags |= bank_page_item_get_flag(id);
  // The bank is read only as far as container_size allows, unlike the other containers, which are
  // walked in full.
  for (int32_t i = 0; i < container_size(pcd, mouse_item_from_bank); i++)
    flags |= bank_page_item_get_flag(pcd->bank[i]);
  for (uint32_t id : pcd->altar) flags |= bank_page_item_get_flag(id);
  for (uint32_t id : pcd->buyback) flags |= bank_page_item_get_flag(id);
  return flags;
}

// Adds 30 bank slots and records the page's bit, so that player_get_bank_flags still reports it
// once the item is gone. The item itself is neither removed nor deleted here; that is left to the
// caller.
void player_add_bank_page(uint32_t item_id) {
  unit *player;
  pcd_data *pcd;
  if (!inventory_current(&player, &pcd)) return;
  if (ui_banker_is_active()) ui_banker_close();
  // A bank already at its maximum is turned down here, before the flag, message or sound.
  if (!KVT_ASSERT(pcd->num_banking_slots < max_banking_slots)) return;
  pcd->num_banking_slots += 30;
  KVT_ASSERT(pcd->num_banking_slots <= max_banking_slots);
  pcd->bank_flags |= bank_page_item_get_flag(item_id);
  ui_message_add_id(4082, 0xFFFFFF00u, 0);
  channel_play(sound_trash, 1.0f);
}

// ---- equipment ----------------------------------------------------------------------------------

void player_clicked_equipment(int32_t slot) {
  unit *player;
  pcd_data *pcd;
  if (!KVT_ASSERT(slot >= equipment_slot_head) || !KVT_ASSERT(slot < num_equipment_slots)) return;
  if (!inventory_current(&player, &pcd)) return;
  // The cursor refers to an item without taking it out of its slot. That is why picking up below
  // leaves equipment[slot] unchanged, and why finding the held id in the clicked slot means the
  // item is being put back.
  const uint32_t held = pcd->mouse_item_id;
  const uint32_t item = pcd->equipment[slot];
  if (held != invalid_id) {
    const bool takes_crystals = slot <= equipment_slot_hat;  // only the worn slots 1..7 have sockets
    // A crystal is first offered to the sockets of the worn item. If it is not taken, the click
    // goes on as an ordinary attempt to equip, and the slot test below decides.
    if (item != invalid_id && takes_crystals && item_is_crystal(held) && try_crystal_into_equip_item(player, slot))
      return;
    if (!item_is_indended_slot(player, held, slot)) return inventory_refuse(137);
    if (!player_meets_item_level_req(player, held)) return inventory_refuse(3368);
  }
  if (item != invalid_id && held == invalid_id) {
    player_set_mouse_item(player, item, false, mouse_item_from_equipment, slot);
    return inventory_click_sound();
  }
  if (item != invalid_id && item == held) {
    player_clear_mouse_item(player);
    return inventory_click_sound();
  }
  if (held == invalid_id) return;
  const int32_t source = pcd->mouse_item_from_location;
  // Items from these three sources cannot be equipped directly, and the click is dropped without a
  // sound.
  if (source == mouse_item_from_ancient || source == mouse_item_from_fridge || source == mouse_item_from_ground) return;
  // The panel the item came from must still be open, otherwise nothing is moved.
  if (!container_panel_open(source)) return;
  const bool empty = item == invalid_id;
  const bool moved =
      player_container_move(player, empty ? container_op_to_empty : container_op_swap, mouse_item_from_equipment, slot);
  // The objective counts only when a formerly empty slot was filled from the inventory or the
  // bank. Swaps and moves between equipment slots do not count.
  const bool objective_source = source == mouse_item_from_inventory || source == mouse_item_from_bank;
  if (moved && empty && objective_source && game_globals.uses_shared_town) mark_player_objective(46, 1, 7);
}

// Valid slots start at 1 here, not at 0 as in the other containers.
uint32_t player_get_equipment_id(unit *player, int32_t slot) {
  const pcd_data *pcd = inventory_checked_pcd(player);
  if (!pcd || !KVT_ASSERT(slot >= 1 && slot < num_equipment_slots)) return invalid_id;
  return pcd->equipment[slot];
}

// ---- altar --------------------------------------------------------------------------------------

void player_clicked_altar(int32_t slot) {
  unit *player;
  pcd_data *pcd;
  if (!KVT_ASSERT(slot >= 0) || !KVT_ASSERT(slot < num_altar_slots) || !inventory_current(&player, &pcd)) return;
  const uint32_t held = pcd->mouse_item_id;
  const uint32_t item = pcd->altar[slot];
  const int32_t source = pcd->mouse_item_from_location;
  // The altar accepts items from the inventory, the equipment and the altar itself. A held item
  // from elsewhere is ignored without a message.
  const bool known =
      source == mouse_item_from_inventory || source == mouse_item_from_equipment || source == mouse_item_from_altar;
  if (item == invalid_id) {
    if (held != invalid_id && known) player_container_move(player, container_op_to_empty, mouse_item_from_altar, slot);
    return;
  }
  if (held == invalid_id) {
    player_set_mouse_item(player, item, false, mouse_item_from_altar, slot);
    return inventory_click_sound();
  }
  // The held item still lies in this slot, so letting go of the cursor is enough to put it back.
  if (item == held) {
    player_clear_mouse_item(player);
    return inventory_click_sound();
  }
  if (known) player_container_move(player, container_op_swap, mouse_item_from_altar, slot);
}

// Sends an altar item to the inventory without using the cursor, which must be empty. Merging into
// an existing stack is tried before a free slot is taken.
void player_shift_rmb_at_altar(int32_t slot) {
  unit *player;
  pcd_data *pcd;
  if (!KVT_ASSERT(slot >= 0) || !KVT_ASSERT(slot < num_altar_slots) || !inventory_current(&player, &pcd)) return;
  const uint32_t item = pcd->altar[slot];
  if (pcd->mouse_item_id != invalid_id || item == invalid_id) return;
  if (item_can_stack(item)) {
    for (uint32_t on : pcd->inventory) {
      if (on == invalid_id || !items_can_stack_together(item, on)) continue;
      // Whatever does not fit is written back to the altar slot, so no units are lost. The full
      // merge is expected to leave invalid_id there.
      pcd->altar[slot] = items_stack_together(item, on, stack_mode_full);
      if (!KVT_ASSERT(pcd->altar[slot] == invalid_id)) return;
      player_finished_item_placing(player, false);
      player_needs_recipe_component_update();
      return inventory_click_sound();
    }
  }
  int32_t target = -1;
  // Slots behind the hotbar are filled first, and the hotbar only when they are all taken, so the
  // item does not land among the quick slots needlessly.
  for (int32_t i = num_hotbar_slots; i < num_inventory_slots && target < 0; i++)
    if (pcd->inventory[i] == invalid_id) target = i;
  for (int32_t i = 0; i < num_hotbar_slots && target < 0; i++)
    if (pcd->inventory[i] == invalid_id) target = i;
  if (target < 0) return inventory_refuse(138);
  pcd->inventory[target] = item;
  pcd->altar[slot] = invalid_id;
  player_finished_item_placing(player, false);
  player_needs_recipe_component_update();
  inventory_click_sound();
}

// Leaves the combined item as the only one on the altar. The result may be one of the ingredients,
// so its id is spared from deletion; clearing every slot before writing slot 0 keeps it from being
// listed twice.
void player_did_altar_combine(uint32_t item_id) {
  unit *player;
  pcd_data *pcd;
  if (!inventory_current(&player, &pcd)) return;
  for (uint32_t &s : pcd->altar) {
    if (s != invalid_id && s != item_id) item_id_delete(s);
    s = invalid_id;
  }
  pcd->altar[0] = item_id;
}

uint32_t player_get_altar_id(unit *player, int32_t slot) {
  const pcd_data *pcd = inventory_checked_pcd(player);
  if (!pcd || !KVT_ASSERT(slot >= 0 && slot < num_altar_slots)) return invalid_id;
  return pcd->altar[slot];
}

// ---- refrigerator -------------------------------------------------------------------------------

void player_clicked_refrigerator(int32_t slot, bool shift) {
  unit *player;
  pcd_data *pcd;
  if (!KVT_ASSERT(slot >= 0) || !KVT_ASSERT(slot < num_fridge_slots) || !inventory_current(&player, &pcd)) return;
  const uint32_t held = pcd->mouse_item_id;
  const uint32_t item = pcd->fridge[slot];
  if (held == invalid_id) {
    if (item == invalid_id) return;
    player_set_mouse_item(player, item, shift, mouse_item_from_fridge, slot);
    return inventory_click_sound();
  }
  // Comes before the test for what may be refrigerated, so that putting an item back is never
  // refused.
  if (item == held) {
    player_clear_mouse_item(player);
    return inventory_click_sound();
  }
  if (!item_id_can_fridge(held)) return inventory_refuse(1504);
  const int32_t source = pcd->mouse_item_from_location;
  // The refrigerator trades only with the inventory and itself; an item from equipment, for
  // example, has to go through the inventory first.
  if (source != mouse_item_from_inventory && source != mouse_item_from_fridge) return;
  if (!container_panel_open(source)) return;
  player_container_move(player, item == invalid_id ? container_op_to_empty : container_op_swap, mouse_item_from_fridge,
                        slot);
}

void player_rmb_at_refrigerator(int32_t slot, bool shift) {
  unit *player;
  pcd_data *pcd;
  if (!KVT_ASSERT(slot >= 0) || !KVT_ASSERT(slot < num_fridge_slots) || !inventory_current(&player, &pcd)) return;
  const uint32_t held = pcd->mouse_item_id;
  const uint32_t item = pcd->fridge[slot];
  if (held == invalid_id) {
    if (item == invalid_id) return;
    if (shift) return player_quick_move_to_inventory(mouse_item_from_fridge, slot);
    // Eats straight from the refrigerator. The slot is cleared only when item_consume reports the
    // item used up.
    if (item_is_consumable(item) && item_consume(item, false)) {
      pcd->fridge[slot] = invalid_id;
      player_finished_item_placing(player, false);
    }
    return;
  }
  if (item == held) {
    player_clear_mouse_item(player);
    return inventory_click_sound();
  }
  if (!item_id_can_fridge(held)) return inventory_refuse(1504);
  const int32_t source = pcd->mouse_item_from_location;
  if (source != mouse_item_from_inventory && source != mouse_item_from_fridge) return;
  // An item without a stack count has no single unit to split off, so it cannot be dropped one at
  // a time into an empty slot.
  if (item_get_stack_count(held) == 0 && item == invalid_id) return;
  if (!container_panel_open(source)) return;
  // Right click moves a single unit, where left click in player_clicked_refrigerator moves or
  // swaps the whole stack.
  player_container_move(player, item == invalid_id ? container_op_drop_one : container_op_add_one,
                        mouse_item_from_fridge, slot);
}

uint32_t player_get_refrigerator_id(unit *player, int32_t slot) {
  const pcd_data *pcd = inventory_checked_pcd(player);
  if (!pcd || !KVT_ASSERT(slot >= 0 && slot < num_fridge_slots)) return invalid_id;
  return pcd->fridge[slot];
}

// ---- block inventory ----------------------------------------------------------------------------

void player_clicked_block_inventory(int32_t item_class, bool shift) {
  unit *player;
  pcd_data *pcd;
  if (!inventory_current(&player, &pcd)) return;
  const item_definition_data *row = class_row(item_class);
  // The class has to map to a valid block counter, since block_class indexes block_inventory
  // below.
  if (!row || !KVT_ASSERT(row->block_class >= 0 && row->block_class < max_inventory_block_types)) return;
  const int32_t type = row->block_class;
  if (pcd->block_inventory[type] == 0) return inventory_error_sound();
  const uint32_t held = pcd->mouse_item_id;
  bool has_room = false;
  for (uint32_t id : pcd->inventory) has_room = has_room || id == invalid_id;
  // The blocks need a free inventory slot or a held stack they can join. This is settled before
  // any are taken from the counter.
  if (!has_room && !(held != invalid_id && item_and_class_can_be_stacked_together(held, item_class)))
    return inventory_refuse(138);
  int32_t count = 0;
  if (held != invalid_id) {
    count = item_can_stack(held) ? item_get_stack_count(held) : 1;
    const int32_t max_count = item_can_stack(held) ? item_get_custom_data(item_from_id(held))->max_stack : 1;
    if (item_get_class(held) != item_class) return inventory_refuse(141);
    if (count + 1 > max_count) return inventory_refuse(142);
  }
  // Takes 50 blocks, or 500 with shift, limited so that the held stack ends at 500 at most.
  // Holding 480 and asking for 50 would make 530, so 20 are taken; holding 450 still allows the
  // full 50; holding 500 leaves 0 and is refused.
  int32_t amount = shift ? 500 : 50;
  if (held != invalid_id && count + amount >= 501) amount = 500 - count;
  if (amount <= 0) return inventory_refuse(142);
  // The count returned, not the amount asked for, goes into the new item and back to the counter
  // on failure, because the counter may hold fewer blocks.
  const int32_t k = player_remove_blocks(type, amount);
  const uint32_t made = item_new(player->world_id, item_class, 3, player_get_survival_rank(), k, 0);
  if (!KVT_ASSERT(made != invalid_id)) {
    player_add_to_block_inventory(type, k, false);  // the blocks go back rather than vanish
    return;
  }
  // The new stack joins the one on the cursor, and a remainder returns to the block counter. The
  // made item needs no slot of its own in this case.
  if (held != invalid_id && items_can_stack_together(made, held)) {
    const uint32_t leftover_id = items_stack_together(made, held, stack_mode_full);
    if (!KVT_ASSERT(leftover_id == invalid_id)) item_if_block_add_block_inventory(leftover_id);
    player_needs_recipe_component_update();
    return;
  }
  // With no place in the inventory the blocks return to their counter.
  if (!player_add_inventory_item(made, false, true)) {
    item_if_block_add_block_inventory(made);
    return;
  }
  player_finished_item_placing(player, true);
  // The cursor needs the slot the item lies in as its source. If the slot is not found, the item
  // simply stays in the inventory.
  const int32_t index = player_find_inventory_index(player, made);
  if (KVT_ASSERT(index != (int)invalid_id))
    player_set_mouse_item(player, made, false, mouse_item_from_inventory, index);
  player_needs_recipe_component_update();
}

int32_t player_get_inventory_item_count(unit *player, int32_t item_class) {
  const pcd_data *pcd = inventory_checked_pcd(player);
  const item_definition_data *row = pcd ? class_row(item_class) : nullptr;
  if (!row) return pcd ? pcd->block_inventory[0] : 0;
  // Block classes are answered from their counter alone; stacks of the same block lying in
  // inventory slots are not added.
  if (row->block_class >= 0 && row->block_class < max_inventory_block_types)
    return pcd->block_inventory[row->block_class];
  // Other classes are summed over the inventory only, by units when the class stacks: stacks of 20
  // and 5 give 25, while three unstackable items give 3.
  int32_t n = 0;
  for (uint32_t id : pcd->inventory)
    if (id != invalid_id && item_get_class(id) == item_class) n += row->stack_count > 0 ? item_get_stack_count(id) : 1;
  return n;
}

// Only sets the key flag and harvests nothing itself. It is refused while the cursor holds an
// item.
bool player_attempt_rapid_harvest() {
  unit *player;
  pcd_data *pcd;
  if (!inventory_current(&player, &pcd) || pcd->mouse_item_id != invalid_id) return false;
  game_set_rapid_harvest_keyflag();
  return true;
}
