// The highlighted horizontal scroll bar's shoulder glyphs on the headless device: drawn with the
// controller, read back and compared with the same frame drawn without them.
#include <gtest/gtest.h>

#include <vector>

#include "core/ec_controller.h"
#include "gfx/vro_view.h"
#include "gfx_fixture.h"
#include "ui/g_ui.h"
#include "ui/g_ui_bars.h"
#include "ui/g_ui_font.h"
#include "ui_picture_pixels.h"
#include "ui_picture_sheet.h"
#include "units/g_game_globals.h"

namespace {
bool controller_drives = false;
}  // namespace
extern "C++" bool wrapped_controller_is_active() asm("__wrap__Z20controller_is_activev");
bool wrapped_controller_is_active() { return controller_drives; }

namespace {

constexpr int width = 480, height = 240;

// The frame with the glyphs a highlighted bar at (200, 100), 120 x 20, draws at scale 1.
std::vector<uint32_t> bar_frame(bool controller, int32_t glyph_set) {
  controller_drives = controller;
  controller_glyph_set = glyph_set;
  bar_definition_data bar{};
  ui_bar_set_definition(&bar, true, 200, 100, 120, 20, 0.5f);
  ui_font_reset();
  num_ui_verts = 0;
  ui_bar_draw(true, &bar, 0.5f);  // the bar's own quads stay in ui_verts: only the glyphs show
  ui_font_draw();
  controller_drives = false;
  return ui_picture::render(width, height);
}

TEST(UiBarPicture, TheLeftShoulderGlyphEndsAtTheBarsLeftEdgeAndThePlayStationSetDrawsNone) {
  ASSERT_TRUE(gfx().ready);
  ui_picture::start(width, height, ui_picture::sheet_with({}));
  screen_size = ivector2d{width, height};
  num_views = 1;
  ui_scale = 1.0f;
  ui_scale_x3 = 3.0f;
  const std::vector<uint32_t> without = bar_frame(false, glyph_set_xbox);
  const std::vector<uint32_t> with = bar_frame(true, glyph_set_xbox);
  const std::vector<uint32_t> playstation = bar_frame(true, glyph_set_playstation);
  const int left = 200 - (int)(3.0f * small_font_char_widths[168]);  // the glyph is 36 square
  const ui_pixels::frame_pair glyphs{with, without, width, height};
  // The left glyph starts 3 of its widths left of the bar, so it covers the bar's left edge...
  EXPECT_GT(glyphs.changed(left + 2, 100, left + 30, 130), 200);
  EXPECT_GT(glyphs.changed(left + 28, 100, left + 33, 130), 50);  // 36 wide: the small font at scale 3
  // ...and nothing further left, where the width taken three times over put it.
  EXPECT_EQ(glyphs.changed(0, 80, left - 2, 140), 0);
  // The right glyph 4 past the bar's right edge.
  EXPECT_GT(glyphs.changed(326, 100, 356, 130), 200);
  // The PlayStation set has no pictures of the two: the frame is the one without.
  const ui_pixels::frame_pair none{playstation, without, width, height};
  EXPECT_EQ(none.changed(0, 0, width, height), 0);
  controller_glyph_set = glyph_set_xbox;
  ui_picture::stop();
}

}  // namespace
