// The heart boss and its eyes, the snake boss and the beam boss with its two eye rings; also the
// operations every boss shares: the invulnerability marker, the damage roll, the boss dig and the
// lookup and moves of a boss's parts.
#include <cmath>

#include "core/ec_assert.h"
#include "core/ec_config.h"
#include "core/ec_random.h"
#include "core/ec_trig.h"
#include "items/item_defs.h"
#include "monsters/g_bosses.h"
#include "monsters/g_monsters.h"
#include "monsters/g_monsters_ai.h"
#include "monsters/g_monsters_ai_ranged.h"
#include "monsters/g_monsters_boss.h"
#include "monsters/g_monsters_create.h"
#include "monsters/g_monsters_hit.h"
#include "monsters/g_monsters_stats.h"
#include "monsters/monster_defs.h"
#include "monsters/monsters_local.h"
#include "units/g_client.h"
#include "units/g_collision.h"
#include "units/g_damage.h"
#include "units/g_game_globals.h"
#include "units/g_missiles.h"
#include "vfx/g_effects.h"
#include "vfx/g_emitters.h"
#include "vfx/g_particles.h"
#include "world/g_dungeon.h"
#include "world/g_dungeon_dig.h"

namespace {
// The heart keeps one eye id per entry in boss_dwords[0..4], so this count is also the number of
// slots that are filled, searched and tested for emptiness.
constexpr int32_t heart_eyes = 5;
constexpr float eighth_turn = 0.78539813f;
constexpr uint32_t eye_lightning_colour = 0xFF6B0000u;
constexpr int32_t max_ring_eyes = 64;  // a ring longer than this is a broken chain

// Returns the custom data only when the unit passes monster_check and has the expected class. The
// assertion is used as a condition, so on a wrong class the caller gets null and has to leave.
monster_custom_data *checked(unit *m, int32_t monster_class) {
  monster_custom_data *mcd = nullptr;
  if (!monster_check(m, &mcd, nullptr)) return nullptr;
  if (!KVT_ASSERT_TEXT(m->unit_class == monster_class, "monster->unit_class")) return nullptr;
  return mcd;
}

// The position lies at the bottom of the unit and y grows downward, so the centre is half a height
// less in y.
vector2d centre_of(const unit *u) { return {u->position.x, u->position.y - u->height * 0.5f}; }

// The result can be null even when a target id is stored, because the id may no longer find a
// unit. Callers test for it.
unit *target_unit(const monster_custom_data *mcd) {
  return mcd->target_id == invalid_id ? nullptr : unit_from_id(mcd->target_id & unit_id_mask);
}

// One tile-colliding move by a displacement; the collision result (1: a side, other bits: floor or
// ceiling).
uint32_t collide_move(unit *m, vector2d step) {
  // For the collision call unwrapped_position holds a displacement, not a destination.
  // boss_move_part_to fills it the same way.
  m->unwrapped_position = step;
  collision_result cr{};
  dungeon_box_collide_unit(m, &cr, 0);
  return cr.result;
}

// Bounces a direction off what the last move met.
void bounce(vector2d *direction, uint32_t result) {
  // This compares the whole result, not one bit: exactly colresult_hit turns x round, and any
  // other non-zero value turns y round. A direction of (0.6, 0.8) becomes (-0.6, 0.8) after a side
  // hit and (0.6, -0.8) after a floor or ceiling.
  if (result == colresult_hit)
    direction->x = -direction->x;
  else if (result != 0)
    direction->y = -direction->y;
}

// The heart eye's lightning start: behind the eye along its aim.
void eye_lightning_start(unit *eye, monster_custom_data *ecd) {
  ecd->boss_vectors[0] = {eye->position.x - 1.8f * ecd->wand_direction.x,
                          eye->position.y - 0.5f * eye->height - 1.8f * ecd->wand_direction.y};
}

unit *current_player_unit() {
  if (!game_globals.client || game_globals.client->player_id == invalid_id) return nullptr;
  return unit_from_id(game_globals.client->player_id & unit_id_mask);
}
}  // namespace

// ---- shared boss operations -----------------------------------------------------------------------

void monster_set_invulnerable_particle(unit *m, int32_t vector_index, float size, int32_t slot, float depth) {
  // Brings the marker particle into line with the invulnerable flag. Nothing here watches the
  // flag, so the boss code calls this every step, and a change shows at the next call.
  monster_custom_data *mcd = nullptr;
  if (!monster_check(m, &mcd, nullptr)) return;
  if (!KVT_ASSERT_TEXT(vector_index >= 0 && vector_index < num_boss_vars, "vector_index < num_boss_vars")) return;
  if (!KVT_ASSERT_TEXT(slot >= 0 && slot < num_monster_particles, "particle_index < max_monster_particles")) return;
  uint32_t &id = mcd->particle_ids[slot];
  if (m->stats.attribute_flags & attribute_invulnerable) {
    // The marker is already there. Without this return every step would add another particle and
    // lose the id of the one before.
    if (id != invalid_id) return;
    id = particle_textured_add(m->world_id, &mcd->boss_vectors[vector_index], marker_colour, marker_texture);
    // A failed creation leaves invalid_id in the slot, so the next call tries again.
    if (id == invalid_id) return;
    particle_set_width_height(id, size, size);
    particle_set_depth(id, depth);
    return;
  }
  if (id == invalid_id) return;
  particle_remove(id);
  // The empty slot lets the next invulnerable phase create a new marker and keeps a later call
  // from removing this id twice.
  id = invalid_id;
}

// The upper bound is excluded: 10 and 15 give 10 to 14. Equal bounds are handled apart because the
// remainder by zero is undefined.
int32_t boss_damage_roll(const unit *m) {
  const int32_t lo = m->stats.min_damage, hi = m->stats.max_damage;
  return hi != lo ? lo + KVT_RAND() % (hi - lo) : lo;
}

// Digs with a fixed damage of 1000, whatever the boss's own stats are. A row outside the world
// does nothing, while a column outside it wraps round.
void boss_dig_at(uint32_t world_id, int32_t column, int32_t row) {
  if (row < 0 || row >= irlg_height) return;
  unit_stats dig_stats{};
  dig_stats.min_damage = dig_stats.max_damage = 1000;
  // The remainder of a negative number is negative or zero in C++, so the count is added and the
  // remainder taken again: column -1 becomes the last column.
  dungeon_aoe_dig(world_id, ((column % world_columns_count) + world_columns_count) % world_columns_count, row,
                  &dig_stats, 0, collect_none);
}

// With `both` the base stats change along with the live ones; without it the base copy keeps
// whatever bit it had.
void boss_set_invulnerable(unit *m, bool invulnerable, bool both) {
  monster_custom_data *mcd = monster_get_custom_data(m);
  if (!mcd) return;
  if (invulnerable) {
    m->stats.attribute_flags |= attribute_invulnerable;
    if (both) mcd->base_stats.attribute_flags |= attribute_invulnerable;
  } else {
    m->stats.attribute_flags &= ~attribute_invulnerable;
    if (both) mcd->base_stats.attribute_flags &= ~attribute_invulnerable;
  }
}

// Turns a stored id into a unit, or null when the id is invalid_id, finds no monster or finds one
// of another class. part_mcd is written only on success, so callers must test the returned unit
// before using it.
unit *boss_part(uint32_t id, int32_t monster_class, const char *text, monster_custom_data **part_mcd) {
  unit *u = nullptr;
  monster_custom_data *cd = id == invalid_id ? nullptr : monster_id_get_custom_data(id, &u);
  if (!KVT_ASSERT_TEXT(cd && u && u->unit_class == monster_class, text)) return nullptr;
  if (part_mcd) *part_mcd = cd;
  return u;
}

void boss_move_part_to(unit *part, vector2d p) {
  // The target x is first brought to the part's side of the world seam, so that the part takes the
  // short way. In a world of 1000 columns, going from 999 to 2 is a displacement of 3, not -997.
  part->unwrapped_position = {dungeon_wrap_toward(p.x, part->position.x) - part->position.x, p.y - part->position.y};
  dungeon_move_unit(part);
}

int32_t boss_column(float x) {
  // floor has to come before the cast, which would cut -0.5 to column 0. With floor it is -1, and
  // the next line turns that into the last column.
  const int32_t c = (int32_t)std::floor(x) % world_columns_count;
  return c < 0 ? c + world_columns_count : c;
}

// ---- heart boss ------------------------------------------------------------------------------------

void heartboss_spawn_eyes(unit *heart) {
  // Stage 0 of the heart: creates the five eyes, links each one with the heart, shuts the heart's
  // damage off and moves on to stage 1.
  monster_custom_data *mcd = checked(heart, monster_type_heart_boss);
  if (!mcd) return;
  // Used above difficulty 0, where this one eye starts open to damage and the other four are
  // invulnerable.
  const int32_t open_eye = KVT_RAND() % heart_eyes;
  for (int32_t i = 0; i < heart_eyes; i++) {
    // The angles run from 0 to half a turn in steps of 45 degrees. As y grows downward the eyes
    // hang in a half ring under the heart: i = 2 gives a quarter turn and a place 6 tiles straight
    // below.
    const float a = (float)i * eighth_turn;
    if (!KVT_ASSERT_TEXT(mcd->boss_dwords[i] == invalid_id, "monster_cd->boss_dwords[i] == invalid_id")) return;
    const float c = kvt_cosf(a), s = kvt_sinf(a);
    const vector2d p{monster_wrap_column(heart->position.x + 6.0f * c), heart->position.y + 6.0f * s};
    const uint32_t id = monster_create(monster_type_heart_eye, heart->world_id, &p, -1, heart->level);
    if (!KVT_ASSERT_TEXT(id != invalid_id, "eye_id != invalid_id")) return;
    monster_custom_data *ecd = nullptr;
    unit *eye = boss_part(id, monster_type_heart_eye, "eye", &ecd);
    if (!eye) return;
    // The link goes both ways: the eye's dword 0 names the heart, and the heart's slot i names the
    // eye. The heart counts as protected while any of its slots holds an id.
    ecd->boss_dwords[0] = heart->id;
    mcd->boss_dwords[i] = eye->id;
    if (game_globals.difficulty == 0) {
      // boss_floats[0] is the rest angle and stays as it is; boss_floats[1] is the angle now,
      // which boss_eye_normal_ai turns towards boss_floats[2].
      ecd->boss_floats[0] = ecd->boss_floats[1] = a;
      // The first dig comes after a random part of a second-long style countdown of up to 59
      // steps, which spreads the digs of the five eyes over different steps.
      ecd->boss_ints[2] = KVT_RAND() % 60;
      vector2d aim{c, s};
      monster_normalise(&aim);
      ecd->wand_direction = aim;
      eye_lightning_start(eye, ecd);
      ecd->boss_vectors[1] = {heart->position.x, heart->position.y - 3.0f * heart->height};
      ecd->particle_ids[0] =
          particle_lightning_add(eye->world_id, &ecd->boss_vectors[0], &ecd->boss_vectors[1], eye_lightning_colour);
      if (ecd->particle_ids[0] != invalid_id) particle_set_depth(ecd->particle_ids[0], -0.4f);
    } else {
      ecd->wand_direction = monster_random_direction();
      ecd->flags |= monster_flags_aggravated;
      // Steps until the eye takes a new random heading, 60 to 119.
      ecd->boss_ints[4] = 60 + KVT_RAND() % 60;
      if (i != open_eye) boss_set_invulnerable(eye, true, true);
    }
  }
  mcd->boss_ints[0] = 1;
  boss_set_invulnerable(heart, true, true);
  // heart_boss draws the marker at boss_vectors[2], so this must be set before its call later in
  // the same step.
  mcd->boss_vectors[2] = {heart->position.x, heart->position.y - 0.5f * heart->height};
  mcd->boss_bools[0] = 0;
}

// Stage 1 of the heart. It first serves a request to open another eye, then ends the stage once
// all five slots are empty.
void heartboss_check_eyes(unit *heart) {
  monster_custom_data *mcd = checked(heart, monster_type_heart_boss);
  if (!mcd) return;
  if (game_globals.difficulty > 0 && mcd->boss_bools[0]) {
    // The ids still set are packed together so that one draw picks evenly among them. With slots 0
    // and 3 empty the list holds eyes 1, 2 and 4, and the draw is 0 to 2.
    uint32_t living[heart_eyes];
    int32_t n = 0;
    for (int32_t i = 0; i < heart_eyes; i++)
      if (mcd->boss_dwords[i] != invalid_id) living[n++] = mcd->boss_dwords[i];
    // With no eye left there is nothing to open, and the remainder by n would divide by zero.
    if (n > 0) {
      unit *eye = boss_part(living[KVT_RAND() % n], monster_type_heart_eye, "eye", nullptr);
      if (!eye) return;
      boss_set_invulnerable(eye, false, true);
    }
    // The request is used up here, so that one request opens one eye and not a further one every
    // step.
    mcd->boss_bools[0] = 0;
  }
  for (int32_t i = 0; i < heart_eyes; i++)
    if (mcd->boss_dwords[i] != invalid_id) return;
  boss_set_invulnerable(heart, false, true);
  mcd->boss_ints[0] = 2;
  // The heart can be hurt for 480 steps, counted down in stage 2, before it calls new eyes.
  mcd->boss_ints[1] = 480;
}

// Runs the stages 0 (create eyes), 1 (wait for their end) and 2 (open to damage), then starts
// again at 0. Without a target it returns first, so the countdowns stand still as well.
void heart_boss(unit *heart) {
  monster_custom_data *mcd = checked(heart, monster_type_heart_boss);
  if (!mcd || !boss_check_and_find_target(heart)) return;
  switch (mcd->boss_ints[0]) {
    case 0:
      heartboss_spawn_eyes(heart);
      break;
    case 1:
      heartboss_check_eyes(heart);
      break;
    case 2:
      if (--mcd->boss_ints[1] <= 0) mcd->boss_ints[0] = 0;
      break;
    default:
      break;
  }
  // Placed after the switch so that an invulnerability changed by this step's stage shows at once.
  monster_set_invulnerable_particle(heart, 2, 2.0f, 1, 0.25f);
  // Every 60 steps the heart digs at the tile under its position.
  if (--mcd->boss_ints[2] > 0) return;
  boss_dig_at(heart->world_id, boss_column(heart->position.x), (int32_t)std::floor(heart->position.y));
  mcd->boss_ints[2] = 60;
}

// ---- heart eyes --------------------------------------------------------------------------------------

namespace {
// Sets the shot by a draw: below `heavy` the heavy missile with weapon flags 64, else the light one.
void eye_pick_shot(unit *eye, monster_custom_data *ecd, int32_t heavy) {
  // The draw is 0 to 99, so `heavy` is a percentage: 30 lets 0 to 29 choose the heavy missile.
  const int32_t r = KVT_RAND() % 100;
  if (r < heavy) {
    eye->stats.weapon_flags = 64;
    ecd->boss_ints[3] = 42;
  } else {
    eye->stats.weapon_flags = 32;
    ecd->boss_ints[3] = 36;
  }
  // The weapon flags and the missile number are set before the attack is made. The delay follows
  // it, because both eye routines come here only when attack_timer is 0.
  monster_make_ranged_attack(eye, true);
  monster_set_attack_delay(eye);
}
}  // namespace

// The eye of difficulty 0 stays in place. It turns its aim slowly to a wanted angle, shoots when
// its timer and range allow, and picks a new angle after each shot.
void boss_eye_normal_ai(unit *eye) {
  monster_custom_data *ecd = checked(eye, monster_type_heart_eye);
  if (!ecd) return;
  float &current = ecd->boss_floats[1];
  const float wanted = ecd->boss_floats[2];
  if (current != wanted) {
    // The aim turns 0.01 radians a step, and a smaller gap is closed exactly, so it cannot swing
    // to and fro about the goal. From 0.475 to 0.5 it goes 0.485, 0.495, 0.5.
    const double gap = (double)wanted - (double)current;
    if (std::fabs(gap) > 0.01)
      current = (float)((double)current + (gap > 0.0 ? 0.01 : -0.01));
    else
      current = wanted;
    vector2d aim{kvt_cosf(current), kvt_sinf(current)};
    monster_normalise(&aim);
    ecd->wand_direction = aim;
    // The start of the lightning depends on the aim and has to be worked out again whenever the
    // aim turns.
    eye_lightning_start(eye, ecd);
  }
  if (!boss_check_target_in_range(eye) || ecd->attack_timer != 0) return;
  eye_pick_shot(eye, ecd, 30);
  // The new angle lies within a sixteenth of a turn either side of the rest angle: a fraction of 0
  // gives -22.5 degrees, 0.5 the rest angle itself. Eyes are 45 degrees apart, so neighbouring
  // arcs meet but do not cross.
  ecd->boss_floats[2] = ecd->boss_floats[0] + monster_random_fraction() * eighth_turn - 0.39269906f;
}

// The eye of higher difficulties flies about, with wand_direction as its heading. It bounces off
// tiles and changes heading at random times.
void boss_eye_difficult_ai(unit *eye) {
  monster_custom_data *ecd = checked(eye, monster_type_heart_eye);
  if (!ecd) return;
  const uint32_t hit = collide_move(eye, {ecd->wand_direction.x * 0.25f, ecd->wand_direction.y * 0.25f});
  bounce(&ecd->wand_direction, hit);
  // The marker is drawn at this vector, so it is moved along with the eye before the marker call.
  ecd->boss_vectors[2] = {eye->position.x, eye->position.y - 0.55f * eye->height};
  monster_set_invulnerable_particle(eye, 2, 5.0f, 1, 0.25f);
  // The test sees the value before the decrement, so a count of 60 lasts 60 steps: the heading
  // changes on the step that finds 1.
  if (ecd->boss_ints[4]-- <= 1) {
    ecd->boss_ints[4] = 60 + KVT_RAND() % 60;
    ecd->wand_direction = monster_random_direction();
  }
  if (!boss_check_target_in_range(eye) || ecd->attack_timer != 0) return;
  eye_pick_shot(eye, ecd, 10);
}

void boss_mode_heart(unit *m, monster_custom_data *, const monster_definition_data *) { heart_boss(m); }

void boss_mode_heart_eye(unit *m, monster_custom_data *mcd, const monster_definition_data *) {
  if (!KVT_ASSERT_TEXT(m->unit_class == monster_type_heart_eye, "monster->unit_class == monster_type_boss2_eye"))
    return;
  // The choice must match heartboss_spawn_eyes, which at difficulty 0 sets up angles and lightning
  // and above it a heading and its timer.
  if (game_globals.difficulty == 0)
    boss_eye_normal_ai(m);
  else
    boss_eye_difficult_ai(m);
  if (--mcd->boss_ints[2] > 0) return;
  // The dig is aimed two rows above the eye's position. Unlike boss_dig_at it uses the eye's own
  // stats, so the row is tested here.
  const int32_t row = (int32_t)std::floor(m->position.y) - 2;
  if (row >= 0 && row < irlg_height)
    dungeon_aoe_dig(m->world_id, boss_column(m->position.x), row, &m->stats, 0, collect_none);
  mcd->boss_ints[2] = 60;
}

// ---- snake boss -----------------------------------------------------------------------------------

void boss3_check_segments(unit *boss) {
  // Derives the body length from health, one part for each eighth. In whole numbers 100 percent
  // gives 8, 50 gives 4 and 12 gives 0, which is raised to 1. The upper limit keeps indices within
  // boss_vectors.
  monster_custom_data *mcd = checked(boss, monster_type_boss3);
  if (!mcd) return;
  int32_t segments = monster_get_hp_percent(boss) * 8 / 100;
  if (segments < 1) segments = 1;
  if (segments > num_boss_vars) segments = num_boss_vars;
  // Above difficulty 0 any change in length, growth included, throws out five missiles.
  if (game_globals.difficulty > 0 && segments != mcd->boss_ints[3]) {
    // A copy is used so that clearing the weapon flags does not touch the boss's own stats.
    unit_stats copy = boss->stats;
    copy.weapon_flags = 0;
    const vector2d from = centre_of(boss);
    for (int32_t i = 0; i < 5; i++) {
      // x is random while y is fixed at -0.4, so all five fly upward in a fan.
      vector2d d{monster_random_fraction() * 2.0f - 1.0f, -0.4f};
      monster_normalise(&d);
      missile_add(boss, &copy, &from, &d, 45);
    }
  }
  mcd->boss_ints[3] = segments;
}

// Finds the point that lies `distance` behind the head along its recorded path, walking back from
// the newest entry. When the record is shorter than that, *out keeps its old value.
void boss3_follow_head(unit *boss, vector2d *out, float distance) {
  monster_custom_data *mcd = checked(boss, monster_type_boss3);
  if (!mcd || !out) return;
  const int32_t recorded = mcd->boss_ints[2];
  if (!KVT_ASSERT_TEXT(recorded > 0, "b3int_snake_list_size > 0")) return;
  // boss_ints[0] is the next place to write, so the newest entry is one before it. The mask wraps
  // 0 - 1 round to the last entry, which needs max_snake_list to be a power of two.
  int32_t index = (mcd->boss_ints[0] - 1) & (max_snake_list - 1);
  vector2d near = mcd->snake_list[index];
  float left = distance;
  for (int32_t i = 1; i < recorded && i < max_snake_list; i++) {
    index = (index - 1) & (max_snake_list - 1);
    const vector2d far = mcd->snake_list[index];
    const float dx = far.x - near.x, dy = far.y - near.y;
    const float stretch = std::sqrt(dx * dx + dy * dy);
    if (left <= stretch) {
      // The point is set part of the way along this stretch. For a distance of 2 over stretches of
      // 1.5, the first leaves 0.5 and t in the second is a third. Two equal entries give a length
      // of 0, where t must not be divided.
      const float t = stretch > 0.0f ? left / stretch : 0.0f;
      *out = {near.x + dx * t, near.y + dy * t};
      return;
    }
    left -= stretch;
    near = far;
  }
}

// Sight runs from the top of the head to the middle of the target. A missing target is searched
// for first, so this call can change target_id.
bool boss3_see_target(unit *boss) {
  monster_custom_data *mcd = checked(boss, monster_type_boss3);
  if (!mcd) return false;
  if (mcd->target_id == invalid_id && !monster_find_target(boss)) return false;
  const unit *t = target_unit(mcd);
  if (!t) return false;
  const vector2d from{boss->position.x, boss->position.y - boss->height};
  // The target's x is moved to the boss's side of the seam, or the line would run the long way
  // round the world.
  const vector2d to{dungeon_wrap_toward(t->position.x, boss->position.x), t->position.y - 0.5f * t->height};
  collision_result cr{};
  dungeon_fast_light_line_collide(boss->world_id, &from, &to, &cr);
  return (cr.result & colresult_hit) == 0;
}

// Sets the weapon flags and the missile number for the next attack. False means that no attack was
// set up, and the caller then starts no delay.
bool boss3_choose_attack(unit *boss) {
  monster_custom_data *mcd = checked(boss, monster_type_boss3);
  if (!mcd) return false;
  int32_t choice = 0;  // 0 attack A, 1 attack B, 2 the strike
  if (mcd->boss_ints[5] > 0) {
    // While boss_ints[5] is still counting, the strike is left out and the other two share the
    // draw evenly.
    choice = KVT_RAND() % 100 <= 49 ? 0 : 1;
  } else {
    const int32_t r = KVT_RAND() % 100;
    // With the wait over, the draw gives 25 in 100 to each of the first two attacks and 50 to the
    // strike.
    choice = r < 25 ? 0 : (r < 50 ? 1 : 2);
  }
  if (choice == 0) {
    boss->stats.weapon_flags = 33;
    mcd->boss_ints[4] = 40;
    return true;
  }
  if (choice == 1) {
    boss->stats.weapon_flags = 0;
    mcd->boss_ints[4] = 39;
    return true;
  }
  // The strike needs a player: a target that is something else is replaced by any player. Finding
  // none returns before the flags or the wait are changed.
  unit *p = target_unit(mcd);
  if (!p || p->unit_type != unit_type_player) p = monster_get_any_player_unit();
  if (!KVT_ASSERT_TEXT(p, "player")) return false;
  boss->stats.weapon_flags = 128;
  // The strike point is the player's centre at this moment. boss3_fly uses the same vector for the
  // head's place, and has already moved the boss by it when this runs.
  mcd->boss_vectors[0] = centre_of(p);
  mcd->boss_ints[4] = 43;
  mcd->boss_ints[5] = game_globals.difficulty > 0 ? 180 : 240;
  return true;
}

// One step of the snake. Length, movement, path record and body points are updated with or without
// a target; turning the aim and attacking need one.
void boss3_fly(unit *boss) {
  monster_custom_data *mcd = checked(boss, monster_type_boss3);
  if (!mcd) return;
  if (!(boss->flags & unit_flag_delete)) {
    const uint32_t c = game_globals.client ? game_globals.client->client_id : 0;
    const ibox &view = view_tile_boxes[c < (uint32_t)max_view_clients ? c : 0].box;
    const int32_t row = (int32_t)std::floor(boss->position.y);
    if (row >= view.ul.y && row <= view.lr.y) {
      // The boss is put at the front of a linked list of monsters. The old front must be stored
      // before it is replaced, or the boss would link to itself.
      mcd->force_draw_next = force_draw_monster_id;
      force_draw_monster_id = boss->id;
    }
  }
  boss3_check_segments(boss);
  boss3_update_position(boss);
  // The new head position must be recorded before the body points are worked out, since
  // boss3_follow_head starts at the newest entry and needs at least one.
  boss3_add_to_snake_list(boss, mcd->boss_vectors[0]);
  // Vector 0 is the head, so the body starts at 1. Parts are 2 tiles apart along the path: part 3
  // lies 6 tiles back.
  for (int32_t k = 1; k < mcd->boss_ints[3] && k < num_boss_vars; k++)
    boss3_follow_head(boss, &mcd->boss_vectors[k], 2.0f * (float)k);
  const vector2d old = boss->position;
  boss_move_part_to(boss, mcd->boss_vectors[0]);
  if (!boss_check_and_find_target(boss)) return;
  // This points from the new place back to the old one, against the movement: going from (10, 5)
  // to (10.3, 4.8) gives (-0.3, 0.2) before it is normalised. A step with no change in x or in y
  // keeps the last direction.
  vector2d d{dungeon_wrap_view_x(old.x) - dungeon_wrap_view_x(boss->position.x), old.y - boss->position.y};
  if (d.x != 0.0f && d.y != 0.0f) {
    monster_normalise(&d);
    mcd->wand_direction = d;
  }
  if (mcd->boss_ints[5] > 0) mcd->boss_ints[5]--;
  // The line of sight is tested last, so it is traced only when the timer has run out and the
  // target is in range.
  if (mcd->attack_timer != 0 || !boss_check_target_in_range(boss) || !boss3_see_target(boss)) return;
  if (!boss3_choose_attack(boss)) return;
  monster_make_ranged_attack(boss, false);
  monster_set_attack_delay(boss);
}

void boss_mode_boss3(unit *m, monster_custom_data *, const monster_definition_data *) { boss3_fly(m); }

// ---- beam boss --------------------------------------------------------------------------------------

void monster_boss4_dig(unit *boss) {
  monster_custom_data *mcd = checked(boss, monster_type_boss4);
  // Acts on the call that finds 1 or less, so the 15 set below means every fifteenth call. The
  // count is lowered on the others.
  if (!mcd || mcd->boss_ints[2]-- > 1) return;
  boss_dig_at(boss->world_id, boss_column(boss->position.x), (int32_t)std::floor(boss->position.y));
  // The damage is a sixth of a roll in whole numbers: a roll of 100 gives 16.
  unit_do_aoe_damage(boss->id, 1.75f, boss_damage_roll(boss) / 6, boss->stats.damage_type, true);
  mcd->boss_ints[2] = 15;
}

// Fires one missile at each monster of class 41 near the boss, then fills up to 32 with missiles
// in random directions.
void boss4_beam_attack(unit *boss) {
  monster_custom_data *mcd = checked(boss, monster_type_boss4);
  if (!mcd) return;
  const vector2d from{boss->position.x, boss->position.y - 0.3f * boss->height};
  const int32_t cx = (int32_t)std::floor(boss->position.x), cy = (int32_t)std::floor(boss->position.y);
  int32_t fired = 0;
  for (int32_t dy = -16; dy <= 16; dy++) {
    const int32_t row = cy + dy;
    if (row < 0 || row >= irlg_height) continue;
    for (int32_t dx = -16; dx <= 16; dx++) {
      // Tiles are taken from a circle, with a distance of exactly 16 left out: (15, 5) gives 250
      // and counts, (16, 0) gives 256 and does not.
      if (dx * dx + dy * dy >= 256) continue;
      for (unit *u = dungeon_get_unit_list(boss->world_id, boss_column((float)(cx + dx)), row); u;
           u = u->dungeon_next) {
        if (u->unit_type != unit_type_monster || u->unit_class != 41) continue;
        vector2d d{dungeon_wrap_toward(u->position.x, boss->position.x) - boss->position.x,
                   u->position.y - boss->position.y};
        monster_normalise(&d);
        missile_add(boss, &boss->stats, &from, &d, 46);
        fired++;
      }
    }
  }
  // Five aimed missiles leave 27 random ones; 32 or more aimed ones leave none.
  for (; fired < 32; fired++) {
    vector2d d;
    d.x = monster_random_fraction() * 2.0f - 1.0f;
    d.y = monster_random_fraction() * 2.0f - 1.0f;
    missile_add(boss, &boss->stats, &from, &d, 46);
  }
  const unit *p = current_player_unit();
  // The shake depends on the setting and on the client's player being in the boss's world.
  if (config.screen_shake && p && p->world_id == boss->world_id) screen_shake(0.25f, 30, 1.0f / 120.0f);
}

namespace {
// Moves each eye of a ring chain (next id in the eye's dword `slot`) onto its place on the ring;
// false when an id names no eye.
bool move_ring(unit *boss, uint32_t first, int32_t slot, float ring_angle, float radius) {
  // `slot` picks both the eye's own angle and its link to the next eye, so inner and outer chains
  // use separate entries. The limit on n ends a chain that loops back on itself.
  uint32_t id = first;
  for (int32_t n = 0; id != invalid_id && n < max_ring_eyes; n++) {
    monster_custom_data *ecd = nullptr;
    unit *eye = boss_part(id, monster_type_boss4_eye, "eye", &ecd);
    if (!eye) return false;
    float t = ecd->boss_floats[slot] + ring_angle;
    while (t >= two_pi) t -= two_pi;
    // Sine goes to x and cosine to y, so angle 0 is straight below the centre of the ring and a
    // quarter turn is to its right.
    boss_move_part_to(
        eye, {boss->position.x + radius * kvt_sinf(t), boss->position.y - 0.3f * boss->height + radius * kvt_cosf(t)});
    id = ecd->boss_dwords[slot];
  }
  return true;
}
}  // namespace

// One step of the beam boss: it either stands and charges or drifts and bounces, then turns both
// rings and counts towards the next charge.
void monster_do_boss4(unit *boss) {
  monster_custom_data *mcd = checked(boss, monster_type_boss4);
  if (!mcd || !boss_check_and_find_target(boss)) return;
  monster_boss4_dig(boss);
  if (mcd->boss_ints[1] != 0) {
    // The beams go off on the last step of the charge. The wait of 1080 steps and a new random
    // heading are set with them.
    if (mcd->boss_ints[1]-- == 1) {
      boss4_beam_attack(boss);
      mcd->boss_ints[0] = 1080;
      mcd->boss_vectors[0] = monster_random_direction();
    }
  } else {
    vector2d &dir = mcd->boss_vectors[0];
    bounce(&dir, collide_move(boss, {dir.x * 0.2f, dir.y * 0.2f}));
  }
  if (const unit *t = target_unit(mcd)) {
    vector2d d{dungeon_wrap_toward(t->position.x, boss->position.x) - boss->position.x,
               t->position.y - (boss->position.y - 0.5f * boss->height)};
    monster_normalise(&d);
    // A vector of length 0.2 towards the target, measured from the middle of the boss. Without a
    // target the last one stays.
    mcd->boss_vectors[1] = {d.x * 0.2f, d.y * 0.2f};
  }
  // The rings turn in opposite directions, the inner by 0.01 and the outer by 0.015 a step. Both
  // angles are brought back into one turn, as move_ring only takes whole turns off and adds none.
  double inner = (double)mcd->boss_floats[0] + 0.01;
  if (inner > 6.283185) inner -= 6.283185;
  mcd->boss_floats[0] = (float)inner;
  if (!move_ring(boss, mcd->boss_dwords[0], 0, mcd->boss_floats[0], 3.5f)) return;
  double outer = (double)mcd->boss_floats[1] - 0.015;
  if (outer < 0.0) outer += 6.283185;
  mcd->boss_floats[1] = (float)outer;
  if (!move_ring(boss, mcd->boss_dwords[1], 1, mcd->boss_floats[1], 5.0f)) return;
  // A count of 0 means that a charge is under way and must not be lowered. Going from 1 to 0
  // passes this test once and starts the charge.
  if (mcd->boss_ints[0] == 0 || --mcd->boss_ints[0] != 0) return;
  if (boss_check_target_in_range(boss)) {
    mcd->boss_ints[1] = 120;
    emitter_create(boss->id, 21, vector2d{0.0f, -0.3f * boss->height}, 120);
  } else {
    // With the target out of range the count is put back to 1, so the range is tested again on the
    // next step.
    mcd->boss_ints[0] = 1;
  }
}

void boss_mode_boss4(unit *m, monster_custom_data *, const monster_definition_data *) { monster_do_boss4(m); }
