// The walking, warping and digging kinds: each behaviour is one step of one monster in its mode,
// with every random draw at its own site in a fixed order. The mode table of the dispatch points
// here; the spray attack is also started by the minibosses.
#include "monsters/g_monsters_walkers.h"

#include <cmath>

#include "core/ec_assert.h"
#include "core/ec_random.h"
#include "core/ec_trig.h"
#include "generated/kvt_ids.h"
#include "monsters/g_monsters.h"
#include "monsters/g_monsters_ai.h"
#include "monsters/g_monsters_ai_ranged.h"
#include "monsters/g_monsters_create.h"
#include "monsters/g_monsters_death.h"
#include "monsters/g_monsters_hit.h"
#include "monsters/g_monsters_move.h"
#include "monsters/g_monsters_stats.h"
#include "monsters/monster_defs.h"
#include "monsters/monsters_ai_local.h"
#include "monsters/monsters_local.h"
#include "player/g_player_buildings.h"
#include "sound/ec_fmod.h"
#include "units/g_collision.h"
#include "units/g_damage.h"
#include "vfx/g_effects.h"
#include "vfx/g_emitters.h"
#include "world/g_dungeon.h"
#include "world/g_dungeon_dig.h"
#include "world/g_dungeon_query.h"

namespace {
// clang-format off
const anim_data &anim_spray = monster_anim_spray;
// Rising and sinking play the same four cells in opposite order. anim_done expects the last cell
// at index 3, so a change in their number must be matched there.
const anim_data anim_rise  = {anim_flag_hold, 4, 8, {12, 13, 14, 15}, {0.0f, 0.0f}};
const anim_data anim_sink  = {anim_flag_hold, 4, 8, {15, 14, 13, 12}, {0.0f, 0.0f}};
const anim_data anim_cast  = {anim_flag_loop, 1, 1000, {24}, {0.0f, 0.0f}};
// clang-format on
constexpr float whole_world_height = 1952.0f;
constexpr float chase_speed = 0.11f;
constexpr float stroll_speed = 0.0625f;
constexpr int32_t imp_rider_class = monster_class_salamander;
constexpr int32_t summoned_class = monster_class_sand_crawler;
constexpr int32_t small_jelly_class = monster_class_demon_lord;
constexpr int32_t big_jelly_class = monster_class_golem_king;
constexpr int32_t max_summons = 7;  // a wizard casts while it has summoned at most this many
constexpr int32_t max_jelly_neighbours = 8;
constexpr uint32_t sound_ogre_spray = sound_spray_water;
constexpr uint32_t sound_ogre_roar = sound_spray_poison;
constexpr int32_t emitter_cast = 21;

// The invalid id is tested before masking, since the mask would turn it into an ordinary looking
// index. A stale id can still give null.
unit *unit_of(uint32_t id) { return id == invalid_id ? nullptr : unit_from_id(id & unit_id_mask); }
bool has_target(const monster_custom_data *mcd) { return mcd->target_id != invalid_id; }
bool airborne(const unit *m) { return (m->flags & unit_flag_airborne) != 0; }
int32_t ifloor(float v) { return (int32_t)std::floor(v); }
// The remainder of a negative number is negative in C++, so the width is added and the remainder
// taken again: column -1 becomes the last column, and a valid column stays as it is.
int32_t wrap_column(int32_t x) { return ((x % world_columns_count) + world_columns_count) % world_columns_count; }

// The target of a monster that has one; a stale id is reported ("target").
unit *target_of(monster_custom_data *mcd) {
  unit *t = unit_of(mcd->target_id);
  KVT_ASSERT_TEXT(t, "target");
  return t;
}

// Signed horizontal distance measured across the world's seam, positive when x lies to the right.
// Subtracting raw positions instead would send a monster near the seam the long way round.
float wrapped_dx(const unit *m, float x) { return dungeon_wrap_toward(x, m->position.x) - m->position.x; }

// Left squared to spare a root, so callers compare with squared distances: 100 means 10 tiles and
// 576 means 24.
float distance_squared(const unit *m, vector2d p) {
  const float dx = wrapped_dx(m, p.x);
  const float dy = p.y - m->position.y;
  return dx * dx + dy * dy;
}

bool in_reach(const unit *m, const unit *t, const monster_definition_data *def) {
  // The reach runs to the target's edge, not its middle: a target 1 wide and a range of 2 give
  // 2.5, compared as 6.25.
  const float r = t->width * 0.5f + def->atk_range;
  return distance_squared(m, t->position) <= r * r;
}

// Whether the straight line from the monster's feet to the target's crosses a solid tile.
bool ray_blocked(const unit *m, const unit *t) {
  vector2d d{wrapped_dx(m, t->position.x), t->position.y - m->position.y};
  // The length is taken before the vector is normalised in place; afterwards the distance to the
  // target would be gone and the ray would be too short.
  const float length = std::sqrt(d.x * d.x + d.y * d.y);
  monster_normalise(&d);
  collision_result cr{};
  dungeon_fast_ray_collide(m->world_id, &m->position, &d, length, &cr);
  return (cr.result & colresult_hit) != 0;
}

bool box_free(uint32_t world_id, vector2d p, float width, float height) {
  return dungeon_test_box_area(world_id, &p, width, height, solid_tile_mask) == 0;
}

// The column just ahead of the monster in its facing.
int32_t column_ahead(const unit *m) { return wrap_column(ifloor(m->position.x) + (m->forces.x > 0.0f ? 1 : -1)); }

void dig_at(unit *m, int32_t column, int32_t row) {
  dungeon_aoe_dig(m->world_id, column, row, &m->stats, 0, collect_none);
}

// Out of reach: a wide gap is walked, a narrow one fallen down; then the moving animation.
void chase_on_foot(unit *m, const unit *t, const monster_definition_data *def) {
  if (!in_reach(m, t, def)) {
    monster_face_target(m, whole_world_height);
    // Beyond one column the monster walks. Closer than that, walking would only carry it back and
    // forth past the target, so it lets gravity act and waits for a way down.
    if (std::fabs(wrapped_dx(m, t->position.x)) > 1.0f) {
      monster_set_velocity(m, chase_speed);
      monster_walk_forward(m);
      return;
    }
    monster_apply_gravity(m);
    // Still falling: the standing animation below is only for a monster on the ground.
    if (airborne(m)) return;
  }
  unit_set_animation(m, &monster_anim_move);
}

// Removal without rewards (a merged jelly); nothing for a monster already on its way out.
void die_quietly(unit *m) {
  // Keeps the death handling from running twice for a monster that is already marked for removal.
  if (m->flags & unit_flag_delete) return;
  monster_death_common(m);
  monster_delete(m);
}

// The point one column on the monster's side of its target, two rows above the target's feet.
vector2d near_point(const unit *m, const unit *t) {
  const float dx = wrapped_dx(m, t->position.x);
  // For a monster at column 10 and a target at 20 the point is column 19. The column is not
  // wrapped here; distance_squared does that when the point is measured.
  return {t->position.x + (dx >= 0.0f ? -1.0f : 1.0f), t->position.y - 2.0f};
}

// The record and class row of a monster running the given mode; false (reported) otherwise.
bool in_mode(unit *m, int32_t mode, monster_custom_data **mcd, const monster_definition_data **def) {
  // The check runs first, so the mode of an invalid monster is never read. On success both
  // pointers are filled for the caller.
  return monster_check(m, mcd, def) && KVT_ASSERT(m->unit_mode == mode);
}

// The target of a seeker in its mode that stands on the ground; null when the step is over: without
// a target it goes idle, in the air it walks on.
unit *grounded_seeker_target(unit *m, int32_t mode, monster_custom_data **mcd, const monster_definition_data **def) {
  if (!in_mode(m, mode, mcd, def)) return nullptr;
  // Tested before the fall check, so a seeker that loses its target in the air goes idle at once.
  if (!has_target(*mcd)) {
    monster_start_idle(m);
    return nullptr;
  }
  unit *t = target_of(*mcd);
  if (!t) return nullptr;
  if (airborne(m)) {
    monster_walk_forward(m);
    return nullptr;
  }
  return t;
}

// Gives 7..13, the same range as the first pause drawn with the base stats.
int32_t next_dig_pause() { return 7 + KVT_RAND() % 7; }
// Gives 60..299 steps, used for the worm's time under the ground.
int32_t next_worm_pause() { return 60 + KVT_RAND() % 240; }
// Gives 60..300 steps, used for each stretch of the rat's strolling or standing.
int32_t next_rat_pause() { return 60 + KVT_RAND() % 241; }
}  // namespace

// ---- Mulvor seeker and imp rider ------------------------------------------------------------------

void imp_rider_adjust_wand(unit *m) {
  monster_custom_data *mcd = nullptr;
  const monster_definition_data *def = nullptr;
  if (!monster_check(m, &mcd, &def) || !has_target(mcd)) return;
  vector2d at = m->position;
  monster_get_target_location(m, &at);
  // Aims from the middle of the body: position.y is at the feet and rows grow downwards, so half
  // the height is subtracted.
  vector2d d{wrapped_dx(m, at.x), at.y - (m->position.y - 0.5f * m->height)};
  monster_normalise(&d);
  mcd->wand_direction = d;
}

void monster_do_mulvor_seeking(unit *m) {
  monster_custom_data *mcd = nullptr;
  const monster_definition_data *def = nullptr;
  if (!in_mode(m, monster_mode_mulvor_seeking, &mcd, &def)) return;
  if (!has_target(mcd)) {
    monster_start_wander(m);
    return;
  }
  unit *t = target_of(mcd);
  if (!t) return;
  // boss_ints[0] is the dig countdown. The old value is compared, so 7 digs on the seventh step
  // and a fresh 0 digs at once.
  if (mcd->boss_ints[0]-- <= 1) {
    const int32_t row = ifloor(m->position.y);
    // Rows grow downwards. From row 50, a target in row 51 or above makes it dig row 48, ahead of
    // its body; a target in row 52 or below makes it dig row 50, level with its feet.
    dig_at(m, column_ahead(m), ifloor(t->position.y) < row + 2 ? row - 2 : row);
    mcd->boss_ints[0] = 7 + KVT_RAND() % 10;
  }
  if (m->unit_class == imp_rider_class) {
    // boss_ints[1] is the rider's own shot countdown, refilled from the class's attack rate after
    // each shot.
    if (mcd->boss_ints[1] > 0) mcd->boss_ints[1]--;
    const float dx = wrapped_dx(m, t->position.x);
    const bool ahead = m->forces.x > 0.0f ? dx >= 0.0f : dx <= 0.0f;
    // A shot needs the target on the side faced, within 10 tiles and with no solid tile between.
    // The ray is tested last because it is the costly part.
    if (mcd->boss_ints[1] <= 0 && ahead && distance_squared(m, t->position) < 100.0f && !ray_blocked(m, t)) {
      imp_rider_adjust_wand(m);
      monster_make_ranged_attack(m, false);
      mcd->boss_ints[1] = def->atk_rate;
    }
  }
  // Remembered because seeking may turn the monster; the wand is then aimed again, so it does not
  // keep pointing the old way.
  const float facing = m->forces.x;
  monster_do_seeking(m);
  if (m->unit_class == imp_rider_class && m->forces.x != facing) imp_rider_adjust_wand(m);
}

// ---- Thin eye -------------------------------------------------------------------------------------

void create_thin_eye_warp_list(unit *m, vector2d target) {
  monster_custom_data *mcd = monster_get_custom_data(m);
  if (!mcd) return;
  int32_t found = 0;
  // Four tries, so between none and four spots are stored. Both draws of a try are made before its
  // tests, which keeps the number of draws the same whether a spot is accepted or not.
  for (int32_t i = 0; i < 4; i++) {
    // A distance from 8 up to just under 12 tiles from the target.
    const float d = 8.0f + (float)(KVT_RAND() % 10000) / 10000.0f * 4.0f;
    const float a = (float)(KVT_RAND() % 10000) / 10000.0f * two_pi;
    const vector2d spot{monster_wrap_column(target.x + d * (float)kvt_sin(a)), target.y + d * (float)kvt_cos(a)};
    if (!box_free(m->world_id, spot, m->width, m->height)) continue;
    // A free box is not enough: the tile below the feet must be solid, or the monster would arrive
    // in the air.
    if (!dungeon_location_is_solid(m->world_id, wrap_column(ifloor(spot.x)), ifloor(spot.y) + 1)) continue;
    mcd->boss_vectors[found++] = spot;
  }
  // Only the first found entries belong to this call; later ones may be left from an earlier list.
  mcd->boss_ints[1] = found;
}

namespace {
void thin_eye_warp(unit *m, monster_custom_data *mcd, const unit *t) {
  // boss_ints[3] is the wait between warps, 60 steps after each one made.
  if (mcd->boss_ints[3] > 0) {
    mcd->boss_ints[3]--;
    return;
  }
  create_thin_eye_warp_list(m, t->position);
  const int32_t found = mcd->boss_ints[1];
  // Without a spot the wait stays at 0, so a new list is drawn on the next step that calls for a
  // warp.
  if (found <= 0) return;
  const vector2d spot = mcd->boss_vectors[KVT_RAND() % found];
  dungeon_warp_unit(m, &spot);
  channel_play_at_position(sound_warp, (int32_t)m->world_id, m->position.x, m->position.y);
  monster_face_target(m, whole_world_height);
  // A tiny move downwards is put through the collision, so that the airborne test below reflects
  // the new place and not the old one.
  m->unwrapped_position = {0.0f, 0.01f};
  collision_result cr{};
  dungeon_box_collide_unit(m, &cr, 0);
  if (airborne(m)) {
    monster_set_velocity(m, 0.0f);
    unit_set_animation(m, &monster_anim_fall);
  }
  // Three attacks are allowed from the new place before the next warp.
  mcd->boss_ints[0] = 3;
  mcd->boss_ints[3] = 60;
}
}  // namespace

void monster_do_thin_eye_seek(unit *m) {
  monster_custom_data *mcd = nullptr;
  const monster_definition_data *def = nullptr;
  if (!in_mode(m, monster_mode_thin_eye_seek, &mcd, &def)) return;
  if (airborne(m)) {
    monster_walk_forward(m);
    return;
  }
  if (!has_target(mcd)) {
    monster_start_wander(m);
    return;
  }
  unit *t = target_of(mcd);
  // Stands still while the attack delay runs; neither the warp wait nor the chase count moves in
  // that time.
  if (!t || mcd->attack_timer > 0) return;
  if (mcd->boss_ints[0] < 1) {
    thin_eye_warp(m, mcd, t);
    return;
  }
  // boss_ints[0] holds the attacks left. A successful attack uses one and clears the chase count
  // in boss_ints[2].
  if (monster_attempt_attack(m, mcd, t)) {
    mcd->boss_ints[0]--;
    mcd->boss_ints[2] = 0;
    return;
  }
  monster_face_target(m, whole_world_height);
  monster_set_velocity(m, chase_speed);
  monster_walk_forward(m);
  // After more than 30 chasing steps without a successful attack the remaining ones are given up,
  // so the next step ready to act goes to the warp instead.
  if (++mcd->boss_ints[2] > 30) mcd->boss_ints[0] = 0;
}

// ---- Rat ------------------------------------------------------------------------------------------

void monster_do_rat(unit *m) {
  monster_custom_data *mcd = nullptr;
  const monster_definition_data *def = nullptr;
  if (!in_mode(m, monster_mode_rat, &mcd, &def)) return;
  if (!has_target(mcd)) {
    if (airborne(m)) {
      monster_walk_forward(m);
      return;
    }
    if (mcd->idle_timer > 0) {
      mcd->idle_timer--;
      // facing.x is the walking speed, so zero marks a rat in its standing stretch.
      if (m->facing.x != 0.0f)
        monster_walk_forward(m);
      else
        unit_set_animation(m, &monster_anim_move);
      monster_check_for_target(m);
    } else {
      // Each time the timer runs out the rat changes from strolling to standing or back, and draws
      // a direction with even odds in both cases.
      if (m->facing.x != 0.0f) {
        monster_set_velocity(m, 0.0f);
        unit_set_animation(m, &monster_anim_move);
      } else {
        monster_set_velocity(m, stroll_speed);
      }
      m->forces.x = KVT_RAND() % 100 <= 49 ? 1.0f : -1.0f;
      mcd->idle_timer = next_rat_pause();
    }
    // A target noticed during this step is fled from in the same step.
    if (!has_target(mcd)) return;
  }
  unit *t = target_of(mcd);
  if (!t) return;
  // Flees while the target is within 24 tiles; farther away it is forgotten and strolling resumes.
  if (distance_squared(m, t->position) < 576.0f) {
    monster_face_target(m, whole_world_height);
    // Turning to the target and then reversing the direction makes the following walk lead away
    // from it.
    m->forces.x = -m->forces.x;
    monster_set_velocity(m, stroll_speed);
    monster_walk_forward(m);
    // A target out of sight is dropped even when near, and the rat falls through to its strolling
    // set-up.
    if (!monster_can_see_target_id(m, mcd->target_id)) mcd->target_id = invalid_id;
    if (has_target(mcd)) return;
  } else {
    mcd->target_id = invalid_id;
  }
  if (airborne(m)) return;
  monster_set_velocity(m, stroll_speed);
  mcd->idle_timer = next_rat_pause();
}

// ---- Skeleton wizard --------------------------------------------------------------------------------

void monster_do_skeleton_wizard(unit *m) {
  monster_custom_data *mcd = nullptr;
  const monster_definition_data *def = nullptr;
  unit *t = grounded_seeker_target(m, monster_mode_skeleton_wizard, &mcd, &def);
  if (!t) return;
  // boss_ints[1] counts the summons made, and nothing here lowers it. From a count of 0 the wizard
  // can summon eight times: the last cast starts at 7 and leaves 8.
  if (mcd->boss_ints[1] <= max_summons && mcd->attack_timer == 0 && monster_can_see_target(m, t)) {
    monster_face_target(m, whole_world_height);
    unit_set_animation(m, &anim_cast);
    m->unit_mode = monster_mode_skeleton_wizard_summon;
    monster_set_velocity(m, 0.0f);
    emitter_create(m->id, emitter_cast, vector2d{0.25f, -0.5f * m->height}, 90);
    // In the summoning mode boss_ints[0] is the casting time, equal to the 90 given to the
    // emitter.
    mcd->boss_ints[0] = 90;
    return;
  }
  // Within reach it holds its place while the attack delay runs, or when it is already within one
  // column of the target.
  if (in_reach(m, t, def) && (mcd->attack_timer > 0 || std::fabs(wrapped_dx(m, t->position.x)) <= 1.0f)) {
    unit_set_animation(m, &monster_anim_move);
    return;
  }
  chase_on_foot(m, t, def);
}

void monster_do_skeleton_wizard_summon(unit *m) {
  monster_custom_data *mcd = nullptr;
  const monster_definition_data *def = nullptr;
  if (!in_mode(m, monster_mode_skeleton_wizard_summon, &mcd, &def)) return;
  // Set to 90, this lets the 90th step through. Later steps pass as well, so a summon that could
  // not be made is tried again on the next step.
  if (mcd->boss_ints[0]-- > 1) return;
  if (!has_target(mcd)) {
    monster_start_idle(m);
    return;
  }
  unit *t = target_of(mcd);
  if (!t || !KVT_ASSERT(summoned_class < num_monster_definitions)) return;
  // The size comes from the class row because the place must be tested before the monster exists.
  const float w = monster_definitions[summoned_class].world_width;
  const float h = monster_definitions[summoned_class].world_height;
  // Starts twice the target's forces.x away from it, on the side it faces, at the height of its
  // feet.
  vector2d spot{monster_wrap_column(t->position.x + 2.0f * t->forces.x), t->position.y};
  // Down to the floor under the spot (the box test fails below the last row, so this ends).
  while (box_free(m->world_id, spot, w, h)) spot.y += 1.0f;
  // The loop stops on the first row where the box no longer fits, so one row up is the last free
  // one. If the start was blocked this may not fit either, and the target's own position is used.
  spot.y -= 1.0f;
  if (!box_free(m->world_id, spot, w, h)) spot = t->position;
  if (monster_create(summoned_class, m->world_id, &spot, -1, m->level) == invalid_id) return;
  monster_set_attack_delay(m);
  unit_set_animation(m, &monster_anim_move);
  // Returns to the seeking mode kept in the record only after a successful summon; the count goes
  // up with it.
  m->unit_mode = mcd->seek_mode;
  mcd->boss_ints[1]++;
}

// ---- Dig worm -------------------------------------------------------------------------------------

namespace {
// Clears the flag that the worm carries while under the ground.
void worm_show(monster_custom_data *mcd) { mcd->flags &= ~monster_flags_unselectable; }

void worm_sink(unit *m, monster_custom_data *mcd) {
  mcd->boss_ints[0] = dig_worm_sinking;
  unit_set_animation(m, &anim_sink);
}

// True on the last tick of the fourth cell, which is when the rising and sinking phases may end.
bool anim_done(const unit *m) { return m->anim_frame == 3 && m->anim_delay == 1; }
}  // namespace

void do_worm_attack(unit *m) {
  monster_custom_data *mcd = nullptr;
  const monster_definition_data *def = nullptr;
  if (!monster_check(m, &mcd, &def)) return;
  // boss_ints[1] is the time left above ground and is only counted while there is a target. Set to
  // 60, it makes the worm sink on the 60th step.
  if (!has_target(mcd) || mcd->boss_ints[1]-- < 2) {
    worm_sink(m, mcd);
    return;
  }
  unit *t = unit_of(mcd->target_id);
  if (!KVT_ASSERT_TEXT(t, "target")) {
    mcd->target_id = invalid_id;
    worm_sink(m, mcd);
    return;
  }
  // About 19.6 tiles from the point beside the target. The target is dropped here, and the next
  // step sinks the worm because it has none.
  if (distance_squared(m, near_point(m, t)) >= 384.0f) {
    mcd->target_id = invalid_id;
    return;
  }
  if (mcd->attack_timer == 0 && in_reach(m, t, def) && monster_can_see_target(m, t)) {
    monster_make_ranged_attack(m, true);
    monster_set_attack_delay(m);
  }
}

void monster_do_dig_worm(unit *m) {
  monster_custom_data *mcd = nullptr;
  const monster_definition_data *def = nullptr;
  if (!in_mode(m, monster_mode_dig_worm, &mcd, &def)) return;
  // Handled before the phases, since a worm in any of them can lose the ground beneath it.
  if (airborne(m)) {
    worm_show(mcd);
    // Under the ground the worm has no collision shape, so one is given back before the fall is
    // tested against the tiles.
    m->collision_shape = unit_collision_shape_rectangle;
    // The fall gains 0.01 a step and is held at 0.5 tiles, so from rest the limit is reached after
    // about 50 steps.
    m->facing.y += 0.01f;
    if (m->facing.y > 0.5f) m->facing.y = 0.5f;
    m->unwrapped_position = {0.0f, m->facing.y};
    collision_result cr{};
    dungeon_box_collide_unit(m, &cr, 0);
    if (airborne(m))
      unit_set_animation(m, &monster_anim_fall);
    else
      worm_sink(m, mcd);
    return;
  }
  // boss_ints[0] is the phase, running from under ground through rising, out and sinking back to
  // under ground. boss_ints[1] times the first and the third; the other two last as long as their
  // animation.
  switch (mcd->boss_ints[0]) {
    case dig_worm_under_ground:
      if (!has_target(mcd)) {
        monster_check_for_target(m);
        // The pause starts when a target is noticed, so the worm does not come up at once.
        if (has_target(mcd)) mcd->boss_ints[1] = next_worm_pause();
      } else if (mcd->boss_ints[1]-- <= 1) {
        mcd->boss_ints[0] = dig_worm_rising;
        unit_set_animation(m, &anim_rise);
        worm_show(mcd);
        m->collision_shape = unit_collision_shape_rectangle;
        // Called after the shape is set to a rectangle, so that the box belongs to the shape the
        // worm has above ground.
        unit_set_collision_box(m);
      }
      break;
    case dig_worm_rising:
      worm_show(mcd);
      if (anim_done(m)) {
        mcd->boss_ints[0] = dig_worm_out;
        mcd->boss_ints[1] = 60;
        unit_set_animation(m, &monster_anim_move);
      }
      break;
    case dig_worm_out:
      do_worm_attack(m);
      break;
    case dig_worm_sinking:
      worm_show(mcd);
      if (anim_done(m)) {
        mcd->boss_ints[0] = dig_worm_under_ground;
        // Hidden and without collision only once the sinking animation has ended; until then the
        // worm can still be selected.
        mcd->flags |= monster_flags_unselectable;
        m->collision_shape = unit_collision_shape_none;
        mcd->boss_ints[1] = next_worm_pause();
      }
      break;
    default:
      break;
  }
}

// ---- Whirlwind skeleton -----------------------------------------------------------------------------

void do_ww_attack(unit *m) {
  monster_custom_data *mcd = nullptr;
  const monster_definition_data *def = nullptr;
  if (!monster_check(m, &mcd, &def)) return;
  // Played before the target is looked up, so a whirl without a target is heard as well.
  channel_play_at_position((uint32_t)def->attack_sound, (int32_t)m->world_id, m->position.x, m->position.y);
  if (!has_target(mcd)) return;
  unit *t = target_of(mcd);
  if (!t) return;
  const float angle = mcd->boss_floats[0];
  // A point on a circle of the attack range around the middle of the body, at the current whirl
  // angle. Angle 0 points down, as sine gives the column and cosine the row.
  const vector2d p{m->position.x + (float)kvt_sin(angle) * def->atk_range,
                   m->position.y - 0.5f * m->height + (float)kvt_cos(angle) * def->atk_range};
  monster_strike_at(m, t, p);
}

void monster_do_ww(unit *m) {
  monster_custom_data *mcd = monster_get_custom_data(m);
  if (!mcd) return;
  // Turns half a radian a step for a forces.x of 1 or -1, about 13 steps to a full turn, with the
  // sense following the facing. One correction then suffices to bring the angle back below a full
  // turn.
  float angle = mcd->boss_floats[0] + 0.5f * m->forces.x;
  if (angle >= two_pi) angle -= two_pi;
  if (angle < 0.0f) angle += two_pi;
  mcd->boss_floats[0] = angle;
  // Strikes on each fifth step: a whirl of 120 steps that starts its count at 0 strikes 24 times.
  if (++mcd->boss_ints[1] > 4) {
    do_ww_attack(m);
    mcd->boss_ints[1] = 0;
  }
  // boss_ints[0] is the whirl time left. The attack delay starts when the whirl ends, not when it
  // begins.
  if (mcd->boss_ints[0]-- <= 1) {
    mcd->boss_bools[0] = 0;
    monster_set_attack_delay(m);
  }
}

void monster_do_ww_skeleton(unit *m) {
  monster_custom_data *mcd = nullptr;
  const monster_definition_data *def = nullptr;
  if (!in_mode(m, monster_mode_ww_skeleton, &mcd, &def)) return;
  // Runs before the target and fall checks, so a whirl under way goes on when the target is lost
  // or the monster falls.
  if (mcd->boss_bools[0]) monster_do_ww(m);
  if (!has_target(mcd)) {
    monster_walk_forward(m);
    monster_check_for_target(m);
    return;
  }
  unit *t = target_of(mcd);
  if (!t) return;
  if (airborne(m)) {
    monster_walk_forward(m);
    return;
  }
  const bool reach = in_reach(m, t, def);
  // A new whirl needs the last one over, the delay run out, the target in reach and a clear line.
  // Its first turn comes on the next step.
  if (!mcd->boss_bools[0] && mcd->attack_timer == 0 && reach && !ray_blocked(m, t)) {
    mcd->boss_bools[0] = 1;
    mcd->boss_ints[0] = 120;
    mcd->boss_ints[1] = 0;
  }
  // While whirling the monster still chases, until it is within one column of a target in reach.
  if (reach && std::fabs(wrapped_dx(m, t->position.x)) <= 1.0f) {
    unit_set_animation(m, &monster_anim_move);
    return;
  }
  chase_on_foot(m, t, def);
}

// ---- Spray attack and zombie ogre -----------------------------------------------------------------

bool monster_attempt_spray_attack(unit *m, unit *t) {
  monster_custom_data *mcd = nullptr;
  const monster_definition_data *def = nullptr;
  if (!monster_check(m, &mcd, &def) || !KVT_ASSERT_TEXT(t, "target")) return false;
  // A player in the shadows is not sprayed, even at close range.
  if (t->unit_type == unit_type_player && player_id_is_in_shadows(t->id)) return false;
  if (mcd->attack_timer > 0 || !in_reach(m, t, def) || ray_blocked(m, t)) return false;
  // Changes the mode only when all tests have passed; a false result leaves the monster as it was.
  // Animation and sounds are left to the caller.
  m->unit_mode = monster_mode_spray_attacking;
  monster_face_target(m, whole_world_height);
  monster_set_velocity(m, 0.0f);
  mcd->spray_ticks = 20;
  return true;
}

void monster_do_zombie_ogre_seek(unit *m) {
  monster_custom_data *mcd = nullptr;
  const monster_definition_data *def = nullptr;
  unit *t = grounded_seeker_target(m, monster_mode_zombie_ogre_seek, &mcd, &def);
  if (!t) return;
  if (monster_attempt_spray_attack(m, t)) {
    unit_set_animation(m, &anim_spray);
    channel_play_at_position(sound_ogre_spray, (int32_t)m->world_id, m->position.x, m->position.y);
    channel_play_at_position(sound_ogre_roar, (int32_t)m->world_id, m->position.x, m->position.y);
    return;
  }
  chase_on_foot(m, t, def);
}

// ---- Splitting jellies ------------------------------------------------------------------------------

bool jellies_merge(unit *a, unit *b) {
  if (!monster_check(a, nullptr, nullptr) || !monster_check(b, nullptr, nullptr)) return false;
  if (!KVT_ASSERT(big_jelly_class < num_monster_definitions)) return false;
  const float w = monster_definitions[big_jelly_class].world_width;
  const float h = monster_definitions[big_jelly_class].world_height;
  // Tries the column of the first jelly, then one to the left and right, then two, and takes the
  // first where the big one fits. If none fits both stay.
  for (const float dx : {0.0f, -1.0f, 1.0f, -2.0f, 2.0f}) {
    const vector2d spot{monster_wrap_column(a->position.x + dx), a->position.y};
    if (!box_free(a->world_id, spot, w, h)) continue;
    // A jelly that cannot be made (no free unit) leaves both small ones alive.
    unit *big = unit_of(monster_create(big_jelly_class, a->world_id, &spot, -1, a->level));
    if (!big) return false;
    monster_custom_data *bcd = monster_get_custom_data(big);
    // Marked as airborne because the place was only tested for free space, not for a floor.
    big->flags |= unit_flag_airborne;
    monster_set_velocity(big, stroll_speed);
    bcd->flags |= monster_flags_aggravated;
    bcd->boss_bools[0] = 1;
    // The small ones go only after the big one exists, so a failed creation loses nothing.
    die_quietly(a);
    die_quietly(b);
    return true;
  }
  return false;
}

void monster_do_split_jelly(unit *m) {
  monster_custom_data *mcd = nullptr;
  const monster_definition_data *def = nullptr;
  if (!in_mode(m, monster_mode_split_jelly, &mcd, &def)) return;
  if (!has_target(mcd)) monster_check_for_target(m);
  // Neighbours are gathered before any merge, because a merge creates and removes units and could
  // change the tile lists being walked.
  unit *close_by[max_jelly_neighbours] = {};
  int32_t n = 0;
  const int32_t cx = ifloor(m->position.x), cy = ifloor(m->position.y);
  // Searches 7 columns by 5 rows around the jelly and stops at 8 neighbours, the size of the
  // array. Columns are wrapped, so jellies on both sides of the seam find each other.
  for (int32_t x = cx - 3; x <= cx + 3 && n < max_jelly_neighbours; x++)
    for (int32_t y = cy - 2; y <= cy + 2 && n < max_jelly_neighbours; y++)
      for (unit *u = dungeon_get_unit_list(m->world_id, wrap_column(x), y); u && n < max_jelly_neighbours;
           u = u->dungeon_next) {
        if (u == m || u->unit_type != unit_type_monster || u->unit_class != small_jelly_class) continue;
        // A jelly already removed or out of hit points is passed over, so one just merged is not
        // used again.
        if ((u->flags & unit_flag_delete) || u->stats.hit_points <= 0) continue;
        close_by[n++] = u;
      }
  // Merges with the first neighbour less than one tile away and ends the step at once, as this
  // monster has then been deleted.
  for (int32_t i = 0; i < n; i++)
    if (distance_squared(m, close_by[i]->position) < 1.0f && jellies_merge(m, close_by[i])) return;
  if (!has_target(mcd)) {
    monster_set_velocity(m, stroll_speed);
    monster_walk_forward(m);
    return;
  }
  monster_do_seeking(m);
}

// ---- Digging ----------------------------------------------------------------------------------------

// The record's word after the base stats is the digger's dig timer.
void monster_try_dig(unit *m) {
  monster_custom_data *mcd = monster_get_custom_data(m);
  // The old value is compared, so a pause of 7 digs on the seventh call.
  if (!mcd || mcd->nightmare_value-- > 1) return;
  const int32_t row = ifloor(m->position.y);
  // Digs two rows above the feet, straight ahead, also without a target. From row 50 that is row
  // 48; a target in row 52 or lower changes it to row 50.
  int32_t dig_row = row - 2;
  if (has_target(mcd)) {
    const unit *t = target_of(mcd);
    // A stale target leaves before the new pause is drawn, so the next call tries again.
    if (!t) return;
    if (ifloor(t->position.y) >= row + 2) dig_row = row;
  }
  dig_at(m, column_ahead(m), dig_row);
  mcd->nightmare_value = next_dig_pause();
}

// The spray pose (cell 16, held), shared with the minibosses.
const anim_data monster_anim_spray = {anim_flag_loop, 1, 1000, {16}, {0.0f, 0.0f}};
