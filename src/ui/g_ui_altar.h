// Altar panel: the per-client window (122) left of the inventory panel with the eight altar slots,
// the combine button and the close button. Combining looks the runeword item on the altar up in
// the runeword table and, when everything its row asks for lies there and nothing else, turns the
// altar's items into the row's result.
//
// Use: ui_altar_init() from ui_init; ui_altar_activate(client) from the altar object;
//      ui_altar_panel_draw() each frame; ui_altar_close() from whatever takes its place.
#pragma once
#include "core/ec_types.h"
#include "ui/g_ui_core.h"

struct unit;

constexpr int32_t num_altar_panel_slots = 8;
constexpr int32_t altar_window_id = 122;
constexpr int32_t altar_button_start_id = 17000;
constexpr int32_t altar_combine_button_id = 17050;
constexpr int32_t altar_cancel_button_id = 17051;
constexpr int32_t max_altar_panel_vertices = 32;
constexpr int32_t max_altar_icon_vertices = 48;
constexpr int32_t max_altar_overlay_vertices = 240;
// The rows the altar's rules name by number: the last one the runeword table must hold.
constexpr int32_t altar_last_hardwired_row = 88;

// One client's panel. items and the three indexes only mean something during one combine press.
struct altar_panel_data {
  button_definition_data slot_buttons[num_altar_panel_slots];
  button_definition_data combine_button;
  button_definition_data cancel_button;
  bool visible;
  unit *items[num_altar_panel_slots];
  int32_t armor_index;
  int32_t weapon_index;
  int32_t crystal_index;
};
extern altar_panel_data altar[4];
extern uint32_t altar_panel_model, altar_icon_model, altar_overlay_model;

// Image set-up: models unset, every record closed.
void ui_altar_image_init();
// Creates the three models; every record closed.
void ui_altar_init();
void ui_altar_free();
// Opens the panel for a client; whether the current client's panel is shown (two names, one
// answer); closes it (nothing when closed).
void ui_altar_activate(uint32_t client_id);
bool ui_altar_shown();
bool ui_altar_panel_is_open();
void ui_altar_close();
// The current client's altar slot button n the inventory links its grid to; null (reported)
// outside 0..7.
button_definition_data *ui_altar_get_slot_button(int32_t n);

void altar_left_clicked(int32_t button_id, bool shift);
void altar_right_clicked(int32_t button_id, bool shift);
void altar_mouse_over(int32_t button_id);
void altar_cancel_clicked(int32_t button_id, bool shift);
void altar_combine_clicked(int32_t button_id, bool shift);
// The steps of a combination on the current client's altar (items resolved).
bool try_runeword_find(uint32_t client, int32_t item_class, bool claimed[num_altar_panel_slots]);
bool find_armor(uint32_t client, int32_t equipment_slot, bool claimed[num_altar_panel_slots]);
bool find_weapon(uint32_t client, bool claimed[num_altar_panel_slots], int32_t type_mask);
bool altar_match_runeword(uint32_t client, int32_t row);
// The weapon a row makes of the claimed weapon; -1 (invalid) when it makes nothing.
uint32_t make_special_weapon(int32_t row, unit *weapon);
// The failure feedback: sound 68 and, where enabled, a light shake.
void altar_combine_fail();
// Builds the current client's three models and caption for this frame.
void ui_altar_panel_draw();
