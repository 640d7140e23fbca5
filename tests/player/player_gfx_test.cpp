// Player sprite composition: a known look composed from small test sheets into known pixels, the
// change test, the forms, and a player whose sheets are all missing from the pack.
#include <gtest/gtest.h>

#include <array>

#include "assets/assets_test_util.h"
#include "core/ec_config.h"
#include "player/g_player_gfx.h"
#include "rz6/rz6_encode.h"
#include "support/assert_log.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"

namespace {

// Palette: 0..4 and 7 are recoloured by the composition; 1, 3 and 6 keep these colours.
const std::vector<uint32_t> palette = {0xFF010101u, 0xFF112233u, 0xFF020202u, 0xFF778899u,
                                       0xFF040404u, 0xFF050505u, 0xFF445566u, 0xFF070707u};

// A 256 x 4 sheet with the given (x, y, palette index) pixels; the rest is transparent.
std::vector<uint8_t> sheet(std::initializer_list<std::array<int, 3>> pixels) {
  rz6_sprite8 s{player_texture_width, 4, std::vector<int>(player_texture_width * 4, rz6_transparent)};
  for (const auto &p : pixels) s.pixels[(size_t)p[1] * player_texture_width + (size_t)p[0]] = p[2];
  return rz6_encode_8bit(palette, {s});
}

struct PlayerGfx : sprite_pack_test {
  void SetUp() override {
    sprite_pack_test::SetUp();
    clients_init();
    game_globals.client = &client[0];
    config.show_helm = true;
  }
  void TearDown() override {
    player_free_gfx();
    game_globals.client = nullptr;
    sprite_pack_test::TearDown();
  }
  static uint32_t px(int x, int y) { return player_gfx[0].texture_data[y * player_texture_width + x]; }
  static player_look_data plain_look() {
    player_look_data look{};
    look.skin_color = 2;
    look.hair_color = 3;
    look.hair_choice = 1;
    look.overlay_choice = -1;
    return look;
  }
  void load_test_sheets() {
    use_pack({
        {"player\\player_base.rz6", sheet({{0, 0, 1}, {1, 0, 1}, {2, 0, 1}, {3, 0, 1}})},
        {"player\\human\\human_head_01.rz6", sheet({{1, 0, 6}, {0, 1, 0}, {1, 1, 7}, {2, 1, 5}, {3, 1, 4}})},
        {"player\\human\\human_hair_02.rz6", sheet({{0, 2, 2}})},
        {"player\\human\\human_m_chest_light.rz6", sheet({{0, 3, 6}})},
        {"player\\human\\human_front_arms.rz6", sheet({{1, 3, 0}})},
        {"player\\human\\human_hat_01.rz6", sheet({{6, 1, 3}, {7, 1, 0}})},
        {"player\\wand_spark.rz6", sheet({{5, 3, 6}})},
        {"player\\transform_bat.rz6", sheet({{9, 3, 3}})},
    });
    player_load_gfx();
    ASSERT_NE(player_gfx[0].texture_data, nullptr);
  }
};

TEST_F(PlayerGfx, KnownLookIntoKnownPixels) {
  load_test_sheets();
  player_look_data look = plain_look();
  update_texture(0, &look);
  EXPECT_EQ(px(0, 0), 0xFF112233u);  // base
  EXPECT_EQ(px(1, 0), 0xFF445566u);  // the head covers the base where it has pixels
  EXPECT_EQ(px(2, 0), 0xFF112233u);
  EXPECT_EQ(px(0, 1), 0xFFA4572Eu);  // skin band 2, shade 0
  EXPECT_EQ(px(1, 1), 0xFFBC5964u);  // blush of band 2
  EXPECT_EQ(px(2, 1), 0xFF000000u);  // black
  EXPECT_EQ(px(3, 1), 0xFFD6916Eu);  // skin band 2, shade 4
  EXPECT_EQ(px(0, 2), 0xFFD9C189u);  // hair band 3, shade 2
  EXPECT_EQ(px(0, 3), 0xFF445566u);  // chest
  EXPECT_EQ(px(1, 3), 0xFFA4572Eu);  // bare front arms in skin
  EXPECT_EQ(px(5, 3), 0xFF445566u);  // the wand sheet of wand look 0
  EXPECT_EQ(px(6, 1), 0u);           // no hat
  EXPECT_EQ(px(100, 200), 0u);
}

TEST_F(PlayerGfx, HatOfTech3ReplacesTheHeadAndHairZeroPaintsNoHair) {
  load_test_sheets();
  player_look_data look = plain_look();
  look.hat_look = 2;  // hat option 1
  look.hat_tech = 3;
  look.hair_choice = 0;
  update_texture(0, &look);
  EXPECT_EQ(px(0, 1), 0u);           // no head
  EXPECT_EQ(px(6, 1), 0xFF778899u);  // the hat
  EXPECT_EQ(px(0, 2), 0u);           // no hair
  EXPECT_EQ(px(1, 0), 0xFF112233u);  // nothing of the head over the base
}

TEST_F(PlayerGfx, BatFormPaintsOnlyBaseAndForm) {
  load_test_sheets();
  player_look_data look = plain_look();
  look.transform = 2;
  update_texture(0, &look);
  EXPECT_EQ(px(0, 0), 0xFF112233u);
  EXPECT_EQ(px(9, 3), 0xFF778899u);
  EXPECT_EQ(px(0, 1), 0u);
  EXPECT_EQ(px(5, 3), 0u);
}

// Only the compared members recompose; arms_look and hat_tech are not among them.
TEST_F(PlayerGfx, ChangingOnlyArmsLookDoesNotRecompose) {
  load_test_sheets();
  player_look_data look = plain_look();
  player_update_texture(&look, false);
  EXPECT_EQ(px(0, 1), 0xFFA4572Eu);
  const uint32_t marker = 0x12345678u;
  player_gfx[0].texture_data[0] = marker;
  look.arms_look = 5;
  look.hat_tech = 1;
  player_update_texture(&look, false);
  EXPECT_EQ(px(0, 0), marker);
  player_update_texture(&look, true);  // forced
  EXPECT_EQ(px(0, 0), 0xFF112233u);
  player_gfx[0].texture_data[0] = marker;
  look.skin_color = 0;
  player_update_texture(&look, false);
  EXPECT_EQ(px(0, 0), 0xFF112233u);
  EXPECT_EQ(px(0, 1), 0xFFC67953u);  // skin band 0
}

TEST_F(PlayerGfx, OptionCountsOfTheRaces) {
  load_test_sheets();
  player_look_data look = plain_look();
  EXPECT_EQ(plrgfx_get_num_head_choices(&look), 6);
  EXPECT_EQ(plrgfx_get_num_skin_colors(&look), 6);
  EXPECT_EQ(plrgfx_get_num_hair_colors(&look), 8);
  EXPECT_EQ(plrgfx_get_num_hair_choices(&look), 13);
  EXPECT_EQ(plrgfx_get_num_overlay_choices(&look), 5);
  look.race = 1;
  EXPECT_EQ(plrgfx_get_num_head_choices(&look), 5);
  EXPECT_EQ(plrgfx_get_num_skin_colors(&look), 8);
  EXPECT_EQ(plrgfx_get_num_hair_colors(&look), 5);
  EXPECT_EQ(plrgfx_get_num_hair_choices(&look), 10);
  EXPECT_EQ(plrgfx_get_num_overlay_choices(&look), 2);
  EXPECT_EQ(get_race_skin_color(0, 6, 0), 0u);  // band out of range: reported, 0
}

// No sheet in the pack: every option stays empty and a composition paints nothing but reports the
// missing base sheet; the slot's texture data is still there and composed, so the player is drawn
// from an empty texture and plays on.
TEST_F(PlayerGfx, MissingSheetsLeaveThePlayerPlayable) {
  use_pack({{"other.bin", {1, 2, 3}}});
  player_load_gfx();
  ASSERT_NE(player_gfx[0].texture_data, nullptr);
  EXPECT_EQ(human_pgfx_sprites[pgfx_head].num_options, 7);
  EXPECT_EQ(human_pgfx_sprites[pgfx_head].sprite_ids[0], invalid_id);
  player_look_data look = plain_look();
  start_assert_log();
  player_update_texture(&look, false);
  std::string log = take_assert_log();
  EXPECT_NE(log.find("sprite_id != invalid_id"), std::string::npos) << log;
  size_t reports = 0;
  for (size_t at = log.find("ASSERT( "); at != std::string::npos; at = log.find("ASSERT( ", at + 1)) reports++;
  EXPECT_EQ(reports, 1u) << log;  // the base sheet only: every other missing option paints nothing
  EXPECT_EQ(px(0, 0), 0u);
}

}  // namespace
