// Procedural sprite sheets for the test pack: every cell gets its own shape and colour (and, where
// the cells are large enough, its number), so a screenshot shows which cell the game drew.
//
// Use: std::vector<uint8_t> file = assets_draw_sheet(sheet);   // a complete .rz6 file
#pragma once
#include <cstdint>
#include <vector>

#include "assets_lists.h"

// Draws the sheet in its style and encodes it in its form (8 or 32 bits); empty on a bad spec.
std::vector<uint8_t> assets_draw_sheet(const assets_sheet &sheet);
// The 5 x 8 glyph columns of a printable ASCII code (32..126), bit 0 the top row; null otherwise.
const uint8_t *assets_glyph(int code);
