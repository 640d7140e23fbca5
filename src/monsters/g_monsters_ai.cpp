// The building blocks of the ordinary monster AI: sight and targets, idling and wandering,
// starting attacks, the melee hit, the attack delay, the seeking modes and the boss reach test.
// The ranged shots of every class are in g_monsters_ai_ranged.cpp.
#include "monsters/g_monsters_ai.h"

#include <cmath>

#include "core/ec_assert.h"
#include "core/ec_random.h"
#include "generated/kvt_ids.h"
#include "items/item_defs.h"
#include "monsters/g_monsters.h"
#include "monsters/g_monsters_hit.h"
#include "monsters/g_monsters_move.h"
#include "monsters/g_monsters_stats.h"
#include "monsters/monster_defs.h"
#include "monsters/monsters_ai_local.h"
#include "monsters/monsters_local.h"
#include "player/g_player_buildings.h"
#include "player/g_player_death.h"
#include "sound/ec_fmod.h"
#include "units/g_collision.h"
#include "units/g_damage.h"
#include "units/g_game_globals.h"
#include "units/g_teams.h"
#include "vfx/g_effects.h"
#include "world/g_dungeon.h"

// clang-format off
const anim_data monster_anim_move    = {anim_flag_loop, 4, 10, {4, 5, 6, 7}, {0.0f, -0.04f}};
const anim_data monster_anim_stand   = {anim_flag_loop, 4, 10, {0, 1, 2, 3}, {0.0f, 0.0f}};
// A single held cell for a walker that is in the air; monster_do_idle sets it just before it
// leaves the idle mode.
const anim_data monster_anim_fall    = {anim_flag_loop, 1, 1000, {3}, {0.0f, 0.0f}};
// clang-format on

namespace {
// clang-format off
const anim_data anim_attack        = {0, 4, 8, {24, 25, 26, 27}, {0.0f, 0.0f}};
// Used in place of anim_attack when the record has monster_flags_wall_walker; the frame count and
// timing are the same, so the blow falls at the same moment.
const anim_data anim_attack_wall   = {0, 4, 8, {28, 29, 30, 31}, {0.0f, 0.0f}};
// The two fast animations have two frames, so do_attack strikes on frame 1 for them and on frame 2
// for the four-frame ones. An attack animation without its hit frame would end without a blow.
const anim_data anim_fast_melee    = {0, 2, 8, {24, 25}, {0.0f, 0.0f}};
const anim_data anim_fast_ranged   = {0, 2, 4, {4, 5}, {-0.15f, 0.0f}};
// clang-format on
constexpr int32_t max_target_candidates = 8;
// Counted in steps of the seeking modes that call monster_confirm_target, and restarted whenever
// the target is seen.
constexpr int32_t lost_sight_limit = 60;
constexpr int32_t sound_shadow_teleport = sound_spray_water;
constexpr float whole_world_height = 1952.0f;

// An id carries more than the slot number, so it is masked before the lookup; invalid_id is tested
// first because masking would turn it into an ordinary slot.
unit *unit_of(uint32_t id) { return id == invalid_id ? nullptr : unit_from_id(id & unit_id_mask); }

bool in_shadows(const unit *u) { return u->unit_type == unit_type_player && player_id_is_in_shadows(u->id); }

// The target's x brought beside the monster, minus the monster's x.
float wrapped_dx(const unit *m, const unit *t) {
  // The world wraps around horizontally. A monster at x = 2 and a target three columns to its left
  // across the seam get -3 here, not a distance of nearly a whole world.
  return dungeon_wrap_toward(t->position.x, m->position.x) - m->position.x;
}

// Half the target's width is added because positions are taken at the middle of a unit: a target 2
// wide and an atk_range of 1.5 give a reach of 2.5.
float reach_of(const unit *t, const monster_definition_data *def) { return t->width * 0.5f + def->atk_range; }

// Compares squared distances, so no root is needed, and a target exactly at the reach counts as
// within it.
bool within_reach(const unit *m, const unit *t, const monster_definition_data *def) {
  const float dx = wrapped_dx(m, t);
  const float dy = t->position.y - m->position.y;
  const float r = reach_of(t, def);
  return dx * dx + dy * dy <= r * r;
}

// Compares pointers along the team list, so the cost grows with the number of units on the
// players' side.
bool on_good_list(const unit *t) {
  for (const unit *u = good_guys_list; u; u = u->team_next)
    if (u == t) return true;
  return false;
}

// Takes the first 8 units in list order that qualify, not the 8 nearest. The limit is a distance
// below 16 tiles (256 squared; exactly 16 is out), and the sight line is traced only for units
// that passed the cheaper tests.
void gather_hostile_candidates(unit *m, unit *out[max_target_candidates], int32_t *n) {
  for (unit *u = good_guys_list; u && *n < max_target_candidates; u = u->team_next) {
    if ((u->flags & unit_flag_delete) || u->stats.hit_points <= 0 || in_shadows(u) || u->world_id != m->world_id)
      continue;
    const float dx = wrapped_dx(m, u);
    const float dy = u->position.y - m->position.y;
    if (dx * dx + dy * dy >= 256.0f || !monster_can_see_target(m, u)) continue;
    out[(*n)++] = u;
  }
}

// For a monster that is not on the bad team: looks for bad-team units in a box reaching 10 tiles
// each way. Unlike the hostile search it makes no sight test of its own, so a target behind a wall
// can be picked and is dropped later by monster_confirm_target in the modes that call it.
void gather_allied_candidates(unit *m, unit *out[max_target_candidates], int32_t *n) {
  const box area{m->position.x - 10.0f, m->position.y - 10.0f, m->position.x + 10.0f, m->position.y + 10.0f};
  collision_result cr{};
  dungeon_aabb_collide_with_units(m->world_id, &area, collide_team_bad, m->id, &cr, true);
  for (int32_t i = 0; i < cr.num_units && *n < max_target_candidates; i++)
    if (cr.unit_list[i]) out[(*n)++] = cr.unit_list[i];
}

void set_speed_zero(unit *m) { monster_set_velocity(m, 0.0f); }

void approach(unit *m) {
  monster_face_target(m, whole_world_height);
  monster_set_velocity(m, 0.11f);
  monster_walk_forward(m);
}

// A seeker's target of an existing unit; otherwise idles (and reports a stale id).
unit *seek_target(unit *m, monster_custom_data *mcd) {
  // Null tells the caller to end its step, for either reason. lost_target_step has already dropped
  // targets whose unit is gone, so a stale id is not expected here and is reported.
  if (mcd->target_id == invalid_id) {
    monster_start_idle(m);
    return nullptr;
  }
  unit *t = unit_of(mcd->target_id);
  if (!KVT_ASSERT_TEXT(t, "target")) return nullptr;
  return t;
}

// Only begins the attack: the blow or shot comes later from do_attack, when the animation reaches
// its hit frame. The unit is stopped so that it does not slide meanwhile.
void start_attack(unit *m, const anim_data *anim) {
  unit_set_animation(m, anim);
  m->unit_mode = monster_mode_attack;
  set_speed_zero(m);
}

// Walker seeking shared by modes 11 and 15; shadow selects the teleporting variant.
void seek_on_foot(unit *m, bool shadow) {
  // One step of a walker: finish a fall, else try to attack, else decide whether to walk, else
  // stand. Each stage returns once it has acted, so a step never both attacks and walks.
  monster_custom_data *mcd = nullptr;
  const monster_definition_data *def = nullptr;
  if (!monster_check(m, &mcd, &def)) return;
  unit *t = seek_target(m, mcd);
  if (!t) return;
  if (m->flags & unit_flag_airborne) {
    monster_walk_forward(m);
    return;
  }
  // A successful attempt has already set the attack mode and zeroed the speed; going on to
  // approach would set the walking speed again.
  if (shadow ? shadow_attempt_attack(m, mcd, t) : monster_attempt_attack(m, mcd, t)) return;
  const float adx = std::fabs(wrapped_dx(m, t));
  const bool reach = within_reach(m, t, def);
  // Decides whether to close in. A ranged monster in reach walks on until it is within half its
  // reach: with a reach of 9 it stops at 4.5 tiles. A melee monster in reach stops at 1 tile.
  bool go = false;
  if (shadow) {
    go = !reach && adx > 1.0f;
  } else if (reach) {
    go = def->ranged_atk ? adx > reach_of(t, def) * 0.5f : adx > 1.0f;
  } else if (adx > 1.0f) {
    go = true;
  } else {
    // Out of reach but within 1 tile sideways means the target is above or below, where walking
    // does not help. The monster turns and is given gravity; if that leaves it airborne, the next
    // step continues the fall.
    monster_face_target(m, whole_world_height);
    monster_apply_gravity(m);
    if (m->flags & unit_flag_airborne) return;
  }
  if (go) {
    approach(m);
    return;
  }
  unit_set_animation(m, &monster_anim_move);
  // With two or more local players a standing monster gives up an unseen target at once, instead
  // of waiting out the lost-sight count, and may then pick another player.
  if (num_local_players >= 2 && !monster_can_see_target(m, t)) {
    mcd->target_id = invalid_id;
    monster_start_idle(m);
  }
}

// The flier's course shared by modes 12 and 13.
void fly_course(unit *m, monster_custom_data *mcd, const monster_definition_data *def, unit *t) {
  // A course is flown to its end without looking at the target again; only when the timer is down
  // to 1 or 0 is a new one set.
  if (mcd->fly_timer >= 2) {
    mcd->fly_timer--;
    monster_fly_forward(m);
    return;
  }
  const float dx = wrapped_dx(m, t);
  // In reach or within 4 tiles sideways no new course is set and the monster does not move in this
  // step.
  if (within_reach(m, t, def) || std::fabs(dx) <= 4.0f) return;
  monster_face_target(m, whole_world_height);
  m->facing.x = def->speed * 0.11f;
  monster_fly_forward(m);
  // The number of steps to cover half the sideways distance at 0.11 a step, rounded. A distance of
  // 10 gives 5 / 0.11 = 45.45, so 45; the shortest course, just over 4 tiles, gives 18.
  mcd->fly_timer = (int32_t)std::floor(std::fabs(dx * 0.5f) / 0.11f + 0.5f);
}

// A place to stand needs two things: no solid tile inside the monster's box, and a solid tile
// under its feet.
bool free_spot(unit *m, vector2d p) {
  if (dungeon_test_box_area(m->world_id, &p, m->width, m->height, solid_tile_mask) != 0) return false;
  // The remainder of a negative number is negative in C++, so the column count is added and the
  // remainder taken again: column -1 becomes the last column.
  const int32_t x = ((int32_t)std::floor(p.x) % world_columns_count + world_columns_count) % world_columns_count;
  return dungeon_location_is_solid(m->world_id, x, (int32_t)std::floor(p.y) + 1);
}
}  // namespace

// Edges that just touch count as selected. The x values are compared as they are, with no wrapping
// around the world.
bool monster_test_box_selected(unit *m, const box *b) {
  monster_custom_data *mcd = monster_get_custom_data(m);
  if (!mcd || !KVT_ASSERT_TEXT(b, "box") || (mcd->flags & monster_flags_unselectable)) return false;
  return b->x0 <= m->aabb.x1 && b->x1 >= m->aabb.x0 && b->y0 <= m->aabb.y1 && b->y1 >= m->aabb.y0;
}

bool monster_can_see_target(unit *m, unit *t) {
  monster_custom_data *mcd = monster_get_custom_data(m);
  if (!mcd || !KVT_ASSERT_TEXT(t, "target")) return false;
  // These tests come before the exemptions below, so not even a boss or a ghost sees a player in
  // shadows or a unit of another world.
  if (in_shadows(t) || t->world_id != m->world_id) return false;
  if (monster_is_boss_record(mcd) || (mcd->flags & monster_flags_sees_walls) || (m->flags & unit_flag_ghost) ||
      class_in(m->unit_class, {27, 35, 38}))
    return true;
  // y grows downward and position is at the feet, so half the height is subtracted to run the line
  // from body middle to body middle; from the feet it would graze the floor.
  const vector2d a{m->position.x, m->position.y - m->height * 0.5f};
  const vector2d b{dungeon_wrap_toward(t->position.x, m->position.x), t->position.y - t->height * 0.5f};
  collision_result cr{};
  dungeon_fast_light_line_collide(m->world_id, &a, &b, &cr);
  // Any hit on the way means the view is blocked.
  return (cr.result & colresult_hit) == 0;
}

// An id without a unit counts as unseen and is not reported, unlike a null target in
// monster_can_see_target.
bool monster_can_see_target_id(unit *m, uint32_t id) {
  unit *t = unit_of(id);
  return t ? monster_can_see_target(m, t) : false;
}

void monster_check_for_target(unit *m) {
  monster_custom_data *mcd = monster_get_custom_data(m);
  if (!mcd || !(mcd->flags & monster_flags_aggravated) || mcd->target_id != invalid_id) return;
  unit *found[max_target_candidates] = {};
  int32_t n = 0;
  // Hostile monsters search the players' list, the others search for bad-team units around them;
  // both fill the same array.
  if ((m->flags & unit_team_mask) == unit_flag_team_bad)
    gather_hostile_candidates(m, found, &n);
  else
    gather_allied_candidates(m, found, &n);
  // Also guards the remainder below, which would divide by zero without candidates.
  if (n == 0) return;
  mcd->target_id = found[KVT_RAND() % n]->id;
  // A new target starts with the full lost-sight allowance, whatever the previous one had used up.
  mcd->lost_sight_timer = 0;
}

void monster_confirm_target(unit *m) {
  monster_custom_data *mcd = monster_get_custom_data(m);
  if (!mcd || mcd->target_id == invalid_id) return;
  unit *t = unit_of(mcd->target_id);
  const bool hostile = (m->flags & unit_team_mask) == unit_flag_team_bad;
  // The list test applies to hostile monsters only; an ally's targets are on the bad team and
  // would fail it every time.
  if (!t || (hostile && !on_good_list(t))) {
    // The target must be cleared before monster_start_idle, which reads target_id to choose
    // between the short and the long pause.
    mcd->target_id = invalid_id;
    monster_start_idle(m);
    return;
  }
  if (monster_can_see_target(m, t)) {
    mcd->lost_sight_timer = 0;
    return;
  }
  // Unseen steps 1 to 60 keep the target, the 61st drops it. One step of sight in between starts
  // the count again.
  if (++mcd->lost_sight_timer <= lost_sight_limit) return;
  mcd->target_id = invalid_id;
  monster_start_idle(m);
}

// Distance only: a target in shadows or behind walls still counts, up to 30 tiles plus half its
// width, in the same world.
bool boss_check_target_in_range(unit *m) {
  monster_custom_data *mcd = monster_get_custom_data(m);
  if (!mcd) return false;
  unit *t = unit_of(mcd->target_id);
  if (!t || t->world_id != m->world_id) return false;
  const float dx = wrapped_dx(m, t);
  const float dy = t->position.y - m->position.y;
  const float r = t->width * 0.5f + 30.0f;
  return dx * dx + dy * dy <= r * r;
}

void monster_start_idle(unit *m) {
  monster_custom_data *mcd = monster_get_custom_data(m);
  // These two classes keep their mode, speed and animation, so callers cannot rely on the monster
  // being idle afterwards.
  if (!mcd || m->unit_class == monster_type_krampus || m->unit_class == monster_type_mogravain) return;
  set_speed_zero(m);
  m->unit_mode = monster_mode_idle;
  unit_set_animation(m, &monster_anim_move);
  // With a target the pause is a fixed 30 steps and no random number is drawn; without one it is
  // 60 to 300 steps.
  mcd->idle_timer = mcd->target_id != invalid_id ? 30 : 60 + KVT_RAND() % 241;
}

void monster_start_wander(unit *m) {
  monster_custom_data *mcd = monster_get_custom_data(m);
  if (!mcd) return;
  monster_set_velocity(m, 0.0625f);
  m->unit_mode = mcd->wander_mode;
}

// Idling is a countdown that ends in seeking when there is a target and in wandering otherwise.
// The search for a target runs on every idle step, so a pause can be cut short.
void monster_do_idle(unit *m) {
  monster_custom_data *mcd = nullptr;
  const monster_definition_data *def = nullptr;
  if (!monster_check(m, &mcd, &def) || !KVT_ASSERT(m->unit_mode == monster_mode_idle)) return;
  // This class does not rest: it goes on to mode 32 at once, which the dispatch table runs as
  // monster_do_rat.
  if (m->unit_class == 42) {
    m->unit_mode = 32;
    return;
  }
  // Idle has no falling of its own, so a walker in the air is handed to a moving mode.
  if (!def->flies && (m->flags & unit_flag_airborne)) {
    unit_set_animation(m, &monster_anim_fall);
    m->unit_mode = mcd->target_id != invalid_id ? mcd->seek_mode : mcd->wander_mode;
    return;
  }
  if (mcd->target_id == invalid_id) {
    monster_check_for_target(m);
    // A timer of 1 runs out in the countdown just below, so a monster that finds a target starts
    // seeking in this same step.
    if (mcd->target_id != invalid_id) mcd->idle_timer = 1;
  }
  if (mcd->idle_timer > 0) {
    // Only the step that takes the timer from 1 to 0 goes on; 3 and 2 just count down. A timer
    // already at 0 skips this block and goes on too.
    const int32_t was = mcd->idle_timer--;
    if (was != 1) return;
  }
  mcd->idle_timer = 0;
  if (mcd->target_id != invalid_id) {
    monster_face_target(m, whole_world_height);
    m->unit_mode = mcd->seek_mode;
  } else if (mcd->wander_mode == -1) {
    // A wander_mode of -1 means the class does not wander; it rests again for a newly drawn time.
    monster_start_idle(m);
  } else {
    // Each rest ends with an about-turn, which together with monster_check_wander_range makes the
    // monster patrol to and fro. The sign is changed first, because the wand direction below is
    // taken from the new heading.
    m->forces.x = -m->forces.x;
    if (def->ranged_atk || m->unit_class == 35) mcd->wand_direction = monster_diagonals[m->forces.x > 0.0f ? 1 : 0];
    monster_set_velocity(m, 0.0625f);
    m->unit_mode = mcd->wander_mode;
  }
}

void monster_check_wander_range(unit *m) {
  monster_custom_data *mcd = monster_get_custom_data(m);
  if (!mcd || mcd->target_id != invalid_id || mcd->wander_range <= 0) return;
  const int32_t col = (int32_t)std::floor(m->position.x);
  // The end column lies wander_range tiles from the spawn column in the direction of travel.
  // Spawned at 10 with a range of 5, the monster stops at 15 going right (forces.x 1) and at 5
  // going left (-1). The column must match exactly.
  const int32_t end = mcd->wander_range * (int32_t)std::floor(m->forces.x) + mcd->spawn_tile_x;
  if (col == (end % world_columns_count + world_columns_count) % world_columns_count) monster_start_idle(m);
}

// Returns true only when the monster has been switched to the attack mode; on false nothing has
// changed and the caller may move it.
bool monster_attempt_attack(unit *m, monster_custom_data *mcd, unit *t) {
  const monster_definition_data *def = monster_get_definition(m);
  if (!def || !KVT_ASSERT_TEXT(mcd, "mcd") || !KVT_ASSERT_TEXT(t, "target")) return false;
  if (in_shadows(t) || mcd->attack_timer != 0 || !within_reach(m, t, def)) return false;
  // The length is taken before monster_normalise overwrites the vector, and it ends the ray at the
  // target, so tiles behind the target do not block the attack.
  vector2d d{wrapped_dx(m, t), t->position.y - m->position.y};
  const float length = std::sqrt(d.x * d.x + d.y * d.y);
  monster_normalise(&d);
  collision_result cr{};
  dungeon_fast_ray_collide(m->world_id, &m->position, &d, length, &cr);
  if (cr.result & colresult_hit) return false;
  monster_face_target(m, whole_world_height);
  // The fast flag is tested first, so a fast wall walker uses a two-frame animation, matching the
  // hit frame that do_attack derives from the same flag.
  const anim_data *anim = &anim_attack;
  if (def->fast_atk_anim)
    anim = def->ranged_atk ? &anim_fast_ranged : &anim_fast_melee;
  else if (mcd->flags & monster_flags_wall_walker)
    anim = &anim_attack_wall;
  start_attack(m, anim);
  return true;
}

// An attack that may begin with a jump: if the ordinary one is not possible, the monster appears
// beside its target and strikes at once. A target in the air is left alone.
bool shadow_attempt_attack(unit *m, monster_custom_data *mcd, unit *t) {
  const monster_definition_data *def = monster_get_definition(m);
  if (!def || !KVT_ASSERT_TEXT(mcd, "mcd") || !KVT_ASSERT_TEXT(t, "target")) return false;
  if (mcd->attack_timer != 0 || (t->flags & unit_flag_airborne)) return false;
  if (monster_attempt_attack(m, mcd, t)) return true;
  // The side is chosen from the target's movement or heading so that the monster arrives behind
  // it: a target at x = 20 heading right, with an atk_range of 1.5, gives x = 18.5.
  const float d = t->unwrapped_position.x < 0.0f ? -1.0f : (t->forces.x > 0.0f ? 1.0f : -1.0f);
  const float x = t->position.x - def->atk_range * d;
  // Tries the target's own height, then one tile higher, then one lower, and takes the first free
  // spot; with none the monster stays where it is.
  for (float dy : {0.0f, -1.0f, 1.0f}) {
    const vector2d spot{x, t->position.y + dy};
    if (!free_spot(m, spot)) continue;
    // Smoke is made before and after the warp because the position changes in between: once where
    // the monster leaves, once where it arrives.
    shadow_teleport_smoke(m->world_id, &m->position);
    dungeon_warp_unit(m, &spot);
    channel_play_at_position(sound_shadow_teleport, (int32_t)m->world_id, m->position.x, m->position.y);
    shadow_teleport_smoke(m->world_id, &m->position);
    // The monster stands on the side opposite to d, so heading along d points it at the target.
    m->forces.x = d;
    start_attack(m, &anim_fast_melee);
    return true;
  }
  return false;
}

void monster_make_melee_attack(unit *m) {
  monster_custom_data *mcd = nullptr;
  const monster_definition_data *def = nullptr;
  if (!monster_check(m, &mcd, &def)) return;
  // The swing is heard even if the target is lost or the blow misses.
  channel_play_at_position((uint32_t)def->attack_sound, (int32_t)m->world_id, m->position.x, m->position.y);
  if (mcd->target_id == invalid_id) return;
  unit *t = unit_of(mcd->target_id);
  if (!KVT_ASSERT_TEXT(t, "target")) return;
  // The blow is centred atk_range ahead of the monster at half its height: at x = 10 with a range
  // of 2 and heading left, at x = 8. A target that has stepped away by the hit frame is missed.
  const vector2d p{m->position.x + def->atk_range * m->forces.x, m->position.y - m->height * 0.5f};
  monster_strike_at(m, t, p);
}

void monster_strike_at(unit *m, unit *t, vector2d p) {
  const box area{p.x - 1.5f, p.y - 1.5f, p.x + 1.5f, p.y + 1.5f};
  const uint32_t team = (m->flags & unit_team_mask) == unit_flag_team_good ? collide_team_bad : collide_team_good;
  collision_result cr{};
  dungeon_aabb_collide_with_units(m->world_id, &area, team, m->id, &cr, false);
  // The box, 3 tiles on a side, only decides whether the blow lands; the damage below goes to t.
  if (!(cr.result & colresult_hit_unit) && !cr.unit_hit) return;
  unit_take_damage(t->id, &m->stats, m->id, invalid_id);
  if (t->unit_type == unit_type_player)
    player_get_hit(t, true, true);
  else if (t->unit_type == unit_type_monster)
    monster_get_hit(t, true);
  effect_shrinking_sprite(m->world_id, p);
}

void monster_set_attack_delay(unit *m) {
  monster_custom_data *mcd = monster_get_custom_data(m);
  if (!mcd) return;
  // The modifier shortens the delay as a percentage, by at most 90. An attack_rate of 60 with a
  // modifier of 30 gives 70 * 60 / 100 = 42 steps; a modifier of 95 counts as 10 percent, giving
  // 6.
  int32_t k = 100 - m->stats.rate_modifier;
  if (k < 10) k = 10;
  const uint32_t rate = mcd->attack_rate > 0 ? (uint32_t)mcd->attack_rate : 0u;
  const uint32_t delay = (uint32_t)k * rate / 100u;
  // behaviour lowers the timer before the mode runs, so with the minimum of 2 the next step still
  // cannot attack and the one after can.
  mcd->attack_timer = delay < 2u ? 2 : (int32_t)(delay > 0x7FFFFFFFu ? 0x7FFFFFFF : delay);
}

void monster_do_seeking(unit *m) { seek_on_foot(m, false); }
void monster_shadow_do_teleport_seeking(unit *m) { seek_on_foot(m, true); }

void monster_do_cthulhu_seek(unit *m) {
  monster_custom_data *mcd = nullptr;
  const monster_definition_data *def = nullptr;
  if (!monster_check(m, &mcd, &def)) return;
  unit *t = seek_target(m, mcd);
  if (!t) return;
  if (!monster_can_see_target(m, t)) {
    // Only the target is dropped here; the mode stays, and the next step's seek_target finds no
    // target and starts the idling.
    mcd->target_id = invalid_id;
    return;
  }
  if (m->flags & unit_flag_airborne) {
    monster_walk_forward(m);
    return;
  }
  // No ray is needed as in monster_attempt_attack, because sight was confirmed above.
  if (mcd->attack_timer == 0 && within_reach(m, t, def)) {
    monster_face_target(m, whole_world_height);
    if (def->fast_atk_anim) unit_set_animation(m, &anim_fast_ranged);
    m->unit_mode = monster_mode_attack;
    set_speed_zero(m);
    return;
  }
  if (std::fabs(wrapped_dx(m, t)) <= 1.0f)
    unit_set_animation(m, &monster_anim_move);
  else
    approach(m);
}

void monster_do_seek_fly(unit *m) {
  monster_custom_data *mcd = nullptr;
  const monster_definition_data *def = nullptr;
  if (!monster_check(m, &mcd, &def)) return;
  unit *t = seek_target(m, mcd);
  // The attack is tried before the course, so it can interrupt one. fly_timer is left as it is,
  // and the rest of the course is flown after the attack.
  if (!t || monster_attempt_attack(m, mcd, t)) return;
  fly_course(m, mcd, def, t);
}

void monster_do_eye_seek(unit *m) {
  monster_custom_data *mcd = nullptr;
  const monster_definition_data *def = nullptr;
  if (!monster_check(m, &mcd, &def)) return;
  if (mcd->target_id == invalid_id) {
    monster_start_wander(m);
    return;
  }
  unit *t = unit_of(mcd->target_id);
  if (!KVT_ASSERT_TEXT(t, "target")) return;
  // Whenever the delay has run out the eye attacks, whatever the distance or sight; only between
  // attacks does it fly a course.
  if (mcd->attack_timer == 0) {
    // About half the attacks are spawning ones while spawn_count is below 10, and none after that.
    // The choice is stored twice, in boss_bools[0] and, inverted, in bit 0 of weapon_flags; the
    // other flags are kept.
    const bool spawn = KVT_RAND() % 100 < 50 && mcd->spawn_count < 10;
    mcd->boss_bools[0] = spawn ? 1 : 0;
    m->stats.weapon_flags = (m->stats.weapon_flags & ~1u) | (spawn ? 0u : 1u);
    unit_set_animation(m, &anim_attack);
    m->unit_mode = monster_mode_attack;
    // fly_course leaves its flight speed in facing.x; it is cleared for the attack.
    m->facing.x = 0.0f;
    return;
  }
  fly_course(m, mcd, def, t);
}

void monster_do_spider_seek(unit *m) {
  monster_custom_data *mcd = nullptr;
  const monster_definition_data *def = nullptr;
  if (!monster_check(m, &mcd, &def) || !KVT_ASSERT(m->unit_mode == monster_mode_spider_seek)) return;
  if (m->flags & unit_flag_airborne) {
    wall_walker_fall(m);
    return;
  }
  // A target found but not visible is given up again at once, so the spider goes on crawling
  // instead of chasing through walls.
  if (mcd->target_id == invalid_id && monster_find_target(m) && !monster_can_see_target_id(m, mcd->target_id))
    mcd->target_id = invalid_id;
  unit *t = unit_of(mcd->target_id);
  // Chasing and attacking need wall_walk_state 0; in any other state the spider just follows the
  // surface, even with a target.
  if (!t || mcd->wall_walk_state != 0) {
    monster_wall_move_forward(m);
    return;
  }
  // In reach but unable to attack yet, the spider waits in place instead of crawling past its
  // target.
  if (monster_attempt_attack(m, mcd, t) || within_reach(m, t, def)) return;
  monster_face_target(m, 3.0f);
  monster_set_velocity(m, 0.11f);
  monster_wall_move_forward(m);
}
