// Stand-ins for the interface panels not built yet.
#include "core/kvt_image.h"
#include "ui/g_ui.h"
#include "ui/g_ui_inventory.h"

void ui_map_get_display_values(float *alpha_level, float *alpha_black, bool *smooth) {
  *alpha_level = 1.0f;
  *alpha_black = 0.0f;
  *smooth = false;
}

bool ui_map_plot(uint32_t, int32_t, int32_t, uint32_t) { return false; }


bool ui_map_is_open() { return false; }
int32_t ui_survival_panel_mode() { return 0; }
void ui_survival_panel_close() {}
int32_t level_up_popup_mode() { return 0; }
void level_up_popup_close() {}
void ui_survival_panel_toggle() {}
void ui_map_toggle() {}
void ui_clear_controller_selection() {}

int32_t ui_core_mouse_window_id() { return -1; }
bool survival_panel_mousewheel(int32_t) { return false; }
