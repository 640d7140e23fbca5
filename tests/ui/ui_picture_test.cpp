// The interface on the headless device: a message line with its picture, drawn over a cleared
// frame through the font and interface materials, reads back where the layout puts it.
#include <vector>

#include "gfx/vro_material.h"
#include "gfx/vro_model.h"
#include "gfx/vro_texture.h"
#include "gfx/vro_view.h"
#include "gfx_fixture.h"
#include "ui/g_ui.h"
#include "ui/g_ui_font.h"
#include "ui/g_ui_messages.h"
#include "units/g_game_globals.h"

namespace {

constexpr int width = 256, height = 240;

bool is_red(uint32_t p) { return (p >> 16 & 0xFF) > 200 && (p >> 8 & 0xFF) < 40 && (p & 0xFF) < 40; }
bool is_white(uint32_t p) { return (p >> 16 & 0xFF) > 200 && (p >> 8 & 0xFF) > 200 && (p & 0xFF) > 200; }
bool is_background(uint32_t p) { return (p >> 16 & 0xFF) < 40 && (p >> 8 & 0xFF) < 40 && (p & 0xFF) > 100; }

TEST(ui_picture, a_message_line_and_its_picture_read_back_where_the_layout_puts_them) {
  ASSERT_TRUE(gfx().ready);
  gfx_window_size(width, height);
  gfx_start_modules();
  // White atlases: every glyph and piece is a full square of its colour.
  const std::vector<uint32_t> white_sheet(1024 * 1024, 0xFFFFFFFFu);
  vro_texture_safe_new_from_raw(&font_texture, white_sheet.data(), 1024, 512);
  vro_texture_safe_new_from_raw(&ui_gfx.ui_texture, white_sheet.data(), 1024, 1024);
  vro_material_safe_new(&ui_gfx.font_material, material_type_ui_linear, font_texture, 5);
  vro_material_safe_new(&ui_gfx.font_top_material, material_type_ui_linear, font_texture, 7);
  vro_material_safe_new(&ui_gfx.ui_material, material_type_alpha_sprite_ui, ui_gfx.ui_texture, 2);
  ui_font_build_glyph_uvs();
  ui_build_uv_boxes();
  ui_font_init();
  vro_model_safe_new(&messages_model, ui_gfx.ui_material, max_message_vertices);

  screen_size = ivector2d{width, height};
  num_views = 1;
  game_globals.client = nullptr;
  ui_scale = 0.5f;  // size 2: glyphs of 18 pixels
  ui_scale_x3 = 1.5f;
  ui_messages_reset();
  safestring line;
  safestring_create_from_char(&line, "HH");
  ui_message_add_str(&line, 0xFFFF0000u, 0);
  messages[0].message_buffer[0].message_type = 2;  // with the crops picture, piece 138 (20 x 20)
  ui_font_reset();
  ui_messages_draw();
  ui_font_draw();

  gfx_clear_window(0.0f, 0.0f, 0.5f, 1.0f);
  vro_render_layers(0, 0, 0);
  const std::vector<uint32_t> pixels = gfx_read_pixels(width, height);
  auto at = [&](int x, int y) { return gfx_pixel(pixels, width, height, x, y); };
  // "HH" is 20.8 wide: centred from x 117.6, glyph squares over 117.6..147 x 200..218.
  for (int x : {119, 130, 145}) EXPECT_TRUE(is_red(at(x, 209))) << x;
  EXPECT_TRUE(is_red(at(130, 201)));
  EXPECT_TRUE(is_background(at(130, 220)));
  EXPECT_TRUE(is_background(at(150, 209)));
  // The picture: 30 pixels wide, 16 left of the text, from y 197: 71.6..101.6 x 197..227.
  for (int x : {73, 86, 100}) EXPECT_TRUE(is_white(at(x, 212))) << x;
  EXPECT_TRUE(is_white(at(86, 198)));
  EXPECT_TRUE(is_background(at(110, 212)));
  EXPECT_TRUE(is_background(at(69, 212)));
  // Nothing else on the frame.
  EXPECT_TRUE(is_background(at(128, 100)));
  EXPECT_TRUE(is_background(at(2, 2)));
  EXPECT_TRUE(is_background(at(253, 237)));

  vro_model_safe_free(&messages_model);
  ui_font_free();
  for (uint32_t *id : {&ui_gfx.ui_material, &ui_gfx.font_material, &ui_gfx.font_top_material})
    vro_material_safe_free(id);
  vro_texture_safe_free(&font_texture);
  vro_texture_safe_free(&ui_gfx.ui_texture);
  gfx_stop_modules();
}

}  // namespace
