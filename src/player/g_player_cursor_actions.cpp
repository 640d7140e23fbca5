// The identify and unbind cursors applied to an inventory slot: an empty slot ends the cursor, an
// item gets the scroll's or the key's action.
#include "core/ec_assert.h"
#include "items/g_items_pickup.h"
#include "items/g_items_read.h"
#include "player/g_player.h"
#include "player/g_player_inventory.h"
#include "sound/ec_fmod.h"
#include "ui/g_ui.h"

namespace {

// The item of an inventory slot under the cursor type; false after a failed check.
bool cursor_slot(int32_t slot, int32_t cursor_type, const char *cursor_text, unit **player, uint32_t *item) {
  if (!KVT_ASSERT(slot >= 0) || !KVT_ASSERT(slot < num_inventory_slots)) return false;
  if (!KVT_ASSERT_TEXT(ui_get_cursor_type() == cursor_type, cursor_text)) return false;
  *player = player_get_unit();
  pcd_data *pcd = *player ? player_get_pcd(*player) : nullptr;
  if (!KVT_ASSERT(pcd)) return false;
  *item = pcd->inventory[slot];
  return true;
}

}  // namespace

void player_attempt_identify_inventory(int32_t slot) {
  unit *player = nullptr;
  uint32_t item = invalid_id;
  if (!cursor_slot(slot, cursor_type_identify, "cursor_get_type() == cursor_type_identify", &player, &item)) return;
  if (item == invalid_id) {
    item_cancel_cursor_use();
    return;
  }
  if (!item_use_identify_scroll(item)) return;
  channel_play(73, 1.0f);
  if (slot < num_hotbar_slots) player_finished_item_placing(player, false);
}

void player_attempt_unbind_inventory(int32_t slot) {
  unit *player = nullptr;
  uint32_t item = invalid_id;
  if (!cursor_slot(slot, cursor_type_unbind, "cursor_get_type() == cursor_type_unbind", &player, &item)) return;
  if (item == invalid_id) {
    item_cancel_cursor_use();
    return;
  }
  item_use_unbind_key(item);
}
