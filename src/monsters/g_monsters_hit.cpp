// Targets, hits and status effects: choosing and keeping a player target, facing and aiming, the
// reaction to a hit with its hit-point bar, healing, falling and dropping off walls, knockback,
// yanks, and the per-step damage of status effects with their spreading.
#include "monsters/g_monsters_hit.h"

#include <cmath>

#include "core/ec_assert.h"
#include "core/ec_random.h"
#include "core/ec_trig.h"
#include "core/gdi_main.h"
#include "generated/kvt_ids.h"
#include "items/item_defs.h"
#include "monsters/g_monsters.h"
#include "monsters/g_monsters_create.h"
#include "monsters/g_monsters_stats.h"
#include "monsters/monster_defs.h"
#include "monsters/monsters_ai_local.h"
#include "monsters/monsters_local.h"
#include "player/g_player_buildings.h"
#include "player/g_player_skills.h"
#include "sound/ec_fmod.h"
#include "units/g_buffdebuff.h"
#include "units/g_client.h"
#include "units/g_collision.h"
#include "units/g_damage.h"
#include "units/g_game_globals.h"
#include "vfx/g_particles.h"
#include "world/g_dungeon.h"

namespace {
constexpr int32_t sound_monster_hit = sound_level_up;
constexpr int32_t hp_bar_show_steps = 120;
// Applied by nearest_candidate only, as a vertical limit in whole rows in both directions.
constexpr int32_t max_target_rows = 24;

// Null for an unset id, an id with bits outside the mask, or a unit that is not a player. Hit
// points are not tested, so callers that need a living player check them separately.
unit *live_player(uint32_t id) {
  unit *p = (id == invalid_id || (id & ~unit_id_mask)) ? nullptr : unit_from_id(id);
  return (p && p->unit_type == unit_type_player) ? p : nullptr;
}

// Steps the monster by its motion against the tiles; true when it ended airborne.
bool fall_step(unit *m) {
  // The tiny downward motion makes the collision look for ground under the monster; the airborne
  // flag is read only after that.
  m->unwrapped_position = {0.0f, 0.01f};
  collision_result cr{};
  dungeon_box_collide_unit(m, &cr, 0);
  return (m->flags & unit_flag_airborne) != 0;
}

uint32_t bar_particle(unit *m, vector2d *anchor, float width, uint32_t colour) {
  const uint32_t id = particle_plain_add(m->world_id, anchor, colour, width, 0.2f);
  if (id == invalid_id) return id;
  particle_anchor_move(id, false, false);
  particle_set_unlit(id);
  particle_set_depth(id, 1.5f);
  return id;
}

// Each hit restarts the countdown, while the two particles are created only when no bar exists
// yet. Their ids are set together, so a dark part without a red part is reported.
void show_hp_bar(unit *m, monster_custom_data *mcd) {
  mcd->hp_bar_ticks = hp_bar_show_steps;
  if (mcd->hp_bar == invalid_id) {
    if (!KVT_ASSERT_TEXT(mcd->hp_bar_black == invalid_id, "mcd->hp_bar_black == invalid_id")) return;
    mcd->hp_bar_position = mcd->hp_bar_black_position = m->position;
    // A new bar starts as all red, width 1 against 0 for the dark part; the update at the end then
    // adjusts both old and new bars.
    mcd->hp_bar = bar_particle(m, &mcd->hp_bar_position, 1.0f, 0xFF800000u);
    mcd->hp_bar_black = bar_particle(m, &mcd->hp_bar_black_position, 0.0f, 0xFF200000u);
  }
  monster_update_hp_bar_particles(m);
}

// The players of the monster's world with hit points above 0, in slot order; false on a broken slot.
bool target_candidates(unit *m, unit *out[4], int32_t *count) {
  *count = 0;
  const int32_t slots = num_local_players < max_clients ? num_local_players : max_clients;
  for (int32_t i = 0; i < slots; i++) {
    if (client[i].player_id == invalid_id) continue;
    unit *p = live_player(client[i].player_id);
    // A slot that names a player who cannot be found fails the whole search, and
    // monster_find_target then picks nobody in this step.
    if (!KVT_ASSERT_TEXT(p, "player")) return false;
    if (p->world_id == m->world_id && p->stats.hit_points > 0) out[(*count)++] = p;
  }
  return true;
}

// Compares squared distances in whole tiles: a player 3 across and 4 down scores 25 and beats one
// 6 across, who scores 36. May return null even with candidates, when all of them are too many
// rows away.
unit *nearest_candidate(unit *m, unit *const candidates[4], int32_t count) {
  unit *best = nullptr;
  int64_t best_d = 0;
  for (int32_t i = 0; i < count; i++) {
    unit *p = candidates[i];
    const int32_t dy = (int32_t)std::floor(m->position.y) - (int32_t)std::floor(p->position.y);
    // The world wraps horizontally, so the monster's x is first moved to the copy nearest the
    // player; otherwise two units on either side of the seam would seem far apart.
    const float mx = dungeon_wrap_toward(m->position.x, p->position.x);
    const int32_t dx = (int32_t)std::floor(mx - p->position.x);
    if (dy > max_target_rows || dy < -max_target_rows) continue;
    const int64_t d = (int64_t)dx * dx + (int64_t)dy * dy;
    // The strict comparison lets the earlier slot win a tie.
    if (!best || d < best_d) {
      best = p;
      best_d = d;
    }
  }
  return best;
}
}  // namespace

unit *monster_get_any_player_unit() {
  uint32_t ids[4];
  const int32_t n = monster_player_ids(ids);
  if (!KVT_ASSERT_TEXT(n > 0, "num_ids > 0")) return nullptr;
  // Draws a random number only when there is a choice, so a single player does not advance the
  // random sequence.
  const uint32_t id = n == 1 ? ids[0] : ids[KVT_RAND() % n];
  unit *p = (id & ~unit_id_mask) ? nullptr : unit_from_id(id);
  if (!KVT_ASSERT_TEXT(p, "player")) return nullptr;
  if (!KVT_ASSERT(p->unit_type == unit_type_player)) return nullptr;
  return p;
}

// Gives the middle of the target's body, half its height above its position. Without a target it
// takes any player, possibly a different one on each call. On failure *out is left alone, so
// callers should fill it beforehand.
void monster_get_target_location(unit *m, vector2d *out) {
  monster_custom_data *mcd = monster_get_custom_data(m);
  if (!mcd || !out) return;
  unit *t = nullptr;
  if (mcd->target_id == invalid_id) {
    t = monster_get_any_player_unit();
    if (!KVT_ASSERT_TEXT(t, "player")) return;
  } else {
    t = (mcd->target_id & ~unit_id_mask) ? nullptr : unit_from_id(mcd->target_id);
    if (!KVT_ASSERT_TEXT(t, "target")) return;
  }
  *out = {t->position.x, t->position.y - t->height / 2.0f};
}

bool monster_find_target(unit *m) {
  monster_custom_data *mcd = monster_get_custom_data(m);
  if (!mcd) return false;
  // An existing target is kept while it can be found, is not in shadows and shares the monster's
  // world. Losing it returns false at once; a replacement is looked for only on the next call.
  if (mcd->target_id != invalid_id) {
    unit *t = (mcd->target_id & ~unit_id_mask) ? nullptr : unit_from_id(mcd->target_id);
    if (t && !player_id_is_in_shadows(mcd->target_id) && t->world_id == m->world_id) return true;
    mcd->target_id = invalid_id;
    return false;
  }
  if (num_local_players == 0) return false;
  unit *candidates[4];
  int32_t count = 0;
  if (!target_candidates(m, candidates, &count) || count == 0) return false;
  // A lone candidate is taken at any height, as the row limit applies only when there are several
  // to compare.
  unit *chosen = count == 1 ? candidates[0] : nearest_candidate(m, candidates, count);
  if (!chosen) return false;
  mcd->target_id = chosen->id;
  return true;
}

bool player_boss_target_ok(unit *player, uint32_t world_id) {
  if (!KVT_ASSERT_TEXT(player && player->unit_type == unit_type_player, "player->unit_type == unit_type_player"))
    return false;
  if (player->world_id != world_id || player_id_is_in_shadows(player->id)) return false;
  return player->stats.hit_points > 0;
}

// Picks at random among the suitable players, not by distance. On failure the old target_id stays
// as it was, so boss_check_and_find_target clears it before calling.
bool boss_find_target(unit *m) {
  monster_custom_data *mcd = monster_get_custom_data(m);
  if (!mcd) return false;
  uint32_t ids[4];
  const int32_t n = monster_player_ids(ids);
  unit *ok[4];
  int32_t count = 0;
  for (int32_t i = 0; i < n; i++) {
    unit *p = live_player(ids[i]);
    if (p && player_boss_target_ok(p, m->world_id)) ok[count++] = p;
  }
  if (count == 0) return false;
  mcd->target_id = (count == 1 ? ok[0] : ok[KVT_RAND() % count])->id;
  return true;
}

bool boss_check_and_find_target(unit *m) {
  monster_custom_data *mcd = monster_get_custom_data(m);
  if (!mcd) return false;
  unit *t = live_player(mcd->target_id);
  if (t && player_boss_target_ok(t, m->world_id)) return true;
  mcd->target_id = invalid_id;
  if (boss_find_target(m)) return true;
  mcd->target_id = invalid_id;
  return false;
}

// Sets forces.x to -1 or 1 towards the target, and for ranged monsters also the aim in
// wand_direction. If the target is max_dy or more away vertically, neither changes.
void monster_face_target(unit *m, float max_dy) {
  monster_custom_data *mcd = nullptr;
  const monster_definition_data *def = nullptr;
  if (!monster_check(m, &mcd, &def)) return;
  if (mcd->target_id == invalid_id) {
    // With nobody to aim at, the aim becomes one of two diagonals, chosen by the direction the
    // monster is already heading.
    if (def->ranged_atk || m->unit_class == 35) mcd->wand_direction = monster_diagonals[m->forces.x > 0.0f ? 1 : 0];
    return;
  }
  vector2d t = m->position;
  monster_get_target_location(m, &t);
  if (std::fabs(m->position.y - t.y) >= max_dy) return;
  t.x = dungeon_wrap_toward(t.x, m->position.x);
  // A target at exactly the same x counts as being to the right.
  m->forces = {t.x - m->position.x < 0.0f ? -1.0f : 1.0f, 0.0f};
  if (!def->ranged_atk) return;
  monster_get_target_location(m, &t);
  t.x = dungeon_wrap_toward(t.x, m->position.x);
  // The aim runs from the middle of the monster's body to the middle of the target's, hence the
  // half height taken off the monster's y.
  vector2d d{t.x - m->position.x, t.y - (m->position.y - m->height / 2.0f)};
  monster_normalise(&d);
  mcd->wand_direction = d;
}

void monster_get_hit(unit *m, bool play_sound) {
  monster_custom_data *mcd = monster_get_custom_data(m);
  if (!mcd) return;
  // An invulnerable monster does not flash, but the hit still aggravates it and can give it a
  // target.
  if (!(m->stats.attribute_flags & attribute_invulnerable)) {
    m->flags |= unit_flag_hit_flash;
    mcd->hit_flash_ticks = 3;
  }
  mcd->flags |= monster_flags_aggravated;
  // Only a monster without a target looks for one here, so a hit does not switch a chase to
  // another player. Facing comes after the search because it reads the new target_id.
  if (mcd->target_id == invalid_id && (m->flags & unit_flag_team_bad) && monster_find_target(m)) {
    monster_face_target(m, 1952.0f);
    m->unit_mode = mcd->seek_mode;
  }
  if (play_sound) channel_play_at_position(sound_monster_hit, (int32_t)m->world_id, m->position.x, m->position.y);
  if (monster_is_boss_record(mcd) || (mcd->flags & monster_flags_no_hp_bar)) return;
  show_hp_bar(m, mcd);
}

void monster_heal_percent(uint32_t monster_id, int32_t percent) {
  unit *m = nullptr;
  monster_custom_data *mcd = monster_id_get_custom_data(monster_id, &m);
  if (!KVT_ASSERT_TEXT(mcd, "monster") || percent < 1) return;
  // Worked out in 64 bits and raised to at least 1: 5 percent of 30 is 150 / 100 = 1, and 1
  // percent of 30 rounds down to 0 but still heals 1.
  int64_t heal = (int64_t)percent * mcd->max_hit_points / 100;
  if (heal < 1) heal = 1;
  monster_heal_amount(m, (int32_t)(heal > INT32_MAX ? INT32_MAX : heal));
}

void monster_heal_amount(unit *m, int32_t amount) {
  monster_custom_data *mcd = monster_get_custom_data(m);
  if (!mcd) return;
  // The sum is made in 64 bits so that a huge amount meets the cap instead of overflowing.
  const int64_t hp = (int64_t)m->stats.hit_points + amount;
  m->stats.hit_points = hp < mcd->max_hit_points ? (int32_t)hp : mcd->max_hit_points;
}

void monster_fall(unit *m) {
  monster_custom_data *mcd = monster_get_custom_data(m);
  if (!mcd || (m->flags & unit_flag_airborne) || monster_is_boss_record(mcd) || m->unit_class == 22) return;
  m->unwrapped_position = {0.0f, 0.01f};
  // This class is made selectable and given a rectangle before the shape test below, which would
  // otherwise end the fall for a monster without a collision shape.
  if (m->unit_class == 58) {
    mcd->flags &= ~monster_flags_unselectable;
    m->collision_shape = unit_collision_shape_rectangle;
    unit_set_collision_box(m);
  }
  if (m->collision_shape == unit_collision_shape_none) return;
  // A monster that still has ground under it keeps its animation and mode.
  if (!fall_step(m)) return;
  unit_set_animation(m, &monster_anim_fall);
  m->unit_mode = mcd->target_id == invalid_id ? mcd->wander_mode : mcd->seek_mode;
}

void monster_wall_fall(unit *m, int32_t wall_dir_x, int32_t wall_dir_y) {
  monster_custom_data *mcd = monster_get_custom_data(m);
  if (!mcd || (m->flags & unit_flag_airborne) || !(mcd->flags & monster_flags_wall_walker)) return;
  const int32_t s = mcd->wall_walk_state;
  // The monster drops only when the given direction is the side its walk state clings to: left for
  // states 1 and 2, right for 3 and 4, below for 0, above for 5. In state 3, (1, 0) makes it drop
  // and (-1, 0) does nothing.
  bool drops = false;
  if (wall_dir_x == -1)
    drops = (s == 1 || s == 2);
  else if (wall_dir_x == 1)
    drops = (s == 3 || s == 4);
  else if (wall_dir_x == 0)
    drops = (wall_dir_y == 1 && s == 0) || (wall_dir_y == -1 && s == 5);
  if ((wall_dir_x == 1 || wall_dir_x == -1) && !KVT_ASSERT(wall_dir_y == 0)) return;
  if (!drops) return;
  // Back to the floor state before the fall step, so the monster no longer counts as clinging to a
  // wall.
  mcd->wall_walk_state = 0;
  if (fall_step(m)) unit_set_animation(m, &monster_anim_fall);
}

// Only records who pushed; the motion itself is made by monster_knockback, one step per call.
void monster_start_knockback(unit *m, unit *source) {
  monster_custom_data *mcd = monster_get_custom_data(m);
  if (!mcd || !KVT_ASSERT_TEXT(source, "source") || !KVT_ASSERT(source->unit_type == unit_type_player)) return;
  mcd->knockback_source_id = source->id;
}

void monster_knockback(unit *m) {
  monster_custom_data *mcd = nullptr;
  const monster_definition_data *def = nullptr;
  if (!monster_check(m, &mcd, &def)) return;
  if (!def->flies) {
    unit_set_animation(m, &monster_anim_fall);
    // A monster that cannot fly is pushed only while on the ground; in the air this step just lets
    // it fall.
    if (m->flags & unit_flag_airborne) {
      fall_step(m);
      return;
    }
  }
  // A wall walker is first taken off its wall, and this call ends without a push.
  if ((mcd->flags & monster_flags_wall_walker) && mcd->wall_walk_state != 0) {
    mcd->wall_walk_state = 0;
    fall_step(m);
    return;
  }
  if (mcd->knockback_source_id == invalid_id) return;
  unit *source = live_player(mcd->knockback_source_id);
  if (!KVT_ASSERT_TEXT(source, "player")) return;
  // Points away from the source, whose x is first moved to the copy nearest the monster. The
  // vertical part counts only in the air, which at this point only fliers can be, so a grounded
  // monster is pushed level.
  vector2d d{m->position.x - dungeon_wrap_toward(source->position.x, m->position.x),
             (m->flags & unit_flag_airborne) ? m->position.y - source->position.y : 0.0f};
  monster_normalise(&d);
  // The direction has length 1, so this is the distance moved per step: a source 3 to the left
  // gives d = (1, 0) and a motion of 0.3, or 0.5 with the pushed status.
  const float k = (m->stats.status_flags & unit_status_pushed) ? 0.5f : 0.3f;
  m->unwrapped_position = {d.x * k, d.y * k};
  collision_result cr{};
  if (def->flies)
    dungeon_box_collide_flying_unit(m, &cr, 0);
  else
    dungeon_box_collide_unit(m, &cr, 0);
}

// The yanked status must already be set. Stores a direction and a speed that covers the distance
// in 15 steps: a point 30 away gives 2 per step.
void monster_start_yanked(unit *m, const vector2d *point) {
  monster_custom_data *mcd = monster_get_custom_data(m);
  if (!mcd || !point) return;
  if (!KVT_ASSERT_TEXT(m->stats.status_flags & unit_status_yanked, "monster->stats.status_flags & status_flag_yanked"))
    return;
  vector2d d{dungeon_wrap_toward(point->x, m->position.x) - m->position.x, point->y - m->position.y};
  const float l = monster_normalise(&d);
  mcd->yank_direction = d;
  mcd->yank_speed = l / 15.0f;
  // The ghost flag is saved before it is forced on, so that monster_end_yanked can give back the
  // earlier state.
  mcd->yank_saved_flag = (int32_t)(m->flags & unit_flag_ghost);
  m->flags |= unit_flag_ghost;
}

void monster_end_yanked(unit *m) {
  monster_custom_data *mcd = monster_get_custom_data(m);
  if (!mcd) return;
  vector2d p = m->position;
  // The yank may end inside solid tiles, so a copy of the position climbs by 0.1 until the box is
  // free. The guard ends the search after 20000 tries, about 2000 units up.
  for (int32_t guard = 0; guard < 20000 && dungeon_test_box_area(m->world_id, &p, m->width, m->height, solid_tile_mask);
       guard++)
    p.y -= 0.1f;
  m->unwrapped_position = {0.0f, p.y - m->position.y};
  if (KVT_ASSERT_TEXT(m->collision_shape == unit_collision_shape_rectangle,
                      "u->collision_shape == unit_collision_shape_rectangle")) {
    unit_set_collision_box(m);
    if (m->unwrapped_position.y != 0.0f) {
      // The lift found above is applied as an ordinary move, with the monster marked airborne
      // beforehand.
      m->flags |= unit_flag_airborne;
      dungeon_move_unit(m);
    }
  }
  // Clears the ghost bit and puts back only the saved one, leaving the other flags as they are
  // now.
  m->flags = (m->flags & ~unit_flag_ghost) | ((uint32_t)mcd->yank_saved_flag & unit_flag_ghost);
  monster_fall(m);
}

// ---- status effects ---------------------------------------------------------------------------------

void spread_status(unit *m, uint32_t status_mask, int32_t buff_type) {
  // status_mask and buff_type have to describe the same effect: the mask is what skips neighbours
  // that already have it, so they are not given it again on every step.
  if (!monster_get_custom_data(m)) return;
  collision_result cr{};
  dungeon_aabb_collide_with_units(m->world_id, &m->aabb, collide_monsters, m->id, &cr, true);
  // Bounded by the list size as well as by the reported count.
  for (int32_t i = 0; i < cr.num_units && i < max_collision_units; i++) {
    unit *o = cr.unit_list[i];
    if (!KVT_ASSERT_TEXT(o && o->unit_type == unit_type_monster, "cr.unit_list[i]->unit_type == unit_type_monster"))
      return;
    if ((o->stats.status_flags & status_mask) || (o->flags & unit_flag_no_splash)) continue;
    unit_buffdebuff_add(o, buff_type, 0, invalid_id);
  }
}

namespace {
void poison_step(unit *m, int32_t b) {
  unit_take_poisoned_damage(m->id, b);
  if (m->stats.status_flags & unit_status_no_poison_spread) return;
  if (!KVT_ASSERT_TEXT(game_globals.client, "game_globals.client")) return;
  unit *player = live_player(game_globals.client->player_id);
  if (!KVT_ASSERT_TEXT(player, "player") || !(player->stats.attribute2_flags & 0x1000)) return;
  // Ten percent per rank, so rank 3 spreads when the roll is below 30 and rank 10 spreads on every
  // roll. The rank is that of game_globals.client's player, whoever caused the poison.
  const int32_t c = 10 * unit_find_buffdebuff_rank(player, 159);
  if (c <= 0) return;
  if (KVT_RAND() % 100 < c) spread_status(m, unit_status_poisoned, 40);
  // Added whether or not the roll spread the poison.
  unit_buffdebuff_add(m, 160, 0, invalid_id);
}
}  // namespace

void monster_do_status_effects(unit *m) {
  monster_custom_data *mcd = nullptr;
  const monster_definition_data *def = nullptr;
  if (!monster_check(m, &mcd, &def) || m->stats.hit_points <= 0 || m->stats.status_flags == 0) return;
  // The scaling factor is rounded to whole percent: 1.234 becomes 123. With 50 hit points in the
  // definition that gives 123 * 50 / 100 = 61, and five times as much, 305, for a monster that is
  // not a boss.
  const int64_t factor = kvt_ftol(std::floor(monster_get_hp_scaling_factor(m->level) * 100.0f + 0.5f));
  int64_t b = factor * def->hp / 100;
  if (!monster_is_boss_record(mcd)) b *= 5;
  // Clamped because the damage calls take 32 bits, which a high level times five could exceed.
  const int32_t base = (int32_t)(b > INT32_MAX ? INT32_MAX : (b < INT32_MIN ? INT32_MIN : b));
  if (m->stats.status_flags & unit_status_poisoned) poison_step(m, base);
  if (m->stats.status_flags & unit_status_burning) {
    unit_take_on_fire_damage(m->id, base);
    spread_status(m, unit_status_burning, 42);
  }
  // A chance of 10 in 1000 on each step; the number is drawn only for shocked monsters.
  if ((m->stats.status_flags & unit_status_shocked) && KVT_RAND() % 1000 <= 9) {
    unit_take_lightning_damage(m->id, base);
    unit_buffdebuff_add(m, 44, 0, invalid_id);
    player_try_conductor(m);
  }
  // Bleeding acts on every seventh game tick, while poison and burning act on each call.
  if ((m->stats.status_flags & unit_status_bleeding) && game_tick_count % 7 == 0)
    unit_take_bleeding_damage(m->id, base);
}
