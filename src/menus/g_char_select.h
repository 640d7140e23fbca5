// Character selection (app mode 6): the ten character slots, five rows at a time. The local
// player now choosing (game_globals.menu_player_count) loads a saved character, starts creation
// in an empty or damaged slot, or deletes a slot's files after a confirm box.
//
// Use: the app-mode table binds the handlers (g_char_select_image_init). The network menu and the
//      automation hook call appmode_char_select_init() to reload the slots, then cs_do_select(100 + slot).
#pragma once
#include <cstdint>

struct bar_definition_data;
struct button_definition_data;

constexpr int num_visible_char_slots = 5;
constexpr int32_t csbtn_slot_start_id = 100;
constexpr int32_t csbtn_trash_start_id = 200;
constexpr int32_t csbtn_confirm_yes_id = 300;
constexpr int32_t csbtn_confirm_no_id = 301;
constexpr int32_t csbtn_back_id = 999;
constexpr int max_char_select_vertices = 512;
constexpr int32_t char_select_window_id = 102;

enum select_mode_id : int32_t { select_mode_select = 0, select_mode_confirm = 1 };

// The screen's state (the slot records themselves are character_slots).
struct char_select_state_data {
  int32_t selection_mode;
  int32_t trash_slot_id;          // -1 none
  int32_t cs_first_visible_slot;  // 0..5
  int32_t cs_warning_timer;       // steps left of the dead-character warning
  int32_t cs_hover_button_id;     // -1 none
  button_definition_data *cs_controller_button;
  button_definition_data *cs_previous_list_button;
  button_definition_data *cs_focus_before_confirm;
  uint32_t char_select_material, char_select_model, confirm_box_model;
};
extern char_select_state_data char_select_state;
// The list's vertical scroll bar, dragged with the mouse (its record is the interface's).
extern bar_definition_data cs_scroll_bar;

// Binds the handlers of app mode 6 and sets the graphics ids unset. Called by KVT_image_init.
void g_char_select_image_init();
// Enter: reloads the ten slots, marks which the player now choosing may take, builds the list.
void appmode_char_select_init();
void appmode_char_select_exit();
void appmode_char_select_frame();
void appmode_char_select_mousemove(int x, int y, unsigned flags);
void appmode_char_select_lbutton(bool down, unsigned flags);
// +1 scrolls one slot down, -1 one up (clamped to 0..5); nothing while the confirm box is open.
void appmode_char_select_mousewheel(int step);
void appmode_char_select_controller_axis(int axis, int value);
void appmode_char_select_controller_button(bool pressed, int button);

// For a later local player: only slots other than the first player's, empty or of its game style.
void cs_mark_selectable_slots();
// Picks a slot as a click on its button does (id = 100 + slot).
void cs_do_select(int32_t id);
// Opens the delete confirm box for a used or damaged slot (id = 200 + slot).
void cs_do_trash(int32_t id);
// Stores the main menu as the pending mode.
void cs_do_back(int32_t id);
// Yes: deletes the slot's files and closes the box; No: closes it.
void trash_confirm(int32_t id);
void trash_cancel(int32_t id);
// The list's controller navigation: scrolls at the top and bottom rows, left goes to Back.
button_definition_data *cs_slot_button_navigate(button_definition_data *button, int32_t direction);
button_definition_data *cs_controller_back_to_list(button_definition_data *button, int32_t direction);

// Adds Back, the five slot and five trash buttons of the visible rows; removes them again.
void cs_add_list_buttons();
void cs_remove_list_buttons();
// The slot or trash button record of a visible row (0..4).
button_definition_data *cs_slot_button(int32_t row);
button_definition_data *cs_trash_button(int32_t row);
// Draws the rows and the confirm box into their models (once a frame).
void draw_char_select();
void draw_confirm_box();
