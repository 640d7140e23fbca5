// The lobby client: requests, replies read a byte at a time within one bound for the whole reply,
// the password's salt, verifier and proof, the names and the listed character summary.
#include "net_lobby.h"

#include <errno.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "net_digest.h"
#include "net_link.h"

namespace {

constexpr const char *version_text =
    "v0.8+KVT_MOD_SEASON_OUTFITS+KVT_MOD_SEASON_EVENTS+KVT_MOD_SEASON_BUILDINGS+KVT_MOD_LOCAL_COOP+"
    "KVT_FIX_STUCK_PLAYER+KVT_MOD_COOP_SPAWN+KVT_MOD_NET_MENU+KVT_MOD_START_FLOW+KVT_MOD_SOFT_COLLECT";
constexpr int pending_room = 2048;
constexpr int hello_line_limit = 599;
constexpr int line_limit = 1199;
constexpr int default_reply_ms = 15000;
constexpr int ping_seconds = 20;
constexpr const char *no_answer = "the server did not answer";
constexpr const char *server_gone = "the game server is gone";

// Program-static, outside the game image: the lobby connection belongs to the platform.
char nonce[40];
int64_t last_ping;
char pending[pending_room];
int pending_size;
int other_games;
char character[481];
char build_id[17];
int reply_ms = default_reply_ms;

int64_t monotonic_ms() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void put_error(char *error, int size, const char *text) {
  if (error && size > 0) snprintf(error, size_t(size), "%s", text);
}

bool send_text(const char *text) { return net_link_send(text, int(strlen(text))); }

// Takes the first line of pending into out (room for limit bytes and a terminator): 1 taken, 0 no
// whole line yet, -1 the line is longer than limit.
int take_line(char *out, int limit) {
  const char *lf = static_cast<const char *>(memchr(pending, '\n', size_t(pending_size)));
  if (!lf) return 0;
  int length = int(lf - pending);
  if (length > limit) return -1;
  memcpy(out, pending, size_t(length));
  out[length] = 0;
  pending_size -= length + 1;
  memmove(pending, lf + 1, size_t(pending_size));
  return 1;
}

// Reads one reply line by single bytes, so that nothing behind it leaves the socket; false when it
// is too long, the connection fails or the deadline passes first.
bool read_line(char *out, int limit, int64_t deadline) {
  for (;;) {
    int taken = take_line(out, limit);
    if (taken != 0) return taken > 0;
    if (pending_size >= pending_room) return false;
    int64_t left = deadline - monotonic_ms();
    if (left <= 0) return false;
    pollfd p = {net_link_fd(), POLLIN, 0};
    int ready = poll(&p, 1, int(left > INT_MAX ? INT_MAX : left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    int n = net_link_receive(pending + pending_size, 1, 0);
    if (n < 0) return false;
    pending_size += n;
  }
}

// The message of a refusal: the text after the first TAB, or the whole reply, without control
// characters; an empty reply did not answer.
void refusal(const char *reply, char *error, int size) {
  const char *tab = strchr(reply, '\t');
  const char *text = tab ? tab + 1 : reply;
  if (!reply[0]) text = no_answer;
  if (error && size > 0) lobby_strip_controls(text, error, size);
}

// Decodes the UTF-8 character at text (bytes left: length): its size in bytes and its value, or 0
// for a malformed sequence.
int next_char(const unsigned char *text, size_t length, uint32_t *value) {
  unsigned b = text[0];
  if (b < 0x80) {
    *value = b;
    return 1;
  }
  int size;
  uint32_t c, least;
  if (b >= 0xC2 && b <= 0xDF) {
    size = 2, c = b & 0x1F, least = 0x80;
  } else if (b >= 0xE0 && b <= 0xEF) {
    size = 3, c = b & 0x0F, least = 0x800;
  } else if (b >= 0xF0 && b <= 0xF4) {
    size = 4, c = b & 0x07, least = 0x10000;
  } else {
    return 0;
  }
  if (length < size_t(size)) return 0;
  for (int i = 1; i < size; i++) {
    if ((text[i] & 0xC0) != 0x80) return 0;
    c = c << 6 | (text[i] & 0x3F);
  }
  if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  *value = c;
  return size;
}

bool is_control(uint32_t c) { return c < 32 || (c >= 0x7F && c <= 0x9F); }

// Unicode's White_Space characters (those left after the controls are gone included).
bool is_white_space(uint32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Copies text without malformed bytes and control characters, whole characters only, while out
// (size > 0) has room. With trim, leading white space is skipped and trailing white space removed,
// and at most max_bytes are kept.
void filter_text(const char *text, char *out, int size, bool trim, int max_bytes) {
  int used = 0, last_visible_end = 0;
  if (size <= 0) return;
  const unsigned char *at = reinterpret_cast<const unsigned char *>(text ? text : "");
  size_t left = strlen(reinterpret_cast<const char *>(at));
  while (left > 0) {
    uint32_t c = 0;
    int n = next_char(at, left, &c);
    if (n == 0) {
      at++, left--;
      continue;
    }
    bool keep = !is_control(c) && !(trim && used == 0 && is_white_space(c));
    if (keep) {
      if (used + n > size - 1 || used + n > max_bytes) break;
      memcpy(out + used, at, size_t(n));
      used += n;
      if (!is_white_space(c)) last_visible_end = used;
    }
    at += n, left -= size_t(n);
  }
  out[trim ? last_visible_end : used] = 0;
}

void put_u32(uint8_t *p, uint32_t v) {
  for (int i = 0; i < 4; i++) p[i] = uint8_t(v >> (8 * i));
}

int32_t get_i32(const uint8_t *p) {
  return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

// A decimal int field (an optional sign and digits only); false for anything else or out of range.
bool read_int(const char *text, int *value) {
  if (!*text) return false;
  char *end = nullptr;
  errno = 0;
  long v = strtol(text, &end, 10);
  if (*end || errno || v < INT_MIN || v > INT_MAX || text[0] == ' ' || text[0] == '\t') return false;
  *value = int(v);
  return true;
}

// Splits a line in place at its TABs into at most max fields; the count.
int split_fields(char *line, char **fields, int max) {
  int count = 0;
  char *at = line;
  while (count < max) {
    fields[count++] = at;
    char *tab = strchr(at, '\t');
    if (!tab) break;
    *tab = 0;
    at = tab + 1;
  }
  return count;
}

bool fits(const char *text, size_t room) { return text[0] && strlen(text) < room; }

// Reads a GAME line into game (cleared first): true when the fields up to the salt are sound.
bool read_game(char *line, lobby_game *game) {
  memset(game, 0, sizeof *game);
  char *f[9];
  int count = split_fields(line, f, 9);
  if (count < 7 || strcmp(f[0], "GAME") != 0) return false;
  if (!read_int(f[1], &game->id) || !fits(f[2], sizeof game->name) || !read_int(f[3], &game->locked) ||
      !fits(f[4], sizeof game->host) || !read_int(f[5], &game->age) || !fits(f[6], sizeof game->salt) ||
      strpbrk(f[6], " \r\v\f"))
    return false;
  lobby_strip_controls(f[2], game->name, sizeof game->name);
  lobby_strip_controls(f[4], game->host, sizeof game->host);
  snprintf(game->salt, sizeof game->salt, "%s", f[6]);
  if (count >= 8 && strcmp(f[7], "-") != 0 && fits(f[7], sizeof game->character) && !strpbrk(f[7], " \r\v\f"))
    snprintf(game->character, sizeof game->character, "%s", f[7]);
  return true;
}

}  // namespace

const char *lobby_version() { return version_text; }

const char *lobby_build_id() {
  if (!build_id[0]) {
    const char *prefix = "Cinderdeep rebuild ";
    char hex[sha256_hex_size];
    sha256_hex(prefix, int(strlen(prefix)), version_text, int(strlen(version_text)), hex);
    memcpy(build_id, hex, 16);
    build_id[16] = 0;
  }
  return build_id;
}

int lobby_other_games() { return other_games; }

void lobby_set_reply_time_out(int ms) { reply_ms = ms > 0 ? ms : default_reply_ms; }

void lobby_clean_name(const char *text, char *out, int out_size) {
  filter_text(text, out, out_size, true, lobby_name_bytes);
}

void lobby_strip_controls(const char *text, char *out, int out_size) {
  filter_text(text, out, out_size, false, INT_MAX);
}

int lobby_connect(const char *address, const char *player, char *error, int error_size) {
  if (!address) address = "";
  const char *colon = strchr(address, ':');
  size_t host_length = colon ? size_t(colon - address) : strlen(address);
  long port = lobby_default_port;
  if (host_length > 127) {
    host_length = 127;
  } else if (colon) {
    // Not a number counts as 0, a number out of range reaches no port: either cannot be reached.
    port = strtol(colon + 1, nullptr, 10);
    if (port < 0 || port > 65535) port = -1;
  }
  char host[128];
  memcpy(host, address, host_length);
  host[host_length] = 0;
  int fd = net_link_connect(host, int(port), 6);
  if (fd < 0) {
    char shown[256], text[300];
    lobby_strip_controls(address, shown, sizeof shown);
    snprintf(text, sizeof text, "cannot reach the game server at %s", shown);
    put_error(error, error_size, text);
    return 0;
  }
  net_link_adopt(fd);
  pending_size = 0;
  nonce[0] = 0;

  char name[lobby_name_bytes + 1];
  lobby_clean_name(player, name, sizeof name);
  char request[128];
  snprintf(request, sizeof request, "HELLO\t1\t%s\t%s\n", lobby_build_id(), name[0] ? name : "Player");
  char reply[hello_line_limit + 1] = "";
  bool answered = send_text(request) && read_line(reply, hello_line_limit, monotonic_ms() + reply_ms);
  if (answered && strncmp(reply, "OK\t", 3) == 0 && strlen(reply + 3) < sizeof nonce) {
    memcpy(nonce, reply + 3, strlen(reply + 3) + 1);  // the nonce with its zero byte
    last_ping = monotonic_ms() / 1000;
    return 1;
  }
  refusal(answered ? reply : "", error, error_size);
  return 0;
}

void lobby_disconnect() {
  if (net_link_fd() >= 0) close(net_link_fd());
  net_link_adopt(-1);
  pending_size = 0;
}

void lobby_set_character(const char *hex) { snprintf(character, sizeof character, "%s", hex ? hex : ""); }

int lobby_host(const char *game_name, const char *password, char *error, int error_size) {
  char name[lobby_name_bytes + 1];
  lobby_clean_name(game_name, name, sizeof name);
  char salt[20] = "-", verifier[sha256_hex_size] = "-";
  if (password && password[0]) {
    char salt_text[1200], hex[sha256_hex_size];
    snprintf(salt_text, sizeof salt_text, "%lld%s%s", (long long)time(nullptr), nonce, name);
    sha256_hex(salt_text, int(strlen(salt_text)), "", 0, hex);
    memcpy(salt, hex, 16);
    salt[16] = 0;
    sha256_hex(salt, 16, password, int(strlen(password)), verifier);
  }
  bool with_character = character[0] != 0;
  for (;;) {
    char request[1200];
    snprintf(request, sizeof request, "HOST\t%s\t%s\t%s%s%s\n", name, salt, verifier, with_character ? "\t" : "",
             with_character ? character : "");
    char reply[line_limit + 1] = "";
    if (!send_text(request) || !read_line(reply, line_limit, monotonic_ms() + reply_ms)) {
      put_error(error, error_size, no_answer);
      return 0;
    }
    if (strncmp(reply, "HOSTING\t", 8) == 0) return 1;
    // A lobby that does not know the character field is asked once more without it.
    if (with_character && strncmp(reply, "ERROR\t", 6) == 0 &&
        (strstr(reply, "unknown request") || strstr(reply, "character"))) {
      with_character = false;
      continue;
    }
    refusal(reply, error, error_size);
    return 0;
  }
}

int lobby_wait(char *name, int name_size) {
  int64_t now = monotonic_ms() / 1000;
  if (now - last_ping >= ping_seconds) {
    last_ping = now;
    if (!send_text("PING\n")) return -1;
  }
  for (;;) {
    char line[line_limit + 1];
    int taken = take_line(line, line_limit);
    if (taken < 0) return -1;
    if (taken > 0) {
      if (strncmp(line, "JOINED\t", 7) != 0) continue;  // PONG, or an ERROR line
      if (name && name_size > 0) lobby_strip_controls(line + 7, name, name_size);
      return send_text("READY\n") ? 1 : -1;
    }
    if (pending_size >= pending_room) return -1;
    int n = net_link_receive(pending + pending_size, pending_room - pending_size, 0);
    if (n <= 0) return n;
    pending_size += n;
  }
}

int lobby_list(lobby_game *games, int capacity, char *error, int error_size) {
  other_games = 0;
  if (!send_text("LIST\n")) {
    put_error(error, error_size, server_gone);
    return -1;
  }
  // The whole list, however many lines, within one bound.
  int64_t deadline = monotonic_ms() + reply_ms;
  int stored = 0;
  for (;;) {
    char line[line_limit + 1];
    if (!read_line(line, line_limit, deadline)) {
      put_error(error, error_size, server_gone);
      return -1;
    }
    if (strcmp(line, "END") == 0) return stored;
    int others = 0;
    if (strncmp(line, "OTHER\t", 6) == 0) {
      if (read_int(line + 6, &others)) other_games = others;
      continue;
    }
    lobby_game game;
    if (stored < capacity && read_game(line, &game)) games[stored++] = game;
  }
}

int lobby_join(const lobby_game *game, const char *password, char *error, int error_size) {
  char proof[sha256_hex_size] = "-";
  if (game->locked) {
    char verifier[sha256_hex_size];
    const char *given = password ? password : "";
    sha256_hex(game->salt, int(strnlen(game->salt, sizeof game->salt)), given, int(strlen(given)), verifier);
    sha256_hex(nonce, int(strlen(nonce)), verifier, 64, proof);
  }
  char request[128];
  snprintf(request, sizeof request, "JOIN\t%d\t%s\n", game->id, proof);
  char reply[line_limit + 1] = "";
  bool answered = send_text(request) && read_line(reply, line_limit, monotonic_ms() + reply_ms);
  if (answered && strcmp(reply, "OK") == 0) return 1;
  refusal(answered ? reply : "", error, error_size);
  return 0;
}

int lobby_character_read(const char *hex, const lobby_character_limits &limits, lobby_character *out) {
  memset(out, 0, sizeof *out);
  if (!hex || strnlen(hex, lobby_character_digits + 1) != size_t(lobby_character_digits)) return 0;
  uint8_t bytes[lobby_character_bytes];
  for (int i = 0; i < lobby_character_bytes; i++) {
    int nibble[2];
    for (int k = 0; k < 2; k++) {
      char c = hex[2 * i + k];
      if (c >= '0' && c <= '9')
        nibble[k] = c - '0';
      else if (c >= 'a' && c <= 'f')
        nibble[k] = c - 'a' + 10;
      else
        return 0;
    }
    bytes[i] = uint8_t(nibble[0] << 4 | nibble[1]);
  }
  lobby_character read = {};
  char name[32] = {};
  memcpy(name, bytes, 31);
  lobby_strip_controls(name, read.name, sizeof read.name);
  read.level = get_i32(bytes + 32);
  read.character_class = get_i32(bytes + 36);
  read.race = get_i32(bytes + 40);
  read.style = get_i32(bytes + 44);
  memcpy(read.look, bytes + 48, lobby_look_bytes);
  if (read.level < 1 || read.level > 1000 || read.character_class < 0 || read.character_class >= limits.classes ||
      read.style < 0 || read.style > 4)
    return 0;
  for (int i = 0; i < lobby_look_fields; i++) {
    int32_t v = lobby_look_field(read, i);
    if (v < limits.look_low[i] || v > limits.look_high[i]) return 0;
  }
  *out = read;
  return 1;
}

void lobby_character_write(const lobby_character &c, char *out) {
  uint8_t bytes[lobby_character_bytes] = {};
  memcpy(bytes, c.name, strnlen(c.name, 31));
  put_u32(bytes + 32, uint32_t(c.level));
  put_u32(bytes + 36, uint32_t(c.character_class));
  put_u32(bytes + 40, uint32_t(c.race));
  put_u32(bytes + 44, uint32_t(c.style));
  memcpy(bytes + 48, c.look, lobby_look_bytes);
  static constexpr char digits[] = "0123456789abcdef";
  for (int i = 0; i < lobby_character_bytes; i++) {
    out[2 * i] = digits[bytes[i] >> 4];
    out[2 * i + 1] = digits[bytes[i] & 15];
  }
  out[lobby_character_digits] = 0;
}

int32_t lobby_look_field(const lobby_character &c, int index) {
  if (index < 0 || index >= lobby_look_fields) return 0;
  return get_i32(c.look + 4 * index);
}
