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

void ui_update() {}
void ui_do_unit_selection() {}
void ui_core_refresh_mouse() {}
bool ui_menu_is_active() { return false; }
bool ui_menu_mousemove() { return false; }
void ui_draw(const uint32_t *) {}

void ui_init_utility_menu() {}
void achievement_banner_pause() {}
void achievement_banner_resume() {}
bool ui_map_is_open() { return false; }
int32_t ui_survival_panel_mode() { return 0; }
void ui_survival_panel_close() {}
bool ui_collector_is_open() { return false; }
void ui_collector_close() {}
bool ui_town_is_open() { return false; }
void ui_town_close() {}
int32_t ui_quest_dialog_state() { return 0; }
void ui_quest_dialog_close() {}
void ui_quest_open() {}
KVT_STATE bool panel_open;
KVT_STATE int32_t active_panel_id;
void ui_core_window_remove(int32_t) {}
bool ui_story_log_is_open() { return false; }
void ui_story_log_close() {}
void ui_story_log_activate() {}
bool ui_blink_is_running() { return false; }
void ui_blink_stop() {}
void ui_blink_init() {}
int32_t level_up_popup_mode() { return 0; }
void level_up_popup_close() {}
bool achievement_panel_is_open() { return false; }
void achievement_panel_close() {}
void ui_achievement_panel_toggle() {}
void ui_survival_panel_toggle() {}
void ui_map_toggle() {}
void ui_clear_controller_selection() {}

void inventory_bar_mousemove(int32_t, int32_t) {}
bool inventory_bar_lbutton(bool) { return false; }
bool ui_core_lbutton(bool, uint32_t) { return false; }
bool ui_core_rbutton(bool, uint32_t) { return false; }
bool ui_core_operate() { return false; }
int32_t ui_core_mouse_window_id() { return -1; }
void ui_menu_select() {}
void ui_menu_up() {}
void ui_menu_down() {}
bool crafting_mousewheel(int32_t) { return false; }
bool inventory_mousewheel(int32_t) { return false; }
bool banker_mousewheel(int32_t) { return false; }
bool vendor_mousewheel(int32_t) { return false; }
bool survival_panel_mousewheel(int32_t) { return false; }
bool story_log_mousewheel(int32_t) { return false; }
bool achievement_panel_mousewheel(int32_t) { return false; }
bool ui_vault_is_open() { return false; }
void vault_left_arrow_clicked(int32_t) {}
void vault_right_arrow_clicked(int32_t) {}
KVT_STATE int32_t current_ancient_rank;
KVT_STATE uint32_t current_ancient_id;
void ui_message_add_id_at_location(int32_t, uint32_t, int32_t, float, int32_t, float, float) {}
void ui_init() {}
void ui_core_init() {}
void ui_core_free() {}
void hotbar_setup_buttons() {}
void ui_cursor_free() {}
void ui_free() {}
