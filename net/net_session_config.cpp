// The host's configuration as the joiner takes it: the file is read line by line the way the
// configuration loader reads it, and a value beyond what the options menu can set is written back
// held to the menu's range. Both copies hold the file the same way, so they play with the same
// settings whatever the host's file said.
#include <strings.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/ec_config.h"
#include "net_session_local.h"

namespace {

struct held_range {
  const char *key;
  bool is_float;
  double low, high;
};

// The options menu: window sizes from the display modes (no display is larger than 8192), the
// camera and gamma bars, three lighting qualities, four map modes, the volume and map bars.
constexpr held_range held_ranges[] = {
    {"window_width", false, 1024, 8192}, {"window_height", false, 720, 8192}, {"camera_dist", true, 20.0, 41.5},
    {"gamma", true, 0.8, 1.2},           {"quality_lighting", false, 0, 2},   {"music_volume", true, 0, 1},
    {"combat_volume", true, 0, 1},       {"sfx_volume", true, 0, 1},          {"map_mode", false, 0, 3},
    {"map_transparency", true, 0, 1},
};

// The held line for key and value text, or empty when the value lies in range already.
void hold_line(const held_range &range, const char *value, char *out, size_t room) {
  out[0] = 0;
  if (range.is_float) {
    double v = atof(value);
    float f = float(v);
    // As the loader stores it: a float; not a number counts as out of range.
    if (f >= float(range.low) && f <= float(range.high)) return;
    double held = !(f >= float(range.low)) ? range.low : range.high;
    snprintf(out, room, "%s %0.2f", range.key, held);
  } else {
    long long v = strtoll(value, nullptr, 10);
    if (v >= (long long)range.low && v <= (long long)range.high) return;
    long long held = v < (long long)range.low ? (long long)range.low : (long long)range.high;
    snprintf(out, room, "%s %lld", range.key, held);
  }
}

// A growing output buffer; false once memory ran out.
struct output {
  char *bytes;
  size_t used, room;
  bool append(const char *from, size_t count) {
    if (used + count > room) {
      size_t wanted = room * 2 > used + count ? room * 2 : used + count;
      char *grown = static_cast<char *>(realloc(bytes, wanted));
      if (!grown) return false;
      bytes = grown;
      room = wanted;
    }
    memcpy(bytes + used, from, count);
    used += count;
    return true;
  }
};

}  // namespace

char *net_session_hold_config(const char *bytes, uint32_t size, uint32_t *size_out) {
  output out = {static_cast<char *>(malloc(size_t(size) + 64)), 0, size_t(size) + 64};
  if (!out.bytes) return nullptr;
  const char *end = bytes + size;
  const char *line = bytes;
  while (line < end) {
    // As the loader: a line runs to its carriage return; the byte after it is skipped.
    const char *line_end = line;
    while (line_end < end && *line_end != '\r') line_end++;
    const char *next = end - line_end > 2 ? line_end + 2 : end;
    char held[128] = {};
    if (line_end - line < config_file_line_size) {
      char key[64], value[64];
      int word = get_next_word(line, line_end, key);
      get_next_word(line + word, line_end, value);
      for (const held_range &range : held_ranges)
        if (key[0] && strcasecmp(key, range.key) == 0) hold_line(range, value, held, sizeof held);
    }
    // A held line keeps the separator bytes that followed the original.
    bool kept = held[0] ? out.append(held, strlen(held)) && out.append(line_end, size_t(next - line_end))
                        : out.append(line, size_t(next - line));
    if (!kept) {
      free(out.bytes);
      return nullptr;
    }
    line = next;
  }
  *size_out = uint32_t(out.used);
  return out.bytes;
}
