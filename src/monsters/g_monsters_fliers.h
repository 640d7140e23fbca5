// The flying kinds with a behaviour of their own (bats, wraiths, wisps and mini wisps, the Halloween
// and holiday fliers, the dungeon flier's seek, the badlands eye, the revenant), the monster pets
// that fight on the players' side (necromancer pets and familiars), the familiar's pulsing area
// effect and the violet eye. Each behaviour is one step of one monster, run by monster_process for
// the monster's unit_mode; the state lives in the monster's record (boss_ints, boss_vectors, ...).
#pragma once
#include <cstdint>

#include "monsters/monster_record.h"

struct unit;
struct collision_result;
struct monster_definition_data;

// The modes these behaviours run.
// clang-format off
constexpr int32_t monster_mode_bat_rest          = 17;
constexpr int32_t monster_mode_bat_seek          = 18;
constexpr int32_t monster_mode_wraith_seek       = 19;
constexpr int32_t monster_mode_wisp_seek         = 21;
constexpr int32_t monster_mode_mini_wisp_seek    = 22;
constexpr int32_t monster_mode_necro_pet_wander  = 23;
constexpr int32_t monster_mode_necro_pet_seek    = 24;
constexpr int32_t monster_mode_violet_eye_seek   = 28;
constexpr int32_t monster_mode_halloween         = 33;
constexpr int32_t monster_mode_holiday           = 34;
constexpr int32_t monster_mode_dungeon_fly_seek  = 40;
constexpr int32_t monster_mode_badlands_eye      = 45;
constexpr int32_t monster_mode_revenant          = 47;
// clang-format on

// The animations of the fliers and pets.
extern const anim_data monster_anim_bat_fly;
extern const anim_data monster_anim_bat_hang;
extern const anim_data monster_anim_attack;
extern const anim_data monster_anim_windup;
extern const anim_data monster_anim_pet_attack;

// ---- Fliers --------------------------------------------------------------------------------------
void monster_do_bat_rest(unit *monster);
void monster_do_bat_seek(unit *monster);
void monster_do_wraith_seek(unit *monster);
void monster_do_wisp_seek(unit *monster);
// A new point near the target (its position +- 3 in x and y, two draws) into boss_vectors[1].
void mini_wisp_set_seek_target(unit *monster);
// A ranged attack when the target is within atk_range with a free ray and no cooldown; true then.
bool wisp_try_attack(unit *monster);
void monster_do_mini_wisp_seek(unit *monster);
void monster_do_halloween_fly(unit *monster);
void monster_do_holiday(unit *monster);
void monster_do_dungeon_fly_seek(unit *monster);
void monster_do_badlands_eye(unit *monster);
void monster_do_revenant(unit *monster);

// ---- Pets, the familiar and the violet eye ---------------------------------------------------------
// Places the pet at its place beside its master when it is at least columns (wrap-aware) or rows
// away; true when it was placed.
bool monster_do_necro_pet_warp(unit *pet, unit *master, int32_t columns, int32_t rows);
// One step forward at facing.x, climbing (height difference <= 0) or descending past a blocked way
// ahead; true when it chose a vertical move.
bool necro_pet_fly_forward(unit *monster, float height_difference);
// The line test from the end of the monster's weapon to the target monster's centre.
void necro_pet_check_los(unit *monster, unit *target, collision_result *result);
// facing.x = the master's walking speed (0.0625 when that is 0).
void monster_set_masters_velocity(unit *pet, unit *master);
// One step of the familiar's area effect (six pulses over 180 steps).
void familiar_update_aoe(unit *familiar);
void monster_do_necro_pet_wander(unit *pet);
void monster_do_necro_pet_seek(unit *pet);
void monster_do_violet_eye_seek(unit *eye);

// A behaviour of one argument as an entry of the dispatch table.
template <void (*behaviour)(unit *)>
void monster_mode_step(unit *monster, monster_custom_data *, const monster_definition_data *) {
  behaviour(monster);
}
