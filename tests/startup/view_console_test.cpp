// Views (drawing size, viewports, projections, mouse scale) and the text console.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/ec_assert.h"
#include "core/ec_config.h"
#include "core/ec_debug_log.h"
#include "core/ec_strings.h"
#include "core/gdi_main.h"
#include "core/kvt_image.h"
#include "core/s_cmd.h"
#include "core_a/core_a_test_util.h"
#include "gfx/vro_engine.h"
#include "gfx/vro_texture.h"
#include "gfx/vro_view.h"
#include "items/item_defs.h"
#include "support/assert_log.h"
#include "support/game_image.h"
#include "units/g_game_globals.h"

namespace {

// The views live in globals, so each case starts from a restored image and a single view.
class Views : public ::testing::Test {
 protected:
  void SetUp() override {
    restore_game_image();
    num_views = 1;
  }
};

// A configured size that fits the desktop is kept, and a larger one is cut to the desktop in both
// the chosen size and the configuration. The camera distance is rewritten only in the cut cases:
// 2560 x 1440 on a 1920 x 1080 desktop becomes 1920 x 1080 with distance 30.
TEST_F(Views, ConfiguredSizeIsBoundedByTheDesktop) {
  struct {
    int config_w, config_h, desktop_w, desktop_h, w, h;
    float camera;  // 0: untouched
  } cases[] = {{2560, 1440, 1920, 1080, 1920, 1080, 30.0f},
               {1920, 1080, 3440, 1440, 1920, 1080, 0.0f},
               {4000, 2000, 3840, 1600, 3840, 1600, 31.0f},
               {1920, 1080, 1024, 768, 1024, 768, 20.0f}};
  for (auto &c : cases) {
    config.window_width = c.config_w;
    config.window_height = c.config_h;
    // No cut case expects 0, so a distance still at 0 shows that the call left it alone.
    config.camera_dist = 0.0f;
    vro_choose_windowed_size(c.desktop_w, c.desktop_h);
    EXPECT_EQ(chosen_display_size.x, c.w);
    EXPECT_EQ(chosen_display_size.y, c.h);
    EXPECT_EQ(config.window_width, c.w);
    EXPECT_EQ(config.window_height, c.h);
    EXPECT_FLOAT_EQ(config.camera_dist, c.camera) << c.desktop_w;
  }
}

TEST_F(Views, DisplayModesKeepOnlyUsableSizes) {
  EXPECT_FALSE(vro_display_mode_usable(800, 600));
  EXPECT_FALSE(vro_display_mode_usable(4096, 2160));
  EXPECT_TRUE(vro_display_mode_usable(1024, 720));
  EXPECT_TRUE(vro_display_mode_usable(3840, 2160));
  // One row below the accepted 1024 x 720, which pins the lower height limit exactly.
  EXPECT_FALSE(vro_display_mode_usable(1024, 719));
}

TEST_F(Views, MouseScaleFollowsTheClientArea) {
  screen_size = ivector2d{1280, 720};
  // The scale is screen size over client size: 1280 / 2560 and 720 / 1440 both give 0.5.
  vro_compute_mouse_scale(2560, 1440);
  EXPECT_FLOAT_EQ(mouse_scale.x, 0.5f);
  EXPECT_FLOAT_EQ(mouse_scale.y, 0.5f);
  // A client area without width would divide by zero. Both axes then fall back to 1, even though
  // the height alone would still give 0.5.
  vro_compute_mouse_scale(0, 1440);
  EXPECT_FLOAT_EQ(mouse_scale.x, 1.0f);
  EXPECT_FLOAT_EQ(mouse_scale.y, 1.0f);
}

TEST_F(Views, TwoViewsHalveTheViewportAndTheCentreMapsToItsMiddle) {
  screen_size = ivector2d{1920, 1080};
  // The number of views has to be set before vro_view_init, which derives the viewport from it:
  // 1920 / 2 = 960 for each view, while the drawing viewport keeps the full width.
  num_views = 2;
  vro_view_init();
  EXPECT_FLOAT_EQ(view_viewport.width, 960.0f);
  EXPECT_FLOAT_EQ(drawing_viewport.width, 1920.0f);
  EXPECT_EQ(view_size.x, 960);
  client_view_data &cv = client_views[1];
  // The eye sits 30 units from the plane z = 0 and looks straight along z, so the looked-at point
  // must project to the middle of the 960 x 1080 view, at (480, 540).
  cv.eye = vector3d{100.0f, 50.0f, -30.0f};
  cv.look_at = vector3d{100.0f, 50.0f, 0.0f};
  vector3d up{0.0f, -1.0f, 0.0f};
  matrix_lookat_lh(&cv.view, &cv.eye, &cv.look_at, &up);
  matrix_perspective_fov_lh(&cv.projection, vro_view_fov, 960, 1080, vro_view_near, vro_view_far);
  vector2d screen{};
  vro_world_to_view(1, &cv.look_at, &screen);
  EXPECT_NEAR(screen.x, 480.0f, 0.01f);
  EXPECT_NEAR(screen.y, 540.0f, 0.01f);
  // And back: the view's centre lies over the looked-at point on the plane z = 0.
  vector3d world{};
  vro_view_to_world(1, ivector2d{480, 540}, &world);
  EXPECT_NEAR(world.x, 100.0f, 0.01f);
  EXPECT_NEAR(world.y, 50.0f, 0.01f);
}

TEST_F(Views, RemovingRenderSurfacesReportsBadMemoryRecordsAndGivesBackTheGoodOnes) {
  // With every entry free first, record 2 is the only one in use and its 4096 bytes are the whole
  // total.
  for (uint32_t &entry : rendering_surface_allocations_tbl) entry = invalid_id;
  rendering_surface_allocations_tbl[2] = 4096;
  total_texture_memory = 4096;
  texture_rendering[0].target_texture_mem_id[0] = 2;   // a record in use
  texture_rendering[1].target_texture_mem_id[1] = 16;  // outside the table
  texture_rendering[2].target_texture_mem_id[3] = 5;   // a free record
  // The removal has to carry on past both bad ids. The checks below expect the good record
  // returned, the total back at 0 and every id cleared, the bad ones included.
  std::string log = logged_asserts([] { vro_texture_memory_rendering_surface_remove(); });
  EXPECT_NE(log.find("ASSERT( rsa_id < max_rendering_surface_allocs )"), std::string::npos) << log;
  EXPECT_NE(log.find("ASSERT( rendering_surface_allocations_tbl[ rsa_id ] != invalid_id )"), std::string::npos) << log;
  EXPECT_EQ(total_texture_memory, 0);
  for (uint32_t entry : rendering_surface_allocations_tbl) EXPECT_EQ(entry, invalid_id);
  for (const texture_rendering_data &record : texture_rendering)
    for (uint32_t id : record.target_texture_mem_id) EXPECT_EQ(id, invalid_id);
}

// ---- console ---------------------------------------------------------------------------------

std::string line_text(int i) {
  char narrow[max_string_size];
  safestring_to_char(&console_lines[i], narrow);
  return narrow;
}

void type(const char *text) {
  // The cast keeps characters above 127 from turning negative where char is signed.
  for (const char *p = text; *p; p++) console_char((unsigned char)*p);
}

// Entering console mode leaves a single line holding the bare prompt, and the line numbers in the
// cases below count from it.
class Console : public ::testing::Test {
 protected:
  void SetUp() override {
    restore_game_image();
    set_app_mode(appmode_console);
  }
};

TEST_F(Console, HelpAddsTheTwoCommandLinesAndANewPrompt) {
  type("help");
  // Key 13 is Enter. The typed line stays, two answer lines follow and a new prompt closes the
  // list, which makes four.
  console_keydown(13);
  ASSERT_EQ(num_console_lines, 4);
  EXPECT_EQ(line_text(0), ">help");
  EXPECT_EQ(line_text(1), "HELP -- This command");
  EXPECT_EQ(line_text(2), "SHUTDOWN -- Shut down (close) the server");
  EXPECT_EQ(line_text(3), ">");
  EXPECT_TRUE(console_running);
}

TEST_F(Console, OnlyTheFirstWordCountsAndShutdownEndsAfterTheFrame) {
  // Leading blanks, lower case and the trailing word must not keep the command from being
  // recognised.
  type("   shutdown   now");
  console_keydown(13);
  // The command only clears the running flag. The mode stays at console until gdi_blit, which then
  // switches to quit.
  EXPECT_FALSE(console_running);
  EXPECT_EQ(current_app_mode, appmode_console);
  ASSERT_TRUE(console_create_screen_buffer());
  gdi_blit();
  EXPECT_EQ(current_app_mode, appmode_quit);
}

TEST_F(Console, EditingKeepsThePromptAndLongWordsAreCut) {
  // Key 8 is backspace, which must stop at the prompt character.
  console_keydown(8);
  EXPECT_EQ(line_text(0), ">");
  type("ab");
  console_char(9);    // below the printable range
  console_char(200);  // above it
  console_keydown(8);
  EXPECT_EQ(line_text(0), ">a");
  console_keydown(8);
  // The line is already down to the prompt here, so this second backspace has nothing left to
  // remove.
  console_keydown(8);
  EXPECT_EQ(line_text(0), ">");
  // An unknown 40-letter word is answered with the cut 31-letter word.
  type("abcdefghijklmnopqrstuvwxyzabcdefghijklmn");
  console_keydown(13);
  std::string answer = line_text(1);
  EXPECT_NE(answer.find("ABCDEFGHIJKLMNOPQRSTUVWXYZABCDE"), std::string::npos);
  // The pair of searches fixes the cut exactly: 26 letters plus A to E make 31 and must appear,
  // while the 32nd letter, F, must not.
  EXPECT_EQ(answer.find("ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEF"), std::string::npos);
}

TEST_F(Console, TheSeventeenthLineDropsTheFirst) {
  // Every Enter adds at least a new prompt, so sixteen of them on top of the first line overflow
  // the list and push the oldest line out.
  for (int i = 0; i < 16; i++) {
    type(i == 0 ? "first" : "x");
    console_keydown(13);
  }
  EXPECT_EQ(num_console_lines, max_console_lines);
  EXPECT_NE(line_text(0), ">first");
  EXPECT_EQ(line_text(max_console_lines - 1), ">");
}

TEST_F(Console, MalformedLinesAreRefused) {
  safestring line;
  // The text lacks the leading '>' that console lines carry, so even a known command is refused
  // without adding a line. A null line is refused the same way.
  safestring_create(&line, u"help");
  int before = num_console_lines;
  server_parse_command(&line);
  server_parse_command(nullptr);
  EXPECT_EQ(num_console_lines, before);
}

// ---- texts of a missing string table --------------------------------------------------------

// Leaves non-zero bytes where the next call's locals will lie, so a text never written shows.
__attribute__((noinline)) void dirty_stack() {
  // volatile keeps the compiler from dropping writes to an array that nothing reads.
  volatile char junk[64 * 1024];
  for (size_t i = 0; i < sizeof junk; i++) junk[i] = 'A';
}

// Runs with an empty string table (as when the pack is missing), then puts the table back.
class MissingStringTable : public Console {
 protected:
  void SetUp() override {
    // The base set-up runs first, while the string table is still in place; only then is the table
    // saved and hidden.
    Console::SetUp();
    saved_rows_ = string_definitions;
    saved_count_ = num_string_definitions;
    string_definitions = nullptr;
    num_string_definitions = 0;
  }
  // The table pointer and count are globals, so they must be put back or later cases would run
  // without their texts.
  void TearDown() override {
    string_definitions = saved_rows_;
    num_string_definitions = saved_count_;
  }
  string_definition_data *saved_rows_ = nullptr;
  int32_t saved_count_ = 0;
};

TEST_F(MissingStringTable, FatalErrorBoxShowsAnEmptyText) {
  stderr_capture err;
  dirty_stack();
  gdi_fatal_error(76);
  std::string out = err.take();
  // The newline directly after the bracket and blank proves that the message text is empty.
  EXPECT_NE(out.find("native: MessageBox [Fatal Error] \n"), std::string::npos) << out;
  EXPECT_EQ(out.find('?'), std::string::npos) << out;
}

TEST_F(MissingStringTable, UnknownCommandIsAnsweredWithTheWordAlone) {
  safestring line;
  // The leading '>' is needed here, since a line without it is refused before any answer is made.
  safestring_create(&line, u">frobnicate");
  dirty_stack();
  server_parse_command(&line);
  EXPECT_EQ(line_text(num_console_lines - 1), "FROBNICATE");
}

TEST_F(MissingStringTable, WindowTitleIsEmpty) {
  // An inherited variable must not supply the title, which is meant to come from the empty table.
  unsetenv("KVT_WINDOW_TITLE");
  ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
  dirty_stack();
  ASSERT_TRUE(vro_create_app_window());
  EXPECT_STREQ(SDL_GetWindowTitle(vro_main_window), "");
  // The window has to go before SDL_Quit shuts down the video system it belongs to.
  vro_destroy_app_window();
  SDL_Quit();
}

TEST_F(Console, GlyphsAreDrawnInWhiteInsideTheBuffer) {
  ASSERT_TRUE(console_create_screen_buffer());
  type("H");
  console_draw();
  // Line 0: '>' at x 8, 'H' at x 16; the 8 x 12 cell of 'H' holds white pixels and nothing else.
  int white = 0, other = 0;
  for (int y = 0; y < 12; y++)
    for (int x = 16; x < 24; x++) {
      uint32_t p = screen_buffer[y * console_width + x];
      if (p == 0xFFFFFFu)
        white++;
      else if (p != 0)
        other++;
    }
  EXPECT_GT(white, 10);
  EXPECT_EQ(other, 0);
  // The first glyph starts at x 8, so the corner pixel must keep the background's 0.
  EXPECT_EQ(screen_buffer[0], 0u);
  // Drawing leaves no plot function selected, so a later glyph cannot reuse the choice made for an
  // earlier one.
  EXPECT_EQ(gdi_draw_function, nullptr);
  // A glyph crossing the buffer's edge is clipped, never written outside.
  gdi_set_draw_function(1020, 760, 1028, 772);
  EXPECT_EQ(gdi_draw_function, console_plot_pixel);
  // Cleared so that the next check cannot pass on the function chosen before.
  gdi_draw_function = nullptr;
  gdi_set_draw_function(0, 0, 8, 12);
  EXPECT_EQ(gdi_draw_function, console_plot_pixel_clipped);
  gdi_draw_function = nullptr;
}

}  // namespace
