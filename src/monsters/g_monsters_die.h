// monster_die: the one road by which a monster dies with its consequences, in a fixed order of steps
// and random draws (experience, drops, boss rewards, per-class consequences, shake, gore, sound,
// deletion).
//
// Use: monster_die(id, killer_id, big_hit) when a monster's hit points reach 0.
#pragma once
#include <cstdint>

struct unit;

// Kills the monster: experience, drops, messages, death effects.
void monster_die(uint32_t monster_id, uint32_t killer_id, bool executed);
// The player a source unit acts for, as a kill counts: a player itself, a monster its master's
// player; null for a source without one (or invalid_id).
unit *monster_source_player(uint32_t source_id);
