// Message lines: short notices shown as centred outlined text in the upper part of a client's
// view. Each client keeps up to eight lines, oldest first; the five oldest are shown and count
// down one step at a time, newer ones wait. Every adder acts on the current client.
//
// Use: ui_message_add_id(string_id, 0xFFFFFF00, 0);  // 0: size 2.0, shown 240 steps
//      each step ui_process_messages(); each frame ui_messages_draw().
#pragma once
#include "core/ec_strings.h"
#include "core/ec_types.h"

constexpr int num_message_lines = 8;
constexpr int num_shown_message_lines = 5;
constexpr int32_t message_default_timer = 240;
constexpr int num_message_types = 4;
constexpr int max_message_vertices = 6;

// One line. message_type: 0 centred text, 1 with the picture message_image, 2 with piece 138,
// 3 placed at (message_x, message_y).
struct message_line_data {
  safestring text;
  int32_t message_string_id;  // -1 for a line made from a text
  uint32_t message_colour;
  int32_t timer;  // steps left
  float message_size;
  int32_t message_type;
  float message_x, message_y;
  int32_t message_image;
};

// One client's lines. Invariant: 0 <= num_messages <= 8; lines below num_messages are in use.
struct messages_data {
  message_line_data message_buffer[num_message_lines];
  int32_t num_messages;
};
extern messages_data messages[4];
extern uint32_t messages_model;
// A notice queued before the game runs (string id, -1 none), shown by the next processing.
extern int32_t pending_notice_id;

struct vector2d;

// A line of the string's text; a line of the same id already there only restarts its timer.
void ui_message_add_id(int32_t string_id, uint32_t colour, int32_t size);
// A line showing a copy of the text (no duplicate check).
void ui_message_add_str(const safestring *text, uint32_t colour, int32_t size);
// As ui_message_add_id with its own timer and no duplicate check.
void ui_message_add_timed_id(int32_t string_id, uint32_t colour, int32_t timer, int32_t size);
// A copy of the text with its own timer.
void ui_message_add_timed_str(const safestring *text, uint32_t colour, int32_t timer, int32_t size);
// A boss speech line: red, size 3, type 1 with the speaker's piece (139..143).
void ui_message_add_monster_msg_id(int32_t picture_piece, int32_t string_id);
// A key hint line: the controller text and button glyph with a controller, else the keyboard text
// and the key's name.
void ui_message_add_timed_both_ids(int32_t key_string_id, int32_t key, bool apostrophe, int32_t controller_string_id,
                                   int32_t controller_button, uint32_t colour, int32_t timer, int32_t size);
// A notice placed at a location (type 3, 60 steps); earlier placed notices go at the next step.
void ui_message_add_id_at_location(const vector2d *location, int32_t string_id, uint32_t colour, int32_t size);
void ui_message_add_str_at_location(const vector2d *location, const safestring *text, uint32_t colour, int32_t size);
// The crops-ready line (string 1958, 0xFF51F293, size 3, type 2).
void ui_message_add_crops_ready();
// Empties the lines of every client.
void ui_messages_reset();
// One step of the current client's timers.
void ui_process_messages();
// Draws the current client's shown lines.
void ui_messages_draw();
