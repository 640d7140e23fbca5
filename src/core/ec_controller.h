// Game controller input: one controller at a time (the second local player's, or the only
// player's when the configuration's gamepad switch is on). Opens and detects it, turns stick
// positions into steps of -16..16 and button events into per-controller button states, and
// answers the font glyphs that show controller buttons in prompts.
//
// Use: controller_init() at start-up; the app modes' controller handlers call
// controller_handle_axis_input() and handle_my_button_input(id, pressed,
// controller_sdl_to_button(button)); game code reads controller_state[id].
#pragma once
#include "core/ec_strings.h"
#include "core/ec_types.h"

typedef struct _SDL_GameController SDL_GameController;

constexpr int max_num_controllers = 4;
constexpr int num_controller_buttons = 19;
constexpr int controller_dead_zone = 8000;
constexpr int controller_axis_step = 1500;
constexpr int controller_trigger_threshold = 30000;

enum controller_button_state : int32_t {
  button_state_up = 0,
  button_state_pressed = 1,  // first step
  button_state_held = 2,
  button_state_released = 3,  // first step after
};

#include "core/ec_matrix.h"

struct controller_state_data {
  int32_t left_x, left_y, right_x, right_y;  // steps -16..16
  int32_t left_trigger, right_trigger;       // 0 or 1
  int32_t left_stick_mode;                   // initially 3
  int32_t buttons[num_controller_buttons];   // controller_button_state
};

extern SDL_GameController *main_gamepad;
extern bool controller_is_connected;
extern int32_t controller_glyph_set;  // 2 while no controller was detected, 0 once one was
extern safestring controller_accept_glyph;
extern safestring controller_back_glyph;
extern controller_state_data controller_state[max_num_controllers];

// Opens and detects the controller and sets the two caption glyphs.
void controller_init();
// Opens the first game controller (nothing when one is open).
void controller_set_gamepad();
// Logs the controller and resets the four controller states.
void controller_detect();
// Closes the open controller, clears main_gamepad and controller_is_connected, detects again.
void controller_close();
// Whether the current input comes from the controller.
bool controller_is_active();
// Stores one axis event of the current controller.
void controller_handle_axis_input(int axis, int value);
// The stick step for an axis value: 0 inside the dead zone, else +-(|value| - 8000) / 1500.
int32_t controller_axis_to_step(int value);
// Game button number (0..18) of an SDL controller button (-1..14).
int32_t controller_sdl_to_button(int sdl_button);
// Moves one button state of a controller on; answers the new state (up on a bad id or button).
int32_t handle_my_button_input(int32_t controller_id, bool pressed, int32_t button);
// Turns the current left stick into the four direction buttons 11-14.
void controller_get_ui_left_stick_direction();
// Left stick as a vector: 2 beyond +-30000, 1 beyond the dead zone, 0 inside, -1 without a pad.
int32_t controller_get_adjusted_left_stick(vector2d *out);
// Right stick as a vector; true when beyond the dead zone.
bool controller_get_adjusted_right_stick(vector2d *out);
// Sets the current controller's left-stick mode.
void controller_set_left_mode(int32_t mode);
// Small-font glyph of an SDL controller button, or -1.
int32_t get_ps_smallfont_char_0(int sdl_button);
// Large glyph of a prompt index, or -1.
int32_t get_ps_special_char(int index);
