// The UI sheet pieces of the trade panels beside the inventory (crafting strip, vendor, altar,
// ancient tree) and a solid white square for shaded and tinted fills, placed in the sheet's lower
// right quarter.
#pragma once
#include "ui/g_ui.h"

// A solid white square: tinted by its vertices, it fills any box in their colours.
constexpr int32_t piece_solid = 37;

constexpr void ui_panel_sheet_pieces(ui_pixel_box *b) { b[piece_solid] = ui_pixel_box{808, 730, 8, 8}; }
