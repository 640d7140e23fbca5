// Popups: the shared line builder, each client's committed popup and its framed drawing; the item
// carried on the cursor.
#include "ui/g_ui_popup.h"

#include <cmath>

#include "core/ec_assert.h"
#include "core/ec_controller.h"
#include "core/ec_cursor.h"
#include "core/kvt_image.h"
#include "gfx/vro_model.h"
#include "gfx/vro_view.h"
#include "items/g_items.h"
#include "items/g_items_stack.h"
#include "items/g_items_world.h"
#include "player/g_player.h"
#include "player/player_defs.h"
#include "ui/g_ui.h"
#include "ui/g_ui_core.h"
#include "ui/g_ui_font.h"
#include "ui/g_ui_inventory.h"
#include "ui/ui_local.h"
#include "units/g_units.h"

// Turns lines of text into a framed popup for each client and draws the item held on the cursor.
// Builders append to one shared list, ui_set_popup copies that list into the current client's
// buffer, and ui_popup_draw measures and draws the copy each frame. Because the builder is shared,
// a popup has to be filled and committed before another is begun. Both drawing functions gather
// polygons in the shared ui vertex list, so each sets num_ui_verts to 0 before adding its own.
KVT_STATE popup_line_data popup_lines[max_popup_lines];
KVT_STATE int32_t num_popup_lines;
KVT_STATE popup_buffer_data popup_buffers[4];
KVT_STATE uint32_t popup_model;
KVT_STATE uint32_t mouse_item_model;

namespace {

constexpr int32_t first_frame_piece = 21, separator_piece = 155, bottom_band_piece = 177;
constexpr float line_step = 19.0f, border = 8.0f;
constexpr wchar16 combination_icon = 158;
constexpr uint32_t colour_white = 0xFFFFFFFFu;
constexpr int32_t hotbar_window = 110, crafting_window = 119;

// Rounds to the nearest whole pixel and then adds a half: 100.3 becomes 100.5 and 100.6 becomes
// 101.5.
float round_half(float v) { return std::floor(v + 0.5f) + 0.5f; }

bool is_separator(const safestring &text) { return text.length == 1 && text.text[0] == (wchar16)'_'; }

// The next builder line, null (refused) when the builder is full.
popup_line_data *next_line() {
  // The slot counts as used from here on and still holds the contents of an earlier popup, so the
  // caller has to fill in its text, colour and width.
  if (!KVT_ASSERT(num_popup_lines >= 0 && num_popup_lines < max_popup_lines)) return nullptr;
  return &popup_lines[num_popup_lines++];
}

void key_hint(int32_t key_text, int32_t key, bool apostrophe, int32_t controller_text, int32_t button, uint32_t colour,
              bool combination) {
  popup_line_data *line = next_line();
  if (!line) return;
  line->popup_line_colour = colour;
  line->popup_line_width = 0.0f;
  if (controller_is_active()) {
    safestring_create_from_id(&line->text, (uint32_t)controller_text);
    // Without a button the line is still added, with the text alone.
    if (button == -1) return;
    const wchar16 glyph = (wchar16)get_ps_special_char(button);
    // For a combination this reads icon 158, "+", glyph; otherwise the single glyph below is
    // appended instead.
    const wchar16 tail[4] = {combination ? combination_icon : glyph, (wchar16)'+', glyph, 0};
    const wchar16 single[2] = {glyph, 0};
    safestring_concat_str(&line->text, combination ? tail : single);
  } else {
    safestring_create_from_id(&line->text, (uint32_t)key_text);
    if (key != -1) safestring_concat_key(&line->text, key, apostrophe);
  }
}

void draw_frame(const float xs[4], const float ys[4]) {
  // The nine frame pieces follow each other row by row from 21, so row 1, column 2 is piece 21 + 3
  // + 2 = 26. Corners keep their size while the edges and the middle stretch.
  for (int row = 0; row < 3; row++)
    for (int col = 0; col < 3; col++)
      ui_add_polys(xs[col], ys[row], xs[col + 1], ys[row + 1], &ui_uv_boxes[first_frame_piece + row * 3 + col],
                   colour_white);
}

// The popup's top-left corner before rounding.
void place_popup(const popup_buffer_data &p, float w, float h, float *x, float *y) {
  const float view_width = (float)ui_view_width(), view_height = (float)screen_size.y;
  if (p.popup_follow_cursor) {
    const ivector2d at = cursor_positions[ui_client_index()];
    const float cx = (float)at.x, cy = (float)at.y;
    *x = cx + w < view_width ? cx + 4.0f : view_width - w - 1.0f;
    // The popup hangs below the cursor if it fits, else it goes above with a gap of 4, but not
    // higher than 4 from the top. In a view 1080 high, a popup of 300 at cursor y 900 would end at
    // 1200, so its top becomes 900 - 300 - 4 = 596.
    if (view_height > cy + h) {
      *y = cy;
      *x += 4.0f;
    } else {
      *y = std::fmax(cy - h - 4.0f, 4.0f);
    }
    return;
  }
  *x = view_width - w - 16.0f;
  *y = view_height - h - 16.0f - (float)ui_pixel_boxes[bottom_band_piece].height * ui_scale_x3;
}

}  // namespace

void ui_popup_init() {
  vro_model_safe_new(&popup_model, ui_gfx.ui_popup_material, max_popup_vertices);
  for (popup_buffer_data &p : popup_buffers) {
    p.popup_active = p.popup_follow_cursor = p.popup_centred = 0;
    // The old texts stay in the buffer; a count of 0 keeps the drawing from reading them.
    p.num_lines = 0;
  }
}

void ui_set_popup(bool follow_cursor, bool centred) {
  // The result is not used, so an empty builder still commits: the popup becomes active with no
  // lines and draws as a bare frame.
  KVT_ASSERT(num_popup_lines > 0);
  int32_t n = num_popup_lines < 0 ? 0 : num_popup_lines;
  if (!KVT_ASSERT(n <= max_popup_lines)) n = max_popup_lines;
  popup_buffer_data &p = popup_buffers[ui_client_index()];
  for (int32_t i = 0; i < n; i++) p.lines[i] = popup_lines[i];
  p.num_lines = n;
  p.popup_active = 1;
  p.popup_follow_cursor = follow_cursor ? 1 : 0;
  p.popup_centred = centred ? 1 : 0;
}

// The builder is common to the clients, so lines another client has not yet committed are lost
// too; popups already committed by other clients stay.
void ui_clear_popup() {
  num_popup_lines = 0;
  popup_buffer_data &p = popup_buffers[ui_client_index()];
  p.popup_active = p.popup_follow_cursor = p.popup_centred = 0;
  p.num_lines = 0;
}

bool popup_add_line(const safestring *text, uint32_t colour) {
  // A null text is turned down before a slot is taken, so the count does not change.
  if (!KVT_ASSERT_TEXT(text, "string")) return false;
  popup_line_data *line = next_line();
  if (!line) return false;
  safestring_copy(&line->text, text);
  line->popup_line_colour = colour;
  line->popup_line_width = 0.0f;
  return true;
}

void popup_add_key_hint(int32_t key_text, int32_t key, bool apostrophe, int32_t controller_text, int32_t button,
                        uint32_t colour) {
  key_hint(key_text, key, apostrophe, controller_text, button, colour, false);
}

// Despite the name this starts a new line rather than extending the last one. The combination flag
// matters with a controller; the keyboard form is the same as in popup_add_key_hint.
void popup_concat_key_hint(int32_t key_text, int32_t key, bool apostrophe, int32_t controller_text, int32_t button,
                           uint32_t colour) {
  key_hint(key_text, key, apostrophe, controller_text, button, colour, true);
}

void ui_popup_draw() {
  // The reset comes before the test for an active popup, so a popup that was just cleared does not
  // leave last frame's polygons in the model.
  if (popup_model != invalid_id) vro_model_reset_vertices(popup_model);
  num_ui_verts = 0;
  popup_buffer_data &p = popup_buffers[ui_client_index()];
  if (!p.popup_active) return;
  const float t = ui_scale_metrics[3], f = ui_scale_metrics[2];
  const int32_t n = p.num_lines < 0 ? 0 : (p.num_lines > max_popup_lines ? max_popup_lines : p.num_lines);
  float widest = 0.0f;
  // Widths are measured at drawing time because they depend on the current text scale.
  for (int32_t i = 0; i < n; i++) {
    p.lines[i].popup_line_width = ui_font_pixel_strlen(&p.lines[i].text, t);
    if (p.lines[i].popup_line_width > widest) widest = p.lines[i].popup_line_width;
  }
  // h serves the placing alone and is larger than the drawn frame: with both scales 1 and three
  // lines it is 5 * 19 = 95, while the frame is 16 + 57 = 73 high.
  const float w = widest + 2.0f * border * f, h = (float)(n + 2) * line_step * t;
  float x, y;
  place_popup(p, w, h, &x, &y);
  x = round_half(x);
  y = round_half(y);
  const float xs[4] = {x, x + border * f, x + border * f + widest, x + 2.0f * border * f + widest};
  const float ys[4] = {y, y + border * f, y + border * f + (float)n * line_step * t,
                       y + 2.0f * border * f + (float)n * line_step * t};
  draw_frame(xs, ys);
  float line_y = y;
  for (int32_t i = 0; i < n; i++) {
    const popup_line_data &line = p.lines[i];
    // Advanced before the separator test, so a separator takes up a full line. At scale 1 the
    // lines fall at y + 19, y + 38 and y + 57.
    line_y += line_step * t;
    if (is_separator(line.text)) {
      ui_add_polys(xs[1], line_y + 3.0f * f, xs[2], line_y + 4.0f * f, &ui_uv_boxes[separator_piece],
                   line.popup_line_colour);
      continue;
    }
    const float shift = p.popup_centred ? (widest - line.popup_line_width) * 0.5f : 0.0f;
    ui_font_draw_string(x + border * f + shift, line_y, &line.text, line.popup_line_colour, t, false);
  }
  ui_copy_verts_to_model(popup_model, max_popup_vertices, "num_ui_verts <= max_popup_vertices");
}

void ui_mouse_item_draw() {
  if (mouse_item_model != invalid_id) vro_model_reset_vertices(mouse_item_model);
  num_ui_verts = 0;
  unit *player = player_get_unit();
  if (!KVT_ASSERT_TEXT(player, "player")) return;
  const pcd_data *pcd = player_get_pcd(player);
  if (!pcd || pcd->mouse_item_id == invalid_id) return;
  // With this flag set the item shows while the inventory is open or the cursor is over the hotbar
  // or crafting window; without it the item shows anywhere.
  if (pcd->mouse_item_active) {
    const int32_t over = ui_core[ui_client_index()].mouse_over_window;
    const int32_t window = over >= 0 ? ui_core[ui_client_index()].ui_windows[over].window_id : -1;
    if (!ui_inventory_open() && window != hotbar_window && window != crafting_window) return;
  }
  uint32_t tint = colour_white;
  const box *uvs = item_get_icon_uvs(pcd->mouse_item_id, &tint);
  if (!uvs) return;
  const ivector2d at = cursor_positions[ui_client_index()];
  const float s = 32.0f * ui_scale, x0 = (float)at.x - s / 2.0f, y0 = (float)at.y - s / 2.0f;
  ui_add_polys(x0, y0, x0 + s, y0 + s, uvs, colour_white);
  ui_copy_verts_to_model(mouse_item_model, max_mouse_item_vertices, "num_ui_verts <= max_mouse_item_vertices");
  // The icon is already in the model at this point, so an item that can't be found loses just its
  // count.
  const unit *item = unit_from_id(pcd->mouse_item_id);
  const item_custom_data *icd = item ? item_get_custom_data(item) : nullptr;
  if (!icd) return;
  int32_t count = icd->stack_count;
  // Whole-number halving: a stack of 5 shows 2, and a stack of 3 gives 1, which is below 2 and
  // shows no number.
  if (pcd->mouse_item_stack_mode == stack_mode_half) count /= 2;
  if (count >= 2) ui_draw_stack_count(count, false, x0 + 22.0f * ui_scale, y0);
}
