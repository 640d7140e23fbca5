// Stand-ins for the interface panels not built yet.
#include "core/kvt_image.h"
#include "ui/g_ui.h"

void ui_map_get_display_values(float *alpha_level, float *alpha_black, bool *smooth) {
  *alpha_level = 1.0f;
  *alpha_black = 0.0f;
  *smooth = false;
}

bool ui_map_plot(uint32_t, int32_t, int32_t, uint32_t) { return false; }

void ui_clear_hover() {}
void ui_clear_selected() {}
void ui_banker_close() {}
bool ui_selected_in_range(bool) { return false; }
bool ui_altar_shown() { return false; }
void ui_altar_activate(uint32_t) {}
void ui_altar_close() {}
void ui_banker_activate() {}
void ui_refrigerator_activate() {}
void ui_refrigerator_close() {}
bool ui_inventory_open() { return false; }
void ui_toggle_inventory() {}
bool ui_crafting_shown() { return false; }
void ui_crafting_toggle() {}
void ui_crafting_set_category(int32_t) {}
void crafting_refresh_recipe_buttons(uint32_t) {}
void ui_unlock_recipes(unit *, int32_t, bool) {}
void story_log_set_page(uint32_t, int32_t) {}
void story_log_fill_page(uint32_t) {}
KVT_STATE ui_selection_data selection[4];
bool ui_inventory_is_open() { return false; }
bool ui_choppable_selection_in_range() { return false; }
int32_t ui_achievement_banner_state() { return 0; }
void ui_draw_stack_count(float, float, int32_t) {}
