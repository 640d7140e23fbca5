// One game step of a monster: the common housekeeping (hit flash, buffs, regeneration, death at zero
// hit points, disabled and knocked-back states), the behaviour of its unit_mode by a table of
// handlers, and the common tail (paladin ground, hit-point bar). Also the services around it:
// rescaling to a new difficulty, the nightmare-buff draw, the knockback end and the fire emitter.
//
// Use: for each monster on the active list, once per game step: monster_process(m);
//      get_nightmare_buff() when the difficulty is set.
#pragma once
#include <cstdint>

struct unit;
struct monster_custom_data;
struct monster_definition_data;

// One game step of one monster: housekeeping, the behaviour of its unit_mode, the hit-point bar.
void monster_process(unit *monster);
// A behaviour of one argument as an entry of the dispatch table.
template <void (*behaviour)(unit *)>
void monster_mode_step(unit *monster, monster_custom_data *, const monster_definition_data *) {
  behaviour(monster);
}

// Moves a monster's level into the new difficulty's range.
void monster_do_rescale(unit *monster, int32_t old_difficulty, int32_t new_difficulty);
// The nightmare buffs: the classes that drew each of the 15 kinds.
constexpr int num_nightmare_buffs = 15;
extern int32_t nightmare_buff_class_counts[num_nightmare_buffs];
// Gives or clears the monster rows' nightmare buffs for game_globals.difficulty.
void get_nightmare_buff();

// ---- Services the buffs use ----------------------------------------------------------------------
// The fire emitter kept in the monster's record (invalid_id none), and setting it.
uint32_t monster_get_fire_emitter(unit *monster);
void monster_set_fire_emitter(unit *monster, uint32_t emitter_id);
// Ends a knockback or push: no push target; a monster in mode 25 returns to its saved mode.
void monster_end_knockback(unit *monster);
