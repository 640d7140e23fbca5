// Survival rank of the current client's player: the rank, survival experience and the survival
// bar's values.
//
// Use: player_gain_survival_exp(amount);
//      player_buy_survival_skill(page, flag);   the survival panel's purchase
#pragma once
#include <cstdint>

struct unit;

// The survival rank of the current client's player (1..100); 1 (reported) without one.
int32_t player_get_survival_rank();
// Survival experience needed to leave a rank (the levels table's row rank - 1); -1 (reported) for
// a rank below 1 or past the table's rows.
int32_t player_get_survival_exp_needed(int32_t rank);
// Adds survival experience to the current client's player and raises its rank: a point for each
// rank up to 90, announced (once, with the final rank) when the survival quest is no longer hidden.
// Nothing in game styles 3 and 4, for the dead or at rank 100.
void player_gain_survival_exp(int32_t amount);
// Buys a skill (one flag bit of a page 0..4) for a survival point and applies its immediate
// effect; nothing (reported) without a point or when the bit is taken.
void player_buy_survival_skill(int32_t page, uint32_t flag);
// The survival bar's values: experience in the rank, experience the rank needs, and 0..1 progress.
void player_get_survival_details(int32_t *experience, int32_t *needed, float *fraction);
float player_survival_percent(unit *player);
// Unlock the magic ore and magic crystal recipe groups for the player (quiet: no announcement).
void player_unlock_magic_ore_recipes(unit *player, bool quiet);
void player_unlock_magic_crystal_recipes(unit *player, bool quiet);
