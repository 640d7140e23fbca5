// The lobby client: the game's side of kvt-lobby's line protocol. A copy connects and says HELLO,
// hosts a game and waits for a joiner, lists the games of its own build, joins one with a password
// proof, and disconnects. The lobby connection is the link (net_link.h): once the host has seen
// JOINED (and answered READY) or the joiner has read "OK", the same socket, relayed by the lobby,
// carries the session exchange, and no byte behind the reply line has been taken off it.
//
// The lobby, every listed game and the other player are outside input: every reply is bounded in
// length and, as a whole, in time (15 seconds for a whole reply, a list's lines together), and the
// names they carry are stored without control characters.
//
// Use: char error[200];
//      if (!lobby_connect(net_session_lobby_address(), name, error, sizeof error)) report(error);
//      lobby_game games[32];
//      int count = lobby_list(games, 32, error, sizeof error);
//      if (count > 0 && lobby_join(&games[0], password, error, sizeof error)) ... exchange ...
//      lobby_disconnect();
//
// Thread notes: main thread only. Every call but lobby_wait blocks until its reply has arrived or
// failed (at most 6 seconds to connect and 15 for a reply).
#pragma once
#include <cstdint>

// Longest name the lobby takes, in bytes.
constexpr int lobby_name_bytes = 32;
// The lobby's port when an address names none.
constexpr int lobby_default_port = 27960;

// One listed game.
struct lobby_game {
  int id;
  int locked;  // 1 when the game has a password
  int age;     // seconds since it was hosted
  char name[100];
  char host[100];
  char salt[20];        // "-" for a game without a password
  char character[481];  // the host's character summary as hex digits, empty when none
};

// The build id: the first 16 hex digits of SHA-256 over "Cinderdeep rebuild " and the version text.
const char *lobby_build_id();
// The version text (190 characters).
const char *lobby_version();
// The count of the last list's games of other builds.
int lobby_other_games();

// Connects to address (a host name or IPv4 address, optionally ":port") and says HELLO with the
// player name (made a valid lobby name first): 1 when the server accepted it, 0 with a message.
int lobby_connect(const char *address, const char *player, char *error, int error_size);
// Closes the link when there is one.
void lobby_disconnect();
// The character summary (hex digits, at most 480 kept) the next HOST carries; null empties it.
void lobby_set_character(const char *hex);
// Hosts a game (its name made a valid lobby name first) with an optional password: 1 when the
// server answered HOSTING, 0 with a message.
int lobby_host(const char *game_name, const char *password, char *error, int error_size);
// Never waits: 1 a joiner arrived (its name, without control characters, in name; READY sent), 0
// nothing yet, -1 the lobby connection failed.
int lobby_wait(char *name, int name_size);
// Lists the games of this build in rising id order: the number stored (at most capacity), or -1
// with a message.
int lobby_list(lobby_game *games, int capacity, char *error, int error_size);
// Joins a listed game: 1 when the server answered "OK" (the link now reaches the host), 0 with a
// message.
int lobby_join(const lobby_game *game, const char *password, char *error, int error_size);

// The time a whole reply may take in milliseconds (0 or less: back to 15000); tests shorten it.
void lobby_set_reply_time_out(int ms);

// Names. lobby_clean_name makes a valid lobby name of any bytes: invalid UTF-8 and control
// characters (below 32, 127, U+0080-U+009F) dropped, white space trimmed, cut to at most 32 bytes
// at a character boundary; out (size > 0) may end up empty. lobby_strip_controls keeps text from
// the lobby or the other player fit to show: the same characters dropped, nothing else changed
// (cut to fit at a character boundary).
void lobby_clean_name(const char *text, char *out, int out_size);
void lobby_strip_controls(const char *text, char *out, int out_size);

// The character summary a host lists with its game: 204 bytes, little-endian, sent as 408
// lower-case hex digits (each byte high nibble first).
constexpr int lobby_character_bytes = 204;
constexpr int lobby_character_digits = 2 * lobby_character_bytes;
constexpr int lobby_look_bytes = 156;
// The look's leading 32-bit fields (the rest of it is reserved).
constexpr int lobby_look_fields = 24;
struct lobby_character {
  char name[32];  // at most 31 characters, zero-terminated, without control characters
  int32_t level;
  int32_t character_class;
  int32_t race;
  int32_t style;
  uint8_t look[lobby_look_bytes];  // the slot's look as the slot record holds it
};
// What character creation offers: the class count and, for each leading field of the look in its
// order, the lowest and the highest value.
struct lobby_character_limits {
  int classes;
  int32_t look_low[lobby_look_fields];
  int32_t look_high[lobby_look_fields];
};
// 1 with the summary in out when hex is exactly 408 lower-case hex digits and every field lies
// within the limits (level 1..1000, class below limits.classes, style 0..4, each look field within
// its range); else 0 with out cleared: the host's name is shown instead of a portrait.
int lobby_character_read(const char *hex, const lobby_character_limits &limits, lobby_character *out);
// The summary as 408 hex digits and a terminator in out (409 bytes).
void lobby_character_write(const lobby_character &character, char *out);
// The look's field at index (0..lobby_look_fields - 1), as stored.
int32_t lobby_look_field(const lobby_character &character, int index);
