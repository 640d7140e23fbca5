// Procedural sprite sheets for the test pack: each cell drawn as what the data tables say it is
// (ground by material, items by family, monsters by name, interface pieces by the game's piece
// table), the same bytes on every run.
//
// Use: std::vector<uint8_t> file = assets_draw_sheet(sheet);   // a complete .rz6 file
#pragma once
#include <cstdint>
#include <vector>

#include "assets_lists.h"

// Draws the sheet in its style and encodes it in its form (8 or 32 bits); empty on a bad spec.
std::vector<uint8_t> assets_draw_sheet(const assets_sheet &sheet);
