// Krampus: a seasonal boss that cycles through a shield mode (it reflects missiles), a fire mode
// (rings of missiles) and a minion mode in which it hides and fights through three orbs or one
// wisp until they are dead, then comes back at one of three spots round its home. Its eyes follow
// the target and two hands swing beside it.
#include "monsters/g_bosses_krampus.h"

#include <cmath>

#include "core/ec_assert.h"
#include "core/ec_random.h"
#include "core/ec_trig.h"
#include "generated/kvt_ids.h"
#include "monsters/g_bosses.h"
#include "monsters/g_monsters_create.h"
#include "monsters/g_monsters_hit.h"
#include "monsters/monsters_local.h"
#include "units/g_missiles.h"
#include "vfx/g_effects.h"
#include "vfx/g_particles.h"

namespace {
// The mode is kept in boss_ints[3]. monster_do_krampus takes a value below mode_shield or above
// mode_fire for a damaged record, so these two must stay the lowest and the highest.
constexpr int32_t mode_shield = 0;
constexpr int32_t mode_minions = 1;
constexpr int32_t mode_fire = 2;
constexpr int32_t minion_start = 1;  // boss_dwords[1..3]
constexpr int32_t num_minions = 3;
constexpr int32_t shield_steps = 480;
constexpr int32_t fire_steps = 360;
constexpr int32_t shield_frame = 53;
constexpr int32_t charge_frame = 55;
constexpr int32_t missile_ring = 4;
constexpr int32_t monster_type_krampus_wisp = monster_class_cow;
constexpr uint32_t krampus_reflect_bit = 0x200;
constexpr uint32_t particle_colour = 0xFFFFFFFFu;
// A sixteenth of a turn, which fits the 16 missiles of fire_ring: changing one without the other
// would leave a gap or an overlap.
constexpr float ring_step = 0.39269906f;
// A full swing takes 120 steps.
constexpr float swing_step = 0.052359875f;
constexpr float eye_height = 4.75f;
constexpr uint32_t gore_colours[4] = {0xFFFF0000u, 0xFF800000u, 0xFF00FF00u, 0xFF008000u};
// Offsets from the home point in boss_vectors[5], not from where the boss stands.
constexpr vector2d return_offsets[3] = {{0.0f, 0.0f}, {23.0f, 9.0f}, {-21.0f, 9.0f}};

const anim_data krampus_anim = {anim_flag_loop, 2, 30, {0, 2}, {0.05f, -0.1f}};

monster_custom_data *krampus(unit *m) {
  monster_custom_data *mcd = nullptr;
  if (!monster_check(m, &mcd, nullptr)) return nullptr;
  if (!KVT_ASSERT_TEXT(m->unit_class == monster_type_krampus, "monster->unit_class == monster_type_krampus"))
    return nullptr;
  return mcd;
}

vector2d centre_of(const unit *u) { return {u->position.x, u->position.y - u->height * 0.5f}; }

// Back to the record creation gives: the shield mode, no minions, shown.
void reset_to_start(unit *m, monster_custom_data *mcd) {
  mcd->boss_ints[3] = mode_shield;
  mcd->boss_ints[1] = shield_steps;
  mcd->boss_ints[2] = 0;
  mcd->boss_ints[4] = 0;
  // The two flags have opposite senses: boss_bools[0] set shows the shield, while boss_bools[1]
  // set hides the charge.
  mcd->boss_bools[0] = mcd->boss_bools[1] = 1;
  mcd->boss_dwords[0] = shield_frame;
  for (int32_t i = 0; i < num_minions; i++) mcd->boss_dwords[minion_start + i] = invalid_id;
  mcd->flags &= ~monster_flags_unselectable;
  m->collision_shape = unit_collision_shape_rectangle;
}

// A slot whose id names no live minion of this boss counts as dead: the minion may have left the
// world without dying (deleted with its area, its slot taken by another unit).
void clear_lost_minions(const unit *m, monster_custom_data *mcd) {
  for (int32_t i = 0; i < num_minions; i++) {
    uint32_t &id = mcd->boss_dwords[minion_start + i];
    if (id == invalid_id) continue;
    unit *minion = nullptr;
    monster_custom_data *ncd = monster_id_get_custom_data(id, &minion);
    // A live id is not enough. The class, the owner in dword 0 and the delete flag are tested too,
    // since the id may by now lead to another unit.
    const bool mine = ncd && class_in(minion->unit_class, {monster_type_krampus_wisp, monster_type_krampus_orb}) &&
                      ncd->boss_dwords[0] == m->id && !(minion->flags & unit_flag_delete);
    if (!KVT_ASSERT_TEXT(mine, "minion")) id = invalid_id;
  }
}

void fire_ring(unit *m) {
  const vector2d from = centre_of(m);
  // A random first angle keeps the gaps between the missiles from falling in the same places in
  // each ring.
  float a = two_pi * monster_random_fraction();
  for (int32_t i = 0; i < 16; i++) {
    const vector2d d{(float)kvt_sin(a), (float)kvt_cos(a)};
    missile_add(m, &m->stats, &from, &d, missile_ring);
    a += ring_step;
    if (a > two_pi) a -= two_pi;
  }
}

// The frame of a running-out shield: 53 while more than 127 steps are left, then flickering with
// 54 faster and faster.
uint32_t shield_frame_at(int32_t t) {
  // The frame is one bit of the steps left, and a smaller shift makes that bit change faster:
  // every 32 steps at first, then 16, 8 and 4. With 100 left, 100 >> 5 is 3, odd, so frame 54;
  // with 20 left, 20 >> 3 is 2, so frame 53.
  if (t > 127) return shield_frame;
  const int32_t s = t >= 64 ? 5 : (t >= 32 ? 4 : (t >= 16 ? 3 : 2));
  return (uint32_t)(shield_frame + ((t >> s) & 1));
}

// The minions' slots filled from the creation of n monsters of a class; the count created.
int32_t spawn(unit *m, monster_custom_data *mcd, int32_t monster_class, int32_t n) {
  int32_t made = 0;
  for (int32_t i = 0; i < n; i++) {
    uint32_t &slot = mcd->boss_dwords[minion_start + i];
    if (!KVT_ASSERT_TEXT(slot != 0, "mcd->boss_dwords[ krampus_dword_minion_id_start + i ]")) break;
    slot = monster_create(monster_class, m->world_id, &mcd->boss_vectors[4], -1, m->level);
    // A failed creation leaves its slot at invalid_id and the loop goes on, so the minions made
    // need not fill the first slots.
    if (slot == invalid_id) continue;
    unit *minion = nullptr;
    monster_custom_data *ncd = monster_id_get_custom_data(slot, &minion);
    if (!KVT_ASSERT_TEXT(ncd, "minion")) {
      slot = invalid_id;
      break;
    }
    // The owner's id is what clear_lost_minions checks and what krampus_minion_die uses to find
    // the boss.
    ncd->boss_dwords[0] = m->id;
    made++;
  }
  return made;
}
}  // namespace

void krampus_spawn_orbs(unit *m) {
  monster_custom_data *mcd = krampus(m);
  if (!mcd) return;
  // This is the number created, and it does not fall as minions die. If it is 0, the next step
  // with a target goes straight on to another mode.
  mcd->boss_ints[2] = spawn(m, mcd, monster_type_krampus_orb, num_minions);
  gore(m->world_id, &mcd->boss_vectors[4], 64, gore_colours);
}

void krampus_spawn_wisp(unit *m) {
  monster_custom_data *mcd = krampus(m);
  if (!mcd) return;
  mcd->boss_ints[2] = spawn(m, mcd, monster_type_krampus_wisp, 1);
  gore(m->world_id, &mcd->boss_vectors[4], 64, gore_colours);
}

// Hides the boss by making it unselectable and taking its collision shape away, then creates three
// orbs or one wisp with equal odds. krampus_choose_next_mode undoes the hiding.
void krampus_into_minions(unit *m) {
  monster_custom_data *mcd = krampus(m);
  if (!mcd) return;
  mcd->flags |= monster_flags_unselectable;
  m->collision_shape = unit_collision_shape_none;
  if (KVT_RAND() % 1000 < 500)
    krampus_spawn_orbs(m);
  else
    krampus_spawn_wisp(m);
  mcd->boss_ints[3] = mode_minions;
  mcd->boss_bools[0] = 0;
  mcd->boss_bools[1] = 1;
}

// Brings the boss back, tries one of three spots round its home and starts the shield or the fire
// mode with equal odds.
void krampus_choose_next_mode(unit *m) {
  monster_custom_data *mcd = krampus(m);
  if (!mcd) return;
  mcd->boss_ints[2] = 0;
  mcd->flags &= ~monster_flags_unselectable;
  m->collision_shape = unit_collision_shape_rectangle;
  mcd->boss_bools[1] = 1;
  const vector2d off = return_offsets[KVT_RAND() % 3];
  const vector2d spot{monster_wrap_column(mcd->boss_vectors[5].x + off.x), mcd->boss_vectors[5].y + off.y};
  // The spot is taken only if the body fits there without solid tiles and the tile below is solid.
  // Otherwise the boss stays where it is and the spot is dug instead.
  const bool free = dungeon_test_box_area(m->world_id, &spot, m->width, m->height, solid_tile_mask) == 0;
  const bool floor = dungeon_location_is_solid(m->world_id, boss_column(spot.x), (int32_t)std::floor(spot.y) + 1);
  if (free && floor)
    dungeon_warp_unit(m, &spot);
  else
    boss_dig_at(m->world_id, boss_column(spot.x), (int32_t)std::floor(spot.y));
  // Each mode has its own countdown, boss_ints[1] for the shield and boss_ints[4] for the fire, so
  // the one that was chosen must be refilled here.
  if (KVT_RAND() % 100 < 50) {
    mcd->boss_ints[3] = mode_shield;
    mcd->boss_bools[0] = 1;
    mcd->boss_ints[1] = shield_steps;
  } else {
    mcd->boss_ints[3] = mode_fire;
    mcd->boss_ints[4] = fire_steps;
    mcd->boss_bools[0] = 0;
  }
}

// Makes the particles match the two flags: each is created when wanted and absent, and removed
// when no longer wanted.
void krampus_set_vectors_and_particles(unit *m) {
  monster_custom_data *mcd = krampus(m);
  if (!mcd) return;
  mcd->boss_vectors[3] = centre_of(m);
  // The point bobs between 3.3 and 3.7 above the boss's position. Minions and their burst of gore
  // appear here too.
  mcd->boss_vectors[4] = {m->position.x + 0.1f, m->position.y - 3.5f - 0.2f * (float)kvt_cos(mcd->boss_floats[0])};
  uint32_t &shield = mcd->particle_ids[0];
  if (mcd->boss_bools[0]) {
    // The reflect bit is set and cleared together with the shield picture, so missiles are
    // reflected just while it is wanted.
    m->stats.expansion_stats[3] |= (int32_t)krampus_reflect_bit;
    if (shield == invalid_id) {
      shield = particle_textured_add(m->world_id, &mcd->boss_vectors[3], particle_colour, (int32_t)mcd->boss_dwords[0]);
      particle_set_width_height(shield, 12.0f, 12.0f);
      if (shield != invalid_id) particle_set_depth(shield, 0.25f);
    }
    // The frame is set again on each call because it flickers as the shield runs out.
    if (shield != invalid_id) particle_set_texture(shield, (int32_t)mcd->boss_dwords[0]);
  } else {
    m->stats.expansion_stats[3] &= ~(int32_t)krampus_reflect_bit;
    if (shield != invalid_id) particle_remove(shield);
    shield = invalid_id;
  }
  uint32_t &charge = mcd->particle_ids[1];
  if (!mcd->boss_bools[1]) {
    if (charge == invalid_id) {
      charge = particle_textured_add(m->world_id, &mcd->boss_vectors[4], particle_colour, charge_frame);
      // The size starts at 1 whenever a charge is created. It then grows by 0.02 a step in
      // monster_do_krampus, to about 3.3 by the end of the shield.
      mcd->boss_floats[1] = 1.0f;
      if (charge != invalid_id) particle_set_depth(charge, 0.2f);
    }
    particle_set_xyangle(charge, mcd->boss_floats[0]);
    particle_set_width_height(charge, mcd->boss_floats[1], mcd->boss_floats[1]);
  } else {
    if (charge != invalid_id) particle_remove(charge);
    charge = invalid_id;
  }
}

void monster_do_krampus(unit *m) {
  monster_custom_data *mcd = krampus(m);
  if (!mcd) return;
  // A mode or a minion count out of range is repaired before anything below acts on it.
  if (mcd->boss_ints[3] < mode_shield || mcd->boss_ints[3] > mode_fire || mcd->boss_ints[2] < 0 ||
      mcd->boss_ints[2] > num_minions) {
    KVT_ASSERT_TEXT(false, "krampus mode");
    reset_to_start(m, mcd);
  }
  unit_set_animation(m, &krampus_anim);
  if (!boss_check_and_find_target(m)) {
    // Minions can vanish while there is no target, so their slots are checked even though the rest
    // of the step is left out.
    if (mcd->boss_ints[3] == mode_minions) clear_lost_minions(m, mcd);
    return;
  }
  const unit *t = unit_from_id(mcd->target_id & unit_id_mask);
  if (!KVT_ASSERT_TEXT(t, "player")) return;
  vector2d d{dungeon_wrap_toward(t->position.x, m->position.x) - m->position.x,
             t->position.y - t->height * 0.5f - (m->position.y - eye_height)};
  monster_normalise(&d);
  // An offset from the boss's position, 0.3 from the eye point towards the target: a target level
  // with the eyes on the right gives (0.3, -4.75).
  mcd->boss_vectors[0] = {0.3f * d.x, 0.3f * d.y - eye_height};
  if (mcd->boss_ints[3] == mode_minions) {
    clear_lost_minions(m, mcd);
    // Every slot is looked at: a failed creation leaves a gap, so the count alone could leave a
    // living minion out.
    if (mcd->boss_ints[2] > 0)
      for (int32_t i = 0; i < num_minions; i++)
        if (mcd->boss_dwords[minion_start + i] != invalid_id) return;
    // Reached when every slot is empty or when no minion could be created.
    krampus_choose_next_mode(m);
    return;
  }
  // A player with no hit points left stops the countdowns, so the mode does not change meanwhile.
  if (t->unit_type == unit_type_player && t->stats.hit_points <= 0) return;
  if (mcd->boss_ints[3] == mode_shield) {
    int32_t &left = mcd->boss_ints[1];
    // The charge is shown and grows during the last 119 steps of the shield.
    if (left < 120) {
      mcd->boss_floats[1] += 0.02f;
      mcd->boss_bools[1] = 0;
    } else {
      mcd->boss_bools[1] = 1;
    }
    if (left > 0) left--;
    mcd->boss_dwords[0] = shield_frame_at(left);
    if (left <= 0) {
      mcd->boss_bools[0] = 0;
      krampus_into_minions(m);
    }
  } else {
    // Rings are fired with 352, 320 and so on down to 32 steps left, 11 in all. At 0 the first
    // branch is taken, so no ring goes with the change to minions.
    if (--mcd->boss_ints[4] <= 0) {
      krampus_into_minions(m);
    } else if (mcd->boss_ints[4] % 32 == 0) {
      fire_ring(m);
    }
  }
  // Into the minions this step: it hides as it stands, the charge shown until it comes back.
  if (mcd->boss_ints[3] == mode_minions) return;
  // Without the charge the hands swing by 0.1 and bob up and down; with it they swing twice as
  // wide at a fixed height.
  const bool lifted = mcd->boss_bools[1] != 0;
  const float h = lifted ? 0.1f : 0.2f;
  float &a = mcd->boss_floats[0];
  const float q = lifted ? 0.2f * (float)kvt_cos(a) : 0.0f;
  const float sa = (float)kvt_sin(a);
  // The sine is added for one hand and subtracted for the other, so they close in and draw apart
  // together: at sine 1 without the charge, x is -1.15 and 1.4.
  mcd->boss_vectors[1] = {h * sa - 1.25f, q - 2.75f};
  mcd->boss_vectors[2] = {1.5f - h * sa, q - 2.75f};
  a -= swing_step;
  if (a < 0.0f) a += two_pi;
  if (a >= two_pi) a -= two_pi;
  // Comes last because it reads the flags, the frame and the angle set above.
  krampus_set_vectors_and_particles(m);
}

// Empties the dead minion's slot in its boss and does no more. The boss notices in its own step,
// once all three slots are empty, and then changes mode.
void krampus_minion_die(unit *minion) {
  monster_custom_data *ncd = nullptr;
  if (!monster_check(minion, &ncd, nullptr)) return;
  unit *boss = nullptr;
  monster_custom_data *bcd = monster_id_get_custom_data(ncd->boss_dwords[0], &boss);
  if (!KVT_ASSERT_TEXT(bcd && boss->unit_class == monster_type_krampus, "boss")) return;
  for (int32_t i = 0; i < num_minions; i++) {
    uint32_t &id = bcd->boss_dwords[minion_start + i];
    if (id == minion->id) {
      id = invalid_id;
      return;
    }
  }
}
