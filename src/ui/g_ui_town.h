// Town popup and collector popup: the two small centred boxes a town keeper and the collector
// open over the view, each with a message, Cancel on the left and Accept on the right. The town
// popup moves the character onto the account-wide town; the collector gives a dead player's
// dropped items back for the death cost.
//
// Use: ui_town_init() from ui_init; ui_town_activate() / ui_collector_activate(npc) from the NPC
//      interaction; town_popup_draw(c) / collector_popup_draw(c) each frame while open.
#pragma once
#include "core/ec_types.h"
#include "ui/g_ui_core.h"

struct unit;

constexpr int32_t town_window_id = 129;
constexpr int32_t town_accept_id = 5201;
constexpr int32_t town_cancel_id = 5202;
constexpr int32_t max_town_panel_vertices = 18;
constexpr int32_t collector_window_id = 124;
constexpr int32_t collector_accept_id = 5101;
constexpr int32_t collector_cancel_id = 5102;
constexpr int32_t max_collector_panel_vertices = 18;

// town_kind: 0 no account town yet, 1 an account town exists, 2 the character already uses it.
struct town_popup_data {
  bool town_visible;
  int32_t town_kind;
  button_definition_data town_accept;
  button_definition_data town_cancel;
};
extern town_popup_data town[4];
extern uint32_t town_panel_model;

struct collector_popup_data {
  bool visible;
  bool has_dropped;
  bool can_afford;
  button_definition_data accept_button;
  button_definition_data cancel_button;
};
extern collector_popup_data collector[4];
extern uint32_t collector_panel_model;

// Image set-up: models unset, both popups closed for every client.
void ui_town_image_init();
// Creates the two models (18 vertices each); both popups closed for every client.
void ui_town_init();
void ui_town_free();
// Open the town popup and the collector popup for the current client; whether each is open; close
// each (nothing when closed).
void ui_town_activate();
void ui_collector_activate(unit *npc);
bool ui_town_is_open();
bool ui_collector_is_open();
void ui_town_close();
void ui_collector_close();

void town_accept_left_clicked(int32_t button_id, bool shift);
void town_cancel_left_clicked(int32_t button_id, bool shift);
void town_popup_draw(uint32_t client_id);
void collector_accept_left_clicked(int32_t button_id, bool shift);
void collector_cancel_left_clicked(int32_t button_id, bool shift);
void collector_popup_draw(uint32_t client_id);
// Draws a text with "#n" line breaks centred in (x, width) from y down; the number of lines.
int32_t collector_draw_lines(int32_t string_id, float y, float x, float width);
// The panels the small popups close before they open (every other panel of the client).
void small_popup_close_others(bool closing_town);
