// Writes a fake-input recording for KVT_NET_FAKE, for the two-copy runs of bench/net/*.sh:
//
//   net_fake_input_writer <file> <first step> <last step> <offset>
//
// From step first + offset on, rounds of 800 steps while a whole round fits before the last step:
// walking right and back, a jump, digging below ahead with the button held and punching ahead (the
// same rounds as the two-copy session test); a different offset per copy makes the players differ.
// The file is "KVTREC1\n", a seed, then per event its step and the 56-byte event (little-endian).
#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct timed_event {
  uint32_t step;
  SDL_Event event;
};

SDL_Event key_event(bool down, SDL_Keycode sym, SDL_Scancode scan) {
  SDL_Event e;
  memset(&e, 0, sizeof e);
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.windowID = 1;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.scancode = scan;
  e.key.keysym.sym = sym;
  return e;
}

SDL_Event pointer_event(uint32_t type, int x, int y) {
  SDL_Event e;
  memset(&e, 0, sizeof e);
  e.type = type;
  if (type == SDL_MOUSEMOTION) {
    e.motion.windowID = 1;
    e.motion.x = x;
    e.motion.y = y;
    return e;
  }
  e.button.windowID = 1;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = 1;
  e.button.x = x;
  e.button.y = y;
  return e;
}

void hold_key(std::vector<timed_event> &events, uint32_t from, uint32_t to, SDL_Keycode sym, SDL_Scancode scan) {
  events.push_back({from, key_event(true, sym, scan)});
  events.push_back({to, key_event(false, sym, scan)});
}

// The pointer moves to the point five steps before the button goes down.
void hold_button(std::vector<timed_event> &events, uint32_t from, uint32_t to, int x, int y) {
  events.push_back({from - 5, pointer_event(SDL_MOUSEMOTION, x, y)});
  events.push_back({from, pointer_event(SDL_MOUSEBUTTONDOWN, x, y)});
  events.push_back({to, pointer_event(SDL_MOUSEBUTTONUP, x, y)});
}

bool put_u32(FILE *out, uint32_t v) {
  const unsigned char bytes[4] = {(unsigned char)(v & 0xFF), (unsigned char)(v >> 8 & 0xFF),
                                  (unsigned char)(v >> 16 & 0xFF), (unsigned char)(v >> 24)};
  return fwrite(bytes, 1, 4, out) == 4;
}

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
  std::vector<timed_event> events;
  for (uint64_t c = (uint64_t)first + offset; c + 700 <= last; c += 800) {
    const uint32_t s = (uint32_t)c;
    hold_key(events, s, s + 120, SDLK_d, SDL_SCANCODE_D);
    hold_key(events, s + 150, s + 270, SDLK_a, SDL_SCANCODE_A);
    hold_key(events, s + 300, s + 310, SDLK_SPACE, SDL_SCANCODE_SPACE);
    hold_button(events, s + 350, s + 500, 560, 430);
    hold_button(events, s + 550, s + 700, 640, 384);
  }
  FILE *out = fopen(argv[1], "wb");
  if (!out) {
    fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
  }
  bool written = fwrite("KVTREC1\n", 1, 8, out) == 8 && put_u32(out, 1);
  for (const timed_event &e : events)
    written = written && put_u32(out, e.step) && fwrite(&e.event, 1, sizeof e.event, out) == sizeof e.event;
  if (fclose(out) != 0 || !written) {
    fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
  }
  printf("%zu events for steps %u to %u\n", events.size(), first + offset, last);
  return 0;
}
