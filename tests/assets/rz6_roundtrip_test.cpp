// The sprite encoder's files decode through the game's reader to exactly the pixels they were made
// from, in both forms.
#include <gtest/gtest.h>

#include <functional>

#include "assets_test_util.h"
#include "rz6/rz6_encode.h"

namespace {

// The test calls pixel row by row, and the returned index must be below colors or be
// rz6_transparent.
struct case8 {
  const char *name;
  int colors, width, height;
  std::function<int(int x, int y)> pixel;  // palette index or rz6_transparent
};

struct case32 {
  const char *name;
  int width, height;
  std::function<uint32_t(int x, int y)> pixel;
  // Pixels for which this returns false still get a colour from pixel, but the decoder must leave
  // the target unchanged there.
  std::function<bool(int x, int y)> opaque;  // null: all written
};

// Scrambles a number into a repeatable 32-bit value, so the noisy patterns are the same on each
// run and the expected pixels can be computed again. The unsigned products wrap by definition.
uint32_t mix(uint32_t v) {
  v ^= v >> 16;
  v *= 0x7feb352dU;
  v ^= v >> 15;
  v *= 0x846ca68bU;
  return v ^ (v >> 16);
}

std::vector<uint32_t> test_palette(int n) {
  std::vector<uint32_t> p;
  // The bit set here keeps a palette colour apart from 0, the value a transparent pixel has after
  // a cleared decode.
  for (int i = 0; i < n; i++) p.push_back(mix((uint32_t)i + 77) | 0x01000000u);  // never 0
  return p;
}

// Sizes are chosen around the 256-pixel limit of a run. A row of 700 equal pixels needs 256 + 256
// + 188, and the 529 transparent pixels before the last one of a 530-wide row need 256 + 256 + 17.
// In runs_of_two_and_three, even rows change colour after two pixels and odd rows after three.
const std::vector<case8> cases8 = {
    {"single_pixel", 2, 1, 1, [](int, int) { return 1; }},
    {"single_transparent_pixel", 2, 1, 1, [](int, int) { return rz6_transparent; }},
    {"long_fill_split_at_256", 3, 700, 2, [](int, int y) { return y; }},
    {"long_copy_split_at_256", 256, 600, 1, [](int x, int) { return (int)(mix(x) % 256); }},
    {"long_jump_split_at_256", 4, 530, 3, [](int x, int y) { return x == 529 || y == 1 ? 3 : rz6_transparent; }},
    {"runs_of_two_and_three", 5, 40, 4, [](int x, int y) { return ((x + y) / (2 + y % 2)) % 5; }},
    {"checkerboard_holes", 3, 17, 9, [](int x, int y) { return (x + y) % 2 ? 2 : rz6_transparent; }},
    {"full_palette_every_index", 256, 256, 3, [](int x, int y) { return (x + 85 * y) % 256; }},
    {"odd_size_column", 7, 1, 33, [](int, int y) { return y % 7; }},
    {"odd_size_mixed", 9, 33, 5,
     [](int x, int y) { return mix(x * 31 + y) % 4 == 0 ? rz6_transparent : (int)(mix(x + y * 100) % 9); }},
    {"index_zero_everywhere", 1, 5, 5, [](int, int) { return 0; }},
};

// The same idea with the 32-bit limit of 16384: a fill of 16390 needs 16384 + 6, and the jump
// before the last pixel of the first 16500-wide row needs 16384 + 115. In color_zero_written the
// colour 0 is opaque and must replace the marker, so it may not be treated as transparent.
const std::vector<case32> cases32 = {
    {"single_pixel", 1, 1, [](int, int) { return 0xFF102030u; }, nullptr},
    {"fill_longer_than_16384", 16390, 1, [](int, int) { return 0x80FF0000u; }, nullptr},
    {"copy_longer_than_16384", 16400, 1, [](int x, int) { return mix(x) | 1u; }, nullptr},
    {"jump_longer_than_16384", 16500, 2, [](int, int y) { return 0xFF00FF00u + (uint32_t)y; },
     [](int x, int y) { return y == 1 || x == 16499; }},
    {"transparent_areas", 23, 11, [](int x, int y) { return mix(x / 3 + y) | 0xFF000000u; },
     [](int x, int y) { return (x / 4 + y / 3) % 3 != 0; }},
    {"pairs_and_singles", 30, 3, [](int x, int y) { return 0xFF000000u | (uint32_t)((x + y) / 2); }, nullptr},
    {"noise_odd_size", 37, 19, [](int x, int y) { return mix(x * 1000 + y); }, nullptr},
    {"color_zero_written", 4, 2, [](int, int) { return 0u; }, nullptr},
};

class Rz6RoundTrip : public sprite_pack_test {};

TEST_F(Rz6RoundTrip, EightBitFilesDecodeToTheirPixels) {
  for (const case8 &c : cases8) {
    SCOPED_TRACE(c.name);
    std::vector<uint32_t> palette = test_palette(c.colors);
    rz6_sprite8 s{c.width, c.height, {}};
    for (int y = 0; y < c.height; y++)
      for (int x = 0; x < c.width; x++) s.pixels.push_back(c.pixel(x, y));
    std::vector<uint8_t> file = rz6_encode_8bit(palette, {s});
    ASSERT_FALSE(file.empty());
    use_pack({{"t\\s.rz6", file}});
    uint32_t id = vro_rz6_new_sprites("t\\s.rz6");
    ASSERT_NE(id, invalid_id);
    EXPECT_EQ(sprite_data[id].sprite_type, sprite_type_8bit);
    EXPECT_EQ(sprite_data[id].num_colors, (uint32_t)c.colors);
    int w = 0, h = 0;
    vro_rz6_get_sprite_size(id, 0, &w, &h);
    EXPECT_EQ(w, c.width);
    EXPECT_EQ(h, c.height);
    // Over a buffer filled with a marker, transparent pixels keep it; cleared, they are 0.
    for (bool clear : {false, true}) {
      // Filled again before each decode, so the second pass cannot pass on pixels left by the
      // first.
      memset(decomp_buffer.data, 0xAB, (size_t)c.width * c.height * 4);
      const uint32_t *px = vro_rz6_decompress(id, 0, clear);
      ASSERT_NE(px, nullptr);
      int wrong = 0;
      for (int y = 0; y < c.height; y++)
        for (int x = 0; x < c.width; x++) {
          int p = s.pixels[(size_t)y * c.width + x];
          // Transparent pixels have no palette entry, so they are sorted out before p is used as
          // an index.
          uint32_t want = p == rz6_transparent ? (clear ? 0u : 0xABABABABu) : palette[p];
          // Counts the mismatches, so a broken sprite gives one failure and not one for each
          // pixel. Rows lie directly behind each other at the sprite's own width.
          wrong += px[(size_t)y * c.width + x] != want;
        }
      EXPECT_EQ(wrong, 0) << "clear " << clear;
    }
    vro_rz6_free_sprites(id);
    close_pack();
  }
}

TEST_F(Rz6RoundTrip, ThirtyTwoBitFilesDecodeToTheirPixels) {
  for (const case32 &c : cases32) {
    SCOPED_TRACE(c.name);
    rz6_sprite32 s{c.width, c.height, {}, {}};
    for (int y = 0; y < c.height; y++)
      for (int x = 0; x < c.width; x++) {
        s.pixels.push_back(c.pixel(x, y));
        // Without an opaque function the mask stays empty, which the encoder takes as all pixels
        // written. Otherwise it needs one entry for each pixel.
        if (c.opaque) s.mask.push_back(c.opaque(x, y) ? 1 : 0);
      }
    std::vector<uint8_t> file = rz6_encode_32bit({s});
    ASSERT_FALSE(file.empty());
    use_pack({{"t\\s.rz6", file}});
    uint32_t id = vro_rz6_new_sprites("t\\s.rz6");
    ASSERT_NE(id, invalid_id);
    EXPECT_EQ(sprite_data[id].sprite_type, sprite_type_32bit);
    // Through a caller buffer (sprites wider than the decompression buffer's 4096 included).
    std::vector<uint32_t> target((size_t)c.width * c.height, 0xABABABABu);
    vro_rz6_buffer_data buffer{target.data(), c.width, c.height, {0, 0, c.width, c.height}};
    vro_rz6_decompress_into_buffer(id, &buffer);
    const uint32_t *px = target.data();
    int wrong = 0;
    for (size_t i = 0; i < s.pixels.size(); i++) {
      bool opaque = s.mask.empty() || s.mask[i];
      // Masked-out pixels must keep the marker and not show the colour stored for them in
      // s.pixels.
      wrong += px[i] != (opaque ? s.pixels[i] : 0xABABABABu);
    }
    EXPECT_EQ(wrong, 0);
    vro_rz6_free_sprites(id);
    close_pack();
  }
}

TEST_F(Rz6RoundTrip, EverySpriteOfAFileDecodesByIndex) {
  std::vector<rz6_sprite8> sprites;
  // Gives sprites of 3 x 2, 4 x 3 and 5 x 4 pixels, filled with index 1, 2 and 3. As size and
  // colour both differ, a mixed-up index shows at once.
  for (int k = 0; k < 3; k++) sprites.push_back({3 + k, 2 + k, std::vector<int>((3 + k) * (2 + k), k + 1)});
  use_pack({{"multi.rz6", rz6_encode_8bit(test_palette(4), sprites)}});
  uint32_t id = vro_rz6_new_sprites("multi.rz6");
  ASSERT_NE(id, invalid_id);
  EXPECT_EQ(sprite_data[id].num_sprites, 3);
  for (int k = 0; k < 3; k++) {
    int w = 0, h = 0;
    vro_rz6_get_sprite_size(id, k, &w, &h);
    EXPECT_EQ(w, 3 + k);
    EXPECT_EQ(h, 2 + k);
    const uint32_t *px = vro_rz6_decompress(id, k, true);
    ASSERT_NE(px, nullptr);
    // The last pixel is reached only after the whole sprite has been decoded. Building the palette
    // again gives the same colours, as test_palette depends on nothing but its argument.
    EXPECT_EQ(px[w * h - 1], test_palette(4)[k + 1]);
  }
}

TEST(Rz6Encoder, RefusesWhatTheFormatCannotHold) {
  // Uses indexes 0 and 1, so it needs a palette of at least two colours. The encoder reports a
  // refusal by returning an empty file.
  rz6_sprite8 ok{2, 1, {0, 1}};
  EXPECT_TRUE(rz6_encode_8bit(std::vector<uint32_t>(257, 1), {ok}).empty());              // palette too large
  EXPECT_TRUE(rz6_encode_8bit(std::vector<uint32_t>(1, 1), {ok}).empty());                // index 1 not in palette
  EXPECT_TRUE(rz6_encode_8bit(std::vector<uint32_t>(2, 1), {{0, 1, {}}}).empty());        // no width
  EXPECT_TRUE(rz6_encode_8bit(std::vector<uint32_t>(2, 1), {{2, 2, {0, 1}}}).empty());    // too few pixels
  // The stored width is one less than the real one, so 65536 is the largest that fits 16 bits and
  // 65537 is the first to be refused.
  EXPECT_TRUE(rz6_encode_32bit({{65537, 1, std::vector<uint32_t>(65537), {}}}).empty());  // too wide
  EXPECT_TRUE(rz6_encode_32bit({{2, 1, {1, 2}, {1}}}).empty());                           // short mask
  // The same sprite passes with two colours, so the first two refusals come from the palette size
  // and not from the sprite.
  EXPECT_FALSE(rz6_encode_8bit(std::vector<uint32_t>(2, 1), {ok}).empty());
}

}  // namespace
