// Golden hashes of whole generator runs (the tiles, props, starts and rooms before world
// creation sees them): rlg_create for a few seeds, and the redo of one seed's world at every
// difficulty. They pin the draw order of every step: one draw more or less anywhere changes them.
#include <gtest/gtest.h>

#include "rlg_test_util.h"
#include "units/g_game_globals.h"

namespace {

uint64_t create_hash(uint32_t seed) {
  rlg_test_start(seed);
  rlg_create(&rlg_data);
  return rlg_hash_result();
}

TEST(RlgGolden, CreateFromASeed) {
  struct {
    uint32_t seed;
    uint64_t hash;
    int rooms;
  } cases[] = {
      {1u, 0x1e8784b365c872d8ull, 258},
      {2u, 0xc2e33137278c865dull, 263},
      {12345u, 0xe1988ff9ed5a20feull, 256},
  };
  for (auto &c : cases) {
    uint64_t h = create_hash(c.seed);
    EXPECT_EQ(h, c.hash) << c.seed;
    EXPECT_EQ(world_rlg->num_rooms, c.rooms) << c.seed;
  }
}

TEST(RlgGolden, TheSameSeedGivesTheSameWorlds) {
  uint64_t first = create_hash(77);
  int draws = KVT_native_rand_calls();
  EXPECT_EQ(create_hash(77), first);
  EXPECT_EQ(KVT_native_rand_calls(), draws);
}

TEST(RlgGolden, RedoAtEveryDifficulty) {
  static const uint64_t expected[12] = {
      0xf52e1434b72724b2ull, 0xd3084946717fea0cull, 0x34bd66127e03492aull, 0x1a5104fa0981b34aull,
      0x5896af27fe4e03c3ull, 0x2c453d607e93c2b2ull, 0x862842b1a528f78bull, 0xbe9404dda87db64bull,
      0x1673028ab624c401ull, 0x2d11fcb6f9683f10ull, 0xcd1cb44fca9fb445ull, 0x7e7cce38ca1637f7ull,
  };
  create_hash(1);
  static rlg_input town;
  for (int y = 0; y < rlg_town_rows; y++)
    for (int x = 0; x < irlg_width; x++) town.fore[y][x] = world_rlg->worlds[0].fore[y][x] != 0;
  for (int d = 0; d < 12; d++) {
    static rlg_input in;
    in = town;
    in.difficulty = d;
    rlg_test_start(100 + (uint32_t)d);
    game_globals.difficulty = d;
    rlg_recreate(&in);
    uint64_t h = rlg_hash_result();
    EXPECT_EQ(h, expected[d]) << d;
  }
  game_globals.difficulty = 0;
}

}  // namespace
