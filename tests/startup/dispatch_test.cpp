// Event dispatch to the current mode's slots, window focus, quit, and app mode 0's failure path.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ec_memory.h"
#include "core/gdi_main.h"
#include "core/kvt_image.h"
#include "gfx/vro_view.h"
#include "native_platform.h"
#include "support/game_image.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"
#include "units/g_units.h"
#include "world/g_dungeon.h"
#include "world/g_rlg.h"

namespace {

// Feeds hand-made SDL events to app_event_dispatch and checks which slot, flag or clock they
// reach. The fixture fills the options mode's row with lambdas that append short texts to this
// list, so both the content and the order of the calls can be compared. The list is global because
// lambdas stored as plain function pointers cannot capture. The last two tests leave dispatch:
// they occupy a pointer before a start or an allocation and check where it stops and what is
// freed.
std::vector<std::string> seen;

class Dispatch : public ::testing::Test {
 protected:
  void SetUp() override {
    restore_game_image();
    clients_init();
    game_globals.client = nullptr;
    seen.clear();
    app_mode_data &row = app_mode_table[appmode_options];
    // Clearing the row leaves the slots that are not filled below empty, which the test of skipped
    // slots relies on.
    row = app_mode_data{};
    row.wheel = [](int step) { seen.push_back("wheel " + std::to_string(step)); };
    row.left_button = [](bool down, unsigned) { seen.push_back(down ? "left down" : "left up"); };
    row.right_button = [](bool down, unsigned) { seen.push_back(down ? "right down" : "right up"); };
    row.key_up = [](unsigned key) { seen.push_back("key up " + std::to_string(key)); };
    // Set directly instead of through set_app_mode, so that no mode change runs.
    current_app_mode = appmode_options;
  }
};

SDL_Event make(uint32_t type) {
  SDL_Event event{};
  event.type = type;
  return event;
}

TEST_F(Dispatch, EventsReachTheirSlotsAndEmptySlotsAreSkipped) {
  SDL_Event wheel = make(SDL_MOUSEWHEEL);
  // Just the direction survives, and it is reversed: y = 2 gives step -1, not -2. A y of 0 is not
  // dropped but counts as the other direction and gives 1.
  wheel.wheel.y = 2;
  EXPECT_FALSE(app_event_dispatch(&wheel));
  wheel.wheel.y = 0;
  app_event_dispatch(&wheel);
  SDL_Event button = make(SDL_MOUSEBUTTONDOWN);
  button.button.button = SDL_BUTTON_RIGHT;
  app_event_dispatch(&button);
  button.button.button = SDL_BUTTON_MIDDLE;  // no slot for the middle button
  app_event_dispatch(&button);
  button = make(SDL_MOUSEBUTTONUP);
  button.button.button = SDL_BUTTON_LEFT;
  app_event_dispatch(&button);
  SDL_Event key = make(SDL_KEYUP);
  key.key.keysym.sym = SDLK_ESCAPE;
  app_event_dispatch(&key);
  key.type = SDL_KEYDOWN;  // key-down and character slots are empty in this mode
  app_event_dispatch(&key);
  SDL_Event axis = make(SDL_CONTROLLERAXISMOTION);  // no controller open: ignored
  app_event_dispatch(&axis);
  std::vector<std::string> expected = {"wheel -1", "wheel 1", "right down", "left up", "key up 27"};
  EXPECT_EQ(seen, expected);
}

TEST_F(Dispatch, QuitWithoutAClientReportsButEndsTheLoop) {
  SDL_Event quit = make(SDL_QUIT);
  EXPECT_TRUE(app_event_dispatch(&quit));
  EXPECT_EQ(current_app_mode, appmode_options);  // the running-game way changed nothing
}

TEST_F(Dispatch, QuitWithAnIdleClientEntersTheQuitMode) {
  // Static, because the lambda cannot capture a local; it is set to 0 separately so that a
  // repeated run in one process starts afresh.
  static int quit_entered;
  quit_entered = 0;
  app_mode_table[appmode_quit].enter = [] { quit_entered++; };
  game_globals.client = &client[0];
  // With no game running, the quit goes straight to the quit mode.
  client[0].game_state = game_state_none;
  SDL_Event quit = make(SDL_QUIT);
  EXPECT_TRUE(app_event_dispatch(&quit));
  EXPECT_EQ(current_app_mode, appmode_quit);
  EXPECT_TRUE(app_event_dispatch(&quit));  // already there: not entered again
  EXPECT_EQ(quit_entered, 1);
}

TEST_F(Dispatch, FocusPausesAndResumesTheClock) {
  EXPECT_TRUE(app_is_active);
  SDL_Event window = make(SDL_WINDOWEVENT);
  window.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  app_event_dispatch(&window);
  EXPECT_FALSE(app_is_active);
  // The same time, 100 after a reset to 0, is asked about twice. It is refused while inactive and
  // accepted once focus is back, so the flag decides and not the time passed.
  game_clock_reset(0);
  EXPECT_FALSE(game_tick_ready_at(100));
  window.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
  app_event_dispatch(&window);
  EXPECT_TRUE(app_is_active);
  EXPECT_TRUE(game_tick_ready_at(100));
  window.window.event = SDL_WINDOWEVENT_HIDDEN;
  app_event_dispatch(&window);
  EXPECT_FALSE(app_is_active);
  SDL_Event foreground = make(SDL_APP_DIDENTERFOREGROUND);
  app_event_dispatch(&foreground);
  EXPECT_TRUE(app_is_active);
}

TEST_F(Dispatch, RestoredAndMaximisedRescaleTheMouseAndResume) {
  static int client_width, client_height;
  // Replaces the real window size with the two statics, which each row below sets before it sends
  // its event.
  KVT_native_set_window_size_query([](int *width, int *height) {
    *width = client_width;
    *height = client_height;
    return true;
  });
  screen_size = ivector2d{1024, 768};
  // The scale is the screen size divided by the window size: 1024 / 512 = 2 and 1024 / 2048 = 0.5.
  // If either side of the window is 0, both scales become 1, so 640 x 0 gives 1 and not 1.6 for x.
  struct {
    uint8_t id;
    int width, height;
    float scale_x, scale_y;
  } cases[] = {{SDL_WINDOWEVENT_RESTORED, 512, 384, 2.0f, 2.0f},
               {SDL_WINDOWEVENT_MAXIMIZED, 2048, 768, 0.5f, 1.0f},
               {SDL_WINDOWEVENT_RESTORED, 0, 0, 1.0f, 1.0f},
               {SDL_WINDOWEVENT_MAXIMIZED, 640, 0, 1.0f, 1.0f}};
  for (auto &c : cases) {
    client_width = c.width;
    client_height = c.height;
    // Cleared for each row, so that every event has to resume the app by itself.
    app_is_active = false;
    window_event_handle(c.id);
    EXPECT_EQ(mouse_scale.x, c.scale_x) << c.width << "x" << c.height;
    EXPECT_EQ(mouse_scale.y, c.scale_y) << c.width << "x" << c.height;
    EXPECT_TRUE(app_is_active);
  }
  KVT_native_set_window_size_query(nullptr);
}

TEST(InitMode, AnOccupiedAreaGoesStraightToQuitAndFreesWhatWasMade) {
  restore_game_image();
  // Allocated through the counted allocator, so the final count of 0 also proves that the
  // occupying block was freed.
  unit_hash_table = (unit *)KUV_MALLOC(16, "occupied");
  set_app_mode(appmode_init);
  EXPECT_EQ(current_app_mode, appmode_quit);
  EXPECT_EQ(world_list, nullptr);
  EXPECT_EQ(world_rlg, nullptr);
  EXPECT_EQ(unit_hash_table, nullptr);
  EXPECT_FALSE(definitions_loaded);
  EXPECT_EQ(memory_num_allocations(), 0);
}

TEST(SaveBuffers, AllocatedInOrderUntilTheFirstOccupiedOneAndAllFreed) {
  restore_game_image();
  save_memory_allocate();
  // Four headers of 1 KiB and four file buffers, two of 8 MiB and two of 64 MiB.
  EXPECT_EQ(memory_num_allocations(), 8);
  EXPECT_EQ(memory_allocated_bytes_total(), 2 * (8 << 20) + 2 * (64 << 20) + 4 * 1024);
  save_memory_free();
  EXPECT_EQ(memory_num_allocations(), 0);
  EXPECT_EQ(account_header_memory, nullptr);

  // An occupied cloud file buffer stops the allocation there: the four before it are made.
  static uint8_t occupied;
  cloud_file_memory = &occupied;
  save_memory_allocate();
  EXPECT_EQ(memory_num_allocations(), 4);
  EXPECT_EQ(memory_allocated_bytes_total(), (8 << 20) + (64 << 20) + 2 * 1024);
  EXPECT_NE(game_header_memory, nullptr);
  EXPECT_EQ(cloud_header_memory, nullptr);
  EXPECT_EQ(account_file_memory, nullptr);
  // The pointer leads to a static byte, not to allocated memory, so it must be cleared before
  // save_memory_free runs.
  cloud_file_memory = nullptr;
  save_memory_free();
  EXPECT_EQ(memory_num_allocations(), 0);
}

}  // namespace
