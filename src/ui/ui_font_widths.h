// The stored advance widths of the two fonts of the glyph atlas, in atlas pixels: the interface
// scales them at set-up (ui_font_build_glyph_uvs) and the pack's asset generator draws each glyph
// of the atlas to fit its width, so text and art always agree.
//
// Use: ui_font_main_width(code), ui_font_small_width(code) (0 outside the drawn codes).
#pragma once
#include <cstdint>

constexpr int32_t ui_font_first_drawn_code = 32, ui_font_last_main_code = 162, ui_font_last_small_code = 178;

// clang-format off
// Main-font widths, codes 32..162 (128..162 are icons, stored at their drawn size).
constexpr uint8_t ui_font_main_widths[ui_font_last_main_code - ui_font_first_drawn_code + 1] = {
   9,  7,  9, 14, 17, 27, 22,  7, 10, 10, 13, 17,  7, 16,  7, 11,
  17, 13, 17, 17, 18, 17, 17, 17, 16, 16,  7,  7, 17, 17, 17, 18,
  30, 24, 20, 21, 20, 19, 17, 23, 19,  7, 16, 21, 17, 22, 19, 23,
  18, 23, 21, 20, 19, 19, 22, 30, 22, 21, 19, 10, 10, 10, 16, 19,
   9, 16, 17, 17, 17, 16, 12, 17, 16,  7,  9, 16,  7, 25, 16, 18,
  17, 17, 12, 17, 11, 16, 17, 24, 18, 18, 15, 12,  5, 12, 18,  0,
  12, 12, 12, 12, 12, 20, 20, 20, 20, 20, 20, 20, 20, 13, 14, 16,
  12,  6,  6, 10,  9, 18, 20, 20, 20, 20, 20, 22, 22, 22, 18,  4,
  15, 22, 10};
// Small-font widths, codes 32..178 (128..178 are key and button pictures).
constexpr uint8_t ui_font_small_widths[ui_font_last_small_code - ui_font_first_drawn_code + 1] = {
   9,  5,  9, 13, 11, 13, 13,  5,  7,  7,  9,  9,  7,  9,  5, 13,
  11,  7, 11, 11, 11, 11, 11, 11, 11, 11,  5,  5,  9,  9,  9, 11,
  13, 11, 11,  9, 11,  9,  9, 11, 11,  9, 11, 11,  9, 13, 11, 11,
  11, 11, 11, 11,  9, 11, 11, 13, 11, 11,  9,  7, 13,  7,  9, 13,
   7, 11, 11,  9, 11, 11,  9, 11, 11,  5,  7, 11,  5, 13, 11, 11,
  11, 11,  9, 11,  9, 11, 11, 13,  9, 11, 11,  9,  5,  9, 11,  0,
  22, 20, 18, 20, 20, 25, 25, 27, 20, 10, 10, 14, 14, 14, 18, 18,
  18, 18, 18, 18, 18, 18, 23, 19, 23, 19, 19, 19, 19, 21, 21, 19,
  19, 13, 13, 11, 11, 19, 19, 19, 19, 11, 11, 11, 11, 14, 14, 13,
  13, 20, 20};
// clang-format on

// The stored width of a main-font code (0 outside 32..162).
constexpr int32_t ui_font_main_width(int32_t code) {
  return code < ui_font_first_drawn_code || code > ui_font_last_main_code
             ? 0
             : ui_font_main_widths[code - ui_font_first_drawn_code];
}
// The stored width of a small-font code (0 outside 32..178).
constexpr int32_t ui_font_small_width(int32_t code) {
  return code < ui_font_first_drawn_code || code > ui_font_last_small_code
             ? 0
             : ui_font_small_widths[code - ui_font_first_drawn_code];
}
