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

void ui_banker_close() {}
bool ui_altar_shown() { return false; }
void ui_altar_activate(uint32_t) {}
void ui_altar_close() {}
void ui_banker_activate() {}
void ui_refrigerator_activate() {}
void ui_refrigerator_close() {}
void story_log_set_page(uint32_t, int32_t) {}
void story_log_fill_page(uint32_t) {}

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
bool ui_story_log_is_open() { return false; }
void ui_story_log_close() {}
void ui_story_log_activate() {}
int32_t level_up_popup_mode() { return 0; }
void level_up_popup_close() {}
bool achievement_panel_is_open() { return false; }
void achievement_panel_close() {}
void ui_achievement_panel_toggle() {}
void ui_survival_panel_toggle() {}
void ui_map_toggle() {}
void ui_clear_controller_selection() {}

bool banker_mousewheel(int32_t) { return false; }
bool survival_panel_mousewheel(int32_t) { return false; }
bool story_log_mousewheel(int32_t) { return false; }
bool achievement_panel_mousewheel(int32_t) { return false; }
bool ui_vault_is_open() { return false; }
void vault_left_arrow_clicked(int32_t) {}
void vault_right_arrow_clicked(int32_t) {}
int32_t ui_achievement_banner_state() { return 0; }
void ui_vault_close() {}
button_definition_data *ui_banker_get_slot_button(int32_t) { return nullptr; }
button_definition_data *ui_refrigerator_get_slot_button(int32_t) { return nullptr; }
button_definition_data *ui_vault_get_item_button(int32_t) { return nullptr; }
button_definition_data *ui_vault_get_ancient_button(int32_t) { return nullptr; }
button_definition_data *ui_vault_get_closet_button(int32_t) { return nullptr; }
button_definition_data *ui_altar_get_slot_button(int32_t) { return nullptr; }
int32_t ui_ancient_get_description(int32_t, int32_t, int32_t) { return -1; }
