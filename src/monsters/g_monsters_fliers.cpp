// The flying kinds with a behaviour of their own: bats that hang from ceilings, wraiths, holiday
// fliers and revenants that strike and drift away, wisps that burst at their target, mini wisps
// that circle it, the Halloween fliers on their timed course, the dungeon flier's seek and the
// badlands eye that digs its way.
#include "monsters/g_monsters_fliers.h"

#include <cmath>
#include <cstdint>

#include "core/ec_assert.h"
#include "core/ec_random.h"
#include "core/gdi_main.h"
#include "generated/kvt_ids.h"
#include "monsters/g_monsters.h"
#include "monsters/g_monsters_ai.h"
#include "monsters/g_monsters_ai_ranged.h"
#include "monsters/g_monsters_death.h"
#include "monsters/g_monsters_die.h"
#include "monsters/g_monsters_hit.h"
#include "monsters/g_monsters_move.h"
#include "monsters/g_monsters_pets.h"
#include "monsters/g_monsters_stats.h"
#include "monsters/monster_defs.h"
#include "monsters/monsters_ai_local.h"
#include "monsters/monsters_local.h"
#include "ui/g_ui_messages.h"
#include "units/g_collision.h"
#include "units/g_damage.h"
#include "units/g_missiles.h"
#include "vfx/g_effects.h"
#include "world/g_dungeon.h"
#include "world/g_dungeon_dig.h"
#include "world/g_dungeon_query.h"

// clang-format off
const anim_data monster_anim_bat_fly  = {anim_flag_loop, 4, 10, {4, 5, 6, 7}, {0.0f, 0.2f}};
const anim_data monster_anim_bat_hang = {anim_flag_loop, 1, 1000, {1}, {0.0f, 0.0f}};
const anim_data monster_anim_attack   = {0, 4, 8, {24, 25, 26, 27}, {0.0f, 0.0f}};
const anim_data monster_anim_windup   = {anim_flag_loop, 4, 10, {12, 13, 14, 15}, {0.0f, 0.0f}};
// clang-format on

namespace {
constexpr float whole_world_height = 1952.0f;
constexpr float still = 0.00005f;  // a move stopped at a tile edge may still round by this much
// World y grows downwards, so a negative vertical speed climbs and a positive one sinks.
constexpr float bat_climb = -0.05f;
constexpr float bat_sink = 0.05f;
constexpr float bat_step = 0.0625f;
// Kept as a double so the drift product is formed in double and narrowed once; a float constant
// could round the last bits differently.
constexpr double drift_speed = 0.22;
constexpr double mini_drift_speed = 0.11;
// Compared with squared distances, so 512 means about 22.6 tiles and the 384 below about 19.6.
constexpr float leash = 512.0f;
constexpr float dungeon_leash = 384.0f;
constexpr int32_t wisp_burst_steps = 30;
constexpr int32_t wisp_missile = 41;
constexpr int32_t wisp_pulse_damage = 50000000;
constexpr int32_t halloween_gone_string = string_id_msg_halloween_gone;
constexpr uint32_t colour_red = 0xFFFF0000u;

// The % operator keeps the sign of its left side, so x = -1 gives -1, then count - 1 after the
// addition; the second % brings non-negative x back into range.
int32_t column(int32_t x) { return ((x % world_columns_count) + world_columns_count) % world_columns_count; }
// Rounds down rather than towards zero: -0.5 gives -1, where a plain cast would give 0.
int32_t ifloor(float v) { return (int32_t)std::floor(v); }

unit *target_unit(const monster_custom_data *mcd) {
  return mcd->target_id == invalid_id ? nullptr : unit_from_id(mcd->target_id & unit_id_mask);
}

// Only x is wrapped, so callers may pass a column past the seam; y goes through unchanged.
bool solid_at(const unit *m, int32_t x, int32_t y) { return dungeon_location_is_solid(m->world_id, column(x), y); }

// The raw direction of two draws (each in -1..1, x first), not normalised.
vector2d raw_direction() {
  // Two separate statements fix the order of the draws. The length varies from 0 to about 1.41, so
  // at drift_speed a dodge covers at most about 0.31 tiles a step.
  const float x = monster_random_fraction() * 2.0f - 1.0f;
  const float y = monster_random_fraction() * 2.0f - 1.0f;
  return {x, y};
}

// The same with the untagged generator.
vector2d raw_direction_untagged() {
  // The 10000 values run from -1 to 0.9998; a remainder of 5000 gives exactly 0.
  const float x = (float)(kvt_rand() % 10000) / 10000.0f * 2.0f - 1.0f;
  const float y = (float)(kvt_rand() % 10000) / 10000.0f * 2.0f - 1.0f;
  return {x, y};
}

// Moves without tile collision.
void shift(unit *m, vector2d d) {
  // unwrapped_position carries the step's displacement here, not a place in the world;
  // dungeon_move_unit then applies it.
  m->unwrapped_position = d;
  dungeon_move_unit(m);
}

// A displacement of length s along the direction from the monster to a point.
vector2d towards(const unit *m, vector2d p, float s) {
  // The point must already lie on the monster's side of the seam, as near_point returns it;
  // otherwise the direction would lead the long way round. The length is always s, so a nearer
  // point can be overshot.
  vector2d d{p.x - m->position.x, p.y - m->position.y};
  monster_normalise(&d);
  return {d.x * s, d.y * s};
}

// The target's x on the monster's side of the seam.
float near_x(const unit *m, const unit *t) { return dungeon_wrap_toward(t->position.x, m->position.x); }

// One column on the monster's own side of the target, at the target's y plus dy.
vector2d near_point(const unit *m, const unit *t, float dy) {
  // With the monster at x 10, a target at 20 gives 19 and one at 5 gives 6. Equal columns count as
  // a target to the right.
  const float tx = near_x(m, t);
  return {tx >= m->position.x ? tx - 1.0f : tx + 1.0f, t->position.y + dy};
}

float squared_to(const unit *m, vector2d p) {
  const float dx = p.x - m->position.x;
  const float dy = p.y - m->position.y;
  return dx * dx + dy * dy;
}

float reach_of(const unit *t, const monster_definition_data *def) { return t->width * 0.5f + def->atk_range; }

// Out of striking distance: a vertical gap of 1 or more or a horizontal one beyond the reach.
bool out_of_reach(const unit *m, const unit *t, const monster_definition_data *def) {
  // Measured from the target itself, not from the near point. A target 2 wide with an attack range
  // of 1.5 is reached up to 2.5 columns away, but only while the vertical gap stays below 1.
  return std::fabs(t->position.y - m->position.y) >= 1.0f || std::fabs(near_x(m, t) - m->position.x) > reach_of(t, def);
}

void face(unit *m) { monster_face_target(m, whole_world_height); }

void die_quietly(unit *m) {
  // A unit already marked for deletion is left alone, so the death work is not run on it a second
  // time.
  if (m->flags & unit_flag_delete) return;
  monster_death_common(m);
  monster_delete(m);
}

// One drift step of a dodge; false when no dodge runs.
bool drift(unit *m, monster_custom_data *mcd) {
  // boss_ints[0] holds the steps left and boss_vectors[0] the direction, both set by start_dodge.
  // The last step still returns true, so seeking resumes on the step after it.
  if (mcd->boss_ints[0] <= 0) return false;
  mcd->boss_ints[0]--;
  const vector2d v = mcd->boss_vectors[0];
  shift(m, {(float)((double)v.x * drift_speed), (float)((double)v.y * drift_speed)});
  face(m);
  return true;
}

void start_dodge(monster_custom_data *mcd, int32_t base) {
  // Adds 0 to 29 steps to the base, so a base of 60 lasts 60 to 89 steps.
  mcd->boss_ints[0] = base + KVT_RAND() % 30;
  mcd->boss_vectors[0] = raw_direction();
}

// The checked monster of a mode; false (reported) when it is none or runs another mode.
bool checked(unit *m, int32_t mode, monster_custom_data **mcd, const monster_definition_data **def) {
  // The mode is read only after monster_check has passed; the same call fills in mcd and def for
  // the caller.
  return monster_check(m, mcd, def) && KVT_ASSERT(m->unit_mode == mode);
}

// The target of a seeker: none looks for one and ends the step; a stale id is reported.
unit *seek_target(unit *m, monster_custom_data *mcd, bool forget_stale) {
  // A target found here is used from the next step on, because this step returns null either way.
  if (mcd->target_id == invalid_id) {
    monster_check_for_target(m);
    return nullptr;
  }
  unit *t = target_unit(mcd);
  if (!KVT_ASSERT_TEXT(t, "target") && forget_stale) mcd->target_id = invalid_id;
  return t;
}

int32_t damage_roll(const unit *m) {
  // The subtraction is done in 64 bits so that a wide range cannot overflow. The maximum itself is
  // not rolled: 10 to 20 gives 10 to 19. A zero spread skips the remainder, which would divide by
  // zero, and yields the minimum.
  const int64_t spread = (int64_t)m->stats.max_damage - m->stats.min_damage;
  int64_t d = m->stats.min_damage;
  if (spread != 0) d += KVT_RAND() % spread;
  return d > INT32_MAX ? INT32_MAX : (int32_t)d;
}

// Bat moves: the way ahead by the surroundings report, then the step with collision; true when
// the vertical part of the step moved the bat.
bool bat_move(unit *m, monster_custom_data *mcd) {
  // Refreshes the shared monster_surroundings table, which the loop below reads, so it has to come
  // first.
  get_surroundings(m);
  bool wall = false;
  for (int32_t r = 3; r <= 5; r++) wall = wall || (monster_surroundings[r][1] & tile_code_solid);
  const float y0 = m->position.y;
  // A wall ahead cancels only the horizontal part; the vertical speed in boss_floats[0] still
  // applies, so the bat slides up or down along the wall.
  m->unwrapped_position = {wall ? 0.0f : m->forces.x * bat_step, mcd->boss_floats[0]};
  collision_result cr{};
  dungeon_box_collide_flying_unit(m, &cr, 0);
  return std::fabs(m->position.y - y0) > still;
}

// Starts with a climb even under a ceiling: the blocked move then makes monster_do_bat_seek
// reverse the speed if there is a target. The timer of 60 to 89 steps delays the first climb after
// an attack.
void bat_take_off(unit *m, monster_custom_data *mcd) {
  mcd->boss_floats[0] = bat_climb;
  m->unit_mode = monster_mode_bat_seek;
  unit_set_animation(m, &monster_anim_bat_fly);
  mcd->boss_ints[0] = 60 + KVT_RAND() % 30;
}

void wisp_burst(unit *m) {
  // Works on a copy so that clearing weapon_flags affects the missiles and not the wisp's own
  // stats.
  unit_stats stats = m->stats;
  stats.weapon_flags = 0;
  // Three quarters of the height above the unit's position, since up is negative y.
  const vector2d from{m->position.x, m->position.y - 0.75f * m->height};
  for (int32_t i = 0; i < 3; i++) {
    const vector2d d = raw_direction();
    missile_add(m, &stats, &from, &d, wisp_missile);
  }
  die_quietly(m);
}

void wisp_pulse(unit *m) {
  unit_do_aoe_damage(m->id, 5.0f, wisp_pulse_damage, 1, true);
  // The hit points are emptied before monster_die runs, and the area damage comes earlier still,
  // while the wisp is alive to deal it.
  m->stats.hit_points = 0;
  monster_die(m->id, invalid_id, false);
}
}  // namespace

void monster_do_bat_rest(unit *m) {
  monster_custom_data *mcd = nullptr;
  const monster_definition_data *def = nullptr;
  if (!checked(m, monster_mode_bat_rest, &mcd, &def)) return;
  // The tile two above is the ceiling the bat hangs from. While it stands, the bat waits out
  // idle_timer and then looks for a target each step; once it is gone, the bat takes off at once,
  // target or not.
  if (solid_at(m, ifloor(m->position.x), ifloor(m->position.y) - 2)) {
    if (mcd->idle_timer > 0) mcd->idle_timer--;
    if (mcd->idle_timer > 0) return;
    monster_check_for_target(m);
    if (mcd->target_id == invalid_id) return;
    face(m);
  } else {
    mcd->idle_timer = 0;
  }
  bat_take_off(m, mcd);
}

// Each step settles the target, moves the bat, then picks the next vertical speed from whether the
// move was blocked. boss_floats[0] is that speed and boss_ints[0] a timer that limits sinking
// without a target and holds back the climb after an attack with one.
void monster_do_bat_seek(unit *m) {
  monster_custom_data *mcd = nullptr;
  const monster_definition_data *def = nullptr;
  if (!checked(m, monster_mode_bat_seek, &mcd, &def)) return;
  unit_set_animation(m, &monster_anim_bat_fly);
  unit *t = nullptr;
  if (mcd->target_id == invalid_id) {
    monster_check_for_target(m);
    t = target_unit(mcd);
    if (t) {
      face(m);
      // A target level with the bat or above it starts a climb, a lower one a descent.
      mcd->boss_floats[0] = mcd->wand_direction.y <= 0.0f ? bat_climb : bat_sink;
    }
  } else {
    t = target_unit(mcd);
    // A target out of sight is dropped, and the rest of this step runs as if there were none.
    if (!KVT_ASSERT_TEXT(t, "target") || !monster_can_see_target(m, t)) {
      mcd->target_id = invalid_id;
      t = nullptr;
    }
  }
  const bool moved = bat_move(m, mcd);
  // A reference, so the assignments below set the speed that bat_move uses on the next step.
  float &speed = mcd->boss_floats[0];
  if (!t) {
    // Sinking without a target ends when the timer reaches zero or the floor stops the bat,
    // whichever comes first.
    if (speed >= 0.0f) {
      if (moved) {
        if (mcd->boss_ints[0] > 0 && --mcd->boss_ints[0] == 0) speed = bat_climb;
      } else {
        speed = bat_climb;
      }
    } else if (!moved) {
      const int32_t x = ifloor(m->position.x);
      const int32_t y = ifloor(m->position.y);
      // A blocked climb becomes a rest only with a free tile just above and a solid one over it,
      // the ceiling monster_do_bat_rest checks for. Elsewhere the bat turns round and sinks for 60
      // to 89 steps.
      if (!solid_at(m, x, y - 1) && solid_at(m, x, y - 2)) {
        mcd->idle_timer = 60;
        m->unit_mode = monster_mode_bat_rest;
        unit_set_animation(m, &monster_anim_bat_hang);
      } else {
        m->forces.x = -m->forces.x;
        speed = bat_sink;
        mcd->boss_ints[0] = 60 + KVT_RAND() % 30;
      }
    }
    return;
  }
  if (mcd->boss_ints[0] > 0) mcd->boss_ints[0]--;
  if (moved) {
    // The attack is attempted on every moving step, even while the timer runs; only the climb away
    // waits for the timer and for a bat that is not already climbing.
    if (monster_attempt_attack(m, mcd, t) && mcd->boss_ints[0] == 0 && speed >= 0.0f) speed = bat_climb;
  } else {
    face(m);
    // Floor or ceiling reached: reversing the speed makes the bat sweep up and down past its
    // target.
    speed = -speed;
  }
}

void monster_do_wraith_seek(unit *m) {
  monster_custom_data *mcd = nullptr;
  const monster_definition_data *def = nullptr;
  if (!checked(m, monster_mode_wraith_seek, &mcd, &def)) return;
  unit *t = seek_target(m, mcd, false);
  // The dodge runs before the leash test, so it finishes even if it carries the wraith far from
  // its target.
  if (!t || drift(m, mcd)) return;
  const vector2d p = near_point(m, t, 0.0f);
  if (squared_to(m, p) > leash) return;
  face(m);
  if (out_of_reach(m, t, def)) {
    shift(m, towards(m, p, (float)drift_speed));
  } else if (mcd->attack_timer == 0) {
    unit_set_animation(m, &monster_anim_attack);
    m->unit_mode = monster_mode_attack;
    // Loaded together with the strike but spent only by drift, so the wraith drifts off once it
    // runs this mode again.
    start_dodge(mcd, 60);
  }
}

void monster_do_wisp_seek(unit *m) {
  monster_custom_data *mcd = nullptr;
  const monster_definition_data *def = nullptr;
  if (!checked(m, monster_mode_wisp_seek, &mcd, &def)) return;
  unit *t = seek_target(m, mcd, true);
  if (!t) return;
  if (!monster_can_see_target(m, t)) {
    mcd->target_id = invalid_id;
    return;
  }
  const vector2d p = near_point(m, t, 0.0f);
  if (squared_to(m, p) > leash) return;
  face(m);
  // The wisp's place at the target is the near point itself.
  if (std::fabs(p.y - m->position.y) >= 0.25f || std::fabs(p.x - m->position.x) > t->width * 0.5f) {
    // Sets the speed first, because facing.x is read as the step length on the next line.
    monster_set_velocity(m, 0.11f);
    shift(m, towards(m, p, m->facing.x));
    return;
  }
  if (mcd->attack_timer < 1 && monster_can_see_target(m, t)) {
    monster_make_ranged_attack(m, false);
    monster_set_attack_delay(m);
  }
  // Counts steps spent at the target and is not reset when the wisp has to move again, so the 30
  // steps need not be consecutive. Classes other than 30 and 74 just go on attacking.
  if (++mcd->boss_ints[0] < wisp_burst_steps) return;
  if (m->unit_class == 30)
    wisp_burst(m);
  else if (m->unit_class == 74)
    wisp_pulse(m);
}

void mini_wisp_set_seek_target(unit *m) {
  monster_custom_data *mcd = monster_get_custom_data(m);
  if (!mcd) return;
  unit *t = target_unit(mcd);
  if (!KVT_ASSERT_TEXT(t, "target")) return;
  const float dx = monster_random_fraction() * 6.0f - 3.0f;
  const float dy = monster_random_fraction() * 6.0f - 3.0f;
  // A fixed point within 3 tiles of the target on each axis; it does not follow the target. Its x
  // may lie outside the world's columns, so the seek step wraps it before use.
  mcd->boss_vectors[1] = {t->position.x + dx, t->position.y + dy};
}

bool wisp_try_attack(unit *m) {
  monster_custom_data *mcd = nullptr;
  const monster_definition_data *def = nullptr;
  if (!monster_check(m, &mcd, &def) || mcd->target_id == invalid_id) return false;
  vector2d at = m->position;
  monster_get_target_location(m, &at);
  vector2d d{dungeon_wrap_toward(at.x, m->position.x) - m->position.x, at.y - m->position.y};
  const float sq = d.x * d.x + d.y * d.y;
  // Compares squares, so the root is taken only for a target in range.
  if (sq >= def->atk_range * def->atk_range || mcd->attack_timer != 0) return false;
  // Taken before d is normalised, since the ray needs the true distance: tiles behind the target
  // must not block the shot.
  const float length = std::sqrt(sq);
  monster_normalise(&d);
  collision_result cr{};
  dungeon_fast_ray_collide(m->world_id, &m->position, &d, length, &cr);
  if (cr.result & colresult_hit) return false;
  monster_make_ranged_attack(m, true);
  monster_set_attack_delay(m);
  return true;
}

// Alternates between flying to the point in boss_vectors[1] and a half-speed dodge. An attack or
// arrival starts the dodge, and its end picks a new point near the target's current position.
void monster_do_mini_wisp_seek(unit *m) {
  monster_custom_data *mcd = nullptr;
  const monster_definition_data *def = nullptr;
  if (!checked(m, monster_mode_mini_wisp_seek, &mcd, &def)) return;
  if (mcd->target_id == invalid_id) {
    monster_check_for_target(m);
    // Unlike seek_target, a target found here is used in the same step.
    if (mcd->target_id == invalid_id) return;
  }
  unit *t = target_unit(mcd);
  if (!KVT_ASSERT_TEXT(t, "target")) {
    mcd->target_id = invalid_id;
    return;
  }
  if (mcd->boss_ints[0] > 0) {
    const vector2d v = mcd->boss_vectors[0];
    shift(m, {(float)((double)v.x * mini_drift_speed), (float)((double)v.y * mini_drift_speed)});
    face(m);
    // On the dodge's last step a new point is chosen, and class 75 also gets an extra chance to
    // shoot.
    if (--mcd->boss_ints[0] > 0) return;
    mini_wisp_set_seek_target(m);
    if (m->unit_class == 75) wisp_try_attack(m);
    return;
  }
  vector2d p = mcd->boss_vectors[1];
  // Repeated each step because the wisp itself may have crossed the seam since the point was
  // chosen.
  p.x = dungeon_wrap_toward(p.x, m->position.x);
  if (squared_to(m, p) > leash) {
    mini_wisp_set_seek_target(m);
    return;
  }
  face(m);
  const bool attacked = wisp_try_attack(m);
  if (!attacked) shift(m, towards(m, p, (float)drift_speed));
  // 0.25 is a squared distance, so arrival means within half a tile; the dodge then lasts 30 to 59
  // steps.
  if (attacked || squared_to(m, p) < 0.25f) start_dodge(mcd, 30);
}

void monster_do_halloween_fly(unit *m) {
  monster_custom_data *mcd = nullptr;
  const monster_definition_data *def = nullptr;
  if (!checked(m, monster_mode_halloween, &mcd, &def)) return;
  monster_set_velocity(m, 0.11f);
  monster_fly_forward(m);
  // The value before the decrement decides: 1 is the last step, while 0 means no countdown and the
  // flier stays. The guard also keeps the unsigned counter from wrapping below zero.
  const uint32_t life = mcd->boss_dwords[0];
  if (life > 0) mcd->boss_dwords[0]--;
  if (life == 1) {
    die_quietly(m);
    ui_message_add_id(halloween_gone_string, colour_red, 2);
    return;
  }
  const uint32_t turn = mcd->boss_dwords[1];
  if (turn > 0) mcd->boss_dwords[1]--;
  if (turn != 1) return;
  m->forces.x = -m->forces.x;
  // The next turn comes after 120 to 299 steps; a counter that starts at 0 never turns the flier.
  mcd->boss_dwords[1] = 120u + (uint32_t)(KVT_RAND() % 180);
}

void monster_do_holiday(unit *m) {
  monster_custom_data *mcd = nullptr;
  const monster_definition_data *def = nullptr;
  if (!checked(m, monster_mode_holiday, &mcd, &def)) return;
  unit *t = seek_target(m, mcd, false);
  if (!t) return;
  // Placed before the dodge and the leash test, so the pulse goes off every 60 ticks while there
  // is a target, however far away. It is the only damage dealt here; reaching the target just
  // starts a dodge.
  if (game_tick_count % 60 == 0) unit_do_aoe_damage(m->id, 12.0f, damage_roll(m), 3, true);
  if (drift(m, mcd)) return;
  const vector2d p = near_point(m, t, 0.0f);
  if (squared_to(m, p) > leash) return;
  face(m);
  if (out_of_reach(m, t, def))
    shift(m, towards(m, p, (float)drift_speed));
  else
    start_dodge(mcd, 30);
}

void monster_do_dungeon_fly_seek(unit *m) {
  monster_custom_data *mcd = nullptr;
  const monster_definition_data *def = nullptr;
  if (!checked(m, monster_mode_dungeon_fly_seek, &mcd, &def)) return;
  auto give_up = [&] {
    mcd->target_id = invalid_id;
    // Hands the flier back to the mode stored in wander_mode, so this mode ends here.
    m->unit_mode = mcd->wander_mode;
  };
  unit *t = target_unit(mcd);
  if (!t) {
    give_up();
    return;
  }
  // Aims two tiles above the target's y; the leash is measured to this point, the attack range
  // below to the target itself.
  const vector2d p = near_point(m, t, -2.0f);
  const float sq = squared_to(m, p);
  if (sq > dungeon_leash) {
    give_up();
    return;
  }
  const float tdx = near_x(m, t) - m->position.x;
  const float tdy = t->position.y - m->position.y;
  const float reach = reach_of(t, def);
  if (mcd->attack_timer == 0 && tdx * tdx + tdy * tdy <= reach * reach && monster_can_see_target(m, t)) {
    face(m);
    monster_make_ranged_attack(m, true);
    monster_set_attack_delay(m);
    return;
  }
  const float dx = p.x - m->position.x;
  const bool close = std::fabs(dx) <= 1.0f || sq <= 1.0f;
  if (!close) {
    m->forces.x = dx < 0.0f ? -1.0f : 1.0f;
    m->facing.x = 0.11f;
    // A successful forward move ends the step; a blocked one falls through to the height
    // correction, which may find a way round.
    if (necro_pet_fly_forward(m, p.y - m->position.y)) return;
  }
  const float below = p.y - m->position.y;
  // Holds the flier 1 to 2 tiles above the aim point, thus 3 to 4 above the target: with the
  // target at y 100 the aim is 98 and the flier rests between 96 and 97.
  if (below < 1.0f || below > 2.0f) {
    const float y0 = m->position.y;
    m->unwrapped_position = {0.0f, below < 1.0f ? -0.06f : 0.06f};
    collision_result cr{};
    dungeon_box_collide_flying_unit(m, &cr, 0);
    if (std::fabs(m->position.y - y0) > still) return;
  }
  // Reached only when no move was made, so a target out of sight is given up once the flier is
  // above or below it and has nowhere better to go.
  if (close && !monster_can_see_target(m, t)) give_up();
}

void monster_do_badlands_eye(unit *m) {
  monster_custom_data *mcd = nullptr;
  const monster_definition_data *def = nullptr;
  if (!checked(m, monster_mode_badlands_eye, &mcd, &def)) return;
  if (mcd->target_id == invalid_id) {
    monster_fly_forward(m);
    monster_check_for_target(m);
    if (mcd->target_id == invalid_id) return;
  }
  unit *t = target_unit(mcd);
  if (!KVT_ASSERT_TEXT(t, "target")) return;
  // Tests the value before the decrement, so 0 or 1 digs now and a reset to 7 digs again on the
  // seventh step. It comes before the leash test, so digging goes on even with a distant target.
  if (mcd->boss_ints[0]-- <= 1) {
    const int32_t ahead = ifloor(m->position.x) + (m->forces.x < 0.0f ? -1 : 1);
    dungeon_aoe_dig(m->world_id, column(ahead), ifloor(m->position.y) - 1, &m->stats, 0, 0);
    mcd->boss_ints[0] = 7 + KVT_RAND() % 10;
  }
  const vector2d p = near_point(m, t, 0.0f);
  if (squared_to(m, p) > leash) return;
  face(m);
  const double dx = (double)p.x - (double)m->position.x;
  const double dy = (double)p.y - (double)m->position.y;
  const double distance = std::sqrt(dx * dx + dy * dy);
  // The distance runs to the near point, one column short of the target. Within reach but unable
  // to shoot, the eye still closes in until it is 2 tiles away.
  if (distance < (double)reach_of(t, def) && mcd->attack_timer < 1 && monster_can_see_target(m, t)) {
    monster_make_ranged_attack(m, false);
    monster_set_attack_delay(m);
  } else if (distance > 2.0) {
    monster_set_velocity(m, 0.11f);
    m->unwrapped_position = towards(m, p, m->facing.x);
    collision_result cr{};
    // Moves with tile collision, so the digging above is what opens its way through solid ground.
    dungeon_box_collide_flying_unit(m, &cr, 0);
  }
}

void monster_do_revenant(unit *m) {
  monster_custom_data *mcd = nullptr;
  const monster_definition_data *def = nullptr;
  if (!checked(m, monster_mode_revenant, &mcd, &def)) return;
  unit *t = seek_target(m, mcd, false);
  if (!t) return;
  // The wind-up set to 40 below is counted before anything else, so the revenant stands still
  // until the fortieth step after it.
  if (mcd->boss_ints[1] > 0) {
    if (--mcd->boss_ints[1] > 0) return;
    if (mcd->attack_timer == 0) {
      // Uses the target's place at the moment of the blow, half its height above its position, so
      // moving away during the wind-up does not avoid it.
      const vector2d centre{near_x(m, t), t->position.y - t->height * 0.5f};
      unit_do_aoe_damage_at_location(m, &centre, 2.0f, damage_roll(m), 2, true);
      effect_fire_in_radius(m->world_id, column(ifloor(centre.x)), ifloor(centre.y), 2);
      monster_set_attack_delay(m);
    }
    // The drift follows even if attack_timer held back the blow. These are the fields drift reads,
    // filled from the untagged generator instead of through start_dodge.
    mcd->boss_ints[0] = 30 + kvt_rand() % 30;
    mcd->boss_vectors[0] = raw_direction_untagged();
    unit_set_animation(m, &monster_anim_move);
    return;
  }
  if (drift(m, mcd)) return;
  const vector2d p = near_point(m, t, 0.0f);
  if (squared_to(m, p) > leash) return;
  face(m);
  if (out_of_reach(m, t, def)) {
    shift(m, towards(m, p, (float)drift_speed));
    return;
  }
  mcd->boss_ints[1] = 40;
  unit_set_animation(m, &monster_anim_windup);
}
