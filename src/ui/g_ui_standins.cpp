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

bool ui_map_plot(uint32_t, int32_t, int32_t, uint32_t) { return false; }

void ui_clear_popup() {}
void ui_clear_hover() {}
void ui_clear_selected() {}
void ui_message_add_crops_ready() {}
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
int32_t ui_get_cursor_type() { return 0; }
void ui_set_cursor_type(int32_t) {}
void ui_unlock_recipes(unit *, int32_t, bool) {}
void story_log_set_page(uint32_t, int32_t) {}
void story_log_fill_page(uint32_t) {}
KVT_STATE popup_line_data popup_lines[max_popup_lines];
KVT_STATE int32_t num_popup_lines;
void popup_add_key_hint(int32_t, int32_t, bool, int32_t, int32_t, uint32_t) {}
void popup_concat_key_hint(int32_t, int32_t, bool, int32_t, int32_t, uint32_t) {}
void ui_set_popup(bool, bool) {}
KVT_STATE ui_selection_data selection[4];
int32_t ui_get_cursor_type(uint32_t) { return 0; }
bool ui_inventory_is_open() { return false; }
bool ui_choppable_selection_in_range() { return false; }
