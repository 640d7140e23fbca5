// The flying kinds with a behaviour of their own: bats that hang from ceilings, wraiths, holiday
// fliers and revenants that strike and drift away, wisps that burst at their target, mini wisps
// that circle it, the Halloween fliers on their timed course, the dungeon flier's seek and the
// badlands eye that digs its way. Each behaviour is one step of one monster, run by monster_process
// for the monster's unit_mode; the state lives in the monster's record (boss_ints, boss_vectors, ...).
//
// Use: the dispatch table runs monster_do_*(m) for a monster in the behaviour's mode.
#pragma once
#include <cstdint>

struct unit;
struct anim_data;

// The modes these behaviours run.
// clang-format off
constexpr int32_t monster_mode_bat_rest          = 17;
constexpr int32_t monster_mode_bat_seek          = 18;
constexpr int32_t monster_mode_wraith_seek       = 19;
constexpr int32_t monster_mode_wisp_seek         = 21;
constexpr int32_t monster_mode_mini_wisp_seek    = 22;
constexpr int32_t monster_mode_halloween         = 33;
constexpr int32_t monster_mode_holiday           = 34;
constexpr int32_t monster_mode_dungeon_fly_seek  = 40;
constexpr int32_t monster_mode_badlands_eye      = 45;
constexpr int32_t monster_mode_revenant          = 47;
// clang-format on

// The animations of the fliers.
extern const anim_data monster_anim_bat_fly;
extern const anim_data monster_anim_bat_hang;
extern const anim_data monster_anim_attack;
extern const anim_data monster_anim_windup;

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
