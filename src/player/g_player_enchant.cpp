// The enchant cursor used on an inventory or equipment slot: an empty slot ends the targeting, an
// item takes the pending book's enchantment.
#include "core/ec_assert.h"
#include "items/g_items_enchant.h"
#include "items/g_items_pickup.h"
#include "player/g_player.h"
#include "player/player_defs.h"
#include "player/player_inventory_local.h"
#include "sound/ec_fmod.h"
#include "ui/g_ui.h"

namespace {

constexpr uint32_t sound_enchanted = 67;

// The enchanting of one slot's item; true when the book was used.
bool enchant_slot_item(uint32_t item_id) {
  if (item_id == invalid_id) {
    item_cancel_cursor_use();
    return false;
  }
  if (!item_use_enchantment_book(item_id)) return false;
  channel_play(sound_enchanted, 1.0f);
  return true;
}

}  // namespace

void player_attempt_enchant_inventory(int32_t slot) {
  if (!KVT_ASSERT(slot >= 0) || !KVT_ASSERT(slot < num_inventory_slots)) return;
  if (!KVT_ASSERT_TEXT(ui_get_cursor_type() == cursor_type_enchant, "cursor_get_type() == cursor_type_enchant")) return;
  unit *player = nullptr;
  pcd_data *pcd = nullptr;
  if (!inventory_current(&player, &pcd)) return;
  if (enchant_slot_item(pcd->inventory[slot]) && slot < num_hotbar_slots) player_finished_item_placing(player, false);
}

void player_attempt_enchant_equipment(int32_t slot) {
  if (!KVT_ASSERT_TEXT(slot >= equipment_slot_head && slot <= equipment_slot_hat,
                       "slot >= equipment_slot_head && slot <= equipment_slot_hat"))
    return;
  if (!KVT_ASSERT_TEXT(ui_get_cursor_type() == cursor_type_enchant, "cursor_get_type() == cursor_type_enchant")) return;
  unit *player = nullptr;
  pcd_data *pcd = nullptr;
  if (!inventory_current(&player, &pcd)) return;
  if (enchant_slot_item(pcd->equipment[slot])) player_finished_item_placing(player, false);
}
