// Writes a fake-input recording for KVT_NET_FAKE, for the two-copy runs of bench/net/*.sh:
//
//   net_fake_input_writer <file> <first step> <last step> <offset>
//
// From step first + offset on, rounds of 800 steps while a whole round fits before the last step:
// walking right and back, a jump, digging below ahead with the button held and punching ahead (the
// same rounds as the two-copy session test); a different offset per copy makes the players differ.
// The file is "KVTREC1\n", a seed, then per event its step and the 56-byte event (little-endian).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/recorded_input.h"

namespace {

bool number(const char *text, uint32_t *value) {
  char *end = nullptr;
  unsigned long v = strtoul(text, &end, 10);
  if (!*text || *end || v > 0xFFFFFFF0ul) return false;
  *value = (uint32_t)v;
  return true;
}

}  // namespace

int main(int argc, char **argv) {
  uint32_t first = 0, last = 0, offset = 0;
  if (argc != 5 || !number(argv[2], &first) || !number(argv[3], &last) || !number(argv[4], &offset) || first < 5) {
    fprintf(stderr, "use: %s <file> <first step, 5 or more> <last step> <offset>\n", argv[0]);
    return 2;
  }
  std::vector<recorded_event> events;
  recorded_add_play_rounds(events, first, last, offset);
  FILE *out = fopen(argv[1], "wb");
  if (!out) {
    fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
  }
  const std::string bytes = recorded_file_bytes(1, events);
  const bool written = fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  if (fclose(out) != 0 || !written) {
    fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
  }
  printf("%zu events for steps %u to %u\n", events.size(), first + offset, last);
  return 0;
}
