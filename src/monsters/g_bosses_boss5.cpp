// Boss5 with its orbiting eyes and the beam pod it throws, the badlands minibosses with the hearts
// they guard, and the badlands boss that rises, runs its attack runs and falls in its room.
#include <cmath>

#include "core/ec_assert.h"
#include "core/ec_config.h"
#include "core/ec_random.h"
#include "core/ec_trig.h"
#include "core/gdi_main.h"
#include "generated/kvt_ids.h"
#include "items/item_defs.h"
#include "monsters/g_bosses.h"
#include "monsters/g_monsters.h"
#include "monsters/g_monsters_ai.h"
#include "monsters/g_monsters_ai_ranged.h"
#include "monsters/g_monsters_boss.h"
#include "monsters/g_monsters_create.h"
#include "monsters/g_monsters_death.h"
#include "monsters/g_monsters_hit.h"
#include "monsters/g_monsters_move.h"
#include "monsters/g_monsters_stats.h"
#include "monsters/g_monsters_walkers.h"
#include "monsters/monster_defs.h"
#include "monsters/monsters_local.h"
#include "sound/ec_fmod.h"
#include "units/g_buffdebuff.h"
#include "units/g_client.h"
#include "units/g_collision.h"
#include "units/g_damage.h"
#include "units/g_game_globals.h"
#include "units/g_missiles.h"
#include "vfx/g_effects.h"
#include "vfx/g_particles.h"
#include "world/g_dungeon.h"
#include "world/g_dungeon_rooms.h"

namespace {
constexpr int32_t max_boss5_eyes = 16;          // a chain longer than this is broken
constexpr int32_t max_attack_point_draws = 64;  // a boss5 home all of solid tiles keeps the last draw
constexpr int32_t max_volley_draws = 4096;      // a miniboss walled in by solid tiles ends its volley
constexpr float orbit_radius = 5.5f;
constexpr uint32_t beam_colour = 0xFFF49611u;
constexpr int32_t buff_heart_a = 188;
constexpr int32_t buff_heart_b = 189;

// The badlands boss's beam points from its position and shooting points from its centre.
// clang-format off
constexpr vector2d beam_points[4]  = {{-3.5f, -7.5f}, {-2.15f, -8.5f}, {2.15f, -8.5f}, {3.5f, -7.5f}};
constexpr vector2d shoot_points[4] = {{-3.8f, -1.2f}, {-2.1f, 0.25f}, {2.1f, 0.25f}, {3.8f, -1.2f}};
// clang-format on

// The badlands boss's states (boss_ints[4]).
constexpr int32_t state_rise = 0;
constexpr int32_t state_run_right = 1;
constexpr int32_t state_run_left = 2;
constexpr int32_t state_fall = 3;
constexpr int32_t state_landed = 4;

monster_custom_data *checked(unit *m, std::initializer_list<int32_t> classes) {
  monster_custom_data *mcd = nullptr;
  if (!monster_check(m, &mcd, nullptr)) return nullptr;
  if (!KVT_ASSERT_TEXT(class_in(m->unit_class, classes), "monster->unit_class")) return nullptr;
  return mcd;
}

vector2d centre_of(const unit *u) { return {u->position.x, u->position.y - u->height * 0.5f}; }

// The unset id is ruled out before the mask is applied. The result can be null, so callers test
// it.
unit *target_unit(const monster_custom_data *mcd) {
  return mcd->target_id == invalid_id ? nullptr : unit_from_id(mcd->target_id & unit_id_mask);
}

// The four digs around the boss's tile, two tiles out.
void four_digs(unit *m) {
  const int32_t c = boss_column(m->position.x), r = (int32_t)std::floor(m->position.y);
  boss_dig_at(m->world_id, c + 2, r);
  boss_dig_at(m->world_id, c - 2, r);
  boss_dig_at(m->world_id, c, r - 2);
  boss_dig_at(m->world_id, c, r + 2);
}

// Moves with collision and returns what was met, 0 for nothing. The step is a displacement passed
// in unwrapped_position.
uint32_t collide_move(unit *m, vector2d step) {
  m->unwrapped_position = step;
  collision_result cr{};
  dungeon_box_collide_unit(m, &cr, 0);
  return cr.result;
}

// Returns no collision result, so the badlands boss's states decide beforehand, from its row, its
// column or a box test, whether the step may be taken.
void straight_move(unit *m, vector2d step) {
  m->unwrapped_position = step;
  dungeon_move_unit(m);
}

unit *current_player_unit() {
  if (!game_globals.client || game_globals.client->player_id == invalid_id) return nullptr;
  return unit_from_id(game_globals.client->player_id & unit_id_mask);
}

// boss_dwords[4] holds the room's index. A room without bounds is reported and comes back null,
// and the callers then skip the movement that depends on it.
const ibox *boss_room(const monster_custom_data *mcd) {
  const ibox *room = dungeon_get_room_bounds(mcd->boss_dwords[4]);
  KVT_ASSERT_TEXT(room, "room_bounds");
  return room;
}
}  // namespace

// ---- area damage and digs -----------------------------------------------------------------------

void monster_boss5_dig(unit *boss) {
  monster_custom_data *mcd = checked(boss, {monster_type_boss5});
  // The value is compared before it is lowered: a counter of 15 returns on 14 calls and strikes on
  // the 15th. A counter of 1 or less strikes at once.
  if (!mcd || mcd->boss_ints[5]-- > 1) return;
  four_digs(boss);
  unit_do_aoe_damage(boss->id, 2.0f, boss_damage_roll(boss) / 6, boss->stats.damage_type, true);
  mcd->boss_ints[5] = 15;
}

// Takes a monster of whatever class, but it owns boss_ints[6] of that record as its countdown, so
// the class must not use that slot for something else. It strikes on every fifth call, with a
// quarter of a damage roll in whole numbers: a roll of 30 gives 7.
void boss_do_pbaoe_damage_and_dig(unit *boss, float radius) {
  monster_custom_data *mcd = nullptr;
  if (!monster_check(boss, &mcd, nullptr) || mcd->boss_ints[6]-- > 1) return;
  four_digs(boss);
  const vector2d at = centre_of(boss);
  unit_do_aoe_damage_at_location(boss, &at, radius, boss_damage_roll(boss) / 4, boss->stats.damage_type, true);
  mcd->boss_ints[6] = 5;
}

// ---- boss5 ------------------------------------------------------------------------------------------

namespace {
// The wander of a boss5 without its pod out, and its ranged strike at a point round its home.
void boss5_wander_and_strike(unit *boss, monster_custom_data *mcd) {
  vector2d &dir = mcd->boss_vectors[1];
  const uint32_t hit = collide_move(boss, {dir.x * 0.25f, dir.y * 0.25f});
  // One kind of contact reverses the horizontal part and the others the vertical part. Without
  // contact, a boss one or more rows above its home row is sent down again (y grows downwards):
  // with home at y 100.4, a boss in row 99 or higher up gets dir.y = 1.
  if (hit == colresult_hit)
    dir.x = -dir.x;
  else if (hit != 0)
    dir.y = -dir.y;
  else if (std::floor(mcd->boss_vectors[3].y) - 1.0f >= std::floor(boss->position.y))
    dir.y = 1.0f;
  if (mcd->target_id == invalid_id) monster_find_target(boss);
  unit *t = target_unit(mcd);
  if (!t) return;
  const vector2d home = mcd->boss_vectors[3];
  vector2d &point = mcd->boss_vectors[2];
  for (int32_t n = 0; n < max_attack_point_draws; n++) {
    // The point lies within 26 columns and 9 rows of home and is written straight into the record,
    // so it is in place before monster_attempt_attack runs.
    point.x = home.x + monster_random_fraction() * 52.0f - 26.0f;
    point.y = home.y + monster_random_fraction() * 18.0f - 9.0f;
    if (!dungeon_location_is_solid(boss->world_id, boss_column(point.x), (int32_t)std::floor(point.y))) break;
  }
  boss->stats.weapon_flags = 128;
  monster_attempt_attack(boss, mcd, t);
}

// Moves the eyes round the boss; false when the chain names no eye. *alive: an eye is not away.
bool boss5_move_eyes(unit *boss, monster_custom_data *mcd, bool *alive) {
  uint32_t id = mcd->boss_dwords[0];
  for (int32_t n = 0; id != invalid_id && n < max_boss5_eyes; n++) {
    monster_custom_data *ecd = nullptr;
    unit *eye = boss_part(id, monster_type_boss5_eye, "eye", &ecd);
    if (!eye) return false;
    // boss_vectors[1] is the eye's drift from its place on the circle and boss_vectors[0] the
    // change per step; when the countdown passes 1, boss5eye_wiggle_dest is called.
    ecd->boss_vectors[1].x += ecd->boss_vectors[0].x;
    ecd->boss_vectors[1].y += ecd->boss_vectors[0].y;
    if (ecd->boss_ints[0]-- == 1) boss5eye_wiggle_dest(eye);
    const float t = ecd->boss_floats[0];
    // The circle's middle is half a tile below the boss's centre, and angle 0 is straight below
    // it. A boss at y 50 with height 8 has the middle at 46.5, so an eye at angle 0 without drift
    // sits at 52. An eye that is away is still carried along, so it returns in its place.
    boss_move_part_to(
        eye, {boss->position.x + orbit_radius * kvt_sinf(t) + ecd->boss_vectors[1].x,
              boss->position.y - 0.5f * boss->height + 0.5f + orbit_radius * kvt_cosf(t) + ecd->boss_vectors[1].y});
    if (ecd->boss_ints[1] == 0) *alive = true;
    id = ecd->boss_dwords[0];
  }
  return true;
}

// The pod's flight beside the boss, its shots between the first and second bounce and its end back
// at the boss; false when the pod id names no pod.
bool boss5_fly_pod(unit *boss, monster_custom_data *mcd) {
  if (mcd->boss_dwords[1] == invalid_id) return true;
  monster_custom_data *pcd = nullptr;
  unit *pod = boss_part(mcd->boss_dwords[1], monster_type_boss5_pod, "pod", &pcd);
  if (!pod) return false;
  pcd->boss_vectors[1].x += mcd->boss_floats[1] * mcd->boss_floats[0];
  // The pod is steered to an offset from the boss, not moved freely, so it follows the boss's own
  // movement as well.
  const vector2d want{boss->position.x + pcd->boss_vectors[1].x,
                      boss->position.y - 0.5f * boss->height + 1.0f + pcd->boss_vectors[1].y};
  const float before = pod->position.x;
  const float step = dungeon_wrap_toward(want.x, before) - before;
  if (collide_move(pod, {step, want.y - pod->position.y}) != 0) {
    mcd->boss_ints[4]++;
    mcd->boss_floats[1] = mcd->boss_ints[4] == 1 ? 0.1f : 0.25f;
    mcd->boss_floats[0] = -mcd->boss_floats[0];
    // The offset gives back what the wall kept the pod from moving.
    const float moved = dungeon_wrap_toward(pod->position.x, before) - before;
    // Without this the offset would run on into the wall, and the pod would hang there until the
    // offset had come back. With a step of 0.25 of which 0.1 was possible, 0.15 is taken off
    // again.
    pcd->boss_vectors[1].x -= step - moved;
  }
  if (mcd->boss_ints[4] == 1 && pcd->attack_timer == 0) {
    if (mcd->target_id == invalid_id) monster_find_target(boss);
    // The pod looks for no target of its own; it takes the boss's before the range test.
    pcd->target_id = mcd->target_id;
    if (boss_check_target_in_range(pod)) {
      monster_make_ranged_attack(pod, true);
      monster_set_attack_delay(pod);
    }
  }
  if (mcd->boss_ints[4] == 2 &&
      std::fabs(dungeon_wrap_toward(pod->position.x, boss->position.x) - boss->position.x) <= 1.0f) {
    // A pod already marked for deletion must not go through its death twice. The boss's record is
    // cleared either way, because the unset id is what lets the next launch countdown run.
    if (!(pod->flags & unit_flag_delete)) {
      monster_death_common(pod);
      monster_delete(pod);
    }
    mcd->boss_bools[0] = 0;
    mcd->boss_dwords[1] = invalid_id;
    // The next pod comes after 720 to 1079 steps.
    mcd->boss_ints[3] = 720 + KVT_RAND() % 360;
  }
  return true;
}

void boss5_launch_pod(unit *boss, monster_custom_data *mcd) {
  // The order of the two tests matters: the countdown is lowered only while no pod is out.
  if (mcd->boss_dwords[1] != invalid_id || mcd->boss_ints[3]-- > 1) return;
  if (!boss_check_target_in_range(boss)) {
    // With no target in range the counter goes back to 1, so the launch is tried again on the next
    // step without a new wait.
    mcd->boss_ints[3] = 1;
    return;
  }
  mcd->boss_bools[0] = 1;
  // The same point that boss5_fly_pod measures the pod's offset from, so the two have to be
  // changed together.
  const vector2d at{boss->position.x, boss->position.y - 0.5f * boss->height + 1.0f};
  const uint32_t id = monster_create(monster_type_boss5_pod, boss->world_id, &at, -1, boss->level);
  if (!KVT_ASSERT_TEXT(id != invalid_id, "pod_id != invalid_id")) return;
  monster_custom_data *pcd = nullptr;
  unit *pod = boss_part(id, monster_type_boss5_pod, "pod", &pcd);
  if (!pod) return;
  pcd->attack_timer = 1;
  pcd->boss_dwords[0] = boss->id;
  mcd->boss_dwords[1] = pod->id;
  // An even chance of setting out to the left or the right.
  mcd->boss_floats[0] = KVT_RAND() % 100 < 50 ? -1.0f : 1.0f;
  mcd->boss_floats[1] = 0.25f;
  mcd->boss_ints[4] = 0;
}
}  // namespace

// The order counts. The wander moves the boss first, so that the eyes and the pod are placed round
// its new position, and the shield is then worked out from what they reported. The launch comes
// last, so a new pod stops the wander and raises the shield from the next step on.
void monster_do_boss5(unit *boss) {
  monster_custom_data *mcd = checked(boss, {monster_type_boss5});
  if (!mcd || !boss_check_and_find_target(boss)) return;
  monster_boss5_dig(boss);
  if (mcd->boss_ints[2]-- <= 1) {
    mcd->boss_vectors[1] = monster_random_direction();
    mcd->boss_ints[2] = 120 + KVT_RAND() % 180;
  }
  boss->forces = {1.0f, 0.0f};
  if (!mcd->boss_bools[0]) boss5_wander_and_strike(boss, mcd);
  bool eye_alive = false;
  if (!boss5_move_eyes(boss, mcd, &eye_alive)) return;
  if (!boss5_fly_pod(boss, mcd)) return;
  mcd->boss_vectors[4] = centre_of(boss);
  // The boss can be hurt only when every eye in its chain is away and no pod is out.
  const bool shielded = eye_alive || mcd->boss_bools[0];
  boss_set_invulnerable(boss, shielded, false);
  // Reads the bit just set and the centre stored in boss_vectors[4], so both have to be written
  // before this call.
  monster_set_invulnerable_particle(boss, 4, 8.0f, 0, 0.25f);
  if (const unit *t = target_unit(mcd)) {
    vector2d d{dungeon_wrap_toward(t->position.x, boss->position.x) - boss->position.x,
               t->position.y - 0.5f * t->height - (boss->position.y - 0.5f * boss->height)};
    monster_normalise(&d);
    // Flattens the aim after normalising, so the stored vector is then shorter than 1: (0.6, 0.8)
    // becomes (0.6, 0.4).
    if (shielded) d.y *= 0.5f;
    mcd->boss_vectors[0] = d;
  }
  if (mcd->boss_ints[1] <= 0) {
    // boss_ints[0] climbs from 1 to 10 over ten steps and falls back to 0 on the eleventh, which
    // draws a pause of 300 to 599 steps before the next climb.
    if (++mcd->boss_ints[0] > 10) {
      mcd->boss_ints[0] = 0;
      mcd->boss_ints[1] = 300 + KVT_RAND() % 300;
    }
  } else {
    mcd->boss_ints[1]--;
  }
  boss5_launch_pod(boss, mcd);
}

void monster_do_boss5_eye(unit *eye) {
  monster_custom_data *ecd = checked(eye, {monster_type_boss5_eye, monster_type_boss5_pod});
  if (!ecd) return;
  // Steps left until the eye is back; boss5_move_eyes reads the same field, and an eye at 0
  // shields the boss. The step that ends the wait makes the eye selectable and solid again with
  // full hit points, but it does not shoot yet.
  int32_t &away = ecd->boss_ints[1];
  if (away != 0) {
    // A negative countdown (a damaged record) brings the eye back at once.
    if (away > 0 && --away > 0) return;
    away = 0;
    ecd->flags &= ~monster_flags_unselectable;
    eye->collision_shape = unit_collision_shape_rectangle;
    eye->stats.hit_points = ecd->max_hit_points;
    return;
  }
  // A pod shares the countdown above and stops here, since its shots are made by boss5_fly_pod.
  if (eye->unit_class != monster_type_boss5_eye) return;
  if (ecd->target_id == invalid_id) monster_find_target(eye);
  if (ecd->target_id == invalid_id || ecd->attack_timer != 0) return;
  // Eyes are moved without collision and can pass through rock; one whose centre is in a solid
  // tile holds its fire.
  if (dungeon_location_is_solid(eye->world_id, boss_column(eye->position.x),
                                (int32_t)std::floor(eye->position.y - 0.5f * eye->height)))
    return;
  if (!boss_check_target_in_range(eye)) return;
  monster_make_ranged_attack(eye, true);
  monster_set_attack_delay(eye);
}

void boss_mode_boss5(unit *m, monster_custom_data *, const monster_definition_data *) { monster_do_boss5(m); }
void boss_mode_boss5_eye(unit *m, monster_custom_data *, const monster_definition_data *) { monster_do_boss5_eye(m); }

// ---- minibosses and their hearts --------------------------------------------------------------------

namespace {
// Places motionless missiles in the middle of open tiles round the miniboss: 10 on the easiest
// difficulty, 14 on the next, 16 on the two after it. Clearing boss_bools[0] at the end limits it
// to one volley per shielded phase.
void miniboss_volley(unit *m, monster_custom_data *mcd) {
  int32_t n = 10;
  if (game_globals.difficulty == 1)
    n = 14;
  else if (game_globals.difficulty == 2 || game_globals.difficulty == 3)
    n = 16;
  const uint32_t saved = m->stats.weapon_flags;
  m->stats.weapon_flags = 128;
  const int32_t fx = (int32_t)std::floor(m->position.x), fy = (int32_t)std::floor(m->position.y);
  for (int32_t tries = 0; n > 0 && tries < max_volley_draws; tries++) {
    // Two statements keep the order of the draws fixed; inside one expression the compiler could
    // choose it.
    const int32_t c = KVT_RAND();
    const int32_t r = KVT_RAND();
    // Rows run from 8 above to 4 below the miniboss and columns 20 to either side. In row 100, a
    // remainder of 0 gives row 92 and 12 gives row 104. Rows can leave the world and are tested
    // before the tile lookup; columns wrap.
    const int32_t row = r % 13 + fy - 8;
    const int32_t column = boss_column((float)(c % 41 + fx - 20));
    if (row < 0 || row >= irlg_height || dungeon_location_is_solid(m->world_id, column, row)) continue;
    const vector2d at{(float)column + 0.5f, (float)row + 0.5f};
    const vector2d still{0.0f, 0.0f};
    missile_add(m, &m->stats, &at, &still, 54);
    n--;
  }
  m->stats.weapon_flags = saved;
  mcd->boss_bools[0] = 0;
}
}  // namespace

// Alternates two phases. While boss_ints[0] is 0 it walks and sprays and boss_ints[2] runs down;
// then boss_ints[1] starts at 143, and for that time it is invulnerable, stands still and throws
// one volley. Without a target, or in the air, the step returns early and both counters stand
// still.
void monster_do_miniboss(unit *m) {
  monster_custom_data *mcd = nullptr;
  const monster_definition_data *def = nullptr;
  if (!monster_check(m, &mcd, &def)) return;
  if (!KVT_ASSERT_TEXT(class_in(m->unit_class, {monster_type_miniboss_a, monster_type_miniboss_b}),
                       "monster->unit_class"))
    return;
  mcd->boss_vectors[0] = centre_of(m);
  monster_set_invulnerable_particle(m, 0, 4.0f, 0, 0.25f);
  if (mcd->target_id == invalid_id) {
    monster_check_for_target(m);
    if (mcd->target_id == invalid_id) {
      monster_set_velocity(m, 0.0f);
      // A target found on this step is not acted on until the next one; here it just sets the
      // walking speed.
      unit_set_animation(m, &monster_anim_move);
    } else {
      monster_set_velocity(m, 0.11f);
    }
    return;
  }
  if (m->flags & unit_flag_airborne) {
    monster_walk_forward(m);
    return;
  }
  // The step that takes the counter from 1 to 0 ends the phase and sets the 180 steps of the next
  // one but leaves the bit alone; the step after it arrives here and clears it.
  if (mcd->boss_ints[1] < 1) {
    boss_set_invulnerable(m, false, false);
  } else {
    const int32_t was = mcd->boss_ints[1]--;
    if (was == 1) {
      mcd->boss_ints[0] = 0;
      mcd->boss_ints[2] = 180;
    } else {
      boss_set_invulnerable(m, true, false);
    }
  }
  if (mcd->boss_ints[0] != 0) {
    if (mcd->boss_bools[0]) miniboss_volley(m, mcd);
    return;
  }
  if (mcd->boss_ints[2]-- <= 1) {
    // Takes effect on the next step, where the shield goes up and the volley is thrown; the rest
    // of this step still sprays or walks.
    mcd->boss_ints[0] = 1;
    mcd->boss_ints[1] = 143;
    mcd->boss_bools[0] = 1;
  }
  unit *t = target_unit(mcd);
  if (!KVT_ASSERT_TEXT(t, "target")) return;
  if (monster_attempt_spray_attack(m, t)) {
    unit_set_animation(m, &monster_anim_spray);
    channel_play_at_position(sound_spray_water, (int32_t)m->world_id, m->position.x, m->position.y);
    channel_play_at_position(sound_spray_fire, (int32_t)m->world_id, m->position.x, m->position.y);
    return;
  }
  const float dx = dungeon_wrap_toward(t->position.x, m->position.x) - m->position.x;
  const float dy = t->position.y - m->position.y;
  // Measured from the target's near edge: a target 2 wide and a range of 3 give a reach of 4. Both
  // sides are compared squared, which saves the root.
  const float reach = t->width * 0.5f + def->atk_range;
  if (dx * dx + dy * dy > reach * reach) {
    monster_face_target(m, 1952.0f);
    // A target out of reach but within one column is above or below, where walking gains nothing;
    // the miniboss then just lets gravity act.
    if (std::fabs(dx) > 1.0f) {
      monster_set_velocity(m, 0.11f);
      monster_walk_forward(m);
      return;
    }
    monster_apply_gravity(m);
    if (m->flags & unit_flag_airborne) return;
  }
  unit_set_animation(m, &monster_anim_move);
}

void boss_mode_miniboss(unit *m, monster_custom_data *, const monster_definition_data *) { monster_do_miniboss(m); }

// The heart does nothing but stay marked: its centre is stored first, because the marker is drawn
// at boss_vectors[0].
void boss_mode_mini_heart(unit *m, monster_custom_data *mcd, const monster_definition_data *) {
  if (!KVT_ASSERT_TEXT(m->unit_class == monster_type_miniboss_heart, "monster->unit_class")) return;
  m->forces.x = 1.0f;
  mcd->boss_vectors[0] = centre_of(m);
  monster_set_invulnerable_particle(m, 0, 2.0f, 0, 0.05f);
}

// ---- badlands boss ------------------------------------------------------------------------------------

void badlands_boss_bolt_attack(unit *boss, int32_t count, int32_t missile_kind) {
  // The count is tested before it divides the full turn.
  if (!checked(boss, {monster_type_badlands_boss}) || !KVT_ASSERT(count > 0)) return;
  const float step = two_pi / (float)count;
  // A random start within one gap turns the whole ring, so the spaces between bolts differ from
  // ring to ring. Six bolts are 60 degrees apart, sixteen are 22.5.
  float a = monster_random_fraction() * step;
  vector2d at = centre_of(boss);
  for (int32_t i = 0; i < count; i++, a += step) {
    const vector2d d{kvt_cosf(a), kvt_sinf(a)};
    at = {at.x + 2.0f * d.x, at.y + 2.0f * d.y};
    missile_add(boss, &boss->stats, &at, &d, missile_kind);
  }
}

void badlands_boss_rise_up(unit *boss) {
  monster_custom_data *mcd = checked(boss, {monster_type_badlands_boss});
  if (!mcd) return;
  const ibox *room = boss_room(mcd);
  if (!room) return;
  // Below the turning row it rises; one that is somehow above it counts as there.
  if ((int32_t)std::floor(boss->position.y) > room->ul.y + 14) {
    straight_move(boss, {0.0f, -0.22f});
    return;
  }
  if (mcd->target_id == invalid_id) monster_find_target(boss);
  const unit *t = target_unit(mcd);
  if (!t) return;
  // The run starts towards the target, by the short way round the world, and lasts 360 to 600
  // steps.
  mcd->boss_ints[4] =
      boss->position.x > dungeon_wrap_toward(t->position.x, boss->position.x) ? state_run_left : state_run_right;
  mcd->boss_ints[7] = 360 + KVT_RAND() % 241;
  boss_set_invulnerable(boss, true, false);
}

void badlands_boss_attack_run(unit *boss) {
  monster_custom_data *mcd = checked(boss, {monster_type_badlands_boss});
  if (!mcd) return;
  if (mcd->boss_ints[7]-- <= 1) {
    mcd->boss_ints[4] = state_fall;
    boss_set_invulnerable(boss, false, false);
    // facing.y serves as the falling speed in badlands_boss_fall, so the fall has to begin from 0.
    boss->facing.y = 0.0f;
    return;
  }
  boss_set_invulnerable(boss, true, false);
  mcd->boss_vectors[5] = {boss->position.x, boss->position.y - 1.0f};
  int32_t &state = mcd->boss_ints[4];
  if (const ibox *room = boss_room(mcd)) {
    const int32_t column = boss_column(boss->position.x);
    if (state == state_run_right) {
      // Adding 506 and wrapping at 512 columns is the same as going back 6 without a negative
      // number: a right edge at column 3 gives 509. The test for equality holds because a step of
      // 0.22 cannot jump over a whole column. On the turning step the boss stays where it is.
      if (column == (room->lr.x + 506) % world_columns_count)
        state = state_run_left;
      else
        straight_move(boss, {0.22f, 0.0f});
    } else if (state == state_run_left) {
      if (column == boss_column((float)(room->ul.x + 6)))
        state = state_run_right;
      else
        straight_move(boss, {-0.22f, 0.0f});
    }
  }
  if (!boss_check_target_in_range(boss)) return;
  const vector2d down{0.0f, 1.0f};
  // This and the next attack run on the global tick and not on the attack timer, so they come in
  // addition to the main attack. Each needs its id slot to be set, and this one also stops once
  // its count has reached 50.
  if (mcd->boss_dwords[3] != invalid_id && mcd->boss_dwords[5] <= 49 && game_tick_count % 30 == 0) {
    boss->stats.weapon_flags = 0;
    missile_add(boss, &boss->stats, &mcd->boss_vectors[5], &down, 45);
    mcd->boss_dwords[5]++;
  }
  if (mcd->boss_dwords[2] != invalid_id && game_tick_count % 20 == 0) {
    boss->stats.weapon_flags = 0;
    badlands_boss_bolt_attack(boss, 6, 4);
  }
  if (mcd->attack_timer != 0) return;
  // Of five equal draws, 0 and 1 give the ring, 3 and 4 the missile sent straight down, and 2 the
  // motionless one at the target's location.
  const int32_t r = KVT_RAND() % 5;
  if (r <= 1) {
    badlands_boss_bolt_attack(boss, 16, 7);
  } else if (r >= 3) {
    missile_add(boss, &boss->stats, &mcd->boss_vectors[5], &down, 55);
  } else {
    boss->stats.weapon_flags = 128;
    vector2d at = centre_of(boss);
    monster_get_target_location(boss, &at);
    const vector2d still{0.0f, 0.0f};
    missile_add(boss, &boss->stats, &at, &still, 43);
  }
  monster_set_attack_delay(boss);
}

void badlands_boss_fall(unit *boss) {
  monster_custom_data *mcd = checked(boss, {monster_type_badlands_boss});
  if (!mcd) return;
  const ibox *room = boss_room(mcd);
  if (!room) return;
  // The fall gains 0.01 per step and levels off at 0.5, after 50 steps.
  double speed = (double)boss->facing.y + 0.01;
  if (speed > 0.5) speed = 0.5;
  boss->facing.y = (float)speed;
  const float s = boss->facing.y;
  const vector2d below{boss->position.x, boss->position.y + s};
  // Landing takes both: the boss has come within two rows of the room's bottom, and solid tiles
  // lie where the next step would put it. Solid tiles higher up do not stop the fall. The test
  // looks ahead, so the boss stops before it enters the floor.
  if ((int32_t)std::floor(boss->position.y + s) < room->lr.y - 2 ||
      dungeon_test_box_area(boss->world_id, &below, boss->width, boss->height, solid_tile_mask) == 0) {
    straight_move(boss, {0.0f, s});
    boss_set_invulnerable(boss, true, false);
    return;
  }
  mcd->boss_ints[4] = state_landed;
  mcd->boss_ints[5] = 120;
  const unit *p = current_player_unit();
  if (p && p->world_id == boss->world_id && config.screen_shake) {
    const float dx = dungeon_wrap_view_x(boss->position.x) - p->position.x;
    const float dy = boss->position.y - p->position.y;
    // The view shakes for a player in the same world and less than 25 tiles away (625 is 25
    // squared).
    if (dx * dx + dy * dy < 625.0f) screen_shake(0.5f, 30, 1.0f / 60.0f);
  }
  channel_play_at_position(sound_land, (int32_t)boss->world_id, boss->position.x, boss->position.y);
}

namespace {
// Brings the buff in line with the heart's id: a set id adds a missing buff, an unset one removes
// a present one, and otherwise nothing changes. It can therefore run on every step without
// stacking.
void keep_heart_buff(unit *boss, uint32_t heart, int32_t buff) {
  const uint32_t index = unit_find_buffdebuff_type(boss, buff);
  if (heart != invalid_id && index == invalid_id)
    unit_buffdebuff_add(boss, buff, 0, invalid_id);
  else if (heart == invalid_id && index != invalid_id)
    unit_remove_buffdebuff(boss, index, false);
}

// Entries 0 to 3 of snake_list are the lower ends of the beams and 4 to 7 the upper ends, five
// tiles higher. They are refreshed before the particles that take their addresses are made or
// updated.
void badlands_beams(unit *boss, monster_custom_data *mcd) {
  const float bob = mcd->bob_offset;
  for (int32_t k = 0; k < 4; k++) {
    mcd->snake_list[k] = {boss->position.x + beam_points[k].x, boss->position.y + beam_points[k].y + bob};
    mcd->snake_list[4 + k] = {boss->position.x + beam_points[k].x, boss->position.y + beam_points[k].y - 5.0f + bob};
  }
  const bool in_range = boss_check_target_in_range(boss);
  for (int32_t k = 0; k < 4; k++) {
    uint32_t &id = mcd->particle_ids[k];
    if (in_range) {
      if (id == invalid_id)
        id = particle_lightning_add(boss->world_id, &mcd->snake_list[k], &mcd->snake_list[4 + k], beam_colour);
    } else if (id != invalid_id) {
      particle_remove(id);
      // The id has to be cleared with the particle; otherwise the next time a target is in range
      // no new beam would be made.
      id = invalid_id;
    }
  }
  for (int32_t k = 0; k < 4; k++) {
    const uint32_t id = mcd->particle_ids[k];
    // Between redraws only the upper end follows the boss; when the countdown runs out, both ends
    // are renewed and 4 to 8 steps are drawn. These counters fill boss_ints[0] to [3], which is
    // why the state sits in [4].
    if (--mcd->boss_ints[k] > 0) {
      if (id != invalid_id) particle_update_beam_end(id, &mcd->snake_list[4 + k]);
      continue;
    }
    particle_recreate_lightning(id, &mcd->snake_list[k], &mcd->snake_list[4 + k]);
    mcd->boss_ints[k] = 4 + KVT_RAND() % 5;
  }
}
}  // namespace

void monster_do_badlands_boss(unit *boss) {
  monster_custom_data *mcd = checked(boss, {monster_type_badlands_boss});
  if (!mcd || !boss_check_and_find_target(boss)) return;
  keep_heart_buff(boss, mcd->boss_dwords[0], buff_heart_a);
  keep_heart_buff(boss, mcd->boss_dwords[1], buff_heart_b);
  // A copy, so a state changed by one of the branches is first acted on in the next step.
  const int32_t state = mcd->boss_ints[4];
  if (state == state_rise) {
    badlands_boss_rise_up(boss);
  } else if (state == state_fall) {
    badlands_boss_fall(boss);
  } else if (state == state_landed) {
    // It lies open to damage for 119 of the 120 steps set at landing; the last one shields it
    // again and sends it up.
    const bool up = mcd->boss_ints[5]-- <= 1;
    if (up) mcd->boss_ints[4] = state_rise;
    boss_set_invulnerable(boss, up, false);
  } else if (state > 0) {
    badlands_boss_attack_run(boss);
  }
  mcd->boss_vectors[4] = {boss->position.x, boss->position.y - 0.5f * boss->height + mcd->bob_offset};
  monster_set_invulnerable_particle(boss, 4, 8.0f, 4, 0.25f);
  badlands_beams(boss, mcd);
  if (const unit *t = target_unit(mcd)) {
    const float tx = dungeon_wrap_toward(t->position.x, boss->position.x);
    // One direction for each shooting point, since the points lie up to 3.8 tiles to the side and
    // would miss with a shared one. They take boss_vectors[0] to [3]; the marker uses [4] and the
    // downward shots [5].
    for (int32_t k = 0; k < 4; k++) {
      vector2d d{tx - (boss->position.x + shoot_points[k].x),
                 t->position.y - 0.5f * t->height - (boss->position.y - 0.5f * boss->height + shoot_points[k].y) +
                     mcd->bob_offset};
      monster_normalise(&d);
      mcd->boss_vectors[k] = d;
    }
  }
  // Reads the state afresh, so the damage and digging stop on the landing step itself and start
  // again on the step that leaves the ground state.
  if (mcd->boss_ints[4] != state_landed) boss_do_pbaoe_damage_and_dig(boss, (float)((double)boss->width * 0.40000001));
}

void boss_mode_badlands(unit *m, monster_custom_data *, const monster_definition_data *) {
  monster_do_badlands_boss(m);
}
