// Terrain mesh: texture coordinates of the terrain sheet.
#pragma once

// Computes the texture rectangles of the terrain sheet (loading step at 10 %).
void env_one_calculate_uvs();

#include <cstdint>
// 0xFF000000 | each byte of colour (0xRRGGBB) scaled by light / 255; 0xFFFFFFFF (reported) for a
// light outside 0..255.
uint32_t convert_colored_light_to_color(int32_t light, uint32_t colour);
// Makes the terrain row models of the loaded worlds (part of every world load).
void dungeon_create_row_models();
