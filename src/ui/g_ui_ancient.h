// Ancient skill tree panel: the one window (126) of the game that shows the skill tree of a tree
// ancient, buys node ranks on click, explains a node in its popup and pages through the tree
// ancients on the player's ancient bar. Its state is global: panel_open and active_panel_id are
// the panel's visibility and the id of the ancient shown, and only ui_ancient_close clears them.
//
// Use: ui_ancients_init() from ui_init; ui_ancient_activate(item) from the ancient's ranking use;
//      ancient_panel_draw() each frame while open; ui_ancient_close() from whatever takes its place.
#pragma once
#include "core/ec_types.h"
#include "ui/g_ui_core.h"

struct unit;

constexpr int32_t ancient_window_id = 126;
constexpr int32_t ancient_button_id = 19000;
constexpr int32_t ancient_cancel_id = 19100;
constexpr int32_t ancient_left_id = 19101;
constexpr int32_t ancient_right_id = 19102;
constexpr int32_t max_ancient_panel_buttons = 25;
constexpr int32_t max_ancient_pages = 6;
constexpr int32_t max_ancient_panel_vertices = 324;
constexpr int32_t max_ancient_icon_vertices = 300;

// One node of a tree; a record whose icon is -1 ends a list.
struct ancient_tree_node {
  int32_t icon;
  int32_t rank_byte;  // 0..15
  int32_t desc;       // string of rank 1; rank r is desc + r - 1
  int32_t column;
  int32_t row;    // buying needs the root's rank to be at least row
  int32_t flags;  // 0x01 line left, 0x02 line right, 0x04 stem, 0x80 half a column right; byte 1 glyph
  int32_t max_rank;
  int32_t prerequisites[4];  // rank bytes that must be ranked, -1 ends
};

struct ancient_panel_state {
  uint32_t current_ancients[max_ancient_pages];
  int32_t num_current_ancients;
  int32_t ancient_panel_page;  // -1 after start
  button_definition_data ancient_node_buttons[max_ancient_panel_buttons];
  int32_t num_ancient_node_buttons;
  button_definition_data ancient_cancel_button, ancient_left_button, ancient_right_button;
};
extern ancient_panel_state ancient_panel;
// The panel is shown, and the id of the ancient it shows (-1 none). Only ui_ancient_close closes
// it, so both are cleared whenever the window goes.
extern bool panel_open;
extern int32_t active_panel_id;
extern uint32_t ancient_panel_model, ancient_icon_model, ancient_icon_texture, ancient_icon_material;
extern const int32_t ancient_root_level_steps[9];

// The node list of a tree ancient class; null for any other class.
const ancient_tree_node *ancient_tree_get_list(int32_t item_class);
// The gradient colour of a tree class (0xFF000000 for another class).
uint32_t ancient_tree_get_colour(int32_t item_class);

void ui_ancients_image_init();
void ui_ancients_init();
void ui_ancients_free();
// Opens the panel on a tree ancient of the current client's player.
void ui_ancient_activate(unit *item);
void ui_ancient_close();
// The string id describing node 0..15 of an ancient's skill tree at a rank; -1 (reported) when none.
int32_t ui_ancient_get_description(int32_t item_class, int32_t node, int32_t rank);
void set_ancient_tree_buttons(unit *item);
void ancient_add_page_buttons();
void ancient_remove_node_buttons();
// Whether a node of the item's tree can be bought now (orbs, rank, prerequisites, root, level).
bool ancient_node_can_buy(unit *item, int32_t node);
// Whether an unranked node is drawn locked (orbs and max_rank do not count).
bool ancient_node_locked(unit *item, int32_t node);
// The level the player needs for the root's next rank.
int32_t ancient_root_level_needed(unit *item);
void ancient_skill_left_clicked(int32_t button_id, bool shift);
void ancient_icon_mouse_over(int32_t button_id);
void ancient_cancel_left_clicked(int32_t button_id, bool shift);
void ancient_left_arrow_clicked(int32_t button_id, bool shift);
void ancient_right_arrow_clicked(int32_t button_id, bool shift);
void ui_ancient_fill_popup(int32_t node);
void ancient_panel_draw();
