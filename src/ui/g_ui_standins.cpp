// Stand-ins for the interface until the interface subsystem provides it. The scale follows the
// drawing height relative to 1080 so screens laid out with it keep their proportions.
#include "core/kvt_image.h"
#include "ui/g_ui.h"

KVT_STATE float ui_scale;
KVT_STATE float ui_scale_x3;

void ui_set_scale_from_resolution(int32_t, int32_t height) {
  ui_scale = height > 0 ? (float)height / 1080.0f : 1.0f;
  ui_scale_x3 = ui_scale * 3.0f;
}

void ui_init_graphics() {}
void ui_free_graphics() {}

void ui_map_get_display_values(float *alpha_level, float *alpha_black, bool *smooth) {
  *alpha_level = 1.0f;
  *alpha_black = 0.0f;
  *smooth = false;
}

int32_t ui_num_open_windows() { return 0; }
int32_t ui_get_cursor_type(uint32_t) { return 0; }
bool ui_inventory_is_open() { return false; }
bool ui_choppable_selection_in_range() { return false; }
bool ui_selected_in_range(bool) { return false; }
