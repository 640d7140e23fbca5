// The map: the per-world map pictures.
#pragma once
#include "core/ec_types.h"

// Clears a world's map picture.
void ui_map_clear_texture(uint32_t world_id);
