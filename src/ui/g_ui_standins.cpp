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

bool ui_altar_shown() { return false; }
void ui_altar_activate(uint32_t) {}
void ui_altar_close() {}

bool ui_map_is_open() { return false; }
int32_t ui_survival_panel_mode() { return 0; }
void ui_survival_panel_close() {}
bool ui_collector_is_open() { return false; }
void ui_collector_close() {}
bool ui_town_is_open() { return false; }
void ui_town_close() {}
KVT_STATE bool panel_open;
KVT_STATE int32_t active_panel_id;
int32_t level_up_popup_mode() { return 0; }
void level_up_popup_close() {}
void ui_survival_panel_toggle() {}
void ui_map_toggle() {}
void ui_clear_controller_selection() {}

int32_t ui_core_mouse_window_id() { return -1; }
bool survival_panel_mousewheel(int32_t) { return false; }
button_definition_data *ui_altar_get_slot_button(int32_t) { return nullptr; }
int32_t ui_ancient_get_description(int32_t, int32_t, int32_t) { return -1; }
