// Golden hashes of whole generator runs (the tiles, props, starts and rooms before world
// creation sees them): rlg_create for a few seeds, and the redo of one seed's world at every
// difficulty. They pin the draw order of every step: one draw more or less anywhere changes them.
#include <gtest/gtest.h>

#include "rlg_test_util.h"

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
      {1u, 0x1f1b95df61dd74f7ull, 258},
      {2u, 0x42756826208c1294ull, 263},
      {12345u, 0x7d3a44070da61d39ull, 256},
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
      0xe84826fe0af61811ull, 0x6f3261f5f95015e5ull, 0x9a43bbc86137944dull, 0x6208d055332def4bull,
      0x181ba981f5e70f20ull, 0x1d3d3eafc454e02full, 0x398fe4521b62d75aull, 0x930efffd9615cd0cull,
      0xe759e9d2306d1b1cull, 0x022908fe631a4137ull, 0xc8e72522cdb4f2ceull, 0xfa751078597f63aaull,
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
