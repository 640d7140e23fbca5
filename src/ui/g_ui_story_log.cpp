// The story log of each client: page choice, the word-wrapped lines of the page's story text,
// the panel's window and buttons, and its drawing.
#include "ui/g_ui_story_log.h"

#include <algorithm>

#include "core/ec_assert.h"
#include "core/ec_controller.h"
#include "core/kvt_image.h"
#include "game/g_game.h"
#include "game/g_story.h"
#include "generated/kvt_ids.h"
#include "gfx/vro_model.h"
#include "gfx/vro_view.h"
#include "player/g_player_quests.h"
#include "sound/ec_fmod.h"
#include "ui/g_ui.h"
#include "ui/g_ui_achievement.h"
#include "ui/g_ui_font.h"
#include "ui/g_ui_map.h"
#include "ui/g_ui_panel_frame.h"
#include "ui/ui_local.h"

// Keeps one story log per client and shows the current client's log as a panel. A page change runs
// through story_log_fill_page, which checks the player's story flags, fetches the page's text and
// has create_formatted_lines wrap it; ui_story_log_draw then only prints the stored lines.
// story_log_set_page changes the number alone, so story_log_fill_page has to follow it. Opening
// and closing are paired with game_start_ui_state and game_end_ui_state.
KVT_STATE story_log_data story[4];
// One model serves all four clients, since only the current client's log is drawn into it.
KVT_STATE uint32_t story_log_model;

namespace {

constexpr uint32_t white = 0xFFFFFFFFu, grey = 0xFF808080u;
constexpr int32_t piece_background = 145, piece_prev_dim = 47, piece_next_dim = 48, piece_prev_lit = 49,
                  piece_next_lit = 50;

story_log_data &log_of(uint32_t client) {
  // A bad client id falls back to record 0, so the returned reference is always inside the array.
  if (!KVT_ASSERT_TEXT(client < 4, "client_id < max_clients")) client = 0;
  return story[client];
}
story_log_data &current() { return story[ui_client_index()]; }

// Control codes below 32 and codes beyond the font table add no width to a line.
float char_width(char16_t ch) { return ch >= 32 && ch < num_font_codes ? font_char_widths[ch] : 0.0f; }

void turn(story_log_data &s, int32_t step) {
  const int32_t page = s.page + step;
  // A step past either end is dropped, with no wrap-around: page 13 plus 1 stays 13.
  if (page < story_type_page_1 || page > story_type_page_13) return;
  s.page = page;
  // The client index comes from the record's address, so s must be an element of story and not a
  // copy.
  story_log_fill_page((uint32_t)(&s - story));
}

float centred(float left, float width, const safestring *s, float scale) {
  // Text wider than the field starts to the left of it by half the excess.
  return left + (width - ui_font_pixel_strlen(s, scale)) / 2.0f;
}

void add_buttons(story_log_data &s) {
  ui_tall_panel_page_buttons(story_log_window_id, &s.cancel_button, story_log_cancel_id, story_log_cancel_left_clicked,
                             &s.left_button, story_log_left_id, story_log_left_arrow_clicked, &s.right_button,
                             story_log_right_id, story_log_right_arrow_clicked);
}

void open_log() {
  story_log_data &s = current();
  s.open = true;
  // Other panels are closed before this window is added, and the controller gets its focus only
  // once the buttons exist.
  ui_close_panels_before_tall_panel();
  achievement_panel_close();
  ui_tall_panel_add_window(story_log_window_id);
  add_buttons(s);
  ui_panel_take_controller_focus(&s.left_button);
  game_start_ui_state();
}

}  // namespace

void ui_story_log_image_init() {
  story_log_model = invalid_id;
  for (story_log_data &s : story) {
    s = story_log_data{};
    // A cleared record would have page 0, which is outside the valid range 1 to 13.
    s.page = story_type_page_1;
  }
}

void ui_story_log_init() {
  vro_model_safe_new(&story_log_model, ui_gfx.ui_material, max_story_log_vertices);
  for (uint32_t c = 0; c < 4; c++) {
    story_log_data &s = story[c];
    s.open = false;
    s.page = story_type_page_1;
    s.text = nullptr;
    for (safestring &line : s.lines) line = safestring{};
    s.num_story_log_lines = 0;
    s.text_known = false;
    // Filling reads the page number, so it comes after the reset to page 1.
    story_log_fill_page(c);
  }
}

void ui_story_log_free() { vro_model_safe_free(&story_log_model); }

bool ui_story_log_is_open() { return current().open; }

void ui_story_log_activate() {
  if (current().open)
    ui_story_log_close();
  else
    open_log();
}

void ui_story_log_close() {
  story_log_data &s = current();
  // Leaving early on a closed log keeps game_end_ui_state from running without its matching start.
  if (!s.open) return;
  ui_core_window_remove(story_log_window_id);
  ui_panel_release_controller_focus();
  s.open = false;
  game_end_ui_state();
}

void story_log_set_page(uint32_t client_id, int32_t page) {
  // A page out of range leaves the old one in place.
  if (!KVT_ASSERT_TEXT(page >= story_type_page_1, "page >= story_type_page_1")) return;
  if (!KVT_ASSERT_TEXT(page <= story_type_page_13, "page <= story_type_page_13")) return;
  log_of(client_id).page = page;
}

void story_log_fill_page(uint32_t client_id) {
  story_log_data &s = log_of(client_id);
  if (player_get_story_flags() & story_page_to_flags(s.page)) {
    s.text_known = true;
    s.text = storystring_get_from_id((uint32_t)s.page);
    create_formatted_lines((uint32_t)(&s - story));
  } else {
    s.text_known = false;
    // The wrapped lines keep their old contents here; drawing tests text_known before it uses
    // them.
    s.text = nullptr;
  }
}

// Greedy wrapping: characters are measured one at a time, and when the line gets too wide it is
// ended at its last space. In "the old tower" with the overflow at the w, the space at 7 ends the
// line "the old" and measuring restarts at 8 with "tower".
void create_formatted_lines(uint32_t client_id) {
  story_log_data &s = log_of(client_id);
  for (safestring &line : s.lines) line = safestring{};
  s.num_story_log_lines = 0;
  if (!s.text) return;
  const int32_t length = std::clamp(s.text->length, 0, max_story_string_size);
  const char16_t *text = s.text->text;
  const float line_width = 140.0f * ui_scale_x3;
  // A line is always the run text[start .. i) of the story text.
  int32_t start = 0, i = 0;
  float width = 0.0f;
  auto end_line = [&](int32_t end) {
    // When all lines are taken the result is false and the wrapping stops, which cuts off the rest
    // of the text.
    if (!KVT_ASSERT_TEXT(s.num_story_log_lines < max_story_log_lines,
                         "story[ client_id ].num_story_log_lines < max_story_log_lines"))
      return false;
    safestring &line = s.lines[s.num_story_log_lines++];
    // One place is kept back for the terminating zero.
    const int32_t n = std::min(end - start, max_string_size - 1);
    for (int32_t k = 0; k < n; k++) line.text[k] = (wchar16)text[start + k];
    line.text[n] = 0;
    line.length = n;
    width = 0.0f;
    return true;
  };
  while (i < length) {
    const char16_t ch = text[i];
    if (ch == 13) {
      if (!end_line(i)) return;
      // Skips the carriage return and the one character after it. If the return is the last
      // character, start passes length and no extra line is added at the end.
      i += 2;
      start = i;
      continue;
    }
    width += char_width(ch) * ui_scale;
    // The test i > start guarantees at least one character per line; without it a glyph wider than
    // the line would loop forever.
    if (width > line_width && i > start) {
      int32_t bp = 0;
      // Searches back from the overflowing character, which may itself be the space. It stops at k
      // = 1, because a break at 0 would give an empty line.
      for (int32_t k = i - start; k >= 1; k--)
        if (text[start + k] == u' ') {
          bp = k;
          break;
        }
      if (bp > 0) {
        if (!end_line(start + bp)) return;
        // The space itself is dropped, and the characters after it are measured again for the new
        // line.
        i = start + bp + 1;
      } else {
        // A word wider than the line: it is cut before this character.
        if (!end_line(i)) return;
      }
      start = i;
      continue;
    }
    i++;
  }
  // Stores the last line, which neither a return nor an overflow has ended.
  if (length > start && i > start) end_line(std::min(i, length));
}

bool story_log_mousewheel(int32_t delta) {
  story_log_data &s = current();
  if (!s.open || ui_window_under_cursor() != story_log_window_id) return false;
  // The wheel counts as taken even on the first or last page, where turn changes nothing.
  turn(s, delta < 0 ? -1 : 1);
  return true;
}

void story_log_cancel_left_clicked(int32_t button_id, bool) {
  if (!KVT_ASSERT_TEXT(button_id == story_log_cancel_id, "button_id == story_log_cancel_id")) return;
  channel_play(sound_ui_click, 1.0f);
  ui_story_log_close();
}

void story_log_left_arrow_clicked(int32_t button_id, bool) {
  if (!KVT_ASSERT_TEXT(button_id == story_log_left_id, "button_id == story_log_left_id")) return;
  turn(current(), -1);
}

void story_log_right_arrow_clicked(int32_t button_id, bool) {
  if (!KVT_ASSERT_TEXT(button_id == story_log_right_id, "button_id == story_log_right_id")) return;
  turn(current(), 1);
}

void ui_story_log_draw() {
  // Comes before the open test, so a log that was just closed leaves no picture behind.
  if (story_log_model != invalid_id) vro_model_reset_vertices(story_log_model);
  const story_log_data &s = current();
  if (!s.open) return;
  num_ui_verts = 0;
  const float s3 = ui_scale_x3;
  float px = 0.0f, py = 0.0f;
  ui_tall_panel_corner(&px, &py);
  ui_add_polys(px, py, px + 164.0f * s3, py + 194.0f * s3, &ui_uv_boxes[piece_background], white);
  const float ay = py + 180.0f * s3, aw = 9.0f * s3;
  // The arrow is dim on the last page it can reach, though its button still takes clicks.
  ui_add_polys(px + 5.0f * s3, ay, px + 5.0f * s3 + aw, ay + aw,
               &ui_uv_boxes[s.page > story_type_page_1 ? piece_prev_lit : piece_prev_dim], white);
  ui_add_polys(px + 150.0f * s3, ay, px + 150.0f * s3 + aw, ay + aw,
               &ui_uv_boxes[s.page < story_type_page_13 ? piece_next_lit : piece_next_dim], white);
  if (!KVT_ASSERT_TEXT(num_ui_verts <= max_story_log_vertices, "num_ui_verts <= max_story_log_vertices")) {
    num_ui_verts = 0;
    return;
  }
  ui_copy_verts_to_model(story_log_model, max_story_log_vertices, "num_ui_verts <= max_story_log_vertices");
  safestring t{};
  safestring_create_from_id(&t, 3231);
  ui_font_draw_string(centred(px + 6.0f * s3, 152.0f * s3, &t, ui_scale), py + 7.0f * s3, &t, white, ui_scale, true);
  safestring_create_from_id(&t, 3232);
  safestring_concat_int(&t, s.page);
  safestring_concat_from_id(&t, 1108);
  safestring_concat_int(&t, story_type_page_13);
  ui_font_draw_string(centred(px + 16.0f * s3, 132.0f * s3, &t, ui_scale), py + 182.0f * s3, &t, white, ui_scale, true);
  // A page without its flag gets one grey line at double scale in place of the text.
  if (!s.text_known) {
    safestring_create_from_id(&t, 3234);
    const float scale = 2.0f * ui_scale;
    ui_font_draw_string(centred(px, 164.0f * s3, &t, scale), py + s3 * (30.0f + (152.0f - 32.0f * ui_scale) / 2.0f), &t,
                        grey, scale, true);
  } else {
    // Lines are 16 * ui_scale apart, so the third one sits 32 * ui_scale below the first.
    for (int32_t i = 0; i < s.num_story_log_lines; i++)
      ui_font_draw_string(px + 12.0f * s3, py + 30.0f * s3 + 16.0f * ui_scale * (float)i, &s.lines[i], white, ui_scale,
                          true);
  }
  if (controller_is_active()) {
    const float scale = ui_scale_metrics[1], x = 8.0f * ui_scale, y = (float)screen_size.y - 48.0f * ui_scale;
    safestring_create_from_id(&t, 3739);
    ui_font_append_glyph(&t, get_ps_special_char(6));
    ui_font_draw_outline_string(x, y, &t, white, scale, true);
    safestring_create_from_id(&t, 3757);
    ui_font_append_glyph(&t, get_ps_special_char(9));
    ui_font_append_glyph(&t, get_ps_special_char(10));
    // The second hint stands one text line above the first.
    ui_font_draw_outline_string(x, y - 16.0f * scale, &t, white, scale, true);
  }
}
