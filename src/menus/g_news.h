// News (app mode 3): five plain-text pages of the packed data file, newest first ("news\news_245.txt"
// down to news_241). The first line of a page is drawn larger; wide lines wrap between words, and a
// word wider than the page is cut between characters. Next steps to older pages, Back to newer
// ones and, from the newest, back to the main menu, recording the news as read.
//
// Use: KVT_image_init binds the mode (g_news_image_init); the main menu requests appmode_news.
#pragma once
#include <cstdint>

#include "ui/g_ui_core.h"

constexpr int32_t max_news_pages = 5;
constexpr int32_t news_newest_page_number = 245;
constexpr int32_t news_window_id = 101;
constexpr int32_t news_back_id = 100;
constexpr int32_t news_next_id = 101;
constexpr int32_t max_news_line = 1024;  // characters of one page line kept for drawing

extern int32_t num_news_pages;
extern uint8_t *news_data[max_news_pages];
extern uint32_t news_data_size[max_news_pages];
extern int32_t news_page;
extern button_definition_data news_back_button;
extern button_definition_data news_next_button;
extern button_definition_data *news_controller_button;

// Binds the handlers of app mode 3. Called by KVT_image_init.
void g_news_image_init();
void appmode_news_init();
void appmode_news_exit();
void appmode_news_frame();
void appmode_news_controller_axis(int axis, int value);
void appmode_news_controller_button(bool pressed, int sdl_button);
// Back: one page newer, or from the newest page the main menu (news marked read, config saved).
void news_do_back(int32_t button_id, bool shift = false);
// Next: one page older when there is one.
void news_do_next(int32_t button_id = news_next_id, bool shift = false);

// One line of a page drawn by the wrap: where it starts in the page line and how many characters.
struct news_line_piece {
  int32_t start;
  int32_t length;
};
// Lays a page line of `length` characters out into pieces no wider than `limit` (the text's
// width at `scale` less 2 x scale, as drawn). Words (a run of blanks and the characters after it)
// move whole to the next piece; a word wider than the limit alone is cut between characters (at
// least one character a piece, so the layout always ends). Answers the pieces written (at most
// max_pieces); a line that fits whole is one piece.
int32_t news_wrap_line(const uint8_t *line, int32_t length, float scale, float limit, news_line_piece *pieces,
                       int32_t max_pieces);
// The main font's width of one page byte at a scale (codes 32..162; others 0).
float news_char_width(uint8_t code, float scale);
// Draws the current page (only a loaded one).
void news_draw_page();
