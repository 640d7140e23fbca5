// Hotbar: the HUD strip at the bottom centre of each local view. Window 111 is the pass-through
// HUD frame with the four stat orbs; window 110 holds the six hotbar slots, the six ancient slots,
// the experience and survival bars and the inventory, crafting, recall and menu buttons. The
// items stay in the player record; every click goes through the player's inventory operations.
//
// Use: hotbar_setup_buttons() once per local client at game start; ui_hotbar_init() in ui_init;
//      ui_hotbar_draw() first in ui_draw.
#pragma once
#include "core/ec_types.h"
#include "ui/g_ui_core.h"

constexpr int32_t hotbar_window_id = 110;
constexpr int32_t hud_frame_window_id = 111;
constexpr int32_t hotbar_button_id_start = 100;
constexpr int num_hotbar_slots_ui = 6;
constexpr int32_t hotbar_ancient_id_start = 120;
constexpr int num_ancient_slots_ui = 6;
constexpr int32_t hotbar_inv_button_id = 150;
constexpr int32_t hotbar_craft_button_id = 151;
constexpr int32_t hotbar_recall_button_id = 152;
constexpr int32_t hotbar_menu_button_id = 153;
constexpr int max_hotbar_base_vertices = 128;
constexpr int max_hotbar_icon_vertices = 84;
constexpr int max_hotbar_overlay_vertices = 348;

// One client's hotbar definitions; the interface core points into them while the windows are open.
struct hotbar_panel_data {
  window_definition_data hotbar_window;
  window_definition_data frame_window;
  button_definition_data hotbar_slot_buttons[num_hotbar_slots_ui];
  button_definition_data ancient_slot_buttons[num_ancient_slots_ui];
  label_definition_data exp_label;
  label_definition_data survival_label;
  button_definition_data inventory_button;
  button_definition_data craft_button;
  button_definition_data menu_button;
  button_definition_data recall_button;
};
extern hotbar_panel_data hotbar_panel[4];
extern label_definition_data hud_orb_labels[4];  // hit points, energy, hunger, mana
extern uint32_t hotbar_base_model, hotbar_icon_model, hotbar_overlay_model;

// Sets up the hotbar's buttons of the current client.
void hotbar_setup_buttons();
// Creates and frees the three hotbar models.
void ui_hotbar_init();
void ui_hotbar_free();
// Builds this frame's hotbar vertices and texts for the current client.
void ui_hotbar_draw();
// The button record of the current client's hotbar or ancient slot n; null (reported) for n >= 6.
button_definition_data *hotbar_get_hotbar_button(int32_t n);
button_definition_data *hotbar_get_ancient_button(int32_t n);
// Links every slot's up-neighbour to the inventory grid's bottom row (the inventory panel opening).
void hotbar_link_inventory_buttons();
// The slot the controller focus stands for: 0..5 hotbar, 6..11 ancient; invalid_id otherwise.
int32_t hotbar_get_controller_selection_slot();
// The count a slot shows: the stack less the half held on the cursor; 0 when it shows none
// (a single item), -1 when the slot is skipped because its item is on the cursor.
int32_t hotbar_slot_shown_count(int32_t stack_count, bool on_cursor, int32_t stack_mode);
// The button handlers (installed by hotbar_setup_buttons).
void hotbar_left_clicked(int32_t button_id, bool shift);
void hotbar_right_clicked(int32_t button_id, bool shift);
void hotbar_mouse_over(int32_t button_id);
bool hotbar_operate_item(int32_t button_id);
void ancient_left_clicked(int32_t button_id, bool shift);
void ancient_right_clicked(int32_t button_id, bool shift);
void ancient_mouse_over(int32_t button_id);
bool ancient_operate_item(int32_t button_id);
void inv_left_clicked(int32_t button_id, bool shift);
void craft_left_clicked(int32_t button_id, bool shift);
void recall_left_clicked(int32_t button_id, bool shift);
void menu_left_clicked(int32_t button_id, bool shift);
void recall_mouse_over(int32_t button_id);
void hotbar_hp_label_mouse_over(int32_t label_id);
void hotbar_mana_label_mouse_over(int32_t label_id);
void hotbar_hunger_label_mouse_over(int32_t label_id);
void hotbar_energy_label_mouse_over(int32_t label_id);
void hotbar_exp_label_mouse_over(int32_t label_id);
void hotbar_survival_label_mouse_over(int32_t label_id);
