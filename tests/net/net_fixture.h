// A small deterministic "game" for the input layer's tests: a unit table with three units, a
// step that reads the delivered events and draws random numbers, and its checksum lines.
#pragma once
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/ec_random.h"
#include "core/gdi_main.h"
#include "native_input.h"
#include "native_local.h"
#include "net_hash.h"
#include "units/g_units.h"

// Events a fake device offers at given steps.
struct scheduled_event {
  uint32_t step;
  SDL_Event event;
};

inline SDL_Event key_event(uint32_t type, int scancode) {
  SDL_Event e = {};
  e.type = type;
  e.key.keysym.scancode = (SDL_Scancode)scancode;
  return e;
}
inline SDL_Event typed_event(uint32_t type) {
  SDL_Event e = {};
  e.type = type;
  return e;
}

// The fake device: the events of the current step, in order.
struct fake_device {
  static std::vector<scheduled_event> events;
  static size_t next;
  static int poll(SDL_Event *event) {
    if (next < events.size() && events[next].step <= game_tick_count) {
      *event = events[next++].event;
      return 1;
    }
    return 0;
  }
};
inline std::vector<scheduled_event> fake_device::events;
inline size_t fake_device::next;

// Fresh unit table with three units in slots 0, 1, 2 (a player, a monster, an item).
inline void fixture_units() {
  if (!unit_hash_table) units_get_memory();
  init_units();
  int types[3] = {unit_type_player, 1, 3};
  for (int t : types) {
    unit *u = unit_new(t, 5 + t, 0);
    u->position = {10.0f + (float)t, 20.0f};
    u->forces = {1.0f, 0.0f};
    u->level = 3;
  }
}

// Runs steps 0..steps-1: the delivered key downs push the first unit, every step draws.
inline std::vector<std::string> fixture_run(uint32_t steps, bool with_device) {
  std::vector<std::string> lines;
  fake_device::next = 0;
  for (uint32_t s = 0; s < steps; s++) {
    game_tick_count = s;
    SDL_Event e;
    while (KVT_input_poll(with_device ? fake_device::poll : nullptr, &e)) {
      unit *u = &unit_hash_table[0];
      if (e.type == SDL_KEYDOWN) u->position.x += (float)e.key.keysym.scancode;
      if (e.type == SDL_MOUSEMOTION) u->position.y += 1.0f;
    }
    for (int slot = 0; slot <= 2; slot++) unit_hash_table[slot].forces.y = (float)(KVT_RAND() % 7);
    char *text = nullptr;
    size_t size = 0;
    FILE *f = open_memstream(&text, &size);
    net_checksum_write(f, s);
    fclose(f);
    lines.push_back(text);
    free(text);
  }
  return lines;
}

inline std::string temp_name(const char *what) {
  return std::string(testing::TempDir()) + "kvt_net_" + what + "_" + std::to_string(getpid());
}

// A fresh input layer with exactly the given KVT_ variables set.
inline void fresh_layer(const std::vector<std::pair<const char *, std::string>> &vars) {
  for (const char *name : {"KVT_REPLAY", "KVT_RECORD", "KVT_NET_FD", "KVT_NET_HOST", "KVT_NET_JOIN", "KVT_SEED"})
    unsetenv(name);
  for (const auto &v : vars) setenv(v.first, v.second.c_str(), 1);
  native_input_reset();
}
