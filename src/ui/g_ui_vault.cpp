// Account vault panel (window 130): thirteen pages beside the inventory — the account's 30 shared
// vault slots (page 0), the five leveling ancients of each character class (pages 1..8) and the
// closet of cosmetics (pages 9..12: hats, backs, outfits, pets). Only the buttons of the page shown
// are registered; turning across a border between page kinds swaps them.
#include <initializer_list>
#include <iterator>

#include "core/ec_assert.h"
#include "core/ec_controller.h"
#include "core/ec_strings.h"
#include "core/kvt_image.h"
#include "game/g_game.h"
#include "generated/kvt_ids.h"
#include "gfx/vro_model.h"
#include "items/g_items.h"
#include "items/g_items_pickup.h"
#include "items/g_items_socket.h"
#include "items/g_items_world.h"
#include "items/item_defs.h"
#include "player/g_player.h"
#include "player/g_player_inventory.h"
#include "sound/ec_fmod.h"
#include "ui/g_ui.h"
#include "ui/g_ui_cursor.h"
#include "ui/g_ui_font.h"
#include "ui/g_ui_inventory.h"
#include "ui/g_ui_popup.h"
#include "ui/g_ui_selection.h"
#include "ui/g_ui_storage.h"
#include "ui/g_ui_vendor.h"
#include "ui/ui_local.h"
#include "ui/ui_storage_local.h"
#include "units/g_character_class.h"

// Keeps one panel record per client and turns its page number into registered buttons, hover text
// and drawn quads. Opening closes the rival storage panels, shows the inventory, resets the page
// to 0, then registers the window, the arrows and the slot buttons in that order. Click and hover
// handlers turn a button id back into an index, which together with the current page names a vault
// slot, an ancient's rank or a cosmetic's unlock bit. Drawing works from the same page number and
// fills three models in turn through one shared vertex buffer, flushing it after each. The panel
// state is per client, while the unlock words it reads are account-wide.
KVT_STATE vault_panel_data vault[4];
KVT_STATE uint32_t vault_panel_model;
KVT_STATE uint32_t vault_icon_model;
KVT_STATE uint32_t vault_overlay_model;

namespace {

// Panel size in layout units. Drawing multiplies units by u() and the buttons go through
// storage_px, so a position changed in one place must be changed in the other as well.
constexpr float panel_w = 118.0f, panel_h = 160.0f;
constexpr uint32_t white = 0xFFFFFFFFu, grey = 0xFF808080u;
constexpr int32_t piece_focus = 172;

// clang-format off
constexpr int32_t hat_classes[] = {140, 141, 142, 143, 144, 145, 146, 147, 148, 149, 150, 151, 152, 153, 154, 155,
                                   156, 537, 538, 595, 596, 597, 998, 651};
// An entry's position in these class tables is its bit number in the page's unlock word: class 545
// sits at index 2 here and belongs to flag 4. Reordering or inserting entries would change which
// cosmetic an account's stored bits stand for. A table must fit in 32 bits and in
// num_closet_buttons.
constexpr int32_t back_classes[] = {543, 544, 545, 575, 576, 652, 594, 995};
constexpr int32_t outfit_classes[] = {879, 880, 881, 882, 883, 884, 885, 886, 887, 996, 997};
constexpr int32_t pet_classes[] = {329, 330, 331, 332, 333, 334, 335, 336, 337, 338, 535, 536, 582, 584, 591, 592,
                                   593, 695, 871, 876, 877, 878};
// String ids indexed by page. The class pages share one title, and the last two are not in
// ascending order: page 11 uses 4185 and page 12 uses 4184, following the page order of closet_of.
constexpr int32_t page_titles[num_vault_pages] = {3375, 4189, 4189, 4189, 4189, 4189, 4189, 4189, 4189,
                                                  4182, 4183, 4185, 4184};
// clang-format on

struct closet_table {
  // Borrowed pointer to one of the constant tables above; null, with a count of 0, for a page that
  // is not a closet page.
  const int32_t *classes;
  int32_t count;
};
// Single mapping from page to table, used for both the page size and the flag lookup so that the
// two agree. closet_unlock_word has its own switch over the same pages and must be kept in step.
closet_table closet_of(int32_t page) {
  switch (page) {
    case 9:
      return {hat_classes, (int32_t)std::size(hat_classes)};
    case 10:
      return {back_classes, (int32_t)std::size(back_classes)};
    case 11:
      return {outfit_classes, (int32_t)std::size(outfit_classes)};
    case 12:
      return {pet_classes, (int32_t)std::size(pet_classes)};
    default:
      return {nullptr, 0};
  }
}

// A client index outside 0..3 falls back to record 0 rather than reading past the array.
vault_panel_data &record(uint32_t client) { return vault[client < 4 ? client : 0]; }
vault_panel_data &current() { return record(ui_client_index()); }
// Pixels per layout unit, read afresh on each call.
float u() { return ui_scale_x3; }

// Pages of one kind share their registered buttons: 0 the vault, 1 the class pages, and each
// closet page its own.
int32_t page_kind(int32_t page) { return page == 0 ? 0 : (page <= 8 ? 1 : page); }

// The inventory grid's left-column button of row y (0 top .. 3 bottom).
button_definition_data *inv(int32_t y) { return ui_inventory_get_inventory_button(0, y); }
// Folds the six panel rows onto the four inventory rows: rows 0, 1 and 2 lead to 0, then 3 to 1, 4
// to 2 and 5 to 3.
int32_t inv_row(int32_t r) { return r <= 2 ? 0 : r - 2; }

// A checked button id: its index from `start`, -1 (reported) outside start .. start + count - 1.
int32_t index_of(int32_t button_id, int32_t start, int32_t count) {
  // Callers must test for a negative result before using it as an array index or shift count.
  if (!KVT_ASSERT(button_id >= start) || !KVT_ASSERT(button_id < start + count)) return -1;
  return button_id - start;
}

// x and y are already in pixels here; only the 16-unit size is converted.
button_definition_data cell(int32_t id, int32_t x, int32_t y) {
  return storage_button(vault_window_id, id, x, y, storage_px(16), storage_px(16));
}

// The arrows outlive a page's buttons, so their upward links have to be set again whenever the
// page kind changes.
void set_arrow_ups(vault_panel_data &v, button_definition_data *left, button_definition_data *right) {
  v.vault_left_button.neighbour_up = left;
  v.vault_right_button.neighbour_up = right;
}

// Needs the page whose buttons are registered now, not the one being turned to, because the closet
// pages differ in how many they registered.
void remove_page_buttons(vault_panel_data &v, int32_t page) {
  if (page == 0)
    for (button_definition_data &b : v.vault_slot_buttons) ui_core_button_remove(&b);
  else if (page <= 8)
    for (button_definition_data &b : v.vault_ancient_buttons) ui_core_button_remove(&b);
  else
    for (int32_t k = 0; k < closet_page_size(page); k++) ui_core_button_remove(&v.closet_buttons[k]);
}

void add_page_buttons(uint32_t client, int32_t page) {
  if (page == 0)
    vault_add_slot_buttons(client);
  else if (page <= 8)
    vault_add_ancient_buttons(client);
  else
    add_closet_buttons(client, closet_page_size(page));
}

void turn_page(int32_t step) {
  vault_panel_data &v = current();
  const int32_t from = v.vault_page, to = from + step;
  // The arrows stay registered on the first and last page, so a click past either end arrives here
  // and is dropped before any sound or state change.
  if (to < 0 || to >= num_vault_pages) return;
  // Between pages of one kind the buttons under the pointer stay in place, so the old page's popup
  // and hover are cleared here explicitly.
  ui_clear_popup();
  ui_clear_hover();
  channel_play(sound_ui_click, 1.0f);
  v.vault_page = to;
  // A turn from 3 to 4 keeps the same five buttons, whose handlers read the new page number. Turns
  // from 0 to 1, 8 to 9 or 9 to 10 change the kind and go on to the swap.
  if (page_kind(from) == page_kind(to)) return;
  remove_page_buttons(v, from);
  // Drops the links into the removed page before the new one is added; the add function then
  // points the arrows at its own bottom buttons.
  set_arrow_ups(v, nullptr, nullptr);
  add_page_buttons(ui_client_index(), to);
}

// Whether a pending targeting cursor was cancelled (the click then does nothing else).
bool cancelled_cursor() { return item_cancel_cursor_use(); }

// The vault item of slot n (invalid_id for an empty or bad slot).
uint32_t vault_item(int32_t slot) {
  if (slot < 0 || slot >= num_vault_slots) return invalid_id;
  return account_vault_get_id(slot);
}

// Draws a grey "?" centred in a 16-unit cell at (x, y) pixels.
void draw_locked(float x, float y) {
  safestring text{};
  safestring_create_from_char(&text, "?");
  // The width is measured at the scale used for drawing, otherwise the centring would be off. Only
  // x is centred; y is taken as given, which is why callers add 2 units to the cell's top.
  const float scale = 2.0f * ui_scale, w = ui_font_pixel_strlen(&text, scale);
  ui_font_draw_string(x + (16.0f * u() - w) / 2.0f, y, &text, grey, scale, true);
}

}  // namespace

void ui_vault_image_init() {
  // Must run before ui_vault_init or ui_vault_free: the latter skips ids equal to invalid_id, so
  // freeing models that were not created does nothing.
  vault_panel_model = vault_icon_model = vault_overlay_model = invalid_id;
  for (vault_panel_data &v : vault) v = vault_panel_data{};
}

void ui_vault_init() {
  vro_model_safe_new(&vault_panel_model, ui_gfx.ui_material, max_vault_panel_vertices);
  vro_model_safe_new(&vault_icon_model, ui_gfx.item_icon_material, max_vault_icon_vertices);
  vro_model_safe_new(&vault_overlay_model, ui_gfx.ui_panel_material, max_vault_overlay_vertices);
  // Button records are left alone here, since ui_vault_activate builds them again on each opening.
  for (vault_panel_data &v : vault) {
    v.vault_visible = false;
    v.vault_page = 0;
  }
}

void ui_vault_free() {
  for (uint32_t *id : {&vault_panel_model, &vault_icon_model, &vault_overlay_model})
    if (*id != invalid_id) vro_model_safe_free(id);
}

bool ui_vault_is_open() { return current().vault_visible; }
bool ui_vault_is_active() { return current().vault_visible; }

int32_t closet_page_size(int32_t page) { return closet_of(page).count; }

// Bit k of the returned word belongs to entry k of the page's class table. Other pages give 0,
// which reads as nothing unlocked.
uint32_t closet_unlock_word(int32_t page) {
  switch (page) {
    case 9:
      return account_hat_flags;
    case 10:
      return account_back_flags;
    case 11:
      return account_outfit_flags;
    case 12:
      return account_pet_flags;
    default:
      return 0;
  }
}

// Expects exactly one bit. Page 10 with flag 4 matches at k = 2 and gives class 545; a combination
// such as 6 matches nothing, is reported and gives 0. A page without a table gives 0 without a
// report.
int32_t cosmetic_flag_to_item_class(int32_t page, uint32_t flag) {
  const closet_table t = closet_of(page);
  if (!t.classes) return 0;
  for (int32_t k = 0; k < t.count; k++)
    if (flag == 1u << k) return t.classes[k];
  KVT_ASSERT_TEXT(false, "ret_val != 0");
  return 0;
}

// The pointer leads into the current client's record, so it stays valid across page turns, but the
// button is registered only while page 0 is shown.
button_definition_data *ui_vault_get_item_button(int32_t n) {
  if (!KVT_ASSERT(n >= 0) || !KVT_ASSERT(n < num_vault_slots)) return nullptr;
  return &current().vault_slot_buttons[n];
}

button_definition_data *ui_vault_get_ancient_button(int32_t n) {
  if (!KVT_ASSERT(n >= 0) || !KVT_ASSERT(n < num_leveling_ancient_items)) return nullptr;
  return &current().vault_ancient_buttons[n];
}

button_definition_data *ui_vault_get_closet_button(int32_t n) {
  if (!KVT_ASSERT(n >= 0) || !KVT_ASSERT(n < num_closet_buttons)) return nullptr;
  return &current().closet_buttons[n];
}

// ---- buttons -------------------------------------------------------------------------------------

void vault_setup_arrow_buttons(uint32_t client) {
  // Called once per opening, because these three buttons stay registered through page turns. The
  // arrows' upward links are left to the function that adds the page's buttons.
  vault_panel_data &v = record(client);
  v.vault_close_button = storage_button(vault_window_id, vault_close_button_id, storage_px(110), storage_px(2),
                                        storage_px(6), storage_px(6));
  v.vault_close_button.on_left_click = vault_close_left_clicked;
  ui_core_button_add(&v.vault_close_button);
  v.vault_left_button = storage_button(vault_window_id, vault_left_button_id, storage_px(5), storage_px(146),
                                       storage_px(9), storage_px(9));
  // The arrow handlers take only the id, so the lambda drops the shift argument that the button
  // callback passes.
  v.vault_left_button.on_left_click = [](int32_t id, bool) { vault_left_arrow_clicked(id); };
  v.vault_left_button.neighbour_right = &v.vault_right_button;
  ui_core_button_add(&v.vault_left_button);
  v.vault_right_button = storage_button(vault_window_id, vault_right_button_id, storage_px(104), storage_px(146),
                                        storage_px(9), storage_px(9));
  v.vault_right_button.on_left_click = [](int32_t id, bool) { vault_right_arrow_clicked(id); };
  v.vault_right_button.neighbour_left = &v.vault_left_button;
  // Leads from the bottom of the panel to the inventory's bottom row.
  v.vault_right_button.neighbour_right = inv(3);
  ui_core_button_add(&v.vault_right_button);
}

void vault_add_slot_buttons(uint32_t client) {
  vault_panel_data &v = record(client);
  // A 16-unit cell plus a 6-unit gap.
  const int32_t step = storage_px(22);
  for (int32_t k = 0; k < num_vault_slots; k++) {
    // Six rows of five. Slot 13 is row 2, column 3, so its cell starts at 7 + 3 * 22 = 73 units
    // across and 17 + 2 * 22 = 61 down.
    const int32_t r = k / 5, c = k % 5;
    button_definition_data &b = v.vault_slot_buttons[k];
    b = cell(vault_button_id_start + k, storage_px(7) + c * step, storage_px(17) + r * step);
    b.on_left_click = vault_left_clicked;
    b.on_right_click = vault_right_clicked;
    b.on_mouse_over = vault_mouse_over;
    b.on_operate = vault_operate_item;
    b.anchor_flags = 1;
    b.neighbour_up = r > 0 ? &v.vault_slot_buttons[k - 5] : nullptr;
    // In the bottom row only the two corner slots lead down, each to the arrow on its side; the
    // three between have no neighbour below.
    if (r < 5)
      b.neighbour_down = &v.vault_slot_buttons[k + 5];
    else
      b.neighbour_down = c == 0 ? &v.vault_left_button : (c == 4 ? &v.vault_right_button : nullptr);
    b.neighbour_left = c > 0 ? &v.vault_slot_buttons[k - 1] : nullptr;
    // The last column crosses into the inventory: slot 24 is in row 4 and leads to inventory row
    // 2.
    b.neighbour_right = c < 4 ? &v.vault_slot_buttons[k + 1] : inv(inv_row(r));
    ui_core_button_add(&b);
  }
  // Mirrors the downward links of the bottom corners, slots 25 and 29, so moving down and up again
  // returns to the same slot.
  set_arrow_ups(v, &v.vault_slot_buttons[25], &v.vault_slot_buttons[29]);
  if (controller_is_active()) inventory_link_vault_item_buttons();
}

void vault_add_ancient_buttons(uint32_t client) {
  vault_panel_data &v = record(client);
  const int32_t step = storage_px(22);
  for (int32_t r = 0; r < num_leveling_ancient_items; r++) {
    button_definition_data &b = v.vault_ancient_buttons[r];
    // One column in the middle of the panel: 51 plus half of 16 is 59, half the panel's 118 units.
    b = cell(ancient_button_id_start + r, storage_px(51), storage_px(34) + r * step);
    b.on_left_click = vault_ancient_left_clicked;
    b.on_right_click = vault_ancient_right_clicked;
    b.on_mouse_over = vault_ancient_mouse_over;
    b.anchor_flags = 1;
    b.neighbour_up = r > 0 ? &v.vault_ancient_buttons[r - 1] : nullptr;
    // The lowest ancient leads down to the right arrow, while the left arrow is reached by moving
    // left from any row.
    b.neighbour_down = r < 4 ? &v.vault_ancient_buttons[r + 1] : &v.vault_right_button;
    b.neighbour_left = &v.vault_left_button;
    // Spreads five rows over four inventory rows: 0 and 1 lead to 0, 2 to 1, 3 to 2 and 4 to 3.
    b.neighbour_right = inv(r == 0 ? 0 : (r == 4 ? 3 : r - 1));
    ui_core_button_add(&b);
  }
  set_arrow_ups(v, &v.vault_ancient_buttons[4], &v.vault_ancient_buttons[4]);
  if (controller_is_active()) inventory_link_vault_ancient_buttons();
}

void add_closet_buttons(uint32_t client, int32_t n) {
  if (!KVT_ASSERT_TEXT(n >= 1, "bottom_left")) return;
  // Keeps the loop and the last-button link below inside the closet_buttons array.
  if (n > num_closet_buttons) n = num_closet_buttons;
  vault_panel_data &v = record(client);
  const int32_t step = storage_px(22);
  // Index of the first button in the last row, by integer division: 24 hats give 23 / 5 * 5 = 20,
  // and 8 backs give 5.
  const int32_t bottom_left = (n - 1) / 5 * 5;
  for (int32_t k = 0; k < n; k++) {
    const int32_t r = k / 5, c = k % 5;
    button_definition_data &b = v.closet_buttons[k];
    b = cell(closet_button_id_start + k, storage_px(7) + c * step, storage_px(17) + r * step);
    b.on_left_click = closet_left_clicked;
    b.on_right_click = closet_right_clicked;
    b.on_mouse_over = closet_mouse_over;
    b.anchor_flags = 1;
    b.neighbour_up = r > 0 ? &v.closet_buttons[k - 5] : nullptr;
    // The last button is tested before the bottom-left one because they can be the same: with 11
    // outfits, button 10 is both, and it leads to the right arrow.
    if (k == n - 1)
      b.neighbour_down = &v.vault_right_button;
    else if (k == bottom_left)
      b.neighbour_down = &v.vault_left_button;
    else
      b.neighbour_down = k + 5 < n ? &v.closet_buttons[k + 5] : nullptr;
    b.neighbour_left = c > 0 ? &v.closet_buttons[k - 1] : nullptr;
    // The end of a short last row also crosses into the inventory: of 8 backs, button 7 is in
    // column 2 but has no successor, so it leads to inventory row 0.
    b.neighbour_right = c < 4 && k + 1 < n ? &v.closet_buttons[k + 1] : inv(inv_row(r));
    ui_core_button_add(&b);
  }
  set_arrow_ups(v, &v.closet_buttons[bottom_left], &v.closet_buttons[n - 1]);
  if (controller_is_active()) inventory_link_vault_closet_buttons();
}

// ---- opening, closing, turning -------------------------------------------------------------------

void ui_vault_activate() {
  vault_panel_data &v = current();
  // Opening an open panel does nothing, so the window and buttons are not registered twice and the
  // UI state is not started twice.
  if (v.vault_visible) return;
  if (ui_refrigerator_is_active()) ui_refrigerator_close();
  if (ui_banker_is_active()) ui_banker_close();
  if (ui_vendor_is_shown()) ui_vendor_close();
  v.vault_visible = true;
  storage_show_inventory();
  // Must agree with the slot buttons added below. If the page from the last opening were kept,
  // drawing would show that page over page 0's buttons.
  v.vault_page = 0;
  // The window is added before the buttons, which all name it as their owner.
  storage_add_window(vault_window_id, panel_w, panel_h);
  const uint32_t client = ui_client_index();
  vault_setup_arrow_buttons(client);
  vault_add_slot_buttons(client);
  // Paired with game_end_ui_state in ui_vault_close.
  game_start_ui_state();
}

void ui_vault_close() {
  vault_panel_data &v = current();
  if (!v.vault_visible) return;
  // Cleared before the rest, so a nested call from one of the steps below returns at the check
  // above.
  v.vault_visible = false;
  // No button is removed one by one here; closing relies on the window taking its buttons with it,
  // and the next opening registers them again.
  ui_core_window_remove(vault_window_id);
  unit *player = player_get_unit();
  if (!KVT_ASSERT_TEXT(player, "player")) return;
  player_finished_item_placing(player, false);
  // This is a toggle, so it must run only while the inventory is open; otherwise closing the vault
  // would open it.
  if (ui_inventory_open()) ui_toggle_inventory();
  game_end_ui_state();
}

void vault_left_arrow_clicked(int32_t button_id) {
  if (!KVT_ASSERT(button_id == vault_left_button_id)) return;
  turn_page(-1);
}

void vault_right_arrow_clicked(int32_t button_id) {
  if (!KVT_ASSERT(button_id == vault_right_button_id)) return;
  turn_page(1);
}

void vault_close_left_clicked(int32_t button_id, bool) {
  if (!KVT_ASSERT(button_id == vault_close_button_id)) return;
  ui_vault_close();
}

// ---- vault slots (page 0) ------------------------------------------------------------------------

void player_attempt_identify_vault(int32_t slot) {
  const uint32_t item = vault_item(slot);
  // Clicking an empty slot ends the targeting instead of leaving the cursor waiting for an item.
  if (item == invalid_id) {
    item_cancel_cursor_use();
    return;
  }
  item_use_identify_scroll(item);
}

void player_attempt_enchant_vault(int32_t slot) {
  const uint32_t item = vault_item(slot);
  if (item == invalid_id) {
    item_cancel_cursor_use();
    return;
  }
  // The sound plays only when the book reports success.
  if (item_use_enchantment_book(item)) channel_play(sound_trash, 1.0f);
}

void vault_left_clicked(int32_t button_id, bool shift) {
  const int32_t n = index_of(button_id, vault_button_id_start, num_vault_slots);
  if (n < 0) return;
  // A targeting cursor claims the click for its own action on the slot; only other cursors reach
  // the ordinary pick-up and placing path.
  switch (ui_get_cursor_type()) {
    case cursor_type_enchant:
      return player_attempt_enchant_vault(n);
    case cursor_type_composter:
      return player_attempt_composting_vault(n);
    case cursor_type_identify:
      return player_attempt_identify_vault(n);
    default:
      return player_clicked_vault(n, shift);
  }
}

void vault_right_clicked(int32_t button_id, bool shift) {
  const int32_t n = index_of(button_id, vault_button_id_start, num_vault_slots);
  if (n < 0) return;
  // A right click first cancels pending targeting and stops there, so the same click does not also
  // act on the item.
  if (cancelled_cursor()) return;
  player_rmb_at_vault(n, shift);
}

// An empty slot still makes the hover call, with invalid_id.
void player_mouse_over_vault(int32_t slot) { storage_hover_item(vault_item(slot)); }

void vault_mouse_over(int32_t button_id) {
  const int32_t n = index_of(button_id, vault_button_id_start, num_vault_slots);
  if (n >= 0) player_mouse_over_vault(n);
}

// The slot must be within the vault, since a used-up item makes it index account_vault_ids
// directly; vault_operate_item ensures that through index_of.
bool player_operate_vault_item(int32_t slot) {
  const uint32_t item = vault_item(slot);
  bool used_up = false;
  if (!storage_operate(item, &used_up)) return false;
  if (used_up) {
    // The slot is emptied before the item is removed, so it does not go on naming an item that is
    // gone.
    account_vault_ids[slot] = invalid_id;
    item_remove_vault(item);
    if (unit *player = player_get_unit()) player_finished_item_placing(player, false);
  }
  return true;
}

bool vault_operate_item(int32_t button_id) {
  const int32_t n = index_of(button_id, vault_button_id_start, num_vault_slots);
  return n >= 0 && player_operate_vault_item(n);
}

// ---- leveling ancients (pages 1..8) --------------------------------------------------------------

void vault_ancient_left_clicked(int32_t button_id, bool) {
  const int32_t r = index_of(button_id, ancient_button_id_start, num_leveling_ancient_items);
  if (r < 0 || cancelled_cursor()) return;
  // These buttons exist only on pages 1..8, so page - 1 is a class index from 0 to 7, and the row
  // is the ancient's rank.
  player_clicked_vault_ancient(current().vault_page - 1, r);
}

void vault_ancient_right_clicked(int32_t button_id, bool) {
  if (index_of(button_id, ancient_button_id_start, num_leveling_ancient_items) < 0) return;
  cancelled_cursor();
}

void player_mouse_over_vault_ancient(int32_t character_class, int32_t rank) {
  if (!KVT_ASSERT_TEXT(character_class >= 0, "character_class >= 0") ||
      !KVT_ASSERT_TEXT(character_class < num_character_classes, "character_class < num_character_classes"))
    return;
  if (rank < 0 || rank >= num_leveling_ancient_items) return;
  // Stays -1 for an ancient the account has not unlocked; the hover call is made either way.
  int32_t id = -1;
  // The shift binds tighter than the &, so this tests a single bit: rank 3 tests the value 8.
  if (account_get_ancient_flags(character_class) & 1u << rank) {
    id = character_class_get_ancient(character_class, rank);
    if (!KVT_ASSERT_TEXT(id != -1, "id != invalid_id")) return;
  }
  storage_hover(id, 8);
}

void vault_ancient_mouse_over(int32_t button_id) {
  const int32_t r = index_of(button_id, ancient_button_id_start, num_leveling_ancient_items);
  if (r >= 0) player_mouse_over_vault_ancient(current().vault_page - 1, r);
}

void vault_ancient_fill_popup(int32_t item_class) {
  num_popup_lines = 0;
  safestring line{};
  // Covers a missing class as well as an item table that is not loaded yet; both give a single
  // line of text instead of indexing the table.
  if (item_class == -1 || item_class < 0 || item_class >= num_item_definitions || !item_definitions) {
    storage_text(&line, 219);
    popup_add_line(&line, 0xFFFF0000u);
    ui_set_popup(true, false);
    return;
  }
  const item_definition_data &row = item_definitions[item_class];
  storage_text(&line, row.display_string);
  popup_add_line(&line, 0xFFC30BECu);
  const int32_t level = character_class_get_ancient_level_requirement(item_class);
  storage_text(&line, 3367);
  safestring_concat_int(&line, level);
  // The level line takes the same colour as the fallback line above while the player's level is
  // below the requirement.
  popup_add_line(&line, player_get_level() < level ? 0xFFFF0000u : 0xFF404040u);
  if (row.desc_string != -1) {
    safestring_create_from_char(&line, "");
    popup_add_line(&line, white);
    safestring text{};
    storage_text(&text, row.desc_string);
    safestring_create_from_char(&line, "");
    // Splits the description as it copies: "ab#ncd" gives the lines "ab" and "cd", and "a#xb"
    // gives "ab".
    for (int32_t i = 0; i < text.length; i++) {
      const wchar16 ch = text.text[i];
      if (ch == '#') {
        // "#n" ends a line; a '#' with any other character drops both.
        if (i + 1 < text.length && text.text[i + 1] == 'n') {
          popup_add_line(&line, white);
          safestring_create_from_char(&line, "");
        }
        // Steps over the character after '#', and the loop's own increment then moves on. For a
        // '#' at the very end it simply ends the loop.
        i++;
        continue;
      }
      // Wraps the character in a terminated string, the form the append call is given.
      const wchar16 one[2] = {ch, 0};
      safestring_concat_str(&line, one);
    }
    // Adds what follows the last break. A description ending in "#n" therefore gets an extra empty
    // line.
    popup_add_line(&line, white);
  }
  ui_set_popup(true, false);
}

// ---- closet (pages 9..12) ------------------------------------------------------------------------

void closet_fill_popup(int32_t item_class) {
  // Discards the lines of the previous popup before new ones are appended.
  num_popup_lines = 0;
  safestring line{};
  storage_text(&line, item_get_class_name_id(item_class));
  popup_add_line(&line, 0xFF00FFFFu);
  ui_set_popup(true, true);
}

void closet_left_clicked(int32_t button_id, bool) {
  const int32_t k = index_of(button_id, closet_button_id_start, num_closet_buttons);
  if (k < 0 || cancelled_cursor()) return;
  const int32_t page = current().vault_page;
  const uint32_t flag = 1u << k;
  // Whether the cosmetic is unlocked is not tested here: the word and the flag are both handed on.
  // On page 12, button 10 gives flag 1024 and class 535.
  player_clicked_closet_cosmetic(cosmetic_flag_to_item_class(page, flag), closet_unlock_word(page), flag);
}

void closet_right_clicked(int32_t button_id, bool) {
  if (index_of(button_id, closet_button_id_start, num_closet_buttons) < 0) return;
  cancelled_cursor();
}

void closet_mouse_over(int32_t button_id) {
  const int32_t k = index_of(button_id, closet_button_id_start, num_closet_buttons);
  if (k < 0) return;
  const int32_t page = current().vault_page;
  const uint32_t flag = 1u << k;
  int32_t id = -1;
  // A locked cosmetic keeps -1, so its class is not passed to the hover call.
  if (page >= 9 && page <= 12 && (closet_unlock_word(page) & flag)) id = cosmetic_flag_to_item_class(page, flag);
  storage_hover(id, 9);
}

// ---- drawing -------------------------------------------------------------------------------------

void ui_vault_draw() {
  // Runs before the visibility check, so the models are reset on frames when the panel is closed
  // too.
  storage_reset_models(vault_panel_model, vault_icon_model, vault_overlay_model);
  const uint32_t client = ui_client_index();
  const vault_panel_data &v = record(client);
  if (!v.vault_visible) return;
  const int32_t page = v.vault_page;
  float x0, y0;
  storage_draw_origin(panel_w, panel_h, &x0, &y0);
  storage_quad(piece_storage_panel, x0, y0, panel_w * u(), panel_h * u());
  if (!KVT_ASSERT_TEXT(page >= 0 && page < num_vault_pages, "title_id != invalid_id")) {
    // Discards the background quad already queued, which would otherwise stay in the shared buffer
    // for the next flush.
    num_ui_verts = 0;
    return;
  }
  // Draws a 20-unit frame around a 16-unit cell, so its corner lies 2 units up and left of the
  // button's: slot 7 has its frame at (49, 37) and its cell at (51, 39).
  auto frame = [&](const button_definition_data &b, float x, float y) {
    storage_quad(storage_has_focus(client, &b) ? piece_focus : piece_vault_slot, x0 + x * u(), y0 + y * u(),
                 20.0f * u(), 20.0f * u());
  };
  // This is 0 on class pages, which loop over num_leveling_ancient_items instead.
  const int32_t n = page == 0 ? num_vault_slots : closet_page_size(page);
  if (page == 0 || page >= 9) {
    const button_definition_data *buttons = page == 0 ? v.vault_slot_buttons : v.closet_buttons;
    for (int32_t k = 0; k < n; k++) frame(buttons[k], (float)(5 + 22 * (k % 5)), (float)(15 + 22 * (k / 5)));
  } else {
    safestring name{};
    storage_text(&name, character_class_get_name_id(page - 1));
    const float w = ui_font_pixel_strlen(&name, 2.0f * ui_scale);
    ui_font_draw_string(x0 + (panel_w * u() - w) / 2.0f, y0 + 17.0f * u(), &name, white, 2.0f * ui_scale, true);
    for (int32_t r = 0; r < num_leveling_ancient_items; r++)
      frame(v.vault_ancient_buttons[r], 49.0f, (float)(32 + 22 * r));
  }
  // The arrows are dimmed at exactly the pages where turn_page refuses the step.
  storage_quad(page > 0 ? piece_arrow_left : piece_arrow_left_dim, x0 + 5.0f * u(), y0 + 146.0f * u(), 9.0f * u(),
               9.0f * u());
  storage_quad(page < num_vault_pages - 1 ? piece_arrow_right : piece_arrow_right_dim, x0 + 104.0f * u(),
               y0 + 146.0f * u(), 9.0f * u(), 9.0f * u());
  // The frames must be flushed before any icon is queued, because the icons go into another model
  // with its own material.
  if (!storage_flush(vault_panel_model, max_vault_panel_vertices, "num_ui_verts <= max_vault_panel_vertices")) return;

  unit *player = player_get_unit();
  if (!KVT_ASSERT_TEXT(player, "player")) return;
  const player_mouse_data mouse = player_get_mouse_item(player);
  uint32_t items[num_vault_slots];
  for (int32_t k = 0; k < num_vault_slots; k++) {
    // Resolved once so that the icon and overlay passes work from the same list. Off page 0 every
    // entry is invalid_id, which makes the overlay loop draw nothing.
    items[k] = page == 0 ? vault_item(k) : invalid_id;
    if (!storage_item_shown(items[k], mouse)) items[k] = invalid_id;
  }
  // Uses the same 7, 17 and 22 unit layout as the buttons, so icons sit on their clickable areas.
  auto cell_x = [&](int32_t k) { return x0 + (float)(7 + 22 * (k % 5)) * u(); };
  auto cell_y = [&](int32_t k) { return y0 + (float)(17 + 22 * (k / 5)) * u(); };
  if (page == 0) {
    for (int32_t k = 0; k < num_vault_slots; k++)
      if (items[k] != invalid_id) storage_draw_icon(items[k], cell_x(k), cell_y(k));
  } else if (page >= 9) {
    const uint32_t word = closet_unlock_word(page);
    for (int32_t k = 0; k < n; k++) {
      const uint32_t flag = 1u << k;
      if (!(word & flag)) {
        draw_locked(cell_x(k), cell_y(k) + 2.0f * u());
        continue;
      }
      const int32_t cosmetic = cosmetic_flag_to_item_class(page, flag);
      // Stops at a bit without a class; the icons queued so far are still flushed below.
      if (!KVT_ASSERT_TEXT(cosmetic != 0, "cosmetic_class != 0")) break;
      const float x = cell_x(k), y = cell_y(k);
      if (const box *uvs = item_class_get_icon_uvs(cosmetic))
        ui_add_polys(x, y, x + 16.0f * u(), y + 16.0f * u(), uvs, white);
    }
  } else {
    const uint32_t flags = account_get_ancient_flags(page - 1);
    for (int32_t r = 0; r < num_leveling_ancient_items; r++) {
      const float x = x0 + 51.0f * u(), y = y0 + (float)(34 + 22 * r) * u();
      if (!(flags & 1u << r)) {
        draw_locked(x, y + 2.0f * u());
        continue;
      }
      if (const box *uvs = item_class_get_icon_uvs(character_class_get_ancient(page - 1, r)))
        ui_add_polys(x, y, x + 16.0f * u(), y + 16.0f * u(), uvs, white);
    }
  }
  if (!storage_flush(vault_icon_model, max_vault_icon_vertices, "num_ui_verts <= max_vault_icon_vertices")) return;
  // Overlays need a pass of their own after the icon flush, since they go into a third model.
  for (int32_t k = 0; k < num_vault_slots; k++)
    if (items[k] != invalid_id) storage_draw_item_overlay(items[k], mouse, cell_x(k), cell_y(k));
  if (!storage_flush(vault_overlay_model, max_vault_overlay_vertices, "num_ui_verts <= max_vault_overlay_vertices"))
    return;
  storage_draw_title(page_titles[page], x0 + 6.0f * u(), y0 + 7.0f * u(), 100.0f);
  // Pages count from 0 internally and from 1 on screen, so page 12 is passed as 13 of 13.
  storage_draw_page_line(x0, y0, page + 1, num_vault_pages);
}
