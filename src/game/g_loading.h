// Game start: the dungeon difficulty. Each of the 12 difficulties (0..3 the dungeon
// difficulties, 4..11 the map difficulties) fixes per world the level at which monsters and
// items start and the width of the level range.
//
// Use: game_set_difficulty(d) when a character loads or a dungeon is redone; then read
//      world_level_start[world] / world_level_range[world].
#pragma once
#include "core/ec_types.h"

constexpr int num_dungeon_difficulties = 12;
constexpr int num_difficulty_worlds = 3;

extern int32_t world_level_start[num_difficulty_worlds];
extern int32_t world_level_range[num_difficulty_worlds];

// Sets game_globals.difficulty and the three worlds' level rows; a difficulty outside 0..11 is
// reported and changes nothing.
void game_set_difficulty(int32_t difficulty);
// Writes a world's start level and range for a difficulty; a bad argument is reported and
// nothing is written.
void game_get_difficulty_start_and_range(uint32_t world_id, int32_t difficulty, int32_t *start, int32_t *range);
