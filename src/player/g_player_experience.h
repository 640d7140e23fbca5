// Experience and levels: the experience table, gaining (and level-scaled gaining of) experience,
// the level-up flags, the experience bar's values, the leveling points and respecs, and the
// ancient unlocks that come with levels.
//
// Use: players_all_gain_experience(amount, monster_level);   a monster's death
//      player_gain_experience(p, amount);                    a quest reward
#pragma once
#include <cstdint>

struct unit;

// Experience needed to leave a level; 0 beyond the table, 4294967295 (reported) for a bad row.
uint64_t player_level_get_exp_needed(int32_t level);
void player_gain_experience(unit *player, int64_t amount);
void players_all_gain_experience(int64_t amount, int32_t source_level);
void player_level_scale_and_gain_experience(unit *player, int64_t amount, int32_t source_level);
void player_update_experience_flags(unit *player);
float player_experience_percent(unit *player);
void player_get_experience_details(uint64_t *experience, uint64_t *needed, float *fraction);
int32_t player_get_leveling_points();
void player_spend_leveling_point(int32_t attribute);
void player_respec_and_refund(unit *player, bool refund);
void player_check_ancient_unlocks();
void account_set_ancient_flag(unit *player);
