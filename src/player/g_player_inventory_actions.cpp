// Container actions of the targeting cursors (identify, compost, enchant, unbind applied to a
// slot instead of taking its item), the removal of a used-up scroll, book or key, and the other
// ends of the held item: thrown away, turned back into blocks, dropped into the world.
#include "core/ec_assert.h"
#include "generated/kvt_ids.h"
#include "items/g_items.h"
#include "items/g_items_cosmetic.h"
#include "items/g_items_create.h"
#include "items/g_items_pickup.h"
#include "items/g_items_stack.h"
#include "menus/g_account.h"
#include "player/g_player_recipes.h"
#include "player/player_inventory_local.h"
#include "sound/ec_fmod.h"
#include "ui/g_ui_altar.h"
#include "ui/g_ui_cursor.h"
#include "ui/g_ui_messages.h"
#include "ui/g_ui_storage.h"

namespace {

// Takes a slot click made with a targeting cursor, validates it and hands the slot's item to that
// cursor's action, and disposes of the item held on the mouse by trashing it, turning it into
// blocks or dropping it. A held item is an id in the player's record plus the location and index
// it came from, and its source slot keeps the same id meanwhile, so an end first confirms that
// both agree and then rewrites the slot with what is left. The three ends share one frame,
// differing in their permission test, the locations they accept and the call that consumes the
// item.
constexpr int32_t inv = mouse_item_from_inventory;
constexpr int32_t equip = mouse_item_from_equipment;
constexpr int32_t ancient = mouse_item_from_ancient;
constexpr int32_t bank = mouse_item_from_bank;
constexpr int32_t altar = mouse_item_from_altar;
constexpr int32_t fridge = mouse_item_from_fridge;
constexpr int32_t vault = mouse_item_from_vault;

// What follows a successful use. The two plain sound values end the placing only when the slot is
// a hotbar slot, sound_67_finish ends it for whatever slot was clicked, and nothing leaves both
// sound and placing alone.
enum class after { nothing, sound_73, sound_67, sound_67_finish };

// Ties a cursor to the call it makes on the clicked item. The text is what the assert reports when
// another cursor is active, and use returns false when the item was not acted on.
struct cursor_action {
  int32_t cursor_type;
  const char *cursor_text;
  bool (*use)(uint32_t item_id);
};

const cursor_action identify{cursor_type_identify, "cursor_get_type() == cursor_type_identify",
                             item_use_identify_scroll};
const cursor_action enchant{cursor_type_enchant, "cursor_get_type() == cursor_type_enchant", item_use_enchantment_book};
const cursor_action unbind{cursor_type_unbind, "cursor_get_type() == cursor_type_unbind", item_use_unbind_key};

// The slot's bound check, then the cursor type, then the player; null pcd after a failed check.
pcd_data *action_checks(int32_t location, int32_t slot, int32_t cursor_type, const char *cursor_text, unit **player) {
  pcd_data *pcd = nullptr;
  if (!KVT_ASSERT(slot >= 0)) return nullptr;
  // The bank has no case here because its limit is stored in the player's record, which is only
  // fetched further down.
  switch (location) {
    case inv:
      if (!KVT_ASSERT(slot < num_inventory_slots)) return nullptr;
      break;
    case fridge:
      if (!KVT_ASSERT(slot < num_fridge_slots)) return nullptr;
      break;
    case vault:
      if (!KVT_ASSERT(slot < num_vault_slots)) return nullptr;
      break;
    case ancient:
      if (!KVT_ASSERT(slot < num_ancient_bar_slots)) return nullptr;
      break;
    case equip:
      // Equipment slots are counted from the head slot rather than from 0, and the hat slot is
      // itself included.
      if (!KVT_ASSERT(slot >= equipment_slot_head && slot <= equipment_slot_hat)) return nullptr;
      break;
    default:
      break;
  }
  if (!KVT_ASSERT_TEXT(ui_get_cursor_type() == cursor_type, cursor_text)) return nullptr;
  if (!inventory_current(player, &pcd)) return nullptr;
  // Two limits apply: the number of slots this player has and the fixed maximum. With
  // num_banking_slots at 60, slot 59 passes and slot 60 is reported.
  if (location == bank &&
      !KVT_ASSERT_TEXT(slot < pcd->num_banking_slots && slot < max_banking_slots, "slot < pcd->num_banking_slots"))
    return nullptr;
  return pcd;
}

// Shared path of identify, enchant and unbind. The action works on the item id and the slot itself
// is not rewritten here, so the item stays where it was clicked.
void apply_action(int32_t location, int32_t slot, const cursor_action &action, after then) {
  unit *player;
  pcd_data *pcd = action_checks(location, slot, action.cursor_type, action.cursor_text, &player);
  if (!pcd) return;
  const uint32_t item = container_get(pcd, location, slot);
  // A click on an empty slot gives up the cursor, unlike the composter, which keeps it.
  if (item == invalid_id) {
    item_cancel_cursor_use();
    return;
  }
  // When the action declines there is no sound and the placing is not ended here.
  if (!action.use(item)) return;
  // Hotbar slots are the low end of the inventory, so a bank slot with the same small number must
  // not count as one; hence the location test.
  const bool hotbar = location == inv && slot < num_hotbar_slots;
  switch (then) {
    case after::sound_73:
      channel_play(sound_chicken_cluck, 1.0f);
      if (hotbar) player_finished_item_placing(player, false);
      break;
    case after::sound_67:
      channel_play(sound_trash, 1.0f);
      if (hotbar) player_finished_item_placing(player, false);
      break;
    case after::sound_67_finish:
      channel_play(sound_trash, 1.0f);
      // No hotbar test here: equipment slots use this value, and for them hotbar is false, so the
      // plain sound_67 branch would leave the placing open.
      player_finished_item_placing(player, false);
      break;
    case after::nothing:
      break;
  }
}

// Unlike apply_action, this writes the slot back, because composting may use the item up and
// returns the id that should remain there.
void compost_at(int32_t location, int32_t slot) {
  unit *player;
  pcd_data *pcd =
      action_checks(location, slot, cursor_type_composter, "cursor_get_type() == cursor_type_composter", &player);
  if (!pcd) return;
  const uint32_t item = container_get(pcd, location, slot);
  if (item == invalid_id) return;  // the composter cursor stays for the next click
  const uint32_t kept = item_turn_to_compost(player, item);
  container_set(pcd, location, slot, kept);  // the vault mark comes off a composted vault item
  // invalid_id means the item is gone and the cursor has done its work. Any id that comes back is
  // treated as a refusal, and the placing stays open for another try.
  if (kept == invalid_id)
    player_finished_item_placing(player, false);
  else
    inventory_refuse(1459);
}

// The held item and its record once the checks pass; invalid_id when nothing is held or a check
// fails.
uint32_t held_item(unit **player, pcd_data **pcd) {
  if (!inventory_current(player, pcd)) return invalid_id;
  return (*pcd)->mouse_item_id;
}

// The slot the held item came from still holds it, with its panel shown; reported otherwise.
bool source_holds(const pcd_data *pcd, int32_t location) {
  const int32_t from = pcd->mouse_item_from_index;
  const uint32_t held = pcd->mouse_item_id;
  // In each case the range test comes first, so a stale index is never used to read an array. The
  // storage cases also require their panel to be open, since a held item must not be acted on
  // after its panel closes.
  switch (location) {
    case inv:
      return KVT_ASSERT_TEXT(from >= 0 && from < num_inventory_slots && pcd->inventory[from] == held,
                             "pcd->inventory[ pcd->mouse_item_from_index ] == pcd->mouse_item_id");
    case equip:
      return KVT_ASSERT_TEXT(from >= equipment_slot_head && from < num_equipment_slots && pcd->equipment[from] == held,
                             "pcd->equipment[ pcd->mouse_item_from_index ] == pcd->mouse_item_id");
    case ancient:
      return KVT_ASSERT_TEXT(from >= 0 && from < num_ancient_bar_slots && pcd->ancient_bar[from] == held,
                             "pcd->ancient_bar[ pcd->mouse_item_from_index ] == pcd->mouse_item_id");
    case bank:
      return KVT_ASSERT_TEXT(from >= 0 && from < container_size(pcd, bank) && pcd->bank[from] == held,
                             "pcd->bank[ pcd->mouse_item_from_index ] == pcd->mouse_item_id") &&
             KVT_ASSERT(ui_banker_is_active());
    case altar:
      return KVT_ASSERT_TEXT(from >= 0 && from < num_altar_slots && pcd->altar[from] == held,
                             "pcd->altar[ pcd->mouse_item_from_index ] == pcd->mouse_item_id") &&
             KVT_ASSERT(ui_altar_panel_is_open());
    case fridge:
      return KVT_ASSERT_TEXT(from >= 0 && from < num_fridge_slots && pcd->fridge[from] == held,
                             "pcd->fridge[ pcd->mouse_item_from_index ] == pcd->mouse_item_id") &&
             KVT_ASSERT(ui_refrigerator_is_active());
    case vault:
      // Vault ids are read through the account calls instead of from the player's record, so this
      // case has no array to compare with.
      return KVT_ASSERT_TEXT(from >= 0, "pcd->mouse_item_from_index >= 0") &&
             KVT_ASSERT_TEXT(from < num_vault_slots, "pcd->mouse_item_from_index < num_vault_slots") &&
             KVT_ASSERT(account_vault_get_id(from) == held);
    default:
      return false;
  }
}

// Rewrites the held item's source slot with what stays of it after an end. A vault item leaves
// its slot (and loses the mark) before it is acted on, and what stays goes back in marked.
template <typename End>
void end_in_source(pcd_data *pcd, End end) {
  // The source is copied before the end runs, so the slot rewritten below is the one the item came
  // from even if the end changes the held-item fields.
  const int32_t location = pcd->mouse_item_from_location;
  const int32_t from = pcd->mouse_item_from_index;
  const uint32_t held = pcd->mouse_item_id;
  if (location == vault) {
    account_vault_set_id(from, invalid_id);
    const uint32_t rest = end(held);
    // When nothing stays, the slot is already empty from the clearing above and needs no second
    // write.
    if (rest != invalid_id) account_vault_set_id(from, rest);
    return;
  }
  // The end runs before the slot is written. If it returns the same id the slot is unchanged, and
  // if it returns invalid_id the slot becomes empty.
  container_set(pcd, location, from, end(held));
}

// The common frame of the three ends: the location's checks, the end where it applies, then the
// placing is over.
template <typename End>
void end_mouse_item(unit *player, pcd_data *pcd, bool (*applies)(int32_t location), End end, bool wake) {
  const int32_t location = pcd->mouse_item_from_location;
  // Ground and anything numbered below it have no slot to rewrite, so they are reported and the
  // placing is left as it is.
  if (!KVT_ASSERT_TEXT(location > mouse_item_from_ground, "pcd->mouse_item_from_location > mouse_item_from_ground"))
    return;
  // A location the end does not apply to skips the action but still ends the placing. An item held
  // from equipment, for example, is not turned into blocks, yet the cursor lets go of it.
  if (location < num_mouse_item_locations && applies(location)) {
    // A mismatch returns before the placing is ended, so neither the slot nor the held item
    // changes.
    if (!source_holds(pcd, location)) return;
    end_in_source(pcd, end);
  }
  player_finished_item_placing(player, wake);
  player_needs_recipe_component_update();
}

// The whole unit of a live item id, reported when the id names none.
unit *live_item(uint32_t item_id) {
  unit *u = item_from_id(item_id);
  KVT_ASSERT_TEXT(u, "item");
  return u;
}

// A block_class of -1 marks an item with no block form. An id that names no live item, or one
// without a definition, also gives false.
bool item_okay_to_block(uint32_t item_id) {
  unit *u = live_item(item_id);
  const item_definition_data *row = u ? item_get_definition(u) : nullptr;
  return row && row->block_class != -1;
}

// 4298 for a character-bound item; false (reported) for an id that is no live item.
bool item_okay_to_world(uint32_t item_id) {
  unit *u = live_item(item_id);
  if (!u) return false;
  if (!item_is_character_bound(u)) return true;
  ui_message_add_id(4298, 0xFFFF0000u, 0);
  return false;
}

// A range test on the location constants, so renumbering them or adding one between inventory and
// vault changes what can be trashed. world_applies depends on the same order.
bool trash_applies(int32_t location) { return location >= inv && location <= vault; }
// Equipment, ancient bar and fridge are left out on purpose of the test: from there the placing
// ends without a conversion.
bool block_applies(int32_t location) {
  return location == inv || location == bank || location == altar || location == vault;
}
bool world_applies(int32_t location) { return location >= inv && location <= vault; }

}  // namespace

void player_attempt_identify_inventory(int32_t slot) { apply_action(inv, slot, identify, after::sound_73); }
void player_attempt_identify_bank(int32_t slot) { apply_action(bank, slot, identify, after::nothing); }
void player_attempt_enchant_inventory(int32_t slot) { apply_action(inv, slot, enchant, after::sound_67); }
void player_attempt_enchant_bank(int32_t slot) { apply_action(bank, slot, enchant, after::sound_67); }
// Needs the finishing variant because an equipment slot can never pass the hotbar test in
// apply_action.
void player_attempt_enchant_equipment(int32_t slot) { apply_action(equip, slot, enchant, after::sound_67_finish); }
// Unbinding adds no sound and does not end the placing from here, wherever the item lies.
void player_attempt_unbind_inventory(int32_t slot) { apply_action(inv, slot, unbind, after::nothing); }
void player_attempt_unbind_bank(int32_t slot) { apply_action(bank, slot, unbind, after::nothing); }
void player_attempt_unbind_ancient(int32_t slot) { apply_action(ancient, slot, unbind, after::nothing); }
// Bank, fridge and vault share compost_at, which checks the slot against the limit of the location
// passed in.
void player_attempt_composting_bank(int32_t slot) { compost_at(bank, slot); }
void player_attempt_composting_refrigerator(int32_t slot) { compost_at(fridge, slot); }
void player_attempt_composting_vault(int32_t slot) { compost_at(mouse_item_from_vault, slot); }

// Clears only the first slot holding the id, inventory before bank. The item itself is not deleted
// here, just its entry in the slot.
void player_remove_item_from_inv_or_bank(uint32_t item_id) {
  // Empty slots hold invalid_id, so without this check the search would match the first empty one
  // and return as if an item had been removed.
  if (!KVT_ASSERT_TEXT(item_id != invalid_id, "item_id != invalid_id")) return;
  unit *player;
  pcd_data *pcd;
  if (!inventory_current(&player, &pcd)) return;
  for (uint32_t &id : pcd->inventory)
    if (id == item_id) {
      id = invalid_id;
      return;
    }
  for (uint32_t &id : pcd->bank)
    if (id == item_id) {
      id = invalid_id;
      return;
    }
  // Reached only when neither container holds the id, which callers are expected to rule out.
  KVT_ASSERT_TEXT(false, "found");
}

// Also false when the current player's checks fail, so false does not prove that the record holds
// no item.
bool player_has_mouse_item() {
  unit *player;
  pcd_data *pcd;
  return held_item(&player, &pcd) != invalid_id;
}

// Permission is tested before anything moves; a refused item stays held and only the error sound
// plays. The stack mode goes along so that the trash call knows how much of the stack is meant.
void player_trash_mouse_item() {
  unit *player;
  pcd_data *pcd;
  const uint32_t held = held_item(&player, &pcd);
  if (held == invalid_id) return;
  if (!item_okay_to_trash(held)) return inventory_error_sound();
  const int32_t mode = pcd->mouse_item_stack_mode;
  // Only an item held from the ancient bar passes wake as true when the placing ends.
  const bool wake = pcd->mouse_item_from_location == ancient;
  end_mouse_item(
      player, pcd, trash_applies, [mode](uint32_t id) { return item_try_trash(id, mode, true); }, wake);
}

// Follows the same steps as trashing, but end_mouse_item converts only for the locations in
// block_applies and merely ends the placing for others.
void player_to_block_mouse_item() {
  unit *player;
  pcd_data *pcd;
  const uint32_t held = held_item(&player, &pcd);
  if (held == invalid_id) return;
  if (!item_okay_to_block(held)) return inventory_error_sound();
  const int32_t mode = pcd->mouse_item_stack_mode;
  end_mouse_item(
      player, pcd, block_applies, [mode](uint32_t id) { return item_try_to_block(id, mode); }, false);
}

// Unlike the other two ends, this passes no stack mode, only the id with a world and a position.
void player_to_world_mouse_item() {
  unit *player;
  pcd_data *pcd;
  const uint32_t held = held_item(&player, &pcd);
  if (held == invalid_id) return;
  if (!item_okay_to_world(held)) return inventory_error_sound();
  // World and position are copied first, so the drop uses where the player stood at the start. The
  // lambda holds them by reference, which works because it runs before this method returns.
  const uint32_t world_id = player->world_id;
  const vector2d position = player->position;
  end_mouse_item(
      player, pcd, world_applies, [&](uint32_t id) { return item_try_to_world(id, world_id, &position); }, false);
}
