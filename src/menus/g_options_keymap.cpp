// Key map page of the options menu: the option-number table of the key fields, the rows of the
// page, binding and unbinding keys, scrolling, the checks before a save and the drawing.
#include <cmath>
#include <cstddef>

#include "core/ec_assert.h"
#include "core/ec_controller.h"
#include "core/ec_strings.h"
#include "core/kvt_image.h"
#include "generated/kvt_ids.h"
#include "gfx/vro_view.h"
#include "menus/g_options_menu.h"
#include "menus/g_options_menu_local.h"
#include "sound/ec_fmod.h"
#include "ui/g_ui_font.h"

// Lets the player bind keys in a scrolling list of rows. options_keymap_rows gives the kind, label
// and option numbers of a row, and an option number leads through a table of field offsets to a
// key in options_edit_config. A left click stores the option in options_keymap_waiting, and the
// next key press is bound by options_keymap_take_key. Buttons exist for the visible rows only, so
// a scroll removes and rebuilds them, and the drawing repeats the layout sums of the setup. Before
// a save the rows are checked for missing keys and a changed controller switch is carried out.
KVT_STATE int32_t options_keymap_scroll;
// Option number that the next key press is bound to, or -1 when none is waiting. As 0 is not the
// idle value, the image init and the mode's entry both set it.
KVT_STATE int32_t options_keymap_waiting;
// Game steps for which the warning is still shown: set by a failed check, counted down in
// appmode_options_frame.
KVT_STATE int32_t options_keymap_warning;
// Entries in use at the front of options_keymap_buttons. add_keymap_button appends at this index,
// so it must be back at 0 before the rows are set up again.
KVT_STATE int32_t options_keymap_button_count;
// The ui core, the controller focus and the neighbour links are given pointers into this array, so
// a button has to be removed from the ui core before its slot is reused.
KVT_STATE button_definition_data options_keymap_buttons[max_keymap_buttons];
KVT_STATE bar_definition_data options_keymap_bar;

namespace {

// A button id is row * 256 plus one of these two characters. Row 14, the first hotbar row,
// therefore has the ids 3634 and 3635.
constexpr int32_t keymap_column_first = '2';
constexpr int32_t keymap_column_second = '3';
constexpr int32_t string_waiting_for_key = string_id_key_waiting;
constexpr int32_t string_unassigned = string_id_key_none;
constexpr int32_t string_missing_key = string_id_key_missing;
constexpr int32_t string_keymap_warning = string_id_key_warning;
constexpr uint32_t colour_white = 0xFFFFFFFFu;
constexpr uint32_t colour_black = 0xFF000000u;
constexpr uint32_t colour_yellow = 0xFFFFFF00u;
constexpr uint32_t colour_red = 0xFFFF0000u;
constexpr uint32_t colour_dark_grey = 0xFF404040u;

// options_value_field reads the bytes at this offset as an int32_t, so the members listed below
// have to be 32-bit integers.
#define KEY_FIELD(name) (int32_t) offsetof(config_data, name)
// Field offsets of options 1..49 (index n - 1).
// clang-format off
const int32_t option_field_offsets[num_option_values] = {
    KEY_FIELD(key_move_left), KEY_FIELD(key_move_right), KEY_FIELD(key_move_up), KEY_FIELD(key_crouch),
    KEY_FIELD(key_jump), KEY_FIELD(key_interact), KEY_FIELD(key_recharge), KEY_FIELD(key_sleep),
    KEY_FIELD(key_shift),
    KEY_FIELD(key_hotbar_1), KEY_FIELD(key_hotbar_alt_1), KEY_FIELD(key_hotbar_2), KEY_FIELD(key_hotbar_alt_2),
    KEY_FIELD(key_hotbar_3), KEY_FIELD(key_hotbar_alt_3), KEY_FIELD(key_hotbar_4), KEY_FIELD(key_hotbar_alt_4),
    KEY_FIELD(key_hotbar_5), KEY_FIELD(key_hotbar_alt_5), KEY_FIELD(key_hotbar_6), KEY_FIELD(key_hotbar_alt_6),
    KEY_FIELD(key_hotbar_7), KEY_FIELD(key_hotbar_alt_7), KEY_FIELD(key_hotbar_8), KEY_FIELD(key_hotbar_alt_8),
    KEY_FIELD(key_hotbar_9), KEY_FIELD(key_hotbar_alt_9), KEY_FIELD(key_hotbar_10), KEY_FIELD(key_hotbar_alt_10),
    KEY_FIELD(key_hotbar_11), KEY_FIELD(key_hotbar_alt_11), KEY_FIELD(key_hotbar_12), KEY_FIELD(key_hotbar_alt_12),
    KEY_FIELD(key_inventory), KEY_FIELD(key_inventory_alt), KEY_FIELD(key_crafting), KEY_FIELD(key_crafting_alt),
    KEY_FIELD(key_minimap), KEY_FIELD(key_minimap_alt), KEY_FIELD(key_minimap_up), KEY_FIELD(key_minimap_down),
    KEY_FIELD(key_survival),
    KEY_FIELD(key_story_log), KEY_FIELD(key_achievement_panel), KEY_FIELD(key_directional_dig), KEY_FIELD(key_enter),
    KEY_FIELD(key_escape), KEY_FIELD(key_recall), KEY_FIELD(key_quest_log),
};
// clang-format on
#undef KEY_FIELD

// Options that a newly bound key is taken from: 1-8 and 10-44.
bool option_gives_up_shared_key(int32_t n) { return (n >= 1 && n <= 8) || (n >= 10 && n <= 44); }

// Both column codes are below 256, so the division drops them: 3635 / 256 gives 14.
int32_t row_of_button(int32_t id) { return id / 256; }
bool button_is_second_column(int32_t id) { return (id & 0xFF) == keymap_column_second; }

// Answers -1 for a row outside the table. Headings, blank rows and the second column of a one-key
// row give -1 too, because the table holds it there.
int32_t option_of_button(int32_t id) {
  int32_t row = row_of_button(id);
  if (row < 0 || row >= num_keymap_rows) return -1;
  const keymap_row &r = options_keymap_rows[row];
  return button_is_second_column(id) ? r.second_option : r.first_option;
}

// Whether the row shows a key at all (the red "missing" text).
bool row_has_no_key(const keymap_row &r) {
  if (r.kind == keymap_row_one_key) return options_get_value(r.first_option) == 0;
  // One bound key is enough for a two-key row; it counts as missing when both are 0.
  if (r.kind == keymap_row_two_keys)
    return options_get_value(r.first_option) == 0 && options_get_value(r.second_option) == 0;
  // Headings, blank rows and the controller switch need no key and so never count as missing.
  return false;
}

}  // namespace

// clang-format off
#define HOTBAR_ROW(n) {keymap_row_two_keys, 1794 + (n), 10 + 2 * (n), 11 + 2 * (n)}
// Table order is screen order, and the index becomes part of the button ids. The keymap_row_end
// entry stops the loops that set up, draw and check the rows, so it has to stay last.
// HOTBAR_ROW(0) is label 1794 with the options 10 and 11, HOTBAR_ROW(11) is label 1805 with 32 and
// 33.
const keymap_row options_keymap_rows[num_keymap_rows] = {
    {keymap_row_heading, 1969, -1, -1},           {keymap_row_controller_switch, 1970, -1, -1},
    {keymap_row_blank, -1, -1, -1},               {keymap_row_heading, 1784, -1, -1},
    {keymap_row_one_key, 1785, 1, -1},            {keymap_row_one_key, 1786, 2, -1},
    {keymap_row_one_key, 1787, 4, -1},            {keymap_row_one_key, 1788, 5, -1},
    {keymap_row_one_key, 1789, 6, -1},            {keymap_row_one_key, 1790, 7, -1},
    {keymap_row_one_key, 1791, 8, -1},            {keymap_row_one_key, 1792, 9, -1},
    {keymap_row_blank, -1, -1, -1},               {keymap_row_heading, 1793, -1, -1},
    HOTBAR_ROW(0), HOTBAR_ROW(1), HOTBAR_ROW(2), HOTBAR_ROW(3), HOTBAR_ROW(4),  HOTBAR_ROW(5),
    HOTBAR_ROW(6), HOTBAR_ROW(7), HOTBAR_ROW(8), HOTBAR_ROW(9), HOTBAR_ROW(10), HOTBAR_ROW(11),
    {keymap_row_blank, -1, -1, -1},               {keymap_row_heading, 1806, -1, -1},
    {keymap_row_two_keys, 1807, 38, 39},          {keymap_row_one_key, 1808, 40, -1},
    {keymap_row_one_key, 1809, 41, -1},           {keymap_row_two_keys, 1810, 34, 35},
    {keymap_row_two_keys, 1811, 36, 37},          {keymap_row_one_key, 1812, 42, -1},
    {keymap_row_one_key, 3230, 43, -1},           {keymap_row_one_key, 3823, 44, -1},
    {keymap_row_one_key, 3271, 45, -1},           {keymap_row_one_key, 1813, 48, -1},
    {keymap_row_one_key, 3831, 49, -1},           {keymap_row_one_key, 1814, 46, -1},
    {keymap_row_one_key, 1815, 47, -1},           {keymap_row_end, -1, -1, -1},
};
#undef HOTBAR_ROW
// clang-format on

int32_t *options_value_field(config_data *record, int32_t n) {
  // Options count from 1 and the offset table from 0. The -1 of rows without an option ends here
  // as a null pointer.
  if (!record || n < 1 || n > num_option_values) return nullptr;
  return (int32_t *)((uint8_t *)record + option_field_offsets[n - 1]);
}

// 0 stands for no key bound, and a number outside the table reads the same way.
int32_t options_get_value(int32_t n) {
  int32_t *field = options_value_field(&options_edit_config, n);
  return field ? *field : 0;
}

// Answers the value stored, or 0 when the number is out of range and nothing was written.
int32_t options_set_value(int32_t n, int32_t value) {
  int32_t *field = options_value_field(&options_edit_config, n);
  if (!field) return 0;
  *field = value;
  return value;
}

// Clears the key from the options that give up a shared key. Option 9 and the options 45 to 49 are
// passed over, so such an option can hold the same key as another one.
void options_unassign_key(int32_t key) {
  for (int32_t n = 1; n <= num_option_values; n++)
    if (option_gives_up_shared_key(n) && options_get_value(n) == key) options_set_value(n, 0);
}

bool check_keymap_index_assigned(int32_t keymap_index) {
  // An index outside the table counts as assigned.
  if (keymap_index < 0 || keymap_index >= num_keymap_rows) return true;
  return !row_has_no_key(options_keymap_rows[keymap_index]);
}

// Answers true when the key went into a binding, which tells appmode_options_keydown to do nothing
// else with it.
bool options_keymap_take_key(int32_t key) {
  if (options_keymap_waiting == -1) return false;
  // Must come before the set: afterwards it would find the new binding too and clear it again, for
  // an option that gives up shared keys.
  options_unassign_key(key);
  options_set_value(options_keymap_waiting, key);
  options_keymap_waiting = -1;
  return true;
}

void options_keymap_left_click(int32_t id, bool) {
  int32_t option = option_of_button(id);
  if (!KVT_ASSERT(option != -1)) return;
  // Changes no binding yet; the old key stays until a new one is pressed. Clicking another key
  // button moves the wait to that option.
  options_keymap_waiting = option;
}

void options_keymap_right_click(int32_t id, bool) {
  int32_t option = option_of_button(id);
  if (!KVT_ASSERT(option != -1)) return;
  // Ends a wait for whichever option it was, so the next key press does not bind anything.
  options_keymap_waiting = -1;
  options_set_value(option, 0);
}

// Flips the switch in the edit copy only. The controller is opened or closed by
// options_keymap_apply_controller_switch when the page is saved.
void options_controls_toggle_left_click(int32_t id, bool) {
  if (!KVT_ASSERT_TEXT(id == options_toggle_id, "id == options_toggle_id")) return;
  options_edit_config.gamepad = !options_edit_config.gamepad;
  if (!options_edit_config.gamepad) {
    options_edit_config.xbox_input = 2;
  } else {
    options_edit_config.xbox_input = 1;
    // The switch sits in row 1, so it is the first button at scroll 0 or 1 and has no button
    // further down. The focus moves to it only when it is there.
    if (options_keymap_button_count > 0 && options_keymap_buttons[0].button_id == options_toggle_id) {
      options_controller_button = &options_keymap_buttons[0];
      ui_core_button_set_controller_pos(options_controller_button);
    }
  }
  ui_core_refresh_mouse();
}

// The count must still cover the registered buttons when this runs. Set to 0 beforehand, it would
// leave them in the ui core while their slots are filled anew.
void options_remove_keymap_buttons() {
  for (int32_t i = 0; i < options_keymap_button_count; i++) ui_core_button_remove(&options_keymap_buttons[i]);
  options_keymap_button_count = 0;
}

// Limits the position to 0 up to options_keymap_max_scroll, so callers may pass one step too far.
// The buttons are rebuilt even when the position stays the same.
void options_keymap_set_scroll(int32_t scroll) {
  if (scroll < 0) scroll = 0;
  if (scroll > options_keymap_max_scroll) scroll = options_keymap_max_scroll;
  options_remove_keymap_buttons();
  options_keymap_scroll = scroll;
  options_setup_keymap_buttons();
}

namespace {

// Takes the next free slot, fills it and registers it with the ui core. Answers null when the
// array is full, and then nothing is added.
button_definition_data *add_keymap_button(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height) {
  if (!KVT_ASSERT(options_keymap_button_count < max_keymap_buttons)) return nullptr;
  button_definition_data *b = &options_keymap_buttons[options_keymap_button_count++];
  *b = button_definition_data{};
  b->window_id = options_window_id;
  b->text_string_id = -1;
  b->popup_string_id = -1;
  b->button_id = id;
  b->x = x;
  b->y = y;
  b->width = width;
  b->height = height;
  // The switch has no key that could be cleared, so it gets no right click handler.
  if (id == options_toggle_id) {
    b->on_left_click = options_controls_toggle_left_click;
  } else {
    b->on_left_click = options_keymap_left_click;
    b->on_right_click = options_keymap_right_click;
  }
  ui_core_button_add(b);
  return b;
}

}  // namespace

void options_setup_keymap_buttons() {
  options_layout l = options_get_layout();
  // Room for seven rows and the six gaps between them. With both scales at 1 the band is 304 high
  // and the pitch 48: the seventh row starts at 288 and is shown, an eighth would start at 336 and
  // ends the loop.
  float band = 7 * 16 * l.s + 6 * 32 * l.u;
  float top = (l.h - band) / 2;
  float pitch = 16 * l.s + 32 * l.u;
  int32_t x = options_round(l.w / 2 - 32 * l.s), width = options_round(128 * l.s), height = options_round(16 * l.s);
  // The first column is 128 wide at scale 1, so this leaves a gap of 8 before the second one.
  int32_t second_x = x + options_round(136 * l.s);
  for (int32_t row = options_keymap_scroll, i = 0; row < num_keymap_rows; row++, i++) {
    float y = top + i * pitch;
    const keymap_row &r = options_keymap_rows[row];
    if (r.kind == keymap_row_end || y >= top + band) break;
    int32_t iy = options_round(y);
    if (r.kind == keymap_row_one_key || r.kind == keymap_row_two_keys)
      add_keymap_button(row * 256 + keymap_column_first, x, iy, width, height);
    if (r.kind == keymap_row_two_keys) add_keymap_button(row * 256 + keymap_column_second, second_x, iy, width, height);
    if (r.kind == keymap_row_controller_switch) add_keymap_button(options_toggle_id, x, iy, width, height);
  }
  int32_t r = options_round(0.7f * l.w);
  // Placed from the middle of the right 30% of the view, less the bar's own width and 8 pixels,
  // and centred vertically. The last argument puts the nub where the current scroll position is.
  ui_bar_set_definition(&options_keymap_bar, false, options_round(r + (l.w - r) / 2 - 26 * l.u - 8),
                        options_round((l.h - 512 * l.u) / 2), options_round(26 * l.u), options_round(512 * l.u),
                        (float)options_keymap_scroll / options_keymap_max_scroll);
  // Comes last because it links and focuses the first button of the list just built.
  options_link_keymap_to_save();
}

// Stops at the first row without a key. The false answer makes options_do_save leave the page open
// with nothing written, while the sound and the warning tell the player why.
bool options_keymap_check_before_save() {
  for (int32_t row = 0; row < num_keymap_rows && options_keymap_rows[row].kind != keymap_row_end; row++) {
    if (check_keymap_index_assigned(row)) continue;
    channel_play(sound_ui_refuse, 1.0f);
    options_keymap_warning = options_keymap_warning_steps;
    return false;
  }
  return true;
}

void options_keymap_apply_controller_switch() {
  // Compares with config, so this has to run before options_do_save overwrites config with the
  // edit copy.
  if (options_edit_config.gamepad == config.gamepad) return;
  if (options_edit_config.gamepad) {
    controller_init();
    // Written to the edit copy, so the save that follows includes it.
    options_edit_config.direction_dig = true;
    controller_set_left_mode(left_mode_interface_steps);
  } else if (main_gamepad) {
    controller_close();
  }
}

// ---- drawing ----

namespace {

void draw_keymap_box(const button_definition_data *b, int32_t state) {
  uint32_t colour = state != 0 ? colour_white : colour_dark_grey;
  options_add_box((float)b->x, (float)(b->y - 2), (float)(b->x + b->width + 2), (float)(b->y + b->height + 2), colour);
}

void draw_centred_caption(const button_definition_data *b, uint32_t colour) {
  float s = options_get_layout().s;
  float width = ui_font_pixel_strlen(&scratch_string, s);
  ui_font_draw_string(b->x + (b->width - width) / 2, (float)b->y, &scratch_string, colour, s, true);
}

}  // namespace

// Picks the caption by rank: the waiting text, the name of the bound key, the red missing text if
// the whole row is without a key, and last the plain unassigned text. A hotbar row with one key
// bound thus shows the plain text on its other button.
void draw_keymap_button(button_definition_data *button, int32_t state) {
  int32_t option = option_of_button(button->button_id);
  uint32_t colour = state != 0 ? colour_black : colour_white;
  int32_t value = options_get_value(option);
  if (option == options_keymap_waiting) {
    safestring_create_from_id(&scratch_string, string_waiting_for_key);
  } else if (value != 0) {
    safestring_create(&scratch_string, u"");
    safestring_concat_key(&scratch_string, value, false);
  } else if (row_has_no_key(options_keymap_rows[row_of_button(button->button_id)])) {
    safestring_create_from_id(&scratch_string, string_missing_key);
    colour = colour_red;
  } else {
    safestring_create_from_id(&scratch_string, string_unassigned);
  }
  draw_keymap_box(button, state);
  draw_centred_caption(button, colour);
}

void draw_toggle_button(button_definition_data *button, int32_t state) {
  safestring_create_from_id(&scratch_string, options_onoff_string(options_edit_config.gamepad));
  draw_keymap_box(button, state);
  draw_centred_caption(button, state != 0 ? colour_black : colour_white);
}

void draw_options_keymap_buttons() {
  options_layout l = options_get_layout();
  // Band, top and pitch repeat those of options_setup_keymap_buttons. Changing them in one place
  // only would pull labels and buttons apart.
  float band = 7 * 16 * l.s + 6 * 32 * l.u;
  float top = (l.h - band) / 2;
  float pitch = 16 * l.s + 32 * l.u;
  for (int32_t row = options_keymap_scroll, i = 0; row < num_keymap_rows; row++, i++) {
    float y = top + i * pitch;
    const keymap_row &r = options_keymap_rows[row];
    if (r.kind == keymap_row_end || y >= top + band) break;
    if (r.kind == keymap_row_blank) continue;
    safestring_create_from_id(&scratch_string, (uint32_t)r.label_string_id);
    if (r.kind == keymap_row_heading) {
      float width = ui_font_pixel_strlen(&scratch_string, l.s);
      ui_font_draw_string((l.w - width) / 2, (float)options_round(y), &scratch_string, colour_yellow, l.s, true);
    } else {
      ui_font_draw_string(options_round(l.w / 2 - 232 * l.s), (float)options_round(y), &scratch_string, colour_white,
                          l.s, true);
    }
  }
  // The array already holds just the buttons of the visible rows, so no test against the band is
  // needed here.
  for (int32_t i = 0; i < options_keymap_button_count; i++) {
    button_definition_data *b = &options_keymap_buttons[i];
    int32_t state = ui_core_get_button_state(b);
    if (b->button_id == options_toggle_id)
      draw_toggle_button(b, state);
    else
      draw_keymap_button(b, state);
  }
  options_draw_save_and_back(false);
  ui_bar_draw(true, &options_keymap_bar, (float)options_keymap_scroll / options_keymap_max_scroll);
  // Runs out by itself, as the frame handler counts the steps down to 0.
  if (options_keymap_warning > 0) {
    safestring_create_from_id(&scratch_string, string_keymap_warning);
    float width = ui_font_pixel_strlen(&scratch_string, l.s);
    ui_font_draw_string((l.w - width) / 2, 0.15f * l.h - 48, &scratch_string, colour_red, l.s, true);
  }
}
