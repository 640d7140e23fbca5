// The behaviours of the monster kinds that walk, warp or dig: the mulvor seeker and the imp rider,
// the thin eye, rats, skeleton wizards and their summons, the dig worm, the whirlwind skeleton,
// the spray attack with the zombie ogre, splitting jellies, and the digging of digger monsters.
//
// Use: the dispatch calls each behaviour once per step for a monster in its mode;
//      monster_attempt_spray_attack(m, target) starts a spray from any seeker that has one.
// Each behaviour checks its monster and keeps all its state in the monster's record.
#pragma once
#include <cstdint>

#include "core/ec_matrix.h"

struct unit;
struct anim_data;
struct monster_custom_data;
struct monster_definition_data;

// The modes of these kinds (unit_mode).
// clang-format off
constexpr int32_t monster_mode_mulvor_seeking         = 20;
constexpr int32_t monster_mode_thin_eye_seek          = 31;
constexpr int32_t monster_mode_rat                    = 32;
constexpr int32_t monster_mode_skeleton_wizard        = 35;
constexpr int32_t monster_mode_skeleton_wizard_summon = 36;
constexpr int32_t monster_mode_dig_worm               = 41;
constexpr int32_t monster_mode_ww_skeleton            = 42;
constexpr int32_t monster_mode_zombie_ogre_seek       = 43;
constexpr int32_t monster_mode_split_jelly            = 46;
// clang-format on

// Dig worm states (boss_ints[0]).
// clang-format off
constexpr int32_t dig_worm_under_ground = 0;
constexpr int32_t dig_worm_rising       = 1;
constexpr int32_t dig_worm_out          = 2;
constexpr int32_t dig_worm_sinking      = 3;
// clang-format on

// A digger monster digs the column ahead (two rows above its feet, or its feet row when its target
// is below) once its dig pause has run out.
void monster_try_dig(unit *monster);
void imp_rider_adjust_wand(unit *monster);
void monster_do_mulvor_seeking(unit *monster);
// Fills boss_vectors[0..3] with the standing spots found around the point (count in boss_ints[1]).
void create_thin_eye_warp_list(unit *monster, vector2d target);
void monster_do_thin_eye_seek(unit *monster);
void monster_do_rat(unit *monster);
void monster_do_skeleton_wizard(unit *monster);
void monster_do_skeleton_wizard_summon(unit *monster);
void do_worm_attack(unit *monster);
void monster_do_dig_worm(unit *monster);
void do_ww_attack(unit *monster);
void monster_do_ww(unit *monster);
void monster_do_ww_skeleton(unit *monster);
// Enters the spray mode facing the target; false when the target cannot be sprayed now.
bool monster_attempt_spray_attack(unit *monster, unit *target);
// The spray pose (cell 16, held), shared with the minibosses.
extern const anim_data monster_anim_spray;
void monster_do_zombie_ogre_seek(unit *monster);
// Makes one big jelly of two small ones where it fits; false (both kept) where none fits.
bool jellies_merge(unit *jelly, unit *other);
void monster_do_split_jelly(unit *monster);
