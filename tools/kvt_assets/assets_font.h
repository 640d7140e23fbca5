// The letters of the test pack: one stroke design for the printable codes 33..126, drawn into the
// glyph atlas (ui_gfx\arial_font.rz6) to fit the game's own width tables (ui/ui_font_widths.h),
// and drawn large for the names on the pictures.
//
// Each letter is a few strokes (lines and elliptic arcs) in a box of its own: x from 0 to 10
// across the letter's ink (so a letter's ink width follows its advance: narrow i, l, t, wide m,
// w, M, W), y in units above the baseline (x-height 7, capitals and ascenders 10, descenders -3).
//
// Use: std::vector<uint32_t> atlas(1024 * 512); assets_font_draw_atlas(atlas.data(), 1024, 512);
//      assets_ink title = assets_font_text_ink("Cinderdeep", 120, 14, 0);
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The atlas layout: plain glyphs from row y 0, icons from y 96, outlined glyphs from y 160, the
// small font from y 256; 32-pixel cells, 32 a row, 30 pixels of each used.
constexpr int assets_font_plain_y = 0, assets_font_icon_y = 96, assets_font_outline_y = 160, assets_font_small_y = 256,
              assets_font_cell = 32;

// Fills a width x height ARGB picture (alpha 0 where nothing is drawn) with the three glyph sets
// of codes 33..126 (the icon cells are left to the caller). The picture must be 1024 x 512 or more.
void assets_font_draw_atlas(uint32_t *argb, int width, int height);

// What a line of text covers: per pixel, the letter stroke (0..1) and its dark outline (0..1).
struct assets_ink {
  int w = 0, h = 0;
  std::vector<float> stroke, outline;
};
// A line of text in the main font's design, its capitals `cap` pixels tall, strokes `stroke`
// pixels wide with an outline of `outline` pixels around them; letters advance by the main
// font's widths scaled to that size, so the line keeps the font's proportions.
assets_ink assets_font_text_ink(const std::string &text, double cap, double stroke, double outline);
