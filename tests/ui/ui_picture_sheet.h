// Interface pictures drawn from a sheet whose pieces have colours of their own: the white sheet
// with chosen pieces filled, the sheet and a white font started on the headless device, the frame
// drawn over a cleared blue background and read back, and the colour tests of the read-back pixels.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "gfx/vro_material.h"
#include "gfx/vro_texture.h"
#include "gfx/vro_view.h"
#include "gfx_fixture.h"
#include "ui/g_ui.h"
#include "ui/g_ui_font.h"

namespace ui_picture {

constexpr uint32_t white = 0xFFFFFFFFu, red = 0xFFFF0000u, green = 0xFF00FF00u, yellow = 0xFFFFFF00u,
                   magenta = 0xFFFF00FFu;

inline int red_of(uint32_t p) { return (int)(p >> 16 & 0xFF); }
inline int green_of(uint32_t p) { return (int)(p >> 8 & 0xFF); }
inline int blue_of(uint32_t p) { return (int)(p & 0xFF); }
inline bool is_red(uint32_t p) { return red_of(p) > 200 && green_of(p) < 40 && blue_of(p) < 40; }
inline bool is_green(uint32_t p) { return red_of(p) < 40 && green_of(p) > 200 && blue_of(p) < 40; }
inline bool is_yellow(uint32_t p) { return red_of(p) > 200 && green_of(p) > 200 && blue_of(p) < 40; }
inline bool is_magenta(uint32_t p) { return red_of(p) > 200 && green_of(p) < 40 && blue_of(p) > 200; }
inline bool is_white(uint32_t p) { return red_of(p) > 200 && green_of(p) > 200 && blue_of(p) > 200; }
// The cleared frame's blue where nothing is drawn.
inline bool is_background(uint32_t p) { return red_of(p) < 40 && green_of(p) < 40 && blue_of(p) > 100; }

// A white 1024 x 1024 sheet with each listed piece (index into ui_pixel_boxes) filled in its colour.
inline std::vector<uint32_t> sheet_with(std::initializer_list<std::pair<int32_t, uint32_t>> pieces) {
  std::vector<uint32_t> sheet(1024 * 1024, white);
  for (const auto &[piece, colour] : pieces) {
    const ui_pixel_box &b = ui_pixel_boxes[piece];
    for (int32_t y = b.y; y < b.y + b.height; y++)
      for (int32_t x = b.x; x < b.x + b.width; x++) sheet[(size_t)y * 1024 + (size_t)x] = colour;
  }
  return sheet;
}

// Starts the drawing modules on a window of the given size with the sheet as the interface
// texture, a white font texture, the four interface materials, the piece and glyph boxes and the
// font's models.
inline void start(int width, int height, const std::vector<uint32_t> &sheet) {
  gfx_window_size(width, height);
  gfx_start_modules();
  const std::vector<uint32_t> white_sheet(1024 * 512, white);
  vro_texture_safe_new_from_raw(&font_texture, white_sheet.data(), 1024, 512);
  vro_texture_safe_new_from_raw(&ui_gfx.ui_texture, sheet.data(), 1024, 1024);
  vro_material_safe_new(&ui_gfx.font_material, material_type_ui_linear, font_texture, 5);
  vro_material_safe_new(&ui_gfx.font_top_material, material_type_ui_linear, font_texture, 7);
  vro_material_safe_new(&ui_gfx.ui_material, material_type_alpha_sprite_ui, ui_gfx.ui_texture, 2);
  vro_material_safe_new(&ui_gfx.ui_panel_material, material_type_ui, ui_gfx.ui_texture, 4);
  ui_font_build_glyph_uvs();
  ui_build_uv_boxes();
  ui_font_init();
}

// Clears the frame to the blue background, draws the layers and reads the window back.
inline std::vector<uint32_t> render(int width, int height) {
  gfx_clear_window(0.0f, 0.0f, 0.5f, 1.0f);
  vro_render_layers(0, 0, 0);
  return gfx_read_pixels(width, height);
}

// Undoes start(); the caller frees its own panel models first.
inline void stop() {
  ui_font_free();
  for (uint32_t *id :
       {&ui_gfx.ui_material, &ui_gfx.ui_panel_material, &ui_gfx.font_material, &ui_gfx.font_top_material})
    vro_material_safe_free(id);
  vro_texture_safe_free(&font_texture);
  vro_texture_safe_free(&ui_gfx.ui_texture);
  gfx_stop_modules();
}

}  // namespace ui_picture
