// Chat between the two copies of a session. The lockstep exchange hands it each pass, each local
// event and each received 'M' message. Typing happens on the typing copy alone: the keys typed
// into a line never reach the game, and the finished line travels outside the lockstep stream.
// Lines appear in the message log of this copy's own player (the first client on the host, the
// second on the joiner).
//
// The chat's own state (the typing, the text, the send and receive clocks) lives outside the game
// image; the log lines it writes are the game's. It reaches the game only through mod_chat_game,
// the table the composition root defines.
//
// Use: KVT_chat_frame();                        each lockstep pass, first
//      if (!KVT_chat_event(&event)) file(&event);   each local event
//      KVT_chat_received(text, length);          each chat message from the other copy
#pragma once
#include <cstdint>

union SDL_Event;

// Once per event pass while a session runs (before the local events are taken): keeps the typing
// line shown, or abandons the typing outside the game mode.
void KVT_chat_frame();
// Offers a local event to the chat: 1 when the chat takes it (it is then not filed as input).
int KVT_chat_event(const SDL_Event *event);
// A chat text of length bytes (no terminator) from the other copy: printable ASCII kept, at most
// 120 characters, shown and printed; lines faster than an honest copy sends them are dropped.
void KVT_chat_received(const char *text, int length);
// Stops the typing and forgets the text and the clocks (a session's start).
void KVT_chat_reset();

constexpr int mod_chat_typed_max = 60;          // characters of a line being typed
constexpr int mod_chat_sent_max = 119;          // characters of a sent line ("name: text")
constexpr int mod_chat_received_max = 120;      // characters kept of a received line
constexpr int mod_chat_name_max = 32;           // characters of the name in a sent line
constexpr uint32_t mod_chat_send_gap_ms = 500;  // a line 499 ms or less after the last is held
// Received lines: a burst of this many (a full log) passes, then one line per mod_chat_send_gap_ms
// (the most an honest copy sends); lines beyond that are dropped.
constexpr int mod_chat_received_burst = 8;
constexpr uint32_t mod_chat_colour = 0xFFFFFF00u;  // yellow
constexpr int32_t mod_chat_display_time = 600;

// The link clock in ms (net_link_ms); the tests put in their own.
extern uint32_t (*mod_chat_clock)();

// What the game hands the chat. A log is the message log of client 0 or 1: up to 8 lines, oldest
// first.
struct mod_chat_services {
  bool (*game_mode)();                   // the game mode (11) is current
  const char *(*player_name)();          // this copy's player name
  int32_t (*log_lines)(int32_t client);  // lines in use
  // The text of a line as bytes (each character's low byte), cut to size - 1 and terminated.
  void (*log_text)(int32_t client, int32_t line, char *buffer, int32_t size);
  // Sets a line's text and display time.
  void (*log_set)(int32_t client, int32_t line, const char *text, int32_t timer);
  // Adds a plain line (kind -1, size 2.0) last; when the log is full the oldest line goes first.
  void (*log_add)(int32_t client, const char *text, uint32_t colour, int32_t timer);
};
extern const mod_chat_services mod_chat_game;
