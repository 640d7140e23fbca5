// Inventory panel: what a click, a hover or the operate action does on a bag cell, a block-page
// cell, an equipment slot and the side buttons, and the statistics page's wheel and bar. Each
// handler picks the player's container operation; the moves themselves belong to the player.
#include <cmath>

#include "core/ec_assert.h"
#include "core/ec_controller.h"
#include "core/ec_cursor.h"
#include "game/g_quests.h"
#include "generated/kvt_ids.h"
#include "items/g_items_pickup.h"
#include "items/g_items_socket.h"
#include "player/g_player.h"
#include "player/g_player_gold.h"
#include "player/g_player_inventory.h"
#include "player/player_defs.h"
#include "sound/ec_fmod.h"
#include "ui/g_ui_altar.h"
#include "ui/g_ui_cursor.h"
#include "ui/g_ui_inventory.h"
#include "ui/g_ui_selection.h"
#include "ui/g_ui_storage.h"
#include "ui/g_ui_vendor.h"
#include "ui/ui_local.h"
#include "units/g_game_globals.h"
#include "units/g_units.h"

namespace {

constexpr int32_t hover_kind_item = 0, hover_kind_text = 2, hover_kind_equipped = 5, hover_kind_block = 10;
constexpr int32_t block_objective_quest = 54, block_objective_quest_dungeon = 55;

inventory_panel_data &current_panel() { return inventory_panel[ui_client_index()]; }

void click_sound() { channel_play(sound_ui_click, 1.0f); }

// With bag slots 6..45 this accepts ids 1000..1039. The second test runs only when the first
// holds, and each cell handler returns before it converts an id that fails.
bool grid_id_ok(int32_t id) {
  return KVT_ASSERT_TEXT(id >= inventory_button_id_start, "inv_button_id >= inventory_button_id_start") &&
         KVT_ASSERT_TEXT(id < inventory_button_id_start + num_inventory_slots - num_hotbar_slots,
                         "inv_button_id < ( inventory_button_id_start + num_inventory_slots - num_hotbar_slots )");
}

// The lower bound is exclusive because equipment slot 0 is unused: id 2000 is refused and id 2001
// becomes slot 1. The handlers subtract 2000 only after this test.
bool equipment_id_ok(int32_t id) {
  return KVT_ASSERT_TEXT(id > equipment_button_id_start, "equip_button_id > equipment_button_id_start") &&
         KVT_ASSERT_TEXT(id < equipment_button_id_start + num_equipment_slots,
                         "equip_button_id < ( equipment_button_id_start + num_equipment_slots )");
}

bool in_block_page() { return current_panel().mode != inventory_mode_bag; }

// Sets the hover record, resetting the ancient choice when the hovered thing changes.
void hover(int32_t id, int32_t kind) {
  // A previous hover of kind 0, a bag item, counts as a change even when the ids are equal,
  // because item ids, text ids and block classes all share the hover_id field.
  ui_selection_data &s = selection[ui_client_index()];
  if (s.hover_kind == 0 || s.hover_id != id) current_ancient_id = current_ancient_rank = -1;
  s.hover_id = id;
  s.hover_kind = kind;
}

void hover_item(uint32_t item_id, int32_t kind) {
  // Only the id is compared here, so repeated calls for one item keep the player's ancient choice,
  // whatever kind the record had before.
  ui_selection_data &s = selection[ui_client_index()];
  if (s.hover_id != (int32_t)item_id) current_ancient_id = current_ancient_rank = -1;
  s.hover_id = (int32_t)item_id;
  s.hover_kind = kind;
}

// The two input styles differ while something is held: a controller clears the hover over any
// cell, whereas the mouse still describes the item under it. An empty cell clears the hover in
// both.
void player_mouse_over_inventory(int32_t slot) {
  unit *player = player_get_unit();
  if (!KVT_ASSERT_TEXT(player, "player")) return;
  const uint32_t item = player_get_inventory_id(player, slot);
  const uint32_t held = player_get_mouse_item(player).item_id;
  if (controller_is_active()) {
    if (!current_panel().visible) return;
    if (held != invalid_id || item == invalid_id) return ui_clear_hover();
    return hover_item(item, hover_kind_item);
  }
  if (item == invalid_id) return ui_clear_hover();
  // A held item can still be found in its own cell; the hover record is then left as it was,
  // neither set nor cleared.
  if (item == held) return;
  hover_item(item, hover_kind_item);
}

// A filled slot shows its item, an empty one a text. If the slot's item is the one on the cursor,
// the hover record stays unchanged.
void player_mouse_over_equipment(int32_t slot) {
  unit *player = player_get_unit();
  if (!KVT_ASSERT_TEXT(player, "player")) return;
  const uint32_t item = player_get_equipment_id(player, slot);
  if (item != invalid_id) {
    if (item == player_get_mouse_item(player).item_id) return;
    return hover((int32_t)item, hover_kind_equipped);
  }
  // Slot 6 has its own text, 152, for as long as the level is below 25; from level 25 on it uses
  // the table like the other slots.
  const bool locked_ring = slot == 6 && player->level < player_ring2_unlock_level;
  hover(locked_ring ? 152 : equipment_empty_tooltips[slot], hover_kind_text);
}

void player_attempt_unbind_equipment(int32_t slot) {
  if (!KVT_ASSERT(slot >= equipment_slot_head && slot <= equipment_slot_hat)) return;
  unit *player = player_get_unit();
  if (!KVT_ASSERT_TEXT(player, "player")) return;
  const uint32_t item = player_get_equipment_id(player, slot);
  // Using the key on an empty slot ends the pending cursor use, so the player does not stay in
  // targeting mode after a miss.
  if (item != invalid_id)
    item_use_unbind_key(item);
  else
    item_cancel_cursor_use();
}

// Crystal removal starts only with nothing on the cursor and an item in the slot; otherwise the
// click does nothing.
void player_rmb_equipment(int32_t slot) {
  unit *player = player_get_unit();
  if (!KVT_ASSERT_TEXT(player, "player")) return;
  if (player_get_mouse_item(player).item_id != invalid_id) return;
  const uint32_t item = player_get_equipment_id(player, slot);
  if (item == invalid_id) return;
  do_crystal_removal(player, item, item_get_crystal_id_list(item));
}

bool side_id_ok(int32_t id, int32_t expected, const char *text) { return KVT_ASSERT_TEXT(id == expected, text); }

}  // namespace

// ---- bag and block-page cells ----

void inventory_left_clicked(int32_t button_id, bool shift) {
  // On a block page the first click with a pending cursor use only cancels it and takes no block.
  // Without one, the cell is translated to a class. Page 2 has 36 entries for 40 cells, so its
  // entries from 76 up are ignored.
  if (!grid_id_ok(button_id)) return;
  if (in_block_page()) {
    if (item_cancel_cursor_use()) return;
    const int32_t entry = inventory_block_entry(current_panel().mode, button_id);
    if (entry < 0 || entry >= num_block_page_classes) return;
    return player_clicked_block_inventory(block_page_classes[entry], shift);
  }
  // Subtracting 1000 less the hotbar size turns a button into a slot: with six hotbar slots,
  // button 1000 is slot 6 and button 1039 is slot 45. The other cell handlers use the same
  // conversion.
  const int32_t slot = button_id - (inventory_button_id_start - num_hotbar_slots);
  if (!inventory_cursor_acts_on_slot(slot)) player_clicked_hotbar_or_inventory(slot, shift);
}

bool inventory_cursor_acts_on_slot(int32_t slot) {
  // True means the click is used up, not that the attempt succeeded: the caller must then skip the
  // ordinary click, or the item would be picked up as well.
  switch (ui_get_cursor_type()) {
    case cursor_type_identify:
      player_attempt_identify_inventory(slot);
      return true;
    case cursor_type_composter:
      player_attempt_composting_inventory(slot);
      return true;
    case cursor_type_enchant:
      player_attempt_enchant_inventory(slot);
      return true;
    case cursor_type_unbind:
      player_attempt_unbind_inventory(slot);
      return true;
    default:
      return false;
  }
}

void inventory_right_clicked(int32_t button_id, bool shift) {
  if (!grid_id_ok(button_id)) return;
  if (in_block_page()) {
    // Right click steps back one stage at a time: it first cancels a pending cursor use, and only
    // a click with none pending returns from the block page to the bag.
    if (!item_cancel_cursor_use()) current_panel().mode = inventory_mode_bag;
    return;
  }
  const int32_t slot = button_id - (inventory_button_id_start - num_hotbar_slots);
  // The first open panel in this order receives the item, so a vendor wins over a bank. With none
  // open, a shift click falls through to the plain right click.
  if (shift) {
    if (ui_vendor_is_shown()) return player_attempt_selling(slot);
    if (ui_banker_is_active()) return player_shift_rmb_inventory_at_bank(slot);
    if (ui_altar_panel_is_open()) return player_shift_rmb_inventory_at_altar(slot);
    if (ui_refrigerator_is_active()) return player_shift_rmb_inventory_at_fridge(slot);
    if (ui_vault_is_active()) return player_shift_rmb_inventory_at_vault(slot);
  }
  player_rmb_hotbar_or_inventory(slot);
}

void inventory_mouse_over(int32_t button_id) {
  if (!grid_id_ok(button_id)) return;
  // A block cell without an entry returns without touching the hover record, unlike an empty bag
  // cell, which clears it.
  if (in_block_page()) {
    const int32_t entry = inventory_block_entry(current_panel().mode, button_id);
    if (entry < 0 || entry >= num_block_page_classes) return;
    return hover(block_page_classes[entry], hover_kind_block);
  }
  player_mouse_over_inventory(button_id - (inventory_button_id_start - num_hotbar_slots));
}

bool inventory_operate_item(int32_t button_id) {
  // Block pages have no item to operate; false tells the caller that nothing was done.
  if (!grid_id_ok(button_id) || in_block_page()) return false;
  return player_operate_inventory_item(button_id - (inventory_button_id_start - num_hotbar_slots));
}

// ---- equipment slots ----

void equipment_left_clicked(int32_t button_id, bool) {
  if (!equipment_id_ok(button_id)) return;
  const int32_t slot = button_id - equipment_button_id_start;
  // Only unbind and enchant have a form for worn items. With an identify or composter cursor the
  // click goes to the ordinary equipment operation.
  switch (ui_get_cursor_type()) {
    case cursor_type_unbind:
      return player_attempt_unbind_equipment(slot);
    case cursor_type_enchant:
      return player_attempt_enchant_equipment(slot);
    default:
      return player_clicked_equipment(slot);
  }
}

void equipment_right_clicked(int32_t button_id, bool) {
  if (equipment_id_ok(button_id)) player_rmb_equipment(button_id - equipment_button_id_start);
}

void equipment_mouse_over(int32_t button_id) {
  if (equipment_id_ok(button_id)) player_mouse_over_equipment(button_id - equipment_button_id_start);
}

// ---- side buttons ----

void trash_left_clicked(int32_t button_id, bool) {
  if (side_id_ok(button_id, trash_button_id, "button_id == trash_button_id")) player_trash_mouse_item();
}

void inv_close_left_clicked(int32_t button_id, bool) {
  if (!side_id_ok(button_id, close_button_id, "button_id == close_button_id")) return;
  // This is a toggle, so it closes the panel only because the button is clicked while the panel is
  // open.
  ui_toggle_inventory();
  click_sound();
}

void stats_up_left_clicked(int32_t button_id, bool) {
  if (!side_id_ok(button_id, scroll_up_button_id, "button_id == scroll_up_button_id")) return;
  inventory_panel_data &p = current_panel();
  // The scroll stops at 0, and at 40 in the handler below, without wrapping. The sound plays at
  // the end stops too.
  if (p.stats_scroll > 0) p.stats_scroll--;
  click_sound();
}

void stats_down_left_clicked(int32_t button_id, bool) {
  if (!side_id_ok(button_id, scroll_down_button_id, "button_id == scroll_down_button_id")) return;
  inventory_panel_data &p = current_panel();
  if (p.stats_scroll < max_stats_scroll) p.stats_scroll++;
  click_sound();
}

void to_world_left_clicked(int32_t button_id, bool) {
  if (side_id_ok(button_id, to_world_button_id, "button_id == to_world_button_id")) player_to_world_mouse_item();
}

void to_block_left_clicked(int32_t button_id, bool) {
  if (side_id_ok(button_id, to_block_button_id, "button_id == to_block_button_id")) player_to_block_mouse_item();
}

void invmode_left_clicked(int32_t button_id, bool) {
  if (!side_id_ok(button_id, invmode_left_button_id, "button_id == invmode_left_button_id")) return;
  inventory_panel_data &p = current_panel();
  // The pages run bag, blocks 1, blocks 2 and do not wrap: on the bag a left press changes nothing
  // but still clicks.
  if (p.mode > inventory_mode_bag) p.mode--;
  click_sound();
}

void invmode_right_clicked(int32_t button_id, bool) {
  if (!side_id_ok(button_id, invmode_right_button_id, "button_id == invmode_right_button_id")) return;
  inventory_panel_data &p = current_panel();
  if (p.mode + 1 <= inventory_mode_blocks_2) p.mode++;
  click_sound();
  // The objective is marked on each press, even when the last page is already showing. Game styles
  // 3 and 4 use quest 55, other styles quest 54.
  const bool dungeon_style = game_style == 3 || game_style == 4;
  mark_player_objective(dungeon_style ? block_objective_quest_dungeon : block_objective_quest, 2, 3);
}

// ---- input hooks of the game mode ----

bool inventory_mousewheel(int32_t amount) {
  inventory_panel_data &p = current_panel();
  const ui_core_data &core = ui_core[ui_client_index()];
  const int32_t over = core.mouse_over_window;
  // The test for a negative index must come before the array access, since over is negative when
  // no window is under the cursor.
  if (!p.visible || over < 0 || core.ui_windows[over].window_id != inventory_window_id) return false;
  int32_t left, top, right, bottom;
  inventory_window_rect(&left, &top, &right, &bottom);
  const ivector2d at = cursor_get_position(ui_client_index());
  // The wheel counts only over the statistics page, 98..188 by 10..112 units from the window's
  // corner. With ui_scale_x3 at 3 that is 294..564 by 30..336 pixels. Elsewhere false leaves the
  // wheel to the caller.
  if (at.x < left + inventory_px(98) || at.x > left + inventory_px(188) || at.y < top + inventory_px(10) ||
      at.y > top + inventory_px(112))
    return false;
  // Only the sign of amount matters: one call moves one line at most. The wheel is reported as
  // taken even at an end stop.
  if (amount < 0) {
    if (p.stats_scroll > 0) p.stats_scroll--;
  } else if (p.stats_scroll <= max_stats_scroll - 1) {
    p.stats_scroll++;
  }
  click_sound();
  return true;
}

bool inventory_bar_lbutton(bool pressed) {
  const uint32_t client = ui_client_index();
  // A release drops the selected nub whatever panel is open, and reports false so that the caller
  // can go on handling it.
  if (!pressed) {
    scroll_nub_selected[client] = nullptr;
    return false;
  }
  inventory_panel_data &p = inventory_panel[client];
  if (!p.visible) return false;
  // Clearing first makes the final test reliable: after the check, a non-null pointer can only
  // come from this press.
  scroll_nub_selected[client] = nullptr;
  const ivector2d at = cursor_get_position(client);
  ui_bar_check_nub_is_selected(&p.stats_bar, at.x, at.y);
  return scroll_nub_selected[client] != nullptr;
}

void inventory_bar_mousemove(int32_t x, int32_t y) {
  const uint32_t client = ui_client_index();
  inventory_panel_data &p = inventory_panel[client];
  if (!p.visible) return;
  // ui_bar_mousemove does not say which bar moved, so the selected nub is compared with this
  // panel's own bar before the scroll is changed.
  if (ui_bar_mousemove(x, y) && scroll_nub_selected[client] == &p.stats_bar)
    p.stats_scroll = (int32_t)std::floor(p.stats_bar.bar_position * 39.0f + 0.5f);
}
