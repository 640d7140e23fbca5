// In-game interface: the interface scale and the interface graphics the engine core loads.
#pragma once
#include "core/ec_types.h"

extern float ui_scale;     // interface scale relative to a 1920 x 1080 drawing
extern float ui_scale_x3;  // three times ui_scale

// Recomputes ui_scale and the interface metrics for a drawing size.
void ui_set_scale_from_resolution(int32_t width, int32_t height);
// Creates the interface materials and the cursor-item graphics (loading step at 45 %).
void ui_init_graphics();
// Frees them (app mode 12).
void ui_free_graphics();

// The map's display values (map_alpha_level, map_alpha_black, map_smooth) the map material reads.
void ui_map_get_display_values(float *alpha_level, float *alpha_black, bool *smooth);

// The number of open interface windows of the current client (its set window flags).
int32_t ui_num_open_windows();

// Plots a map pixel of a world's map; false when the map did not take it.
bool ui_map_plot(uint32_t world_id, int32_t x, int32_t y, uint32_t colour);
// Adds a message line of a string-table text to the current client's messages.
void ui_message_add_id(int32_t string_id, int32_t type, int32_t parameter);

// The selection record of a client: the selected unit id first (invalid_id none).
struct ui_selection_data {
  uint32_t unit_id;
};
extern ui_selection_data selection[4];
// Clears the current client's selected unit (marker bytes and every client's selection).
void ui_clear_selected();
// Whether the current client's selected unit is within its player's reach.
bool ui_selected_in_range(bool centres);
