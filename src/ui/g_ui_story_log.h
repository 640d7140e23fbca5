// Story log: the panel (window 127) that shows one page of the game's story at a time, pages
// 1 to 13, word-wrapped from the page's story text; a page whose story flag the player lacks
// shows a grey "not found" line instead.
//
// Use: ui_story_log_init() from ui_init; story_log_set_page(c, p) + story_log_fill_page(c) when a
//      story stand reveals a page; ui_story_log_activate() from its key; ui_story_log_draw() each
//      frame.
#pragma once
#include "core/ec_strings.h"
#include "core/ec_types.h"
#include "game/game_defs.h"
#include "ui/g_ui_core.h"

constexpr int32_t story_log_window_id = 127;
constexpr int32_t story_log_cancel_id = 20000, story_log_left_id = 20001, story_log_right_id = 20002;
constexpr int32_t max_story_log_lines = 32;
constexpr int32_t max_story_log_vertices = 18;
constexpr int32_t story_type_page_1 = 1, story_type_page_13 = 13;

struct story_log_data {
  bool open;
  int32_t page;
  safestring lines[max_story_log_lines];
  int32_t num_story_log_lines;
  const storystring *text;  // the page's story text, null when none
  bool text_known;          // the player has this page's story flag
  button_definition_data cancel_button, left_button, right_button;
};
extern story_log_data story[4];
extern uint32_t story_log_model;

void ui_story_log_image_init();
// Creates the model; every client's log closed on page 1 and that page filled.
void ui_story_log_init();
void ui_story_log_free();
// Opens the current client's log when closed, closes it when open; whether it is open; closes it.
void ui_story_log_activate();
bool ui_story_log_is_open();
void ui_story_log_close();
// The story log of a client: its page, and filling that page's lines.
void story_log_set_page(uint32_t client_id, int32_t page);
void story_log_fill_page(uint32_t client_id);
// The wheel over the log; true when taken.
bool story_log_mousewheel(int32_t delta);
// Word-wraps the client's page text into its lines.
void create_formatted_lines(uint32_t client_id);
void ui_story_log_draw();
void story_log_cancel_left_clicked(int32_t button_id, bool shift);
void story_log_left_arrow_clicked(int32_t button_id, bool shift);
void story_log_right_arrow_clicked(int32_t button_id, bool shift);
