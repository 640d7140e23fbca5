// The map: the per-world map pictures.
#pragma once
#include "core/ec_types.h"

// Clears a world's map picture.
void ui_map_clear_texture(uint32_t world_id);
// Puts a permanent icon (boss door or portal) on a world's map; false when it was not placed.
bool permanent_map_icon(uint32_t world_id, int32_t x, int32_t y, int32_t icon);
