// Survival tree: the HUD button while the player has survival points, and the tree panel of five
// pages of up to 25 skills on a 5 x 5 grid, where a skill whose required skills are owned is
// bought with a point.
//
// Use: ui_survival_init() from ui_init; survival_button_activate(client) when points arrive;
//      survival_button_draw() each frame; ui_survival_panel_toggle() from the key and the menu.
#pragma once
#include "core/ec_types.h"
#include "ui/g_ui_core.h"

enum survival_mode_id : int32_t {
  survival_mode_off = 0,
  survival_mode_button = 1,
  survival_mode_panel = 2,
};

constexpr int32_t num_ui_survival_pages = 5;
constexpr int32_t max_survival_panel_buttons = 25;
constexpr int32_t max_grid_width = 5, max_grid_height = 5;
constexpr int32_t survival_button_window_id = 117, survival_panel_window_id = 118;
constexpr int32_t survival_button_id = 18000, survival_cancel_id = 18100, survival_left_id = 18101,
                  survival_right_id = 18102, survival_node_id_start = 18200;
constexpr int32_t max_survival_panel_vertices = 318, max_survival_icon_vertices = 300;

// One skill of a page (a constant table row).
struct survival_tree_node {
  int32_t icon;            // icon cell; -1 ends a page
  int32_t title;           // string id
  int32_t description;     // string id, -1 none
  int32_t column, row;     // 0..4
  int32_t links;           // link bits (bit 7: half a column right); second byte the joint piece
  int32_t survival_flag;   // the skill's bit of the page's mask
  int32_t required_flags;  // -1 none; else every bit must be owned
};

struct survival_data {
  int32_t survival_mode;  // survival_mode_id
  int32_t survival_page;  // 0..4
  button_definition_data hud_button;
  button_definition_data cancel_button;
  button_definition_data left_button;
  button_definition_data right_button;
  button_definition_data node_buttons[max_survival_panel_buttons];
  int32_t num_node_buttons;
};

extern survival_data survival[4];
extern button_definition_data *survival_grid[max_grid_height][max_grid_width];
extern uint32_t survival_texture, survival_material, survival_panel_model, survival_icon_model;

// The nodes of a page (ended by an icon of -1), null outside 0..4.
const survival_tree_node *survival_tree_page(int32_t page);

void ui_survival_image_init();
void ui_survival_init();
void ui_survival_free();
int32_t ui_survival_panel_mode();
void survival_button_activate(uint32_t client_id);
void survival_button_move();
void ui_survival_panel_toggle();
void ui_survival_panel_activate();
void ui_survival_panel_close();
void survival_remove_tree_buttons(uint32_t client_id);
void set_tree_page_buttons(uint32_t client_id);
void survival_controller_reset();
bool survival_panel_mousewheel(int32_t delta);
void survival_button_draw();
void ui_survival_fill_popup(int32_t index);
void survival_button_left_clicked(int32_t button_id, bool shift);
void survival_cancel_left_clicked(int32_t button_id, bool shift);
void page_left_arrow_clicked(int32_t button_id, bool shift);
void page_right_arrow_clicked(int32_t button_id, bool shift);
void survival_skill_left_clicked(int32_t button_id, bool shift);
void survival_icon_mouse_over(int32_t button_id);
