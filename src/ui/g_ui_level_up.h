// Level-up: the HUD button at the top right of a view while the player has unspent leveling
// points, and the popup that places them on attack power, vitality, intelligence or dexterity and
// vigor with plus and minus buttons, then spends them (accept) or not (cancel).
//
// Use: level_up_init() from ui_init; level_up_button_activate() when points are earned;
//      level_up_draw() each frame (button or popup); level_up_popup_close() from any panel that
//      takes the screen.
#pragma once
#include "core/ec_types.h"
#include "ui/g_ui_core.h"

enum level_up_mode_id : int32_t {
  level_up_mode_off = 0,
  level_up_mode_button = 1,
  level_up_mode_popup = 2,
};

constexpr int32_t level_up_button_window_id = 113;
constexpr int32_t level_up_popup_window_id = 114;
constexpr int32_t level_up_button_id = 5100;
constexpr int32_t level_up_accept_id = 5101;
constexpr int32_t level_up_cancel_id = 5102;
constexpr int32_t level_up_plus_id_start = 5150;
constexpr int32_t level_up_minus_id_start = 5175;
constexpr int32_t num_level_up_change_buttons = 4;
constexpr int32_t max_level_up_panel_vertices = 104;

// The level-up state of one client. While the popup is open, current_points plus the added points
// make starting_points.
struct level_up_data {
  int32_t mode;             // level_up_mode_id
  int32_t starting_points;  // the player's unspent points when the popup opened
  int32_t current_points;   // not yet placed on an attribute
  int32_t added_points[num_level_up_change_buttons];
  button_definition_data hud_button;
  button_definition_data plus_buttons[num_level_up_change_buttons];
  button_definition_data minus_buttons[num_level_up_change_buttons];
  button_definition_data accept_button;
  button_definition_data cancel_button;
};

extern level_up_data level_up[4];
extern uint32_t level_up_model;

// Image set-up: no model, every client off.
void level_up_image_init();
// Creates the level-up model; every client off.
void level_up_init();
void level_up_free();
// The current client's mode (level_up_mode_id).
int32_t level_up_popup_mode();
// Shows the HUD button for the current client when its mode is off.
void level_up_button_activate();
// Hides the current client's HUD button (its mode must be the button).
void level_up_button_deactivate();
// The HUD button's click (also the utility menu's level-up entry, with 5100).
void level_up_button_left_clicked(int32_t button_id, bool shift);
// Opens the popup for a client (its mode must be off and the player must have points).
void level_up_popup_activate(uint32_t client_id);
// Closes the current client's popup (nothing unless it is open); the button returns while points
// remain.
void level_up_popup_close();
// The popup buttons' enabled states.
void level_up_update_buttons(uint32_t client_id);
void level_up_plus_left_clicked(int32_t button_id, bool shift);
void level_up_minus_left_clicked(int32_t button_id, bool shift);
void level_up_accept_left_clicked(int32_t button_id, bool shift);
void level_up_cancel_left_clicked(int32_t button_id, bool shift);
// The current client's level-up drawing: the model emptied, then the button or the popup.
void level_up_draw();
void level_up_button_draw();
void level_up_popup_draw(uint32_t client_id);
// One stat line: the label right-aligned at label_right, the value (with its percentage for
// percent kind 1, four a point, or 2, two a point) at value_x.
void draw_level_up_stat_line(int32_t value, int32_t label_string_id, float label_right, float value_x, float y,
                             int32_t percent_kind);
