// Message lines: per-client notices, their timers and their drawing.
#include "ui/g_ui_messages.h"

#include "core/ec_assert.h"
#include "core/ec_controller.h"
#include "core/ec_matrix.h"
#include "core/kvt_image.h"
#include "generated/kvt_ids.h"
#include "gfx/vro_model.h"
#include "ui/g_ui.h"
#include "ui/g_ui_achievement.h"
#include "ui/g_ui_font.h"
#include "ui/ui_local.h"

// Keeps a queue of text lines per client and shows the ones at its front. The add functions work
// on the current client: they check for room, append a line and then set its text.
// ui_process_messages counts down the front lines and removes those that run out, which lets
// waiting lines move up. ui_messages_draw shows the same front lines, so a line spends its time
// only while it can be seen. While an achievement banner is up, both the countdown and the drawing
// stand still.
KVT_STATE messages_data messages[4];
KVT_STATE uint32_t messages_model;
// One waiting string id, -1 for none; ui_process_messages posts it for the client current at that
// moment and sets it back to -1.
KVT_STATE int32_t pending_notice_id;

namespace {

constexpr int32_t crops_ready_string = string_id_msg_crops_ready;
constexpr uint32_t crops_ready_colour = 0xFF51F293u, monster_colour = 0xFFFF0000u, notice_colour = 0xFFFFFF00u;
// Counted in calls of ui_process_messages, one step per call, like the other line timers.
constexpr int32_t located_timer = 60;
constexpr int32_t message_type_plain = 0, message_type_picture = 1, message_type_crops = 2, message_type_located = 3;
constexpr int32_t crops_piece = 138;
constexpr float first_line_y = 200.0f, line_height = 16.0f, picture_gap = 16.0f;

messages_data &mine() { return messages[ui_client_index()]; }

// Size 0 stands for the default of 2; other sizes are used as they are and later multiplied by
// ui_scale.
float size_of(int32_t size) { return size == 0 ? 2.0f : (float)size; }

// A full buffer refuses the new line and reports it; older lines are not pushed out. Callers of
// append must ask here first.
bool has_room(const messages_data &m) {
  return KVT_ASSERT_TEXT(m.num_messages < num_message_lines, "messages[ client_id ].num_messages < num_message_lines");
}

// Appends a line (the caller checked the room); the text is set by the caller.
message_line_data &append(messages_data &m, int32_t string_id, uint32_t colour, int32_t timer, float size,
                          int32_t type) {
  // The slot may still hold the text of a removed line, so the caller has to set the text each
  // time. The reference is good only until remove_line shifts the buffer.
  message_line_data &line = m.message_buffer[m.num_messages++];
  line.message_string_id = string_id;
  line.message_colour = colour;
  line.timer = timer;
  line.message_size = size;
  line.message_type = type;
  line.message_x = line.message_y = 0.0f;
  line.message_image = 0;
  return line;
}

void remove_line(messages_data &m, int32_t index) {
  // Shifts the later lines down by one, keeping their order: removing index 0 of three moves 1 to
  // 0 and 2 to 1.
  for (int32_t j = index; j + 1 < m.num_messages; j++) m.message_buffer[j] = m.message_buffer[j + 1];
  m.num_messages--;
}

void add_located(const vector2d *location, const safestring *text, int32_t string_id, uint32_t colour, int32_t size) {
  if (!KVT_ASSERT(location)) return;
  messages_data &m = mine();
  // A new located notice replaces earlier ones: with a timer of 1 they go at the next countdown
  // that reaches them. Slots past num_messages are touched too, which has no effect because append
  // sets the timer anew.
  for (message_line_data &line : m.message_buffer)
    if (line.message_type == message_type_located) line.timer = 1;
  if (!has_room(m)) return;
  message_line_data &line = append(m, string_id, colour, located_timer, size_of(size), message_type_located);
  if (text)
    safestring_copy(&line.text, text);
  else
    safestring_create_from_id(&line.text, (uint32_t)string_id);
  line.message_x = location->x;
  line.message_y = location->y;
}

// The picture shown beside a line, -1 none.
int32_t get_message_image(const message_line_data &line) {
  if (!KVT_ASSERT(line.message_type >= 0) || !KVT_ASSERT(line.message_type < num_message_types)) return -1;
  // Only this type uses the line's own message_image; crops lines share one fixed piece and the
  // remaining types have none.
  if (line.message_type == message_type_picture) return line.message_image;
  if (line.message_type == message_type_crops) return crops_piece;
  return -1;
}

void draw_picture(int32_t piece, float text_x, float text_y) {
  if (piece < 0 || piece >= num_ui_pieces) return;
  const float s = ui_scale_x3, pw = (float)ui_pixel_boxes[piece].width, ph = (float)ui_pixel_boxes[piece].height;
  // The picture ends picture_gap left of the text and is centred on a 16-unit line. With a scale
  // of 3, a 20 by 12 piece and text at (400, 200), x0 is 400 - 60 - 16 = 324 and y0 is 200 + 3 * 4
  // / 2 = 206.
  const float x0 = text_x - pw * s - picture_gap, y0 = text_y + s * (line_height - ph) / 2.0f;
  ui_add_polys(x0, y0, x0 + pw * s, y0 + ph * s, &ui_uv_boxes[piece], 0xFFFFFFFFu);
  ui_copy_verts_to_model(messages_model, max_message_vertices, "num_ui_verts <= max_message_vertices");
}

}  // namespace

void ui_messages_reset() {
  for (messages_data &m : messages) {
    for (message_line_data &line : m.message_buffer) {
      // The text is set before the record is rebuilt, because the new record takes its text from
      // the line.
      safestring_create_from_char(&line.text, "");
      line = message_line_data{line.text, -1, 0u, 0, 2.0f, message_type_plain, 0.0f, 0.0f, 0};
    }
    m.num_messages = 0;
  }
}

void ui_message_add_id(int32_t string_id, uint32_t colour, int32_t size) {
  messages_data &m = mine();
  if (!has_room(m)) return;
  // A repeated id gets no second line: the existing one, whichever function added it, starts its
  // time again and keeps its colour, size and place.
  for (int32_t i = 0; i < m.num_messages; i++)
    if (m.message_buffer[i].message_string_id == string_id) {
      m.message_buffer[i].timer = message_default_timer;
      return;
    }
  message_line_data &line = append(m, string_id, colour, message_default_timer, size_of(size), message_type_plain);
  safestring_create_from_id(&line.text, (uint32_t)string_id);
}

void ui_message_add_str(const safestring *text, uint32_t colour, int32_t size) {
  ui_message_add_timed_str(text, colour, message_default_timer, size);
}

// Unlike ui_message_add_id this does not look for a repeat, so two calls give two lines. The timer
// must be above 0, as a line without time is reported and removed by ui_process_messages.
void ui_message_add_timed_id(int32_t string_id, uint32_t colour, int32_t timer, int32_t size) {
  messages_data &m = mine();
  if (!has_room(m)) return;
  message_line_data &line = append(m, string_id, colour, timer, size_of(size), message_type_plain);
  safestring_create_from_id(&line.text, (uint32_t)string_id);
}

void ui_message_add_timed_str(const safestring *text, uint32_t colour, int32_t timer, int32_t size) {
  if (!KVT_ASSERT_TEXT(text, "string")) return;
  messages_data &m = mine();
  if (!has_room(m)) return;
  // A free text has the string id -1, so a later ui_message_add_id with a real id does not take it
  // for a repeat.
  message_line_data &line = append(m, -1, colour, timer, size_of(size), message_type_plain);
  safestring_copy(&line.text, text);
}

void ui_message_add_monster_msg_id(int32_t picture_piece, int32_t string_id) {
  messages_data &m = mine();
  if (!has_room(m)) return;
  message_line_data &line = append(m, string_id, monster_colour, message_default_timer, 3.0f, message_type_picture);
  safestring_create_from_id(&line.text, (uint32_t)string_id);
  // Set after append, which resets the picture to 0.
  line.message_image = picture_piece;
}

void ui_message_add_timed_both_ids(int32_t key_string_id, int32_t key, bool apostrophe, int32_t controller_string_id,
                                   int32_t controller_button, uint32_t colour, int32_t timer, int32_t size) {
  messages_data &m = mine();
  if (!has_room(m)) return;
  message_line_data &line = append(m, -1, colour, timer, size_of(size), message_type_plain);
  // The choice is made when the line is added; changing between keyboard and controller later does
  // not alter its text.
  if (controller_is_active()) {
    safestring_create_from_id(&line.text, (uint32_t)controller_string_id);
    const wchar16 glyph[2] = {(wchar16)get_ps_special_char(controller_button), 0};
    safestring_concat_str(&line.text, glyph);
  } else {
    safestring_create_from_id(&line.text, (uint32_t)key_string_id);
    // A key of -1 leaves the text without a key name.
    if (key != -1) safestring_concat_key(&line.text, key, apostrophe);
  }
}

void ui_message_add_id_at_location(const vector2d *location, int32_t string_id, uint32_t colour, int32_t size) {
  add_located(location, nullptr, string_id, colour, size);
}

void ui_message_add_str_at_location(const vector2d *location, const safestring *text, uint32_t colour, int32_t size) {
  if (!KVT_ASSERT_TEXT(text, "string")) return;
  add_located(location, text, -1, colour, size);
}

void ui_message_add_crops_ready() {
  messages_data &m = mine();
  if (!has_room(m)) return;
  message_line_data &line =
      append(m, crops_ready_string, crops_ready_colour, message_default_timer, 3.0f, message_type_crops);
  safestring_create_from_id(&line.text, (uint32_t)crops_ready_string);
}

void ui_process_messages() {
  // Posted before the empty check, so a notice is taken up even with no lines waiting, and also
  // while a banner holds the countdown.
  if (pending_notice_id != -1) {
    ui_message_add_id(pending_notice_id, notice_colour, 2);
    pending_notice_id = -1;
  }
  messages_data &m = mine();
  if (m.num_messages == 0 || ui_achievement_banner_state() != 0) return;
  const int32_t n = m.num_messages < num_shown_message_lines ? m.num_messages : num_shown_message_lines;
  // The index stays put after a removal, since the next line has moved into that slot. With timers
  // 1 and 5, the first line goes, the second drops to 4 at index 0, and the num_messages bound
  // ends the loop. A waiting line pulled up into the shown range loses its first step in the same
  // call.
  for (int32_t i = 0; i < n && i < m.num_messages;) {
    message_line_data &line = m.message_buffer[i];
    // A line without time left cannot count down: it goes now rather than stalling the others.
    if (KVT_ASSERT_TEXT(line.timer > 0, "messages[ client_id ].message_buffer[i].timer > 0")) line.timer--;
    if (line.timer <= 0)
      remove_line(m, i);
    else
      i++;
  }
}

void ui_messages_draw() {
  // Cleared before the early returns, so the last picture vanishes when the lines run out or a
  // banner appears.
  if (messages_model != invalid_id) vro_model_reset_vertices(messages_model);
  num_ui_verts = 0;
  const messages_data &m = mine();
  if (m.num_messages == 0 || ui_achievement_banner_state() != 0) return;
  if (!KVT_ASSERT_TEXT(m.message_buffer[0].timer > 0, "messages[ client_id ].message_buffer[0].timer > 0")) return;
  const float view_width = (float)ui_view_width();
  float y = first_line_y;
  int32_t picture = -1;
  float picture_x = 0.0f, picture_y = 0.0f;
  const int32_t n = m.num_messages < num_shown_message_lines ? m.num_messages : num_shown_message_lines;
  for (int32_t i = 0; i < n; i++) {
    const message_line_data &line = m.message_buffer[i];
    const float scale = line.message_size * ui_scale;
    // Uses its own position and leaves y alone, so it makes no gap in the centred column, though
    // it does count as one of the shown lines.
    if (line.message_type == message_type_located) {
      ui_font_draw_outline_string(line.message_x, line.message_y, &line.text, line.message_colour, scale, true);
      continue;
    }
    const float x = (view_width - ui_font_pixel_strlen(&line.text, scale)) * 0.5f;
    ui_font_draw_outline_string(x, y, &line.text, line.message_colour, scale, true);
    if (line.message_type != message_type_plain) {
      // Each picture line overwrites the one before, so only the last of the shown lines with a
      // picture gets it drawn.
      picture = get_message_image(line);
      picture_x = x;
      picture_y = y;
    }
    // The step follows the line's own scale: at ui_scale 1 a line of size 3 takes 48 pixels and
    // one of size 2 takes 32.
    y += line_height * scale;
  }
  if (picture != -1) draw_picture(picture, picture_x, picture_y);
}
