// Quest dialog: each local player's quest button in the top-right corner of the view (pulsing
// while a quest is new or ready, with the worked-on quests listed below it), and the dialog
// (window 115) that shows one listed quest at a time with arrows and one button that accepts a
// new quest or takes the reward of a ready one. In the map modes the corner shows the map's
// progress instead.
//
// Use: ui_quest_init() from ui_init; ui_quest_refresh() when a quest changes state;
//      ui_quest_open() from the quest-log key; ui_quest_draw() each frame;
//      ui_quest_pulse_step() once per interface update.
#pragma once
#include "core/ec_types.h"
#include "ui/g_ui_core.h"

constexpr int32_t quest_ui_state_none = 0, quest_ui_state_button = 1, quest_ui_state_dialog = 2;
constexpr int32_t quest_dialog_window_id = 115, quest_button_window_id = 116;
constexpr int32_t quest_button_id = 5000, quest_ok_id = 5001, quest_prev_id = 5002, quest_next_id = 5003;
constexpr int32_t max_quest_panel_vertices = 48, max_quest_reward_vertices = 6;
constexpr int32_t max_listed_quests = 56;
constexpr int32_t max_quest_text = 1023;

struct quest_ui_data {
  int32_t state;
  int32_t current_index;
  int32_t num_active_quests;
  int32_t active_quests[max_listed_quests];
  bool has_new_quest;
  bool has_ready_quest;
  float pulse_scale;
  float pulse_step;
  button_definition_data quest_button, ok_button, prev_button, next_button;
};
extern quest_ui_data quest_ui[4];
extern uint32_t quest_panel_model, quest_reward_model;

void ui_quest_image_init();
// Creates the two models; every client's dialog closed, pulse 2.5 with a step of 0.025.
void ui_quest_init();
void ui_quest_free();
// The current client's dialog state (2 shown) and its closing.
int32_t ui_quest_dialog_state();
void ui_quest_dialog_close();
// Opens the current client's dialog (the quest-log key).
void ui_quest_open();
// The quest dialog's list and HUD button of the current client: rebuild the list (reset: back to
// its first quest), show the button when quests are listed, refresh after a quest changed state.
void ui_quest_update_list(bool reset);
void quest_button_activate();
void ui_quest_refresh();
// The button's pulse, once per interface update of the current client.
void ui_quest_pulse_step();
void quest_button_hide();
void quest_button_move();
void ui_quest_draw();
void quest_button_left_clicked(int32_t button_id, bool shift);
void quest_ok_left_clicked(int32_t button_id, bool shift);
void quest_prev_clicked(int32_t button_id, bool shift);
void quest_next_clicked(int32_t button_id, bool shift);
// Draws a text of the quest texts into a column (mode 0 left, 1 centred, 2 right-aligned
// bullet); the y below it.
float ui_quest_draw_text(int32_t mode, int32_t string_id, float left, float y, float width, uint32_t colour);
// Appends the expansion of a text code (the letter after '#'); false for an unknown code.
bool ui_quest_expand_code(char16_t code, wchar16 *out, int32_t *length);
// The map progress lines right-aligned to x from y; the y below them.
float draw_map_status_lines(float x, float y);
