// The building blocks of the ordinary monster AI: the behaviour modes, sight and targets, idling
// and wandering, starting attacks, the melee hit, the attack delay, the seeking modes and the boss
// reach test. The per-step dispatch on unit_mode is in g_monsters_ai_dispatch.h, movement through
// the tiles in g_monsters_move.h, the ranged shots in g_monsters_ai_ranged.h.
//
// Use: monster_check_for_target(m); monster_confirm_target(m);   an awake monster's target
//      if (monster_attempt_attack(m, mcd, target)) ...;          an attack started
// A monster runs its behaviour only while monster_flags_aggravated ("awake") is set: from its first
// draw, a hit, a push or a found target. Every operation checks its monster and reports a failure.
#pragma once
#include <cstdint>

#include "core/ec_matrix.h"
#include "monsters/monster_record.h"  // anim_data, monster_custom_data

struct unit;
struct box;

// The behaviour modes (unit_mode of a monster).
// clang-format off
constexpr int32_t monster_mode_idle             = 0;
constexpr int32_t monster_mode_wander           = 1;
constexpr int32_t monster_mode_fly              = 2;
constexpr int32_t monster_mode_beholder_fly     = 3;
constexpr int32_t monster_mode_heart_boss_eye   = 5;
constexpr int32_t monster_mode_gel_cube_wander  = 7;
constexpr int32_t monster_mode_spider_wander    = 8;
constexpr int32_t monster_mode_ice_cube_wander  = 9;
constexpr int32_t monster_mode_return           = 10;
constexpr int32_t monster_mode_seeking          = 11;
constexpr int32_t monster_mode_seek_fly         = 12;
constexpr int32_t monster_mode_eye_seek         = 13;
constexpr int32_t monster_mode_spider_seek      = 14;
constexpr int32_t monster_mode_shadow_seek      = 15;
constexpr int32_t monster_mode_cthulhu_seek     = 16;
constexpr int32_t monster_mode_attack           = 25;
constexpr int32_t monster_mode_finish_anim      = 26;
constexpr int32_t monster_mode_dead             = 27;
constexpr int32_t monster_mode_boss4_eye        = 30;
constexpr int32_t monster_mode_spray_attacking  = 44;
constexpr int32_t monster_mode_dungeon_fly      = 39;
constexpr int32_t monster_mode_miniboss_heart   = 49;
constexpr int32_t monster_mode_blackwhite       = 52;
constexpr int32_t monster_mode_samhain          = 53;
constexpr int32_t num_monster_modes             = 56;
// clang-format on

// Animations every monster shares: moving/standing (cells 4..7) and the resting stand (cells 0..3).
extern const anim_data monster_anim_move;
extern const anim_data monster_anim_stand;

// ---- Sight and targets -----------------------------------------------------------------------------
bool monster_test_box_selected(unit *monster, const box *area);
bool monster_can_see_target(unit *monster, unit *target);
bool monster_can_see_target_id(unit *monster, uint32_t target_id);
// An awake monster without a target picks one of at most 8 candidates (one draw when any).
void monster_check_for_target(unit *monster);
// Drops a target gone from the players' side or unseen for more than 60 steps (then idle).
void monster_confirm_target(unit *monster);
bool boss_check_target_in_range(unit *monster);

// ---- Idling, wandering and attacks -----------------------------------------------------------------
void monster_start_idle(unit *monster);
void monster_start_wander(unit *monster);
void monster_do_idle(unit *monster);
void monster_check_wander_range(unit *monster);
bool monster_attempt_attack(unit *monster, monster_custom_data *mcd, unit *target);
bool shadow_attempt_attack(unit *monster, monster_custom_data *mcd, unit *target);
void monster_make_melee_attack(unit *monster);
// The blow of a melee attack at point p: when a foe of the monster's team stands within 1.5 tiles
// of p, its target takes the monster's damage and is hit.
void monster_strike_at(unit *monster, unit *target, vector2d p);
// attack_timer = max(2, max(10, 100 - rate_modifier) x attack_rate / 100).
void monster_set_attack_delay(unit *monster);
void monster_do_seeking(unit *monster);
void monster_shadow_do_teleport_seeking(unit *monster);
void monster_do_cthulhu_seek(unit *monster);
void monster_do_seek_fly(unit *monster);
void monster_do_eye_seek(unit *monster);
void monster_do_spider_seek(unit *monster);
