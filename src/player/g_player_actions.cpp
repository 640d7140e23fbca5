// Player animation and action modes: the animation tables, the held-item pose, the action mode
// from the held item, facing, the left button, the attack rate and the per-step action update
// with the chop swing and the melee swing machine.
#include "player/g_player_actions.h"

#include <cmath>

#include "core/ec_assert.h"
#include "core/ec_controller.h"
#include "core/ec_cursor.h"
#include "gfx/vro_view.h"
#include "items/g_items.h"
#include "items/g_items_world.h"
#include "player/g_player.h"
#include "player/g_player_needs.h"
#include "player/g_player_skills.h"
#include "player/g_player_stats.h"
#include "player/player_actions_local.h"
#include "ui/g_ui_selection.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"

namespace {

// clang-format off
constexpr uint32_t hand_flag_3     = 0x00020000;
constexpr uint32_t hand_flag_4     = 0x00010000;
constexpr uint32_t hand_flag_5     = 0x00002000;
constexpr uint32_t hand_flag_other = 0x00200000;
// All four bits form one group: player_set_animation_mode clears the whole mask and then sets at
// most one bit, so the pose of the previous item cannot linger.
constexpr uint32_t hand_flags      = hand_flag_3 | hand_flag_4 | hand_flag_5 | hand_flag_other;
constexpr uint32_t attr2_forms     = attribute2_flag_wisp | attribute2_flag_bat;

// n is written by hand beside the cell list and has to match its length, because
// attack_on_last_frame finds the end of an attack from num_frames alone.
#define ANIM(flags, n, rate, ...) anim_data{flags, n, rate, {__VA_ARGS__}, vector2d{0.0f, 0.0f}}
#define ANIMW(flags, n, rate, wx, wy, ...) anim_data{flags, n, rate, {__VA_ARGS__}, vector2d{wx, wy}}
// First index: the handedness set (0 empty hand, 1 handedness one, 2 everything else). Second
// index: animation modes 0 to 7 in enum order. The zero-frame entries mark modes a set does not
// have; only the empty hand has an attack row, the four-frame punch.
const anim_data player_anims[3][8] = {
    {ANIMW(1, 4, 15, 0.0f, -0.04f, 8, 9, 10, 11),
     ANIMW(1, 8, 4, 0.05f, 0.0f, 16, 17, 18, 19, 20, 21, 22, 23),
     ANIM(1, 1, 1000, 13), ANIM(1, 1, 1000, 14), ANIM(1, 1, 1000, 15),
     ANIM(1, 4, 5, 8, 12, 28, 44),
     ANIM(2, 6, 6, 56, 57, 58, 59, 60, 61), ANIM(2, 1, 1000, 57)},
    {ANIMW(1, 4, 15, 0.0f, -0.04f, 24, 25, 26, 27),
     ANIMW(1, 8, 4, 0.05f, 0.0f, 32, 33, 34, 35, 36, 37, 38, 39),
     ANIM(1, 1, 1000, 29), ANIM(1, 1, 1000, 30), ANIM(1, 1, 1000, 31),
     ANIM(0, 0, 0, 0),
     ANIM(2, 6, 6, 56, 57, 58, 59, 60, 61), ANIM(2, 1, 1000, 57)},
    {ANIMW(1, 4, 15, 0.0f, -0.04f, 40, 41, 42, 43),
     ANIMW(1, 8, 4, 0.05f, 0.0f, 48, 49, 50, 51, 52, 53, 54, 55),
     ANIMW(1, 1, 60, 0.0f, -0.04f, 45), ANIM(1, 1, 1000, 46), ANIM(1, 1, 1000, 47),
     ANIM(0, 0, 0, 0),
     ANIM(2, 6, 6, 56, 57, 58, 59, 60, 61), ANIM(2, 1, 1000, 57)},
};
const anim_data player_form_anim = ANIM(1, 4, 6, 8, 9, 10, 11);
// Sleep: the two cells after the death frames in the lying-down row of the sheet (56..61 fall
// and lie), a breath a second.
const anim_data player_sleep_anim = ANIM(1, 2, 60, 62, 63);
#undef ANIM
#undef ANIMW
// clang-format on

// The held item: the active cursor item, else the usable selected hotbar item.
uint32_t held_item(unit *player) {
  pcd_data *pcd = pcd_of(player);
  if (pcd->mouse_item_id != invalid_id && pcd->mouse_item_active) return pcd->mouse_item_id;
  return player_check_sel_id(player, nullptr);
}

// Gives 0 for an empty hand, which is also the value that selects the bare-handed animation set.
int32_t held_handedness_of(unit *player) {
  uint32_t item = held_item(player);
  return item == invalid_id ? 0 : item_handedness(item);
}

// True only in the final step of the final frame, for the punch frame index 3 with a delay of 1. A
// player without an animation counts as finished, so attack mode cannot block later mode changes.
bool attack_on_last_frame(const unit *player) {
  if (!player->anim) return true;
  return player->anim_frame == player->anim->num_frames - 1 && player->anim_delay == 1;
}

// Only adds the request bit. A short click that was already released keeps its pending request.
void request_from_held(pcd_data *pcd) {
  if (pcd->button_state & button_held) pcd->button_state |= button_requested;
}

// The chop swing of action mode 3 (and of the pulaski while it chops).
void chop_swing(unit *player, pcd_data *pcd) {
  // tool_timer 0 means no swing is running. The angle goes back to neutral and a new chop may
  // start.
  int32_t t = pcd->tool_timer;
  if (t == 0) {
    pcd->swing_angle = 0.0f;
    request_from_held(pcd);
    if (pcd->button_state & button_requested) player_start_chopping(player);
    return;
  }
  // The strike (chop_phase set) counts down by 2 and the lift by 1. From 16 the strike therefore
  // takes 8 steps, and the lift after it also takes 8, because it is cut off at 8 below.
  int32_t t1 = pcd->chop_phase ? t - 2 : t - 1;
  int32_t c = t1 > 0 ? t1 : 0;
  pcd->tool_timer = c;
  float f = pcd->chop_phase ? (float)c * 0.0625f : 1.0f - (float)c * 0.0625f;
  float facing = player_facing(player);
  // With f at 1 the tool stands at -90 degrees and with f at 0 at +45, mirrored by the facing. The
  // strike runs f down to 0; the lift starts near 0 and has reached 0.5, about -22 degrees, when
  // the timer is at 8.
  pcd->swing_angle = facing * 0.78539813f + facing * -2.3561945f * f;
  if (t1 <= 0) {
    // Damage falls once, in the step that completes the strike. The phase then flips and the timer
    // reloads for the other half of the motion.
    if (pcd->chop_phase) {
      player_chop_damage(player);
      pcd->chop_phase = false;
    } else {
      pcd->chop_phase = true;
    }
    pcd->tool_timer = 16;
  } else if (!pcd->chop_phase && c == 8) {
    // The lift after a strike ends halfway. Zeroing the timer frees the tool, and a held button
    // starts the next chop in this same step instead of one step later.
    pcd->tool_timer = 0;
    request_from_held(pcd);
    if (pcd->button_state & button_requested) player_start_chopping(player);
  }
}

// Chop or till is decided only while the timer is 0 and then kept in pulaski_chopping, so a chop
// under way stays a chop even if the selection moves out of range.
void pulaski(unit *player, pcd_data *pcd) {
  if (pcd->tool_timer == 0) {
    request_from_held(pcd);
    if (pcd->button_state & button_requested) {
      if (ui_choppable_selection_in_range()) {
        player_start_chopping(player);
        pcd->pulaski_chopping = true;
      } else {
        player_start_tilling(player);
        pcd->pulaski_chopping = false;
      }
    }
  }
  // Both tools share tool_timer, so only one of the two updates may run in a step. An idle timer
  // goes to the tilling side and drops the chop mark.
  if (pcd->pulaski_chopping && pcd->tool_timer != 0) {
    chop_swing(player, pcd);
  } else {
    player_update_till(player);
    pcd->pulaski_chopping = false;
  }
}

// Starts the second half of a dual swing, frames 76 to 78, directly. The attack rate is read
// again, so a changed rate already applies to this half.
void player_continue_dual(unit *player, pcd_data *pcd) {
  pcd->melee_swinging = 1;
  pcd->button_state &= ~button_requested;
  pcd->melee_frame = 76;
  pcd->melee_frame_steps = pcd->melee_frame_timer = player_calculate_attack_rate(player);
}

void start_swing(unit *player, int32_t mode) {
  if (mode == action_dual)
    player_start_dual(player);
  else if (mode == action_melee2h)
    player_start_melee2h(player);
  else
    player_start_melee(player);
}

// The hit falls on the last frame of each swing: 65 to 68 one-handed, 89 to 93 two-handed, and for
// dual 73 to 75 and 76 to 78, one hit per half.
bool is_hit_frame(int32_t mode, int32_t frame) {
  if (mode == action_dual) return frame == 75 || frame == 78;
  if (mode == action_melee2h) return frame == 93;
  return frame == 68;
}

// The frame advanced past the last of its swing: the swing ends, a held button starts the next.
void end_swing(unit *player, pcd_data *pcd, int32_t mode, int32_t rest) {
  // Has to be read before melee_frame is reset on the next line. Frame 76 here means the first
  // half ran out; the second half arrives with 79.
  bool first_dual_done = mode == action_dual && pcd->melee_frame == 76;
  pcd->melee_frame = rest;
  // Must be cleared before start_swing, since start_swing_at refuses while a swing is marked as
  // running.
  pcd->melee_swinging = 0;
  request_from_held(pcd);
  if (!(pcd->button_state & button_requested)) return;
  if (first_dual_done)
    player_continue_dual(player, pcd);
  else
    start_swing(player, mode);
}

// The melee swing machine of action modes 12, 13 and 15.
void swing_machine(unit *player, pcd_data *pcd, int32_t mode) {
  // Each rest frame lies one before the first frame of its swing.
  int32_t rest = mode == action_dual ? 72 : (mode == action_melee2h ? 88 : 64);
  // During a running swing this changes nothing and leaves the request bit set, so a click in
  // mid-swing is kept until end_swing picks it up.
  if (pcd->button_state & button_requested) start_swing(player, mode);
  if (!pcd->melee_swinging) {
    pcd->melee_frame = rest;
    return;
  }
  // The timer equals its full value only in the first step of a frame, so a hit frame strikes once
  // however long it lasts. At 4 steps per frame a one-handed swing takes 16 steps and hits in the
  // 13th.
  if (pcd->melee_frame_timer == pcd->melee_frame_steps && is_hit_frame(mode, pcd->melee_frame))
    player_try_multi_melee(player);
  pcd->melee_frame_timer -= 1;
  if (pcd->melee_frame_timer > 0) return;
  pcd->melee_frame += 1;
  pcd->melee_frame_timer = pcd->melee_frame_steps;
  int32_t f = pcd->melee_frame;
  // The second dual half is set to 76 directly and not by the increment above, so 76 seen here can
  // only be the first half running out.
  bool past = mode == action_dual ? (f == 76 || f == 79) : (mode == action_melee2h ? f > 93 : f > 68);
  if (past) end_swing(player, pcd, mode, rest);
}

// The request is consumed only when a swing really starts. The rate is stored for the whole swing,
// so a change in attack rate takes effect with the next one.
void start_swing_at(unit *player, int32_t first_frame) {
  if (!player_is_current(player)) return;
  pcd_data *pcd = pcd_of(player);
  if (pcd->melee_swinging) return;
  pcd->button_state &= ~button_requested;
  pcd->melee_swinging = 1;
  pcd->melee_frame = first_frame;
  pcd->melee_frame_steps = pcd->melee_frame_timer = player_calculate_attack_rate(player);
  pcd->swing_angle = 0.0f;
}

void punch_update(unit *player, pcd_data *pcd) {
  // The movement of the same step sets the standing animation once a punch stands on its last
  // frame, before the check below can see that frame; a held button then asks for the next punch
  // here, so holding it keeps punching.
  if (pcd->animation_mode != anim_mode_attack) request_from_held(pcd);
  if (pcd->button_state & button_requested) player_punch(player);
  if (pcd->animation_mode != anim_mode_attack) return;
  // Without the anim_new_frame test the damage would be asked for in every step that the third
  // frame stays up.
  if (player->anim_new_frame && player->anim_frame == 2) player_punch_damage(player);
  // In this last step player_set_animation_mode no longer protects the attack, so the change to
  // standing below goes through.
  if (!attack_on_last_frame(player)) return;
  request_from_held(pcd);
  if (pcd->button_state & button_requested)
    player_punch(player);
  else
    player_set_animation_mode(player, anim_mode_stand);
}

// The shot is allowed in the same step the counter reaches 0: a counter of 3 blocks two steps and
// shoots in the third. A recharge also holds the counter still.
void shoot_update(unit *player, pcd_data *pcd, bool wand) {
  if (player_is_recharging(player)) return;
  if (pcd->shot_counter != 0) {
    pcd->shot_counter -= 1;
    if (pcd->shot_counter != 0) return;
  }
  request_from_held(pcd);
  if (pcd->button_state & button_requested) player_shoot(player, wand);
}

}  // namespace

// Mode 8 is rejected because the table ends at mode 7; sleeping has its own animation.
const anim_data *player_animation(int32_t mode, int32_t handed_set) {
  if (mode < 0 || mode > anim_mode_dead || handed_set < 0 || handed_set > 2) return nullptr;
  const anim_data *a = &player_anims[handed_set][mode];
  return a->num_frames > 0 ? a : nullptr;
}

const anim_data *player_sleep_animation() { return &player_sleep_anim; }

void player_set_animation_mode(unit *player, int32_t mode) {
  if (!player_is_current(player)) return;
  pcd_data *pcd = pcd_of(player);
  // A refused call returns before held_handedness is stored, so
  // player_check_reset_handed_animation still sees the difference and tries again on its next
  // call.
  if (pcd->animation_mode == anim_mode_attack && mode != anim_mode_death && mode != anim_mode_dead &&
      !attack_on_last_frame(player))
    return;
  int32_t handed = held_handedness_of(player);
  pcd->held_handedness = handed;
  player->flags &= ~hand_flags;
  if (handed == 3)
    player->flags |= hand_flag_3;
  else if (handed == 4)
    player->flags |= hand_flag_4;
  else if (handed == 5)
    player->flags |= hand_flag_5;
  else if (handed != 0)
    player->flags |= hand_flag_other;
  pcd->animation_mode = mode;
  // In wisp or bat form one animation serves every mode. The requested mode is already stored
  // above, so other code still sees it.
  if (player->stats.attribute2_flags & attr2_forms) {
    pcd->held_handedness = 0;
    unit_set_animation(player, &player_form_anim);
    player->default_anim = &player_form_anim;
    return;
  }
  if (mode > anim_mode_dead) return;
  // Handedness 0 and 1 have their own sets and all other values share set 2. When the set lacks
  // the mode, the mode stays recorded but the current animation keeps playing.
  const anim_data *a = player_animation(mode, handed == 0 ? 0 : (handed == 1 ? 1 : 2));
  if (!a) return;
  unit_set_animation(player, a);
  if (mode == anim_mode_stand) player->default_anim = a;
}

void player_check_reset_handed_animation(unit *player) {
  if (!player_is_current(player)) return;
  if (held_handedness_of(player) == pcd_of(player)->held_handedness) return;
  player_end_sleep();
  // The mode is read after player_end_sleep, so whatever mode that call leaves is the one applied
  // again.
  player_set_animation_mode(player, pcd_of(player)->animation_mode);
}

void player_set_action_mode(unit *player) {
  if (!player_is_current(player)) return;
  if (player->flags & player_flag_angle_locked) return;
  pcd_data *pcd = pcd_of(player);
  // An empty hand keeps 0, the punch.
  int32_t mode = 0;
  if (player_skill_targeting_is_current()) {
    mode = action_skill_targeting;
  } else {
    uint32_t item = held_item(player);
    if (item != invalid_id) mode = item_get_action_mode(item);
  }
  // An unchanged mode returns here, so calling this repeatedly does not disturb a running swing. A
  // real change drops the swing below.
  if (mode == pcd->action_mode) return;
  pcd->action_mode = mode;
  pcd->melee_swinging = pcd->melee_frame_timer = pcd->melee_frame_steps = 0;
  pcd->melee_frame = mode == action_dual ? 72 : 64;
}

// Looks only at the selected hotbar slot, unlike held_item, which prefers an active cursor item.
// The selection indexes the inventory directly, so the hotbar is its first slots.
uint32_t player_get_weapon_type(unit *player) {
  if (!KVT_ASSERT(player)) return 0;
  const pcd_data *pcd = pcd_of(player);
  if (!KVT_ASSERT_TEXT(pcd->hotbar_selection < num_hotbar_slots, "pcd->hotbar_selection < num_hotbar_slots")) return 0;
  uint32_t item = pcd->inventory[pcd->hotbar_selection];
  return item == invalid_id ? 0 : item_id_get_weapon_type(item);
}

void player_update_facing(unit *player) {
  if (!player_is_current(player)) return;
  if (pcd_of(player)->sleeping) return;
  float axis = 0.0f;
  bool decided = false;
  if (controller_is_active()) {
    int32_t first = 0, second = 0;
    controller_get_modes(&first, &second);
    vector2d stick{0.0f, 0.0f};
    // Modes 3 and 4 aim with the right stick; 1, 2 and 5 fall through to the cursor; the rest use
    // the left stick. A centred stick still counts as decided, so the facing stays instead of
    // jumping to the cursor.
    if (second == 3 || second == 4) {
      controller_get_adjusted_right_stick(&stick);
      axis = stick.x, decided = true;
    } else if (second != 1 && second != 2 && second != 5) {
      if (first != -1) controller_get_adjusted_left_stick(&stick);
      axis = stick.x, decided = true;
    }
  }
  if (!decided) {
    float half = (float)screen_size.x * 0.5f;
    // With two views each one is half as wide: on a 1920 pixel screen the centre is at 480 instead
    // of 960.
    if (num_views == 2) half *= 0.5f;
    axis = (float)cursor_get_position(game_globals.client->client_id).x - half;
  }
  // An axis of exactly 0 changes neither sign, so the player keeps its last facing.
  if (axis > 0.0f) player->forces.x = 1.0f;
  if (axis < 0.0f) player->forces.x = -1.0f;
  player->forces.y = 0.0f;
}

void player_start_left_button() {
  unit *player = player_get_unit();
  if (!KVT_ASSERT(player)) return;
  pcd_data *pcd = pcd_of(player);
  pcd->button_state |= button_held;
  // A press during a recharge records only the held bit; if the button is still down later,
  // request_from_held turns it into a request.
  if (pcd->recharge_count <= 0) pcd->button_state |= button_requested;
}

// Clears the button bits only. A swing or tool motion already under way runs to its end but is not
// repeated.
void player_stop_actions() {
  unit *player = player_get_unit();
  if (!KVT_ASSERT(player)) return;
  pcd_of(player)->button_state = 0;
}

int32_t player_calculate_attack_rate(unit *player) {
  if (!KVT_ASSERT(player) || !KVT_ASSERT(player->stats.attack_rate != 0)) return 60;
  float t = 60.0f / (float)player->stats.attack_rate;
  // This works out as attack_rate / (1 + rate_modifier / 100), rounded to the nearest step: rate
  // 30 gives 30 steps, and with a modifier of 50 it gives 20.
  float steps = std::floor(60.0f / (((float)player->stats.rate_modifier / 100.0f) * t + t) + 0.5f);
  int32_t n = (int32_t)steps;
  int32_t least = player_uses_int() ? 2 : 1;
  return n < least ? least : n;
}

void player_update_action(unit *player, uint32_t keys) {
  if (!player_is_current(player)) return;
  if (player->stats.hit_points <= 0) return;
  pcd_data *pcd = pcd_of(player);
  switch (pcd->action_mode) {
    case action_punch:
      punch_update(player, pcd);
      break;
    case action_wand:
      shoot_update(player, pcd, true);
      break;
    case action_staff:
      shoot_update(player, pcd, false);
      break;
    case action_chop:
      chop_swing(player, pcd);
      break;
    case action_dig:
      player_update_dig(player, keys);
      break;
    case action_till:
      player_update_till(player);
      break;
    case action_pulaski:
      pulaski(player, pcd);
      break;
    case action_place:
    case action_place_b:
      player_update_place(player, keys, false);
      break;
    case action_sleep:
      player_update_sleep(player);
      break;
    case action_spray:
    case action_spray_b:
      player_update_spray(player);
      break;
    case action_melee:
    case action_dual:
    case action_melee2h:
      swing_machine(player, pcd, pcd->action_mode);
      break;
    case action_whirlwind:
      player_update_whirlwind(player);
      break;
    case action_skill_targeting:
      // Presses made while targeting are dropped in each step, so none is left over to fire the
      // held item once targeting ends.
      pcd->button_state = 0;
      break;
    default:
      break;
  }
}

// Each start frame is one past the rest frame that swing_machine uses for the mode.
void player_start_melee(unit *player) { start_swing_at(player, 65); }
void player_start_dual(unit *player) { start_swing_at(player, 73); }
void player_start_melee2h(unit *player) { start_swing_at(player, 89); }
