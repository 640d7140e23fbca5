// monster_die: the one road by which a monster dies with its consequences, in a fixed order of steps
// and random draws (experience, drops, boss rewards, per-class consequences, shake, gore, sound,
// deletion).
//
// Use: monster_die(id, killer_id, big_hit) when a monster's hit points reach 0.
#pragma once
#include <cstdint>

// Kills the monster: experience, drops, messages, death effects.
void monster_die(uint32_t monster_id, uint32_t killer_id, bool executed);
