// Options menu (app mode 4) with its key map page: the front-end screen that edits the
// configuration record through an edit copy on six pages (top, graphics, sound, gameplay, key map,
// controller). Changes on the graphics, sound and gameplay pages act at once (the apply step copies
// the edit copy into config, keeping the window mode and size, which take effect at the next
// start); only Save writes "kvt_config.txt". The key map binds one or two keyboard keys to each
// action; its Save is refused while a required action has no key.
//
// Use: the main menu's Options entry switches to appmode_options; g_options_menu_image_init()
//      binds the mode's handlers. The value rules (options_step_*, options_get_value,
//      options_set_value, options_unassign_key, check_keymap_index_assigned) act on the edit copy
//      and need no graphics.
#pragma once
#include "core/ec_config.h"
#include "ui/g_ui_bars.h"
#include "ui/g_ui_core.h"

enum options_page_id : int32_t {
  options_page_top = 0,
  options_page_graphics = 1,
  options_page_sound = 2,
  options_page_gameplay = 3,
  options_page_keymap = 4,
  options_page_controller = 5,
};

constexpr int32_t options_window_id = 105;
constexpr int32_t options_save_button_id = 300;
constexpr int32_t options_cancel_button_id = 301;
constexpr int32_t options_toggle_id = '4';  // the key map's controller switch
constexpr int32_t num_option_values = 49;   // option numbers 1..49 name the key fields
constexpr int32_t num_keymap_rows = 42;     // rows 0..40 and the end row
constexpr int32_t keymap_rows_shown = 7;
// The first row shown at most: the last seven rows before the end row (34..40) can be shown, so
// the required keys of rows 38-40 come into view.
constexpr int32_t options_keymap_max_scroll = num_keymap_rows - 1 - keymap_rows_shown;
constexpr int32_t max_keymap_buttons = 2 * keymap_rows_shown;
constexpr int32_t options_keymap_warning_steps = 180;
constexpr int32_t sdl_key_f1 = 0x4000003A;
constexpr int32_t sdl_key_up = 0x40000052;
constexpr int32_t sdl_key_down = 0x40000051;

enum keymap_row_kind : int32_t {
  keymap_row_heading = 0,
  keymap_row_blank = 1,
  keymap_row_one_key = 2,
  keymap_row_two_keys = 3,
  keymap_row_controller_switch = 4,
  keymap_row_end = 5,
};

struct keymap_row {
  int32_t kind;  // keymap_row_kind
  int32_t label_string_id;
  int32_t first_option;   // option number, -1 none
  int32_t second_option;  // option number, -1 none
};
extern const keymap_row options_keymap_rows[num_keymap_rows];

// State of the mode (game image).
extern int32_t options_page;  // options_page_id
extern config_data options_edit_config;
extern config_data options_entry_config;
extern bool options_display_changed;
extern int32_t options_display_mode_count;
extern int32_t options_display_mode_index;
extern button_definition_data *options_controller_button;
extern button_definition_data *options_previous_button;
extern int32_t options_keymap_scroll;
extern int32_t options_keymap_waiting;  // option number awaiting a key, -1 none
extern int32_t options_keymap_warning;  // steps left of the "a key is missing" warning
extern int32_t options_keymap_button_count;
extern button_definition_data options_keymap_buttons[max_keymap_buttons];

// Binds the handlers of app mode 4. Called by KVT_image_init.
void g_options_menu_image_init();

// The mode's handlers.
void appmode_options_init();
void appmode_options_exit();
void appmode_options_frame();
void appmode_options_mousemove(int x, int y, unsigned flags);
void appmode_options_lbutton(bool down, unsigned flags);
void appmode_options_mousewheel(int amount);
void appmode_options_keydown(unsigned key);
void appmode_options_controller_axis(int axis, int value);
void appmode_options_controller_button(bool pressed, int sdl_button);

// Button callbacks.
void options_mm_button_left_click(int32_t id, bool shift);
void options_gfx_toggle_left_click(int32_t id, bool shift);
void options_gfx_toggle_right_click(int32_t id, bool shift);
void options_gm_toggle_left_click(int32_t id, bool shift);
void options_gm_toggle_right_click(int32_t id, bool shift);
void options_do_save(int32_t id, bool shift);
void options_do_cancel(int32_t id, bool shift);
void options_keymap_left_click(int32_t id, bool shift);
void options_keymap_right_click(int32_t id, bool shift);
void options_controls_toggle_left_click(int32_t id, bool shift);
// Navigation callbacks (direction 1 up, 2 down, 4 left, 8 right).
button_definition_data *options_button_navigate(button_definition_data *button, int32_t direction);
button_definition_data *options_controller_cancel_to_buttons(button_definition_data *button, int32_t direction);
button_definition_data *controller_bar(button_definition_data *button, int32_t direction);

// ---- value rules (act on a record, no graphics) ----
// Window mode (fullscreen, borderless): forward (0,0)->(0,1)->(1,1)->(0,0); backward from
// fullscreen (0,1), (0,1)->(0,0), (0,0)->(1,0).
void options_step_window_mode(config_data *record, bool forward);
// Next or previous entry of the display-mode list (wrapping); forward also recomputes camera_dist.
void options_step_resolution(config_data *record, bool forward);
// The first display-mode entry of that size, 0 when none is.
int32_t options_display_mode_index_of(int32_t width, int32_t height);
// quality_lighting and damage_numbers: v+1 with 3 -> 0, v-1 with -1 -> 2.
int32_t options_step_three(int32_t value, bool forward);
// map_mode: 3 -> 0 else v+1; v-1 with -1 -> 3.
int32_t options_step_map_mode(int32_t value, bool forward);
// The apply step: config takes the edit copy except the window mode and size; refreshes
// options_display_changed.
void options_apply();
// Writes a bar's position into its field of the edit copy, then applies.
void options_bar_changed(bar_definition_data *bar);

// ---- key map rules ----
// The field of option n (1..49) in a record, null outside.
int32_t *options_value_field(config_data *record, int32_t n);
// Option n of the edit copy, 0 outside 1..49.
int32_t options_get_value(int32_t n);
// Stores value into option n of the edit copy and answers it; outside 1..49 stores nothing, 0.
int32_t options_set_value(int32_t n, int32_t value);
// Every option among 1-8 and 10-44 holding key becomes 0.
void options_unassign_key(int32_t key);
// Whether a key-map row has the key(s) it needs (one-key rows a key, two-key rows one of two).
bool check_keymap_index_assigned(int32_t keymap_index);
// Binds key to the awaited option (moving it off other actions) and stops waiting; false when
// nothing waits.
bool options_keymap_take_key(int32_t key);
// Sets the first shown row (clamped to 0..options_keymap_max_scroll) and rebuilds the key buttons.
void options_keymap_set_scroll(int32_t scroll);
// Builds the key-map buttons of the rows shown from options_keymap_scroll on.
void options_setup_keymap_buttons();
// Removes the key-map buttons.
void options_remove_keymap_buttons();
// Runs the row checks before a save from the key map; false (sound 2, warning) on a missing key.
bool options_keymap_check_before_save();
// Applies a changed controller switch of the edit copy before the save.
void options_keymap_apply_controller_switch();
// Draws the key map page (rows, labels, key buttons, scroll bar, warning).
void draw_options_keymap_buttons();
