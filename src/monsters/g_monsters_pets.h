// The monsters on the players' side: pets that follow their master and fight what comes near, the
// familiar's pulsing elemental area effect, and the violet eye that drifts round its anchor for its
// lifetime. Each behaviour is one step of one monster, run by monster_process for its unit_mode.
//
// Use: the dispatch table runs monster_do_necro_pet_wander(pet) and the others in their modes.
#pragma once
#include <cstdint>

struct unit;
struct anim_data;
struct collision_result;

// The modes these behaviours run.
// clang-format off
constexpr int32_t monster_mode_necro_pet_wander  = 23;
constexpr int32_t monster_mode_necro_pet_seek    = 24;
constexpr int32_t monster_mode_violet_eye_seek   = 28;
// clang-format on

// The pets' attack animation.
extern const anim_data monster_anim_pet_attack;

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
// The steps of a pet without and with a target, and of the violet eye.
void monster_do_necro_pet_wander(unit *pet);
void monster_do_necro_pet_seek(unit *pet);
void monster_do_violet_eye_seek(unit *eye);
