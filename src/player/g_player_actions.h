// Player actions: the two state machines of a player's step (the animation mode, which body
// animation plays, and the action mode, what the left button does with the held item), the
// per-step action update that dispatches by action mode, and the actions themselves that live
// here: the tools (digging, chopping, tilling, placing) and close combat (the punch, the swings
// of one-handed, dual and two-handed melee weapons, the whirlwind).
//
// button_state bit 0 is the left button held, bit 1 an action requested: the left button sets
// both (bit 1 only when no recharge runs), an action clears bit 1 when it starts, and a held
// button turns bit 0 into bit 1 again when the running action lets a new one start.
//
// Use: player_start_left_button() / player_stop_actions() from the input handlers;
//      player_update_action(player, keys) once per step after player_move.
#pragma once
#include <cstdint>

#include "core/ec_matrix.h"

struct unit;
struct anim_data;

// clang-format off
enum player_animation_mode : int32_t {
  anim_mode_stand = 0, anim_mode_walk = 1, anim_mode_crouch = 2, anim_mode_jump = 3, anim_mode_fall = 4,
  anim_mode_attack = 5, anim_mode_death = 6, anim_mode_dead = 7, anim_mode_sleep = 8,
};
enum player_action_mode : int32_t {
  action_punch = 0, action_wand = 1, action_staff = 2, action_chop = 3, action_dig = 4, action_till = 5,
  action_pulaski = 6, action_place = 7, action_place_b = 8, action_sleep = 9, action_spray = 10,
  action_spray_b = 11, action_melee = 12, action_dual = 13, action_whirlwind = 14, action_melee2h = 15,
  action_skill_targeting = 16,
};
constexpr uint32_t button_held      = 0x1;
constexpr uint32_t button_requested = 0x2;
// clang-format on

// ---- animation and action modes ----------------------------------------------------------------
// Sets the animation mode and the held-item pose; a running attack animation is not cut short
// (except by the death modes).
void player_set_animation_mode(unit *player, int32_t mode);
// Re-sets the animation when the handedness of the held item changed.
void player_check_reset_handed_animation(unit *player);
// The action mode from the held item (16 while skill targeting; frozen while whirlwinding).
void player_set_action_mode(unit *player);
// Weapon type bits of the item in the selected hotbar slot (0 for an empty slot).
uint32_t player_get_weapon_type(unit *player);
// Faces the cursor (or the controller's stick).
void player_update_facing(unit *player);
// The left button of the current client's player; all its actions stopped.
void player_start_left_button();
void player_stop_actions();
// Steps per attack from the attack rate and its modifier (60 on an assertion).
int32_t player_calculate_attack_rate(unit *player);
// The per-step action update, dispatched by the action mode.
void player_update_action(unit *player, uint32_t key_flags);
// The player animation of a mode and handedness set (0 none, 1 one, 2 other); null where none.
const anim_data *player_animation(int32_t mode, int32_t handed_set);
// The sleeping animation (animation mode 8): the body lying down, breathing slowly, the same for
// every handedness since a sleeper holds nothing. start_sleep sets it.
const anim_data *player_sleep_animation();

// ---- tools ---------------------------------------------------------------------------------------
void player_update_dig(unit *player, uint32_t key_flags);
void player_start_digging(unit *player);
void player_dig_damage(unit *player);
void player_start_chopping(unit *player);
void player_chop_damage(unit *player);
void player_update_till(unit *player);
void player_start_tilling(unit *player);
void player_till_damage(unit *player);
// The place action of action modes 7 and 8 (restoring: after a save, to put the preview back).
void player_update_place(unit *player, uint32_t key_flags, bool restoring);
// Half-swing period in steps of digging (survival page 0) and tilling (survival page 2).
int32_t player_dig_period(const unit *player);
int32_t player_till_period(const unit *player);

// ---- close combat ----------------------------------------------------------------------------------
void player_punch(unit *player);
void player_punch_damage(unit *player);
void player_start_melee(unit *player);
void player_start_dual(unit *player);
void player_start_melee2h(unit *player);
void player_try_multi_melee(unit *player);
void player_melee_damage(unit *player, bool extra);
void do_melee_carnage(unit *player, int32_t percent, float reach, bool extra, vector2d direction);
bool do_melee_line_check(unit *player, vector2d direction, float angle, float start, float end, int32_t percent,
                         bool extra, float reach);
void do_melee_concussive(unit *player, vector2d direction);
void do_melee_delivery_actions(unit *player, uint32_t weapon_flags, unit *monster);
void player_update_whirlwind(unit *player);
// Releases the left button of the current client's player (its held bit cleared).
void player_end_left_button();
