// Chat between the two copies of a session: typing a line into this copy's log, sending it, and
// showing the other copy's lines. The other copy is outside input: its lines keep printable ASCII
// only, are cut to a bound and are limited in rate.
#include "mod_chat.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>

#include "native_input.h"
#include "net_link.h"

uint32_t (*mod_chat_clock)() = net_link_ms;

namespace {

constexpr int32_t key_return = 13, key_keypad_enter = 0x40000058, key_backspace = 8, key_escape = 27;
constexpr int text_event_bytes = 32;
// "> " + the text + "_", and room to spare for a log line's start.
constexpr int typing_line_size = mod_chat_typed_max + 8;

// Program-static, outside the game image.
bool typing;
char typed[mod_chat_typed_max + 1];
int typed_length;
bool ever_sent;
uint32_t last_sent_ms;
// Received lines: the lines that may still pass now, and the clock of the last credit.
bool receive_started;
int receive_credit;
uint32_t receive_credit_ms;
bool flood_told;

bool printable(unsigned char c) { return c >= 32 && c <= 126; }

int own_client() { return KVT_input_net_guest() ? 1 : 0; }

// The log line being typed ("> " and at least one more character), -1 none.
int typing_line(int client) {
  int lines = mod_chat_game.log_lines(client);
  for (int i = 0; i < lines; i++) {
    char text[4];
    mod_chat_game.log_text(client, i, text, sizeof text);
    if (strlen(text) > 1 && text[0] == '>' && text[1] == ' ') return i;
  }
  return -1;
}

// The message update drops a one-character line with one step left at once.
void remove_typing_line() {
  int client = own_client();
  int line = typing_line(client);
  if (line >= 0) mod_chat_game.log_set(client, line, " ", 1);
}

void clear_text() {
  typed_length = 0;
  typed[0] = 0;
}

void abandon() {
  if (!typing) return;
  remove_typing_line();
  typing = false;
  clear_text();
}

// "name: text", the name in printable ASCII and cut to 32 characters.
void send_line() {
  char name[mod_chat_name_max + 1];
  int name_length = 0;
  const char *player = mod_chat_game.player_name();
  for (const char *p = player ? player : ""; *p && name_length < mod_chat_name_max; p++)
    if (printable((unsigned char)*p)) name[name_length++] = *p;
  name[name_length] = 0;
  char line[mod_chat_sent_max + 1];
  snprintf(line, sizeof line, "%s: %s", name, typed);
  if (KVT_input_net_send_chat(line, (int)strlen(line)) != 1) fprintf(stderr, "chat: could not send\n");
  ever_sent = true;
  last_sent_ms = mod_chat_clock();
  remove_typing_line();
  typing = false;
  clear_text();
  mod_chat_game.log_add(own_client(), line, mod_chat_colour, mod_chat_display_time);
}

int typing_key(int32_t key) {
  if (key == key_backspace) {
    if (typed_length > 0) typed[--typed_length] = 0;
  } else if ((key == key_return || key == key_keypad_enter) && typed_length > 0) {
    if (ever_sent && mod_chat_clock() - last_sent_ms < mod_chat_send_gap_ms) return 1;  // too soon: typing goes on
    send_line();
  } else if (key == key_return || key == key_keypad_enter || key == key_escape) {
    remove_typing_line();
    typing = false;
  }
  return 1;
}

// Whether a received line may pass: a burst of lines, then one per send gap.
bool receive_allowed() {
  uint32_t now = mod_chat_clock();
  if (!receive_started) {
    receive_started = true;
    receive_credit = mod_chat_received_burst;
    receive_credit_ms = now;
  }
  uint32_t gained = (now - receive_credit_ms) / mod_chat_send_gap_ms;
  if (gained >= (uint32_t)(mod_chat_received_burst - receive_credit)) {
    receive_credit = mod_chat_received_burst;
    receive_credit_ms = now;
  } else if (gained > 0) {
    receive_credit += (int)gained;
    receive_credit_ms += gained * mod_chat_send_gap_ms;
  }
  if (receive_credit == 0) return false;
  receive_credit--;
  return true;
}

}  // namespace

void KVT_chat_frame() {
  if (!typing) return;
  if (!mod_chat_game.game_mode()) {
    abandon();
    return;
  }
  int client = own_client();
  char text[typing_line_size];
  snprintf(text, sizeof text, "> %s_", typed);
  int line = typing_line(client);
  if (line >= 0)
    mod_chat_game.log_set(client, line, text, mod_chat_display_time);
  else
    mod_chat_game.log_add(client, text, mod_chat_colour, mod_chat_display_time);
}

int KVT_chat_event(const SDL_Event *event) {
  if (!event) return 0;
  if (!mod_chat_game.game_mode()) {
    abandon();
    return 0;
  }
  uint32_t type = event->type;
  if (!typing) {
    if (type != SDL_KEYDOWN || event->key.repeat) return 0;
    int32_t key = event->key.keysym.sym;
    if (key != key_return && key != key_keypad_enter) return 0;
    typing = true;
    clear_text();
    return 1;
  }
  if (type == SDL_TEXTINPUT) {
    const char *text = event->text.text;
    for (int i = 0; i < text_event_bytes && text[i]; i++)
      if (printable((unsigned char)text[i]) && typed_length < mod_chat_typed_max) {
        typed[typed_length++] = text[i];
        typed[typed_length] = 0;
      }
    return 1;
  }
  if (type == SDL_TEXTEDITING) return 1;
  if (type != SDL_KEYDOWN) return 0;  // key releases, the mouse and the controller reach the game
  return typing_key(event->key.keysym.sym);
}

void KVT_chat_received(const char *text, int length) {
  if (!text || length <= 0) return;
  char line[mod_chat_received_max + 1];
  int kept = 0;
  for (int i = 0; i < length && kept < mod_chat_received_max; i++)
    if (printable((unsigned char)text[i])) line[kept++] = text[i];
  line[kept] = 0;
  if (kept == 0) return;
  if (!receive_allowed()) {
    if (!flood_told) fprintf(stderr, "chat: the other copy sends lines too fast; dropping them\n");
    flood_told = true;
    return;
  }
  flood_told = false;
  fprintf(stderr, "chat: %s\n", line);
  mod_chat_game.log_add(own_client(), line, mod_chat_colour, mod_chat_display_time);
}

void KVT_chat_reset() {
  typing = false;
  clear_text();
  ever_sent = false;
  receive_started = false;
  flood_told = false;
}
