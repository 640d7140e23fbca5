// Helpers shared by the lighting and the terrain mesh (not for other folders).
#pragma once
#include "core/ec_types.h"

// The current client's index for the view's lighting and drawing: 0 without a current client
// (an index above 3 is reported and counts as 0).
uint32_t world_light_current_client();
// The light level a foreground tile id gives off; 0 for empty tiles, generator codes (150 and
// above) and ids past the loaded tile table.
int32_t world_tile_light(int32_t tile_id);
// Whether a tile id dims the sunlight; false for the same ids.
bool world_tile_blocks_ambient(int32_t tile_id);
