// The UI sheet pieces of the trade panels beside the inventory (the crafting strip with its
// arrows, the vendor, the altar with its combine button, the ancient tree) and a solid white
// square for shaded and tinted fills, placed in the sheet's lower right quarter. Each panel's
// background is a piece of the panel's own size.
#pragma once
#include "ui/g_ui.h"
#include "ui/ui_storage_pieces.h"

// A solid white square: tinted by its vertices, it fills any box in their colours.
constexpr int32_t piece_solid = 37;
constexpr int32_t piece_crafting_panel = 38;  // 248 x 40
// The crafting strip's arrows, 9 x 22: left, left lit, right, right lit, left and right inactive.
constexpr int32_t piece_crafting_left = 39, piece_crafting_left_lit = 40, piece_crafting_right = 41,
                  piece_crafting_right_lit = 42, piece_crafting_left_off = 43, piece_crafting_right_off = 44;
// The highlight of the crafting strip's chosen tab, 9 x 9: with the mouse, with a controller.
constexpr int32_t piece_crafting_tab_lit = 60, piece_crafting_tab_pad = 61;
constexpr int32_t piece_ancient_panel = 45;  // 164 x 194
// The ancient tree's 4 x 6 connector glyphs: the eight of codes 2, 4, ..., 16, those of codes 32
// and 64, and the one of any other code.
constexpr int32_t piece_ancient_glyphs[10] = {62, 64, 65, 67, 69, 70, 71, 73, 74, 75};
constexpr int32_t piece_ancient_glyph_default = 77;
constexpr int32_t piece_combine_disabled = 46;               // 64 x 9, the altar's combine button greyed
constexpr int32_t piece_vendor_panel = 128;                  // 100 x 170
constexpr int32_t piece_altar_panel = 135;                   // 74 x 106
constexpr int32_t piece_button = 82, piece_button_lit = 81;  // 64 x 9 buttons: normal, hovered or pressed

constexpr void ui_panel_sheet_pieces(ui_pixel_box *b) {
  b[piece_vendor_panel] = ui_pixel_box{512, 512, 100, 170};
  b[piece_altar_panel] = ui_pixel_box{738, 512, 74, 106};
  b[piece_ancient_panel] = ui_pixel_box{512, 686, 164, 194};
  b[piece_crafting_panel] = ui_pixel_box{680, 686, 248, 40};
  for (int i = 0; i < 6; i++) b[piece_crafting_left + i] = ui_pixel_box{680 + 10 * i, 730, 9, 22};
  b[piece_combine_disabled] = ui_pixel_box{740, 730, 64, 9};
  b[piece_crafting_tab_lit] = ui_pixel_box{916, 730, 9, 9};
  b[piece_crafting_tab_pad] = ui_pixel_box{928, 730, 9, 9};
  b[piece_solid] = ui_pixel_box{808, 730, 8, 8};
  for (int i = 0; i < 10; i++) b[piece_ancient_glyphs[i]] = ui_pixel_box{680 + 6 * i, 754, 4, 6};
  b[piece_ancient_glyph_default] = ui_pixel_box{740, 754, 4, 6};
}
