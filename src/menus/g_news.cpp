// News (app mode 3).
#include "menus/g_news.h"

#include <cstdio>

#include "core/ec_assert.h"
#include "core/ec_config.h"
#include "core/ec_controller.h"
#include "core/ec_fileio.h"
#include "core/ec_overlay.h"
#include "core/ec_strings.h"
#include "core/gdi_main.h"
#include "core/kvt_image.h"
#include "generated/kvt_ids.h"
#include "gfx/vro_engine.h"
#include "menus/g_main_menu.h"
#include "menus/g_menu_common.h"
#include "sound/ec_fmod.h"
#include "ui/g_ui_cursor.h"
#include "ui/g_ui_font.h"

// Shows news pages read from text files in the game's pack, one at a time with the newest first.
// Entering the mode loads the pages into memory and adds Next only if all of them loaded. Each
// frame splits the current page into lines, wraps these to the view width and draws them until the
// page area is full. Next moves to older pages, and Back returns towards the newest before it
// leaves for the main menu. The page buffers live until the mode exits.
KVT_STATE int32_t num_news_pages;
// Index 0 is the newest page. Each entry is null or a buffer owned here, which free_pages gives
// back through pack_file_close.
KVT_STATE uint8_t *news_data[max_news_pages];
// Sizes in bytes. Drawing stops by these and does not look for a terminator.
KVT_STATE uint32_t news_data_size[max_news_pages];
KVT_STATE int32_t news_page;
KVT_STATE button_definition_data news_back_button;
KVT_STATE button_definition_data news_next_button;
KVT_STATE button_definition_data *news_controller_button;
KVT_STATE static window_definition_data news_window;

namespace {

constexpr uint32_t back_string = string_id_menu_back_small;
constexpr uint32_t next_string = string_id_news_next;
constexpr uint32_t white = 0xFFFFFFFFu;
constexpr int32_t max_pieces_per_line = 256;

// No kept button and no left or right movement: the focus only goes up and down between Next and
// Back.
constexpr menu_controller_nav news_nav = {&news_controller_button, &news_back_button, nullptr, false};

void news_button_no_hover(int32_t) {}

bool is_blank(uint8_t c) { return c == ' ' || c == '\t'; }

float span_width(const uint8_t *text, int32_t length, float scale) {
  float width = 0.0f;
  for (int32_t i = 0; i < length; i++) width += news_char_width(text[i], scale);
  return width;
}

// Characters of a too-wide word that fit the limit alone, at least one.
int32_t fitting_characters(const uint8_t *word, int32_t length, float scale, float limit) {
  // Leaves 2 * scale out of the measured width, as news_wrap_line does. With characters 10 wide,
  // scale 1 and limit 45, four fit (38) and a fifth does not (48). Returning at least one keeps
  // the caller's loop moving even when the limit is narrower than a character.
  int32_t count = 0;
  float width = 0.0f;
  while (count < length && width + news_char_width(word[count], scale) - 2.0f * scale <= limit)
    width += news_char_width(word[count++], scale);
  return count > 0 ? count : 1;
}

// Skips blanks first and then the word, so a span includes the blanks before its word. In "ab cd"
// the first call returns 2 and the next, from 2, returns 5.
int32_t word_end(const uint8_t *line, int32_t length, int32_t at) {
  while (at < length && is_blank(line[at])) at++;
  while (at < length && !is_blank(line[at])) at++;
  return at;
}

void draw_piece(const uint8_t *text, int32_t length, float y, float scale) {
  safestring piece;
  piece.length = 0;
  // Pieces point into the page and have no terminator, so they are copied. The copy is cut to
  // leave room for the closing zero.
  for (int32_t i = 0; i < length && piece.length < max_string_size - 1; i++) piece.text[piece.length++] = text[i];
  piece.text[piece.length] = 0;
  ui_font_draw_string(32.0f, y, &piece, white, scale, true);
}

void set_button(button_definition_data &b, int32_t id, int32_t text, int32_t y, void (*click)(int32_t, bool)) {
  const float s = menu_text_scale();
  // Also clears neighbour_down, which draw_news_buttons uses to tell whether Next is available.
  b = button_definition_data{};
  b.window_id = news_window_id;
  b.text_string_id = text;
  b.popup_string_id = -1;
  b.button_id = id;
  b.x = 32;
  b.y = y;
  b.width = menu_round(96.0f * s);
  b.height = menu_round(16.0f * s);
  b.on_left_click = click;
  b.on_mouse_over = news_button_no_hover;
}

void free_pages() {
  for (int32_t i = 0; i < max_news_pages; i++) {
    if (news_data[i]) pack_file_close(news_data[i]);
    // Cleared after closing, so that a second call, such as the one at the start of load_pages,
    // closes nothing twice.
    news_data[i] = nullptr;
    news_data_size[i] = 0;
  }
}

// Loads the five pages in order; stops at the first missing one (the later ones stay unloaded).
bool load_pages() {
  free_pages();
  num_news_pages = max_news_pages;
  news_page = 0;
  for (int32_t i = 0; i < num_news_pages; i++) {
    char name[64];
    // Page numbers count down from the newest, so index 1 is the page before it.
    snprintf(name, sizeof name, "news\\news_%i.txt", news_newest_page_number - i);
    news_data[i] = static_cast<uint8_t *>(pack_file_load(name, &news_data_size[i]));
    // The pages loaded so far stay usable, but num_news_pages keeps the full count. Ask
    // page_loaded before reading a page.
    if (!KVT_ASSERT_TEXT(news_data[i] != nullptr, "news_data[i] != NULL")) return false;
  }
  return true;
}

// The range is tested first, so a bad index never reaches the array.
bool page_loaded(int32_t page) { return page >= 0 && page < max_news_pages && news_data[page] != nullptr; }

void draw_news_buttons() {
  menu_highlight_begin();
  menu_draw_text_button(&news_back_button, ui_core_get_button_state(&news_back_button), true, menu_text_scale());
  // The link is set only when init has added Next, so an absent button is not drawn.
  if (news_next_button.neighbour_down)
    menu_draw_text_button(&news_next_button, ui_core_get_button_state(&news_next_button), false, menu_text_scale());
  menu_highlight_end();
}

}  // namespace

float news_char_width(uint8_t code, float scale) {
  // Control bytes such as tab and line feed take no width, and the test keeps the table index in
  // range.
  if (code < 32 || code >= num_font_codes) return 0.0f;
  return font_char_widths[code] * scale;
}

// Returns pieces as offsets and lengths within the line, without copying text. With every
// character 10 wide, scale 1 and limit 45, "ab cde fg" gives {0,2}, {2,4} and {6,3}: a later piece
// keeps the blank before its first word.
int32_t news_wrap_line(const uint8_t *line, int32_t length, float scale, float limit, news_line_piece *pieces,
                       int32_t max_pieces) {
  // An empty line gives no pieces, and news_draw_page still moves down one step for it.
  if (!KVT_ASSERT(line && pieces && max_pieces > 0) || length <= 0) return 0;
  if (span_width(line, length, scale) - 2.0f * scale <= limit) {
    pieces[0] = news_line_piece{0, length};
    return 1;
  }
  int32_t count = 0, out_start = 0, out_length = 0, at = 0;
  float out_width = 0.0f;
  while (at < length && out_width < limit && count < max_pieces) {
    const int32_t end = word_end(line, length, at);
    const float word_width = span_width(line + at, end - at, scale);
    if (word_width + out_width <= limit) {
      out_length += end - at;
      at = end;
      // Measured again over the whole piece, so that 2 * scale is taken off once and not once per
      // word.
      out_width = span_width(line + out_start, out_length, scale) - 2.0f * scale;
    } else if (out_length > 0) {
      // Closes the piece without advancing at, so the same word is tried again on an empty piece,
      // where it either fits or is cut.
      pieces[count++] = news_line_piece{out_start, out_length};
      out_start = at;
      out_length = 0;
      out_width = 0.0f;
    } else {
      // A word wider than the page on an empty line: cut it between characters.
      const int32_t cut = fitting_characters(line + at, end - at, scale, limit);
      // Under the same numbers, a nine-character word becomes pieces of 4, 4 and 1.
      pieces[count++] = news_line_piece{at, cut};
      at += cut;
      out_start = at;
    }
  }
  // Stores the piece still open when the text ran out, if the array has room.
  if (out_length > 0 && count < max_pieces) pieces[count++] = news_line_piece{out_start, out_length};
  return count;
}

void news_draw_page() {
  if (!page_loaded(news_page)) return;
  const uint8_t *page = news_data[news_page];
  const int32_t size = (int32_t)news_data_size[news_page];
  // Leaves 32 units on each side and 64 at the bottom: a 1280 by 720 view gives 1216 and 656.
  const float limit = (float)(menu_view_width() - 64), bottom = (float)(menu_view_height() - 64);
  float scale = menu_text_scale(), y = 32.0f;
  news_line_piece pieces[max_pieces_per_line];
  for (int32_t at = 0; at < size;) {
    // Taken before the scale drops below, so the gap after the larger first line matches that
    // line's size.
    const float step = 20.0f * scale;
    int32_t length = 0;
    while (at + length < size && page[at + length] != '\r') length++;
    // Limits only what is drawn. The full length is still used to find the next line.
    const int32_t kept = length < max_news_line - 1 ? length : max_news_line - 1;
    const int32_t n = news_wrap_line(page + at, kept, scale, limit, pieces, max_pieces_per_line);
    for (int32_t i = 0; i < n && y < bottom; i++) {
      if (i > 0) y += step;
      draw_piece(page + at + pieces[i].start, pieces[i].length, y, scale);
    }
    // Skips the carriage return and the line feed: a line of 3 characters puts the next one 5
    // further on. After a last line without them, at passes size and the loop ends.
    at += length + 2;
    scale = menu_small_text_scale();
    y += step;
    if (y >= bottom) break;
  }
}

void g_news_image_init() {
  app_mode_data &m = app_mode_table[appmode_news];
  m.enter = appmode_news_init;
  m.exit = appmode_news_exit;
  m.frame = appmode_news_frame;
  m.mouse_move = appmode_menu_mousemove;
  m.left_button = appmode_menu_lbutton;
  m.key_down = appmode_menu_keydown;
  m.controller_axis = appmode_news_controller_axis;
  m.controller_button = appmode_news_controller_button;
}

void appmode_news_init() {
  ui_core_init();
  ui_font_init();
  ui_cursor_init();
  menu_common_gfx_init();
  const int32_t H = menu_view_height();
  news_window = window_definition_data{news_window_id, 0, 0, menu_view_width(), H, nullptr};
  ui_core_window_add(&news_window);
  // At scale 1 and height 720, Back lies at y 608 and Next above it at 576.
  set_button(news_back_button, news_back_id, back_string, H - 96 - menu_round(16.0f * menu_text_scale()), news_do_back);
  set_button(news_next_button, news_next_id, next_string, H - 112 - menu_round(32.0f * menu_text_scale()),
             news_do_next);
  ui_core_button_add(&news_back_button);
  // The focus starts on Back even when a page is missing, so the controller can always leave.
  news_controller_button = &news_back_button;
  // Next is linked and added only when every page loaded; otherwise Back is the sole button.
  if (load_pages() && num_news_pages > 1) {
    news_next_button.neighbour_down = &news_back_button;
    news_back_button.neighbour_up = &news_next_button;
    ui_core_button_add(&news_next_button);
  }
  if (controller_is_active()) {
    controller_set_left_mode(3);
    ui_core_button_set_controller_pos(news_controller_button);
  }
  ui_core_refresh_mouse();
}

void appmode_news_exit() {
  ui_cursor_free();
  ui_font_free();
  ui_core_free();
  menu_common_gfx_free();
  free_pages();
  // With a count of zero, news_do_next cannot move to a freed page.
  num_news_pages = 0;
}

void appmode_news_frame() {
  menu_frame_step();
  ui_font_reset();
  menu_common_draw_background(true);
  news_draw_page();
  draw_news_buttons();
  debug_draw_overlay();
  ui_font_draw();
  ui_cursor_draw();
  vro_menu_render(menu_clear_colour);
}

void appmode_news_controller_axis(int axis, int value) { menu_nav_controller_axis(&news_nav, axis, value); }
void appmode_news_controller_button(bool pressed, int sdl_button) {
  menu_nav_controller_button(&news_nav, pressed, sdl_button);
}

void news_do_back(int32_t id, bool) {
  if (!KVT_ASSERT_TEXT(id == news_back_id, "id == news_back_id")) return;
  channel_play(sound_ui_click, 1.0f);
  // From page 2 it takes two presses to reach page 0 and a third to leave.
  if (news_page > 0) {
    news_page--;
    return;
  }
  // The read marker is stored only on leaving from the newest page, and the config is saved before
  // the mode change is requested.
  config.latest_news = news_read_marker;
  config_file_save(&config);
  next_app_mode = appmode_main_menu;
}

void news_do_next(int32_t, bool) {
  // Stops at the last loaded page and does not wrap round to the first.
  if (news_page + 1 < num_news_pages && page_loaded(news_page + 1)) news_page++;
}
