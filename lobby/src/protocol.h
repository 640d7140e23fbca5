// protocol: the lobby's line protocol as the server reads it.
//
// Every request is one line of UTF-8 text, fields separated by single TABs. parse turns the
// content of one line (without its line end) into a request, or into the error text that the
// server sends back after "ERROR\t". The helpers are public because the server and the tests use
// them on their own: utf8_valid for incoming lines, parse_u32 also for the command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kvt_lobby {

// Longest line content the server accepts (the line end not counted).
constexpr size_t max_line_content = 1024;
// Most hex digits a host's character summary may have.
constexpr size_t max_character_digits = 480;

enum class request_kind { hello, host, list, join, ping, ready };

struct request {
  request_kind kind = request_kind::ping;
  uint32_t protocol = 0;                 // HELLO
  std::string build_id;                  // HELLO: 16 lower-case hex digits
  std::string name;                      // HELLO: player name; HOST: game name
  std::optional<std::string> salt;       // HOST: 16 hex digits, absent for "-"
  std::optional<std::string> verifier;   // HOST: 64 hex digits, absent for "-"
  std::optional<std::string> character;  // HOST: even count of hex digits, absent for "-"
  uint32_t game_id = 0;                  // JOIN
  std::optional<std::string> proof;      // JOIN: 64 hex digits, absent for "-"
};

struct parse_result {
  bool ok = false;
  request req;        // valid when ok
  std::string error;  // the refusal text when not ok
};

// Parses one line's content into a request or the refusal text; any bytes are safe input.
parse_result parse(std::string_view line);
// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool utf8_valid(std::string_view bytes);
// True for 1 to 32 characters, no surrounding Unicode white space and no control characters.
bool valid_name(std::string_view text);
// Reads an unsigned 32-bit decimal (digits only, one optional leading '+'); false on anything else.
bool parse_u32(std::string_view text, uint32_t &value);
// True when text is exactly n lower-case hex digits.
bool is_hex(std::string_view text, size_t n);
// Optional hex field: "-" gives absent, n lower-case hex digits give present; false when malformed.
bool optional_hex(std::string_view field, size_t n, std::optional<std::string> &out);

}  // namespace kvt_lobby
