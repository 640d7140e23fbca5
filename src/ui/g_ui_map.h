// The map: the per-world map pictures.
#pragma once
#include "core/ec_types.h"

// Clears a world's map picture.
void ui_map_clear_texture(uint32_t world_id);
// The map's per-frame processing (uploads the map pixels plotted since the last call).
void ui_process_map();
