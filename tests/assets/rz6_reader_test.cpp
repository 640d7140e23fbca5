// The sprite-file reader: run kinds, palettes, the size rules of each decoder, the file table, and
// hostile files (truncated or corrupted entries give an assertion, never an access outside).
#include <gtest/gtest.h>

#include <cstring>

#include "assets_test_util.h"
#include "core/ec_debug_log.h"
#include "rz6/rz6_encode.h"
#include "support/assert_log.h"

namespace {

// The low byte goes first and bits above the sixteenth are dropped: put16(o, 0x1234) appends 0x34,
// then 0x12.
void put16(std::vector<uint8_t> &o, uint32_t v) {
  o.push_back((uint8_t)v);
  o.push_back((uint8_t)(v >> 8));
}
void put32(std::vector<uint8_t> &o, uint32_t v) {
  for (int i = 0; i < 4; i++) o.push_back((uint8_t)(v >> (8 * i)));
}

// A file of one sprite with hand-written runs; colors < 0 makes a 32-bit file.
std::vector<uint8_t> raw_file(int colors, int width, int height, const std::vector<uint8_t> &runs) {
  std::vector<uint8_t> f;
  if (colors < 0) {
    put32(f, 0xFFFFFFFFu);
  } else {
    put32(f, (uint32_t)colors);
    for (int i = 0; i < colors; i++) put32(f, 0xFF000000u | (uint32_t)(i * 0x010101));
  }
  put32(f, 1);
  // The argument is evaluated before its four bytes are appended, so the offset names the byte
  // right after this field. With 2 colours the field lies at 16 and holds 20; in a 32-bit file it
  // lies at 8 and holds 12.
  put32(f, (uint32_t)f.size() + 4);
  // Height goes before width, and both are stored less one, so a 16-bit field covers 1 to 65536.
  put16(f, (uint32_t)(height - 1));
  put16(f, (uint32_t)(width - 1));
  f.insert(f.end(), runs.begin(), runs.end());
  return f;
}

// Builds runs for 32-bit files, where the run word and each colour take four bytes: words({0x8000,
// 1}) fills one pixel with colour 1.
std::vector<uint8_t> words(std::initializer_list<uint32_t> w) {
  std::vector<uint8_t> o;
  for (uint32_t v : w) put32(o, v);
  return o;
}

// An 8-bit sheet of the given size filled with index 1.
std::vector<uint8_t> sheet8(int width, int height) {
  // The pixels use 0xFF00FF00, the second palette entry. The cast widens the product before it is
  // multiplied.
  return rz6_encode_8bit({0xFF000000u, 0xFF00FF00u}, {{width, height, std::vector<int>((size_t)width * height, 1)}});
}

class Rz6Reader : public sprite_pack_test {
 protected:
  // The id comes back unchecked, so a caller has to compare it with invalid_id before using it as
  // an index.
  uint32_t open_one(const std::vector<uint8_t> &file) {
    use_pack({{"s.rz6", file}});
    return vro_rz6_new_sprites("s.rz6");
  }
};

TEST_F(Rz6Reader, EightBitRunKindsIgnoreTheLowBits) {
  // 0x3F copies, 0x7F with count byte 0 skips one pixel, 0xBF fills, whatever the six low bits.
  uint32_t id = open_one(raw_file(4, 6, 1, {0x3F, 1, 2, 3, 0x7F, 0x00, 0xBF, 2, 1}));
  ASSERT_NE(id, invalid_id);
  // Passing false below keeps the old buffer content, so this marker shows which pixel the run
  // skipped.
  memset(decomp_buffer.data, 0xEE, 6 * 4);
  const uint32_t *px = vro_rz6_decompress(id, 0, false);
  ASSERT_NE(px, nullptr);
  const uint32_t p1 = 0xFF010101u, p2 = 0xFF020202u;
  // Count bytes hold the length less one: 1 copies the two indexes 2 and 3, 0 skips one pixel, 2
  // fills three with index 1. Together that is 2 + 1 + 3 = 6, the sprite's width.
  EXPECT_EQ(px[0], p2);
  EXPECT_EQ(px[1], 0xFF030303u);
  EXPECT_EQ(px[2], 0xEEEEEEEEu);  // jumped
  EXPECT_EQ(px[3], p1);
  EXPECT_EQ(px[4], p1);
  EXPECT_EQ(px[5], p1);
}

TEST_F(Rz6Reader, InvalidRunKindStopsTheDecodeWithAnAssertion) {
  for (bool eight : {true, false}) {
    SCOPED_TRACE(eight ? "8-bit" : "32-bit");
    // Each form has a good one-pixel fill, a run with both kind bits set (0xC0 or 0xC000), then
    // another good fill. The last one would colour a further pixel if the decoder carried on after
    // the bad run.
    std::vector<uint8_t> runs = eight ? std::vector<uint8_t>{0x80, 0, 1, 0xC0, 0, 0x80, 0, 1}
                                      : words({0x8000, 0xFF0000FFu, 0x0000C000u, 0x8000, 0xFF0000FFu});
    uint32_t id = open_one(raw_file(eight ? 2 : -1, 3, 1, runs));
    ASSERT_NE(id, invalid_id);
    unsigned before = assert_total();
    const uint32_t *px = vro_rz6_decompress(id, 0, true);
    EXPECT_EQ(assert_total(), before + 1);
    ASSERT_NE(px, nullptr);  // pixels written before the bad run stay
    EXPECT_NE(px[0], 0u);
    EXPECT_EQ(px[1], 0u);
    EXPECT_EQ(px[2], 0u);
    vro_rz6_free_sprites(id);
    close_pack();
  }
}

TEST_F(Rz6Reader, ThirtyTwoBitFileHasItsCountAtOffsetFourAndFullCounts) {
  // 0x4000 skips one pixel; 0x3FFF copies 16384 colours.
  std::vector<uint8_t> runs = words({0x4000});
  put32(runs, 0x3FFF);
  for (uint32_t i = 0; i < 16384; i++) put32(runs, 0xFF000000u | i);
  // The width is the one skipped pixel plus the 16384 copied ones. That is wider than the reader's
  // own buffer takes, so the test decodes into a vector of its own.
  uint32_t id = open_one(raw_file(-1, 16385, 1, runs));
  ASSERT_NE(id, invalid_id);
  EXPECT_EQ(sprite_data[id].sprite_type, sprite_type_32bit);
  EXPECT_EQ(sprite_data[id].num_sprites, 1);
  std::vector<uint32_t> px(16385, 0);
  vro_rz6_buffer_data buffer{px.data(), 16385, 1, {0, 0, 16385, 1}};
  vro_rz6_decompress_into_buffer(id, &buffer);
  EXPECT_EQ(px[0], 0u);
  // The first copied colour lands behind the skipped pixel, and the last, number 16383 or 0x3FFF,
  // lands at index 16384.
  EXPECT_EQ(px[1], 0xFF000000u);
  EXPECT_EQ(px[16384], 0xFF003FFFu);
}

TEST_F(Rz6Reader, PaletteSizeLimitAndColourChanges) {
  // The run 0x80, 0, 255 fills one pixel with index 255, the last entry a full palette has.
  std::vector<uint8_t> full = raw_file(256, 1, 1, {0x80, 0, 255});
  std::vector<uint8_t> over = raw_file(257, 1, 1, {0x80, 0, 0});
  std::vector<uint8_t> small = raw_file(16, 1, 1, {0x80, 0, 255});
  std::vector<uint8_t> wide = raw_file(-1, 1, 1, words({0x8000, 1}));
  use_pack({{"full.rz6", full}, {"over.rz6", over}, {"small.rz6", small}, {"wide.rz6", wide}});
  EXPECT_EQ(vro_rz6_new_sprites("over.rz6"), invalid_id);
  EXPECT_EQ(num_sprite_files, 0);
  uint32_t a = vro_rz6_new_sprites("full.rz6");
  EXPECT_EQ(a, 0u);  // the refused file left its slot free
  uint32_t b = vro_rz6_new_sprites("small.rz6");
  ASSERT_NE(b, invalid_id);
  vro_rz6_change_color(b, 255, 0xFF123456u);  // checked against 256, not the file's 16 colours
  // The pixel uses index 255 although the file brings 16 colours, so the changed entry can be seen
  // in the decoded result.
  EXPECT_EQ(vro_rz6_decompress(b, 0, true)[0], 0xFF123456u);
  uint32_t c = vro_rz6_new_sprites("wide.rz6");
  unsigned before = assert_total();
  // Three refusals with one assertion each: a 32-bit file has no palette to change, 256 is one
  // past the last index, and -1 is below the first.
  vro_rz6_change_color(c, 0, 0xFFFFFFFFu);
  vro_rz6_change_color(b, 256, 0xFFFFFFFFu);
  vro_rz6_change_color(b, -1, 0xFFFFFFFFu);
  EXPECT_EQ(assert_total(), before + 3);
}

TEST_F(Rz6Reader, ClipBoxLimitsWritesAndJumpsKeepTheTarget) {
  // 4 x 3 sprite: row 0 full fill, row 1 jump 2 then fill 2, row 2 full fill.
  std::vector<uint8_t> runs = {0x80, 3, 1, 0x40, 1, 0x80, 1, 2, 0x80, 3, 3};
  uint32_t id = open_one(raw_file(4, 4, 3, runs));
  ASSERT_NE(id, invalid_id);
  uint32_t pixels[5 * 4 + 1];
  for (uint32_t &p : pixels) p = 7;
  // The last two values of the box are exclusive limits: {1, 1, 3, 3} lets through x 1 and 2 on
  // rows 1 and 2. The array has one element more than the 5 x 4 buffer, as a guard.
  vro_rz6_buffer_data buffer{pixels, 5, 4, {1, 1, 3, 3}};
  vro_rz6_decompress_into_buffer(id, &buffer);
  for (int y = 0; y < 4; y++)
    for (int x = 0; x < 5; x++) {
      SCOPED_TRACE(testing::Message() << x << "," << y);
      uint32_t want = 7;
      // Row 1 jumps over x 0 and 1, so x 2 is the one pixel that changes there. The pixel at x 1
      // lies inside the box but keeps its 7.
      if (x >= 1 && x < 3 && y == 1 && x >= 2) want = 0xFF020202u;
      if (x >= 1 && x < 3 && y == 2) want = 0xFF030303u;
      EXPECT_EQ(pixels[y * 5 + x], want);
    }
  EXPECT_EQ(pixels[20], 7u);
  // A clip box reaching past the buffer still writes only inside the buffer.
  uint32_t tiny[2 * 2 + 1] = {0, 0, 0, 0, 99};
  vro_rz6_buffer_data small{tiny, 2, 2, {0, 0, 100, 100}};
  vro_rz6_decompress_into_buffer(id, &small);
  EXPECT_EQ(tiny[1], 0xFF010101u);
  EXPECT_EQ(tiny[3], 0u);  // jumped; the fill of row 1 lies outside the buffer
  EXPECT_EQ(tiny[4], 99u);
}

TEST_F(Rz6Reader, DecompressBufferTakesUpTo4096EachWay) {
  // The empty mask means that the whole sheet is written.
  auto fill_sheet = [](int w, int h) {
    rz6_sprite32 s{w, h, std::vector<uint32_t>((size_t)w * h, 0xFF445566u), {}};
    return rz6_encode_32bit({s});
  };
  use_pack({{"max.rz6", fill_sheet(4096, 4096)}, {"wide.rz6", fill_sheet(4097, 1)}, {"tall.rz6", fill_sheet(1, 4097)}});
  uint32_t id = vro_rz6_new_sprites("max.rz6");
  const uint32_t *px = vro_rz6_decompress(id, 0, true);
  ASSERT_NE(px, nullptr);
  EXPECT_EQ(px[4096 * 4096 - 1], 0xFF445566u);
  // These sheets have just 4097 pixels, far fewer than the one that decoded, so the limit applies
  // to each side and not to the area.
  EXPECT_EQ(vro_rz6_decompress(vro_rz6_new_sprites("wide.rz6"), 0, true), nullptr);
  EXPECT_EQ(vro_rz6_decompress(vro_rz6_new_sprites("tall.rz6"), 0, true), nullptr);
}

TEST_F(Rz6Reader, FixedSizeDecodersKeepTheirSizeRules) {
  // c32.rz6 is 256 x 1, a size the player decoder takes, so it is refused for being a 32-bit file
  // and not for its size.
  use_pack({{"p255.rz6", sheet8(255, 8)},
            {"p257.rz6", sheet8(257, 8)},
            {"p256.rz6", sheet8(256, 512)},
            {"p513.rz6", sheet8(256, 513)},
            {"m192.rz6", sheet8(128, 192)},
            {"m128.rz6", sheet8(128, 128)},
            {"m256.rz6", sheet8(128, 256)},
            {"c32.rz6", raw_file(-1, 256, 1, words({0x80FF, 1}))}});
  // One element more than the largest player texture; the last one must still be 5 after a full
  // 256 x 512 decode.
  std::vector<uint32_t> texture(256 * 512 + 1, 5);
  for (const char *bad : {"p255.rz6", "p257.rz6", "p513.rz6", "c32.rz6"}) {
    vro_rz6_decompress_player_graphics(vro_rz6_new_sprites(bad), texture.data());
    EXPECT_EQ(texture[0], 5u) << bad;
  }
  vro_rz6_decompress_player_graphics(vro_rz6_new_sprites("p256.rz6"), texture.data());
  EXPECT_EQ(texture[0], 0xFF00FF00u);
  EXPECT_EQ(texture[256 * 512 - 1], 0xFF00FF00u);
  EXPECT_EQ(texture[256 * 512], 5u);

  std::vector<uint32_t> monster(128 * 256 + 1, 5);
  vro_rz6_decompress_monster_graphics(vro_rz6_new_sprites("m192.rz6"), monster.data());
  EXPECT_EQ(monster[0], 5u);
  // The texture vector serves as the palette argument here. It is long enough for 256 entries, and
  // the call has to be refused for the height of 192.
  EXPECT_EQ(vro_rz6_decompress_monster_graphics_with_palette(vro_rz6_new_sprites("m192.rz6"), texture.data()), nullptr);
  vro_rz6_decompress_monster_graphics(vro_rz6_new_sprites("m128.rz6"), monster.data());
  // A sheet 128 high fills the first half of the monster buffer, and the element right after it
  // keeps its 5.
  EXPECT_EQ(monster[128 * 128 - 1], 0xFF00FF00u);
  EXPECT_EQ(monster[128 * 128], 5u);
  uint32_t palette[256] = {};
  // Differs from the sheet's own 0xFF00FF00 for index 1, so the pixel checked below shows that the
  // caller's palette was used.
  palette[1] = 0xFFABCDEFu;
  const uint32_t *px = vro_rz6_decompress_monster_graphics_with_palette(vro_rz6_new_sprites("m256.rz6"), palette);
  ASSERT_NE(px, nullptr);
  EXPECT_EQ(px[128 * 256 - 1], 0xFFABCDEFu);
  EXPECT_EQ(decomp_buffer.width, 128);
  EXPECT_EQ(decomp_buffer.height, 256);
}

TEST_F(Rz6Reader, SizeRulesReportInTheirOwnWords) {
  use_pack({{"c32.rz6", raw_file(-1, 256, 1, words({0x80FF, 1}))},
            {"p255.rz6", sheet8(255, 8)},
            {"p513.rz6", sheet8(256, 513)},
            {"m64.rz6", sheet8(64, 128)},
            {"m192.rz6", sheet8(128, 192)}});
  // Has room for all 513 rows of the tallest sheet, so a broken height rule would show as a failed
  // check and not as a write past the vector.
  std::vector<uint32_t> texture(256 * 513, 5);
  uint32_t palette[256] = {};
  enum { player, monster, monster_palette, second_sprite };
  struct {
    const char *file;
    int decoder;
    const char *report;
  } cases[] = {
      {"c32.rz6", player, "ASSERT( sprite_data[sprite_id].sprite_type == sprite_type_8bit )"},
      {"c32.rz6", monster, "ASSERT( sprite_data[sprite_id].sprite_type == sprite_type_8bit )"},
      {"p255.rz6", player, "ASSERT( width == player_texture_width )"},
      {"p513.rz6", player, "ASSERT( height <= player_texture_height )"},
      {"m64.rz6", monster, "ASSERT( width == monster_texture_width )"},
      {"m64.rz6", monster_palette, "ASSERT( width == monster_texture_width )"},
      {"m192.rz6", monster,
       "ASSERT( ( height == monster_texture_height_256 ) || ( height == monster_texture_height_128 ) )"},
      {"m192.rz6", second_sprite, "ASSERT( sprite_index < sprite_data[sprite_id].num_sprites )"},
  };
  for (auto &c : cases) {
    uint32_t id = vro_rz6_new_sprites(c.file);
    ASSERT_NE(id, invalid_id) << c.file;
    std::string log = logged_asserts([&] {
      // Stays null for the two decoders whose result is not taken, so one check serves all four.
      const uint32_t *pixels = nullptr;
      if (c.decoder == player) vro_rz6_decompress_player_graphics(id, texture.data());
      if (c.decoder == monster) vro_rz6_decompress_monster_graphics(id, texture.data());
      if (c.decoder == monster_palette) pixels = vro_rz6_decompress_monster_graphics_with_palette(id, palette);
      if (c.decoder == second_sprite) pixels = vro_rz6_decompress(id, 1, true);
      EXPECT_EQ(pixels, nullptr);
    });
    // The whole log is compared, so a second assertion or a change in wording or spacing fails the
    // case.
    EXPECT_EQ(log, std::string(c.report) + "\r\n") << c.file << " decoder " << c.decoder;
    vro_rz6_free_sprites(id);
  }
  EXPECT_EQ(texture[0], 5u);
}

TEST_F(Rz6Reader, FileTableHolds1024AndReusesTheLowestSlot) {
  use_pack({{"one.rz6", sheet8(1, 1)}});
  // Opening the same entry again takes a new slot each time, so the ids count up from 0 to 1023.
  for (int i = 0; i < max_sprite_files; i++) ASSERT_EQ(vro_rz6_new_sprites("one.rz6"), (uint32_t)i);
  EXPECT_EQ(vro_rz6_new_sprites("one.rz6"), invalid_id);
  // 17 is freed before 3, yet 3 is handed out first below, so slots are not reused in the order
  // they were freed.
  vro_rz6_free_sprites(17);
  vro_rz6_free_sprites(3);
  // All records share the entry's one buffer: freeing some must leave it to the others.
  const uint32_t *px = vro_rz6_decompress(5, 0, true);
  ASSERT_NE(px, nullptr);
  EXPECT_EQ(px[0], 0xFF00FF00u);
  EXPECT_EQ(vro_rz6_new_sprites("one.rz6"), 3u);
  EXPECT_EQ(num_sprite_files, max_sprite_files - 1);
  // A failed open must not use up a slot: 17 is still free for the good open that follows.
  EXPECT_EQ(vro_rz6_new_sprites("missing.rz6"), invalid_id);
  EXPECT_EQ(vro_rz6_new_sprites(nullptr), invalid_id);
  EXPECT_EQ(vro_rz6_new_sprites("one.rz6"), 17u);
}

TEST_F(Rz6Reader, BadIdsAreRefusedWithoutEffect) {
  use_pack({{"one.rz6", sheet8(2, 2)}});
  uint32_t id = vro_rz6_new_sprites("one.rz6");
  int w = -1, h = -1;
  unsigned before = assert_total();
  vro_rz6_get_sprite_size(invalid_id, 0, &w, &h);
  vro_rz6_get_sprite_size(max_sprite_files, 0, &w, &h);
  vro_rz6_get_sprite_size(id + 1, 0, &w, &h);  // inactive
  vro_rz6_get_sprite_size(id, 1, &w, &h);      // no sprite 1
  // A null width pointer refuses the whole call, so the height is not written either and h keeps
  // its -1.
  vro_rz6_get_sprite_size(id, 0, nullptr, &h);
  EXPECT_EQ(w, -1);
  EXPECT_EQ(h, -1);
  EXPECT_EQ(vro_rz6_decompress(id + 1, 0, true), nullptr);
  vro_rz6_free_sprites(id + 1);
  // Five size queries, one decode and one free were refused, with one assertion each.
  EXPECT_EQ(assert_total(), before + 7);
  EXPECT_EQ(num_sprite_files, 1);
}

// Hostile entries: every failure is an assertion with a neutral result; exact-size targets with a
// guard word after them show that nothing is written outside (the sanitizer build checks reads).
struct hostile_case {
  const char *name;
  std::vector<uint8_t> file;
  // Whether vro_rz6_new_sprites is expected to give an id. Damaged runs come to light when a
  // sprite is decoded, so such files still open.
  bool opens;
};

std::vector<hostile_case> hostile_cases() {
  // The file is 33 bytes long, and its table ends at byte 20: 4 for the colour count, 8 for two
  // colours, 4 for the sprite count, 4 for the offset. Prefixes from 20 bytes on therefore open,
  // although their sprite data is cut short.
  std::vector<uint8_t> good = raw_file(2, 4, 2, {0x80, 3, 1, 0x00, 3, 0, 1, 0, 1});
  std::vector<hostile_case> cases = {
      {"empty", {}, false},
      {"three_bytes", {1, 0, 0}, false},
      {"palette_past_end", {200, 0, 0, 0, 1, 2, 3, 4}, false},
      {"sprite_table_past_end", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}, false},
      {"palette_count_just_over", {0x01, 0x01, 0, 0, 0, 0, 0, 0}, false},
      {"offset_past_end", raw_file(1, 1, 1, {}), true},
      {"runs_truncated_in_copy", raw_file(2, 8, 1, {0x00, 7, 1, 1}), true},
      {"runs_truncated_in_fill", raw_file(2, 8, 1, {0x80, 7}), true},
      {"runs_missing_rows", raw_file(2, 8, 4, {0x80, 7, 1}), true},
      {"row_overruns_width", raw_file(2, 4, 2, {0x80, 200, 1, 0x40, 3}), true},
      {"copy_overruns_width", raw_file(2, 2, 2, {0x00, 4, 1, 1, 1, 1, 1, 0x80, 1, 0}), true},
      {"wide_sprite_narrow_buffer", raw_file(2, 65535, 1, {0x80, 255, 1}), true},
      {"thirty_two_bit_truncated", raw_file(-1, 4, 1, words({0x0003, 1, 2})), true},
      {"thirty_two_bit_huge_count", raw_file(-1, 4, 1, words({0xFFFF3FFFu, 1})), true},
      {"good", good, true},
  };
  // The offset of the first sprite points past the end of the file.
  std::vector<uint8_t> &far = cases[5].file;
  uint32_t beyond = (uint32_t)far.size() + 100;
  // One colour puts the sprite count at 4 + 4 = 8 and the offset field four bytes later, at 12.
  memcpy(far.data() + 8 + 4, &beyond, 4);
  // Every prefix of a good file.
  for (size_t n = 0; n < good.size(); n++)
    cases.push_back({"prefix", std::vector<uint8_t>(good.begin(), good.begin() + (long)n), n >= 20});
  return cases;
}

TEST_F(Rz6Reader, HostileEntriesGiveAssertionsAndNeverWriteOutside) {
  for (const hostile_case &c : hostile_cases()) {
    SCOPED_TRACE(testing::Message() << c.name << " size " << c.file.size());
    use_pack({{"h.rz6", c.file}});
    unsigned before = assert_total();
    uint32_t id = vro_rz6_new_sprites("h.rz6");
    EXPECT_EQ(id != invalid_id, c.opens);
    if (id != invalid_id) {
      int w = 0, h = 0;
      vro_rz6_get_sprite_size(id, 0, &w, &h);
      std::vector<uint32_t> target(4 * 2 + 1, 0x5A5A5A5Au);
      vro_rz6_buffer_data buffer{target.data(), 4, 2, {0, 0, 4, 2}};
      vro_rz6_decompress_into_buffer(id, &buffer);
      EXPECT_EQ(target.back(), 0x5A5A5A5Au);
      std::vector<uint32_t> texture(256 * 512 + 1, 0x5A5A5A5Au);
      vro_rz6_decompress_player_graphics(id, texture.data());
      EXPECT_EQ(texture.back(), 0x5A5A5A5Au);
      const uint32_t *px = vro_rz6_decompress(id, 0, true);
      // Limits the checks to sprites of two rows at most four wide, where the indexes used below
      // mean the start of row 1.
      if (px && w > 0 && w <= 4 && h == 2) {
        // A row that overran its width must not have spilled into the next row.
        if (std::string(c.name) == "row_overruns_width") {
          // The fill asks for 201 pixels in a row of 4. The next run just jumps over row 1, so its
          // first pixel must still be the cleared 0.
          EXPECT_EQ(px[4], 0u);
        }
        if (std::string(c.name) == "copy_overruns_width") {
          // The copy run brings five indexes for a row of two. The surplus ones must be read past,
          // or they would be taken for the next run; then the fill with index 0 starts row 1.
          EXPECT_EQ(px[2], 0xFF000000u);
        }
      }
      vro_rz6_free_sprites(id);
    }
    if (std::string(c.name) != "good" && std::string(c.name) != "row_overruns_width" &&
        std::string(c.name) != "copy_overruns_width" && std::string(c.name) != "wide_sprite_narrow_buffer") {
      EXPECT_GT(assert_total(), before);
    }
    close_pack();
  }
}

TEST_F(Rz6Reader, RandomlyCorruptedSheetsNeverWriteOutside) {
  // The size of 256 x 16 suits the player decoder, so sheets with damage elsewhere get past its
  // size rule and into the run decoding.
  std::vector<uint8_t> base = rz6_encode_8bit({0xFF000000u, 0xFF00FF00u, 0xFFFF0000u},
                                              {{256, 16, [] {
                                                  std::vector<int> p(256 * 16);
                                                  // Pixels go in groups of seven, counted across row
                                                  // ends. Each fourth group is transparent and the
                                                  // others cycle through the three colours, which
                                                  // gives the encoder both jumps and colour runs.
                                                  for (size_t i = 0; i < p.size(); i++)
                                                    p[i] = (i / 7) % 4 == 3 ? rz6_transparent : (int)(i % 3);
                                                  return p;
                                                }()}});
  // The fixed start value makes the damage the same on each run, so a round number in a failure
  // message can be reproduced.
  uint32_t seed = 12345;
  std::vector<uint32_t> texture(256 * 512 + 1);
  for (int round = 0; round < 300; round++) {
    std::vector<uint8_t> file = base;
    // Changes one to five bytes. Position and new value come from different bits of the same seed,
    // and the unsigned arithmetic wraps by definition.
    for (int k = 0; k < 1 + round % 5; k++) {
      seed = seed * 1664525u + 1013904223u;
      file[(seed >> 8) % file.size()] = (uint8_t)(seed >> 24);
    }
    // Each seventh round, starting with round 0, also cuts the file to a length between 0 and one
    // byte less than its full size.
    if (round % 7 == 0) file.resize((seed >> 4) % file.size());
    use_pack({{"r.rz6", file}});
    uint32_t id = vro_rz6_new_sprites("r.rz6");
    if (id != invalid_id) {
      texture.back() = 0xC0FFEEu;
      vro_rz6_decompress_player_graphics(id, texture.data());
      EXPECT_EQ(texture.back(), 0xC0FFEEu) << round;
      // The result is ignored because null and pixels are both acceptable for a damaged file; the
      // call just has to stay within its memory.
      vro_rz6_decompress(id, 0, true);
      vro_rz6_free_sprites(id);
    }
    close_pack();
  }
}

}  // namespace
