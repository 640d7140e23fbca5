// The monsters on the players' side: pets that follow their master and fight what comes near,
// the familiar's pulsing elemental area effect, and the violet eye that drifts round its anchor
// for its lifetime.
#include "monsters/g_monsters_pets.h"

#include <cmath>
#include <cstdint>

#include "core/ec_assert.h"
#include "core/ec_random.h"
#include "monsters/g_monsters.h"
#include "monsters/g_monsters_ai.h"
#include "monsters/g_monsters_create.h"
#include "monsters/g_monsters_death.h"
#include "monsters/g_monsters_fliers.h"
#include "monsters/g_monsters_hit.h"
#include "monsters/g_monsters_move.h"
#include "monsters/monster_defs.h"
#include "monsters/monsters_ai_local.h"
#include "monsters/monsters_local.h"
#include "player/g_player_move.h"
#include "player/g_player_skills.h"
#include "units/g_collision.h"
#include "units/g_damage.h"
#include "units/g_game_globals.h"  // client_scope: the master's client for its familiar's heal
#include "world/g_dungeon.h"

// clang-format off
const anim_data monster_anim_pet_attack = {0, 2, 4, {4, 5}, {-0.15f, 0.0f}};
// clang-format on

namespace {
constexpr float whole_world_height = 1952.0f;
// Tiles per step along a normalised direction; a leg of 30 to 59 steps therefore covers 3.3 to
// about 6.5 tiles.
constexpr double eye_speed = 0.11;
constexpr int32_t pulse_interval = 30;
constexpr float pulse_radius = 8.0f;
constexpr uint32_t wizard_fire_familiar_heal = 0x20;
constexpr int32_t damage_type_fire_kind = 2;

// invalid_id is tested before the mask, because masking it would yield an id that looks usable.
unit *unit_of(uint32_t id) { return id == invalid_id ? nullptr : unit_from_id(id & unit_id_mask); }

bool big_flier(const unit *m) {
  return m->unit_class == monster_type_t_familiar || m->unit_class == monster_type_familiar;
}

// Tests the solid bit alone in the first two columns ahead, so a tile with other codes still
// counts as free here, unlike in the forward test of necro_pet_fly_forward.
bool row_free(int32_t r) {
  return !(monster_surroundings[r][1] & tile_code_solid) && !(monster_surroundings[r][2] & tile_code_solid);
}

// The pet's place beside its master: the offset's x mirrored by the master's facing.
vector2d home_of(const unit *master, const monster_custom_data *mcd) {
  // The x is not wrapped here. The warp wraps it into the world and the wander step wraps it
  // toward the pet. With an offset of -2 the place is two columns behind the master whichever way
  // it faces.
  return {master->position.x + master->forces.x * mcd->boss_vectors[0].x, master->position.y + mcd->boss_vectors[0].y};
}

// The master of a pet: an existing player (reported otherwise).
unit *master_of(const monster_custom_data *mcd) {
  unit *master = unit_of(mcd->master_id);
  if (!KVT_ASSERT_TEXT(master, "master")) return nullptr;
  if (!KVT_ASSERT_TEXT(master->unit_type == unit_type_player, "master->unit_type == unit_type_player")) return nullptr;
  return master;
}

// The height keeping speed: the master's fall speed while it is airborne, else 0.06.
float climb_speed(const unit *master) {
  // fabs drops the direction of the master's motion; callers put their own sign on the speed.
  return (master->flags & unit_flag_airborne) ? std::fabs(master->facing.y) : 0.06f;
}

// A vertical step with tile collision; true when the tiles stopped it.
bool vertical_step(unit *m, float dy) {
  // Only a change of at most 0.00005 counts as stopped, so a step that the tiles merely shorten
  // still reports movement.
  const float y0 = m->position.y;
  m->unwrapped_position = {0.0f, dy};
  collision_result cr{};
  dungeon_box_collide_unit(m, &cr, 0);
  return std::fabs(m->position.y - y0) <= 0.00005f;
}

bool line_blocked(unit *m, unit *t) {
  collision_result cr{};
  necro_pet_check_los(m, t, &cr);
  return cr.result != 0;
}

// Both changes belong together: the wander step looks for a new target only while target_id is
// invalid_id.
void back_to_following(unit *m, monster_custom_data *mcd) {
  mcd->target_id = invalid_id;
  m->unit_mode = mcd->wander_mode;
}

void run_familiar_effect(unit *m, const monster_custom_data *mcd) {
  if (m->unit_class == monster_type_t_familiar && mcd->boss_ints[0] > 0) familiar_update_aoe(m);
}
}  // namespace

bool monster_do_necro_pet_warp(unit *pet, unit *master, int32_t columns, int32_t rows) {
  monster_custom_data *mcd = monster_get_custom_data(pet);
  if (!mcd || !KVT_ASSERT_TEXT(master, "master") ||
      !KVT_ASSERT_TEXT(master->unit_type == unit_type_player, "master->unit_type == unit_type_player"))
    return false;
  // The master's x is wrapped toward the pet first; otherwise a pair standing on either side of
  // the world's seam would seem a whole world apart.
  const float dx = std::fabs(dungeon_wrap_toward(master->position.x, pet->position.x) - pet->position.x);
  const float dy = std::fabs(master->position.y - pet->position.y);
  // Either axis alone is enough, and the limit itself counts: with 10 columns, a distance of 9.9
  // stays and 10.0 warps.
  if (dx < (float)columns && dy < (float)rows) return false;
  vector2d p = home_of(master, mcd);
  p.x = monster_wrap_column(p.x);
  dungeon_warp_unit(pet, &p);
  return true;
}

bool necro_pet_fly_forward(unit *m, float height_difference) {
  if (!monster_get_custom_data(m)) return false;
  get_surroundings(m);
  vector2d step{m->facing.x * m->forces.x, 0.0f};
  // Rows 3 to 5 are the feet row and the two above it, and any non-zero code blocks. The big
  // fliers need one more row above.
  bool free = monster_surroundings[3][1] == 0 && monster_surroundings[4][1] == 0 && monster_surroundings[5][1] == 0;
  if (big_flier(m)) free = free && monster_surroundings[2][1] == 0;
  bool vertical = false;
  if (!free) {
    const bool up = height_difference <= 0.0f;
    // Looks for one row open in both columns ahead: the five rows above the feet when climbing,
    // the feet row and four below when descending. If none is open the step stays horizontal and
    // the result is false.
    for (int32_t r = up ? 0 : 5; r <= (up ? 4 : 9) && !vertical; r++) vertical = row_free(r);
    if (vertical) {
      const float v = big_flier(m) ? 0.12f : 0.06f;
      step.y = up ? -v : v;
    }
  }
  // The forward part is kept beside the vertical one, so the pet moves through the opening as soon
  // as the tiles let it.
  m->unwrapped_position = step;
  collision_result cr{};
  dungeon_box_collide_unit(m, &cr, 0);
  // Tells that a vertical move was chosen, not that it succeeded; callers then leave out their own
  // height keeping for this step.
  return vertical;
}

void necro_pet_check_los(unit *m, unit *t, collision_result *cr) {
  if (!KVT_ASSERT_TEXT(cr, "result")) return;
  *cr = collision_result{};
  if (!KVT_ASSERT_TEXT(t, "target") || !KVT_ASSERT_TEXT(t->unit_type == unit_type_monster, "target monster")) {
    // A refused target is reported as a hit, so a caller does not take it for a clear line.
    cr->result = colresult_hit;
    return;
  }
  vector2d start = m->position;
  vector2d direction{0.0f, 0.0f};
  float angle = 0.0f;
  monster_get_end_of_wand(m, &start, &direction, &angle);
  // The end lies half the target's height above its position, with x wrapped toward the start so
  // that the line takes the short way round the world.
  const vector2d end{dungeon_wrap_toward(t->position.x, start.x), t->position.y - 0.5f * t->height};
  dungeon_line_collide(m->world_id, &start, &end, cr);
}

void monster_set_masters_velocity(unit *pet, unit *master) {
  const float speed = player_calc_speed(master);
  // A standing master gives speed 0, which would leave the pet stuck short of its place.
  pet->facing.x = speed == 0.0f ? 0.0625f : speed;
}

void familiar_update_aoe(unit *f) {
  monster_custom_data *mcd = monster_get_custom_data(f);
  if (!mcd || !KVT_ASSERT(mcd->boss_ints[0] > 0)) return;
  // The test uses the count before the decrement: starting from 180, pulses come at 180, 150, 120,
  // 90, 60 and 30, the first at once.
  const int32_t before = mcd->boss_ints[0]--;
  if (before % pulse_interval != 0) return;
  const int32_t type = mcd->boss_ints[1];
  const int32_t rank = mcd->boss_ints[2];
  if (!KVT_ASSERT(type >= 2 && type <= 4) || !KVT_ASSERT(rank >= 1 && rank <= 4)) return;
  unit *master = master_of(mcd);
  if (!master) return;
  const int64_t base = master->stats.resistances[type];
  if (base == 0) return;
  // Each rank doubles the damage: base 50 at rank 3 gives 50 << 2 = 200. The 64-bit value leaves
  // room for the shift before the clamp to 32 bits.
  int64_t damage = base << (rank - 1);
  if (damage > INT32_MAX) damage = INT32_MAX;
  if (damage < INT32_MIN) damage = INT32_MIN;
  unit_do_aoe_damage(f->id, pulse_radius, (int32_t)damage, type, true);
  if ((master->stats.wizard_flags & wizard_fire_familiar_heal) && type == damage_type_fire_kind) {
    client_scope scope(master);  // the master's familiar, whichever client is being processed
    player_familiar_heal();
  }
}

void monster_do_necro_pet_wander(unit *m) {
  monster_custom_data *mcd = nullptr;
  const monster_definition_data *def = nullptr;
  if (!monster_check(m, &mcd, &def)) return;
  unit *master = master_of(mcd);
  // A warp uses up the whole step; following resumes with the next one.
  if (!master || monster_do_necro_pet_warp(m, master, 10, 7)) return;
  run_familiar_effect(m, mcd);
  vector2d home = home_of(master, mcd);
  home.x = dungeon_wrap_toward(home.x, m->position.x);
  const float dx = home.x - m->position.x;
  const float dy = home.y - m->position.y;
  // Within half a tile of its place (0.5 squared is 0.25) the pet rests, which keeps it from
  // jittering round the point.
  if (dx * dx + dy * dy > 0.25f) {
    bool vertical = false;
    if (std::fabs(dx) > 0.25f) {
      m->forces.x = dx < 0.0f ? -1.0f : 1.0f;
      monster_set_masters_velocity(m, master);
      vertical = necro_pet_fly_forward(m, dy);
    }
    // Height settles where the place is one to two rows below the pet: at dy 0.9 it climbs, at 1.5
    // it holds, at 2.1 it sinks.
    if (!vertical && (dy < 1.0f || dy > 2.0f)) vertical_step(m, dy < 1.0f ? -climb_speed(master) : climb_speed(master));
  }
  unit_set_animation(m, &monster_anim_move);
  if (mcd->target_id != invalid_id) return;
  monster_check_for_target(m);
  unit *t = unit_of(mcd->target_id);
  if (!t) return;
  if (monster_can_see_target(m, t)) {
    monster_face_target(m, whole_world_height);
    m->unit_mode = mcd->seek_mode;
  } else {
    // An unseen target is dropped at once, so that the next step can search again.
    mcd->target_id = invalid_id;
  }
}

void monster_do_necro_pet_seek(unit *m) {
  monster_custom_data *mcd = nullptr;
  const monster_definition_data *def = nullptr;
  if (!monster_check(m, &mcd, &def)) return;
  unit *master = master_of(mcd);
  if (!master) return;
  // The limits are wider than the 10 and 7 of wandering, which gives a fighting pet more room
  // before it is pulled back.
  const bool warped = monster_do_necro_pet_warp(m, master, 14, 12);
  if (warped) mcd->target_id = invalid_id;
  run_familiar_effect(m, mcd);
  unit *t = unit_of(mcd->target_id);
  if (!t) {
    back_to_following(m, mcd);
    return;
  }
  const float tx = dungeon_wrap_toward(t->position.x, m->position.x);
  // Aims one column to the pet's own side of the target and two rows above its position: for a
  // target at x 20 and a pet at 15, x is 19.
  const vector2d aim{tx >= m->position.x ? tx - 1.0f : tx + 1.0f, t->position.y - 2.0f};
  const float dx = aim.x - m->position.x;
  const float dy = aim.y - m->position.y;
  const float sq = dx * dx + dy * dy;
  // Squared distance; the chase ends at about 19.6 tiles from the aim point.
  if (sq >= 384.0f) {
    back_to_following(m, mcd);
    return;
  }
  // Reach is compared with the distance to the aim point, not to the target itself.
  const float reach = t->width * 0.5f + def->atk_range;
  if (mcd->attack_timer == 0 && sq <= reach * reach && !line_blocked(m, t)) {
    monster_face_target(m, whole_world_height);
    unit_set_animation(m, m->unit_class == monster_type_necro_pet ? &monster_anim_pet_attack : &monster_anim_attack);
    m->unit_mode = monster_mode_attack;
    return;
  }
  const bool far = std::fabs(dx) > 1.0f && sq > (m->unit_class == monster_type_necro_pet ? 1.0f : 4.0f);
  if (far) {
    m->forces.x = dx < 0.0f ? -1.0f : 1.0f;
    m->facing.x = 0.22f;
    if (necro_pet_fly_forward(m, dy)) return;
  }
  // Already at hovering height. A pet that is also near enough sideways but has no clear line
  // gives the target up, since moving on would not open one.
  if (dy >= 1.0f && dy <= 2.0f) {
    if (!far && line_blocked(m, t)) back_to_following(m, mcd);
    return;
  }
  const bool stopped = vertical_step(m, dy < 1.0f ? -climb_speed(master) : climb_speed(master));
  if (stopped && !far && line_blocked(m, t)) back_to_following(m, mcd);
}

void monster_do_violet_eye_seek(unit *m) {
  monster_custom_data *mcd = nullptr;
  const monster_definition_data *def = nullptr;
  if (!monster_check(m, &mcd, &def) || !KVT_ASSERT(m->unit_class == monster_type_violet_eye)) return;
  if (--mcd->boss_ints[0] <= 0) {
    // An eye already flagged for deletion must not go through its death a second time.
    if (m->flags & unit_flag_delete) return;
    monster_death_common(m);
    monster_delete(m);
    return;
  }
  if (mcd->boss_ints[1] > 0) {
    mcd->boss_ints[1]--;
    const vector2d v = mcd->boss_vectors[1];
    m->unwrapped_position = {(float)((double)v.x * eye_speed), (float)((double)v.y * eye_speed)};
    dungeon_move_unit(m);
    return;
  }
  // The leg is over: this step only picks a new direction and does not move. Points are drawn
  // within 3 tiles of the anchor on each axis, not of the eye, which keeps pulling it back.
  const vector2d anchor = mcd->boss_vectors[0];
  const float px = anchor.x + monster_random_fraction() * 6.0f - 3.0f;
  const float py = anchor.y + monster_random_fraction() * 6.0f - 3.0f;
  vector2d d{dungeon_wrap_toward(px, m->position.x) - m->position.x, py - m->position.y};
  monster_normalise(&d);
  mcd->boss_vectors[1] = d;
  // The leg's length ignores the distance to the point, so the eye may fly past it: a point 1 tile
  // away still gets at least 3.3 tiles of travel.
  mcd->boss_ints[1] = 30 + KVT_RAND() % 30;
}
