// Interface core: windows and their elements (buttons and hover labels) per client.
//
// Each client has at most 16 open windows, each holding buttons and labels (256 elements in all).
// Screens own their window, button and label records and keep them alive while added: the core
// only holds pointers, so a screen may change a record's box, flags or callbacks in place. The
// newest window and, inside a window, the newest element win a hit test. Nothing is drawn here.
// Every operation acts on the current client (game_globals.client; client 0 without one).
//
// Use: ui_core_window_add(&my_window); ui_core_button_add(&my_button); ui_core_refresh_mouse();
//      ... on pointer events: ui_core_mousemove(x, y); taken = ui_core_lbutton(down, flags);
//      ui_core_window_remove(my_window.window_id);
#pragma once
#include "core/ec_types.h"

constexpr int max_windows = 16;
constexpr int max_elements = 256;
constexpr int32_t mm_window_id = 100;  // buttons go only into windows of this id or above

constexpr uint32_t button_flag_left_down = 1u;
constexpr uint32_t button_flag_right_down = 2u;
constexpr uint32_t button_flag_disabled = 0x80000000u;
constexpr int32_t ui_key_flag_shift = 4;

// A window as a screen defines it.
struct window_definition_data {
  int32_t window_id;
  int32_t left, top, right, bottom;  // inclusive
  void (*on_click)();                // may be null
};

// A button as a screen defines it; x, y, width and height are relative to the window.
struct button_definition_data {
  int32_t window_id;  // -1 only for a record used to place the controller focus outside a window
  int32_t text_string_id;
  int32_t popup_string_id;  // hover text without on_mouse_over, -1 none
  int32_t button_id;
  int32_t x, y, width, height;
  uint32_t button_flags;  // bit 0 left pressed, bit 1 right pressed, bit 31 disabled
  void (*on_left_click)(int32_t button_id, bool shift);
  void (*on_right_click)(int32_t button_id, bool shift);
  void (*on_mouse_over)(int32_t button_id);
  bool (*on_operate)(int32_t button_id);
  button_definition_data *neighbour_up, *neighbour_down, *neighbour_left, *neighbour_right;
  // Direction 1 up, 2 down, 4 left, 8 right; null falls back to the neighbour.
  button_definition_data *(*on_navigate)(button_definition_data *button, int32_t direction);
  uint32_t anchor_flags;  // focus point: bit 0 at 4/5, else bit 1 at 9/10, else the centre
};

// A hover area of an interface window. The owner keeps the record; the interface holds a pointer
// to it while it is added, so it must outlive its element.
struct label_definition_data {
  int32_t popup_string_id;  // caption shown on hover, -1 none
  int32_t label_id;         // passed to the callback
  int32_t x, y;             // relative to the window
  int32_t width, height;
  void (*on_mouse_over)(int32_t label_id);  // may be null
};

struct ui_window_slot {
  uint8_t used;
  int32_t window_id;
  int32_t left, top, right, bottom;
  int32_t first_element;  // newest element, -1 none
  int32_t next_window;    // next older window, -1 end
  uint8_t passthrough;
  void (*on_click)();
};

struct ui_element_data {
  uint8_t used;
  button_definition_data *button;           // null for a label
  label_definition_data *label_definition;  // null for a button
  int32_t element_state;                    // 0 normal, 1 hover, 2 pressed
  int32_t window;                           // window slot
  int32_t next_element;                     // next older element of the window, -1 end
};

// One client's windows and elements. Invariant: the window list from first_window visits each used
// slot once, newest first; each used element lies in exactly one used window's list.
struct ui_core_data {
  ui_window_slot ui_windows[max_windows];
  int32_t first_window;  // -1 none open
  int32_t mouse_over_window;
  ui_element_data ui_elements[max_elements];
  int32_t mouse_over_element;
  int32_t mouse_over_label;
  button_definition_data *game_ui_controller_button;
  button_definition_data *previous_controller_button;
  button_definition_data *stored_controller_button;
};

extern ui_core_data ui_core[4];
// The ancient item whose rank the wheel or controller adjusts (-1 none).
extern int32_t current_ancient_id;
extern int32_t current_ancient_rank;

// Empties the current client's tables (no window, no hover, no controller buttons).
void ui_core_init();
// Empties every client's tables, so that a client whose interface never started holds no window
// (image set-up; a zeroed table would link window slot 0 to itself).
void ui_core_image_init();
// Empties the window and element tables; the hover fields stay.
void ui_core_free();
// Opens a window (refusing a duplicate id or a 17th window), then refreshes the hover.
void ui_core_window_add(const window_definition_data *window);
// Closes the open window with that id and frees its elements, then refreshes.
void ui_core_window_remove(int32_t window_id);
// Moves the open window's top-left corner, keeping its size; no refresh.
void ui_core_window_move(int32_t window_id, int32_t left, int32_t top);
// Marks the open window pass-through and drops its on_click.
void ui_core_window_passthrough(int32_t window_id);
// Adds the button to the open window named by its window_id (100 or above); no refresh.
void ui_core_button_add(button_definition_data *button);
// Adds the label to that open window; no refresh.
void ui_core_label_add(int32_t window_id, label_definition_data *label);
// Removes the element holding exactly this label from that window, then refreshes.
void ui_core_label_remove(int32_t window_id, label_definition_data *label);
// Sets or clears the disabled bit of the record.
void ui_core_button_disable(button_definition_data *button);
void ui_core_button_enable(button_definition_data *button);
// Removes the element holding exactly this record from its window, then refreshes.
void ui_core_button_remove(button_definition_data *button);
// Hover update at (x, y); true when the window under the pointer did not change.
bool ui_core_mousemove(int32_t x, int32_t y, int32_t key_flags = 0);
// Hover update at the current client's cursor.
void ui_core_refresh_mouse();
// The window id under the current client's cursor; -1 over no window or an empty slot.
int32_t ui_core_mouse_window_id();
// A left or right press or release; true when the interface took it (key flag 4: shift).
bool ui_core_lbutton(bool down, int32_t key_flags);
bool ui_core_rbutton(bool down, int32_t key_flags);
// The controller's operate action on the hovered element; true when taken.
bool ui_core_operate();
// 3 when disabled, else the state of the element holding the record (0 when in no open window).
int32_t ui_core_get_button_state(const button_definition_data *button);
// The hovered button's record, null none.
button_definition_data *ui_core_get_mouse_over_button();
// Moves the controller focus; the new focus button, or the same one when there is nowhere to go.
button_definition_data *ui_core_button_controller_up(button_definition_data *button);
button_definition_data *ui_core_button_controller_down(button_definition_data *button);
button_definition_data *ui_core_button_controller_left(button_definition_data *button);
button_definition_data *ui_core_button_controller_right(button_definition_data *button);
// Puts the current client's cursor on the button's anchor point; no refresh.
void ui_core_button_set_controller_pos(const button_definition_data *button);
void ui_core_button_set_controller_pos_to_controller_button();
// Moves the cursor to the centre of the first button of the window slot whose box grown by 8
// contains (x, y); false when none does.
bool snapto_button_in_window(int32_t window_slot, int32_t x, int32_t y);
// Window slot of an open window id, -1 (with an assertion) when not open.
int32_t get_window_from_id(int32_t window_id);
// The lowest free window slot for a new id; -1 for a duplicate id or a full table.
int32_t get_next_available_window(int32_t new_id);
// The lowest free element slot, -1 when full.
int32_t get_next_available_element();
// The per-button steps of the pointer and operate actions on one element.
bool button_lbutton(ui_element_data *element, bool down, bool shift);
bool button_rbutton(ui_element_data *element, bool down, bool shift);
bool button_operate(ui_element_data *element);
// Clears the pressed bits of the element's button and its state; -1 does nothing.
void button_clear_down(int32_t element_slot);
// The current client's index used by the interface.
uint32_t ui_core_get_client_id();
// The number of open windows of the current client.
int32_t ui_num_open_windows();
