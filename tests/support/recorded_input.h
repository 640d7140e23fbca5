// The events of a recording for KVT_REPLAY or KVT_NET_FAKE, made by the end-to-end tests and by
// the fake-input writer of the two-copy runs by hand: SDL events as the window delivers them,
// keys and buttons held over steps, the rounds of play of the two-copy runs, and the file bytes.
// Header only, on SDL alone, so that a program outside the test build can use it.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// One event and the step it comes at.
struct recorded_event {
  uint32_t tick;
  SDL_Event event;
};

inline SDL_Event recorded_key_event(bool down, SDL_Keycode sym, SDL_Scancode scan) {
  SDL_Event e;
  memset(&e, 0, sizeof e);
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.windowID = 1;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.scancode = scan;
  e.key.keysym.sym = sym;
  return e;
}

inline SDL_Event recorded_motion_event(int x, int y) {
  SDL_Event e;
  memset(&e, 0, sizeof e);
  e.type = SDL_MOUSEMOTION;
  e.motion.windowID = 1;
  e.motion.x = x;
  e.motion.y = y;
  return e;
}

inline SDL_Event recorded_button_event(bool down, int x, int y, uint8_t button = SDL_BUTTON_LEFT) {
  SDL_Event e;
  memset(&e, 0, sizeof e);
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.windowID = 1;
  e.button.button = button;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = 1;
  e.button.x = x;
  e.button.y = y;
  return e;
}

// A key held from one step to another.
inline void recorded_hold_key(std::vector<recorded_event> &events, uint32_t from, uint32_t to, SDL_Keycode sym,
                              SDL_Scancode scan) {
  events.push_back({from, recorded_key_event(true, sym, scan)});
  events.push_back({to, recorded_key_event(false, sym, scan)});
}

// A mouse button held at a window point from one step to another; the pointer moves there five
// steps before (from is 5 or more).
inline void recorded_hold_button(std::vector<recorded_event> &events, uint32_t from, uint32_t to, int x, int y,
                                 uint8_t button = SDL_BUTTON_LEFT) {
  events.push_back({from - 5, recorded_motion_event(x, y)});
  events.push_back({from, recorded_button_event(true, x, y, button)});
  events.push_back({to, recorded_button_event(false, x, y, button)});
}

// The two-copy runs' play, from step first + offset on, rounds of 800 steps while a whole round
// fits before the last step: walking right and back, a jump, digging below ahead with the button
// held, and punching ahead; a different offset per copy makes the players differ. The count runs
// wide, so that no step past the 32-bit range wraps round to an early one.
inline void recorded_add_play_rounds(std::vector<recorded_event> &events, uint32_t first, uint32_t last,
                                     uint32_t offset) {
  for (uint64_t c = (uint64_t)first + offset; c + 700 <= last; c += 800) {
    const uint32_t s = (uint32_t)c;
    recorded_hold_key(events, s, s + 120, SDLK_d, SDL_SCANCODE_D);
    recorded_hold_key(events, s + 150, s + 270, SDLK_a, SDL_SCANCODE_A);
    recorded_hold_key(events, s + 300, s + 310, SDLK_SPACE, SDL_SCANCODE_SPACE);
    recorded_hold_button(events, s + 350, s + 500, 560, 430);
    recorded_hold_button(events, s + 550, s + 700, 640, 384);
  }
}

// The recording file: "KVTREC1\n", the seed, then per event its step and the 56-byte event
// record (little-endian).
inline std::string recorded_file_bytes(uint32_t seed, const std::vector<recorded_event> &events) {
  std::string out = "KVTREC1\n";
  auto u32 = [&](uint32_t v) {
    const char bytes[4] = {(char)(v & 0xFF), (char)(v >> 8 & 0xFF), (char)(v >> 16 & 0xFF), (char)(v >> 24)};
    out.append(bytes, 4);
  };
  u32(seed);
  for (const recorded_event &e : events) {
    u32(e.tick);
    out.append(reinterpret_cast<const char *>(&e.event), sizeof e.event);
  }
  return out;
}
