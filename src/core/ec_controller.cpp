// Game controller input: opening, detection, stick steps, button states and prompt glyphs.
#include "core/ec_controller.h"

#include <SDL.h>

#include "core/ec_assert.h"
#include "core/ec_config.h"
#include "core/ec_debug_log.h"
#include "core/ec_game_hooks.h"
#include "core/kvt_image.h"
#include "native_window.h"

// Turns SDL controller events and axis readings into the values the game asks for: stick steps,
// trigger flags, button phases and the font codes of button pictures. One device is open at a
// time, while states are kept per controller id, usually that of the current client. Event
// handlers fill these states and the getters read them back, whereas the adjusted-stick functions
// read the device itself. controller_init opens a device before detecting it, and controller_close
// releases it and detects again, so the glyph set and the states follow the device. A bad id,
// button or axis is reported and answered with a neutral value.
KVT_STATE SDL_GameController *main_gamepad;
// Changes together with main_gamepad: true exactly when controller_set_gamepad has stored a
// device, false again after controller_close.
KVT_STATE bool controller_is_connected;
KVT_STATE int32_t controller_glyph_set;
KVT_STATE safestring controller_accept_glyph;
KVT_STATE safestring controller_back_glyph;
// Indexed by controller id, whereas the bindings below are indexed by client.
KVT_STATE controller_state_data controller_state[max_num_controllers];
KVT_STATE int32_t controller_button_bindings[max_clients][num_controller_bindings];

// Dividing by this stretches what remains beyond the dead zone back to the full range, so a stick
// leaving the dead zone starts near 0 instead of jumping.
constexpr int adjusted_stick_range = 24768;  // 32768 - dead zone
// Below the hardware maximum of 32767, so that a stick which does not quite reach its end still
// counts as fully pushed.
constexpr int stick_full_push = 30000;

// Checks a controller id: -1 reports "id != invalid_id", 4 and above "id < max_num_controllers".
// Any other negative id is refused under the second report, so it can never index the states.
static bool controller_id_valid(int32_t id) {
  // Tested first so that the common "no controller" id gets its own report text; the second check
  // alone would refuse it as well.
  if (!KVT_ASSERT_TEXT(id != (int32_t)invalid_id, "id != invalid_id")) return false;
  return KVT_ASSERT_TEXT(id >= 0 && id < max_num_controllers, "id < max_num_controllers");
}

// The current client's controller id (0 without a current client), checked; -1 when bad.
static int32_t current_controller_id() {
  int32_t id = game_hooks.current_controller_id();
  return controller_id_valid(id) ? id : -1;
}

// Keeps the first controller that opens and does nothing when one is already held. Joysticks that
// SDL has no controller mapping for, and devices that fail to open, are passed over, so finding
// none leaves the state unchanged.
void controller_set_gamepad() {
  if (main_gamepad) return;
  if (!KVT_ASSERT(controller_is_connected == false)) return;
  int count = __wrap_SDL_NumJoysticks();
  for (int i = 0; i < count; i++) {
    if (!__wrap_SDL_IsGameController(i)) continue;
    SDL_GameController *pad = __wrap_SDL_GameControllerOpen(i);
    if (!pad) continue;
    main_gamepad = pad;
    __wrap_SDL_JoystickInstanceID(__wrap_SDL_GameControllerGetJoystick(pad));
    controller_is_connected = true;
    return;
  }
}

// Each state is cleared as a whole before its two modes are set, since the modes do not start from
// zeroed bytes but from named resting values.
static void controller_reset_states() {
  for (controller_state_data &state : controller_state) {
    state = controller_state_data{};
    state.left_stick_mode = left_mode_interface_steps;
    state.right_stick_mode = right_mode_rest;
  }
}

// Sets the state that needs no device: it neither opens a controller nor creates the two glyph
// strings, which controller_init does later.
void controller_image_init() {
  controller_glyph_set = glyph_set_xbox;
  controller_reset_states();
  for (auto &bindings : controller_button_bindings)
    for (int32_t &slot : bindings) slot = controller_binding_unbound;
}

// The glyph set is 1 or 2, never another value: every prompt tests for the PlayStation set and
// takes the other pictures otherwise. The vendor comes through the input layer's wrapper, so a
// replayed session picks the same set as the recording.
void controller_detect() {
  controller_glyph_set = glyph_set_xbox;
  // With no device, or a vendor other than Sony, the Xbox set chosen above stands.
  if (main_gamepad) {
    uint16_t vendor = __wrap_SDL_GameControllerGetVendor(main_gamepad);
    debug_log_format_line(u"Controller Vendor = %i\n", (int)vendor);
    const char *name = __wrap_SDL_GameControllerName(main_gamepad);
    // SDL may give no name for a controller, and the format needs a string.
    debug_log_format_line(u"Controller name: %S\n", name ? name : "");
    if (vendor == controller_vendor_sony) controller_glyph_set = glyph_set_playstation;
  }
  // Runs with or without a device, so steps and buttons left from an earlier controller do not
  // linger after a change.
  controller_reset_states();
}

// May be called with nothing open. The pointer has to be cleared before controller_detect, which
// would otherwise query the closed device; without one it returns the glyphs to the Xbox set and
// clears the states.
void controller_close() {
  if (main_gamepad) __wrap_SDL_GameControllerClose(main_gamepad);
  main_gamepad = nullptr;
  controller_is_connected = false;
  controller_detect();
}

void controller_init() {
  // Has to come before the detection, which looks at main_gamepad to choose the glyph set.
  controller_set_gamepad();
  controller_detect();
  // 133 and 134 are the codes that get_ps_special_char answers for indexes 0 and 1 with the Xbox
  // set. These strings stay the same whichever set is detected.
  const wchar16 accept[2] = {(wchar16)133, 0};
  const wchar16 back[2] = {(wchar16)134, 0};
  safestring_create(&controller_accept_glyph, accept);
  safestring_create(&controller_back_glyph, back);
}

// An open device is not enough: the current player must also be the one using it, which the game
// decides through its hook.
bool controller_is_active() {
  if (!main_gamepad || !controller_is_connected) return false;
  return game_hooks.current_player_uses_controller();
}

// Counts whole steps beyond the dead zone, with the sign of the push. Division drops the
// remainder, so a stick just outside the dead zone still gives 0 until a full step is reached. The
// negative side is mirrored into a positive distance first, which makes both directions round
// alike.
int32_t controller_axis_to_step(int value) {
  if (value >= -controller_dead_zone && value <= controller_dead_zone) return 0;
  if (value > controller_dead_zone) return (value - controller_dead_zone) / controller_axis_step;
  return -((-controller_dead_zone - value) / controller_axis_step);
}

// The event is credited to the current client's controller, not to the device that sent it, so the
// right client must be current when this is called. Only the named axis changes; the others keep
// their last step.
void controller_handle_axis_input(int axis, int value) {
  int32_t id = current_controller_id();
  if (id < 0) return;
  controller_state_data &state = controller_state[id];
  switch (axis) {
    case SDL_CONTROLLER_AXIS_LEFTX:
      state.left_x = controller_axis_to_step(value);
      break;
    case SDL_CONTROLLER_AXIS_LEFTY:
      state.left_y = controller_axis_to_step(value);
      break;
    case SDL_CONTROLLER_AXIS_RIGHTX:
      state.right_x = controller_axis_to_step(value);
      break;
    case SDL_CONTROLLER_AXIS_RIGHTY:
      state.right_y = controller_axis_to_step(value);
      break;
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
      // Triggers are reduced to on or off here, so controller_get_axis answers 0 or 1 for them
      // rather than a step.
      state.left_trigger = value > controller_trigger_threshold;
      break;
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
      state.right_trigger = value > controller_trigger_threshold;
      break;
    default:
      break;
  }
}

// Translates SDL's numbering into the game's, which differs after the first seven: SDL's d-pad up
// is 11 but becomes 7. Numbers 11 to 14 are missing from the answers because
// controller_get_ui_left_stick_direction uses them for the left stick's directions.
int32_t controller_sdl_to_button(int sdl_button) {
  switch (sdl_button) {
    // SDL's invalid button, -1, acts as A, while buttons without a meaning give -1, so the two
    // must not be confused.
    case SDL_CONTROLLER_BUTTON_INVALID:
    case SDL_CONTROLLER_BUTTON_A:
      return 0;
    case SDL_CONTROLLER_BUTTON_B:
      return 1;
    case SDL_CONTROLLER_BUTTON_X:
      return 2;
    case SDL_CONTROLLER_BUTTON_Y:
      return 3;
    case SDL_CONTROLLER_BUTTON_BACK:
      return 4;
    case SDL_CONTROLLER_BUTTON_GUIDE:
      return 5;
    case SDL_CONTROLLER_BUTTON_START:
      return 6;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      return 7;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      return 8;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      return 9;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      return 10;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
      return 15;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
      return 16;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
      return 17;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK:
      return 18;
    default:
      // SDL's later buttons are outside input the game gives no meaning; they must not act as A.
      if (sdl_button < SDL_CONTROLLER_BUTTON_INVALID || sdl_button >= SDL_CONTROLLER_BUTTON_MAX)
        KVT_ASSERT_TEXT(false, "sdl_button == -1");
      return -1;
  }
}

// Covers -1 to 14, the same range that controller_sdl_to_button translates; a caller can test here
// before using its answer.
bool controller_sdl_button_is_mapped(int sdl_button) {
  return sdl_button >= SDL_CONTROLLER_BUTTON_INVALID && sdl_button <= SDL_CONTROLLER_BUTTON_DPAD_RIGHT;
}

// Advances one phase per call: repeated calls with true give pressed, then held; with false they
// give released, then up. Pressed and released thus last for a single call, and a new press
// straight after a release starts at pressed again.
static int32_t next_button_state(int32_t state, bool pressed) {
  if (pressed)
    return (state == button_state_pressed || state == button_state_held) ? button_state_held : button_state_pressed;
  return (state == button_state_pressed || state == button_state_held) ? button_state_released : button_state_up;
}

// Takes the controller id from the caller instead of the current client, and a button in the
// game's numbering. Each call moves the stored phase on, so calling it twice for one event would
// turn pressed into held.
int32_t handle_my_button_input(int32_t id, bool pressed, int32_t button) {
  if (!controller_id_valid(id)) return button_state_up;
  if (!KVT_ASSERT_TEXT(button >= 0, "my_button >= 0")) return button_state_up;
  if (!KVT_ASSERT_TEXT(button < num_controller_buttons, "my_button < num_controller_buttons")) return button_state_up;
  int32_t &state = controller_state[id].buttons[button];
  state = next_button_state(state, pressed);
  return state;
}

// Lets menus treat the left stick as four buttons: 11 up, 12 down, 13 left, 14 right, with SDL's y
// axis growing downwards. It works from the stored steps, so the axis events must have been
// handled first, and each call advances the phases by one.
void controller_get_ui_left_stick_direction() {
  int32_t id = current_controller_id();
  if (id < 0) return;
  controller_state_data &state = controller_state[id];
  state.buttons[11] = next_button_state(state.buttons[11], state.left_y < 0);
  state.buttons[12] = next_button_state(state.buttons[12], state.left_y > 0);
  state.buttons[13] = next_button_state(state.buttons[13], state.left_x < 0);
  state.buttons[14] = next_button_state(state.buttons[14], state.left_x > 0);
}

// Maps one axis to about -1 to 1 with the dead zone removed: with the dead zone of 8000, 20384
// gives 12384 / 24768 = 0.5, and -32768 gives exactly -1.
static float adjusted_component(int value) {
  if (value >= -controller_dead_zone && value <= controller_dead_zone) return 0.0f;
  if (value > 0) return (float)(value - controller_dead_zone) / (float)adjusted_stick_range;
  return (float)(value + controller_dead_zone) / (float)adjusted_stick_range;
}

// Takes an int, so that SDL's lowest axis value, -32768, can be negated without overflow.
static int magnitude(int value) { return value < 0 ? -value : value; }

// Answers -1 without a usable controller, 0 at rest, 1 when moved and 2 when fully pushed.
int32_t controller_get_adjusted_left_stick(vector2d *out) {
  // Cleared before the checks, so a caller that ignores a failure reads a resting stick.
  if (out) *out = vector2d{0.0f, 0.0f};
  if (current_controller_id() < 0) return -1;
  if (!KVT_ASSERT(main_gamepad != NULL)) return -1;
  int x = __wrap_SDL_GameControllerGetAxis(main_gamepad, SDL_CONTROLLER_AXIS_LEFTX);
  int y = __wrap_SDL_GameControllerGetAxis(main_gamepad, SDL_CONTROLLER_AXIS_LEFTY);
  if (out) *out = vector2d{adjusted_component(x), adjusted_component(y)};
  // Each axis is judged alone, not the length of the push: 25000 on both axes is still 1, while
  // 30001 on either one is 2.
  if (magnitude(x) > stick_full_push || magnitude(y) > stick_full_push) return 2;
  if (magnitude(x) > controller_dead_zone || magnitude(y) > controller_dead_zone) return 1;
  return 0;
}

// Unlike the left stick it only tells whether the stick is moved. One axis beyond the dead zone is
// enough, and the other component may then still be 0.
bool controller_get_adjusted_right_stick(vector2d *out) {
  if (out) *out = vector2d{0.0f, 0.0f};
  if (current_controller_id() < 0) return false;
  if (!KVT_ASSERT(main_gamepad != NULL)) return false;
  int x = __wrap_SDL_GameControllerGetAxis(main_gamepad, SDL_CONTROLLER_AXIS_RIGHTX);
  int y = __wrap_SDL_GameControllerGetAxis(main_gamepad, SDL_CONTROLLER_AXIS_RIGHTY);
  if (magnitude(x) <= controller_dead_zone && magnitude(y) <= controller_dead_zone) return false;
  if (out) *out = vector2d{adjusted_component(x), adjusted_component(y)};
  return true;
}

// The mode is stored as given, without a range check, and lasts until the next call or until
// controller_detect resets the states.
void controller_set_left_mode(int32_t mode) {
  int32_t id = current_controller_id();
  if (id < 0) return;
  controller_state[id].left_stick_mode = mode;
}

void controller_set_right_mode(int32_t mode) {
  int32_t id = current_controller_id();
  if (id < 0) return;
  controller_state[id].right_stick_mode = mode;
}

// Either pointer may be null when only one mode is wanted. Both answers are zeroed first, so a bad
// controller id reports 0 for each.
void controller_get_modes(int32_t *left_mode, int32_t *right_mode) {
  if (left_mode) *left_mode = 0;
  if (right_mode) *right_mode = 0;
  int32_t id = current_controller_id();
  if (id < 0) return;
  if (left_mode) *left_mode = controller_state[id].left_stick_mode;
  if (right_mode) *right_mode = controller_state[id].right_stick_mode;
}

int32_t controller_get_axis(int32_t axis) {
  int32_t id = current_controller_id();
  if (id < 0) return 0;
  if (!KVT_ASSERT(axis >= 0)) return 0;
  if (!KVT_ASSERT(axis < num_controller_axes)) return 0;
  const controller_state_data &state = controller_state[id];
  // The order must follow SDL's axis numbers, left x 0 through right trigger 5, because axis is
  // used directly as the index.
  const int32_t values[num_controller_axes] = {state.left_x,  state.left_y,       state.right_x,
                                               state.right_y, state.left_trigger, state.right_trigger};
  return values[axis];
}

// Expects the game's button number, as controller_sdl_to_button gives it, and reads the phase
// without advancing it.
int32_t controller_get_button_state(int32_t button) {
  int32_t id = current_controller_id();
  if (id < 0) return button_state_up;
  if (!KVT_ASSERT_TEXT(button >= 0, "my_button >= 0")) return button_state_up;
  if (!KVT_ASSERT_TEXT(button < num_controller_buttons, "my_button < num_controller_buttons")) return button_state_up;
  return controller_state[id].buttons[button];
}

// The PlayStation pictures of the small font: the four face buttons have their own shapes; the
// back and guide buttons and the d-pad share the Xbox pictures. The shoulders, start and the
// stick clicks have none.
int32_t get_ps_smallfont_char(int sdl_button) {
  switch (sdl_button) {
    case SDL_CONTROLLER_BUTTON_INVALID:
      return -1;
    case SDL_CONTROLLER_BUTTON_A:
    case SDL_CONTROLLER_BUTTON_B:
    case SDL_CONTROLLER_BUTTON_X:
    case SDL_CONTROLLER_BUTTON_Y:
      // Uses SDL's order of the face buttons, A 0 to Y 3, so the codes run from 169 to 172.
      return 169 + sdl_button;
    case SDL_CONTROLLER_BUTTON_BACK:
    case SDL_CONTROLLER_BUTTON_GUIDE:
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      return get_xbox_smallfont_char(sdl_button);
    default:
      KVT_ASSERT_TEXT(false, "sdl_code == invalid_id");
      return -1;
  }
}

// Chooses by the detected glyph set and is the entry for prompts; get_ps_smallfont_char answers
// PlayStation pictures whatever was detected.
int32_t get_ps_smallfont_char_0(int sdl_button) {
  if (controller_glyph_set == glyph_set_playstation) return get_ps_smallfont_char(sdl_button);
  return get_xbox_smallfont_char(sdl_button);
}

// Takes SDL's numbering, not the game's. The invalid button quietly gives -1, meaning no picture;
// start and the stick clicks also give -1 but are reported.
int32_t get_xbox_smallfont_char(int sdl_button) {
  switch (sdl_button) {
    case SDL_CONTROLLER_BUTTON_INVALID:
      return -1;
    case SDL_CONTROLLER_BUTTON_A:
      return 153;
    case SDL_CONTROLLER_BUTTON_B:
      return 154;
    case SDL_CONTROLLER_BUTTON_X:
      return 155;
    case SDL_CONTROLLER_BUTTON_Y:
      return 156;
    case SDL_CONTROLLER_BUTTON_BACK:
      return 159;
    case SDL_CONTROLLER_BUTTON_GUIDE:
      return 160;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
      return 157;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
      return 158;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      // The d-pad codes run clockwise from up: 165 up, 166 right, 167 down, 168 left.
      return 165;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      return 167;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      return 168;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      return 166;
    default:
      KVT_ASSERT_TEXT(false, "sdl_code == invalid_id");
      return -1;
  }
}

// The PlayStation pictures of the main font: the four face buttons only.
static int32_t playstation_special_char(int index) {
  if (index == -1) return -1;
  // Gives 137 for A up to 140 for Y; any other index except -1 is reported and has no picture.
  if (index >= SDL_CONTROLLER_BUTTON_A && index <= SDL_CONTROLLER_BUTTON_Y) return 137 + index;
  KVT_ASSERT_TEXT(false, "sdl_code == invalid_id");
  return -1;
}

// Serves both glyph sets despite its name. With the PlayStation set only indexes 0 to 3 have a
// picture, so 6 to 12 work with the Xbox set alone; 4 and 5 have none in either.
int32_t get_ps_special_char(int index) {
  if (controller_glyph_set == glyph_set_playstation) return playstation_special_char(index);
  switch (index) {
    case -1:
      return -1;
    case 0:
    case 1:
    case 2:
    case 3:
      // These codes belong to another font than the small-font functions, so equal numbers mean
      // different pictures: 154 is index 6 here but the B button there.
      return 133 + index;
    case 6:
      return 154;
    case 7:
      return 157;
    case 8:
      return 161;
    case 9:
      return 155;
    case 10:
      return 156;
    case 11:
      return 150;
    case 12:
      return 151;
    default:
      KVT_ASSERT_TEXT(false, "sdl_code == invalid_id");
      return -1;
  }
}
