// Presenting: picture gate, letterboxed virtual size, screenshots every 90th present.
#include <SDL.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "gfx/vro_present.h"
#include "gfx_fixture.h"
#include "native_window.h"

// Link-time stand-ins (--wrap) for the platform's picture gate and the session's virtual size.
static int test_hide_picture = 0;
static int test_virtual_width = 0, test_virtual_height = 0;
// The wrapped symbols are the C++ (mangled) names of KVT_native_hide_picture(),
// KVT_input_virtual_size(int *, int *) and KVT_input_letterbox.
extern "C" int __wrap__Z23KVT_native_hide_picturev() { return test_hide_picture; }
extern "C" int __wrap__Z22KVT_input_virtual_sizePiS_(int *width, int *height) {
  if (!test_virtual_width) return 0;
  *width = test_virtual_width;
  *height = test_virtual_height;
  return 1;
}
// KVT_input_letterbox(int, int, int *, int *, int *, int *): the session's letterbox of the test's
// virtual size (the input layer computes it next to its own virtual size, out of reach of --wrap).
extern "C" void __wrap__Z19KVT_input_letterboxiiPiS_S_S_(int ww, int wh, int *x, int *y, int *w, int *h) {
  int vw = test_virtual_width ? test_virtual_width : ww, vh = test_virtual_width ? test_virtual_height : wh;
  vro_present_letterbox(vw, vh, ww, wh, x, y, w, h);
}

namespace {
uint32_t u32_at(const std::vector<uint8_t> &b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | ((uint32_t)b[at + 3] << 24);
}

bool file_exists(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

class Present : public ::testing::Test {
 protected:
  std::string folder;
  void SetUp() override {
    ASSERT_TRUE(gfx().ready);
    // A folder of its own for every run of a test, so no shot of an earlier run is found there.
    std::string pattern = gfx().temp_dir + "/shots_XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder = pattern;
    setenv("KVT_SCREENSHOTS", folder.c_str(), 1);
    vro_present_reset_counts();
    test_hide_picture = 0;
    test_virtual_width = test_virtual_height = 0;
  }
  void TearDown() override {
    unsetenv("KVT_SCREENSHOTS");
    unsetenv("KVT_SCREENSHOT_STEPS");
    test_hide_picture = 0;
    test_virtual_width = test_virtual_height = 0;
    gfx_window_size(64, 48);
  }
  std::string shot(int n) {
    char name[32];
    snprintf(name, sizeof name, "/shot_%04d.bmp", n);
    return folder + name;
  }
};

TEST(PresentMath, LetterboxKeepsTheVirtualAspectCentred) {
  struct row {
    int vw, vh, ww, wh, x, y, w, h;
  };
  const row rows[] = {
      {1920, 1080, 1280, 1024, 0, 152, 1280, 720},
      {1920, 1080, 2560, 1080, 320, 0, 1920, 1080},
      {1920, 1080, 1920, 1080, 0, 0, 1920, 1080},
      {800, 600, 1001, 600, 100, 0, 800, 600},
  };
  for (const row &r : rows) {
    int x = -1, y = -1, w = -1, h = -1;
    vro_present_letterbox(r.vw, r.vh, r.ww, r.wh, &x, &y, &w, &h);
    EXPECT_EQ(x, r.x) << r.ww << "x" << r.wh;
    EXPECT_EQ(y, r.y) << r.ww << "x" << r.wh;
    EXPECT_EQ(w, r.w) << r.ww << "x" << r.wh;
    EXPECT_EQ(h, r.h) << r.ww << "x" << r.wh;
  }
}

TEST(PresentMath, ScreenshotBitmapIsHalfSizeBottomUpAndPadded) {
  EXPECT_EQ(vro_screenshot_file_size(1281, 721), 691254u);
  EXPECT_EQ(vro_screenshot_row_size(640), 1920u);
  EXPECT_EQ(vro_screenshot_row_size(3), 12u);
  EXPECT_EQ(vro_screenshot_file_size(1281, 1), 0u);
  EXPECT_EQ(vro_screenshot_file_size(8193, 100), 0u);
  // A 6 x 4 window: file pixel (x, y) is window pixel (2x, 2y) counted from the bottom-left.
  std::vector<uint8_t> window(6 * 4 * 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) {
      uint8_t *p = &window[(y * 6 + x) * 4];
      p[0] = (uint8_t)(x * 10 + y);  // blue
      p[1] = 0x55;
      p[2] = 0xAA;
      p[3] = 0xFF;
    }
  std::vector<uint8_t> file(vro_screenshot_file_size(6, 4));
  ASSERT_EQ(vro_screenshot_build(window.data(), 6, 4, file.data()), file.size());
  EXPECT_EQ(file.size(), 54u + 12u * 2u);
  EXPECT_EQ(file[0], 'B');
  EXPECT_EQ(file[1], 'M');
  EXPECT_EQ(u32_at(file, 2), file.size());
  EXPECT_EQ(u32_at(file, 10), 54u);
  EXPECT_EQ(u32_at(file, 14), 40u);
  EXPECT_EQ(u32_at(file, 18), 3u);
  EXPECT_EQ(u32_at(file, 22), 2u);
  EXPECT_EQ(file[26] | file[27] << 8, 1);
  EXPECT_EQ(file[28] | file[29] << 8, 24);
  EXPECT_EQ(u32_at(file, 30), 0u);
  const uint8_t expect_rows[2][12] = {{0, 0x55, 0xAA, 20, 0x55, 0xAA, 40, 0x55, 0xAA, 0, 0, 0},
                                      {2, 0x55, 0xAA, 22, 0x55, 0xAA, 42, 0x55, 0xAA, 0, 0, 0}};
  EXPECT_EQ(memcmp(&file[54], expect_rows, sizeof expect_rows), 0);
}

TEST_F(Present, EveryNinetiethPresentAndEveryRequestWritesAShot) {
  gfx_env &env = gfx();
  for (int present = 1; present <= 181; ++present) {
    if (present == 50) vro_gl_screenshot_next();
    gfx_clear_window(1, 0, 0, 1);
    vro_gl_Present(env.swap_chain, 1, 0);
    if (present == 1) {
      EXPECT_TRUE(file_exists(shot(0)));
    }
    if (present == 49) {
      EXPECT_FALSE(file_exists(shot(1)));
    }
    if (present == 50) {
      EXPECT_TRUE(file_exists(shot(1)));
    }
    if (present == 90) {
      EXPECT_FALSE(file_exists(shot(2)));
    }
    if (present == 91) {
      EXPECT_TRUE(file_exists(shot(2)));
    }
  }
  EXPECT_TRUE(file_exists(shot(3)));  // present 181
  EXPECT_FALSE(file_exists(shot(4)));
  EXPECT_EQ(vro_present_count(), 181u);
  EXPECT_EQ(vro_screenshot_count(), 4u);
  // The window is 64 x 48 and red: a 32 x 24 bitmap of red pixels.
  std::vector<uint8_t> file = gfx_read_file(shot(0));
  ASSERT_EQ(file.size(), 54u + 96u * 24u);
  EXPECT_EQ(u32_at(file, 18), 32u);
  EXPECT_EQ(u32_at(file, 22), 24u);
  EXPECT_EQ(file[54], 0);
  EXPECT_EQ(file[56], 255);
  EXPECT_EQ(file[54 + 96 * 23 + 31 * 3 + 2], 255);
}

TEST_F(Present, ANamedRequestIsSavedUnderItsNameAndAStepPlanStopsTheNumberedShots) {
  gfx_env &env = gfx();
  // Only letters, digits and '-': nothing that leaves the folder or hides a file.
  const char *refused[] = {"", "../up", "a/b", ".hidden", "trade.bmp", "x y", "ok_", "\xc3\xa9"};
  for (const char *name : refused) EXPECT_FALSE(vro_gl_screenshot_named(name)) << name;
  EXPECT_FALSE(vro_gl_screenshot_named(nullptr));
  EXPECT_FALSE(vro_gl_screenshot_named(std::string(65, 'a').c_str()));
  EXPECT_TRUE(vro_screenshot_name_ok(std::string(64, 'a').c_str(), 64));
  EXPECT_TRUE(vro_screenshot_name_ok("trade:rest", 5));  // the first n characters only
  setenv("KVT_SCREENSHOT_STEPS", "1:x", 1);
  gfx_clear_window(0, 1, 0, 1);
  vro_gl_Present(env.swap_chain, 1, 0);  // present 0 of a plan: no numbered shot
  EXPECT_EQ(vro_screenshot_count(), 0u);
  ASSERT_TRUE(vro_gl_screenshot_named("Trade-2"));
  vro_gl_Present(env.swap_chain, 1, 0);
  vro_gl_Present(env.swap_chain, 1, 0);  // asked once, saved once
  unsetenv("KVT_SCREENSHOT_STEPS");
  EXPECT_EQ(vro_screenshot_count(), 1u);
  EXPECT_FALSE(file_exists(shot(0)));
  std::vector<uint8_t> file = gfx_read_file(folder + "/Trade-2.bmp");
  ASSERT_EQ(file.size(), 54u + 96u * 24u);
  EXPECT_EQ(file[54], 0);
  EXPECT_EQ(file[55], 255);  // green
  // Without a plan the numbering goes on: present 3 is no multiple of 90, a plain request is numbered.
  vro_gl_screenshot_next();
  vro_gl_Present(env.swap_chain, 1, 0);
  EXPECT_TRUE(file_exists(shot(1)));
}

TEST_F(Present, AKeptPictureIsNeitherSwappedNorCountedAndAHiddenOneIsBlack) {
  gfx_env &env = gfx();
  test_hide_picture = 2;
  vro_gl_screenshot_next();
  vro_gl_state.dirty_targets = 0;
  vro_gl_Present(env.swap_chain, 1, 0);
  EXPECT_EQ(vro_present_count(), 0u);
  EXPECT_EQ(vro_screenshot_count(), 0u);
  EXPECT_EQ(vro_gl_state.dirty_targets, 1);
  EXPECT_FALSE(file_exists(shot(0)));
  // Shown black: the pending request is served by the next real present.
  test_hide_picture = 1;
  gfx_clear_window(1, 1, 1, 1);
  vro_gl_Present(env.swap_chain, 1, 0);
  EXPECT_EQ(vro_screenshot_count(), 1u);
  std::vector<uint8_t> file = gfx_read_file(shot(0));
  ASSERT_GT(file.size(), 60u);
  EXPECT_EQ(file[54], 0);
  EXPECT_EQ(file[55], 0);
  EXPECT_EQ(file[56], 0);
}

TEST_F(Present, AVirtualSizeIsLetterboxedIntoTheWindow) {
  gfx_env &env = gfx();
  gfx_window_size(128, 102);
  int ww = 0, wh = 0;
  SDL_GL_GetDrawableSize(KVT_window, &ww, &wh);
  ASSERT_EQ(ww, 128);
  ASSERT_EQ(wh, 102);
  test_virtual_width = 192;
  test_virtual_height = 108;
  // The picture's storage is made (and announced) when its size changes: forget a size that an
  // earlier case of the process made.
  vro_gl_present.scaled_width = vro_gl_present.scaled_height = 0;
  ::testing::internal::CaptureStderr();
  gfx_clear_window(1, 1, 1, 1);  // clears the offscreen picture
  std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("vro_gl: drawing at 192x108, scaled into the window\n"), std::string::npos) << log;
  vro_gl_Present(env.swap_chain, 1, 0);
  // 192 x 108 in 128 x 102 is 128 x 72 at (0, 15): rows 15..86 white, the bands black.
  std::vector<uint8_t> file = gfx_read_file(shot(0));
  ASSERT_EQ(file.size(), vro_screenshot_file_size(128, 102));
  uint32_t row = vro_screenshot_row_size(64);
  auto red_at = [&](int file_row) { return file[54 + (size_t)file_row * row + 2 + 3 * 32]; };
  // File row r shows window row 2r from the bottom, i.e. 101 - 2r from the top.
  EXPECT_EQ(red_at(0), 0);     // window row 101: bottom band
  EXPECT_EQ(red_at(6), 0);     // row 89
  EXPECT_EQ(red_at(8), 255);   // row 85
  EXPECT_EQ(red_at(43), 255);  // row 15
  EXPECT_EQ(red_at(44), 0);    // row 13: top band
  EXPECT_EQ(red_at(50), 0);
}

TEST_F(Present, AnEmptyScreenshotFolderCountsNothingAndWritesNothing) {
  gfx_env &env = gfx();
  setenv("KVT_SCREENSHOTS", "", 1);
  vro_gl_screenshot_next();
  vro_gl_Present(env.swap_chain, 1, 0);
  EXPECT_EQ(vro_present_count(), 0u);
  EXPECT_EQ(vro_screenshot_count(), 0u);
}

// A virtual size the device cannot hold (from the other machine) is drawn as none: into the window.
TEST_F(Present, AnUnusableVirtualSizeDrawsIntoTheWindow) {
  const int sizes[][2] = {{0, 108}, {192, -1}, {vro_max_virtual_size + 1, 108}, {192, 1 << 30}};
  for (const auto &size : sizes) {
    test_virtual_width = size[0];
    test_virtual_height = size[1];
    int w = -7, h = -7;
    EXPECT_EQ(scaled_target(&w, &h), 0u) << size[0] << "x" << size[1];
  }
  test_virtual_width = 192;
  test_virtual_height = 108;
  // The picture's storage is made (and announced) when its size changes: forget a size that an
  // earlier case of the process made.
  vro_gl_present.scaled_width = vro_gl_present.scaled_height = 0;
  ::testing::internal::CaptureStderr();
  int w = 0, h = 0;
  EXPECT_NE(scaled_target(&w, &h), 0u);
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(w, 192);
  EXPECT_EQ(h, 108);
  test_virtual_width = test_virtual_height = 0;
  vro_gl_state.dirty_targets = 1;
}
}  // namespace
