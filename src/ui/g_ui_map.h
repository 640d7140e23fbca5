// The map: the per-world map pictures.
#pragma once
#include "core/ec_types.h"

// Clears a world's map picture.
void ui_map_clear_texture(uint32_t world_id);
// The map's per-frame processing (uploads the map pixels plotted since the last call).
void ui_process_map();
// Writes a 9 x 9 icon (palette indexes, 0 transparent; palette entry k colours index k) into a
// world's map picture around (x, y) and marks its tiles; false when it was not placed.
bool permanent_map_icon(uint32_t world_id, int32_t x, int32_t y, const uint8_t *grid, const uint32_t *palette);

// The client's map display state (0 hidden).
int32_t ui_map_state(uint32_t client_id);
// Scrolls the current client's shown map by the given pixels.
void ui_map_adjust_scroll(int32_t delta);
// Sets the client's map display state (0 hides the map).
void ui_map_set_state(uint32_t client_id, int32_t state);
// The current client's map state (0 closed; 2 the full map).
int32_t ui_map_get_state();
// Closes the current client's map (nothing when closed).
void ui_map_close();
