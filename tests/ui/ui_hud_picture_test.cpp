// The HUD on the headless device: the hotbar's hit-point orb filled to half and its selected-slot
// frame, the status display's hit-point icon with its numbers, and a message line, drawn over a
// cleared 960 x 540 frame at scale 0.5 through the interface, panel and font materials.
#include <gtest/gtest.h>

#include <vector>

#include "gfx/vro_material.h"
#include "gfx/vro_model.h"
#include "gfx/vro_texture.h"
#include "gfx/vro_view.h"
#include "gfx_fixture.h"
#include "player/player_defs.h"
#include "ui/g_ui.h"
#include "ui/g_ui_font.h"
#include "ui/g_ui_hotbar.h"
#include "ui/g_ui_messages.h"
#include "ui/g_ui_status.h"
#include "ui_picture_player.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"
#include "units/units_fixture.h"

namespace {

constexpr int width = 960, height = 540;
constexpr uint32_t red = 0xFFFF0000u, green = 0xFF00FF00u, yellow = 0xFFFFFF00u;

int channel(uint32_t p, int shift) { return (int)(p >> shift & 0xFF); }
bool is_red(uint32_t p) { return channel(p, 16) > 200 && channel(p, 8) < 40 && channel(p, 0) < 40; }
bool is_green(uint32_t p) { return channel(p, 16) < 40 && channel(p, 8) > 200 && channel(p, 0) < 40; }
bool is_yellow(uint32_t p) { return channel(p, 16) > 200 && channel(p, 8) > 200 && channel(p, 0) < 40; }
bool is_white(uint32_t p) { return channel(p, 16) > 200 && channel(p, 8) > 200 && channel(p, 0) > 200; }
bool is_background(uint32_t p) { return channel(p, 16) < 40 && channel(p, 8) < 40 && channel(p, 0) > 100; }

// A transparent interface sheet with three coloured pieces: the hit-point orb fill, the status
// display's hit-point icon and the selected-slot frame.
std::vector<uint32_t> hud_sheet() {
  std::vector<uint32_t> sheet(1024 * 1024, 0u);
  auto fill = [&](int x, int y, int w, int h, uint32_t colour) {
    for (int j = y; j < y + h; j++)
      for (int i = x; i < x + w; i++) sheet[(size_t)j * 1024 + (size_t)i] = colour;
  };
  fill(2, 565, 43, 43, red);
  fill(146, 338, 18, 18, green);
  fill(89, 272, 20, 20, yellow);
  return sheet;
}

struct HudPicture : UnitTable {
  unit *player = nullptr;
  void SetUp() override {
    ASSERT_TRUE(gfx().ready);
    UnitTable::SetUp();
    player = ui_picture_player_start(width, height);  // scale 0.5: u = 1.5, text scale 1, glyph scale 2
  }
  void TearDown() override {
    game_globals.client = nullptr;
    gfx_stop_modules();
    UnitTable::TearDown();
  }
};

TEST_F(HudPicture, HotbarStatusAndAMessageLineReadBackWhereTheLayoutPutsThem) {
  const std::vector<uint32_t> sheet = hud_sheet();
  const std::vector<uint32_t> white_sheet(1024 * 512, 0xFFFFFFFFu);
  vro_texture_safe_new_from_raw(&font_texture, white_sheet.data(), 1024, 512);
  vro_texture_safe_new_from_raw(&ui_gfx.ui_texture, sheet.data(), 1024, 1024);
  vro_material_safe_new(&ui_gfx.font_material, material_type_ui_linear, font_texture, 5);
  vro_material_safe_new(&ui_gfx.font_top_material, material_type_ui_linear, font_texture, 7);
  vro_material_safe_new(&ui_gfx.ui_material, material_type_alpha_sprite_ui, ui_gfx.ui_texture, 2);
  vro_material_safe_new(&ui_gfx.ui_panel_material, material_type_alpha_sprite_ui, ui_gfx.ui_texture, 4);
  vro_material_safe_new(&ui_gfx.item_icon_material, material_type_alpha_sprite_ui, ui_gfx.ui_texture, 3);
  vro_material_safe_new(&ui_gfx.ui_overlay_material, material_type_alpha_ui, invalid_id, 17);
  ui_font_build_glyph_uvs();
  ui_build_uv_boxes();
  ui_font_init();
  ui_hotbar_init();
  ui_status_init();
  vro_model_safe_new(&messages_model, ui_gfx.ui_material, max_message_vertices);
  ui_messages_reset();
  safestring line;
  safestring_create_from_char(&line, "HH");
  ui_message_add_str(&line, red, 0);

  ui_font_reset();
  ui_hotbar_draw();
  ui_status_draw();
  ui_messages_draw();
  ui_font_draw();
  gfx_clear_window(0.0f, 0.0f, 0.5f, 1.0f);
  vro_render_layers(0, 0, 0);
  const std::vector<uint32_t> pixels = gfx_read_pixels(width, height);
  auto at = [&](int x, int y) { return gfx_pixel(pixels, width, height, x, y); };

  // The hit-point orb: x 193.5..258, filled from its bottom 535.5 up to half its 64.5 height.
  for (int x : {196, 225, 256}) EXPECT_TRUE(is_red(at(x, 520))) << x;
  EXPECT_TRUE(is_red(at(225, 506)));
  EXPECT_TRUE(is_red(at(225, 533)));
  EXPECT_FALSE(is_red(at(225, 500)));  // the empty half
  EXPECT_FALSE(is_red(at(190, 520)));
  EXPECT_FALSE(is_red(at(261, 520)));
  // The selected slot 0 frame: x 282.5..313, y 502..532.5.
  EXPECT_TRUE(is_yellow(at(297, 517)));
  EXPECT_TRUE(is_yellow(at(284, 504)));
  EXPECT_FALSE(is_yellow(at(318, 517)));  // slot 1 is not selected
  // The status display: the hit-point icon, 36 square at (8, 8), and its numbers from x 52.
  EXPECT_TRUE(is_green(at(26, 26)));
  EXPECT_TRUE(is_green(at(10, 42)));
  EXPECT_TRUE(is_background(at(48, 26)));
  int number_pixels = 0;
  for (int y = 18; y < 40; y++)
    for (int x = 52; x < 120; x++) number_pixels += is_white(at(x, y));
  EXPECT_GT(number_pixels, 20);
  // The message line "HH", 20.8 wide, centred at y 200..218.
  for (int x : {472, 480, 488}) EXPECT_TRUE(is_red(at(x, 209))) << x;
  EXPECT_TRUE(is_background(at(480, 225)));
  EXPECT_TRUE(is_background(at(460, 209)));
  // Nothing elsewhere.
  EXPECT_TRUE(is_background(at(700, 300)));
  EXPECT_TRUE(is_background(at(900, 20)));

  vro_model_safe_free(&messages_model);
  ui_status_free();
  ui_hotbar_free();
  ui_font_free();
  for (uint32_t *id : {&ui_gfx.ui_material, &ui_gfx.ui_panel_material, &ui_gfx.item_icon_material,
                       &ui_gfx.ui_overlay_material, &ui_gfx.font_material, &ui_gfx.font_top_material})
    vro_material_safe_free(id);
  vro_texture_safe_free(&font_texture);
  vro_texture_safe_free(&ui_gfx.ui_texture);
}

}  // namespace
