// The beholder boss: a flying eye that floats round its room (back and forth on the easiest
// difficulty, bouncing in straight lines above it) and fights with an aimed shot, a ring of
// missiles and a beam it charges before firing. The charge needs full speed, which it builds up
// through wall contacts.
#include "monsters/g_bosses_beholder.h"

#include <cmath>

#include "core/ec_assert.h"
#include "core/ec_config.h"
#include "core/ec_random.h"
#include "core/ec_trig.h"
#include "monsters/g_monsters_ai.h"
#include "monsters/g_monsters_create.h"
#include "monsters/g_monsters_hit.h"
#include "monsters/monster_defs.h"
#include "monsters/monsters_local.h"
#include "player/g_player.h"
#include "sound/ec_fmod.h"
#include "units/g_collision.h"
#include "units/g_game_globals.h"
#include "units/g_missiles.h"
#include "vfx/g_effects.h"
#include "vfx/g_emitters.h"

namespace {
// Cap on boss_floats[0], which a beam resets to 0. Both moves add 0.1 to that value, so the boss
// covers 0.1 per step after a beam and 0.4 at the cap.
constexpr float max_speed = 0.3f;
// A sixteenth of a full turn, so the 16 missiles of attack_aoe close the circle; beam_turn is an
// eighth, for the eight beams above the easiest difficulty.
constexpr float ring_step = 0.39269906f;
constexpr float beam_turn = 0.78539813f;
constexpr int32_t missile_beam = 28;
constexpr int32_t missile_ring = 29;
constexpr int32_t missile_aimed = 30;
constexpr int32_t emitter_charge = 21;

bool hard() { return game_globals.difficulty != 0; }

monster_custom_data *beholder(unit *m) {
  monster_custom_data *mcd = nullptr;
  if (!monster_check(m, &mcd, nullptr)) return nullptr;
  if (!KVT_ASSERT_TEXT(m->unit_class == monster_type_beholder_boss,
                       "monster->unit_class == monster_type_beholder_boss"))
    return nullptr;
  return mcd;
}

bool is_boss(const monster_custom_data *mcd) {
  return KVT_ASSERT_TEXT(monster_is_boss_record(mcd), "mcd->flags & monster_flags_boss");
}

// The step goes in through unwrapped_position, which holds a displacement here and not a place. A
// result of 0 means the move met nothing.
uint32_t collide(unit *m, vector2d step) {
  m->unwrapped_position = step;
  collision_result cr{};
  dungeon_box_collide_unit(m, &cr, 0);
  return cr.result;
}

void play_attack_sound(const unit *m) {
  const int32_t s = monster_definitions[m->unit_class].attack_sound;
  if (s >= 0) channel_play_at_position((uint32_t)s, (int32_t)m->world_id, m->position.x, m->position.y);
}

void do_normal_move(unit *m, monster_custom_data *mcd) {
  monster_face_target(m, 1952.0f);
  float &speed = mcd->boss_floats[0];
  const float dx = mcd->boss_ints[0] == 0 ? speed + 0.1f : -(speed + 0.1f);
  mcd->bob_angle += 0.1f;
  if (mcd->bob_angle >= two_pi) mcd->bob_angle -= two_pi;
  // Any contact turns the drift round, and it adds 0.05 to the speed: six contacts take it from 0
  // to the cap that the beam charge requires.
  if (collide(m, {dx, (float)kvt_sin(mcd->bob_angle) * 0.1f}) == 0) return;
  mcd->boss_ints[0] = mcd->boss_ints[0] == 0 ? 1 : 0;
  speed = std::fmin(speed + 0.05f, max_speed);
}

void do_nightmare_move(unit *m, monster_custom_data *mcd) {
  float &speed = mcd->boss_floats[0];
  vector2d &dir = mcd->boss_vectors[2];
  const uint32_t hit = collide(m, {dir.x * (speed + 0.1f), dir.y * (speed + 0.1f)});
  if (hit == 0) return;
  if (hit == 1)
    dir.x = -dir.x;
  else
    dir.y = -dir.y;
  // Bounces add twice as much as on the easiest difficulty, so three contacts from 0 reach full
  // speed.
  speed = std::fmin(speed + 0.1f, max_speed);
}

void new_direction(monster_custom_data *mcd) {
  vector2d d;
  d.x = monster_random_fraction() * 2.0f - 1.0f;
  d.y = monster_random_fraction() * 2.0f - 1.0f;
  monster_normalise(&d);
  mcd->boss_vectors[2] = d;
}

void shorter_delay_above_easiest(monster_custom_data *mcd) {
  if (hard()) mcd->attack_timer /= 2;
}

void attack_aoe(unit *m, monster_custom_data *mcd) {
  play_attack_sound(m);
  m->stats.attack_power = 0;
  vector2d from{}, dir{};
  float angle = 0.0f;
  monster_get_end_of_wand(m, &from, &dir, &angle);
  for (int32_t i = 0; i < 16; i++) {
    const float a = (float)i * ring_step;
    const vector2d d{(float)kvt_sin(a), (float)kvt_cos(a)};
    missile_add(m, &m->stats, &from, &d, missile_ring);
  }
  m->stats.rate_modifier = KVT_RAND() % 20 - 10;
  monster_set_attack_delay(m);
  // Halves what the timer holds now, so it has to follow monster_set_attack_delay.
  shorter_delay_above_easiest(mcd);
}

// Freezes the beam's origin and direction in the record now; beholder_attack_beam fires along them
// when the countdown ends, wherever the target has gone since. boss_bools[0] stops the movement,
// so the stored origin still fits the boss.
void start_charge(unit *m, monster_custom_data *mcd) {
  monster_get_end_of_wand(m, &mcd->boss_vectors[0], &mcd->boss_vectors[1], &mcd->boss_floats[1]);
  mcd->boss_bools[0] = 1;
  mcd->boss_ints[1] = hard() ? 60 : 120;
  emitter_create(m->id, emitter_charge, vector2d{0.0f, -m->height * 0.5f}, 120);
}
}  // namespace

void beholder_attack_direct(unit *m) {
  monster_custom_data *mcd = beholder(m);
  if (!mcd || !is_boss(mcd)) return;
  play_attack_sound(m);
  vector2d from{}, dir{};
  float angle = 0.0f;
  monster_get_end_of_wand(m, &from, &dir, &angle);
  m->stats.attack_power = 40;
  vector2d at{};
  monster_get_target_location(m, &at);
  // The horizontal distance is taken the short way round the world, so a target just across the
  // wrap is not shot at from the long side.
  vector2d d{dungeon_wrap_toward(at.x, from.x) - from.x, at.y - from.y};
  monster_normalise(&d);
  missile_add(m, &m->stats, &from, &d, missile_aimed);
  m->stats.rate_modifier = KVT_RAND() % 20 - 10;
  monster_set_attack_delay(m);
  shorter_delay_above_easiest(mcd);
  if (config.screen_shake && m->world_id == player_get_world_id()) screen_shake(0.5f, 15, 0.033333335f);
}

bool beholder_attack_beam(unit *m) {
  monster_custom_data *mcd = beholder(m);
  if (!mcd || !is_boss(mcd)) return false;
  play_attack_sound(m);
  // The same 62 or 125 steps that beholder_fly puts in boss_ints[2], so the boss hangs still for
  // as long as its beam lasts. Change both together.
  const int32_t length = hard() ? 62 : 125;
  m->stats.attack_power = 100;
  const int32_t beams = hard() ? 8 : 1;
  const vector2d base = mcd->boss_vectors[1];
  for (int32_t i = 0; i < beams; i++) {
    const float a = (float)i * beam_turn;
    const float c = (float)kvt_cos(a), s = (float)kvt_sin(a);
    // Turns the stored direction by a. The first beam has angle 0 and keeps the charged direction;
    // with a base of (1, 0) the third, at a quarter turn, points to (0, 1).
    const vector2d d{base.x * c - base.y * s, base.x * s + base.y * c};
    missile_beam_set_length(missile_add(m, &m->stats, &mcd->boss_vectors[0], &d, missile_beam), length);
  }
  m->stats.rate_modifier = 0;
  mcd->attack_timer = mcd->attack_rate > 2 ? mcd->attack_rate : 2;
  screen_shake(m->world_id, 0.5f, length);
  return true;
}

void beholder_do_normal_move(unit *m) {
  if (monster_custom_data *mcd = beholder(m)) do_normal_move(m, mcd);
}

void beholder_fly(unit *m) {
  monster_custom_data *mcd = beholder(m);
  if (!mcd || !boss_check_and_find_target(m)) return;
  if (!mcd->boss_bools[0]) {
    if (hard())
      do_nightmare_move(m, mcd);
    else
      beholder_do_normal_move(m);
  }
  // Charge countdown. A charge of 60 returns on 59 steps and fires on the 60th; then boss_ints[2]
  // holds the boss still until it runs out, which clears the speed and lets it move again. A beam
  // that fails ends the hold at once.
  if (mcd->boss_ints[1] > 0) {
    if (--mcd->boss_ints[1] > 0) return;
    if (beholder_attack_beam(m)) {
      mcd->boss_ints[2] = hard() ? 62 : 125;
    } else {
      mcd->boss_floats[0] = 0.0f;
      mcd->boss_bools[0] = 0;
    }
    if (hard()) new_direction(mcd);
    return;
  }
  if (mcd->boss_ints[2] > 0) {
    if (--mcd->boss_ints[2] == 0) {
      mcd->boss_floats[0] = 0.0f;
      mcd->boss_bools[0] = 0;
    }
    return;
  }
  // This flag test reports nothing, so a beholder without the boss flag keeps moving and starts no
  // attack, and the reporting check inside the attacks is not reached.
  if (!monster_is_boss_record(mcd) || mcd->attack_timer != 0 || !boss_check_target_in_range(m)) return;
  // At full speed the odds are 50% charge, 20% aimed shot and 30% ring; below it they are 40%
  // aimed shot and 60% ring.
  if (mcd->boss_floats[0] >= max_speed && KVT_RAND() % 100 < 50)
    start_charge(m, mcd);
  else if (KVT_RAND() % 100 < 40)
    beholder_attack_direct(m);
  else
    attack_aoe(m, mcd);
}
