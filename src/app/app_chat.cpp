// What the chat needs from the game (mod_chat_game): the game mode, the player's name for the
// session, and the message logs of the two players.
#include "core/gdi_main.h"
#include "mod_chat.h"
#include "net_session.h"
#include "ui/g_ui_messages.h"

namespace {

constexpr int chat_clients = 2;
constexpr float chat_line_size = 2.0f;

bool game_mode() { return current_app_mode == appmode_game; }

// The log of client 0 or 1 (any other number is taken as 0).
messages_data &log_of(int32_t client) { return messages[client >= 0 && client < chat_clients ? client : 0]; }

// The stored count is clamped to 0 .. num_message_lines, so -1 reads as 0; the functions below
// check their line numbers against this result, not the raw field.
int32_t log_lines(int32_t client) {
  int32_t lines = log_of(client).num_messages;
  return lines < 0 ? 0 : (lines > num_message_lines ? num_message_lines : lines);
}

// A line outside the log gives an empty string. Longer text is cut to fit: a size of 8 takes at
// most 7 characters and the terminator.
void log_text(int32_t client, int32_t line, char *buffer, int32_t size) {
  if (!buffer || size <= 0) return;
  buffer[0] = 0;
  if (line < 0 || line >= log_lines(client)) return;
  const safestring &text = log_of(client).message_buffer[line].text;
  int32_t length = text.length < 0 ? 0 : (text.length >= max_string_size ? max_string_size - 1 : text.length);
  int32_t n = 0;
  // Only the low byte of each stored character is kept.
  for (; n < length && n < size - 1; n++) buffer[n] = (char)(text.text[n] & 0xFF);
  buffer[n] = 0;
}

// Rewrites a line in place: its colour, size and position stay, and a line not in the log is
// ignored.
void log_set(int32_t client, int32_t line, const char *text, int32_t timer) {
  if (line < 0 || line >= log_lines(client)) return;
  message_line_data &l = log_of(client).message_buffer[line];
  safestring_create_from_char(&l.text, text);
  l.timer = timer;
}

void log_add(int32_t client, const char *text, uint32_t colour, int32_t timer) {
  messages_data &m = log_of(client);
  // Storing the clamped count back keeps the index used for the new line within the buffer.
  m.num_messages = log_lines(client);
  if (m.num_messages == num_message_lines) {
    for (int32_t j = 0; j + 1 < num_message_lines; j++) m.message_buffer[j] = m.message_buffer[j + 1];
    m.num_messages--;
  }
  message_line_data &l = m.message_buffer[m.num_messages++];
  safestring_create_from_char(&l.text, text);
  l.message_string_id = -1;
  l.message_colour = colour;
  l.timer = timer;
  l.message_size = chat_line_size;
  l.message_type = 0;
  l.message_x = l.message_y = 0.0f;
  l.message_image = 0;
}

}  // namespace

const mod_chat_services mod_chat_game = {
    .game_mode = game_mode,
    .player_name = net_session_player_name,
    .log_lines = log_lines,
    .log_text = log_text,
    .log_set = log_set,
    .log_add = log_add,
};
