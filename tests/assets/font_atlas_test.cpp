// The glyph atlas of the built pack fits the interface's width tables: every printable glyph of
// the plain, outlined and small sets has ink, starts at its cell's left edge, ends inside its
// advance, and stands on the set's one baseline; '.', ',' and ':' show at scale 1.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "assets_test_util.h"
#include "ui/g_ui_font.h"

namespace {

// The atlas's size and a glyph cell's drawn part; the screen side of a glyph quad at scale 1
// (main font 18, small font 12): an advance of a pixels on screen covers a × 30 / side pixels of
// the atlas.
constexpr int atlas_w = 1024, atlas_h = 512, cell = 30;
constexpr float main_side = 18.0f, small_side = 12.0f;

struct glyph_ink {
  int pixels = 0, solid = 0;  // alpha above 0, alpha 128 or more
  int left = -1, right = -1;  // first and last column with ink
  int bottom = -1;            // last row with alpha 128 or more
  int outside = 0;            // ink at or past the advance
};

class FontAtlas : public ::testing::Test {
 protected:
  void SetUp() override {
    restore_game_image();
    vro_rz6_init();
    ASSERT_TRUE(packfile_load_from(KVT_PACK_PATH)) << KVT_PACK_PATH;
    id_ = vro_rz6_new_sprites("ui_gfx\\arial_font.rz6");
    ASSERT_NE(id_, invalid_id);
    int w = 0, h = 0;
    vro_rz6_get_sprite_size(id_, 0, &w, &h);
    ASSERT_EQ(w, atlas_w);
    ASSERT_EQ(h, atlas_h);
    const uint32_t *px = vro_rz6_decompress(id_, 0, true);
    ASSERT_NE(px, nullptr);
    pixels_.assign(px, px + (size_t)atlas_w * atlas_h);
    ui_font_build_glyph_uvs();
  }
  void TearDown() override {
    vro_rz6_free();
    if (pack_file) packfile_close();
  }
  // The ink of the glyph whose texture box is b, measured against an advance in atlas pixels.
  glyph_ink measure(const box &b, float advance) const {
    glyph_ink g;
    const int x0 = (int)(b.x0 * atlas_w + 0.5f), y0 = (int)(b.y0 * atlas_h + 0.5f);
    const int limit = (int)(advance + 0.5f);
    for (int y = 0; y < cell; y++)
      for (int x = 0; x < cell; x++) {
        const uint32_t alpha = pixels_[(size_t)(y0 + y) * atlas_w + x0 + x] >> 24;
        if (alpha == 0) continue;
        g.pixels++;
        if (g.left < 0 || x < g.left) g.left = x;
        g.right = std::max(g.right, x);
        if (x >= limit) g.outside++;
        if (alpha >= 160) g.bottom = std::max(g.bottom, y);
        if (alpha >= 160 && x < limit) g.solid++;
      }
    return g;
  }
  struct glyph_set {
    const char *name;
    const box *uvs;
    const float *widths;
    float side;
  };
  std::vector<glyph_set> sets() const {
    return {{"plain", font_plain_glyph_uvs, font_char_widths, main_side},
            {"outlined", font_outline_glyph_uvs, font_char_widths, main_side},
            {"small", small_font_glyph_uvs, small_font_char_widths, small_side}};
  }
  uint32_t id_ = invalid_id;
  std::vector<uint32_t> pixels_;
};

// The glyph index of a printable code (codes 33..127 are indexes 0..94).
int index_of(int code) { return code - 33; }

TEST_F(FontAtlas, EveryPrintableGlyphHasInkInsideItsAdvanceFromTheLeftEdge) {
  for (const glyph_set &set : sets())
    for (int code = 33; code <= 126; code++) {
      SCOPED_TRACE(std::string(set.name) + " '" + (char)code + "'");
      const float advance = set.widths[code] * (float)cell / set.side;
      const glyph_ink g = measure(set.uvs[index_of(code)], advance);
      EXPECT_GT(g.pixels, 0);
      EXPECT_EQ(g.outside, 0) << "ink to column " << g.right << " of an advance of " << advance;
      EXPECT_LE(g.left, 3);  // no blank margin at the left (a lone stroke stands in the middle)
      // and no gap wider than a few pixels before the next letter
      EXPECT_GE(g.right, (int)(advance + 0.5f) - 5) << "advance " << advance;
    }
}

TEST_F(FontAtlas, PointCommaAndColonShowAtScaleOne) {
  for (const glyph_set &set : sets())
    for (int code : {'.', ',', ':'}) {
      SCOPED_TRACE(std::string(set.name) + " '" + (char)code + "'");
      const glyph_ink g = measure(set.uvs[index_of(code)], set.widths[code] * (float)cell / set.side);
      // at scale 1 a 30-pixel cell is drawn 18 (or 12) pixels high: a dot of 3 x 3 solid atlas
      // pixels still covers more than a screen pixel
      EXPECT_GE(g.solid, code == ':' ? 18 : 9);
    }
}

TEST_F(FontAtlas, LettersAndDigitsStandOnOneBaseline) {
  const std::string no_descender = "ABCDEFGHIJKLMNOPRSTUVWXYZabcdefhiklmnorstuvwxz0123456789";
  for (const glyph_set &set : sets()) {
    SCOPED_TRACE(set.name);
    const int baseline = measure(set.uvs[index_of('H')], cell).bottom;
    EXPECT_GT(baseline, cell / 2);
    EXPECT_LT(baseline, cell - 4);  // room below it for descenders
    for (char c : no_descender) EXPECT_EQ(measure(set.uvs[index_of(c)], cell).bottom, baseline) << c;
    for (char c : std::string("gjpqy")) EXPECT_GT(measure(set.uvs[index_of(c)], cell).bottom, baseline + 3) << c;
  }
}

// Proportional: the narrow letters are narrower than the wide ones in every set, as their
// advances are.
TEST_F(FontAtlas, NarrowLettersAreNarrowAndWideOnesWide) {
  for (const glyph_set &set : sets()) {
    SCOPED_TRACE(set.name);
    auto ink_width = [&](char c) {
      const glyph_ink g = measure(set.uvs[index_of(c)], cell);
      return g.right - g.left + 1;
    };
    for (char narrow : std::string("ilt"))
      for (char wide : std::string("mwMW")) EXPECT_LT(ink_width(narrow), ink_width(wide)) << narrow << " " << wide;
  }
}

}  // namespace
