// Shared set-up of the level generator's tests: the working record allocated once per process
// and cleared before each case, a seeded random source, and a hash of a run's result.
#pragma once
#include <cstdint>

#include "core/ec_random.h"
#include "items/item_defs.h"
#include "units/g_game_globals.h"
#include "world/g_rlg.h"
#include "world/g_rlg_local.h"

// Allocates the working record (once), clears it, puts the generator's carried-over state back
// to its start (no last horizontal layout, difficulty 0) and seeds the random source.
inline void rlg_test_start(uint32_t seed) {
  if (!world_rlg) rlg_init_memory();
  rlg_clear();
  g_rlg_image_init();
  game_globals.difficulty = 0;
  KVT_native_set_seed(seed);
}

// FNV-1a over 32-bit words.
inline uint64_t rlg_hash_words(uint64_t h, const int32_t *words, size_t count) {
  for (size_t i = 0; i < count; i++) {
    h ^= (uint32_t)words[i];
    h *= 0x100000001B3ull;
  }
  return h;
}

// Hash of a run's result: the tile and prop layers and start of every world, and the rooms.
inline uint64_t rlg_hash_result() {
  uint64_t h = 0xCBF29CE484222325ull;
  for (int world = 0; world < num_worlds; world++) {
    const rlg_world_data &w = world_rlg->worlds[world];
    h = rlg_hash_words(h, &w.fore[0][0], (size_t)irlg_height * irlg_width);
    h = rlg_hash_words(h, &w.back[0][0], (size_t)irlg_height * irlg_width);
    h = rlg_hash_words(h, &w.farback[0][0], (size_t)irlg_height * irlg_width);
    h = rlg_hash_words(h, &w.prop[0][0], (size_t)irlg_height * irlg_width);
    h = rlg_hash_words(h, &w.start_x, 2);
  }
  h = rlg_hash_words(h, &world_rlg->rooms[0].flags, sizeof(room_definition) / 4 * (size_t)world_rlg->num_rooms);
  return rlg_hash_words(h, &world_rlg->num_rooms, 2);
}

// Counts the draws `run` makes.
template <typename Run>
int rlg_count_draws(Run run) {
  int before = KVT_native_rand_calls();
  run();
  return KVT_native_rand_calls() - before;
}
