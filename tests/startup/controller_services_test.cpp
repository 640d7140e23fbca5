// What later game code reads of the controller, the cursor and the save buffers: stick modes,
// stored axes and button states of the current controller, the id and button checks, the two
// glyph sets, hotbar bindings, cursor positions by client and the save-buffer accessor.
#include <SDL.h>
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "app/app_image.h"
#include "core/ec_controller.h"
#include "core/ec_cursor.h"
#include "core/ec_game_hooks.h"
#include "core/ec_memory.h"
#include "core/gdi_main.h"
#include "core/kvt_image.h"
#include "items/item_defs.h"
#include "support/assert_log.h"
#include "support/game_image.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"

namespace {

// Checks what the controller, cursor and save-buffer readers give back, both for good input and
// for input they must refuse. The controller tests share a fixture that restores the image first
// and lets a test pick the current controller through a client; with no client, controller 0
// answers. A refusal is judged in two halves: the value returned or written, and the text caught
// by the assert log. One test opens SDL virtual pads to reach the detection and stick code, and
// the last one allocates the real save buffers, hides single pointers, and frees them.
bool has(const std::string &log, const char *text) { return log.find(text) != std::string::npos; }

// The readers under test work on globals, so the fixture resets the image before a test and drops
// the current client on both sides of it. A test that needs a controller other than 0 calls
// use_controller.
class ControllerServices : public ::testing::Test {
 protected:
  void SetUp() override {
    restore_game_image();
    game_globals.client = nullptr;
  }
  void TearDown() override {
    game_globals.client = nullptr;
    client[1].controller_id = 0;
  }
  // Makes client 1 current with the given controller id.
  void use_controller(int32_t id) {
    // The id is stored unchecked, so that tests can pass -1, 4 or INT_MIN and reach the checks
    // inside the readers themselves.
    client[1].controller_id = id;
    game_globals.client = &client[1];
  }
};

TEST_F(ControllerServices, ImageStartsOnTheXboxSetWithRestingSticksAndNoBindings) {
  // Spoil the values first, so that the checks below would fail if KVT_image_init left them alone.
  controller_glyph_set = glyph_set_playstation;
  controller_state[2].right_stick_mode = right_mode_free_aim;
  controller_state[2].left_stick_mode = left_mode_rest;
  controller_button_bindings[3][1] = 4;
  KVT_image_init();
  EXPECT_EQ(controller_glyph_set, glyph_set_xbox);
  for (const controller_state_data &state : controller_state) {
    EXPECT_EQ(state.left_stick_mode, left_mode_interface_steps);
    EXPECT_EQ(state.right_stick_mode, right_mode_rest);
  }
  for (const auto &bindings : controller_button_bindings)
    for (int32_t slot : bindings) EXPECT_EQ(slot, controller_binding_unbound);
}

// The engine reaches the game only through game_hooks: an unbound slot would crash the first
// caller, so building the image binds every one, and they answer for the current client.
TEST_F(ControllerServices, ImageBindsEveryEngineCallIntoTheGame) {
  // Emptying the hooks shows that game_hooks_all_set can answer false, and that the true after
  // KVT_image_init comes from that call.
  game_hooks = game_hooks_data{};
  EXPECT_FALSE(game_hooks_all_set());
  KVT_image_init();
  EXPECT_TRUE(game_hooks_all_set());
  // The fixture left no current client, so both hooks fall back to 0.
  EXPECT_EQ(game_hooks.current_controller_id(), 0);
  EXPECT_EQ(game_hooks.current_client_index(), 0u);
  // The client index and the controller id get different numbers, 1 and 3, so a hook that returned
  // one in place of the other would be caught.
  client[1].client_id = 1;
  use_controller(3);
  EXPECT_EQ(game_hooks.current_controller_id(), 3);
  EXPECT_EQ(game_hooks.current_client_index(), 1u);
}

TEST_F(ControllerServices, ModesAxesAndButtonsOfTheCurrentController) {
  // No current client: controller 0.
  controller_set_left_mode(left_mode_aiming);
  controller_set_right_mode(right_mode_tilling_aim);
  // Starting from -7 makes an output that was not written show up in the comparison.
  int32_t left = -7, right = -7;
  controller_get_modes(&left, &right);
  EXPECT_EQ(left, left_mode_aiming);
  EXPECT_EQ(right, right_mode_tilling_aim);
  // Looks at the state directly as well, because the setter and the getter could agree with each
  // other on a wrong controller.
  EXPECT_EQ(controller_state[0].right_stick_mode, right_mode_tilling_aim);

  // Client 1 on controller 2 sees only controller 2.
  use_controller(2);
  controller_set_right_mode(right_mode_digging_aim);
  // Either output may be null when the caller wants just the other one. The left mode is still the
  // starting one here, since left_mode_aiming went to controller 0.
  controller_get_modes(&left, nullptr);
  EXPECT_EQ(left, left_mode_interface_steps);
  controller_get_modes(nullptr, &right);
  EXPECT_EQ(right, right_mode_digging_aim);
  // The write for controller 2 must not have reached controller 0.
  EXPECT_EQ(controller_state[0].right_stick_mode, right_mode_tilling_aim);

  controller_handle_axis_input(SDL_CONTROLLER_AXIS_LEFTX, -9500);
  controller_handle_axis_input(SDL_CONTROLLER_AXIS_RIGHTY, 32767);
  controller_handle_axis_input(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 30001);
  // The order is left x, left y, right x, right y, left trigger, right trigger. The stored values
  // are scaled down: raw -9500 becomes -1 and full deflection 32767 becomes 16, while the trigger
  // at 30001 becomes just 1. Axes that got no event stay 0.
  const int32_t expected_axes[num_controller_axes] = {-1, 0, 0, 16, 0, 1};
  for (int32_t axis = 0; axis < num_controller_axes; axis++)
    EXPECT_EQ(controller_get_axis(axis), expected_axes[axis]) << axis;

  // The first argument is the controller id, here the current controller 2. A second down event
  // with no release between them turns pressed into held; button 16 gets no event and stays up.
  handle_my_button_input(2, true, 17);
  EXPECT_EQ(controller_get_button_state(17), button_state_pressed);
  handle_my_button_input(2, true, 17);
  EXPECT_EQ(controller_get_button_state(17), button_state_held);
  EXPECT_EQ(controller_get_button_state(16), button_state_up);
}

TEST_F(ControllerServices, BadAxesAndButtonsReportAndGiveZero) {
  // The first axis and the first button are made non-zero, so a reader that fell back to index 0
  // on a bad index would return 5 or held instead of 0.
  controller_state[0].left_x = 5;
  controller_state[0].buttons[0] = button_state_held;
  // Covers both ends of each range: -1 lies just below it, and the count itself is the first value
  // too large.
  struct {
    int32_t value;
    const char *report;
    // True sends the value to controller_get_axis, false to controller_get_button_state.
    bool axis;
  } cases[] = {{-1, "ASSERT( axis >= 0 )", true},
               {num_controller_axes, "ASSERT( axis < num_controller_axes )", true},
               {INT_MIN, "ASSERT( axis >= 0 )", true},
               {-1, "ASSERT( my_button >= 0 )", false},
               {num_controller_buttons, "ASSERT( my_button < num_controller_buttons )", false}};
  for (auto &c : cases) {
    start_assert_log();
    EXPECT_EQ(c.axis ? controller_get_axis(c.value) : controller_get_button_state(c.value), 0) << c.report;
    EXPECT_TRUE(has(take_assert_log(), c.report)) << c.report;
  }
}

TEST_F(ControllerServices, ABadControllerIdChangesNothingAndReadersGiveZero) {
  // Fill the state of all controllers alike, so that a bad id which landed on one of them would
  // show as a non-zero reading or a changed mode.
  for (controller_state_data &state : controller_state) {
    state.right_stick_mode = right_mode_placing;
    state.left_x = 3;
    state.buttons[5] = button_state_held;
  }
  // INT_MIN is expected to fail the upper check although it is negative: -1 alone counts as
  // invalid_id, and INT_MIN taken as unsigned is 2147483648, far above the limit.
  struct {
    int32_t id;
    const char *report;
  } cases[] = {{-1, "ASSERT( id != invalid_id )"},
               {4, "ASSERT( id < max_num_controllers )"},
               {INT_MIN, "ASSERT( id < max_num_controllers )"}};
  for (auto &c : cases) {
    use_controller(c.id);
    // The 9s must be replaced: on a bad id controller_get_modes writes 0 to both outputs instead
    // of leaving them as they were.
    int32_t left = 9, right = 9;
    // The four calls share one capture, so log holds their reports together and the check below
    // looks for the text anywhere in it.
    std::string log = logged_asserts([&] {
      controller_set_right_mode(right_mode_skill_targeting);
      controller_get_modes(&left, &right);
      EXPECT_EQ(controller_get_axis(controller_axis_left_x), 0);
      EXPECT_EQ(controller_get_button_state(5), button_state_up);
    });
    EXPECT_EQ(left, 0) << c.id;
    EXPECT_EQ(right, 0) << c.id;
    EXPECT_TRUE(has(log, c.report)) << c.id << ": " << log;
  }
  // The setter ran once per bad id with a different mode, and none of those writes may have
  // landed.
  for (const controller_state_data &state : controller_state) EXPECT_EQ(state.right_stick_mode, right_mode_placing);
}

// No pad is opened in this test, so the missing pad alone could also end both calls. The id report
// shows that the id is looked at before the pad.
TEST_F(ControllerServices, SticksCheckTheControllerIdBeforeAnythingElse) {
  struct {
    int32_t id;
    const char *report;
  } cases[] = {{-1, "ASSERT( id != invalid_id )"}, {4, "ASSERT( id < max_num_controllers )"}};
  for (auto &c : cases) {
    use_controller(c.id);
    // Non-zero starting values prove that a failed call clears its output vector.
    vector2d left{5.0f, 5.0f}, right{5.0f, 5.0f};
    std::string log = logged_asserts([&] {
      // The left stick reports failure as -1 and the right one as false, so callers must test them
      // differently.
      EXPECT_EQ(controller_get_adjusted_left_stick(&left), -1);
      EXPECT_FALSE(controller_get_adjusted_right_stick(&right));
    });
    EXPECT_TRUE(has(log, c.report)) << c.id << ": " << log;
    EXPECT_EQ(left.x, 0.0f);
    EXPECT_EQ(left.y, 0.0f);
    EXPECT_EQ(right.x, 0.0f);
    EXPECT_EQ(right.y, 0.0f);
  }
}

// SDL's buttons beyond the table (the misc button, the paddles, the touchpad) have no game
// button and their events are dropped: they must not act as A. Values SDL never sends report.
TEST_F(ControllerServices, SdlButtonsOutsideTheTableHaveNoGameButton) {
  // Three outcomes are kept apart. SDL_CONTROLLER_BUTTON_INVALID, which is -1, shares game button
  // 0 with A and counts as mapped. The extra SDL buttons give -1 silently. Values outside SDL's
  // range, such as -2 or SDL_CONTROLLER_BUTTON_MAX, give -1 and a report.
  struct {
    int sdl_button;
    int32_t game_button;
    bool reported, mapped;
  } cases[] = {{SDL_CONTROLLER_BUTTON_INVALID, 0, false, true},
               {SDL_CONTROLLER_BUTTON_A, 0, false, true},
               {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 15, false, true},
               {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 10, false, true},
               {-2, -1, true, false},
               {SDL_CONTROLLER_BUTTON_MISC1, -1, false, false},
               {SDL_CONTROLLER_BUTTON_PADDLE1, -1, false, false},
               {SDL_CONTROLLER_BUTTON_TOUCHPAD, -1, false, false},
               {SDL_CONTROLLER_BUTTON_MAX, -1, true, false},
               {INT_MAX, -1, true, false}};
  for (auto &c : cases) {
    start_assert_log();
    EXPECT_EQ(controller_sdl_to_button(c.sdl_button), c.game_button) << c.sdl_button;
    // Comparing with the expected flag checks both directions: a report that is missing and one
    // that should not be there both fail.
    EXPECT_EQ(has(take_assert_log(), "ASSERT( sdl_button == -1 )"), c.reported) << c.sdl_button;
    EXPECT_EQ(controller_sdl_button_is_mapped(c.sdl_button), c.mapped) << c.sdl_button;
  }
}

TEST_F(ControllerServices, TheGlyphSetPicksThePictures) {
  // The last two columns are the expected characters of the small and the large font, with -1
  // where the set has no picture. A button may have one without the other: on the Xbox set START
  // has just the large one and the right d-pad just the small one.
  struct {
    int32_t set;
    int sdl_button;
    int32_t small, large;
  } cases[] = {
      {glyph_set_xbox, SDL_CONTROLLER_BUTTON_A, 153, 133},
      {glyph_set_xbox, SDL_CONTROLLER_BUTTON_Y, 156, 136},
      {glyph_set_xbox, SDL_CONTROLLER_BUTTON_START, -1, 154},
      {glyph_set_xbox, SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 157, 155},
      {glyph_set_xbox, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 166, -1},
      {glyph_set_xbox, SDL_CONTROLLER_BUTTON_INVALID, -1, -1},
      {glyph_set_playstation, SDL_CONTROLLER_BUTTON_A, 169, 137},
      {glyph_set_playstation, SDL_CONTROLLER_BUTTON_B, 170, 138},
      {glyph_set_playstation, SDL_CONTROLLER_BUTTON_Y, 172, 140},
      {glyph_set_playstation, SDL_CONTROLLER_BUTTON_START, -1, -1},
      {glyph_set_playstation, SDL_CONTROLLER_BUTTON_LEFTSHOULDER, -1, -1},
      {glyph_set_playstation, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, -1, -1},
      {glyph_set_playstation, SDL_CONTROLLER_BUTTON_DPAD_LEFT, 168, -1},
      {glyph_set_playstation, SDL_CONTROLLER_BUTTON_BACK, 159, -1},
      {glyph_set_playstation, SDL_CONTROLLER_BUTTON_INVALID, -1, -1},
  };
  for (auto &c : cases) {
    // Writing the global directly selects the set without opening a pad; both lookups read it when
    // they are called.
    controller_glyph_set = c.set;
    start_assert_log();
    int32_t small = get_ps_smallfont_char_0(c.sdl_button);
    int32_t large = get_ps_special_char(c.sdl_button);
    std::string log = take_assert_log();
    EXPECT_EQ(small, c.small) << c.set << "/" << c.sdl_button;
    EXPECT_EQ(large, c.large) << c.set << "/" << c.sdl_button;
    // A missing picture is reported, and only then; written as a code unit it is 0xFFFF.
    bool missing = (small == -1 || large == -1) && c.sdl_button != SDL_CONTROLLER_BUTTON_INVALID;
    // SDL_CONTROLLER_BUTTON_INVALID also gives -1 twice, but no button was asked for, so it must
    // stay silent.
    EXPECT_EQ(has(log, "ASSERT( sdl_code == invalid_id )"), missing) << c.set << "/" << c.sdl_button;
  }
  EXPECT_EQ((wchar16)get_ps_smallfont_char(SDL_CONTROLLER_BUTTON_START), 0xFFFF);
  // Each set answers the same whatever set is current.
  controller_glyph_set = glyph_set_xbox;
  EXPECT_EQ(get_ps_smallfont_char(SDL_CONTROLLER_BUTTON_X), 171);
  EXPECT_EQ(get_xbox_smallfont_char(SDL_CONTROLLER_BUTTON_X), 155);
}

// A virtual pad with the given USB vendor, opened and detected as at start-up.
void open_virtual_pad(uint16_t vendor, int *index) {
  // SDL refuses a descriptor whose version is not set, so zeroing alone is not enough.
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  // With this type SDL supplies a controller mapping for the virtual joystick itself, so it can be
  // opened as a game controller.
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  desc.vendor_id = vendor;
  desc.product_id = 0x1234;
  *index = SDL_JoystickAttachVirtualEx(&desc);
  // The ASSERT_ macros work only in functions that return void, which is why the index goes back
  // through a pointer.
  ASSERT_GE(*index, 0) << SDL_GetError();
  // The order matters: the pad must be attached before it can be opened as main_gamepad, and
  // opened before detection can choose a glyph set from it.
  controller_set_gamepad();
  ASSERT_NE(main_gamepad, nullptr);
  controller_detect();
}

TEST_F(ControllerServices, APlayStationPadSelectsItsSetAndABadIdStillGetsNoStick) {
  ASSERT_EQ(SDL_Init(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
  // The first vendor id selects the PlayStation set; a different id and no id at all both end on
  // the Xbox set.
  struct {
    uint16_t vendor;
    int32_t set;
  } pads[] = {{controller_vendor_sony, glyph_set_playstation}, {0x045E, glyph_set_xbox}, {0, glyph_set_xbox}};
  for (auto &pad : pads) {
    int index = -1;
    open_virtual_pad(pad.vendor, &index);
    EXPECT_EQ(controller_glyph_set, pad.set) << pad.vendor;
    SDL_Joystick *joystick = SDL_GameControllerGetJoystick(main_gamepad);
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, 20000);
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_RIGHTX, 20000);
    // SDL passes virtual axis values on during an update, so without this call the sticks would
    // still read as centred.
    SDL_GameControllerUpdate();
    vector2d out{};
    EXPECT_EQ(controller_get_adjusted_left_stick(&out), 1);
    use_controller(4);  // an open pad does not make a bad id usable
    EXPECT_EQ(controller_get_adjusted_left_stick(&out), -1);
    EXPECT_FALSE(controller_get_adjusted_right_stick(&out));
    EXPECT_EQ(out.x, 0.0f);
    // Back to controller 0, or the first stick read of the next pad would still use id 4 and give
    // -1.
    game_globals.client = nullptr;
    controller_close();
    SDL_JoystickDetachVirtual(index);
    EXPECT_EQ(controller_glyph_set, glyph_set_xbox);  // closing detects again: no pad
  }
  SDL_Quit();
}

// ---- cursor ---------------------------------------------------------------------------------

TEST(CursorServices, PositionsByClientAndTheCurrentClient) {
  restore_game_image();
  // Client i gets (10i + 1, 20i + 2), so client 2 has (21, 42). The added 1 and 2 keep client 0
  // apart from the (0, 0) that a bad index gives.
  for (int i = 0; i < max_clients; i++) cursor_positions[i] = ivector2d{10 * i + 1, 20 * i + 2};
  for (uint32_t i = 0; i < max_clients; i++) {
    ivector2d p = cursor_get_position(i);
    EXPECT_EQ(p.x, (int32_t)(10 * i + 1));
    EXPECT_EQ(p.y, (int32_t)(20 * i + 2));
  }
  // The index is unsigned, so invalid_id is merely a very large number and the one upper check
  // catches it together with 4.
  for (uint32_t bad : {4u, invalid_id}) {
    start_assert_log();
    ivector2d p = cursor_get_position(bad);
    EXPECT_TRUE(has(take_assert_log(), "ASSERT( index < max_clients )")) << bad;
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 0);
  }
  game_globals.client = nullptr;
  EXPECT_EQ(cursor_current_client(), 0u);
  game_globals.client = &client[2];
  client[2].client_id = 2;
  // The index comes from client_id, so client 2 leads to x = 10 * 2 + 1 = 21.
  EXPECT_EQ(cursor_get_position(cursor_current_client()).x, 21);
  game_globals.client = nullptr;
}

// ---- save buffers ---------------------------------------------------------------------------

TEST(SaveMemory, EachKindGivesItsHeaderAndFileBuffersOrReportsTheMissingOne) {
  restore_game_image();
  save_memory_buffers out{};
  // Nothing is allocated yet, so the header pointer is null and the request must be refused.
  std::string log = logged_asserts([&] { EXPECT_FALSE(save_memory_get(save_memory_game, &out)); });
  EXPECT_TRUE(has(log, "ASSERT( game_header_memory )")) << log;
  EXPECT_EQ(out.header, nullptr);

  save_memory_allocate();
  // This table copies the buffer pointers, so it has to be built after save_memory_allocate. The
  // sizes are 64 MiB for the game file and 8 MiB for the other two.
  struct {
    int32_t kind;
    uint8_t *header, *file;
    int32_t file_size;
  } kinds[] = {{save_memory_game, game_header_memory, game_file_memory, 0x4000000},
               {save_memory_town, town_header_memory, town_file_memory, 0x800000},
               {save_memory_account, account_header_memory, account_file_memory, 0x800000}};
  for (auto &k : kinds) {
    // A fatal check, because the writes below go through the returned pointers.
    ASSERT_TRUE(save_memory_get(k.kind, &out)) << k.kind;
    EXPECT_EQ(out.header, k.header);
    EXPECT_EQ(out.file, k.file);
    EXPECT_EQ(out.file_size, k.file_size);
    out.header[save_header_memory_size - 1] = 1;  // the sizes are the allocated ones
    out.file[out.file_size - 1] = 1;
  }

  // Keep the pointer while the global is null and put it back later; otherwise save_memory_free
  // could not find the buffer and the final count would not be 0.
  uint8_t *kept = game_file_memory;
  game_file_memory = nullptr;
  log = logged_asserts([&] { EXPECT_FALSE(save_memory_get(save_memory_game, &out)); });
  EXPECT_TRUE(has(log, "ASSERT( game_file_memory )")) << log;
  // The header does exist here and out still held the account buffers, so null in both fields
  // shows that a refusal clears the whole answer.
  EXPECT_EQ(out.header, nullptr);
  EXPECT_EQ(out.file, nullptr);
  game_file_memory = kept;
  uint8_t *kept_header = town_header_memory;
  town_header_memory = nullptr;
  log = logged_asserts([&] { EXPECT_FALSE(save_memory_get(save_memory_town, &out)); });
  EXPECT_TRUE(has(log, "ASSERT( town_header_memory )")) << log;
  town_header_memory = kept_header;
  log = logged_asserts([&] { EXPECT_FALSE(save_memory_get(3, &out)); });
  // For an unknown kind just the presence of a report is checked, not its wording.
  EXPECT_FALSE(log.empty());
  save_memory_free();
  EXPECT_EQ(memory_num_allocations(), 0);
}

}  // namespace
