// Unique colours with a graphics stub: the unique slots get their pixel memory and a texture id
// from the test, the sheet comes from a pack of the test's own, so a unique made headless takes
// the same path and the same draws as one made with the graphics loaded.
#include <gtest/gtest.h>

#include <cstring>

#include "assets/assets_test_util.h"
#include "core/ec_random.h"
#include "monsters/g_monsters_gfx.h"
#include "monsters/monster_fixture.h"
#include "monsters/monster_records.h"
#include "rz6/rz6_encode.h"
#include "units/g_game_globals.h"

namespace {
constexpr uint32_t red = 0xFFFF0000u, green = 0xFF00FF00u, grey = 0xFF808080u;
uint32_t slot_pixels[128 * 256];

struct UniqueGfx : MonsterWorld {
  std::string pack_path;
  void SetUp() override {
    MonsterWorld::SetUp();
    vro_rz6_init();
    rz6_sprite8 sheet{128, 256, std::vector<int>(128 * 256, rz6_transparent)};
    sheet.pixels[0] = 0;  // red
    sheet.pixels[1] = 1;  // green
    sheet.pixels[2] = 2;  // grey
    sheet.pixels[128 * 255 + 127] = 0;
    ASSERT_TRUE(
        open_test_pack({{"units\\monsters\\sheet.rz6", rz6_encode_8bit({red, green, grey}, {sheet})}}, &pack_path));
    monster_sprite_definition_data &s = monster_sprite_sheet_definitions[0];
    std::strcpy(s.filename, "sheet");
    s.height = 256;
    std::memset(slot_pixels, 0x5A, sizeof slot_pixels);
    unique_gfx[3].texture_data = slot_pixels;
    unique_gfx[3].texture_id = 5;
  }
  void TearDown() override {
    unique_gfx[3].texture_data = nullptr;
    if (pack_file) packfile_close();
    unlink(pack_path.c_str());
    vro_rz6_free();
    MonsterWorld::TearDown();
  }
};

TEST_F(UniqueGfx, a_unique_sheet_is_unpacked_and_hue_shifted_with_one_draw) {
  script({[](int r) { return r % 10000 == 5000; }});  // shift 45 + 0.5 x 270 = 180 degrees
  EXPECT_EQ(draws_of([] { create_unique_texture(3, fixture_plain_class); }), 1);
  EXPECT_EQ(slot_pixels[0], 0xFF00FFFFu);  // red turned half round: cyan
  EXPECT_EQ(slot_pixels[1], 0xFFFF00FFu);  // green: magenta
  EXPECT_EQ(slot_pixels[2], grey);         // grey has no hue
  EXPECT_EQ(slot_pixels[3], 0u);           // the old contents were cleared
  EXPECT_EQ(slot_pixels[128 * 256 - 1], 0xFF00FFFFu);
  EXPECT_EQ(unique_gfx[3].height, 256);
}

TEST_F(UniqueGfx, refusals_make_no_draw_and_leave_the_slot) {
  row(fixture_no_sheet_class).can_be_unique = 1;
  EXPECT_EQ(draws_of([] { create_unique_texture(3, fixture_no_sheet_class); }), 0);  // no sheet
  EXPECT_EQ(draws_of([] { create_unique_texture(3, 2); }), 0);                       // not a unique class
  EXPECT_EQ(draws_of([] { create_unique_texture(4, fixture_plain_class); }), 0);     // a slot without memory
  EXPECT_EQ(slot_pixels[0], 0x5A5A5A5Au);
}
}  // namespace

namespace {

// A sheet with a palette image is refilled with the palette row of the difficulty: row 0, 1 or 2,
// the last for every difficulty above 1 (a negative one takes row 0); a sheet not loaded is left.
TEST_F(MonsterWorld, a_sheet_takes_the_palette_row_of_the_difficulty) {
  monster_sprite_definition_data &sheet = monster_sprite_sheet_definitions[0];
  sheet.loaded = 1;
  sheet.texture_id = 5;
  for (uint32_t row = 0; row < 8; row++)
    for (uint32_t i = 0; i < 32; i++) sheet.palettes[row * 32 + i] = 0xFF000000u | (row << 8) | i;
  const int32_t saved = game_globals.difficulty;
  for (const auto &c : {std::pair<int32_t, uint32_t>{0, 0}, {1, 1}, {2, 2}, {3, 2}, {7, 2}, {-1, 0}}) {
    SCOPED_TRACE(c.first);
    game_globals.difficulty = c.first;
    sheet_palettes.clear();
    monsters_set_difficulty_textures();
    ASSERT_EQ(sheet_palettes.size(), 1u);
    for (uint32_t i = 0; i < 32; i++) EXPECT_EQ(sheet_palettes[0][i], 0xFF000000u | (c.second << 8) | i) << i;
  }
  sheet.loaded = 0;
  sheet_palettes.clear();
  monsters_set_difficulty_textures();
  EXPECT_TRUE(sheet_palettes.empty());
  game_globals.difficulty = saved;
  sheet.texture_id = invalid_id;
}

}  // namespace
