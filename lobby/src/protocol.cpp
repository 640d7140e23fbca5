/*
 * Turns one request line into a typed request by splitting it at TABs and matching the verb
 * together with its field count, so a known verb with a wrong number of fields ends as an unknown
 * request. Fields are checked in a fixed order, and the first failure decides the refusal text.
 * The name check and the plain UTF-8 check share one strict decoder, which moves its position only
 * past a well-formed character. No state is kept between calls.
 */
#include "protocol.h"

#include <vector>

namespace kvt_lobby {

namespace {

// Decodes the next UTF-8 character at text[pos]; returns false on a malformed sequence.
bool next_char(std::string_view text, size_t &pos, uint32_t &cp) {
  auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  uint8_t b0 = byte(pos);
  if (b0 < 0x80) {
    cp = b0;
    pos += 1;
    return true;
  }
  size_t len;
  uint32_t min;
  // C0 and C1 are left out because they could only begin overlong forms of characters below 0x80.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2;
    cp = b0 & 0x1F;
    min = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3;
    cp = b0 & 0x0F;
    min = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4;
    cp = b0 & 0x07;
    min = 0x10000;
  } else
    return false;
  // Must come before the loop, which reads len - 1 bytes past pos; callers keep pos below the
  // size, so the subtraction cannot wrap.
  if (text.size() - pos < len) return false;
  for (size_t i = 1; i < len; i++) {
    uint8_t b = byte(pos + i);
    if ((b & 0xC0) != 0x80) return false;
    cp = (cp << 6) | (b & 0x3F);
  }
  // The lead byte alone does not rule out every bad value: E0 80 80 decodes to 0, below the
  // minimum 0x800, and F4 90 80 80 decodes to 0x110000.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
  pos += len;
  return true;
}

// Unicode's White_Space property.
bool is_white_space(uint32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

bool is_lower_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

// Keeps empty fields, so "A\t\tB" gives three and an empty line gives one; the views point into
// the caller's line.
std::vector<std::string_view> split_tabs(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  for (;;) {
    size_t tab = line.find('\t', start);
    if (tab == std::string_view::npos) {
      fields.push_back(line.substr(start));
      return fields;
    }
    fields.push_back(line.substr(start, tab - start));
    start = tab + 1;
  }
}

parse_result refuse(const char *text) {
  parse_result r;
  r.error = text;
  return r;
}

}  // namespace

bool utf8_valid(std::string_view bytes) {
  size_t pos = 0;
  uint32_t cp;
  while (pos < bytes.size())
    if (!next_char(bytes, pos, cp)) return false;
  return true;
}

bool valid_name(std::string_view text) {
  std::vector<uint32_t> chars;
  size_t pos = 0;
  while (pos < text.size()) {
    uint32_t cp;
    if (!next_char(text, pos, cp)) return false;
    if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) return false;
    chars.push_back(cp);
    // Counts decoded characters, not bytes, and stops at the 33rd.
    if (chars.size() > 32) return false;
  }
  // Has to precede front() and back(), which are undefined on an empty vector.
  if (chars.empty()) return false;
  return !is_white_space(chars.front()) && !is_white_space(chars.back());
}

bool parse_u32(std::string_view text, uint32_t &value) {
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  uint64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + uint64_t(c - '0');
    // Testing after each digit keeps v small enough that the next multiplication fits 64 bits;
    // 4294967296 is refused at its tenth digit.
    if (v > 0xFFFFFFFFu) return false;
  }
  value = uint32_t(v);
  return true;
}

bool is_hex(std::string_view text, size_t n) {
  if (text.size() != n) return false;
  for (char c : text)
    if (!is_lower_hex(c)) return false;
  return true;
}

bool optional_hex(std::string_view field, size_t n, std::optional<std::string> &out) {
  if (field == "-") {
    out.reset();
    return true;
  }
  if (!is_hex(field, n)) return false;
  // Reached only for a well-formed field; a malformed one returns earlier and leaves out
  // untouched.
  out = std::string(field);
  return true;
}

parse_result parse(std::string_view line) {
  if (line.size() > max_line_content) return refuse("line too long");
  std::vector<std::string_view> f = split_tabs(line);
  parse_result r;
  request &q = r.req;
  if (f.size() == 4 && f[0] == "HELLO") {
    q.kind = request_kind::hello;
    if (!parse_u32(f[1], q.protocol)) return refuse("malformed protocol number");
    if (!is_hex(f[2], 16)) return refuse("malformed build id");
    if (!valid_name(f[3])) return refuse("player name not acceptable");
    q.build_id = std::string(f[2]);
    q.name = std::string(f[3]);
  } else if ((f.size() == 4 || f.size() == 5) && f[0] == "HOST") {
    q.kind = request_kind::host;
    if (!valid_name(f[1])) return refuse("game name not acceptable");
    if (!optional_hex(f[2], 16, q.salt) || !optional_hex(f[3], 64, q.verifier)) return refuse("malformed field");
    if (q.salt.has_value() != q.verifier.has_value()) return refuse("salt and verifier go together");
    if (f.size() == 5 && f[4] != "-") {
      std::string_view c = f[4];
      // Passing the text's own length makes is_hex test the digits only, since the length rules
      // stand before it.
      if (c.size() > max_character_digits || c.size() % 2 != 0 || !is_hex(c, c.size()))
        return refuse("malformed character");
      q.character = std::string(c);
    }
    q.name = std::string(f[1]);
  } else if (f.size() == 1 && f[0] == "READY") {
    q.kind = request_kind::ready;
  } else if (f.size() == 1 && f[0] == "PING") {
    q.kind = request_kind::ping;
  } else if (f.size() == 1 && f[0] == "LIST") {
    q.kind = request_kind::list;
  } else if (f.size() == 3 && f[0] == "JOIN") {
    q.kind = request_kind::join;
    if (!parse_u32(f[1], q.game_id)) return refuse("malformed game id");
    if (!optional_hex(f[2], 64, q.proof)) return refuse("malformed field");
  } else {
    return refuse("unknown request");
  }
  // Set only after every check has passed; refuse builds a fresh result, so a refusal carries no
  // half-filled request.
  r.ok = true;
  return r;
}

}  // namespace kvt_lobby
