// Player stats: whether a player can use an item, the stats an item adds, the level scaling of a
// stat and the full recomputation of a player's stats from its record, equipment, buffs and trees.
//
// Use: player_calculate_stats(p);   after anything that changes the player's stats
//      if (!can_use_item(p, item, &reason)) ... show the reason
#pragma once
#include <cstdint>

struct unit;

// The player's attack range for an area hit of a damage type; false on failure.
bool player_calculate_min_max_damage(unit *player, int32_t *min_damage, int32_t *max_damage, int32_t damage_type);
bool can_use_item(unit *player, unit *item, int32_t *reason);
bool player_can_use_item_id(unit *player, uint32_t item_id, int32_t *reason);
// The usable item in the selected hotbar slot, or invalid_id.
uint32_t player_check_sel_id(unit *player, int32_t *reason);
bool player_can_interact_object(int32_t object_class, uint32_t message_id);
void player_add_item_stats(unit *player, uint32_t item_id, bool with_weapon);
// value x level / 100, at least 1 for a non-zero value; 0 (reported) for a level outside 1..100.
int32_t stat_level_scale(int32_t value, int32_t level);
// Rebuilds the player's stats from its record, equipment, selection, buffs, trees and sets.
void player_calculate_stats(unit *player);
