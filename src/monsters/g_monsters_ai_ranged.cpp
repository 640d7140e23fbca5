// The shots of a ranged monster attack: missiles by class, with their start points, directions and
// the random spreads of the classes that scatter.
#include "monsters/g_monsters_ai_ranged.h"

#include <cmath>

#include "core/ec_assert.h"
#include "core/ec_random.h"
#include "core/ec_trig.h"
#include "monsters/g_monsters_create.h"
#include "monsters/g_monsters_hit.h"
#include "monsters/monster_defs.h"
#include "monsters/monsters_local.h"
#include "player/g_player.h"
#include "sound/ec_fmod.h"
#include "units/g_missiles.h"
#include "vfx/g_emitters.h"

namespace {
// Turns one ranged attack into missiles. The entry point checks the monster, may turn it, plays
// its sound, then offers the shot to three switches on unit_class in turn. The first two report
// whether they handled the class; the last has a default, so a class named by none of them still
// fires. Start and direction are chosen per class, from values kept in the monster's record or
// computed afresh, and reach missile_add through one helper. That helper passes the monster's own
// stats, so a change meant for a missile must be made before it is fired.
constexpr float pi_taken = 3.1415925f;
// 36 degrees in radians, so ten steps close a circle; twentieth_turn is 18 degrees.
constexpr float tenth_turn = 0.6283185f;
constexpr float twentieth_turn = 0.31415924f;

// The shot being built: the shooter and its record.
struct shot {
  unit *m;
  monster_custom_data *mcd;
};

uint32_t fire(const shot &s, vector2d start, vector2d dir, int32_t kind) {
  return missile_add(s.m, &s.m->stats, &start, &dir, kind);
}

// Rotates by t radians and keeps the length: {1, 0} after a quarter turn is {0, 1}, which points
// down because y grows downwards.
vector2d turned(vector2d v, float t) {
  const float c = (float)kvt_cos(t);
  const float n = (float)kvt_sin(t);
  return {v.x * c - v.y * n, v.x * n + v.y * c};
}

// Height is subtracted because smaller y is higher: at y 20 with height 2 the centre is at 19.
vector2d centre(const unit *m) { return {m->position.x, m->position.y - m->height * 0.5f}; }
// The sign of forces.x picks the side the start is shifted to, and k is the share of the height
// above position.
vector2d front(const unit *m, float k) {
  return {m->position.x + m->width * 0.2f * m->forces.x, m->position.y - m->height * k};
}

// The normalised vector from a point to the target location (x wrapped).
vector2d to_target(unit *m, vector2d from) {
  vector2d t = m->position;
  monster_get_target_location(m, &t);
  // The target's column is first brought next to the start, so the shot takes the short way round:
  // across the seam of a 512-column world, 510 to 2 counts as 4 and not -508.
  vector2d d{dungeon_wrap_toward(t.x, from.x) - from.x, t.y - from.y};
  monster_normalise(&d);
  return d;
}

struct wand {
  vector2d end, dir;
};
// Works out the wand's end and direction at the moment of the shot instead of reading the stored
// end_of_wand and wand_direction; the angle is dropped.
wand fresh_wand(unit *m) {
  wand w{m->position, {0.0f, 0.0f}};
  float angle = 0.0f;
  monster_get_end_of_wand(m, &w.end, &w.dir, &angle);
  return w;
}

vector2d normalised(vector2d v) {
  monster_normalise(&v);
  return v;
}

// The summoned familiars (43, 49): damage by the master's intelligence and class, a random element.
void familiar_shot(const shot &s) {
  // The damage comes from the master's intelligence, so without a player as master nothing is
  // fired.
  unit *master = s.mcd->master_id == invalid_id ? nullptr : unit_from_id(s.mcd->master_id & unit_id_mask);
  if (!KVT_ASSERT_TEXT(master && master->unit_type == unit_type_player, "player")) return;
  const uint32_t cf = player_get_class_flags(master);
  int32_t mult = 0;
  // The first bit found from the top decides: intelligence 50 with 0x20000 set gives 200 for both
  // minimum and maximum damage, and with none of the four bits the damage is 0.
  if (cf & 0x40000)
    mult = 8;
  else if (cf & 0x20000)
    mult = 4;
  else if (cf & 0x10000)
    mult = 2;
  else if (cf & 0x8000)
    mult = 1;
  unit_stats &st = s.m->stats;
  st.min_damage = st.max_damage = master->stats.intelligence * mult;
  // Cleared on each shot, or the element bit of the previous shot would stay set beside the new
  // one.
  st.trigger_flags = 0;
  if (cf & 0x4) st.trigger2_flags |= 0x20;
  // Three equal ranges of 30 choose the element; 60 to 89 keeps the preset kind 6.
  const int32_t r = KVT_RAND() % 90;
  int32_t kind = 6;
  if (r < 30) {
    st.damage_type = 3;
    kind = 5;
    st.trigger_flags |= 0x40000000u;
  } else if (r < 60) {
    st.damage_type = 2;
    kind = 4;
    st.trigger_flags |= 0x4000u;
    if (st.min_damage != 0 && (cf & 0x20)) st.trigger2_flags |= 0x100u;
  } else {
    st.damage_type = 4;
    st.trigger_flags |= 0x20000000u;
  }
  const wand w = fresh_wand(s.m);
  fire(s, w.end, w.dir, kind);
}

void necro_pet_shot(const shot &s) {
  unit *master = s.mcd->master_id == invalid_id ? nullptr : unit_from_id(s.mcd->master_id & unit_id_mask);
  if (!KVT_ASSERT_TEXT(master, "player")) return;
  // The bonus is in the stats only while the missile is being made. Taking the same amount off
  // afterwards keeps repeated shots from piling it up.
  const int32_t bonus = (master->stats.necro_flags & 1u) ? 5 : 0;
  s.m->stats.attack_power += bonus;
  const wand w = fresh_wand(s.m);
  fire(s, w.end, w.dir, 22);
  s.m->stats.attack_power -= bonus;
}

void three_way(const shot &s) {
  fire(s, s.mcd->end_of_wand, s.mcd->wand_direction, 23);
  const float r = monster_random_fraction();
  // The divisor runs from 8 to 24, so the side shot leaves the middle one by 22.5 down to 7.5
  // degrees; the other side draws its own angle.
  fire(s, s.mcd->end_of_wand, turned(s.mcd->wand_direction, pi_taken / (8.0f + 16.0f * r)), 23);
  const float r2 = monster_random_fraction();
  fire(s, s.mcd->end_of_wand, turned(s.mcd->wand_direction, -pi_taken / (8.0f + 16.0f * r2)), 23);
}

void ice_spray(const shot &s) {
  const vector2d start{s.m->position.x, s.m->position.y - s.m->height};
  for (int32_t i = 0; i < 3; i++) {
    const float r = monster_random_fraction();
    const float r2 = monster_random_fraction();
    // x spans -1 to 1 and y spans 0.5 to -1 before normalising, so the spray leans upwards: draws
    // of 0.5 and 1 give straight up.
    fire(s, start, normalised({2.0f * r - 1.0f, 0.5f - 1.5f * r2}), 5);
  }
}

void ring_of_ten(const shot &s) {
  // A random start within one 36-degree step turns the whole ring, so its gaps do not fall in the
  // same places each time.
  float a = tenth_turn * monster_random_fraction();
  const vector2d c = centre(s.m);
  for (int32_t i = 0; i < 10; i++, a += tenth_turn) {
    const vector2d d{(float)kvt_cos(a), (float)kvt_sin(a)};
    fire(s, {c.x + 2.0f * d.x, c.y + 2.0f * d.y}, d, 7);
  }
}

void spread_front(const shot &s, int32_t kind) {
  const vector2d start = front(s.m, 0.75f);
  // Subtracting half of twentieth_turn centres the spread, giving 9 degrees to either side of the
  // line from the start point to the target.
  const float t = twentieth_turn * monster_random_fraction() - 0.15707962f;
  fire(s, start, turned(to_target(s.m, start), t), kind);
}

void eye_drop(const shot &s, int32_t spawn_kind) {
  // Only the spawning kind raises spawn_count; both kinds passed in differ from 26, so the
  // comparison below tells the two cases apart.
  const int32_t kind = s.mcd->boss_bools[0] ? spawn_kind : 26;
  fire(s, s.m->position, {0.0f, 1.0f}, kind);
  if (kind == spawn_kind) s.mcd->spawn_count++;
}

// The classes whose shot is one missile from a named start along a named direction.
bool simple_shot(const shot &s) {
  unit *m = s.m;
  monster_custom_data *mcd = s.mcd;
  switch (m->unit_class) {
    case 8:
    case 79:
      fire(s, mcd->end_of_wand, mcd->wand_direction, 22);
      return true;
    case 12:
      fire(s, mcd->end_of_wand, mcd->wand_direction, 21);
      return true;
    case 14:
    case 54:
    case 58:
    case 67:
    case 68:
      fire(s, centre(m), to_target(m, m->position), 31);
      return true;
    case 17:
    case 41:
      fire(s, centre(m), to_target(m, m->position), 22);
      return true;
    case 60:
      fire(s, centre(m), to_target(m, m->position), 4);
      return true;
    case 34:
    case 75:
      fire(s, centre(m), to_target(m, m->position), 0);
      return true;
    case 24:
      fire(s, mcd->end_of_wand, mcd->wand_direction, 38);
      return true;
    case 63:
      fire(s, mcd->end_of_wand, mcd->wand_direction, 5);
      return true;
    case 50:
      // The zero direction gives this missile no heading; its place comes from boss_vectors[2],
      // which must be set before the attack.
      fire(s, mcd->boss_vectors[2], {0.0f, 0.0f}, 43);
      return true;
    case 66:
      fire(s, front(m, 0.75f), to_target(m, m->position), 38);
      return true;
    default:
      return false;
  }
}

bool wand_shot(const shot &s) {
  int32_t kind = -1;
  switch (s.m->unit_class) {
    case 18:
      kind = 34;
      break;
    case 20:
      kind = 35;
      break;
    case 25:
      kind = 21;
      break;
    default:
      return false;
  }
  const wand w = fresh_wand(s.m);
  fire(s, w.end, w.dir, kind);
  return true;
}

void special_shot(const shot &s) {
  unit *m = s.m;
  monster_custom_data *mcd = s.mcd;
  switch (m->unit_class) {
    case 0:
    case 10: {
      // The offset is relative to the monster for the emitter and is added to position for the
      // missile, so both begin at the same point.
      const vector2d off{m->width * 0.45f * m->forces.x, -m->height * 0.55f};
      emitter_create(m->id, 0, off, 30);
      fire(s, {m->position.x + off.x, m->position.y + off.y}, {mcd->wand_direction.x, -0.1f}, 24);
      return;
    }
    case 2:
      eye_drop(s, 25);
      return;
    case 53:
      eye_drop(s, 51);
      return;
    case 11:
      three_way(s);
      return;
    case 16:
      ice_spray(s);
      return;
    case 22:
      // The missile kind is read from the record, so boss_ints[3] must hold it before the attack;
      // the id returned by fire is needed to set the distance.
      missile_set_distance(fire(s, mcd->end_of_wand, mcd->wand_direction, mcd->boss_ints[3]), 128.0f);
      return;
    case 28: {
      const int32_t kind = mcd->boss_ints[4];
      const wand w = fresh_wand(m);
      // Kind 43 is placed at the stored point without a direction; other kinds leave from the
      // wand.
      if (kind == 43)
        fire(s, mcd->boss_vectors[0], {0.0f, 0.0f}, kind);
      else
        fire(s, w.end, w.dir, kind);
      return;
    }
    case 30:
    case 74: {
      const vector2d c = centre(m);
      // Shifts a 36-degree range to run from -18 to 18 degrees around the aim.
      const float t = tenth_turn * monster_random_fraction() - twentieth_turn;
      fire(s, c, turned(to_target(m, m->position), t), 20);
      return;
    }
    case 32:
      necro_pet_shot(s);
      return;
    case 43:
    case 49:
      familiar_shot(s);
      return;
    case 51: {
      const wand w = fresh_wand(m);
      const float r = monster_random_fraction();
      const float r2 = monster_random_fraction();
      // Set before the shot because the stats go along with it, and not restored afterwards.
      m->stats.weapon_flags = 32;
      fire(s, w.end, normalised({2.0f * r - 1.0f, 2.0f * r2 - 1.0f}), 49);
      return;
    }
    case 52: {
      const wand w = fresh_wand(m);
      fire(s, w.end, {0.0f, -1.0f}, 50);
      fire(s, w.end, {0.0f, 1.0f}, 50);
      return;
    }
    case 57:
      ring_of_ten(s);
      return;
    case 61:
      fire(s, front(m, 0.65f), fresh_wand(m).dir, 52);
      return;
    case 62: {
      const float t = tenth_turn * monster_random_fraction() - twentieth_turn;
      // Multiplying both parts by forces.x turns the shot half round when it is -1; as the range
      // of t is symmetric, the spread is alike on both sides.
      fire(s, front(m, 0.75f), {m->forces.x * (float)kvt_cos(t), m->forces.x * (float)kvt_sin(t)}, 7);
      return;
    }
    case 64:
      spread_front(s, 4);
      return;
    case 71:
      spread_front(s, 7);
      return;
    default:
      fire(s, mcd->end_of_wand, mcd->wand_direction, 20);
      return;
  }
}
}  // namespace

void monster_make_ranged_attack(unit *m, bool face_first) {
  monster_custom_data *mcd = nullptr;
  const monster_definition_data *def = nullptr;
  if (!monster_check(m, &mcd, &def)) return;
  // Turning comes before the shots are built, since several start points depend on forces.x.
  if (face_first) monster_face_target(m, 1952.0f);
  if (def->attack_sound != -1)
    channel_play_at_position((uint32_t)def->attack_sound, (int32_t)m->world_id, m->position.x, m->position.y);
  const shot s{m, mcd};
  // The order matters only for a class listed twice: the first switch that returns true ends the
  // search.
  if (simple_shot(s) || wand_shot(s)) return;
  special_shot(s);
}
