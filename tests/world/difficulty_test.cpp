// The dungeon difficulty rows: start levels and ranges of the three worlds.
#include <gtest/gtest.h>

#include "game/g_loading.h"
#include "items/item_defs.h"
#include "support/assert_log.h"
#include "units/g_game_globals.h"

namespace {

// Sets each difficulty from 0 to 11 in turn and reads the globals it leaves behind. Worlds 0 and 1
// must share one start and range, while world 2 has its own pair: difficulty 1 gives 30 and 35 for
// the first two, 60 and 10 for the third.
TEST(difficulty_test, rows_of_every_difficulty) {
  struct row_case {
    int32_t difficulty;
    int32_t start, range, badlands_start, badlands_range;
  };
  // Map difficulties 4, 5, 8, 9, 10 take the player's map start level (1 without a player).
  const row_case cases[] = {
      {0, 0, 35, 30, 10}, {1, 30, 35, 60, 10}, {2, 60, 30, 85, 10},   {3, 85, 25, 95, 15},
      {4, 1, 10, 1, 10},  {5, 1, 10, 1, 10},   {6, 100, 10, 100, 10}, {7, 100, 10, 100, 10},
      {8, 1, 10, 1, 10},  {9, 1, 10, 1, 10},   {10, 1, 10, 1, 10},    {11, 100, 10, 100, 10},
  };
  for (const row_case &c : cases) {
    game_set_difficulty(c.difficulty);
    SCOPED_TRACE(c.difficulty);
    EXPECT_EQ(game_globals.difficulty, c.difficulty);
    EXPECT_EQ(world_level_start[0], c.start);
    EXPECT_EQ(world_level_start[1], c.start);
    EXPECT_EQ(world_level_range[0], c.range);
    EXPECT_EQ(world_level_range[1], c.range);
    EXPECT_EQ(world_level_start[2], c.badlands_start);
    EXPECT_EQ(world_level_range[2], c.badlands_range);
  }
}

TEST(difficulty_test, bad_arguments_change_nothing) {
  // A valid difficulty first, so that the rejected calls have a known state to leave alone.
  game_set_difficulty(3);
  // No row uses -7, so any write through either pointer would show.
  int32_t start = -7, range = -7;
  std::string log = logged_asserts([&] {
    // One past the last difficulty, 11; the world 3 below is likewise one past the last index, 2.
    game_set_difficulty(12);
    game_set_difficulty(-1);
    game_get_difficulty_start_and_range(3, 0, &start, &range);
    game_get_difficulty_start_and_range(0, 0, nullptr, &range);
    game_get_difficulty_start_and_range(0, 0, &start, nullptr);
  });
  EXPECT_EQ(game_globals.difficulty, 3);
  // Still the badlands start of difficulty 3.
  EXPECT_EQ(world_level_start[2], 95);
  EXPECT_EQ(start, -7);
  EXPECT_EQ(range, -7);
  // Each text need only occur somewhere in the log; order and count are not checked.
  for (const char *text :
       {"difficulty < num_dungeon_difficulties", "difficulty >= 0", "world_id < num_worlds", "start", "range"})
    EXPECT_NE(log.find(text), std::string::npos) << text;
}

}  // namespace
