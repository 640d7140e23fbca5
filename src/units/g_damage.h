// Damage and area effects: every hit on a unit goes through unit_take_damage, which resolves the
// roll, the attacker's bonuses, the level gap, armour, critical hits, the target's avoidance
// (dodge, block, reflection), immunities, execution, shields, the hit-point loss and its floating
// number, the status effects and the buffs that class skills and items trigger on both sides, and
// death. unit_take_undefended_damage removes hit points without defence rolls (damage over time,
// thorns, returned damage). The area operations hit or buff the opposing side in a square.
//
// Every random decision draws from the shared random source in a fixed order (a skipped step
// draws nothing), so machines in lockstep reach the same result. Damage values are worked in 64
// bits and capped at damage_cap where the rules cap them.
//
// Use: unit_take_damage(target->id, &attacker->stats, attacker->id, invalid_id);   // melee
//      unit_take_damage(target->id, &missile_stats, source_id, missile->id);       // missile
//      unit_do_aoe_damage(player->id, 3.0f, 40, damage_type_fire, true);
//      unit_take_poisoned_damage(monster->id, max_hit_points) once per step while poisoned.
#pragma once
#include "core/ec_matrix.h"
#include "core/ec_types.h"
#include "units/g_units.h"

constexpr int64_t damage_cap = 0x4000000;  // 67,108,864

// The state of a hit, also the type of its floating number.
enum damage_state_id : int32_t {
  damage_state_hit = 0,
  damage_state_critical = 1,
  damage_state_execute = 2,
  damage_state_dodge = 3,
  damage_state_immune = 4,
  damage_state_block = 9,
  damage_state_player_reflect = 10,
  damage_state_monster_reflect = 21,
  damage_state_absorbed = 22,
};

constexpr uint32_t damage_colour_default = 0xFFFFFFFFu;  // the number type's own colour
constexpr uint32_t damage_colour_poison = 0xFF00FF00u;
constexpr uint32_t damage_colour_returned = 0xFFFF0000u;
constexpr uint32_t damage_colour_lightning = 0xFF00FFFFu;
constexpr uint32_t damage_colour_bleeding = 0xFF600000u;

// Resolves one hit of the stats on the target; a target below 1 hit point is left alone. The
// missile id is invalid_id for melee; the source id may name no unit.
void unit_take_damage(uint32_t target_id, const unit_stats *source_stats, uint32_t source_id, uint32_t missile_id);
// Removes hit points without defence rolls (shield and damage-taken reduction still apply);
// colour 0xFFFFFFFF shows the default colour. The flag is not read.
void unit_take_undefended_damage(uint32_t target_id, uint32_t source_id, int32_t amount, int32_t flag, uint32_t colour);
// Every 30th step: undefended max_hps / 100 (at least 1), green.
void unit_take_poisoned_damage(uint32_t unit_id, int32_t max_hps);
// Every 15th step: undefended max_hps / 200 (at least 1), default colour.
void unit_take_on_fire_damage(uint32_t unit_id, int32_t max_hps);
// Undefended max_hps / 50 (at least 1), cyan.
void unit_take_lightning_damage(uint32_t unit_id, int32_t max_hps);
// Every 7th step: undefended max_hps / 100 (at least 1), dark red.
void unit_take_bleeding_damage(uint32_t unit_id, int32_t max_hps);

// One hit of the source's stats (damage and type replaced) on every unit of the opposing side in
// the square location +- radius (at most 32), with hit reactions and, with effect, a ring on each.
void unit_do_aoe_damage_at_location(unit *source, const vector2d *location, float radius, int32_t damage,
                                    int32_t damage_type, bool effect);
// The same around the source unit's position.
void unit_do_aoe_damage(uint32_t source_id, float radius, int32_t damage, int32_t damage_type, bool effect);
// Gives a buff (value as its rank) to every unit of the opposing side around the source.
void unit_do_aoe_buffdebuff(uint32_t source_id, float radius, int32_t buffdebuff_type, int32_t value);

// ---- the rules' formulas, shared with the tests ----

// The difficulty armour factor: 0.8 at difficulties 6, 7, 9 and 11, else 1.0.
float damage_difficulty_armor_factor(int32_t difficulty);
// d after the level gap g = target level - attacker level.
int64_t damage_level_gap(int64_t d, int32_t gap, bool attacker_is_monster);
// Percent of a monster's hit that armour a lets through against expected armour e.
int32_t damage_monster_armor_percent(float k, int32_t armor, int32_t expected);
// Critical chance in per mille from the critical and elemental critical ratings.
int32_t damage_critical_chance(int32_t critical_hit, int32_t elemental_crit);
// A player's dodge or block chance in per mille from its rating.
int32_t damage_avoid_chance(int32_t rating);
