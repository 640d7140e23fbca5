// Monster death, experience and drops: the shared clean-up, the rewards of monster_die in their
// fixed order (experience, drops, boss parts and rewards) and the deaths of boss parts.
//
// Use: monster_death_common(m); monster_delete(m);   a monster that goes without rewards
//      monster_drop_treasure(treasure_class, level, world, &position) for a drop of a table.
#pragma once
#include <cstdint>

struct unit;
struct vector2d;

// Death handling without rewards (pets, invaders); the caller deletes the monster.
void monster_death_common(unit *monster);
// Whether killing the monster gives the player experience: its class gives some and it is less than
// 20 levels below the player.
bool monster_will_give_exp(unit *monster, unit *player);
// Drops one item of a treasure class at an item level (at most 100) on an open spot near a position.
void monster_drop_treasure(int32_t treasure_class, int32_t item_level, uint32_t world_id, const vector2d *position);
// The seasonal currency of a monster that gives the player experience: always, or after a draw
// against the player's gold find.
void monster_drop_seasonal_currency(unit *monster, unit *player, bool always);
// A boss's seed bag on an open spot near a position (game styles 0 and 2 only).
void boss_drop_seed_bag(uint32_t world_id, const vector2d *position);

// ---- Boss parts ------------------------------------------------------------------------------------
// Kills the beam boss's two eye rings, and boss5's eyes and beam pod.
void boss4_kill_shield(unit *boss);
void boss5_kill_minions(unit *boss);
// An eye of the beam boss or of boss5 goes dormant for a time, bursting into missiles.
void boss4_eye_die(unit *eye);
void boss5_eye_die(unit *eye);
// The beam pod is gone: boss5 may throw another after a while.
void boss5_beampod_die(unit *pod);
// A badlands miniboss and one of its hearts: the miniboss's heart loses its invulnerability, a
// heart is struck off its miniboss's list.
void badlands_miniboss_die(unit *miniboss);
void badlands_miniboss_heart_die(unit *heart);
// Removes every particle kept in the monster's record.
void boss_remove_particles(unit *monster);
