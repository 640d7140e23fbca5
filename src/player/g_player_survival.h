// Survival rank of the current client's player: the rank, survival experience and the survival
// bar's values.
//
// Use: player_gain_survival_exp(amount);
#pragma once
#include <cstdint>

struct unit;

// The survival rank of the current client's player; 0 without one.
int32_t player_get_survival_rank();
// Adds survival experience to the current client's player.
void player_gain_survival_exp(int32_t amount);
// The survival bar's values: experience in the rank, experience the rank needs, and 0..1 progress.
void player_get_survival_details(int32_t *experience, int32_t *needed, float *fraction);
float player_survival_percent(unit *player);
// Unlock the magic ore and magic crystal recipe groups for the player (quiet: no announcement).
void player_unlock_magic_ore_recipes(unit *player, bool quiet);
void player_unlock_magic_crystal_recipes(unit *player, bool quiet);
