// The buff icons on the headless device: a player's debuff and buff drawn by the interface frame
// (ui_draw) over a cleared 960 x 540 frame at scale 0.5, from an icon sheet whose two cells have
// colours of their own, with the buff's stack number and the remaining times in white; the next
// frame without entries shows none.
#include <gtest/gtest.h>

#include <vector>

#include "../units/buff_entries.h"
#include "gfx/vro_material.h"
#include "gfx/vro_model.h"
#include "gfx/vro_texture.h"
#include "gfx/vro_view.h"
#include "gfx_fixture.h"
#include "player/player_defs.h"
#include "ui/g_ui.h"
#include "ui/g_ui_font.h"
#include "ui_picture_player.h"
#include "units/g_buffdebuff.h"
#include "units/g_buffdebuff_display.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"
#include "units/units_fixture.h"

namespace {

constexpr int width = 960, height = 540;
constexpr int sheet_width = 256, sheet_height = 512, cell = 32;
constexpr uint32_t red = 0xFFFF0000u, green = 0xFF00FF00u;

int channel(uint32_t p, int shift) { return (int)(p >> shift & 0xFF); }
bool is_red(uint32_t p) { return channel(p, 16) > 200 && channel(p, 8) < 40 && channel(p, 0) < 40; }
bool is_green(uint32_t p) { return channel(p, 16) < 40 && channel(p, 8) > 200 && channel(p, 0) < 40; }
bool is_white(uint32_t p) { return channel(p, 16) > 200 && channel(p, 8) > 200 && channel(p, 0) > 200; }
bool is_background(uint32_t p) { return channel(p, 16) < 40 && channel(p, 8) < 40 && channel(p, 0) > 100; }

// A transparent 8 x 16 icon sheet with two coloured cells.
std::vector<uint32_t> icon_sheet(int32_t red_icon, int32_t green_icon) {
  std::vector<uint32_t> sheet((size_t)sheet_width * sheet_height, 0u);
  for (auto [icon, colour] : {std::pair{red_icon, red}, std::pair{green_icon, green}})
    for (int y = 0; y < cell; y++)
      for (int x = 0; x < cell; x++)
        sheet[(size_t)((icon / 8) * cell + y) * sheet_width + (size_t)((icon % 8) * cell + x)] = colour;
  return sheet;
}

struct BuffPicture : UnitTable {
  unit *player = nullptr;
  uint32_t icon_texture = invalid_id, icon_material = invalid_id;

  void SetUp() override {
    ASSERT_TRUE(gfx().ready);
    UnitTable::SetUp();
    player = ui_picture_player_start(width, height);  // scale 0.5
  }
  void TearDown() override {
    ui_free();
    vro_model_safe_free(&buffdebuff_model_id);
    vro_material_safe_free(&icon_material);
    vro_texture_safe_free(&icon_texture);
    for (uint32_t *id :
         {&ui_gfx.ui_material, &ui_gfx.ui_panel_material, &ui_gfx.ui_popup_material, &ui_gfx.item_icon_material,
          &ui_gfx.mouse_item_material, &ui_gfx.ui_overlay_material, &ui_gfx.font_material, &ui_gfx.font_top_material})
      vro_material_safe_free(id);
    vro_texture_safe_free(&font_texture);
    vro_texture_safe_free(&ui_gfx.ui_texture);
    memset(player_buff_debuff_tables, 0, sizeof player_buff_debuff_tables);
    game_globals.client = nullptr;
    clients_init();
    gfx_stop_modules();
    UnitTable::TearDown();
  }

  // The interface graphics as the game loads them, from plain sheets: a transparent interface
  // sheet (so only the icons and texts show), a white font and the given icon sheet.
  void load_graphics(const std::vector<uint32_t> &icons) {
    const std::vector<uint32_t> clear_sheet(1024 * 1024, 0u), white_sheet(1024 * 512, 0xFFFFFFFFu);
    vro_texture_safe_new_from_raw(&ui_gfx.ui_texture, clear_sheet.data(), 1024, 1024);
    vro_texture_safe_new_from_raw(&font_texture, white_sheet.data(), 1024, 512);
    vro_material_safe_new(&ui_gfx.ui_material, material_type_alpha_sprite_ui, ui_gfx.ui_texture, 2);
    vro_material_safe_new(&ui_gfx.ui_panel_material, material_type_ui, ui_gfx.ui_texture, 4);
    vro_material_safe_new(&ui_gfx.ui_popup_material, material_type_ui, ui_gfx.ui_texture, 6);
    vro_material_safe_new(&ui_gfx.item_icon_material, material_type_ui, ui_gfx.ui_texture, 3);
    vro_material_safe_new(&ui_gfx.mouse_item_material, material_type_ui, ui_gfx.ui_texture, 6);
    vro_material_safe_new(&ui_gfx.ui_overlay_material, material_type_alpha_ui, invalid_id, 17);
    vro_material_safe_new(&ui_gfx.font_material, material_type_ui_linear, font_texture, 5);
    vro_material_safe_new(&ui_gfx.font_top_material, material_type_ui_linear, font_texture, 7);
    ui_build_uv_boxes();
    ui_font_build_glyph_uvs();
    vro_texture_safe_new_from_raw(&icon_texture, icons.data(), sheet_width, sheet_height);
    vro_material_safe_new(&icon_material, material_type_ui, icon_texture, 2);
    vro_model_safe_new(&buffdebuff_model_id, icon_material, max_bd_verts);
  }
  void push(uint32_t slot, int32_t type, int32_t duration, int32_t stack) {
    buff_entry_push(player, slot, type, duration, stack);
  }
  std::vector<uint32_t> draw_frame() {
    ui_font_reset();
    ui_draw();
    gfx_clear_window(0.0f, 0.0f, 0.5f, 1.0f);
    vro_render_layers(0, 0, 0);
    return gfx_read_pixels(width, height);
  }
};

TEST_F(BuffPicture, TheFrameShowsEachIconFromItsCellWithItsStackAndTimeThenNoneWhenTheyEnd) {
  load_graphics(icon_sheet(buffdebuff_definitions[debuff_stun]->icon, buffdebuff_definitions[buff_cornucopia]->icon));
  ui_init();
  push(0, buff_cornucopia, 36000, 3);  // older: drawn after the debuff
  push(1, debuff_stun, 15, 1);
  std::vector<uint32_t> pixels = draw_frame();
  auto at = [&](int x, int y) { return gfx_pixel(pixels, width, height, x, y); };
  auto count = [&](bool (*is)(uint32_t), int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; y++)
      for (int x = x0; x < x1; x++) n += is(at(x, y));
    return n;
  };

  // d = 16 x 1.5 + 8 = 32; x0 = round(960 - 32 - 32) - 0.5 = 895.5, y 7.5, side 17 x 1.5 = 25.5:
  // the debuff over 895.5..921 x 7.5..33, the buff one step left over 863.5..889.
  for (auto [x, y] : {std::pair{897, 9}, {908, 20}, {919, 31}}) EXPECT_TRUE(is_red(at(x, y))) << x << "," << y;
  EXPECT_TRUE(is_green(at(866, 10)));
  EXPECT_TRUE(is_green(at(870, 30)));
  EXPECT_TRUE(is_background(at(892, 20)));  // the gap between them
  EXPECT_TRUE(is_background(at(924, 20)));
  EXPECT_TRUE(is_background(at(908, 5)));
  // The buff's stack "3" in white over its lower right corner (the test font's glyphs are full
  // squares, reaching a little past the icon); none on the debuff of one stack.
  EXPECT_GT(count(is_white, 875, 20, 890, 34), 3);
  EXPECT_EQ(count(is_white, 898, 7, 922, 34), 0);
  // Remaining times "1s" and "10m" under the icons, from y 33 + 2.
  EXPECT_GT(count(is_white, 895, 35, 925, 52), 3);
  EXPECT_GT(count(is_white, 858, 35, 895, 52), 3);
  EXPECT_EQ(buffdebuff_area_bottom, 32.0f + 7.5f + 8.0f);

  // The entries end: the next frame has no icons.
  player->buffdebuff_list = invalid_id;
  pixels = draw_frame();
  EXPECT_EQ(count(is_red, 890, 5, 925, 36), 0);
  EXPECT_EQ(count(is_green, 860, 5, 892, 36), 0);
  EXPECT_EQ(buffdebuff_area_bottom, 0.0f);
}

}  // namespace
