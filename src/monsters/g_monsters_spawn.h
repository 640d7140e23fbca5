// Monster spawning: the classes of each zone, unique monsters with their minions, the single night
// monsters near the surface and the night-time town invasion.
//
// Use: create_main_spawn_groups(difficulty) when a world is made, then room monsters are drawn from
//      monster_spawn_groups[world][zone]; monster_nighttime_spawn() from the day clock at night.
#pragma once
#include <cstdint>

struct vector2d;

constexpr int max_monster_types_per_zone = 8;
constexpr int num_spawn_group_worlds = 3;
constexpr int num_spawn_group_zones = 6;
constexpr int32_t num_badlands_spawn_zones = 4;
constexpr int32_t max_unique_monsters_power = 10;

// The monster classes a world's zone draws its room monsters from.
struct monster_spawn_group {
  int32_t num_monster_types;
  int32_t monster_types[max_monster_types_per_zone];
};
extern monster_spawn_group monster_spawn_groups[num_spawn_group_worlds][num_spawn_group_zones];

// Fills the main world's spawn groups for a difficulty.
void create_main_spawn_groups(int32_t difficulty);
// Fills the badlands' spawn groups for a difficulty.
void create_badlands_spawn_groups(int32_t difficulty);
// Creates unique monster unique_index (0..18) of a zone with 3..5 minions (count in *num_minions).
uint32_t monster_create_unique_in_room(int32_t unique_index, int32_t zone, const vector2d *position, uint32_t room_id,
                                       int32_t level, int32_t *num_minions);
// Makes a monster the minion of a unique monster: its names, power and hit points.
void monster_make_unique_minion(uint32_t minion_id, uint32_t unique_id);
// The night spawn of the day clock: one night monster near the current player (up to six tries).
void monster_nighttime_spawn();
// The night-time town invasion (15..20 attempts).
void monster_nightime_invasion();
