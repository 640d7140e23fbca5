// Controller dead zones, button states, prompt glyphs and the cursor, including a virtual
// game controller found and read through SDL.
#include <SDL.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "app/app_overlay.h"
#include "core/ec_assert.h"
#include "core/ec_controller.h"
#include "core/ec_cursor.h"
#include "core/ec_debug_log.h"
#include "core/ec_overlay.h"
#include "core/gdi_main.h"
#include "core/kvt_image.h"
#include "gfx/vro_view.h"
#include "items/item_defs.h"
#include "native_window.h"
#include "support/assert_log.h"
#include "support/fresh_process.h"
#include "support/game_image.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"
#include "units/g_units.h"
#include "vfx/g_particles.h"
#include "world/g_dungeon.h"

namespace {

// Every test starts from a restored game image with no client set. The axis tests then read their
// results from controller_state[0], so without a client the input lands on controller 0.
class Controller : public ::testing::Test {
 protected:
  void SetUp() override {
    restore_game_image();
    game_globals.client = nullptr;
    controller_detect();
  }
};

// The table walks both edges of the dead zone. Its steps fit (|value| - 8000) / 1500 with the
// fraction dropped and the sign put back: 9499 gives 0, 9500 gives 1, 12000 gives 4000 / 1500 = 2,
// and 32767 gives 24767 / 1500 = 16.
TEST_F(Controller, AxisValuesBecomeStepsOutsideTheDeadZone) {
  struct {
    int value, step;
  } cases[] = {{0, 0},      {8000, 0},   {-8000, 0},    {8001, 0},  {9499, 0},   {9500, 1},
               {-9500, -1}, {32767, 16}, {-32768, -16}, {12000, 2}, {-12000, -2}};
  for (auto &c : cases) {
    controller_handle_axis_input(SDL_CONTROLLER_AXIS_LEFTX, c.value);
    EXPECT_EQ(controller_state[0].left_x, c.step) << c.value;
  }
  controller_handle_axis_input(SDL_CONTROLLER_AXIS_RIGHTY, -9500);
  EXPECT_EQ(controller_state[0].right_y, -1);
  // A trigger becomes a plain 0 or 1 instead of steps, and the threshold is exclusive: 30000 still
  // counts as released.
  controller_handle_axis_input(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 30000);
  EXPECT_EQ(controller_state[0].left_trigger, 0);
  controller_handle_axis_input(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 30001);
  EXPECT_EQ(controller_state[0].left_trigger, 1);
  controller_handle_axis_input(9, 32767);  // unknown axes are ignored
  // -2 is left over from the last table row, -12000, which shows that the unknown axis did not
  // overwrite the stick.
  EXPECT_EQ(controller_state[0].left_x, -2);
}

// The returned state depends on the previous state as well as on the pressed flag, so the order of
// these calls matters: a second press without a release reads as held, and a second release reads
// as up.
TEST_F(Controller, ButtonStatesFollowPressHoldRelease) {
  EXPECT_EQ(handle_my_button_input(0, true, 3), button_state_pressed);
  EXPECT_EQ(handle_my_button_input(0, true, 3), button_state_held);
  EXPECT_EQ(handle_my_button_input(0, false, 3), button_state_released);
  EXPECT_EQ(handle_my_button_input(0, false, 3), button_state_up);
  EXPECT_EQ(handle_my_button_input(0, true, 3), button_state_pressed);
  // Bad ids and buttons change nothing.
  EXPECT_EQ(handle_my_button_input(4, true, 3), button_state_up);
  // The refused values sit just outside each end: ids run from 0 to 3 and buttons from 0 to 18.
  EXPECT_EQ(handle_my_button_input(-1, true, 3), button_state_up);
  EXPECT_EQ(handle_my_button_input(0, true, 19), button_state_up);
  EXPECT_EQ(handle_my_button_input(0, true, -1), button_state_up);
  // Button 3 is still pressed from the last valid call, so the button_state_up returned for a
  // refused call is only a return value and is not stored.
  EXPECT_EQ(controller_state[0].buttons[3], button_state_pressed);
}

// Each bad id goes in by two routes: directly as an argument, and through the client's
// controller_id, which the axis and stick mode calls use. The log is restarted for each row, so a
// report from an earlier id cannot satisfy a later one.
TEST_F(Controller, NegativeIdsNeverReachTheStates) {
  // -1 is the invalid id; any other negative id is refused as out of range, never used as an index.
  struct {
    int32_t id;
    const char *report;
  } cases[] = {{-1, "ASSERT( id != invalid_id )"},
               {4, "ASSERT( id < max_num_controllers )"},
               {-2, "ASSERT( id < max_num_controllers )"},
               {INT_MIN, "ASSERT( id < max_num_controllers )"}};
  for (auto &c : cases) {
    start_assert_log();
    EXPECT_EQ(handle_my_button_input(c.id, true, 3), button_state_up) << c.id;
    client[0].controller_id = c.id;
    game_globals.client = &client[0];
    controller_handle_axis_input(SDL_CONTROLLER_AXIS_LEFTX, 20000);
    controller_set_left_mode(7);
    game_globals.client = nullptr;
    std::string log = take_assert_log();
    EXPECT_NE(log.find(c.report), std::string::npos) << c.id << ": " << log;
  }
  // All states are checked, not just the first, because a bad index could land in any of them. The
  // stick mode must still be 3, its value before the refused attempts to set 7.
  for (const controller_state_data &state : controller_state) {
    EXPECT_EQ(state.left_x, 0);
    EXPECT_EQ(state.left_stick_mode, 3);
    EXPECT_EQ(state.buttons[3], button_state_up);
  }
}

// Each call to controller_get_ui_left_stick_direction feeds the current stick position through the
// button states once. Two calls with the stick pushed therefore give pressed and then held, and
// one call after centring gives released. SDL reports up as negative Y, which drives button 11 and
// leaves 12 alone.
TEST_F(Controller, LeftStickDrivesTheDirectionButtons) {
  controller_handle_axis_input(SDL_CONTROLLER_AXIS_LEFTY, -20000);
  controller_get_ui_left_stick_direction();
  controller_get_ui_left_stick_direction();
  EXPECT_EQ(controller_state[0].buttons[11], button_state_held);
  EXPECT_EQ(controller_state[0].buttons[12], button_state_up);
  controller_handle_axis_input(SDL_CONTROLLER_AXIS_LEFTY, 0);
  controller_get_ui_left_stick_direction();
  EXPECT_EQ(controller_state[0].buttons[11], button_state_released);
}

// SDL button numbers are first translated to the game's own, and an invalid button yields 0, the
// same number as A. A caller that must tell them apart has to check before translating.
TEST_F(Controller, ButtonNumbersAndGlyphs) {
  EXPECT_EQ(controller_sdl_to_button(SDL_CONTROLLER_BUTTON_INVALID), 0);
  EXPECT_EQ(controller_sdl_to_button(SDL_CONTROLLER_BUTTON_A), 0);
  EXPECT_EQ(controller_sdl_to_button(SDL_CONTROLLER_BUTTON_START), 6);
  EXPECT_EQ(controller_sdl_to_button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT), 10);
  EXPECT_EQ(controller_sdl_to_button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER), 15);
  EXPECT_EQ(controller_sdl_to_button(SDL_CONTROLLER_BUTTON_LEFTSTICK), 18);
  EXPECT_EQ(get_ps_smallfont_char_0(SDL_CONTROLLER_BUTTON_A), 153);
  EXPECT_EQ(get_ps_smallfont_char_0(SDL_CONTROLLER_BUTTON_DPAD_DOWN), 167);
  EXPECT_EQ(get_ps_smallfont_char_0(SDL_CONTROLLER_BUTTON_INVALID), -1);
  EXPECT_EQ(get_ps_smallfont_char_0(SDL_CONTROLLER_BUTTON_START), -1);
  // Each pair is a game button number and its glyph character, with -1 where there is none. Start
  // has no small font glyph but is game button 6, which has the special glyph 154.
  int special[][2] = {{-1, -1}, {0, 133}, {3, 136}, {4, -1}, {5, -1}, {6, 154}, {8, 161}, {12, 151}, {13, -1}};
  for (auto &c : special) EXPECT_EQ(get_ps_special_char(c[0]), c[1]) << c[0];
}

// The test runs the whole path: attaching posts a device event, the dispatcher opens the pad, the
// sticks are read from it, button events reach the current mode's handler, and detaching undoes it
// all. Each stage needs the state left by the one before.
TEST_F(Controller, VirtualControllerIsFoundAndReadWithDeadZones) {
  ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS), 0) << SDL_GetError();
  SDL_Window *window = SDL_CreateWindow("pad", 0, 0, 64, 64, 0);
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  int index = SDL_JoystickAttachVirtualEx(&desc);
  ASSERT_GE(index, 0) << SDL_GetError();

  SDL_Event event;
  bool added = false;
  // The dispatcher's result is deliberately ignored here: added only records that SDL posted the
  // device event and that it was passed on.
  while (SDL_PollEvent(&event))
    if (event.type == SDL_CONTROLLERDEVICEADDED) added = app_event_dispatch(&event) || true;
  EXPECT_TRUE(added);
  // The joystick handle below is taken from main_gamepad, so the test stops here if the event did
  // not open the pad.
  ASSERT_NE(main_gamepad, nullptr);
  EXPECT_TRUE(controller_is_connected);
  controller_detect();
  EXPECT_EQ(controller_glyph_set, glyph_set_xbox);  // a virtual pad has no PlayStation vendor

  SDL_Joystick *joystick = SDL_GameControllerGetJoystick(main_gamepad);
  SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, -30001);
  SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTY, 0);
  SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_RIGHTX, 8000);
  SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_RIGHTY, 9000);
  SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_B, 1);
  // Virtual axis and button values take effect only at an update, which also queues the matching
  // events for the poll loop below.
  SDL_GameControllerUpdate();

  vector2d left{}, right{};
  EXPECT_EQ(controller_get_adjusted_left_stick(&left), 2);
  // The dead zone is subtracted and the rest is scaled to the remaining range, 32768 - 8000 =
  // 24768. So -30001 becomes -22001 / 24768, about -0.89, and the value grows from 0 at the edge
  // without a jump.
  EXPECT_FLOAT_EQ(left.x, -22001.0f / 24768.0f);
  EXPECT_FLOAT_EQ(left.y, 0.0f);
  EXPECT_TRUE(controller_get_adjusted_right_stick(&right));
  // 8000 is still inside the dead zone, while 9000 on the other axis leaves 1000, so each axis is
  // cut off separately.
  EXPECT_FLOAT_EQ(right.x, 0.0f);
  EXPECT_FLOAT_EQ(right.y, 1000.0f / 24768.0f);

  // The button event reaches the mode's controller handler, which keeps the button state.
  static int32_t seen_state;
  // The handler captures nothing: seen_state is static, so the lambda can write it without a
  // capture.
  app_mode_table[appmode_main_menu].controller_button = [](bool pressed, int button) {
    seen_state = handle_my_button_input(0, pressed, controller_sdl_to_button(button));
  };
  current_app_mode = appmode_main_menu;
  // Resetting to -1 makes sure the value checked below was written by this round of events.
  seen_state = -1;
  while (SDL_PollEvent(&event)) app_event_dispatch(&event);
  EXPECT_EQ(seen_state, button_state_pressed);
  EXPECT_EQ(controller_state[0].buttons[1], button_state_pressed);
  // A paddle's or the touchpad's event does not reach the handler.
  for (int button : {SDL_CONTROLLER_BUTTON_MISC1, SDL_CONTROLLER_BUTTON_PADDLE2, SDL_CONTROLLER_BUTTON_TOUCHPAD}) {
    // These events are built by hand and handed straight to the dispatcher, so the result does not
    // depend on what the virtual pad can send.
    SDL_Event pad{};
    pad.type = SDL_CONTROLLERBUTTONDOWN;
    pad.cbutton.button = (Uint8)button;
    pad.cbutton.state = SDL_PRESSED;
    seen_state = -1;
    app_event_dispatch(&pad);
    EXPECT_EQ(seen_state, -1) << button;
  }
  // Button 0 is where an invalid SDL button would end up, so a stray event that was translated
  // anyway would show here.
  EXPECT_EQ(controller_state[0].buttons[0], button_state_up);

  // Unplugging closes it; the states are reset.
  SDL_JoystickDetachVirtual(index);
  while (SDL_PollEvent(&event)) app_event_dispatch(&event);
  EXPECT_EQ(main_gamepad, nullptr);
  EXPECT_FALSE(controller_is_connected);
  EXPECT_EQ(controller_state[0].buttons[1], button_state_up);
  // With no pad open the left stick returns -1, against 2 when it was read above.
  EXPECT_EQ(controller_get_adjusted_left_stick(&left), -1);
  SDL_DestroyWindow(window);
  SDL_Quit();
}

// The scale of 0.5 maps a window of 2560x1440 onto the 1280x720 game screen, so window positions
// are halved before they are compared with the screen.
class Cursor : public ::testing::Test {
 protected:
  void SetUp() override {
    restore_game_image();
    game_globals.client = nullptr;
    num_views = 1;
    screen_size = ivector2d{1280, 720};
    mouse_scale = vector2d{0.5f, 0.5f};
    system_cursor_shown = false;
  }
};

// Halves round up before the bounds check: -1 scales to -0.5 and becomes 0, and 2557 scales to
// 1278.5 and becomes 1279, so both are inside. -2 becomes -1 and 2560 becomes 1280, which are
// outside and clamped to the nearest valid pixel. The system cursor is shown exactly when the
// position is outside.
TEST_F(Cursor, WindowPositionsAreScaledAndClamped) {
  struct {
    int x, y, cx, cy;
    bool inside;
  } cases[] = {{1000, 600, 500, 300, true},
               {-2, 10, 0, 5, false},
               {-1, 10, 0, 5, true},
               {2560, 1440, 1279, 719, false},
               {2557, 0, 1279, 0, true}};
  for (auto &c : cases) {
    cursor_set_position(c.x, c.y);
    EXPECT_EQ(cursor_positions[0].x, c.cx) << c.x;
    EXPECT_EQ(cursor_positions[0].y, c.cy) << c.y;
    EXPECT_EQ(cursor_in_window, c.inside) << c.x;
    EXPECT_EQ(system_cursor_shown, !c.inside) << c.x;
  }
}

TEST_F(Cursor, TwoViewsHalveTheAreaAndCentreAtAQuarter) {
  num_views = 2;
  cursor_set_position(1400, 100);  // 700 lies beyond the 640-wide view
  EXPECT_EQ(cursor_positions[0].x, 639);
  EXPECT_FALSE(cursor_in_window);
  mouse_scale = vector2d{1.0f, 1.0f};
  cursor_centre_all();
  // With two views side by side, the centre of the first is 1280 / 4 = 320 across and 720 / 2 =
  // 360 down. Every cursor gets this same point, and centring also counts as being back inside the
  // window.
  for (const ivector2d &p : cursor_positions) {
    EXPECT_EQ(p.x, 320);
    EXPECT_EQ(p.y, 360);
  }
  EXPECT_TRUE(cursor_in_window);
  EXPECT_FALSE(system_cursor_shown);
}

// The camera looks straight along z and the cursor is at the middle of the screen, so the ray
// meets the ground at the look_at point (100, -50). The printed y is then clamped from -50 to 0,
// while x stays at 100.
TEST_F(Cursor, DebugLineShowsTheFirstCursorAndTheWorldPointClampedToTheGrid) {
  screen_size = ivector2d{1920, 1080};
  vro_view_init();
  client_view_data &cv = client_views[0];
  cv.eye = vector3d{100.0f, -50.0f, -30.0f};  // looks at a point above the grid's top row
  cv.look_at = vector3d{100.0f, -50.0f, 0.0f};
  // The up vector must not be parallel to the view direction, which is z here, or the view matrix
  // would be degenerate.
  vector3d up{0.0f, -1.0f, 0.0f};
  matrix_lookat_lh(&cv.view, &cv.eye, &cv.look_at, &up);
  matrix_perspective_fov_lh(&cv.projection, vro_view_fov, 1920, 1080, vro_view_near, vro_view_far);
  cursor_positions[0] = ivector2d{960, 540};
  // The second cursor gets a different position so that the text can only match if the first one
  // is printed.
  cursor_positions[1] = ivector2d{3, 4};
  safestring line;
  cursor_debug_string(&line);
  char narrow[max_string_size];
  safestring_to_char(&line, narrow);
  std::string text = narrow;
  EXPECT_EQ(text.rfind("cursor: ( 960, 540 )  World: ( ", 0), 0u) << text;
  // The tail is compared as exactly 12 characters, the length of the expected ending. Only x goes
  // through matrix arithmetic unclamped, so it gets a tolerance instead.
  EXPECT_EQ(text.substr(text.size() - 12), ", 0.000000 )") << text;
  double world_x = atof(text.c_str() + strlen("cursor: ( 960, 540 )  World: ( "));
  EXPECT_NEAR(world_x, 100.0, 0.01) << text;
}

// ---- debug overlay ------------------------------------------------------------------------------

std::string row_text(const safestring &row) {
  char narrow[max_string_size];
  safestring_to_char(&row, narrow);
  return narrow;
}

class Overlay : public ::testing::Test {
 protected:
  void SetUp() override {
    restore_game_image();
    screen_size = ivector2d{1280, 720};
    num_views = 1;
    game_globals.client = &client[0];
  }
  // Clearing the pointer keeps a later test from starting with this fixture's client.
  void TearDown() override { game_globals.client = nullptr; }
};

// The client's game_state decides how far the block goes. The row count is asserted first, because
// rows past it are not filled in by the call.
TEST_F(Overlay, TheBlockStopsAfterThreeRowsOutsideAGame) {
  safestring rows[max_debug_info_rows];
  client[0].game_state = game_state_none;
  ASSERT_EQ(debug_info_lines(rows), 3);
  EXPECT_EQ(row_text(rows[0]).rfind("framerate : ", 0), 0u);
  int live = -1, mib = -1;
  // sscanf returns 2 only if the text up to the second number matches and both numbers parse.
  EXPECT_EQ(sscanf(row_text(rows[1]).c_str(), "Allocations: %d  Used: %dMB", &live, &mib), 2) << row_text(rows[1]);
  EXPECT_EQ(row_text(rows[2]), "Current Resolution: 1280x720");

  client[0].game_state = game_state_playing;
  int n = debug_info_lines(rows);
  ASSERT_GT(n, 4);
  EXPECT_EQ(row_text(rows[3]).rfind("cursor: ( ", 0), 0u);
  EXPECT_EQ(row_text(rows[4]).rfind("Video Memory -- Vertices: ", 0), 0u);
}

TEST_F(Overlay, InAGameTheBlockHasElevenRowsInTheirOrder) {
  client[0].game_state = game_state_playing;
  num_units = 17;
  num_particles = 5;
  num_active_dungeon_locations = 2;
  safestring rows[max_debug_info_rows];
  ASSERT_EQ(debug_info_lines(rows), 11);
  EXPECT_EQ(row_text(rows[6]).rfind("Number of units: 17 | Obj: ", 0), 0u) << row_text(rows[6]);
  EXPECT_NE(row_text(rows[6]).find(" | Mon: "), std::string::npos);
  EXPECT_NE(row_text(rows[6]).find(" | Item: "), std::string::npos);
  EXPECT_EQ(row_text(rows[7]), "Number of particles: 5");
  EXPECT_EQ(row_text(rows[8]).rfind("Active channels: ", 0), 0u);
  EXPECT_EQ(row_text(rows[9]).rfind("Active Windows :", 0), 0u);
  EXPECT_EQ(row_text(rows[10]), "Active Dungeon Locations: 2");
  // The counts were set without creating any units, particles or locations, so they go back to
  // zero before other code can rely on them.
  num_units = num_particles = num_active_dungeon_locations = 0;
}

// A missing client is reported but does not count as being outside a game: the block goes on past
// the third row.
TEST_F(Overlay, WithoutAClientTheBlockReportsAndGoesOn) {
  game_globals.client = nullptr;
  safestring rows[max_debug_info_rows];
  start_assert_log();
  int n = debug_info_lines(rows);
  std::string log = take_assert_log();
  EXPECT_GT(n, 3);
  EXPECT_NE(log.find("ASSERT( game_globals.client )"), std::string::npos) << log;
}

// All three switches start on, so the test also shows that drawing turns off only the damage line.
TEST_F(Overlay, DamageLineSwitchTurnsItselfOffWithoutALine) {
  debug_show_dps = true;
  debug_overlay = true;
  debug_show_log = true;
  debug_draw_overlay();
  EXPECT_FALSE(debug_show_dps);
  EXPECT_TRUE(debug_overlay);
  EXPECT_TRUE(debug_show_log);
}

// ---- picture hold -------------------------------------------------------------------------------

TEST(PictureHold, HeldPicturesAndASessionCopyWaitingForItsGame) {
  restore_game_image();
  // Either variable could be inherited from the shell running the tests, so both are removed
  // before the hold is checked.
  unsetenv("KVT_NET_FD");
  unsetenv("KVT_AUTOHOST_NAME");
  current_app_mode = appmode_main_menu;
  KVT_native_freeze_picture(2);
  EXPECT_EQ(KVT_native_hide_picture(), 2);  // held outside the game
  current_app_mode = appmode_loading;
  EXPECT_EQ(KVT_native_hide_picture(), 0);  // the game clears it
  EXPECT_EQ(frozen, 0);

  // A hold of 1 behaves differently from a hold of 2: the loading mode does not clear it, and it
  // ends only after three passes in a row in appmode_game. The call returns 2 while holding,
  // whichever value was set.
  KVT_native_freeze_picture(1);
  current_app_mode = appmode_game;
  EXPECT_EQ(KVT_native_hide_picture(), 2);
  EXPECT_EQ(KVT_native_hide_picture(), 2);
  current_app_mode = appmode_loading;  // leaving mode 11 restarts the count
  EXPECT_EQ(KVT_native_hide_picture(), 2);
  current_app_mode = appmode_game;
  // Without the restart this would be the third game pass and would already return 0.
  EXPECT_EQ(KVT_native_hide_picture(), 2);
  EXPECT_EQ(KVT_native_hide_picture(), 2);
  EXPECT_EQ(KVT_native_hide_picture(), 0);  // the third pass in a row shows it
  EXPECT_EQ(frozen, 0);

  // A copy started for a session shows nothing until its game runs, then always; the picture is
  // shown once per process, so this is checked in a process of its own.
  expect_in_fresh_process([] {
    setenv("KVT_AUTOHOST_NAME", "host", 1);
    current_app_mode = appmode_main_menu;
    const int before = KVT_native_hide_picture();
    current_app_mode = appmode_game;
    const int in_game = KVT_native_hide_picture();
    current_app_mode = appmode_main_menu;
    const int after = KVT_native_hide_picture();
    // Before the game the result is 1, not the 2 of a held picture. The first and last calls use
    // the same mode but differ, because the game has run in between.
    if (before == 1 && in_game == 0 && after == 0) return true;
    fprintf(stderr, "hidden before the game %d, in it %d, after it %d\n", before, in_game, after);
    return false;
  });
}

}  // namespace
