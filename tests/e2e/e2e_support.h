// Helpers of the end-to-end tests: the environment of a headless run, recordings for KVT_REPLAY
// written by the test, and the automation hook's lines read back from standard error.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "startup_support.h"
#include "support/recorded_input.h"

// The variables of a headless run, then the extra "NAME=value" ones.
std::vector<std::string> e2e_game_env(const std::vector<std::string> &extra);

// ---- the prepared character ------------------------------------------------------------------------

// Makes the prepared character in a folder holding the test pack (its configuration without the
// bloom): seed 1234, a new character "Ada" in slot 1 whose new world is played for a few steps,
// then saved and quit through the pause menu. "" when the character file and the world file were
// written and nothing asserted, else what went wrong (with the run's standard error).
std::string e2e_make_character(const std::string &folder);

// The folder of the prepared character, for the tests that need a saved character and check
// nothing of its making; they work on copies of it. Under ctest it is the folder the fixture test
// made (KVT_E2E_CHARACTER names it); otherwise the first call of a process makes one below the
// temporary folder (e2e_release_prepared_character removes it). "" when there is none, with the
// reason in *why.
std::string e2e_prepared_character(std::string *why);
void e2e_release_prepared_character();

// ---- two copies through a lobby -------------------------------------------------------------------

// The trees of two copies below one new run folder: host/home and join/home each hold a copy of
// the prepared character. Each copy's session folder lies beside its home, so the two share
// nothing.
struct e2e_pair_trees {
  std::string root, host_home, join_home;
};
e2e_pair_trees e2e_make_pair_trees(const std::string &character);

struct e2e_pair_run {
  startup_run_result host, joiner;
  bool hosted = false;  // the host's game was listed and the joiner's copy ran
};

// Runs the host's copy in its home with host_env (headless variables added), waits until hosted()
// says its game is listed, then runs the joiner's copy with join_env; both to their end, each under
// the hang limit of timeout_seconds. When hosted() says no, the joiner's copy is not run.
e2e_pair_run e2e_run_pair(const e2e_pair_trees &trees, const std::vector<std::string> &host_env,
                          const std::vector<std::string> &join_env, const std::function<bool()> &hosted,
                          int timeout_seconds = startup_hang_timeout);

// ---- recordings ----------------------------------------------------------------------------------

// The recordings' events and builders are shared with the fake-input writer of the two-copy runs
// by hand (support/recorded_input.h); these are their names in the end-to-end tests.
using e2e_timed_event = recorded_event;

inline SDL_Event e2e_key_event(bool down, SDL_Keycode sym, SDL_Scancode scan) {
  return recorded_key_event(down, sym, scan);
}
inline SDL_Event e2e_motion_event(int x, int y) { return recorded_motion_event(x, y); }
inline SDL_Event e2e_button_event(bool down, int x, int y, uint8_t button = SDL_BUTTON_LEFT) {
  return recorded_button_event(down, x, y, button);
}

// A key held from one step to another.
inline void e2e_hold_key(std::vector<e2e_timed_event> &events, uint32_t from, uint32_t to, SDL_Keycode sym,
                         SDL_Scancode scan) {
  recorded_hold_key(events, from, to, sym, scan);
}
// A mouse button held at a window point from one step to another (the pointer moves there five
// steps before).
inline void e2e_hold_button(std::vector<e2e_timed_event> &events, uint32_t from, uint32_t to, int x, int y,
                            uint8_t button = SDL_BUTTON_LEFT) {
  recorded_hold_button(events, from, to, x, y, button);
}

// "KVTREC1\n", the seed, then per event its step and the 56-byte event record (little-endian).
void e2e_write_recording(const std::string &path, uint32_t seed, const std::vector<e2e_timed_event> &events);

// The two-copy runs' play, from step first while a round fits before last: rounds of walking
// right and back, a jump, digging below ahead with the button held, and punching ahead; offset
// makes the players differ.
inline void e2e_add_play_rounds(std::vector<e2e_timed_event> &events, uint32_t first, uint32_t last, uint32_t offset) {
  recorded_add_play_rounds(events, first, last, offset);
}

// ---- the hook's lines ----------------------------------------------------------------------------

// The "native input: step N state hash ..." lines of a copy, keyed by step.
std::map<uint32_t, std::string> e2e_hash_lines(const std::string &err);

// The mode after the first test-key line showing this rest of the script ran ("none" when absent;
// the line shows the first 12 characters of the rest).
std::string e2e_mode_at(const std::string &err, const std::string &rest);

// One KVT_WATCH_PLAYER line.
struct e2e_player_line {
  uint32_t step = 0;
  float x = 0, y = 0;
  int world = -1, hit_points = 0, gold = 0, items = 0, blocks = 0, solid_near = 0, monsters_near = 0, game_state = -1;
  float pointer_x = 0, pointer_y = 0;
};

// The KVT_WATCH_PLAYER lines of local player 1 ("player frame") or a further one ("player N
// frame"), in order.
std::vector<e2e_player_line> e2e_player_lines(const std::string &err, int player = 1);

// The player's line at a step (a default line, step 0, when there is none).
e2e_player_line e2e_at_step(const std::vector<e2e_player_line> &lines, uint32_t step);

// One KVT_WATCH_CARRY line: the step and what the player carried ("gold G; items ...; blocks ...").
struct e2e_carry_line {
  uint32_t step = 0;
  std::string carried;
};

// The KVT_WATCH_CARRY lines of local player n (1 or 2), in order: each shows a change.
std::vector<e2e_carry_line> e2e_carry_lines(const std::string &err, int player);
