// Monster level and stat scaling: the level at a depth, the scaling-table lookups, the base stats of
// a new monster, unique bonuses, live stats after buffs and the walking speed.
//
// Use: int32_t level = calculate_ilevel_from_depth(world, row, difficulty);
//      monster_calc_stats(m) after the monster's buffs changed.
#pragma once
#include <cstdint>

struct unit;

constexpr uint32_t ultra_difficulty_mask = 0xAC0;  // difficulties 6, 7, 9, 11

// Monster level at a tile row of a world: min(range, depth x range / rows + 1) + start, at most 100;
// 0 (reported) for a bad world, difficulty or depth.
int32_t calculate_ilevel_from_depth(uint32_t world_id, int32_t depth, int32_t difficulty);
// Scaling-table lookups by level (0, reported, for a level without its row).
float monster_get_hp_scaling_factor(int32_t level);
float monster_get_dmg_scaling_factor(int32_t level);
int32_t monster_get_armor(int32_t level);
// Whether a difficulty is one of the ultra difficulties (6, 7, 9, 11).
bool difficulty_is_ultra(int32_t difficulty);
// Maximum hit points before buffs from class, level, unique state, nightmare and difficulty.
int32_t monster_calculate_base_max_hps(unit *monster);
// Fills the base stats, maximum and live hit points of a new monster (one or two draws).
void monster_set_base_stats(unit *monster);
// Applies the unique or minion bonuses to the base stats.
void monster_unique_stats(unit *monster);
// Hit points x 100 / maximum hit points.
int32_t monster_get_hp_percent(unit *monster);

// ---- Services the buffs use ----------------------------------------------------------------------
// Recomputes a monster's stats from its base stats and its buff entries (when its hit points are
// not negative), with the maximum hit points and armour that follow.
void monster_calc_stats(unit *monster);
// Stores the base velocity and sets the movement speed from it, the class and the speed stat.
void monster_set_velocity(unit *monster, float base_velocity);
// The base velocity kept in the monster's record.
float monster_get_base_velocity(unit *monster);
// Ors bits into the flag word of the monster's record (0x1 while pushed).
void monster_set_custom_flags(unit *monster, uint32_t bits);
