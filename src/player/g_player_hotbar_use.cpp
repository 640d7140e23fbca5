// Using what the hotbar and the inventory hold: the controller hotbar buttons, ancient items,
// planting from the selected slot, operating an item, and a closet cosmetic taken onto the cursor.
#include "core/ec_assert.h"
#include "game/g_game_controller.h"
#include "game/g_quests.h"
#include "generated/kvt_ids.h"
#include "items/g_items.h"
#include "items/g_items_ancient.h"
#include "items/g_items_create.h"
#include "items/g_items_use.h"
#include "items/g_items_world.h"
#include "native/native_keys.h"
#include "player/g_player.h"
#include "player/g_player_actions.h"
#include "player/g_player_inventory.h"
#include "player/g_player_recipes.h"
#include "player/g_player_skills.h"
#include "player/player_actions_local.h"
#include "player/player_inventory_local.h"
#include "sound/ec_fmod.h"
#include "ui/g_ui_inventory.h"
#include "ui/g_ui_selection.h"
#include "ui/g_ui_vendor.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"
#include "units/g_units.h"
#include "world/g_dungeon.h"

namespace {

// Controller buttons of the four hotbar bindings: X, Y, right and left shoulder.
constexpr int32_t hotbar_controller_buttons[num_controller_hotbar] = {
    KVT_PAD_BUTTON_X, KVT_PAD_BUTTON_Y, KVT_PAD_BUTTON_RIGHTSHOULDER, KVT_PAD_BUTTON_LEFTSHOULDER};
// Object classes near which seeds may be planted; being close to one of them is enough.
constexpr int32_t seed_beds[] = {72, 73, 152, 153};
// The two button states acted on here; any other state value passes through without effect.
constexpr int32_t button_pressed = 1;
constexpr int32_t button_released = 3;

// Same condition as the helper in g_player_hotbar.cpp; the two should be changed together.
bool busy(unit *player) { return player_is_recharging(player) || (player->flags & unit_flag_whirlwind); }

// The id stays in the ancient bar after use. An empty slot returns before selection or placing is
// disturbed.
void use_ancient_slot(unit *player, pcd_data *pcd, int32_t slot) {
  if (pcd->ancient_bar[slot] == invalid_id) return;
  player_use_ancient_item(player, pcd->ancient_bar[slot]);
  ui_clear_selected();
  dungeon_clear_all_selected();
  player_finished_item_placing(player, true);
  channel_play(sound_ui_click, 1.0f);
}

// A binding b counts through both bars: hotbar slots come first and the ancient bar follows. With
// six hotbar slots, b = 8 means ancient_bar[2].
void release_button(unit *player, pcd_data *pcd, uint32_t b) {
  // The button of the selected slot plants when that slot holds something plantable. Returning
  // here also skips the clearing of the key flags below, which a planting in progress must
  // survive.
  if (b == pcd->hotbar_selection && player_operate_hotbar_seeds(true)) return;
  if (b < (uint32_t)num_hotbar_slots) {
    player_set_hotbar_selection((int32_t)b, true);
  } else if (b < (uint32_t)(num_hotbar_slots + num_ancient_bar_slots)) {
    const uint32_t item = pcd->ancient_bar[b - num_hotbar_slots];
    if (item != invalid_id) {
      // An item that needs a target fires only if the targeting begun by press_button is still
      // current.
      if (item_ancient_needs_target(item) && !player_skill_targeting_is_current()) return;
      use_ancient_slot(player, pcd, (int32_t)b - num_hotbar_slots);
    }
  }
  if (game_globals.client)
    game_globals.client->key_flags &= (uint16_t) ~(key_flag_rapid_harvest | key_flag_repeat_planting);
  player_end_skill_targeting();
}

// Hotbar slots act on release, so a press matters only for ancient items that need a target and
// are off cooldown. It starts the targeting that release_button later uses and ends.
void press_button(unit *player, pcd_data *pcd, uint32_t b) {
  if (b < (uint32_t)num_hotbar_slots || b >= (uint32_t)(num_hotbar_slots + num_ancient_bar_slots)) return;
  if (skill_targeting_active) return;
  const uint32_t item = pcd->ancient_bar[b - num_hotbar_slots];
  if (item == invalid_id || !item_ancient_needs_target(item) || item_get_cooldown(item) != 0) return;
  player_start_skill_targeting();
  if (player_is_any_placing(player)) player_finished_item_placing(player, true);
  player_set_action_mode(player);
}

bool near_any(const int32_t *classes, int32_t n) {
  for (int32_t i = 0; i < n; i++)
    if (player_is_nearby_object(classes[i])) return true;
  return false;
}

}  // namespace

// Gives the index into controller_hotbar, or -1 (reported) for a button that has no binding;
// callers must check before indexing.
int32_t controller_button_to_hotbar_button(int32_t button) {
  int32_t index = (int32_t)invalid_id;
  for (int32_t i = 0; i < num_controller_hotbar; i++)
    if (hotbar_controller_buttons[i] == button) index = i;
  if (!KVT_ASSERT_TEXT(index != (int32_t)invalid_id, "index != invalid_id")) return -1;
  return index;
}

void player_use_hotbar_button(int32_t button, int32_t state) {
  unit *player;
  pcd_data *pcd;
  if (!inventory_current(&player, &pcd)) return;
  if (ui_inventory_is_open() || busy(player)) return;
  const int32_t index = controller_button_to_hotbar_button(button);
  if (index < 0) return;
  const uint32_t b = pcd->controller_hotbar[index];
  // While the selected item is being placed, its own button stands in for the left mouse button: a
  // press starts it and a release clears bit 0 of button_state. The slot is not selected again.
  if (b == pcd->hotbar_selection && player_is_any_placing(player)) {
    if (state == button_pressed) player_start_left_button();
    if (state == button_released) pcd->button_state &= ~1u;
    return;
  }
  if (state == button_released) release_button(player, pcd, b);
  if (state == button_pressed) press_button(player, pcd, b);
}

void player_use_ancient_item(unit *player, uint32_t item_id) {
  if (!KVT_ASSERT(item_is_ancient(item_id))) return;
  // The quest check runs before the item takes effect.
  quest_check_instant_hotbar_use(item_id);
  unit *item = item_from_id(item_id);
  if (item) item_use_ancient(item);
  (void)player;
}

// Neither recharging nor targeting is tested here, unlike on the controller path, so that is up to
// the caller.
void player_use_hotbar_ancient(int32_t slot) {
  unit *player;
  pcd_data *pcd;
  if (!KVT_ASSERT(slot >= 0 && slot < num_ancient_bar_slots) || !inventory_current(&player, &pcd)) return;
  use_ancient_slot(player, pcd, slot);
}

// Plants from the selected slot while the cursor is empty. True means that planting was attempted,
// not that the item is used up; false lets release_button go on to its normal selection.
bool player_operate_hotbar_seeds(bool show_errors) {
  unit *player;
  pcd_data *pcd;
  if (!inventory_current(&player, &pcd)) return false;
  if (pcd->mouse_item_id != invalid_id || pcd->hotbar_selection >= (uint32_t)num_hotbar_slots) return false;
  const uint32_t item = pcd->inventory[pcd->hotbar_selection];
  if (item == invalid_id) return false;
  const int32_t c = item_get_class(item);
  if (item_class_is_seed(c)) {
    const int32_t result = item_can_plant(item);
    // Results 1 to 3 each have their own message, and any other nonzero result is reported by the
    // assert. Without show_errors all of them fail silently.
    if (result != 0) {
      if (!show_errors) return false;
      const int32_t message = result == 1 ? 285 : result == 2 ? 1721 : result == 3 ? 3370 : -1;
      if (!KVT_ASSERT(message != -1)) return false;
      inventory_refuse(message);
      return false;
    }
    if (!near_any(seed_beds, 4)) return false;
  } else if (c == 49) {
    // Class 49 is no seed and works near object class 72 only, not near the other beds.
    if (!player_is_nearby_object(72)) return false;
  } else {
    return false;
  }
  game_set_planting_keyflag();
  // True from item_operate means that the item is used up, so its slot must be emptied.
  if (item_operate(item)) {
    pcd->inventory[pcd->hotbar_selection] = invalid_id;
    player_finished_item_placing(player, false);
  }
  return true;
}

bool player_operate_inventory_item(int32_t slot) {
  unit *player;
  pcd_data *pcd;
  if (!KVT_ASSERT(slot >= 0) || !KVT_ASSERT(slot < num_inventory_slots) || !inventory_current(&player, &pcd))
    return false;
  const uint32_t item = pcd->inventory[slot];
  // An item on the cursor is left out, because emptying its slot would leave the cursor with an id
  // no slot holds.
  if (item == invalid_id || item == pcd->mouse_item_id || !item_can_operate(item)) return false;
  if (item_operate(item)) {
    pcd->inventory[slot] = invalid_id;
    player_finished_item_placing(player, false);
  }
  return true;
}

bool player_operate_ancient_bar_item(int32_t slot) {
  unit *player;
  pcd_data *pcd;
  if (!KVT_ASSERT(slot >= 0) || !KVT_ASSERT(slot < num_ancient_bar_slots) || !inventory_current(&player, &pcd))
    return false;
  const uint32_t item = pcd->ancient_bar[slot];
  if (ui_vendor_is_shown() || item == invalid_id || item == pcd->mouse_item_id) return false;
  // The result is not needed, as an ancient item keeps its slot after use.
  item_operate(item);
  return true;
}

void player_clicked_closet_cosmetic(int32_t item_class, uint32_t unlock_word, uint32_t mask) {
  unit *player;
  pcd_data *pcd;
  if (!inventory_current(&player, &pcd)) return;
  // The cosmetic is unlocked when a bit of mask is set in unlock_word. Lack of room is reported
  // before a full cursor, and all three tests precede the creation of the item.
  if ((unlock_word & mask) == 0) return inventory_refuse(4190);
  bool room = false;
  for (uint32_t id : pcd->inventory) room = room || id == invalid_id;
  if (!room) return inventory_refuse(138);
  if (pcd->mouse_item_id != invalid_id) return inventory_refuse(141);
  const uint32_t made = item_new(player->world_id, item_class, 3, 0, 1, 0);
  if (!KVT_ASSERT(made != invalid_id)) return;
  if (!player_add_inventory_item(made, false, true)) {
    KVT_ASSERT_TEXT(false, "cosmetic_id == invalid_id");
    // No container took the item, so it is deleted here rather than left without an owner.
    item_id_delete(made);
    return;
  }
  // The item already lies in the inventory; the cursor only refers to it there. Without a valid
  // index it just stays in its slot.
  const int32_t index = player_find_inventory_index(player, made);
  if (KVT_ASSERT(index >= 0)) player_set_mouse_item(player, made, false, mouse_item_from_inventory, index);
}
