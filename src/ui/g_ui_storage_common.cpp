// The storage panels' shared steps: boxes and placement beside the inventory, quads and model
// copies, the page line, the slot icons and their counts, hovering and operating a slot's item.
#include <cmath>
#include <initializer_list>

#include "core/ec_assert.h"
#include "core/ec_controller.h"
#include "core/ec_strings.h"
#include "gfx/vro_model.h"
#include "gfx/vro_view.h"
#include "items/g_items_stack.h"
#include "items/g_items_use.h"
#include "items/g_items_world.h"
#include "player/g_player.h"
#include "player/g_player_inventory.h"
#include "ui/g_ui.h"
#include "ui/g_ui_core.h"
#include "ui/g_ui_font.h"
#include "ui/g_ui_inventory.h"
#include "ui/g_ui_selection.h"
#include "ui/ui_local.h"
#include "ui/ui_storage_local.h"

namespace {
// Gives the storage panels one way to place, draw and react, with sizes given in panel units that
// ui_scale_x3 turns into pixels. A frame first clears its models with storage_reset_models,
// gathers quads through storage_quad and storage_draw_icon in the shared ui_verts buffer, and
// moves them to a model with storage_flush. Hover calls write into the current client's selection
// record, and both the item hover and storage_operate leave alone the item held on the mouse.
constexpr uint32_t white = 0xFFFFFFFFu;
float u() { return ui_scale_x3; }
// With two views side by side each one gets half the screen width, so 1920 pixels become 960.
int32_t view_width() { return num_views == 2 ? screen_size.x >> 1 : screen_size.x; }
}  // namespace

void storage_text(safestring *out, int32_t string_id) {
  out->length = 0;
  out->text[0] = 0;
  // An id outside the string table, such as -1, leaves the text empty and terminated.
  if (string_id >= 0 && string_id < num_string_definitions) safestring_create_from_id(out, (uint32_t)string_id);
}

// Adding 0.5 before floor rounds to the nearest pixel: 5 units at scale 1.5 are 7.5 and become 8.
int32_t storage_px(float v) { return (int32_t)std::floor(v * ui_scale_x3 + 0.5f); }

button_definition_data storage_button(int32_t window_id, int32_t button_id, int32_t x, int32_t y, int32_t w,
                                      int32_t h) {
  button_definition_data b{};
  b.window_id = window_id;
  b.text_string_id = -1;
  b.popup_string_id = -1;
  b.button_id = button_id;
  b.x = x, b.y = y, b.width = w, b.height = h;
  return b;
}

void storage_add_window(int32_t window_id, float w, float h) {
  const int32_t width = storage_px(w), height = storage_px(h);
  window_definition_data window{window_id, 0, 0, 0, 0, nullptr};
  // Centres the window in the width left over by a 228-unit strip and 4 pixels. With a 1920 view,
  // scale 3 and w = 100 this is (1920 - 300 - 684 - 4) / 2 = 466.
  window.left = (view_width() - width - storage_px(228) - 4) / 2;
  window.right = window.left + width;
  window.bottom = screen_size.y - storage_px(32) - 4;
  window.top = window.bottom - height;
  ui_core_window_add(&window);
}

// Must follow the same layout as storage_add_window, or the picture parts from its click area. It
// rounds once at the end, then shifts by half a pixel, so a window at 466 is drawn from 465.5.
void storage_draw_origin(float w, float h, float *x, float *y) {
  *x = std::round(((float)view_width() - (228.0f * u() + w * u() + 4.0f)) * 0.5f) - 0.5f;
  *y = std::round((float)screen_size.y - 32.0f * u() - h * u() - 4.0f) - 0.5f;
}

void storage_quad(int32_t piece, float x, float y, float w, float h, uint32_t colour) {
  if (!KVT_ASSERT(piece >= 0 && piece < num_ui_pieces)) return;
  ui_add_polys(x, y, x + w, y + h, &ui_uv_boxes[piece], colour);
}

bool storage_flush(uint32_t model, int32_t capacity, const char *assertion) {
  // Checked after the quads were gathered; a batch over capacity is dropped whole, and the count
  // is zeroed so the next batch starts empty.
  if (!KVT_ASSERT_TEXT(num_ui_verts <= capacity, assertion)) {
    num_ui_verts = 0;
    return false;
  }
  // With no model the vertices are discarded, yet the call still returns true.
  if (model != invalid_id && num_ui_verts > 0) vro_model_add_vertices(model, num_ui_verts, ui_verts);
  num_ui_verts = 0;
  return true;
}

void storage_reset_models(uint32_t a, uint32_t b, uint32_t c) {
  // storage_flush appends, so last frame's vertices must go first. Pass invalid_id for a model
  // that is not needed.
  for (uint32_t id : {a, b, c})
    if (id != invalid_id) vro_model_reset_vertices(id);
  num_ui_verts = 0;
}

bool storage_mouse_over_window(uint32_t client, int32_t window_id) {
  const ui_core_data &c = ui_core[client < 4 ? client : 0];
  const int32_t w = c.mouse_over_window;
  // The index is range-checked before the array is read, and an unused slot does not count even if
  // its window_id matches.
  return w >= 0 && w < max_windows && c.ui_windows[w].used && c.ui_windows[w].window_id == window_id;
}

bool storage_has_focus(uint32_t client, const button_definition_data *button) {
  if (!controller_is_active()) return false;
  const button_definition_data *f = ui_core[client < 4 ? client : 0].game_ui_controller_button;
  // Ids are compared instead of addresses, so a copy of the focused button also matches.
  return f && f->button_id == button->button_id;
}

void storage_draw_title(int32_t string_id, float x, float y, float width) {
  safestring text{};
  storage_text(&text, string_id);
  const float w = ui_font_pixel_strlen(&text, ui_scale);
  // width is in panel units while w is already in pixels; only width is scaled.
  ui_font_draw_string(x + (width * u() - w) / 2.0f, y, &text, white, ui_scale, true);
}

void storage_draw_page_line(float x0, float y0, int32_t page, int32_t count) {
  safestring text{};
  storage_text(&text, 1107);
  safestring_concat_int(&text, page);
  safestring more{};
  storage_text(&more, 1108);
  safestring_concat(&text, &more);
  safestring_concat_int(&text, count);
  const float w = ui_font_pixel_strlen(&text, ui_scale);
  // Centres the line in a field 86 units wide that starts 16 units from the panel's left edge. The
  // page number is printed as passed.
  ui_font_draw_string(x0 + 16.0f * u() + (86.0f * u() - w) / 2.0f, y0 + 148.0f * u(), &text, white, ui_scale, true);
}

bool storage_item_shown(uint32_t item, const player_mouse_data &mouse) {
  // A held item vanishes from its slot, unless only half its stack is on the mouse.
  return item != invalid_id && (item != mouse.item_id || mouse.stack_mode == stack_mode_half);
}

int32_t storage_shown_count(uint32_t item, const player_mouse_data &mouse) {
  int32_t n = item_get_stack_count(item);
  // Integer division leaves the larger half in the slot: of 7, 3 are held and 4 shown.
  if (item == mouse.item_id && mouse.stack_mode == stack_mode_half) n -= n / 2;
  return n;
}

void storage_draw_icon(uint32_t item, float x, float y) {
  uint32_t tint = white;
  const box *uvs = item_get_icon_uvs(item, &tint);
  if (uvs) ui_add_polys(x, y, x + 16.0f * u(), y + 16.0f * u(), uvs, white);
}

void storage_draw_item_overlay(uint32_t item, const player_mouse_data &mouse, float x, float y) {
  ui_draw_crystal_slots(item, x, y);
  ui_draw_cooldown(item, x, y, 16.0f * u());
  ui_draw_stack_count(storage_shown_count(item, mouse), true, x + 39.0f * ui_scale, y + 3.0f * ui_scale);
}

void storage_show_inventory() {
  if (ui_inventory_open()) {
    // Toggling would close an open inventory, so its window is removed and set up again instead.
    ui_core_window_remove(inventory_window_id);
    inventory_setup_buttons();
  } else {
    ui_toggle_inventory();
  }
}

void storage_hover(int32_t id, int32_t kind) {
  ui_selection_data &s = selection[ui_client_index()];
  // Kind 0 marks an item, so an equal id of that kind is still a different target.
  if (s.hover_kind == 0 || s.hover_id != id) current_ancient_rank = current_ancient_id = -1;
  s.hover_id = id;
  s.hover_kind = kind;
}

void storage_hover_item(uint32_t item) {
  if (item == invalid_id) return;
  unit *player = player_get_unit();
  if (!KVT_ASSERT_TEXT(player, "player")) return;
  if (player_get_mouse_item(player).item_id == item) return;
  ui_selection_data &s = selection[ui_client_index()];
  if (s.hover_id != (int32_t)item) current_ancient_rank = current_ancient_id = -1;
  s.hover_id = (int32_t)item;
  s.hover_kind = 0;
}

// The result says whether the item was operated; used_up carries what item_operate returned and is
// false on each early return.
bool storage_operate(uint32_t item, bool *used_up) {
  *used_up = false;
  if (item == invalid_id) return false;
  unit *player = player_get_unit();
  if (!KVT_ASSERT_TEXT(player, "player")) return false;
  if (player_get_mouse_item(player).item_id == item || !item_can_operate(item)) return false;
  *used_up = item_operate(item);
  return true;
}
