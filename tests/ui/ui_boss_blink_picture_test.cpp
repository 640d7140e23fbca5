// The boss bar and the tutorial blink on the headless device: each drawn by its own drawing, read
// back and compared with the frame drawn with its model (or its text) emptied.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "gfx/vro_model.h"
#include "gfx/vro_view.h"
#include "gfx_fixture.h"
#include "ui/g_ui.h"
#include "ui/g_ui_bars.h"
#include "ui/g_ui_boss_hp_bar.h"
#include "ui/g_ui_font.h"
#include "ui_picture_pixels.h"
#include "ui_picture_sheet.h"
#include "units/g_game_globals.h"

namespace {

constexpr int width = 480, height = 270;
using namespace ui_picture;

struct BossAndBlinkPicture : ::testing::Test {
  void SetUp() override {
    ASSERT_TRUE(gfx().ready);
    start(width, height, sheet_with({{157, red}, {156, green}}));
    game_globals.client = nullptr;
    num_views = 1;
    screen_size = ivector2d{width, height};
    ui_set_scale_from_resolution(width, height);  // 0.25: the bar 5 x 141 x 3 pieces at a quarter
  }
  void TearDown() override { stop(); }
};

TEST_F(BossAndBlinkPicture, TheBossBarShowsItsHealthItsLossAndItsCaption) {
  ui_boss_hp_bar_init();
  safestring name;
  safestring_create_from_char(&name, "Boss");
  ui_boss_hp_bar_set(&name, 40, 100);
  auto frame = [](bool bar, bool caption) {
    ui_font_reset();
    ui_boss_hp_bar_draw();
    if (!bar) vro_model_reset_vertices(boss_bar_model);
    if (!caption) ui_font_reset();
    ui_font_draw();
    return render(width, height);
  };
  const std::vector<uint32_t> all = frame(true, true), bar_only = frame(true, false), none = frame(false, false);
  // The bar: five times the track piece at the interface scale, centred, from y 8.5; 40 % red,
  // then green.
  const float w = 5.0f * (float)ui_pixel_boxes[79].width * ui_scale;
  const float h = 5.0f * (float)ui_pixel_boxes[79].height * ui_scale;
  const float left = std::round(((float)width - w) / 2.0f) - 0.5f;
  const int split = (int)(left + 0.4f * w), middle = (int)(8.5f + h / 2.0f);
  // (The caption is drawn over the bar: the bar is looked at without it.)
  EXPECT_TRUE(is_red(gfx_pixel(bar_only, width, height, (int)left + 3, middle)));
  EXPECT_TRUE(is_green(gfx_pixel(bar_only, width, height, split + 3, middle)));
  EXPECT_TRUE(is_red(gfx_pixel(bar_only, width, height, split - 2, middle)));
  EXPECT_TRUE(is_background(gfx_pixel(bar_only, width, height, (int)left - 2, middle)));
  const ui_pixels::frame_pair bar{bar_only, none, width, height};
  EXPECT_GT(bar.changed((int)left + 1, middle, (int)(left + w) - 1, middle), (int)w - 4);
  // The caption, "Boss (40%)" in white at scale 2, centred across the view over the bar.
  const ui_pixels::frame_pair text{all, bar_only, width, height};
  EXPECT_GT(text.changed(160, 0, 320, 40), 200);
  EXPECT_EQ(text.changed(0, 60, width - 1, height - 1), 0);
  ui_boss_hp_bar_hide();
  ui_boss_hp_bar_free();
}

TEST_F(BossAndBlinkPicture, TheBlinksLidsDarkenTheTopAndBottomAndOpenInTheMiddle) {
  ui_blink_reset();
  ui_blink[0] = ui_blink_data{2, 60.0f, 0.0f, 10};  // lids 60 above and below the middle
  auto frame = [](bool blink) {
    ui_font_reset();
    ui_blink_draw();
    if (!blink) vro_model_reset_vertices(blink_model);
    return render(width, height);
  };
  const std::vector<uint32_t> with = frame(true), without = frame(false);
  const ui_pixels::frame_pair f{with, without, width, height};
  // Black lids over the top and bottom of the view: every pixel there changes.
  EXPECT_EQ(f.changed(0, 0, width - 1, 40), width * 41);
  EXPECT_EQ(f.changed(0, height - 41, width - 1, height - 1), width * 41);
  EXPECT_TRUE(is_background(gfx_pixel(without, width, height, 240, 10)));
  EXPECT_LT(blue_of(gfx_pixel(with, width, height, 240, 10)), 20);
  ui_blink[0] = ui_blink_data{};
  ui_blink_free();
}

}  // namespace
