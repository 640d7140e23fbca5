// Game controller input: one controller at a time (the second local player's, or the only
// player's when the configuration's gamepad switch is on). Opens and detects it, turns stick
// positions into steps of -16..16 and button events into per-controller button states, and
// answers the font glyphs that show controller buttons in prompts.
//
// Use: controller_init() at start-up; the app modes' controller handlers call
// controller_handle_axis_input() and handle_my_button_input(id, pressed,
// controller_sdl_to_button(button)); game code reads the current controller through
// controller_get_button_state(), controller_get_axis() and controller_get_modes(), and picks
// prompt glyphs with get_ps_special_char() / get_ps_smallfont_char_0(), which follow
// controller_glyph_set.
//
// The current controller is the current client's controller id (0 without a current client);
// an id of -1 reports "id != invalid_id", any other id outside 0..3 "id < max_num_controllers",
// and the operation changes nothing (readers give 0, the sticks -1 or false).
#pragma once
#include "core/ec_matrix.h"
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

// What the left stick does, set by the game and the menus.
enum controller_left_mode : int32_t {
  left_mode_invalid = -1,
  left_mode_rest = 0,
  left_mode_aiming = 1,
  left_mode_pushed_far = 2,
  left_mode_interface_steps = 3,  // moves the interface focus between buttons (the initial mode)
  left_mode_interface_pointer = 4,
};

// What the right stick aims, set by the player code.
enum controller_right_mode : int32_t {
  right_mode_rest = 0,
  right_mode_placing = 1,
  right_mode_digging_aim = 2,
  right_mode_free_aim = 3,
  right_mode_skill_targeting = 4,
  right_mode_tilling_aim = 5,
};

// Stored axes, as controller_get_axis() numbers them (SDL's controller axis order).
enum controller_axis : int32_t {
  controller_axis_left_x = 0,
  controller_axis_left_y = 1,
  controller_axis_right_x = 2,
  controller_axis_right_y = 3,
  controller_axis_left_trigger = 4,
  controller_axis_right_trigger = 5,
  num_controller_axes = 6,
};

// Which set of button pictures the prompts show.
enum controller_glyph_set_id : int32_t {
  glyph_set_playstation = 1,
  glyph_set_xbox = 2,  // also every controller that is not a PlayStation one, and no controller
};
constexpr uint16_t controller_vendor_sony = 0x054C;

// The four controller buttons a hotbar slot can be bound to, per client.
constexpr int num_controller_bindings = 4;
constexpr int32_t controller_binding_unbound = -1;    // any value outside 0..11 is unbound
constexpr int32_t num_controller_binding_slots = 12;  // 0..5 hotbar slots, 6..11 ancient slots 0..5

struct controller_state_data {
  int32_t left_x, left_y, right_x, right_y;  // steps -16..16
  int32_t left_trigger, right_trigger;       // 0 or 1
  int32_t left_stick_mode;                   // controller_left_mode, initially 3
  int32_t right_stick_mode;                  // controller_right_mode, initially 0
  int32_t buttons[num_controller_buttons];   // controller_button_state
};

extern SDL_GameController *main_gamepad;
extern bool controller_is_connected;
extern int32_t controller_glyph_set;  // controller_glyph_set_id; 2 until a PlayStation pad is detected
extern safestring controller_accept_glyph;
extern safestring controller_back_glyph;
extern controller_state_data controller_state[max_num_controllers];
// Per client, the hotbar slot bound to each bindable button (controller_binding_unbound: none).
extern int32_t controller_button_bindings[max_clients][num_controller_bindings];

// Initial values: glyph set 2, the four controller states reset, every binding unbound.
void controller_image_init();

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
// Game button number (0..18) of an SDL controller button (-1..14); -1 (no game button) for the
// SDL buttons the game does not use (the misc button, the paddles, the touchpad: 15 and up); a
// value that is no SDL button at all also asserts ("sdl_button == -1").
int32_t controller_sdl_to_button(int sdl_button);
// Whether an SDL controller button has a game button; events of the others are dropped.
bool controller_sdl_button_is_mapped(int sdl_button);
// Moves one button state of a controller on; answers the new state (up on a bad id or button).
int32_t handle_my_button_input(int32_t controller_id, bool pressed, int32_t button);
// Turns the current left stick into the four direction buttons 11-14.
void controller_get_ui_left_stick_direction();
// Left stick as a vector: 2 beyond +-30000, 1 beyond the dead zone, 0 inside; -1 without a pad
// or with a bad current controller id (out is (0, 0) then).
int32_t controller_get_adjusted_left_stick(vector2d *out);
// Right stick as a vector; true when beyond the dead zone; false (out (0, 0)) inside it, without
// a pad or with a bad current controller id.
bool controller_get_adjusted_right_stick(vector2d *out);
// Sets the current controller's left-stick mode.
void controller_set_left_mode(int32_t mode);
// Sets the current controller's right-stick mode.
void controller_set_right_mode(int32_t mode);
// The current controller's left- and right-stick modes (either pointer may be null; 0 on a bad id).
void controller_get_modes(int32_t *left_mode, int32_t *right_mode);
// A stored axis of the current controller (steps for the sticks, 0/1 for the triggers); 0 on a
// bad id or axis.
int32_t controller_get_axis(int32_t axis);
// A button state 0..3 of the current controller; 0 on a bad id or button (outside 0..18).
int32_t controller_get_button_state(int32_t button);
// Small-font glyph of an SDL controller button in the PlayStation set, or -1 (asserting
// "sdl_code == invalid_id" for a button the set has no picture of).
int32_t get_ps_smallfont_char(int sdl_button);
// Small-font glyph of an SDL controller button in the Xbox set, or -1 (asserting as above).
int32_t get_xbox_smallfont_char(int sdl_button);
// Small-font glyph of an SDL controller button in the current glyph set, or -1.
int32_t get_ps_smallfont_char_0(int sdl_button);
// Main-font glyph of an SDL controller button for prompts in the current glyph set, or -1
// (asserting "sdl_code == invalid_id" for a button the set has no picture of).
int32_t get_ps_special_char(int index);
