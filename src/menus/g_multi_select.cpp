// Local input assignment (app mode 8).
#include "menus/g_multi_select.h"

#include "core/ec_controller.h"
#include "core/ec_overlay.h"
#include "core/gdi_main.h"
#include "core/kvt_image.h"
#include "generated/kvt_ids.h"
#include "gfx/vro_engine.h"
#include "items/item_defs.h"
#include "menus/g_menu_common.h"
#include "ui/g_ui.h"
#include "ui/g_ui_cursor.h"
#include "ui/g_ui_font.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"

// Lets two players on one machine divide the keyboard and the controller between them before
// character selection. Entering the mode builds a window and four buttons and resets the two input
// kinds. Every frame turns those kinds into button captions, so a click on a player button has
// only to swap the values. Start copies the kinds into the client records and changes mode, while
// Back leaves without writing them. Controller events go to the shared menu handlers through one
// descriptor that points at this screen's focus variables.
KVT_STATE int32_t multi_select_input_p1;
// Holds the other kind from player 1 after entry and after each swap.
KVT_STATE int32_t multi_select_input_p2;
// Indexed by multi_select_place. The neighbour links and the controller descriptor hold addresses
// of these elements, so the array must stay where it is.
KVT_STATE button_definition_data multi_select_buttons[4];
KVT_STATE button_definition_data *multi_select_controller_button;
// Null until the focus has jumped to Back. The return path asserts that it has been set.
KVT_STATE button_definition_data *multi_select_previous_button;
KVT_STATE static window_definition_data multi_select_window;

namespace {

// The order matters: the values index the button array, and loops run over them as a range.
enum multi_select_place : int32_t { place_p1, place_p2, place_start, place_back };

constexpr int32_t keyboard_string = string_id_multi_keyboard;
constexpr int32_t controller_string = string_id_multi_controller;
constexpr int32_t start_string = string_id_multi_start;
constexpr int32_t back_string = string_id_opt_back;
constexpr uint32_t title_string = string_id_multi_title;
constexpr uint32_t hint_string = string_id_multi_hint;
constexpr uint32_t device_heading_string = string_id_multi_device_heading;
constexpr uint32_t player_one_label = 4033;
constexpr uint32_t player_two_label = 4034;
constexpr uint32_t white = 0xFFFFFFFFu;
constexpr uint32_t black = 0xFF000000u;
constexpr uint32_t yellow = 0xFFFFFF00u;
constexpr uint32_t grey_quad = 0xFF404040u;
constexpr uint32_t grey_glyph = 0xFF808080u;

// Holds addresses rather than values, so the shared handlers move this screen's focus by writing
// through it.
constexpr menu_controller_nav multi_select_nav = {&multi_select_controller_button, &multi_select_buttons[place_back],
                                                  &multi_select_previous_button, true};

// Any kind other than keyboard gets the controller caption.
int32_t device_string(int32_t kind) { return kind == multi_select_keyboard ? keyboard_string : controller_string; }

// The scale of the texts and buttons: the text scale on a full-size view, else the small one.
float text_scale() { return ui_scale >= 1.0f ? ui_scale_metrics[1] : ui_scale_metrics[0]; }

void set_button(button_definition_data &b, int32_t id, int32_t text, int32_t x, int32_t y, int32_t w, int32_t h) {
  // Clears callbacks and neighbour links left from an earlier visit, so the caller has to set them
  // again after this call.
  b = button_definition_data{};
  b.window_id = multi_select_window_id;
  b.text_string_id = text;
  b.popup_string_id = -1;
  b.button_id = id;
  b.x = x;
  b.y = y;
  b.width = w;
  b.height = h;
  b.on_navigate = multi_select_button_navigate;
}

// Centres each row as a label column of half a button width, a gap and the button. With both
// scales at 1 and a 1280 by 720 view, bw is 256, bh 16 and g 32. The row is 416 wide and starts at
// 432, so the buttons start at x1 = 592. The device rows lie at y 328 and 376, and Start at 472.
void multi_select_create_buttons() {
  const float s = menu_text_scale();
  const int32_t W = menu_view_width(), H = menu_view_height();
  const int32_t bw = menu_round(256.0f * s), bh = menu_round(16.0f * s), g = menu_round(32.0f * ui_scale);
  const int32_t y1 = (H - 2 * bh - g) / 2, x1 = g + bw / 2 + (W - g - 3 * (bw / 2)) / 2;
  button_definition_data *b = multi_select_buttons;
  set_button(b[place_p1], multi_select_p1_id, keyboard_string, x1, y1, bw, bh);
  set_button(b[place_p2], multi_select_p2_id, controller_string, x1, y1 + bh + g, bw, bh);
  set_button(b[place_start], multi_select_start_id, start_string, (W - (bw / 2 + bw)) / 2, y1 + 3 * (bh + g),
             bw / 2 + bw, bh);
  set_button(b[place_back], multi_select_back_id, back_string, 32, H - 96 - menu_round(16.0f * s),
             menu_round(80.0f * s), menu_round(16.0f * s));
  // Either mouse button swaps the devices, but Start and Back answer to the left one only.
  b[place_p1].on_left_click = b[place_p1].on_right_click = multi_select_toggle_option;
  b[place_p2].on_left_click = b[place_p2].on_right_click = multi_select_toggle_option;
  b[place_start].on_left_click = multi_select_do_start;
  b[place_back].on_left_click = multi_select_do_back;
  // Replaces the handler from set_button, because from Back the focus must return to the kept
  // button.
  b[place_back].on_navigate = multi_select_controller_back_to_buttons;
  // Links the two devices and Start as a vertical chain. Back is not in it and is reached through
  // the navigation callbacks instead.
  b[place_p1].neighbour_down = &b[place_p2];
  b[place_p2].neighbour_up = &b[place_p1];
  b[place_p2].neighbour_down = &b[place_start];
  b[place_start].neighbour_up = &b[place_p2];
  for (int32_t i = 0; i < 4; i++) ui_core_button_add(&b[i]);
}

// Repeats the row geometry of multi_select_create_buttons in floats, so a layout change has to be
// made in both. With scales of 1 and a 1280 by 720 view, the labels start from column c = 432 on
// rows a = 328 and 376.
void multi_select_draw_text() {
  const float t = text_scale(), u = ui_scale;
  const float W = (float)menu_view_width(), H = (float)menu_view_height();
  const float d = 32.0f * u + 16.0f * t, a = (H - (2.0f * 16.0f * t + 32.0f * u)) / 2.0f;
  const float f = 128.0f * t, c = (W - (3.0f * f + 32.0f * u)) / 2.0f;
  // Puts the title four rows above the first device row, but never higher than one row from the
  // top. At scales of 1, a height of 720 gives 136, while a height of 400 would give -24 and is
  // raised to 48.
  const float y0 = a - 4.0f * d > d ? a - 4.0f * d : d;
  menu_draw_string_id((W - menu_string_id_width(title_string, t)) / 2.0f, y0, title_string, white, t);
  menu_draw_string_id((W - menu_string_id_width(hint_string, t)) / 2.0f, y0 + d, hint_string, yellow, t);
  // Centres the heading over the device buttons, not over the view.
  const float heading_x = 32.0f * u + c + f + (2.0f * f - menu_string_id_width(device_heading_string, t)) / 2.0f;
  menu_draw_string_id(heading_x, a - d, device_heading_string, yellow, t);
  const float label_x = c + (f - menu_string_id_width(player_one_label, t)) / 2.0f;
  menu_draw_string_id(label_x, a, player_one_label, white, t);
  // Reuses the x computed from the first label's width, so both labels share a left edge.
  menu_draw_string_id(label_x, a + d, player_two_label, white, t);
}

// Any nonzero state draws a white quad under a black caption. An idle button has no quad, except
// Back while a controller is active, which gets a grey one. Glyphs appear only with an active
// controller.
void multi_select_draw_button(int32_t state, const button_definition_data *button, float scale, bool centred) {
  const float bx = (float)button->x, by = (float)button->y, w = (float)button->width, h = (float)button->height;
  const uint32_t text = (uint32_t)button->text_string_id;
  const float caption_x = centred ? bx + (w - menu_string_id_width(text, scale)) / 2.0f : bx;
  // A caption that is not centred starts at the button's own x, so the quad begins 8 units earlier
  // to leave a margin.
  const float left = centred ? bx : caption_x - 8.0f;
  const bool is_back = button == &multi_select_buttons[place_back], pad = controller_is_active();
  const safestring *glyph = is_back ? &controller_back_glyph : &controller_accept_glyph;
  if (state != 0) {
    menu_add_quad(left, by - 2.0f, left + w + 2.0f, by + h + 2.0f, white);
    if (pad) ui_font_draw_string(left + w + 6.0f, by - scale, glyph, white, scale, true);
  } else if (pad && is_back) {
    menu_add_quad(left, by - 2.0f, left + w + 2.0f, by + h + 2.0f, grey_quad);
    ui_font_draw_string(left + w + 6.0f, by - scale, glyph, grey_glyph, scale, true);
  }
  menu_draw_string_id(caption_x, by, text, state != 0 ? black : white, scale);
}

void draw_multi_select_buttons() {
  // Done every frame, so the captions follow the kinds whether a click, a script or the entry code
  // changed them.
  multi_select_buttons[place_p1].text_string_id = device_string(multi_select_input_p1);
  multi_select_buttons[place_p2].text_string_id = device_string(multi_select_input_p2);
  menu_highlight_begin();
  for (int32_t i = 0; i < 4; i++) {
    const button_definition_data *b = &multi_select_buttons[i];
    multi_select_draw_button(ui_core_get_button_state(b), b, text_scale(), i != place_back);
  }
  menu_highlight_end();
}

}  // namespace

void g_multi_select_image_init() {
  // Gives the kinds valid values from start-up, so a script may call multi_select_do_start without
  // opening the screen.
  multi_select_input_p1 = multi_select_keyboard;
  multi_select_input_p2 = multi_select_controller;
  app_mode_data &m = app_mode_table[appmode_local_input];
  m.enter = appmode_multi_select_init;
  m.exit = appmode_multi_select_exit;
  m.frame = appmode_multi_select_frame;
  m.mouse_move = appmode_menu_mousemove;
  m.left_button = appmode_menu_lbutton;
  m.right_button = appmode_menu_rbutton;
  m.controller_axis = appmode_multi_select_controller_axis;
  m.controller_button = appmode_multi_select_controller_button;
}

void appmode_multi_select_init() {
  ui_core_init();
  ui_font_init();
  ui_cursor_init();
  menu_common_gfx_init();
  if (controller_is_active()) controller_set_left_mode(3);
  multi_select_window =
      window_definition_data{multi_select_window_id, 0, 0, menu_view_width(), menu_view_height(), nullptr};
  // The window goes in before the buttons that carry its id.
  ui_core_window_add(&multi_select_window);
  multi_select_create_buttons();
  // The focus must be set before the controller position is taken from it below.
  multi_select_controller_button = &multi_select_buttons[place_p1];
  multi_select_previous_button = nullptr;
  if (controller_is_active()) ui_core_button_set_controller_pos(multi_select_controller_button);
  ui_core_refresh_mouse();
  // Each entry starts from the default split, so an earlier swap is not remembered.
  multi_select_input_p1 = multi_select_keyboard;
  multi_select_input_p2 = multi_select_controller;
}

void appmode_multi_select_exit() {
  // Must come before ui_core_free, while the button list still exists.
  for (int32_t i = place_p1; i <= place_start; i++) ui_core_button_remove(&multi_select_buttons[i]);
  ui_cursor_free();
  ui_font_free();
  ui_core_free();
  menu_common_gfx_free();
}

// Text has to be added between ui_font_reset and ui_font_draw, so the overlay is drawn before the
// font is. The render call closes the frame.
void appmode_multi_select_frame() {
  menu_frame_step();
  ui_font_reset();
  menu_common_draw_background(true);
  multi_select_draw_text();
  draw_multi_select_buttons();
  debug_draw_overlay();
  ui_font_draw();
  ui_cursor_draw();
  vro_menu_render(menu_clear_colour);
}

void appmode_multi_select_controller_axis(int axis, int value) {
  menu_nav_controller_axis(&multi_select_nav, axis, value);
}
void appmode_multi_select_controller_button(bool pressed, int sdl_button) {
  menu_nav_controller_button(&multi_select_nav, pressed, sdl_button);
}

// Ignores which button was clicked. Only player 1's kind is tested and both are written, so even
// two equal kinds end up different: 1 and 1 become 2 and 1.
void multi_select_toggle_option(int32_t, bool) {
  const bool first_has_keyboard = multi_select_input_p1 == multi_select_keyboard;
  multi_select_input_p1 = first_has_keyboard ? multi_select_controller : multi_select_keyboard;
  multi_select_input_p2 = first_has_keyboard ? multi_select_keyboard : multi_select_controller;
}

void multi_select_do_start(int32_t, bool) {
  num_local_players = 1;
  // Character selection opens for player 1 of 2.
  game_globals.menu_player_count = 1;
  game_globals.menu_total_players = 2;
  num_views = 1;
  for (int32_t i = 0; i < num_local_players; i++) load_character[i] = false;
  // The kinds are stored before the mode change, since leaving the screen does not save them.
  client[0].client_kind = multi_select_input_p1;
  client[1].client_kind = multi_select_input_p2;
  set_app_mode(appmode_char_select);
}

void multi_select_do_back(int32_t, bool) { set_app_mode(appmode_main_menu); }

button_definition_data *multi_select_button_navigate(button_definition_data *button, int32_t direction) {
  return menu_navigate_to_back(&multi_select_nav, button, direction);
}

// Ignores the button passed in, because the target is the one kept in
// multi_select_previous_button.
button_definition_data *multi_select_controller_back_to_buttons(button_definition_data *, int32_t direction) {
  return menu_navigate_back_to_previous(&multi_select_nav, direction, "multi_select_previous_button != NULL");
}
