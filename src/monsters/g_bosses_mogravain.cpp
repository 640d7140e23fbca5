// Mogravain: a boss that keeps to one room and fights in a cycle. It stands, then either spins in
// a damaging whirlwind (reflecting missiles) or calls one minion, an imp or an orb, and waits
// shielded and growing until the minion is gone; after either it fires a ring of missiles and
// teleports to another spot of the room. An orb that lives out its time heals the boss and
// explodes.
#include "monsters/g_bosses_mogravain.h"

#include <cmath>

#include "core/ec_assert.h"
#include "core/ec_random.h"
#include "core/ec_trig.h"
#include "core/gdi_main.h"
#include "generated/kvt_ids.h"
#include "monsters/g_bosses.h"
#include "monsters/g_monsters.h"
#include "monsters/g_monsters_create.h"
#include "monsters/g_monsters_death.h"
#include "monsters/g_monsters_hit.h"
#include "monsters/monsters_local.h"
#include "sound/ec_fmod.h"
#include "units/g_collision.h"
#include "units/g_damage.h"
#include "units/g_missiles.h"
#include "vfx/g_effects.h"
#include "vfx/g_particles.h"

namespace {
// boss_dwords
constexpr int32_t dword_ai_state = 0;
constexpr int32_t dword_minion_id = 1;
constexpr int32_t dword_shield_frame = 2;
constexpr int32_t dword_location = 3;
constexpr int32_t orb_dword_boss_id = 1;
constexpr int32_t vector_room_loc_1 = 3;
constexpr int32_t num_room_locs = 5;

constexpr uint32_t state_idle = 0;
constexpr uint32_t state_whirlwinding = 1;
constexpr uint32_t state_waiting = 2;
constexpr uint32_t state_teleporting = 3;

constexpr int32_t monster_type_mogravain_imp = monster_class_town_guard;
constexpr uint32_t shield_frame = 27;
constexpr uint32_t whirl_reflect_bit = 0x400;
constexpr uint32_t particle_colour = 0xFFFFFFFFu;
constexpr int32_t missile_ring = 4;
constexpr uint32_t sound_ring = sound_mana_restore;
constexpr uint32_t sound_orb_blast = sound_error_buzz;
constexpr float ring_step = 0.39269906f;
constexpr float max_scale = 3.0f;

constexpr vector2d room_offsets[num_room_locs] = {{0, 0}, {-20, -10}, {21, -10}, {-20, 7}, {21, 7}};

// clang-format off
const anim_data anim_stance    = {anim_flag_loop, 2, 30,  {0, 2},   {0.0f, -0.15f}};
const anim_data anim_whirlwind = {anim_flag_loop, 1, 100, {24},     {0.0f, 0.0f}};
const anim_data anim_casting   = {anim_flag_loop, 2, 30,  {16, 18}, {0.0f, 0.0f}};
// clang-format on

monster_custom_data *checked(unit *m, int32_t monster_class, const char *text) {
  monster_custom_data *mcd = nullptr;
  if (!monster_check(m, &mcd, nullptr)) return nullptr;
  if (!KVT_ASSERT_TEXT(m->unit_class == monster_class, text)) return nullptr;
  return mcd;
}

monster_custom_data *mogravain(unit *m) { return checked(m, monster_type_mogravain, "monster->unit_class == 78"); }

vector2d centre_of(const unit *u) { return {u->position.x, u->position.y - u->height * 0.5f}; }

void set_room_loc(monster_custom_data *mcd, int32_t index, vector2d at, float dx, float dy) {
  const float whole = std::floor(at.x);
  const int32_t col =
      (((int32_t)whole + (int32_t)dx) % world_columns_count + world_columns_count) % world_columns_count;
  mcd->boss_vectors[index] = {at.x - whole + (float)col, at.y + dy};
}

const anim_data *anim_of_state(uint32_t state) {
  if (state == state_whirlwinding) return &anim_whirlwind;
  if (state == state_teleporting) return &anim_casting;
  return &anim_stance;
}

void enter(unit *m, monster_custom_data *mcd, uint32_t state) {
  mcd->boss_dwords[dword_ai_state] = state;
  unit_set_animation(m, anim_of_state(state));
}

// A record whose state, location or flicker left the values the boss uses goes back to the
// start: idle, no minion, no shield.
bool record_ok(unit *m, monster_custom_data *mcd) {
  const bool ok = mcd->boss_dwords[dword_ai_state] <= state_teleporting &&
                  mcd->boss_dwords[dword_location] < (uint32_t)num_room_locs && mcd->boss_ints[0] >= 0 &&
                  mcd->boss_ints[0] <= 2 && mcd->boss_ints[2] >= 0 && mcd->boss_ints[2] <= 3 &&
                  mcd->boss_ints[4] >= 0 && std::isfinite(mcd->boss_floats[0]) && mcd->boss_floats[0] >= 1.0f &&
                  mcd->boss_floats[0] <= max_scale;
  if (KVT_ASSERT_TEXT(ok, "mogravain state")) return true;
  mcd->boss_dwords[dword_minion_id] = invalid_id;
  mcd->boss_dwords[dword_shield_frame] = shield_frame;
  mcd->boss_dwords[dword_location] = 0;
  for (int32_t i = 0; i <= 4; i++) mcd->boss_ints[i] = 0;
  mcd->boss_floats[0] = 1.0f;
  enter(m, mcd, state_idle);
  return false;
}

// A minion that left without dying (deleted with its area, its slot reused) counts as dead.
void clear_lost_minion(const unit *m, monster_custom_data *mcd) {
  uint32_t &id = mcd->boss_dwords[dword_minion_id];
  if (id == invalid_id) return;
  unit *minion = nullptr;
  monster_custom_data *ncd = monster_id_get_custom_data(id, &minion);
  const bool mine = ncd && class_in(minion->unit_class, {monster_type_mogravain_imp, monster_type_mogravain_orb}) &&
                    ncd->boss_dwords[orb_dword_boss_id] == m->id && !(minion->flags & unit_flag_delete);
  if (!KVT_ASSERT_TEXT(mine, "minion")) id = invalid_id;
}

bool player_alive(const unit *t) { return !(t->unit_type == unit_type_player && t->stats.hit_points <= 0); }

void flicker(monster_custom_data *mcd) {
  int32_t &phase = mcd->boss_ints[0], &timer = mcd->boss_ints[1], &count = mcd->boss_ints[2];
  if (phase == 0) {
    count = 0;
    if (KVT_RAND() % 1000 < 10) {
      phase = 1;
      timer = 6;
    }
  } else if (phase == 1) {
    if (--timer > 0) return;
    if (++count < 4) {
      timer = 6;
    } else {
      phase = 2;
      count = 0;
      timer = 180 + KVT_RAND() % 90;
    }
  } else {
    count = 0;
    if (--timer <= 0) phase = 0;
  }
}

uint32_t summon_imp(unit *m, monster_custom_data *mcd) {
  int32_t k = KVT_RAND() % num_room_locs;
  if ((uint32_t)k == mcd->boss_dwords[dword_location]) k = (k + 1) % num_room_locs;
  const int32_t index = vector_room_loc_1 + k;
  if (!KVT_ASSERT_TEXT(index >= vector_room_loc_1, "loc_index >= mogravain_vector_room_loc_1")) return invalid_id;
  return monster_create(monster_type_mogravain_imp, m->world_id, &mcd->boss_vectors[index], -1, m->level);
}

uint32_t summon_orb(unit *m, monster_custom_data *mcd) {
  const uint32_t at = mcd->boss_dwords[dword_location];
  int32_t k;
  if (at == 3)
    k = 4;
  else if (at == 4)
    k = 3;
  else
    k = KVT_RAND() % 1000 >= 500 ? 4 : 3;
  return monster_create(monster_type_mogravain_orb, m->world_id, &mcd->boss_vectors[vector_room_loc_1 + k], -1,
                        m->level);
}

void handle_idle(unit *m, monster_custom_data *mcd, const unit *t) {
  if (!KVT_ASSERT(mcd->boss_dwords[dword_ai_state] == state_idle)) return;
  if (mcd->attack_timer > 0 || KVT_RAND() % 100 > 80 || !player_alive(t)) return;
  if (KVT_RAND() % 1000 > 499) {
    mcd->boss_ints[3] = 240;
    enter(m, mcd, state_whirlwinding);
    return;
  }
  if (!KVT_ASSERT_TEXT(mcd->boss_dwords[dword_minion_id] == invalid_id,
                       "mcd->boss_dwords[ mogravain_dword_minion_id ] == invalid_id"))
    return;
  const uint32_t id = KVT_RAND() % 1000 < 500 ? summon_imp(m, mcd) : summon_orb(m, mcd);
  mcd->boss_dwords[dword_minion_id] = id;
  if (!KVT_ASSERT_TEXT(id != invalid_id, "mcd->boss_dwords[ mogravain_dword_minion_id ] != invalid_id")) return;
  if (monster_custom_data *ncd = monster_id_get_custom_data(id, nullptr)) ncd->boss_dwords[orb_dword_boss_id] = m->id;
  enter(m, mcd, state_waiting);
  mcd->boss_ints[4] = 60;
}

void handle_whirlwind(unit *m, monster_custom_data *mcd) {
  if (!KVT_ASSERT(mcd->boss_dwords[dword_ai_state] == state_whirlwinding)) return;
  if (game_tick_count % 10 == 0) {
    mcd->boss_vectors[2] = centre_of(m);
    const int32_t damage = boss_damage_roll(m);
    unit_do_aoe_damage_at_location(m, &mcd->boss_vectors[2], 3.0f * mcd->boss_floats[0], damage, 2, true);
  }
  if (--mcd->boss_ints[3] > 0) return;
  mcd->boss_ints[3] = 60;
  mcd->attack_timer = 300;
  enter(m, mcd, state_teleporting);
}

void handle_teleport(unit *m, monster_custom_data *mcd, const unit *t) {
  if (!player_alive(t)) return;
  if (mcd->boss_ints[3] > 0) mcd->boss_ints[3]--;
  if (mcd->boss_ints[3] > 0) return;
  mcd->boss_ints[3] = 0;
  const vector2d from = centre_of(m);
  float a = two_pi * monster_random_fraction();
  for (int32_t i = 0; i < 16; i++) {
    const vector2d d{(float)kvt_sin(a), (float)kvt_cos(a)};
    missile_add(m, &m->stats, &from, &d, missile_ring);
    a += ring_step;
    if (a > two_pi) a -= two_pi;
  }
  channel_play(sound_ring, 1.0f);
  uint32_t choices[3];
  int32_t n = 0;
  for (uint32_t k : {0u, 3u, 4u})
    if (k != mcd->boss_dwords[dword_location]) choices[n++] = k;
  const uint32_t k = choices[KVT_RAND() % n];
  mcd->boss_dwords[dword_location] = k;
  dungeon_warp_unit(m, &mcd->boss_vectors[vector_room_loc_1 + (int32_t)k]);
  enter(m, mcd, state_idle);
}

uint32_t shield_frame_at(int32_t steps) {
  if (steps >= 60) return shield_frame;
  const int32_t s = steps >= 32 ? 4 : (steps >= 16 ? 3 : 2);
  return shield_frame + (uint32_t)((steps >> s) & 1);
}

void set_shield_state(unit *m, monster_custom_data *mcd) {
  mcd->boss_vectors[2] = centre_of(m);
  uint32_t &particle = mcd->particle_ids[0];
  const int32_t steps = mcd->boss_ints[4];
  if (steps <= 0) {
    boss_set_invulnerable(m, false, true);
    if (particle != invalid_id) particle_remove(particle);
    particle = invalid_id;
    return;
  }
  boss_set_invulnerable(m, true, true);
  const uint32_t frame = shield_frame_at(steps);
  mcd->boss_dwords[dword_shield_frame] = frame;
  if (particle == invalid_id) {
    particle = particle_textured_add(m->world_id, &mcd->boss_vectors[2], particle_colour, (int32_t)frame);
    if (particle != invalid_id) particle_set_depth(particle, 0.25f);
  }
  if (particle == invalid_id) return;
  const float side = 2.0f * 2.75f * mcd->boss_floats[0];
  particle_set_width_height(particle, side, side);
  particle_set_texture(particle, (int32_t)frame);
}
}  // namespace

void mogravain_init_vars(unit *m) {
  monster_custom_data *mcd = mogravain(m);
  if (!mcd) return;
  const vector2d at = m->position;
  mcd->boss_vectors[0] = {at.x + 0.1f, at.y - 3.4f};
  mcd->boss_vectors[1] = at;
  for (int32_t i = 0; i < num_room_locs; i++)
    set_room_loc(mcd, vector_room_loc_1 + i, at, room_offsets[i].x, room_offsets[i].y);
  mcd->boss_floats[0] = 1.0f;
  mcd->boss_floats[2] = m->width;
  mcd->boss_floats[3] = m->height;
  mcd->boss_dwords[dword_ai_state] = state_idle;
  mcd->boss_dwords[dword_minion_id] = invalid_id;
  mcd->boss_dwords[dword_shield_frame] = shield_frame;
  mcd->boss_dwords[dword_location] = 0;
  for (int32_t i = 0; i <= 4; i++) mcd->boss_ints[i] = 0;
}

void monster_do_mogravain(unit *m) {
  monster_custom_data *mcd = mogravain(m);
  if (!mcd) return;
  record_ok(m, mcd);
  clear_lost_minion(m, mcd);
  unit_set_animation(m, anim_of_state(mcd->boss_dwords[dword_ai_state]));
  if (!boss_check_and_find_target(m)) return;
  const unit *t = unit_from_id(mcd->target_id & unit_id_mask);
  if (!KVT_ASSERT_TEXT(t, "player")) return;
  // Faces the nearest copy of the target across the seam: the world's own distance, never a view.
  m->forces.x = dungeon_wrap_toward(t->position.x, m->position.x) >= m->position.x ? 1.0f : -1.0f;
  const float s = mcd->boss_floats[0];
  mcd->boss_vectors[0] = {m->position.x + m->forces.x * 0.1f * s,
                          m->position.y - 3.4f * s + (m->anim_frame != 0 ? 0.15f * s : 0.0f)};
  flicker(mcd);
  switch (mcd->boss_dwords[dword_ai_state]) {
    case state_idle:
      handle_idle(m, mcd, t);
      break;
    case state_whirlwinding:
      handle_whirlwind(m, mcd);
      break;
    case state_waiting:
      if (mcd->boss_dwords[dword_minion_id] == invalid_id) {
        mcd->attack_timer = 420;
        mcd->boss_ints[4] = 60;
        mcd->boss_ints[3] = 60;
        enter(m, mcd, state_teleporting);
      } else if (player_alive(t) && t->world_id == m->world_id) {
        mcd->boss_floats[0] = std::fmin(mcd->boss_floats[0] + 0.002f, max_scale);
      }
      break;
    default:
      handle_teleport(m, mcd, t);
      break;
  }
  if (mcd->boss_dwords[dword_ai_state] != state_waiting && mcd->boss_ints[4] > 0) mcd->boss_ints[4]--;
  m->width = mcd->boss_floats[2] * mcd->boss_floats[0];
  m->height = mcd->boss_floats[3] * mcd->boss_floats[0];
  unit_set_collision_box(m);
  set_shield_state(m, mcd);
  if (mcd->boss_dwords[dword_ai_state] == state_whirlwinding)
    m->stats.expansion_stats[3] |= (int32_t)whirl_reflect_bit;
  else
    m->stats.expansion_stats[3] &= ~(int32_t)whirl_reflect_bit;
}

void monster_do_mogravain_orb(unit *orb) {
  monster_custom_data *ocd = checked(orb, monster_type_mogravain_orb, "monster->unit_class == 80");
  if (!ocd) return;
  if (ocd->boss_ints[1]-- >= 2) {
    float &speed = ocd->boss_floats[0];
    speed = std::fmin(speed + 0.001f, 0.4f);
    ocd->bob_angle += 0.1f;
    if (ocd->bob_angle >= two_pi) ocd->bob_angle -= two_pi;
    orb->unwrapped_position = {ocd->boss_ints[0] != 0 ? -speed : speed, (float)kvt_sin(ocd->bob_angle) * 0.1f};
    collision_result cr{};
    dungeon_box_collide_unit(orb, &cr, 0);
    if (cr.result != 0) ocd->boss_ints[0] = ocd->boss_ints[0] != 0 ? 0 : 1;
    return;
  }
  if (!KVT_ASSERT_TEXT(ocd->boss_dwords[orb_dword_boss_id] != invalid_id,
                       "mcd->boss_dwords[ mogravain_orb_dword_boss_id ] != invalid_id"))
    return;
  unit *boss = nullptr;
  monster_custom_data *bcd = monster_id_get_custom_data(ocd->boss_dwords[orb_dword_boss_id], &boss);
  if (bcd) monster_heal_percent(boss->id, 10);
  mogravain_minion_die(orb);
  unit_do_aoe_damage(orb->id, 4.0f, orb->level * 1000, 1, true);
  orb->stats.hit_points = 0;
  const vector2d at = centre_of(orb);
  explosion_particle(&at, orb->world_id, 4.0f);
  channel_play_at_position(sound_orb_blast, (int32_t)orb->world_id, at.x, at.y);
  if (bcd) {
    const vector2d to = centre_of(boss);
    gore_heal(&at, orb->world_id, 4.0f, &to);
  }
  if (orb->flags & unit_flag_delete) return;
  monster_death_common(orb);
  monster_delete(orb);
}

void mogravain_minion_die(unit *minion) {
  monster_custom_data *ncd = nullptr;
  if (!monster_check(minion, &ncd, nullptr)) return;
  unit *boss = nullptr;
  monster_custom_data *bcd = monster_id_get_custom_data(ncd->boss_dwords[orb_dword_boss_id], &boss);
  if (!KVT_ASSERT_TEXT(bcd && boss->unit_class == monster_type_mogravain, "boss")) return;
  if (!KVT_ASSERT_TEXT(bcd->boss_dwords[dword_minion_id] == minion->id,
                       "bcd->boss_dwords[ mogravain_dword_minion_id ] == monster->id"))
    return;
  bcd->boss_dwords[dword_minion_id] = invalid_id;
}
