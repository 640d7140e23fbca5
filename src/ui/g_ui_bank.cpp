// Bank panel (window 121): the current player's bank as pages of 30 slots beside the inventory,
// its page arrows and close button, the wheel over it, and the general close of the bank and the
// inventory that many screens use.
#include <initializer_list>

#include "core/ec_assert.h"
#include "core/ec_controller.h"
#include "core/kvt_image.h"
#include "game/g_game.h"
#include "generated/kvt_ids.h"
#include "gfx/vro_model.h"
#include "items/g_items_pickup.h"
#include "player/g_player.h"
#include "player/g_player_inventory.h"
#include "player/player_defs.h"
#include "sound/ec_fmod.h"
#include "ui/g_ui.h"
#include "ui/g_ui_cursor.h"
#include "ui/g_ui_inventory.h"
#include "ui/g_ui_popup.h"
#include "ui/g_ui_selection.h"
#include "ui/g_ui_storage.h"
#include "ui/g_ui_vendor.h"
#include "ui/ui_local.h"
#include "ui/ui_storage_local.h"

// Keeps one panel record per client and rebuilds the bank picture from it each frame. Opening
// closes the other storage screens, shows the inventory, returns to page 0, works out the page
// count and only then registers the buttons, because that count decides whether arrows exist.
// Input handlers turn a button id into a bank slot through the shown page and pass that slot to
// the player functions. The three models are shared by the clients and must be created by
// ui_banker_init before ui_banker_draw fills them.
KVT_STATE banker_panel_data banker[4];
KVT_STATE uint32_t banker_panel_model;
KVT_STATE uint32_t banker_icon_model;
KVT_STATE uint32_t banker_overlay_model;

namespace {

// These sizes are unscaled: drawing multiplies by u(), while buttons go through storage_px. The
// layout numbers therefore stand twice, in the button setup and in ui_banker_draw, and must change
// together or clicks miss the picture.
constexpr float panel_w = 118.0f, panel_h = 160.0f;

// A client index of 4 or more falls back to record 0, so the array is never read past its end.
banker_panel_data &record(uint32_t client) { return banker[client < 4 ? client : 0]; }
banker_panel_data &current() { return record(ui_client_index()); }
float u() { return ui_scale_x3; }

// The bank slot of a slot button id on the shown page; -1 (reported) for another id.
int32_t slot_of(int32_t button_id) {
  if (!KVT_ASSERT(button_id >= banker_button_id_start) ||
      !KVT_ASSERT(button_id < banker_button_id_start + banker_items_per_page))
    return -1;
  // Button ids repeat on every page, so the page supplies the rest: with 30 slots a page, the
  // button at offset 7 on page 1 is slot 37.
  return current().banker_page * banker_items_per_page + button_id - banker_button_id_start;
}

// Turns the page by one when the bound allows: popup and hover cleared, sound 1.
void turn_page(int32_t step) {
  banker_panel_data &b = current();
  const int32_t page = b.banker_page + step;
  // At either end nothing happens, not even the sound. With two pages, a step forward from page 1
  // gives 2 and is refused.
  if (page < 0 || page >= b.num_pages) return;
  // Popup and hover go first, since the same button stands for another slot once the page changes.
  ui_clear_popup();
  ui_clear_hover();
  b.banker_page = page;
  channel_play(sound_ui_click, 1.0f);
}

// Lays slot k into a grid of five columns and links its neighbours for moving between buttons.
// Slot 13 is row 2, column 3: its offset is 73 across and 61 down before scaling, and its
// neighbours are 8 above, 18 below, 12 left and 14 right.
void setup_slot(banker_panel_data &b, int32_t k) {
  const int32_t r = k / 5, c = k % 5, step = storage_px(22);
  button_definition_data &s = b.banker_slot_buttons[k];
  s = storage_button(banker_window_id, banker_button_id_start + k, storage_px(7) + c * step, storage_px(17) + r * step,
                     storage_px(16), storage_px(16));
  s.on_left_click = banker_left_clicked;
  s.on_right_click = banker_right_clicked;
  s.on_mouse_over = banker_mouse_over;
  s.on_operate = banker_operate_item;
  s.anchor_flags = 1;
  s.neighbour_up = r > 0 ? &b.banker_slot_buttons[k - 5] : nullptr;
  // Below the last row only the two corner slots lead on, to the page arrows; the three between
  // them have no neighbour down.
  if (r < 5)
    s.neighbour_down = &b.banker_slot_buttons[k + 5];
  else
    s.neighbour_down = c == 0 ? &b.banker_left_button : (c == 4 ? &b.banker_right_button : nullptr);
  s.neighbour_left = c > 0 ? &b.banker_slot_buttons[k - 1] : nullptr;
  // The last column leads into the inventory. Rows 0 to 2 share index 0, and rows 3, 4 and 5 give
  // 1, 2 and 3.
  if (c < 4)
    s.neighbour_right = &b.banker_slot_buttons[k + 1];
  else
    s.neighbour_right = ui_inventory_get_inventory_button(0, r <= 2 ? 0 : r - 2);
}

}  // namespace

void ui_banker_image_init() {
  // invalid_id marks a handle without a model, which is the value ui_banker_free tests.
  banker_panel_model = banker_icon_model = banker_overlay_model = invalid_id;
  for (banker_panel_data &b : banker) b = banker_panel_data{};
}

void ui_banker_init() {
  vro_model_safe_new(&banker_panel_model, ui_gfx.ui_material, max_banker_panel_vertices);
  vro_model_safe_new(&banker_icon_model, ui_gfx.item_icon_material, max_banker_icon_vertices);
  vro_model_safe_new(&banker_overlay_model, ui_gfx.ui_panel_material, max_banker_overlay_vertices);
  for (banker_panel_data &b : banker) {
    b.banker_visible = false;
    b.banker_page = 0;
  }
}

void ui_banker_free() {
  for (uint32_t *id : {&banker_panel_model, &banker_icon_model, &banker_overlay_model})
    if (*id != invalid_id) vro_model_safe_free(id);
}

bool ui_banker_is_active() { return current().banker_visible; }
int32_t ui_banker_get_page() { return current().banker_page; }

// Here n is a position on the page, not a bank slot, so the result does not depend on the page
// shown.
button_definition_data *ui_banker_get_slot_button(int32_t n) {
  if (!KVT_ASSERT(n >= 0) || !KVT_ASSERT(n < banker_items_per_page)) return nullptr;
  return &current().banker_slot_buttons[n];
}

// A missing player or record gives 0, which makes the range checks of the hover and operate
// functions refuse every slot.
int32_t player_get_num_bank_slots() {
  unit *player = player_get_unit();
  if (!KVT_ASSERT_TEXT(player, "player")) return 0;
  const pcd_data *pcd = player_get_pcd(player);
  if (!KVT_ASSERT_TEXT(pcd, "pcd")) return 0;
  return pcd->num_banking_slots;
}

// Needs num_pages set beforehand. The buttons are registered by address inside the client's global
// record, so that record has to stay in place while the window exists.
void banker_setup_buttons(uint32_t client) {
  banker_panel_data &b = record(client);
  storage_add_window(banker_window_id, panel_w, panel_h);
  for (int32_t k = 0; k < banker_items_per_page; k++) {
    setup_slot(b, k);
    ui_core_button_add(&b.banker_slot_buttons[k]);
  }
  b.banker_close_button = storage_button(banker_window_id, banker_close_button_id, storage_px(110), storage_px(2),
                                         storage_px(6), storage_px(6));
  b.banker_close_button.on_left_click = banker_close_left_clicked;
  ui_core_button_add(&b.banker_close_button);
  if (b.num_pages == 1) return;
  b.banker_left_button = storage_button(banker_window_id, banker_left_button_id, storage_px(5), storage_px(146),
                                        storage_px(9), storage_px(9));
  b.banker_left_button.on_left_click = banker_left_arrow_clicked;
  // Slots 25 and 29 are the bottom corners, matching the downward links made in setup_slot.
  b.banker_left_button.neighbour_up = &b.banker_slot_buttons[25];
  b.banker_left_button.neighbour_right = &b.banker_right_button;
  b.banker_right_button = storage_button(banker_window_id, banker_right_button_id, storage_px(104), storage_px(146),
                                         storage_px(9), storage_px(9));
  b.banker_right_button.on_left_click = banker_right_arrow_clicked;
  b.banker_right_button.neighbour_up = &b.banker_slot_buttons[29];
  b.banker_right_button.neighbour_left = &b.banker_left_button;
  ui_core_button_add(&b.banker_left_button);
  ui_core_button_add(&b.banker_right_button);
}

void ui_banker_activate() {
  banker_panel_data &b = current();
  // Opening twice would add the window and buttons again and throw the player back to page 0.
  if (b.banker_visible) return;
  if (ui_refrigerator_is_active()) ui_refrigerator_close();
  if (ui_vault_is_active()) ui_vault_close();
  if (ui_vendor_is_shown()) ui_vendor_close();
  b.banker_visible = true;
  storage_show_inventory();
  b.banker_page = 0;
  // The page count decides whether the arrows are added; it is the player's (2 without one).
  const int32_t slots = player_get_unit() ? player_get_num_bank_slots() : 2 * banker_items_per_page;
  // Only whole pages count: 60 slots give 2 pages, and 75 would also give 2.
  b.num_pages = slots / banker_items_per_page;
  banker_setup_buttons(ui_client_index());
  // The links are made after banker_setup_buttons, which overwrites the slot buttons and their
  // neighbours.
  if (controller_is_active()) {
    inventory_link_banker_buttons();
    inventory_panel[ui_client_index()].controller_hint_id = 3757;
  }
  if (!KVT_ASSERT_TEXT(b.num_pages >= 2, "banker[ client_id ].num_pages >= 2")) return;
  if (!KVT_ASSERT_TEXT(b.num_pages <= 2 + num_new_banking_pages,
                       "banker[ client_id ].num_pages <= 2 + num_new_banking_pages"))
    return;
  game_start_ui_state();
}

void ui_banker_close() {
  banker_panel_data &b = current();
  if (b.banker_visible) {
    b.banker_visible = false;
    b.banker_page = 0;
    ui_core_window_remove(banker_window_id);
    unit *player = player_get_unit();
    if (!KVT_ASSERT_TEXT(player, "player")) return;
    player_finished_item_placing(player, false);
  }
  // The toggle would open a closed inventory, hence the test first.
  if (ui_inventory_open()) ui_toggle_inventory();
  // Whether or not the bank was open: the callers that close every storage screen this way rely
  // on it to give the game state back.
  game_end_ui_state();
}

void banker_left_clicked(int32_t button_id, bool shift) {
  const int32_t slot = slot_of(button_id);
  if (slot < 0) return;
  // A pending cursor use is applied to the clicked slot in place of the ordinary click; shift
  // matters only to the latter.
  switch (ui_get_cursor_type()) {
    case cursor_type_identify:
      return player_attempt_identify_bank(slot);
    case cursor_type_composter:
      return player_attempt_composting_bank(slot);
    case cursor_type_enchant:
      return player_attempt_enchant_bank(slot);
    case cursor_type_unbind:
      return player_attempt_unbind_bank(slot);
    default:
      return player_clicked_bank(slot, shift);
  }
}

void banker_right_clicked(int32_t button_id, bool shift) {
  const int32_t slot = slot_of(button_id);
  if (slot < 0) return;
  // A right click that cancels a pending cursor use is spent on that and does not reach the item.
  if (item_cancel_cursor_use()) return;
  player_rmb_at_bank(slot, shift);
}

void player_mouse_over_bank(int32_t slot) {
  unit *player = player_get_unit();
  if (!KVT_ASSERT_TEXT(player, "player")) return;
  if (!KVT_ASSERT_TEXT(slot >= 0, "bank_slot >= 0") ||
      !KVT_ASSERT_TEXT(slot < player_get_num_bank_slots(), "bank_slot < pcd->num_banking_slots"))
    return;
  storage_hover_item(player_get_bank_id(player, slot));
}

void banker_mouse_over(int32_t button_id) {
  const int32_t slot = slot_of(button_id);
  if (slot >= 0) player_mouse_over_bank(slot);
}

bool player_operate_bank_item(int32_t slot) {
  unit *player = player_get_unit();
  if (!KVT_ASSERT_TEXT(player, "player")) return false;
  if (!KVT_ASSERT_TEXT(slot >= 0, "bank_slot >= 0") ||
      !KVT_ASSERT_TEXT(slot < player_get_num_bank_slots(), "bank_slot < pcd->num_banking_slots"))
    return false;
  bool used_up = false;
  // A refused use leaves the bank untouched. The flag separately reports whether the item was
  // consumed, so true can be returned with the item still in its slot.
  if (!storage_operate(player_get_bank_id(player, slot), &used_up)) return false;
  if (used_up) {
    // The slot is emptied so that the bank does not keep the id of a consumed item.
    if (pcd_data *pcd = player_get_pcd(player)) pcd->bank[slot] = invalid_id;
    player_finished_item_placing(player, false);
  }
  return true;
}

bool banker_operate_item(int32_t button_id) {
  const int32_t slot = slot_of(button_id);
  // The test on the left keeps the -1 of a bad button id away from the bank lookup.
  return slot >= 0 && player_operate_bank_item(slot);
}

void banker_close_left_clicked(int32_t button_id, bool) {
  if (!KVT_ASSERT(button_id == banker_close_button_id)) return;
  ui_banker_close();
}

void banker_left_arrow_clicked(int32_t button_id, bool) {
  if (!KVT_ASSERT(button_id == banker_left_button_id)) return;
  turn_page(-1);
}

void banker_right_arrow_clicked(int32_t button_id, bool) {
  if (!KVT_ASSERT(button_id == banker_right_button_id)) return;
  turn_page(1);
}

bool banker_mousewheel(int32_t delta) {
  if (!current().banker_visible || !storage_mouse_over_window(ui_client_index(), banker_window_id)) return false;
  // A negative delta goes back a page and any other value goes forward. The result is true over
  // the open window even when the page is already at its end.
  turn_page(delta < 0 ? -1 : 1);
  return true;
}

void ui_banker_draw() {
  // The models are emptied before the visibility test, so a closed bank leaves no picture from the
  // frame before.
  storage_reset_models(banker_panel_model, banker_icon_model, banker_overlay_model);
  const uint32_t client = ui_client_index();
  const banker_panel_data &b = record(client);
  if (!b.banker_visible) return;
  float x0, y0;
  storage_draw_origin(panel_w, panel_h, &x0, &y0);
  storage_quad(piece_storage_panel, x0, y0, panel_w * u(), panel_h * u());
  for (int32_t k = 0; k < banker_items_per_page; k++) {
    const int32_t r = k / 5, c = k % 5;
    // The frame is 20 units wide and the button 16, so it extends 2 units on each side: slot 0 is
    // drawn from 5 to 25 across and clickable from 7 to 23.
    storage_quad(storage_has_focus(client, &b.banker_slot_buttons[k]) ? 172 : piece_bank_slot,
                 x0 + (float)(5 + 22 * c) * u(), y0 + (float)(15 + 22 * r) * u(), 20.0f * u(), 20.0f * u());
  }
  // The arrows dim by the same bounds at which turn_page refuses to move.
  storage_quad(b.banker_page >= 1 ? piece_arrow_left : piece_arrow_left_dim, x0 + 5.0f * u(), y0 + 146.0f * u(),
               9.0f * u(), 9.0f * u());
  storage_quad(b.banker_page + 1 < b.num_pages ? piece_arrow_right : piece_arrow_right_dim, x0 + 104.0f * u(),
               y0 + 146.0f * u(), 9.0f * u(), 9.0f * u());
  if (!storage_flush(banker_panel_model, max_banker_panel_vertices, "num_ui_verts <= max_banker_panel_vertices"))
    return;
  unit *player = player_get_unit();
  if (!KVT_ASSERT_TEXT(player, "player")) return;
  const player_mouse_data mouse = player_get_mouse_item(player);
  uint32_t items[banker_items_per_page];
  for (int32_t k = 0; k < banker_items_per_page; k++) {
    items[k] = player_get_bank_id(player, b.banker_page * banker_items_per_page + k);
    // Items not to be shown are blanked once here, so the icon and overlay passes agree on which
    // slots are empty.
    if (!storage_item_shown(items[k], mouse)) items[k] = invalid_id;
  }
  for (int32_t k = 0; k < banker_items_per_page; k++)
    if (items[k] != invalid_id)
      storage_draw_icon(items[k], x0 + (float)(7 + 22 * (k % 5)) * u(), y0 + (float)(17 + 22 * (k / 5)) * u());
  // Each flush sends the gathered vertices to its own model, so it has to come before the next
  // pass starts adding.
  if (!storage_flush(banker_icon_model, max_banker_icon_vertices, "num_ui_verts <= max_banker_icon_vertices")) return;
  for (int32_t k = 0; k < banker_items_per_page; k++)
    if (items[k] != invalid_id)
      storage_draw_item_overlay(items[k], mouse, x0 + (float)(7 + 22 * (k % 5)) * u(),
                                y0 + (float)(17 + 22 * (k / 5)) * u());
  if (!storage_flush(banker_overlay_model, max_banker_overlay_vertices, "num_ui_verts <= max_banker_overlay_vertices"))
    return;
  storage_draw_title(1097, x0 + 6.0f * u(), y0 + 7.0f * u(), 100.0f);
  // Pages count from 0 inside and from 1 on screen: the first of two is passed as 1 and 2.
  storage_draw_page_line(x0, y0, b.banker_page + 1, b.num_pages);
}
