// Shared place, focus and closing steps of the tall panels.
#include "ui/g_ui_panel_frame.h"

#include <algorithm>
#include <cmath>

#include "core/ec_controller.h"
#include "gfx/vro_view.h"
#include "ui/g_ui.h"
#include "ui/g_ui_altar.h"
#include "ui/g_ui_ancient.h"
#include "ui/g_ui_core.h"
#include "ui/g_ui_inventory.h"
#include "ui/g_ui_level_up.h"
#include "ui/g_ui_map.h"
#include "ui/g_ui_storage.h"
#include "ui/g_ui_survival.h"
#include "ui/g_ui_town.h"
#include "ui/g_ui_vendor.h"
#include "ui/ui_local.h"

namespace {
// Places the tall page panels and runs the steps they share when opening and closing. Sizes are
// held in panel units and multiplied by ui_scale_x3, rounded to whole pixels for windows and
// buttons but left unrounded for drawn pieces. An opening panel closes its rivals, adds its window
// and buttons, then takes the controller focus; a closing one gives the focus back. The focus
// steps work on the ui_core entry of the current client.
constexpr float panel_width = 164.0f, panel_height = 194.0f, panel_top = 40.0f, panel_bottom = 32.0f;
}

int32_t ui_panel_px(float v) { return (int32_t)std::floor(v * ui_scale_x3 + 0.5f); }

// Centres the panel between the top and bottom margins, 8 pixels inside each. At scale 3 in a 1920
// x 1080 view the panel is 492 x 582, giving left 714 and top 120 + 133 + 8 = 261. When the space
// is too short the std::min takes over and holds the bottom edge: at height 720 the top is 34, not
// 81.
void ui_tall_panel_window(int32_t *left, int32_t *top) {
  const int32_t w = ui_panel_px(panel_width), h = ui_panel_px(panel_height);
  const int32_t t = ui_panel_px(panel_top), b = ui_panel_px(panel_bottom);
  const int32_t y = t + (screen_size.y - b - h - t - 16) / 2 + 8;
  *left = (ui_view_width() - w) / 2;
  *top = std::min(y, screen_size.y - b - 8 - h);
}

// Must keep the same formula as ui_tall_panel_window, or the drawn pieces drift away from the
// boxes that take the clicks.
void ui_tall_panel_corner(float *x, float *y) {
  const float s3 = ui_scale_x3, w = panel_width * s3, h = panel_height * s3;
  const float t = panel_top * s3, b = panel_bottom * s3;
  *x = ((float)ui_view_width() - w) / 2.0f;
  *y = std::min(t + ((float)screen_size.y - b - h - t - 16.0f) / 2.0f + 8.0f, (float)screen_size.y - b - 8.0f - h);
}

// mouse_over_window is a slot index into ui_windows, not a window id, so it is range-checked and
// the slot must be in use before its id is read.
int32_t ui_window_under_cursor() {
  const ui_core_data &c = ui_core[ui_client_index()];
  if (c.mouse_over_window < 0 || c.mouse_over_window >= max_windows) return -1;
  if (!c.ui_windows[c.mouse_over_window].used) return -1;
  return c.ui_windows[c.mouse_over_window].window_id;
}

void ui_close_ancient_panel_in_place() {
  if (!panel_open) return;
  ui_core_window_remove(126);
  panel_open = false;
  active_panel_id = -1;
  if (controller_is_active()) controller_set_left_mode(left_mode_rest);
}

// The button should already be added to its window. The cursor moves to it before the mouse
// refresh, so that the refresh works from the new position.
void ui_panel_take_controller_focus(button_definition_data *button) {
  if (!controller_is_active()) return;
  ui_core_data &c = ui_core[ui_client_index()];
  controller_set_left_mode(left_mode_interface_steps);
  if (c.game_ui_controller_button != button) {
    c.game_ui_controller_button = button;
    c.previous_controller_button = button;
  }
  ui_core_button_set_controller_pos_to_controller_button();
  ui_core_refresh_mouse();
}

void ui_panel_release_controller_focus() {
  if (!controller_is_active()) return;
  ui_core_data &c = ui_core[ui_client_index()];
  if (c.game_ui_controller_button) c.game_ui_controller_button = nullptr;
  if (c.previous_controller_button) c.previous_controller_button = nullptr;
  controller_set_left_mode(left_mode_rest);
}

// The record is cleared first, so neighbour links must be set after this call. x and y count from
// the window's corner, not the view's.
void ui_panel_button(button_definition_data *b, int32_t window_id, int32_t button_id, int32_t x, int32_t y,
                     int32_t width, int32_t height, void (*click)(int32_t, bool)) {
  *b = button_definition_data{};
  b->window_id = window_id;
  b->text_string_id = -1;
  b->popup_string_id = -1;
  b->button_id = button_id;
  b->x = x;
  b->y = y;
  b->width = width;
  b->height = height;
  b->on_left_click = click;
}

void ui_close_panels_before_tall_panel() {
  // The inventory has just a toggle here, so without the test a closed inventory would open.
  if (ui_inventory_open()) ui_toggle_inventory();
  level_up_popup_close();
  ui_survival_panel_close();
  ui_close_ancient_panel_in_place();
  ui_collector_close();
  ui_town_close();
  ui_altar_close();
  ui_banker_close();
  ui_vendor_close();
  ui_map_close();
  ui_refrigerator_close();
}

void ui_tall_panel_add_window(int32_t window_id) {
  int32_t left = 0, top = 0;
  ui_tall_panel_window(&left, &top);
  const window_definition_data window{
      window_id, left, top, left + ui_panel_px(panel_width), top + ui_panel_px(panel_height), nullptr};
  ui_core_window_add(&window);
}

void ui_tall_panel_page_buttons(int32_t window_id, button_definition_data *cancel, int32_t cancel_id,
                                void (*cancel_click)(int32_t, bool), button_definition_data *left, int32_t left_id,
                                void (*left_click)(int32_t, bool), button_definition_data *right, int32_t right_id,
                                void (*right_click)(int32_t, bool)) {
  const int32_t w6 = ui_panel_px(6), w9 = ui_panel_px(9);
  ui_panel_button(cancel, window_id, cancel_id, ui_panel_px(156), ui_panel_px(2), w6, w6, cancel_click);
  ui_panel_button(left, window_id, left_id, ui_panel_px(5), ui_panel_px(180), w9, w9, left_click);
  ui_panel_button(right, window_id, right_id, ui_panel_px(150), ui_panel_px(180), w9, w9, right_click);
  // Linked after ui_panel_button, which clears the links. The cancel button gets no neighbours.
  left->neighbour_right = right;
  right->neighbour_left = left;
  ui_core_button_add(cancel);
  ui_core_button_add(left);
  ui_core_button_add(right);
}
