// Terrain mesh: texture coordinates of the terrain sheet.
#pragma once

// Computes the texture rectangles of the terrain sheet (loading step at 10 %).
void env_one_calculate_uvs();
