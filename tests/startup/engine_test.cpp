// The engine's module order, frame helpers, and whole in-process runs of gdi_init: the engine
// through the splash to a quit, the console driven by pushed key events, and the splash's logo
// and loading bar read back from a screenshot.
#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "core/ec_config.h"
#include "core/ec_debug_log.h"
#include "core/ec_fileio.h"
#include "core/ec_memory.h"
#include "core/ec_splash.h"
#include "core/ec_strings.h"
#include "core/gdi_main.h"
#include "core/kvt_image.h"
#include "core/s_cmd.h"
#include "gfx/vro_engine.h"
#include "gfx/vro_present.h"
#include "gfx/vro_view.h"
#include "startup_support.h"
#include "support/game_image.h"
#include "ui/g_ui.h"
#include "units/g_client.h"

namespace {

std::vector<std::string> module_calls;
vro_module_data real_modules[num_engine_modules];

template <int i>
void record_init() {
  module_calls.push_back("init " + std::to_string(i));
  if (real_modules[i].init) real_modules[i].init();
}
template <int i>
void record_free() {
  module_calls.push_back("free " + std::to_string(i));
  if (real_modules[i].free) real_modules[i].free();
}

void wrap_modules() {
  module_calls.clear();
  for (int i = 0; i < num_engine_modules; i++) real_modules[i] = vro_module_table[i];
  vro_module_table[0] = vro_module_data{record_init<0>, record_free<0>};
  vro_module_table[1] = vro_module_data{record_init<1>, record_free<1>};
  vro_module_table[2] = vro_module_data{record_init<2>, record_free<2>};
  vro_module_table[3] = vro_module_data{record_init<3>, record_free<3>};
  vro_module_table[4] = vro_module_data{record_init<4>, vro_module_no_free};  // the view has nothing to free
}

TEST(Engine, ModuleTableHoldsTheFiveModulesInStartOrder) {
  restore_game_image();
  EXPECT_NE(vro_module_table[0].init, nullptr);
  EXPECT_NE(vro_module_table[3].free, nullptr);
  EXPECT_NE(vro_module_table[4].init, nullptr);
  EXPECT_EQ(vro_module_table[4].free, vro_module_no_free);  // the view has no free operation
}

TEST(Engine, VideoMemoryLineAndCallFailureLog) {
  restore_game_image();
  safestring text;
  vro_video_memory_text(1048576, 3145728, &text);
  char narrow[max_string_size];
  safestring_to_char(&text, narrow);
  EXPECT_STREQ(narrow, "Video Memory -- Vertices: 1024k Textures: 3072k Total: 4mb");
  if (!debug_log_data) debug_log_start();
  int before = num_debug_log_lines;
  EXPECT_FALSE(vro_log_call_failure(0, "f.cpp", "void f()", 7));
  EXPECT_EQ(num_debug_log_lines, before);
  EXPECT_TRUE(vro_log_call_failure(5, "f.cpp", "void f()", 7));
  EXPECT_EQ(num_debug_log_lines, before + 3);
}

TEST(Engine, ScreenQuadTrianglesInOrder) {
  screen_quad_vertex quad[6];
  vro_screen_quad_vertices(10, 20, 30, 40, quad);
  const float expected[6][4] = {{10, 20, 0, 0}, {30, 40, 1, 1}, {30, 20, 1, 0},
                                {10, 20, 0, 0}, {10, 40, 0, 1}, {30, 40, 1, 1}};
  for (int i = 0; i < 6; i++) {
    EXPECT_EQ(quad[i].x, expected[i][0]);
    EXPECT_EQ(quad[i].y, expected[i][1]);
    EXPECT_EQ(quad[i].u, expected[i][2]);
    EXPECT_EQ(quad[i].v, expected[i][3]);
    EXPECT_EQ(quad[i].colour, 0xFFFFFFFFu);
    EXPECT_EQ(quad[i].w, 1.0f);
  }
}

TEST(Loading, GridRectanglesRunRowByRow) {
  texture_rect rects[num_item_icon_rects];
  splash_fill_grid_rects(rects, num_item_icon_rects, 32, 32);
  EXPECT_FLOAT_EQ(rects[33].u0, 1.0f / 32);
  EXPECT_FLOAT_EQ(rects[33].v0, 1.0f / 32);
  EXPECT_FLOAT_EQ(rects[33].u1, 2.0f / 32);
  EXPECT_FLOAT_EQ(rects[33].v1, 2.0f / 32);
  texture_rect npc[num_npc_rects];
  splash_fill_grid_rects(npc, num_npc_rects, 16, 8);
  EXPECT_FLOAT_EQ(npc[16].u0, 0.0f);
  EXPECT_FLOAT_EQ(npc[16].v0, 1.0f / 8);
}

// Moves into a fresh folder holding the test pack for the rest of the (one-test) process.
std::string enter_run_folder() {
  std::string folder = startup_make_run_folder(true);
  EXPECT_EQ(chdir(folder.c_str()), 0);
  return folder;
}

TEST(Run, EngineRunsToTheMenuAndAQuitFreesEverythingInReverse) {
  std::string folder = enter_run_folder();
  restore_game_image();
  wrap_modules();
  std::atomic<bool> done{false}, reached_menu{false};
  // Asks for the quit once the main menu is current; should the menu not come within a generous
  // while, it asks anyway so the run ends (and fails below) instead of running on for ever.
  std::thread quitter([&] {
    const uint64_t give_up = SDL_GetTicks64() + 90000;
    while (!done && SDL_GetTicks64() < give_up) {
      if (__atomic_load_n(&current_app_mode, __ATOMIC_RELAXED) == appmode_main_menu) {
        reached_menu = true;
        break;
      }
      SDL_Delay(5);
    }
    if (done) return;
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
  });
  char name[] = "kvt-game";
  char *argv[] = {name, nullptr};
  int status = gdi_init(1, argv);
  done = true;
  quitter.join();
  EXPECT_TRUE(reached_menu) << "the main menu did not come";
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(game_graphics_loaded == false);
  EXPECT_EQ(memory_num_allocations(), 0);
  EXPECT_EQ(memory_allocated_bytes_total(), 0);
  std::vector<std::string> expected = {"init 0", "init 1", "init 2", "init 3", "init 4",
                                       "free 3", "free 2", "free 1", "free 0"};
  EXPECT_EQ(module_calls, expected);
  EXPECT_EQ(vro_main_window, nullptr);
  EXPECT_EQ(town_file_memory, nullptr);
  EXPECT_EQ(access("debug_log.txt", F_OK), 0);
  startup_remove_folder(folder);
}

void push_key(SDL_Keycode key, bool shift = false) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.keysym.sym = key;
  event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
  event.key.keysym.mod = shift ? KMOD_LSHIFT : KMOD_NONE;
  SDL_PushEvent(&event);
  event.type = SDL_KEYUP;
  SDL_PushEvent(&event);
}

void push_text(const char *text) {
  for (const char *p = text; *p; p++) push_key((SDL_Keycode)*p);
}

TEST(Run, ConsoleAnswersHelpAndShutsDown) {
  std::string folder = enter_run_folder();
  restore_game_image();
  ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0);
  push_text("help");
  push_key(SDLK_RETURN);
  push_text("shutdown");
  push_key(SDLK_RETURN);
  char name[] = "kvt-game", console[] = "-s";
  char *argv[] = {name, console, nullptr};
  EXPECT_EQ(gdi_init(2, argv), 0);
  EXPECT_TRUE(server_mode);
  EXPECT_STREQ(install_path, ".\\");  // the working folder, with the backslash appended
  EXPECT_FALSE(console_running);
  std::vector<std::string> lines;
  for (int i = 0; i < num_console_lines; i++) {
    char narrow[max_string_size];
    safestring_to_char(&console_lines[i], narrow);
    lines.push_back(narrow);
  }
  std::vector<std::string> expected = {">help", "HELP -- This command", "SHUTDOWN -- Shut down (close) the server",
                                       ">shutdown", ">"};
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(memory_num_allocations(), 0);
  SDL_Quit();
  startup_remove_folder(folder);
}

TEST(Run, ShiftFromPushedKeyEventsReachesTheHandlers) {
  restore_game_image();
  ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0);
  static unsigned last_character, last_flags;
  app_mode_table[appmode_main_menu].character = [](unsigned code) { last_character = code; };
  app_mode_table[appmode_main_menu].left_button = [](bool, unsigned flags) { last_flags = flags; };
  current_app_mode = appmode_main_menu;
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.keysym.sym = SDLK_LSHIFT;
  event.key.keysym.scancode = SDL_SCANCODE_LSHIFT;
  SDL_PushEvent(&event);
  push_key('q', true);
  event = SDL_Event{};
  event.type = SDL_MOUSEBUTTONDOWN;
  event.button.button = SDL_BUTTON_LEFT;
  SDL_PushEvent(&event);
  gdi_main_pass();
  EXPECT_EQ(last_character, (unsigned)'Q');
  EXPECT_EQ(last_flags, 4u);
  SDL_Quit();
}

TEST(Run, SplashShowsTheLogoAndTheBarAtTheirSizes) {
  std::string folder = enter_run_folder();
  std::string shots = folder + "/shots";
  ASSERT_EQ(mkdir(shots.c_str(), 0755), 0);
  setenv("KVT_SCREENSHOTS", shots.c_str(), 1);
  ASSERT_TRUE(startup_engine_in_working_folder());
  ASSERT_EQ(current_app_mode, appmode_splash);
  ASSERT_EQ(screen_size.x, 1024);
  ASSERT_EQ(screen_size.y, 768);
  // Scale 0.5: head 160 square at (432, 240); words 384 x 96 at (320, 432); bar 512 x 32 with
  // left edge 256 and top 768 - 64 = 704; at 50 % the red part ends at x 512.
  ui_scale = 0.5f;
  splash_state = splash_state_load;
  splash_fade = 100;
  splash_progress = 50;
  vro_present_reset_counts();
  vro_gl_screenshot_next();
  splash_draw();
  startup_bmp shot;
  ASSERT_TRUE(shot.load(shots + "/shot_0000.bmp"));
  ASSERT_EQ(shot.width, 512);
  ASSERT_EQ(shot.height, 384);
  const uint32_t background = 0xE7E0C3, red = 0x600000, white = 0xFFFFFF, black = 0x000000;
  EXPECT_EQ(shot.pixel(2, 2), background);
  EXPECT_EQ(shot.pixel(192, 360), red);    // (384, 720)
  EXPECT_EQ(shot.pixel(129, 353), red);    // just inside the left and top edges
  EXPECT_EQ(shot.pixel(320, 360), black);  // (640, 720)
  EXPECT_EQ(shot.pixel(382, 366), black);  // just inside the right and bottom edges
  EXPECT_EQ(shot.pixel(127, 360), white);  // the 4-pixel frame left of the bar
  EXPECT_EQ(shot.pixel(385, 360), white);  // and right of it
  EXPECT_EQ(shot.pixel(192, 351), white);  // above it
  EXPECT_EQ(shot.pixel(125, 360), background);
  EXPECT_EQ(shot.pixel(387, 360), background);
  EXPECT_EQ(shot.pixel(192, 348), background);
  // The logo textures cover their quads and nothing beside them.
  EXPECT_NE(shot.pixel(256, 160), background);  // head centre (512, 320)
  EXPECT_EQ(shot.pixel(212, 160), background);  // left of the head (x 424)
  EXPECT_EQ(shot.pixel(300, 160), background);  // right of it (x 600)
  EXPECT_NE(shot.pixel(256, 240), background);  // words centre (512, 480)
  EXPECT_EQ(shot.pixel(256, 214), background);  // the gap between head and words (y 428)
  EXPECT_EQ(shot.pixel(156, 240), background);  // left of the words (x 312)

  // Without loading there is no bar.
  splash_state = splash_state_sound;
  vro_gl_screenshot_next();
  splash_draw();
  startup_bmp no_bar;
  ASSERT_TRUE(no_bar.load(shots + "/shot_0001.bmp"));
  EXPECT_EQ(no_bar.pixel(192, 360), background);
  unsetenv("KVT_SCREENSHOTS");
  startup_engine_stop();
  startup_remove_folder(folder);
}

}  // namespace
