// Refrigerator panel (window 123): the player's eight food slots in four rows of two beside the
// inventory, their clicks, hover and use routed to the player's container operations.
#include <initializer_list>

#include "core/ec_assert.h"
#include "core/ec_controller.h"
#include "core/kvt_image.h"
#include "game/g_game.h"
#include "gfx/vro_model.h"
#include "items/g_items_pickup.h"
#include "player/g_player.h"
#include "player/g_player_inventory.h"
#include "player/player_defs.h"
#include "ui/g_ui.h"
#include "ui/g_ui_cursor.h"
#include "ui/g_ui_inventory.h"
#include "ui/g_ui_storage.h"
#include "ui/g_ui_vendor.h"
#include "ui/ui_local.h"
#include "ui/ui_storage_local.h"

// Keeps one panel record per client, while the three models are shared by all clients. Opening the
// panel closes rival panels, brings up the inventory and registers buttons whose ids carry the
// slot number. Clicks, hover and use come back with that id, slot_of turns it into a slot from 0
// to 7, and the player and storage functions do the work. Drawing reads the slots anew each time
// and fills the panel, icon and overlay models in that order.
KVT_STATE refrigerator_panel_data refrigerator[4];
KVT_STATE uint32_t refrigerator_panel_model;
KVT_STATE uint32_t refrigerator_icon_model;
KVT_STATE uint32_t refrigerator_overlay_model;

namespace {

// Size before scaling; drawing multiplies it by u().
constexpr float panel_w = 74.0f, panel_h = 106.0f;

// Everything below acts on the client that is current at the time of the call.
refrigerator_panel_data &current() { return refrigerator[ui_client_index()]; }
float u() { return ui_scale_x3; }

// The slot of a slot button id; -1 (reported) for another id.
int32_t slot_of(int32_t button_id) {
  if (!KVT_ASSERT_TEXT(button_id >= refrigerator_button_id_start,
                       "refrigerator_button_id >= refrigerator_button_id_start") ||
      !KVT_ASSERT_TEXT(button_id < refrigerator_button_id_start + refrigerator_items_per_page,
                       "refrigerator_button_id < ( refrigerator_button_id_start + num_items_per_page )"))
    return -1;
  // The first id plus 5 gives slot 5, which is row 2, column 1.
  return button_id - refrigerator_button_id_start;
}

}  // namespace

void ui_refrigerator_image_init() {
  // invalid_id marks a model that does not exist, which is what ui_refrigerator_free tests before
  // freeing.
  refrigerator_panel_model = refrigerator_icon_model = refrigerator_overlay_model = invalid_id;
  for (refrigerator_panel_data &r : refrigerator) r = refrigerator_panel_data{};
}

void ui_refrigerator_init() {
  vro_model_safe_new(&refrigerator_panel_model, ui_gfx.ui_material, max_refrigerator_panel_vertices);
  vro_model_safe_new(&refrigerator_icon_model, ui_gfx.item_icon_material, max_refrigerator_icon_vertices);
  vro_model_safe_new(&refrigerator_overlay_model, ui_gfx.ui_panel_material, max_refrigerator_overlay_vertices);
  for (refrigerator_panel_data &r : refrigerator) r.visible = false;
}

void ui_refrigerator_free() {
  for (uint32_t *id : {&refrigerator_panel_model, &refrigerator_icon_model, &refrigerator_overlay_model})
    if (*id != invalid_id) vro_model_safe_free(id);
}

bool ui_refrigerator_is_active() { return current().visible; }

// The pointer leads into the current client's record, so it stays valid after the panel closes.
// Null for a slot out of range.
button_definition_data *ui_refrigerator_get_slot_button(int32_t n) {
  if (!KVT_ASSERT(n >= 0) || !KVT_ASSERT(n < refrigerator_items_per_page)) return nullptr;
  return &current().slot_buttons[n];
}

// Registers the window, then its buttons. The neighbour links are plain pointers into the static
// record, so they may name buttons that are filled in later in the loop.
void refrigerator_setup_buttons() {
  refrigerator_panel_data &p = current();
  storage_add_window(refrigerator_window_id, panel_w, panel_h);
  const int32_t step = storage_px(22);
  for (int32_t n = 0; n < refrigerator_items_per_page; n++) {
    const int32_t row = n / 2, column = n % 2;
    button_definition_data &b = p.slot_buttons[n];
    // Slot 5 lands at x 18 + 22 = 40 and y 17 + 2 * 22 = 61 before scaling. The assignment
    // replaces the whole button, so handlers and links must be set after it.
    b = storage_button(refrigerator_window_id, refrigerator_button_id_start + n, storage_px(18) + column * step,
                       storage_px(17) + row * step, storage_px(16), storage_px(16));
    b.on_left_click = refrigerator_left_clicked;
    b.on_right_click = refrigerator_right_clicked;
    b.on_mouse_over = refrigerator_mouse_over;
    b.on_operate = refrigerator_operate_item;
    b.anchor_flags = 1;
    // Links stop at the grid's edges, except that the right column leads on to the inventory
    // button of the same row.
    b.neighbour_up = row > 0 ? &p.slot_buttons[n - 2] : nullptr;
    b.neighbour_down = row < 3 ? &p.slot_buttons[n + 2] : nullptr;
    b.neighbour_left = column == 1 ? &p.slot_buttons[n - 1] : nullptr;
    b.neighbour_right = column == 0 ? &p.slot_buttons[n + 1] : ui_inventory_get_inventory_button(0, row);
    ui_core_button_add(&b);
  }
  p.close_button = storage_button(refrigerator_window_id, refrigerator_close_button_id, storage_px(66), storage_px(2),
                                  storage_px(6), storage_px(6));
  p.close_button.on_left_click = refrigerator_close_left_clicked;
  ui_core_button_add(&p.close_button);
}

void ui_refrigerator_activate() {
  refrigerator_panel_data &p = current();
  // A second call does nothing, so game_start_ui_state runs once per opening and pairs with the
  // game_end_ui_state in the close.
  if (p.visible) return;
  // The banker, vendor and vault panels are closed first, so none of them stays open beside this
  // one.
  if (ui_banker_is_active()) ui_banker_close();
  if (ui_vendor_is_shown()) ui_vendor_close();
  if (ui_vault_is_active()) ui_vault_close();
  p.visible = true;
  storage_show_inventory();
  refrigerator_setup_buttons();
  if (controller_is_active()) inventory_link_refrigerator_buttons();
  game_start_ui_state();
}

void ui_refrigerator_close() {
  refrigerator_panel_data &p = current();
  if (!p.visible) return;
  // Cleared before the calls below, so a nested call to this function returns at once.
  p.visible = false;
  ui_core_window_remove(refrigerator_window_id);
  unit *player = player_get_unit();
  if (!KVT_ASSERT_TEXT(player, "player")) return;
  player_finished_item_placing(player, false);
  // The call is a toggle, so it is made only while the inventory is open; otherwise it would open
  // it.
  if (ui_inventory_open()) ui_toggle_inventory();
  game_end_ui_state();
}

// The cursor decides what the click means: an identify cursor is cancelled without touching the
// slot, a composter cursor tries to compost the slot's item, and any other cursor makes an
// ordinary slot click.
void refrigerator_left_clicked(int32_t button_id, bool shift) {
  const int32_t n = slot_of(button_id);
  if (n < 0) return;
  const int32_t cursor = ui_get_cursor_type();
  if (cursor == cursor_type_identify)
    item_cancel_cursor_use();
  else if (cursor == cursor_type_composter)
    player_attempt_composting_refrigerator(n);
  else
    player_clicked_refrigerator(n, shift);
}

void refrigerator_right_clicked(int32_t button_id, bool shift) {
  const int32_t n = slot_of(button_id);
  if (n < 0) return;
  // A right click that cancels a cursor use is spent on that; the slot is acted on only when there
  // was nothing to cancel.
  if (item_cancel_cursor_use()) return;
  player_rmb_at_refrigerator(n, shift);
}

// Does not check the slot itself; refrigerator_mouse_over passes only slots that slot_of accepted.
void player_mouse_over_refrigerator(int32_t slot) {
  unit *player = player_get_unit();
  if (!KVT_ASSERT_TEXT(player, "player")) return;
  storage_hover_item(player_get_refrigerator_id(player, slot));
}

void refrigerator_mouse_over(int32_t button_id) {
  const int32_t n = slot_of(button_id);
  if (n >= 0) player_mouse_over_refrigerator(n);
}

// True whenever the item could be operated, whether or not that used it up.
bool player_operate_refrigerator_item(int32_t slot) {
  unit *player = player_get_unit();
  if (!KVT_ASSERT_TEXT(player, "player")) return false;
  if (!KVT_ASSERT(slot >= 0 && slot < num_fridge_slots)) return false;
  bool used_up = false;
  if (!storage_operate(player_get_refrigerator_id(player, slot), &used_up)) return false;
  if (used_up) {
    // The slot must be emptied here, or it would go on naming an item that is used up.
    if (pcd_data *pcd = player_get_pcd(player)) pcd->fridge[slot] = invalid_id;
    player_finished_item_placing(player, false);
  }
  return true;
}

bool refrigerator_operate_item(int32_t button_id) {
  const int32_t n = slot_of(button_id);
  // The test for n >= 0 keeps a rejected id from reaching the slot lookup.
  return n >= 0 && player_operate_refrigerator_item(n);
}

void refrigerator_close_left_clicked(int32_t button_id, bool) {
  if (!KVT_ASSERT_TEXT(button_id == refrigerator_close_button_id, "close_button_id == refrigerator_close_button_id"))
    return;
  ui_refrigerator_close();
}

void ui_refrigerator_draw() {
  // Comes before the visibility test, so the models are reset for a closed panel too.
  storage_reset_models(refrigerator_panel_model, refrigerator_icon_model, refrigerator_overlay_model);
  if (!current().visible) return;
  float x0, y0;
  storage_draw_origin(panel_w, panel_h, &x0, &y0);
  storage_quad(piece_refrigerator_panel, x0, y0, panel_w * u(), panel_h * u());
  // Each layer is flushed to its own model before the next one is started, and a failed flush ends
  // the drawing there.
  if (!storage_flush(refrigerator_panel_model, max_refrigerator_panel_vertices,
                     "num_ui_verts <= max_refrigerator_panel_vertices"))
    return;
  unit *player = player_get_unit();
  if (!KVT_ASSERT_TEXT(player, "player")) return;
  const player_mouse_data mouse = player_get_mouse_item(player);
  uint32_t items[refrigerator_items_per_page];
  for (int32_t n = 0; n < refrigerator_items_per_page; n++) {
    items[n] = player_get_refrigerator_id(player, n);
    // Marking an item that should not be shown as invalid_id makes both the icon loop and the
    // count loop skip it.
    if (!storage_item_shown(items[n], mouse)) items[n] = invalid_id;
  }
  // Same offsets and step as in refrigerator_setup_buttons; change both together, or the icons
  // will no longer sit on their buttons.
  auto slot_x = [&](int32_t n) { return x0 + 18.0f * u() + (float)(n % 2) * 22.0f * u(); };
  auto slot_y = [&](int32_t n) { return y0 + 17.0f * u() + (float)(n / 2) * 22.0f * u(); };
  for (int32_t n = 0; n < refrigerator_items_per_page; n++)
    if (items[n] != invalid_id) storage_draw_icon(items[n], slot_x(n), slot_y(n));
  if (!storage_flush(refrigerator_icon_model, max_refrigerator_icon_vertices,
                     "num_ui_verts <= max_refrigerator_icon_vertices"))
    return;
  // The counts need their own pass because they go into the overlay model, after the icons have
  // been flushed.
  for (int32_t n = 0; n < refrigerator_items_per_page; n++)
    if (items[n] != invalid_id)
      ui_draw_stack_count(storage_shown_count(items[n], mouse), true, slot_x(n) + 39.0f * ui_scale,
                          slot_y(n) + 3.0f * ui_scale);
  if (!storage_flush(refrigerator_overlay_model, max_refrigerator_overlay_vertices,
                     "num_ui_verts <= max_refrigerator_overlay_vertices"))
    return;
  storage_draw_title(1457, x0 + 6.0f * u(), y0 + 7.0f * u(), 54.0f);
}
