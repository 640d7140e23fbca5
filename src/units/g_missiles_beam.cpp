// Beams, the two boss bombs and the reflection of missiles by players and two monster classes.
#include <cmath>

#include "core/ec_assert.h"
#include "core/ec_cursor.h"
#include "core/ec_random.h"
#include "core/ec_trig.h"
#include "core/gdi_main.h"
#include "generated/kvt_ids.h"
#include "gfx/vro_view.h"
#include "items/item_defs.h"
#include "player/g_player_death.h"
#include "sound/ec_fmod.h"
#include "units/g_buffdebuff.h"
#include "units/g_client.h"
#include "units/g_collision.h"
#include "units/g_damage.h"
#include "units/g_game_globals.h"
#include "units/g_missiles.h"
#include "units/missiles_local.h"
#include "units/unit_defs.h"
#include "vfx/g_effects.h"
#include "vfx/g_particles.h"
#include "world/g_dungeon.h"
#include "world/g_dungeon_dig.h"

// Beams, bombs and reflections each run on a unit that exists already, and the first two end by
// deleting it. A beam is pinned to its source's weapon end on each followed step, cut at the first
// wall, and deals damage on the one step where its timer meets its damage mark. A bomb grows until
// its life runs out, then hurts the current player if near enough. A reflection leaves the
// incoming missile as it is and adds new ones owned by the target, so a true result is how the
// caller learns of it. Beam hits pass through the shared missile hit list, which must be cleared
// before each collection.
const int32_t reflect_damage_percent[num_reflect_ranks] = {50, 60, 70, 80, 90, 100, 110, 120, 140};

// clang-format off
const int32_t miniboss_bomb_frames[num_miniboss_bomb_frames] = {
  42, 43, 42, 42, 43, 43, 42, 42, 42, 43, 43, 43, 43, 43, 43, 43, 42, 42, 42, 42, 43, 43, 43, 43, 43, 42, 42, 42,
  42, 42, 43, 43, 43, 43, 43, 43, 42, 42, 42, 42, 42, 42, 43, 43, 43, 43, 43, 43, 43, 42, 42, 42, 42, 42, 42, 42,
};
// clang-format on

namespace {

constexpr int32_t beam_steps = 5;        // a beam hurts in its first step and ends in its fifth
// With timer and mark both at 5, the mark falls to -55 after the hit. The timer only counts down
// to 0 before the beam is deleted, so the two cannot meet again.
constexpr int32_t beam_mark_drop = 60;   // the damage mark moves out of the timer's reach
constexpr uint32_t beam_dust_every = 8;  // steps between the dust puffs where a beam meets a wall
constexpr float spark_size_of_diameter = 0.75f;
constexpr float spark_speed = 0.05f;
constexpr int32_t spark_white_below = 25;
constexpr float spark_jitter = 0.4f;
constexpr uint32_t spark_flags = 0;  // straight motion, no resize or fade

// Growth is added to the radius once per update: 25 steps at 0.04 add 1.0.
constexpr float boss3_growth = 0.04f;
constexpr int32_t boss3_damage = 50000000;
constexpr float miniboss_growth = 0.06f;
constexpr int32_t miniboss_damage = 1000000;
constexpr float two_pi = 6.283185f;
constexpr float bomb_phase_step = 0.1f;
constexpr float blast_reach = 0.75f;  // of the bomb's radius

constexpr int32_t monster_class_krampus = monster_class_miniboss_shaman;
constexpr int32_t monster_class_mogravain = monster_class_bee_swarm;
// Compared with a squared distance, so the limit is 6 units and no square root is needed.
constexpr float krampus_safe_distance_squared = 36.0f;
constexpr int32_t monster_reflect_damage_factor = 4;

constexpr int32_t reflect_guard_bonus = 25;
constexpr int32_t weapon_type_shield = 4;
constexpr int32_t tree_reflect_kind_shield = 4;
constexpr int32_t tree_reflect_kind_bonus = 8;
constexpr double tree_spread_angle = 0.1570796;
constexpr float aim_max_y = 1951.9999f;

bool has(uint32_t word, uint32_t bits) { return (word & bits) != 0; }

// Saturates instead of wrapping, so an oversized damage value cannot turn negative.
int32_t clamp_i32(int64_t v) { return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : (int32_t)v; }
// The product is taken in 64 bits before dividing: 1500000000 at 140 / 100 passes through
// 210000000000 and ends at 2100000000, which still fits. Division truncates, so 5 at 50 percent
// gives 2.
int32_t scale_damage(int32_t damage, int64_t num, int64_t den) { return clamp_i32((int64_t)damage * num / den); }

// The checks every reflection makes first; the missile, or null.
unit *reflect_missile_of(uint32_t missile_id, const unit *target) {
  // The id is tested before the lookup, and the lookup gives null for a slot that no longer holds
  // that id. Because the target is tested here too, callers may use it freely once they get a
  // non-null missile.
  if (!KVT_ASSERT(missile_id != invalid_id)) return nullptr;
  unit *m = unit_from_id(missile_id);
  if (!KVT_ASSERT_TEXT(m, "missile")) return nullptr;
  if (!KVT_ASSERT_TEXT(m->unit_type == unit_type_missile, "missile->unit_type == unit_type_missile")) return nullptr;
  if (!KVT_ASSERT(target)) return nullptr;
  return m;
}

// ---- beams ---------------------------------------------------------------------------------------

void beam_sparks(unit *m, const vector2d &start, const vector2d &direction, float length) {
  const missile_definition_data *row = missile_row_of(m);
  const float size = spark_size_of_diameter * row->drawn_diameter;
  vector2d at = start;
  // One spark per unit of length, beginning at the weapon end: a length of 3.5 gives four sparks,
  // at 0, 1, 2 and 3 along the direction.
  for (float left = length; left > 0.0f; left -= 1.0f) {
    const uint32_t colour = KVT_RAND() % 100 < spark_white_below ? colour_white : row->color;
    // The random fraction runs from 0 to 0.9999, so each offset lies from -0.2 to just under 0.2,
    // centred on the beam.
    const float jx = (float)(KVT_RAND() % 10000) / 10000.0f * spark_jitter - spark_jitter / 2;
    const float jy = (float)(KVT_RAND() % 10000) / 10000.0f * spark_jitter - spark_jitter / 2;
    const int32_t life = 5 + KVT_RAND() % 15;
    // Rolls 50 to 99 send the spark back towards the weapon, so about half drift each way.
    const bool back = KVT_RAND() % 100 > 49;
    const vector2d heading = back ? vector2d{-direction.x, -direction.y} : direction;
    const vector2d p{at.x + jx, at.y + jy};
    emitter_particle(spark_flags, m->world_id, &p, &heading, spark_speed, life, size, size, colour, colour);
    at.x += direction.x;
    at.y += direction.y;
  }
}

// The beam's end from the weapon end along the direction, stopped at the first wall; its length.
float beam_reach(unit *m, const vector2d &start, const vector2d &direction, vector2d *end) {
  const missile_custom_data *mcd = missile_data(m);
  // The full reach is speed times distance; a wall can only replace it with the length measured to
  // the hit point.
  float length = mcd->max_velocity * mcd->distance;
  *end = vector2d{start.x + direction.x * length, start.y + direction.y * length};
  collision_result cr{};
  dungeon_line_collide(m->world_id, &start, end, &cr);
  if (cr.result) {
    *end = cr.location;
    // The global tick limits the dust to one puff in 8 ticks while the beam rests on a wall. A
    // beam whose steps miss such a tick makes none.
    if (game_tick_count % beam_dust_every == 0) {
      const vector2d back{-direction.x, -direction.y};
      hit_wall_dust(m->world_id, end, &back);
    }
    const float dx = end->x - start.x, dy = end->y - start.y;
    // The length must follow the shortened end, since both damage and sparks walk by length and
    // would otherwise carry on behind the wall.
    length = (float)kvt_sqrt(dx * dx + dy * dy);
  }
  return length;
}

void beam_follow(unit *m, const vector2d &start, const vector2d &direction) {
  missile_custom_data *mcd = missile_data(m);
  // This field holds the displacement for the coming move, not a place. The move has to come
  // before the damage, because missile_beam_damage starts its walk at the missile's position.
  m->unwrapped_position = vector2d{start.x - m->position.x, start.y - m->position.y};
  dungeon_move_unit(m);
  vector2d end{};
  const float length = beam_reach(m, start, direction, &end);
  if (m->model_id != invalid_id) particle_update_beam_end(m->model_id, &end);
  // The mark picks the step that hurts; on the other steps the beam is only moved and redrawn.
  if (mcd->beam_timer == mcd->beam_damage_mark) {
    missile_beam_damage(m, length, &direction);
    mcd->beam_damage_mark -= beam_mark_drop;
  }
  const int32_t before = mcd->beam_timer;
  mcd->beam_timer -= 1;
  // The test uses the value before the decrement, so the timer must start at 1 or more for the
  // beam to end here. Deletion comes last because the sparks still read the missile's definition
  // and world.
  if (before == 1) {
    beam_sparks(m, start, direction, length);
    missile_delete(m);
  }
}

// ---- bombs ---------------------------------------------------------------------------------------

// The current player in the bomb's world within (0.75 r)^2 + (width / 2)^2 of the bomb, or null.
unit *player_in_blast(const unit *bomb) {
  unit *p = missile_imports.current_player();
  if (!p || p->world_id != bomb->world_id) return nullptr;
  // The world wraps in x but not in y, so only the horizontal difference goes through the seam
  // helper.
  const float dx = missile_seam_dx(bomb->position.x, p->position.x), dy = bomb->position.y - p->position.y;
  const float reach = blast_reach * bomb->radius, half = p->width / 2;
  // Squares are compared, and a player exactly on the limit is missed. With radius 4 and player
  // width 2 the limit is 9 + 1 = 10, so an offset of (3, 1) is outside and (3, 0.9) is inside.
  return reach * reach + half * half > dx * dx + dy * dy ? p : nullptr;
}

void bomb_hits_player(unit *bomb, int32_t damage) {
  unit *p = player_in_blast(bomb);
  if (!p) return;
  // Equal minimum and maximum leave no spread in the bomb's damage.
  bomb->stats.min_damage = damage;
  bomb->stats.max_damage = damage;
  unit_take_damage(p->id, &bomb->stats, missile_data(bomb)->source_id, bomb->id);
  player_get_hit(p, true, false);
}

void bomb_grow(unit *bomb, float growth, float size_of_radius) {
  bomb->radius += growth;
  // The drawn size follows the radius through the caller's factor: 2 makes the width equal the
  // diameter, 4 makes it twice the diameter.
  bomb->width = bomb->height = size_of_radius * bomb->radius;
  if (bomb->model_id != invalid_id) particle_set_width_height(bomb->model_id, bomb->width, bomb->height);
}

// The boss-3 bomb's blast on every open cell within floor(radius) of its cell.
void boss3_cell_blasts(unit *bomb) {
  const int32_t r = missile_floor(bomb->radius);
  const int32_t cx = missile_floor(bomb->position.x), cy = missile_floor(bomb->position.y);
  for (int32_t dy = -r; dy <= r; dy++)
    for (int32_t dx = -r; dx <= r; dx++) {
      // The mask wraps x around the world and relies on irlg_width being a power of two: column -1
      // becomes the last column. Rows do not wrap and are skipped when outside.
      const int32_t y = cy + dy, x = (cx + dx) & (irlg_width - 1);
      // The limit is strict. A floored radius of 2 covers 9 cells, the centre and its eight
      // neighbours; 1 covers the centre alone, and 0 covers nothing.
      if (dx * dx + dy * dy >= r * r || y < 0 || y >= irlg_height) continue;
      if (!missile_cell_is_open(bomb->world_id, x, y)) continue;
      const vector2d centre{(float)x + 0.5f, (float)y + 0.5f};
      missile_do_explosion(bomb, &centre);
    }
}

int32_t miniboss_frame(int32_t life) {
  // As life falls the table is read from its end towards entry 0, and a negative life stays on
  // entry 0.
  if (life < num_miniboss_bomb_frames) return miniboss_bomb_frames[life < 0 ? 0 : life];
  // Before the table takes over, the frame swaps every 16 steps: life 112 to 127 gives 42, and 96
  // to 111 gives 43.
  return ((life >> 4) & 1) ^ 43;
}

// ---- reflection ----------------------------------------------------------------------------------

// The direction from the player to the world point under the current client's cursor.
vector2d cursor_aim(const unit *player) {
  if (!KVT_ASSERT(game_globals.client)) return vector2d{0.0f, 0.0f};
  // The cursor belongs to the current client, whichever player is passed in, so the caller must
  // pass that client's player.
  const uint32_t client_index = game_globals.client->client_id;
  vector3d world{};
  vro_view_to_world(client_index, cursor_get_position(client_index), &world);
  float y = world.y;
  // The height is clamped before the direction is taken, so a cursor above or below the allowed
  // range aims at its edge.
  if (y < 0.0f) y = 0.0f;
  if (y > aim_max_y) y = aim_max_y;
  return missile_normalise(vector2d{world.x - player->position.x, y - player->position.y});
}

vector2d turned(const vector2d &v, double angle) {
  // A plain rotation that keeps the length: (1, 0) turned by tree_spread_angle, 9 degrees, becomes
  // about (0.988, 0.156).
  const double s = kvt_sin(angle), c = kvt_cos(angle);
  return vector2d{(float)(v.x * c - v.y * s), (float)(v.x * s + v.y * c)};
}

bool monster_reflect(uint32_t missile_id, unit *target, int32_t monster_class, bool near_is_safe) {
  unit *m = reflect_missile_of(missile_id, target);
  if (!m) return false;
  if (target->unit_type != unit_type_monster || target->unit_class != monster_class) return false;
  if (near_is_safe) {
    // The distance runs from where the missile started, not from where it is now. A start offset
    // of (3, 4) gives 25 and is let through; (6, 0) gives exactly 36 and is reflected.
    const vector2d start = missile_data(m)->start_position, centre = missile_unit_centre(target);
    const float dx = missile_seam_dx(start.x, centre.x), dy = start.y - centre.y;
    if (dx * dx + dy * dy < krampus_safe_distance_squared) return false;
  }
  // The missile's displacement for this step is reversed, so the new one heads back the way it
  // came.
  const vector2d back = missile_normalise(vector2d{-m->unwrapped_position.x, -m->unwrapped_position.y});
  // Works on a copy, so raising the damage leaves the incoming missile's own stats unchanged.
  unit_stats stats = m->stats;
  stats.min_damage = scale_damage(stats.min_damage, monster_reflect_damage_factor, 1);
  stats.max_damage = scale_damage(stats.max_damage, monster_reflect_damage_factor, 1);
  missile_add(target, &stats, &m->position, &back, m->unit_class);
  return true;
}

}  // namespace

// ---- beams ---------------------------------------------------------------------------------------

void update_beam_missile(unit *missile) {
  if (!KVT_ASSERT(missile)) return;
  if (!KVT_ASSERT(missile->unit_type == unit_type_missile)) return;
  if (!KVT_ASSERT_TEXT(missile_row_of(missile), "mcd")) return;
  if (!KVT_ASSERT_TEXT(missile->unit_class >= 0, "missile_type >= 0")) return;
  if (!KVT_ASSERT_TEXT(missile->unit_class < num_missile_definitions, "missile_type < num_missile_definitions")) return;
  const missile_custom_data *mcd = missile_data(missile);
  if (mcd->beam_source_id == invalid_id) return;
  // The range test comes first because unit_from_id asserts on an id outside the table; such an id
  // becomes null and is caught by the assert below.
  unit *source = mcd->beam_source_id < (uint32_t)unit_hash_size ? unit_from_id(mcd->beam_source_id) : nullptr;
  if (!KVT_ASSERT(source)) return;
  vector2d end_of_wand{}, direction{};
  float angle = 0.0f;
  // Without a weapon end the whole step is skipped, so the beam's timer does not advance either.
  if (!missile_imports.weapon_end(source, &end_of_wand, &direction, &angle)) return;
  const float half = missile_row_of(missile)->collision_radius;
  // A weapon end inside a wall ends the beam at once, with dust and sound but without damage, even
  // if the damage step had not come yet.
  if (dungeon_square_is_open(missile->world_id, half, &end_of_wand)) {
    beam_follow(missile, end_of_wand, direction);
    return;
  }
  const vector2d back{-direction.x, -direction.y};
  hit_wall_dust(missile->world_id, &end_of_wand, &back);
  channel_play_at_position(sound_missile_wall, (int32_t)missile->world_id, end_of_wand.x, end_of_wand.y);
  missile_delete(missile);
}

void missile_beam_damage(unit *missile, float beam_length, const vector2d *direction) {
  if (!KVT_ASSERT(missile)) return;
  if (!KVT_ASSERT(missile->unit_type == unit_type_missile)) return;
  if (!KVT_ASSERT(beam_length > 0.0f)) return;
  if (!KVT_ASSERT_TEXT(missile_row_of(missile), "mcd")) return;
  if (!KVT_ASSERT_TEXT(direction, "target")) return;
  const missile_custom_data *mcd = missile_data(missile);
  const uint32_t filter = missile_side_filter(mcd);
  // The list is shared by the missile code, so entries left from an earlier use would be hurt by
  // this beam.
  missile_hit_list_clear();
  vector2d at = missile->position;
  // Cells are sampled one unit apart. For a length of 2.5 the samples lie at 0, 1 and 2, and the
  // point is left at 3, just past the beam's end, which is where the digging below takes its cell.
  for (float left = beam_length; left > 0.0f; left -= 1.0f) {
    missile_hit_list_collect(missile->world_id, missile_floor(at.x), missile_floor(at.y), filter);
    at.x += direction->x;
    at.y += direction->y;
  }
  if (has(missile->stats.weapon_flags, missile_weapon_dig_mask)) {
    const int32_t yy = missile_floor(at.y);
    // Row 0 and rows outside the world are not dug; the units already collected are still hurt.
    if (KVT_ASSERT(yy > 0) && KVT_ASSERT(yy < irlg_height)) {
      // Moves bit 9 of the weapon flags down to bit 1, so the argument is either 0 or 2.
      const int32_t collect = (int32_t)((missile->stats.weapon_flags >> 8) & 2);
      dungeon_aoe_dig(missile->world_id, missile_floor(at.x) & (irlg_width - 1), yy, &missile->stats, 0, collect);
    }
  }
  for (int32_t i = 0; i < missile_hit_count; i++) {
    // Ids are looked up again for each entry, because damage or an explosion earlier in this loop
    // may have freed a unit.
    unit *u = unit_from_id(missile_hit_list[i]);
    if (!u) continue;
    unit_take_damage(u->id, &missile->stats, mcd->source_id, invalid_id);
    missile_unit_reacts(u, true);
    const vector2d centre = missile_unit_centre(u);
    missile_do_explosion(missile, &centre);
    // The stopping unit is itself hurt; those after it in the list are spared.
    if (has(u->flags, unit_flag_stops_piercing)) break;
  }
  missile_sound(missile, missile_hit_count > 0 ? sound_missile_hit : sound_missile_wall);
}

// ---- boss bombs ----------------------------------------------------------------------------------

void update_boss3_direct(unit *missile) {
  if (!KVT_ASSERT(missile)) return;
  if (!KVT_ASSERT(missile->unit_class == missile_type_boss3_direct)) return;
  missile_custom_data *mcd = missile_data(missile);
  bomb_grow(missile, boss3_growth, 2.0f);
  mcd->life -= 1;
  // The life is tested after the decrement, so a bomb starting with life 3 blasts on its fourth
  // update. Growth comes first, so the blast uses the final radius.
  if (mcd->life >= 0) return;
  bomb_hits_player(missile, boss3_damage);
  boss3_cell_blasts(missile);
  missile_sound(missile, sound_missile_hit);
  missile_delete(missile);
}

void update_miniboss_bomb(unit *missile) {
  if (!KVT_ASSERT(missile)) return;
  if (!KVT_ASSERT(missile->unit_class == missile_type_miniboss_bomb)) return;
  missile_custom_data *mcd = missile_data(missile);
  if (missile->model_id != invalid_id) particle_set_texture(missile->model_id, miniboss_frame(mcd->life));
  // The flag makes the random starting phase a one-time choice. Without it the angle would be
  // drawn anew each step and the bob would become a jitter.
  if (!has(mcd->missile_flags, missile_flag_bomb_phase)) {
    mcd->angle = (float)(KVT_RAND() % 10000) / 10000.0f * two_pi;
    mcd->missile_flags |= missile_flag_bomb_phase;
  }
  bomb_grow(missile, miniboss_growth, 4.0f);
  // The bob relinks the bomb when it crosses into the row below, so its tile's list stays right.
  const float y = (float)(floor((double)missile->position.y) + 0.5 + 0.5 * kvt_sin(mcd->angle));
  // Only y changes. It swings around the middle of the bomb's row: in row 10 the centre is 10.5
  // and the reach is 10.0 to 11.0.
  const vector2d bobbed{missile->position.x, y};
  dungeon_warp_unit(missile, &bobbed);
  mcd->angle = (float)((double)mcd->angle + bomb_phase_step);
  // One subtraction is enough because a step adds only 0.1; a full bob takes about 63 steps.
  if (mcd->angle >= two_pi) mcd->angle -= two_pi;
  const int32_t before = mcd->life;
  mcd->life -= 1;
  // Tests the life before the decrement, unlike the boss-3 bomb: life 3 blasts on the third
  // update, and life 1 or less on the next one.
  if (before > 1) return;
  bomb_hits_player(missile, miniboss_damage);
  explosion_particle(&missile->position, missile->world_id, missile->radius);
  missile_sound(missile, sound_miniboss_bomb);
  missile_delete(missile);
}

// ---- reflection ----------------------------------------------------------------------------------

bool missile_try_reflect(uint32_t missile_id, unit *target) {
  unit *m = reflect_missile_of(missile_id, target);
  if (!m) return false;
  if (target->unit_type != unit_type_player) return false;
  // The caller must have checked this flag already; its absence is an assertion failure, not just
  // a refused reflection.
  if (!KVT_ASSERT_TEXT(has(target->stats.warrior_flags, warrior_flag_reflect_missiles),
                       "target->stats.warrior_flags & warrior_flags_reflect_missiles"))
    return false;
  int32_t chance = target->stats.reflect_percent;
  // Guarding takes precedence and the two do not add up: a base of 20 becomes 40 when guarding, or
  // 45 with the bonus alone.
  if (has(target->flags, unit_flag_guarding))
    chance *= 2;
  else if (has(target->stats.warrior_flags, warrior_flag_reflect_bonus))
    chance += reflect_guard_bonus;
  // Rolls from 0 up to and including the chance succeed, so 20 covers 21 of the 100 values, and 99
  // or more reflects without fail.
  if (KVT_RAND() % 100 > chance) return false;
  missile_do_reflect(m, target, unit_find_buffdebuff_rank(target, buff_ancient_plate_chest));
  return true;
}

void missile_do_reflect(unit *missile, unit *target, int32_t rank) {
  if (!KVT_ASSERT(missile) || !KVT_ASSERT(target)) return;
  unit_stats stats = missile->stats;
  // A target without positive minimum damage sends the missile back with the missile's own damage.
  if (target->stats.min_damage > 0) {
    // Keeps the index inside the table: a rank below 0 uses the first entry, one too high the
    // last. Rank 2 gives 70 percent, turning a target's minimum of 200 into 140.
    const int32_t r = rank < 0 ? 0 : rank >= num_reflect_ranks ? num_reflect_ranks - 1 : rank;
    const int32_t pct = reflect_damage_percent[r];
    stats.min_damage = scale_damage(target->stats.min_damage, pct, 100);
    stats.max_damage = scale_damage(target->stats.max_damage, pct, 100);
  }
  stats.damage_done_reduction_percent = target->stats.damage_done_reduction_percent;
  const vector2d aim = cursor_aim(target);
  // The new missile keeps the type and place of the old one but belongs to the target and flies
  // towards the cursor.
  missile_add(target, &stats, &missile->position, &aim, missile->unit_class);
}

bool missile_try_block_reflect(uint32_t missile_id, unit *target) {
  unit *m = reflect_missile_of(missile_id, target);
  if (!m) return false;
  // The type test comes first, so the weapon lookup runs only for players.
  if (target->unit_type != unit_type_player || missile_imports.player_weapon_type(target) != weapon_type_shield)
    return false;
  const uint8_t *tree = unit_find_buffdebuff_ancient_tree(target, buff_t_ancient_plate_chest);
  if (!KVT_ASSERT(tree)) return false;
  // Each point in this entry adds 10 to the threshold, so 3 points let rolls 0 to 30 through, and
  // 10 points always succeed.
  if (KVT_RAND() % 100 > 10 * tree[7]) return false;
  missile_do_t_reflect(m, target, tree, tree_reflect_kind_shield);
  return true;
}

void missile_do_t_reflect(unit *missile, unit *target, const uint8_t *tree, int32_t kind) {
  if (!KVT_ASSERT(missile) || !KVT_ASSERT(target) || !KVT_ASSERT(tree)) return;
  // With 3 in entry 0 the share is 80 percent; for the bonus kind, 2 in entry 9 raises it to 90.
  int32_t pct = 50 + 10 * tree[0];
  if (kind == tree_reflect_kind_bonus) pct += 5 * tree[9];
  unit_stats stats = missile->stats;
  if (target->stats.min_damage > 0) {
    stats.min_damage = scale_damage(target->stats.min_damage, pct, 100);
    stats.max_damage = scale_damage(target->stats.max_damage, pct, 100);
  }
  // A non-zero entry 5 frees the reflected missile from the target's damage reduction.
  stats.damage_done_reduction_percent = tree[5] ? 0 : target->stats.damage_done_reduction_percent;
  const vector2d aim = cursor_aim(target);
  const int32_t type = missile->unit_class;
  // Values 1 and 2 give two missiles, 9 degrees to either side of the aim; 3 or more adds one
  // straight ahead. Each carries the full stats, as the damage is not divided among them.
  if (kind == tree_reflect_kind_shield && tree[6]) {
    const vector2d left = turned(aim, tree_spread_angle), right = turned(aim, -tree_spread_angle);
    missile_add(target, &stats, &missile->position, &left, type);
    missile_add(target, &stats, &missile->position, &right, type);
    if (tree[6] >= 3) missile_add(target, &stats, &missile->position, &aim, type);
  } else {
    missile_add(target, &stats, &missile->position, &aim, type);
  }
  // Runs once per reflection, however many missiles were added above.
  if (tree[3]) {
    const uint32_t item_id = unit_find_buffdebuff_item_id(target, buff_t_ancient_plate_chest);
    // Item ids are unit ids: the item in unit slot 0 has id 0, and only invalid_id means none.
    if (KVT_ASSERT_TEXT(item_id != invalid_id, "item_id"))
      unit_buffdebuff_add(target, buff_t_ancient_plate_chest_crit_next, 0, item_id);
  }
}

// Passing true lets missiles that started less than 6 units away through.
bool missile_try_krampus_reflect(uint32_t missile_id, unit *target) {
  return monster_reflect(missile_id, target, monster_class_krampus, true);
}

// Passing false means the starting distance plays no part.
bool missile_try_mogravain_reflect(uint32_t missile_id, unit *target) {
  return monster_reflect(missile_id, target, monster_class_mogravain, false);
}
