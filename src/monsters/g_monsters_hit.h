// Targets, hits and status effects: choosing and keeping a player target, facing and aiming, the
// reaction to a hit with its hit-point bar, healing, falling and dropping off walls, knockback,
// yanks, and the per-step damage of status effects with their spreading.
//
// Use: monster_get_hit(m, true) after a hit; monster_start_knockback(m, attacker) for a push;
//      monster_fall(m) when the ground under it went away.
#pragma once
#include <cstdint>

struct unit;
struct vector2d;

// Reaction to a hit: hit-point bar, faces its attacker.
void monster_get_hit(unit *monster, bool effect);
// Heals a percentage (at least 1 point) of the maximum hit points, or an amount (up to the maximum).
void monster_heal_percent(uint32_t monster_id, int32_t percent);
void monster_heal_amount(unit *monster, int32_t amount);

// ---- Targets ---------------------------------------------------------------------------------------
// One of the players of the client slots (one draw when there are several); null (reported) when
// there is none.
unit *monster_get_any_player_unit();
// The middle of the monster's target (of any player without a target) into out; out unchanged
// (reported) when that unit is missing.
void monster_get_target_location(unit *monster, vector2d *out);
// Keeps a target of the monster's world that is not in the shadows, else drops it; without one it
// picks among the candidates; false without a target.
bool monster_find_target(unit *monster);
// Whether a player may be a boss's target: in that world, not in the shadows, alive.
bool player_boss_target_ok(unit *player, uint32_t world_id);
// A boss picks its target among the players it may target (one draw when several); false when none.
bool boss_find_target(unit *monster);
// Keeps a boss's target while it may stay one, else finds another; false without one.
bool boss_check_and_find_target(unit *monster);
// Turns the monster towards its target when it is less than max_dy rows above or below; without a
// target a ranged monster's wand points diagonally ahead.
void monster_face_target(unit *monster, float max_dy);

// ---- Falls, knockback and yanks --------------------------------------------------------------------
// The ground under a monster went away: it starts to fall.
void monster_fall(unit *monster);
// A wall-clinging monster lost its wall; (dx, dy) points from the monster to the broken tile.
void monster_wall_fall(unit *monster, int32_t dx, int32_t dy);
// Starts a monster's knock-back away from the attacking player.
void monster_start_knockback(unit *monster, unit *attacker);
// One step of a knock-back (falling when it does not fly).
void monster_knockback(unit *monster);
// Starts the yanked state towards a point (the yanked status must be set).
void monster_start_yanked(unit *monster, const vector2d *point);
// Ends the yanked state (out of walls, falls).
void monster_end_yanked(unit *monster);

// ---- Status effects --------------------------------------------------------------------------------
// Gives the buff of the type to each monster touching this one that has none of the mask's status
// bits and may be splashed.
void spread_status(unit *monster, uint32_t status_mask, int32_t buff_type);
// The per-step damage of the monster's status effects (poison, burning ...).
void monster_do_status_effects(unit *monster);
