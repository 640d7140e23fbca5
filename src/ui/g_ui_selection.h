// Selection under the cursor: per client, the world unit under the pointer (monster, item, object
// or town NPC) and the hover pair the interface panels write, turned into the hover popup.
//
// Use: once per pass of the game mode, ui_do_unit_selection() for the current client;
//      panels: selection[c].hover_id / hover_kind in their mouse-over handlers, ui_clear_hover();
//      code that removes a unit: clear_all_client_selected(unit).
#pragma once
#include "core/ec_matrix.h"
#include "core/ec_types.h"
#include "ui/g_ui_popup.h"

struct unit;

constexpr int max_selection_candidates = 256;
constexpr uint32_t client_flag_selected_bit = 2u;
constexpr float selection_range_squared = 12.25f;

// The shared buffer the HUD's mouse-over handlers fill for hover kind 3.
struct label_popup_data {
  int32_t num_lines;
  popup_line_data lines[max_popup_lines];
};
extern label_popup_data label_popup;

struct closest_selectable_data {
  unit *unit_ref;
  float distance_squared;
};

// The selection record of a client: the selected unit (invalid_id none), whether it is a chopping
// target, and the hover popup's source (kind 2: the text of the string id hover_id; 0 none).
struct ui_selection_data {
  uint32_t unit_id;
  uint8_t chop_selected;
  uint8_t pad[3];
  int32_t hover_id;
  int32_t hover_kind;
};
extern ui_selection_data selection[4];

// Turns the current client's hover pair into its hover popup or chooses the world unit under the cursor.
void ui_do_unit_selection();
// The current client's selected unit id (invalid_id none).
uint32_t ui_get_selected_id();
// Clears the current client's selected unit (marker bytes and every client's selection).
void ui_clear_selected();
// Clears the current client's hover popup source (and, for an item hover, the ancient shown).
void ui_clear_hover();
// Whether the current client's selected unit lies within its player's reach (squared distance below
// 12.25 between the units' positions, or their centres when use_positions is false); while placing,
// whether the placement spot is.
bool ui_selected_in_range(bool use_positions);
// Whether the current client's selection is a choppable object within reach.
bool ui_choppable_selection_in_range();
// Uses the current client's selected unit as a left click; true when it acted.
bool ui_selection_lbutton();
// Uses the current client's selected unit as a right click (shift: a building is picked up).
void ui_selection_rbutton(bool shift);
// Releases a unit from every client's selection; a null unit is reported.
void clear_all_client_selected(unit *u);
// Squared distance between two points with x taken across the 512-column wrap.
float ui_selection_wrapped_distance_squared(float px, float py, float sx, float sy);
// Chooses among the units gathered around a world point the one the pointer selects: the first
// item hit, else the last monster, object or NPC hit; null when none. *chop tells whether the
// chosen object was hit through its chopping test.
unit *selection_scan_point(unit *const *candidates, int32_t count, vector2d point, bool chopping, bool *chop);
// The controller's choice among the gathered units: per type the nearest to the player's reference
// point (x plus its facing) below a squared distance of 1000, then the first type, in the order
// item, object, NPC, monster (object first while chopping), whose nearest unit meets the box.
unit *selection_scan_box(unit *const *candidates, int32_t count, const unit *player, const box *area, bool chopping,
                         bool *chop);
// Fills the popup builder with a string's text split at each "#n" (other '#' pairs hidden).
void ui_popup_from_string(int32_t string_id);
