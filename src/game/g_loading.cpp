// Game start: the difficulty table.
#include "game/g_loading.h"

#include "core/ec_assert.h"
#include "core/kvt_image.h"
#include "game/g_game.h"
#include "player/g_player.h"

KVT_STATE int32_t world_level_start[num_difficulty_worlds];
KVT_STATE int32_t world_level_range[num_difficulty_worlds];

namespace {

// Start level and range of the main and secret worlds, then of the badlands; a start of -1
// means the player's map start level.
struct difficulty_row {
  int32_t start, range, badlands_start, badlands_range;
};
constexpr int32_t map_start = -1;

// clang-format off
constexpr difficulty_row difficulty_rows[num_dungeon_difficulties] = {
  {  0, 35,  30, 10},            // 0
  { 30, 35,  60, 10},            // 1
  { 60, 30,  85, 10},            // 2
  { 85, 25,  95, 15},            // 3
  {map_start, 10, map_start, 10}, // 4
  {map_start, 10, map_start, 10}, // 5
  {100, 10, 100, 10},            // 6
  {100, 10, 100, 10},            // 7
  {map_start, 10, map_start, 10}, // 8
  {map_start, 10, map_start, 10}, // 9
  {map_start, 10, map_start, 10}, // 10
  {100, 10, 100, 10},            // 11
};
// clang-format on

}  // namespace

void game_get_difficulty_start_and_range(uint32_t world_id, int32_t difficulty, int32_t *start, int32_t *range) {
  if (!KVT_ASSERT_TEXT(world_id < num_difficulty_worlds, "world_id < num_worlds")) return;
  if (!KVT_ASSERT(difficulty >= 0)) return;
  if (!KVT_ASSERT(difficulty < num_dungeon_difficulties)) return;
  if (!KVT_ASSERT(start)) return;
  if (!KVT_ASSERT(range)) return;
  const difficulty_row &row = difficulty_rows[difficulty];
  const bool badlands = world_id == 2;
  int32_t level = badlands ? row.badlands_start : row.start;
  *start = level == map_start ? player_get_map_start_level() : level;
  *range = badlands ? row.badlands_range : row.range;
}

void game_set_difficulty(int32_t difficulty) {
  if (!KVT_ASSERT(difficulty >= 0)) return;
  if (!KVT_ASSERT(difficulty < num_dungeon_difficulties)) return;
  game_globals.difficulty = difficulty;
  for (uint32_t w = 0; w < num_difficulty_worlds; w++)
    game_get_difficulty_start_and_range(w, difficulty, &world_level_start[w], &world_level_range[w]);
}
