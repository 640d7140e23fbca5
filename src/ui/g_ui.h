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

// ---- the current client's selection and cursor, as the player's actions read them ------------
// The kind of the client's cursor (2: an item-targeting cursor).
int32_t ui_get_cursor_type(uint32_t client_id);
// Whether the current client's inventory panel is open.
bool ui_inventory_is_open();
// Whether the current client's selection is a choppable object within reach.
bool ui_choppable_selection_in_range();
// Whether the current client's selected unit lies within reach (centres measured when asked).
bool ui_selected_in_range(bool centres);
// The current client's selected unit id, invalid_id for none.
uint32_t ui_get_selected_unit_id();
// Clears the current client's selection.
void ui_clear_selected();
