// The beholder boss's flight and three attacks, Krampus's shield, fire and minion cycle, Mogravain's
// whirlwind, minion wait and teleports with its orb, and the start of a familiar's area effect,
// with a scripted random source that counts the draws; saved bosses going on after a load; damaged
// records reported and reset.
#include <cmath>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "core/ec_config.h"
#include "core/ec_random.h"
#include "core/gdi_main.h"
#include "monsters/boss_fixture.h"
#include "monsters/g_bosses_beholder.h"
#include "monsters/g_bosses_krampus.h"
#include "monsters/g_bosses_mogravain.h"
#include "monsters/g_monsters.h"
#include "monsters/g_monsters_draw.h"
#include "monsters/g_monsters_familiar.h"
#include "monsters/g_monsters_gfx.h"
#include "monsters/g_monsters_pets.h"
#include "monsters/g_monsters_save.h"
#include "monsters/monster_records.h"
#include "monsters/monsters_local.h"
#include "support/assert_log.h"
#include "units/g_client.h"
#include "units/g_collision.h"

// ---- wrapped services of this binary -------------------------------------------------------------

namespace {
struct shot {
  vector2d from, direction;
  int32_t type, attack_power;
  uint32_t id;
};
struct area_hit {
  vector2d at;
  float radius;
  int32_t damage, type;
};
struct emitter_made {
  uint32_t unit_id;
  int32_t type;
  vector2d offset;
  int32_t life;
};
struct shake {
  float magnitude;
  int32_t length;
};
struct boss_services {
  std::deque<int> script;
  int draws = 0;
  std::vector<shot> shots;
  std::vector<uint32_t> sounds;
  std::vector<area_hit> hits;
  std::vector<emitter_made> emitters;
  std::vector<uint32_t> emitter_params;
  std::vector<shake> shakes;
  std::vector<int32_t> gore_counts;
  std::vector<std::pair<int32_t, int32_t>> digs;
};
boss_services bs;

int next_draw(int real) {
  bs.draws++;
  if (bs.script.empty()) return real;
  const int v = bs.script.front();
  bs.script.pop_front();
  return v;
}
}  // namespace

extern "C++" int __real__Z11KVT_rand_atPKci(const char *, int) asm("__real__Z11KVT_rand_atPKci");
extern "C++" int __real__Z8kvt_randv() asm("__real__Z8kvt_randv");
extern "C++" int wrapped_rand_at(const char *, int) asm("__wrap__Z11KVT_rand_atPKci");
int wrapped_rand_at(const char *file, int line) {
  return next_draw(bs.script.empty() ? __real__Z11KVT_rand_atPKci(file, line) : 0);
}
extern "C++" int wrapped_rand() asm("__wrap__Z8kvt_randv");
int wrapped_rand() { return next_draw(bs.script.empty() ? __real__Z8kvt_randv() : 0); }

extern "C++" uint32_t __real_missile_add(unit *, const unit_stats *, const vector2d *, const vector2d *,
                                         int32_t) asm("__real__Z11missile_addP4unitPK10unit_statsPK8vector2dS6_i");
extern "C++" uint32_t wrapped_missile_add(unit *, const unit_stats *, const vector2d *, const vector2d *,
                                          int32_t) asm("__wrap__Z11missile_addP4unitPK10unit_statsPK8vector2dS6_i");
uint32_t wrapped_missile_add(unit *source, const unit_stats *stats, const vector2d *from, const vector2d *direction,
                             int32_t type) {
  const uint32_t id = __real_missile_add(source, stats, from, direction, type);
  bs.shots.push_back({*from, *direction, type, stats->attack_power, id});
  return id;
}
extern "C++" int32_t wrapped_channel_play(uint32_t, float) asm("__wrap__Z12channel_playjf");
int32_t wrapped_channel_play(uint32_t id, float) {
  bs.sounds.push_back(id);
  return -1;
}
extern "C++" void wrapped_aoe(uint32_t, float, int32_t, int32_t, bool) asm("__wrap__Z18unit_do_aoe_damagejfiib");
void wrapped_aoe(uint32_t source, float radius, int32_t damage, int32_t type, bool) {
  const unit *u = unit_from_id(source & unit_id_mask);
  bs.hits.push_back({u ? u->position : vector2d{}, radius, damage, type});
}
extern "C++" void wrapped_aoe_at(unit *, const vector2d *, float, int32_t, int32_t,
                                 bool) asm("__wrap__Z30unit_do_aoe_damage_at_locationP4unitPK8vector2dfiib");
void wrapped_aoe_at(unit *, const vector2d *at, float radius, int32_t damage, int32_t type, bool) {
  bs.hits.push_back({*at, radius, damage, type});
}
extern "C++" uint32_t wrapped_emitter(uint32_t, int32_t, vector2d,
                                      int32_t) asm("__wrap__Z14emitter_createji8vector2di");
uint32_t wrapped_emitter(uint32_t unit_id, int32_t type, vector2d offset, int32_t life) {
  bs.emitters.push_back({unit_id, type, offset, life});
  return 7;
}
extern "C++" void wrapped_emitter_param(uint32_t, uint32_t) asm("__wrap__Z17emitter_set_paramjj");
void wrapped_emitter_param(uint32_t, uint32_t value) { bs.emitter_params.push_back(value); }
extern "C++" void wrapped_shake(float, int32_t, float) asm("__wrap__Z12screen_shakefif");
void wrapped_shake(float magnitude, int32_t frames, float) { bs.shakes.push_back({magnitude, frames}); }
extern "C++" void wrapped_world_shake(uint32_t, float, int32_t) asm("__wrap__Z12screen_shakejfi");
void wrapped_world_shake(uint32_t, float magnitude, int32_t length) { bs.shakes.push_back({magnitude, length}); }
extern "C++" void wrapped_gore(uint32_t, const vector2d *, int32_t,
                               const uint32_t *) asm("__wrap__Z4gorejPK8vector2diPKj");
void wrapped_gore(uint32_t, const vector2d *, int32_t count, const uint32_t *) { bs.gore_counts.push_back(count); }
extern "C++" bool __real_dig(uint32_t, int32_t, int32_t, const unit_stats *, int32_t,
                             int32_t) asm("__real__Z15dungeon_aoe_digjiiPK10unit_statsii");
extern "C++" bool wrapped_dig(uint32_t, int32_t, int32_t, const unit_stats *, int32_t,
                              int32_t) asm("__wrap__Z15dungeon_aoe_digjiiPK10unit_statsii");
bool wrapped_dig(uint32_t world, int32_t x, int32_t y, const unit_stats *stats, int32_t flag, int32_t collect) {
  bs.digs.push_back({x, y});
  return __real_dig(world, x, y, stats, flag, collect);
}

namespace {
constexpr int32_t beholder_mode = 3;
constexpr int32_t krampus_mode = 51;
constexpr int32_t mogravain_mode = 54;
constexpr int32_t orb_mode = 55;
constexpr int32_t krampus_wisp = 74;
constexpr int32_t mogravain_imp = 79;

struct Bosses : BossWorld {
  void SetUp() override {
    BossWorld::SetUp();
    bs = boss_services{};
    boss_test_missile_rows[28].is_beam = 1;
    config.screen_shake = true;
  }
  void TearDown() override {
    boss_test_missile_rows[28].is_beam = 0;
    bs = boss_services{};
    BossWorld::TearDown();
  }
  // The next draws answer these values; the draw counter restarts.
  static void script(std::initializer_list<int> values) {
    bs.script.assign(values.begin(), values.end());
    bs.draws = 0;
  }
  static void clear_records() {
    bs.shots.clear();
    bs.sounds.clear();
    bs.hits.clear();
    bs.emitters.clear();
    bs.emitter_params.clear();
    bs.shakes.clear();
    bs.gore_counts.clear();
    bs.digs.clear();
    bs.draws = 0;
  }
  static bool invulnerable(const unit *u) { return (u->stats.attribute_flags & 0x400) != 0; }
  static bool hidden(const unit *u) { return (mcd_of(u)->flags & monster_flags_unselectable) != 0; }
  static monster_custom_data *mcd_of(const unit *u) {
    return reinterpret_cast<monster_custom_data *>(const_cast<unit *>(u)->custom_data);
  }
  static unit *unit_of(uint32_t id) { return id == invalid_id ? nullptr : unit_from_id(id & unit_id_mask); }
  // A saved monster loaded back into a new unit, its ids mapped through the remap table.
  static unit *reload(unit *m) {
    std::vector<uint8_t> bytes(monster_get_custom_save_size(m));
    EXPECT_GT(monster_save(bytes.data(), m), 0);
    unit *u = unit_new(unit_type_monster, m->unit_class, m->world_id);
    u->position = m->position;
    u->width = m->width;
    u->height = m->height;
    u->flags = m->flags & ~unit_flag_remap_done;
    u->data_version = m->data_version;
    u->unit_mode = m->unit_mode;
    u->level = m->level;
    u->stats = m->stats;
    u->forces = m->forces;
    int32_t size = (int32_t)bytes.size();
    EXPECT_TRUE(monster_load(bytes.data(), u, &size));
    monster_remap_ids(u);
    return u;
  }
};

// ---- beholder ------------------------------------------------------------------------------------

using Beholder = Bosses;

// The ring: 16 missiles of kind 29, the first straight down, attack power 0; the aimed shot: one
// missile of kind 30 at the target with power 40. Above difficulty 0 both delays are halved.
TEST_F(Beholder, its_ring_has_16_missiles_the_first_straight_down_and_its_delays_halve_above_difficulty_0) {
  struct row {
    int32_t difficulty;
    int choice;  // the aimed-shot draw: below 40 the aimed shot
    size_t missiles;
    int32_t kind, power, timer;
  };
  const row rows[] = {{0, 99, 16, 29, 0, 60}, {1, 99, 16, 29, 0, 30}, {0, 10, 1, 30, 40, 60}, {1, 10, 1, 30, 40, 30}};
  for (const row &r : rows) {
    SCOPED_TRACE(testing::Message() << "difficulty " << r.difficulty << " draw " << r.choice);
    game_globals.difficulty = r.difficulty;
    unit *b = boss(monster_type_beholder_boss, 90.5f, 90.0f, beholder_mode);
    ASSERT_NE(b, nullptr);
    monster_custom_data *bm = mcd(b);
    bm->attack_rate = 60;
    bm->attack_timer = 0;
    bm->boss_floats[0] = 0.25f;  // below the charge speed: no charge draw
    clear_records();
    script({r.choice, 10, 0, 0});  // the attack choice, the rate modifier (10 % 20 - 10 = 0)
    beholder_fly(b);
    EXPECT_EQ(bs.draws, 2);
    ASSERT_EQ(bs.shots.size(), r.missiles);
    for (const shot &s : bs.shots) {
      EXPECT_EQ(s.type, r.kind);
      EXPECT_EQ(s.attack_power, r.power);
    }
    if (r.missiles == 16) {
      EXPECT_NEAR(bs.shots[0].direction.x, 0.0f, 1e-6f);
      EXPECT_NEAR(bs.shots[0].direction.y, 1.0f, 1e-6f);
      EXPECT_NEAR(bs.shots[4].direction.x, 1.0f, 1e-5f);  // a quarter turn on
      EXPECT_NEAR(bs.shots[8].direction.y, -1.0f, 1e-5f);
    } else {
      EXPECT_GT(bs.shots[0].direction.x, 0.5f);  // the player stands to the right, below
      EXPECT_GT(bs.shots[0].direction.y, 0.5f);
      EXPECT_NEAR(std::hypot(bs.shots[0].direction.x, bs.shots[0].direction.y), 1.0f, 1e-4f);
      EXPECT_EQ(bs.shakes.size(), 1u);
    }
    EXPECT_EQ(bm->attack_timer, r.timer);
    monster_delete(b);
  }
}

// Full speed and a draw below 50 charge the beam (120 steps, 60 above difficulty 0); it fires
// one beam (eight 45 degrees apart above difficulty 0) of kind 28 with both length counters at
// 125 (62), waits attack_rate, then rests 125 (62) steps before the speed is 0 again.
TEST_F(Beholder, its_beam_charges_then_fires_one_or_eight_beams_and_rests_with_the_delay_of_attack_rate) {
  struct row {
    int32_t difficulty, charge, rest;
    size_t beams;
  };
  for (const row &r : {row{0, 120, 125, 1}, row{1, 60, 62, 8}}) {
    SCOPED_TRACE(r.difficulty);
    game_globals.difficulty = r.difficulty;
    unit *b = boss(monster_type_beholder_boss, 90.5f, 90.0f, beholder_mode);
    ASSERT_NE(b, nullptr);
    monster_custom_data *bm = mcd(b);
    bm->attack_rate = 60;
    bm->attack_timer = 0;
    bm->boss_floats[0] = 0.3f;
    clear_records();
    script({49});
    beholder_fly(b);
    EXPECT_EQ(bs.draws, 1);
    EXPECT_TRUE(bm->boss_bools[0]);
    EXPECT_EQ(bm->boss_ints[1], r.charge);
    ASSERT_EQ(bs.emitters.size(), 1u);
    EXPECT_EQ(bs.emitters[0].type, 21);
    EXPECT_FLOAT_EQ(bs.emitters[0].offset.y, -b->height * 0.5f);
    const vector2d start = bm->boss_vectors[0];
    const float charged_at = b->position.x;
    for (int32_t i = 1; i < r.charge; i++) beholder_fly(b);
    EXPECT_TRUE(bs.shots.empty());
    EXPECT_EQ(b->position.x, charged_at) << "no flight while charging";
    const int draws_before_beam = bs.draws;
    beholder_fly(b);
    ASSERT_EQ(bs.shots.size(), r.beams);
    EXPECT_EQ(bs.draws - draws_before_beam, r.difficulty == 0 ? 0 : 2) << "a new flight direction above 0";
    for (size_t i = 0; i < bs.shots.size(); i++) {
      const shot &s = bs.shots[i];
      EXPECT_EQ(s.type, 28);
      EXPECT_EQ(s.attack_power, 100);
      EXPECT_EQ(s.from.x, start.x);
      const float turn =
          std::atan2(s.direction.y, s.direction.x) - std::atan2(bs.shots[0].direction.y, bs.shots[0].direction.x);
      EXPECT_NEAR(std::remainder(turn - 0.78539813f * (float)i, 6.283185f), 0.0f, 1e-4f);
      unit *missile = unit_of(s.id);
      ASSERT_NE(missile, nullptr);
      EXPECT_EQ(missile_data(missile)->beam_timer, r.rest);
      EXPECT_EQ(missile_data(missile)->beam_damage_mark, r.rest);
    }
    EXPECT_EQ(bm->attack_timer, 60);
    ASSERT_EQ(bs.shakes.size(), 1u);
    EXPECT_EQ(bs.shakes[0].length, r.rest);
    EXPECT_EQ(bm->boss_ints[2], r.rest);
    for (int32_t i = 1; i < r.rest; i++) beholder_fly(b);
    EXPECT_TRUE(bm->boss_bools[0]) << "still resting";
    beholder_fly(b);
    EXPECT_FALSE(bm->boss_bools[0]);
    EXPECT_EQ(bm->boss_floats[0], 0.0f);
    missiles_free();
    missiles_image_init();
    monster_delete(b);
  }
}

// From speed 0 between two walls: the charge draw comes only once the speed reached 0.3, after
// 6 wall contacts on difficulty 0 and 3 above.
TEST_F(Beholder, no_beam_is_charged_before_the_wall_contacts_bring_the_speed_to_0_3) {
  for (int32_t difficulty : {0, 1}) {
    SCOPED_TRACE(difficulty);
    game_globals.difficulty = difficulty;
    wall(86, 80, 99);
    wall(95, 80, 99);
    unit *b = boss(monster_type_beholder_boss, 90.5f, 90.0f, beholder_mode);
    ASSERT_NE(b, nullptr);
    monster_custom_data *bm = mcd(b);
    bm->boss_vectors[2] = {1.0f, 0.0f};
    bm->attack_timer = 1000000;  // no attack while counting
    int32_t contacts = 0;
    float speed = 0.0f;
    for (int32_t step = 0; step < 2000 && bm->boss_floats[0] < 0.3f; step++) {
      beholder_fly(b);
      if (bm->boss_floats[0] != speed) contacts++;
      speed = bm->boss_floats[0];
    }
    EXPECT_EQ(contacts, difficulty == 0 ? 6 : 3);
    EXPECT_FLOAT_EQ(bm->boss_floats[0], 0.3f);
    // Just below full speed a low draw picks the aimed shot, never the charge.
    bm->boss_floats[0] = 0.29f;
    bm->attack_timer = 0;
    script({0, 10});
    beholder_fly(b);
    EXPECT_FALSE(bm->boss_bools[0]);
    EXPECT_EQ(bs.shots.back().type, 30);
    monster_delete(b);
    for (int32_t y = 80; y <= 99; y++)
      for (int32_t x : {86, 95}) world_list[world_main].dungeon[y][x] = dungeon_location{};
  }
}

// ---- Mogravain -------------------------------------------------------------------------------------

using Mogravain = Bosses;

unit *mogravain_at(float x, float y) {
  unit *m = BossWorld::boss(monster_type_mogravain, x, y, mogravain_mode);
  return m;
}

TEST_F(Mogravain, its_room_locations_lie_round_its_creation_point_with_x_wrapped) {
  unit *m = mogravain_at(10.5f, 90.0f);
  ASSERT_NE(m, nullptr);
  const vector2d want[5] = {{10.5f, 90.0f}, {502.5f, 80.0f}, {31.5f, 80.0f}, {502.5f, 97.0f}, {31.5f, 97.0f}};
  for (int32_t i = 0; i < 5; i++) {
    EXPECT_FLOAT_EQ(mcd(m)->boss_vectors[3 + i].x, want[i].x) << i;
    EXPECT_FLOAT_EQ(mcd(m)->boss_vectors[3 + i].y, want[i].y) << i;
  }
  EXPECT_EQ(mcd(m)->boss_dwords[0], 0u);
  EXPECT_EQ(mcd(m)->boss_dwords[1], invalid_id);
  EXPECT_EQ(mcd(m)->boss_dwords[2], 27u);
  EXPECT_FLOAT_EQ(mcd(m)->boss_floats[0], 1.0f);
  EXPECT_FLOAT_EQ(mcd(m)->boss_vectors[0].y, 90.0f - 3.4f);
}

// The whirlwind of 240 steps hurts on the 24 steps whose tick is a multiple of 10, then waits 60
// steps, fires a ring of 16 and teleports to 0, 3 or 4, never where it stands.
TEST_F(Mogravain, its_whirlwind_hurts_on_24_of_240_steps_and_the_teleport_never_lands_where_it_stands) {
  unit *m = mogravain_at(100.5f, 90.0f);
  ASSERT_NE(m, nullptr);
  monster_custom_data *mm = mcd(m);
  m->stats.min_damage = m->stats.max_damage = 50;
  mm->attack_timer = 0;
  game_tick_count = 3;
  script({999, 0, 600});  // flicker (no), the idle gate (0 % 100 <= 80), the whirlwind (600 > 499)
  monster_do_mogravain(m);
  game_tick_count++;
  ASSERT_EQ(mm->boss_dwords[0], 1u);
  EXPECT_TRUE(m->stats.expansion_stats[3] & 0x400) << "reflects while it spins";
  script({});
  for (int32_t i = 0; i < 240 && mm->boss_dwords[0] == 1; i++, game_tick_count++) {
    bs.script.push_back(999);  // no flicker
    monster_do_mogravain(m);
  }
  EXPECT_EQ(bs.hits.size(), 24u);
  for (const area_hit &h : bs.hits) {
    EXPECT_EQ(h.damage, 50);
    EXPECT_EQ(h.type, 2);
    EXPECT_FLOAT_EQ(h.radius, 3.0f);
  }
  EXPECT_EQ(mm->boss_dwords[0], 3u);
  EXPECT_EQ(mm->attack_timer, 300);
  EXPECT_FALSE(m->stats.expansion_stats[3] & 0x400);
  // The teleports: (where it stands, the pick draw) -> where it goes.
  struct row {
    uint32_t from;
    int pick;
    uint32_t to;
  };
  const row rows[] = {{0, 0, 3}, {0, 1, 4}, {3, 0, 0}, {3, 1, 4}, {4, 0, 0}, {4, 1, 3}, {1, 0, 0}, {2, 2, 4}};
  for (const row &r : rows) {
    SCOPED_TRACE(testing::Message() << r.from << " " << r.pick);
    mm->boss_dwords[0] = 3;
    mm->boss_dwords[3] = r.from;
    mm->boss_ints[3] = 1;
    clear_records();
    script({999, 0, r.pick});  // flicker, the ring's start, the pick
    monster_do_mogravain(m);
    EXPECT_EQ(bs.draws, 3);
    EXPECT_EQ(bs.shots.size(), 16u);
    EXPECT_EQ(bs.shots[0].type, 4);
    EXPECT_EQ(bs.sounds, std::vector<uint32_t>{92});
    EXPECT_EQ(mm->boss_dwords[3], r.to);
    EXPECT_EQ(mm->boss_dwords[0], 0u);
    EXPECT_FLOAT_EQ(m->position.x, mm->boss_vectors[3 + r.to].x);
    EXPECT_FLOAT_EQ(m->position.y, mm->boss_vectors[3 + r.to].y);
    missiles_free();
    missiles_image_init();
  }
}

// An imp never at the boss's own location (a draw naming it moves on by one, 4 to 0); an orb at 3
// or 4, the one away from the boss when it stands on one.
TEST_F(Mogravain, its_imp_never_comes_at_its_own_spot_and_its_orb_always_at_a_lower_one_away_from_it) {
  struct row {
    uint32_t at;
    int kind;  // below 500 an imp
    int where;
    int32_t monster_class;
    int32_t loc;
  };
  const row rows[] = {{0, 0, 0, mogravain_imp, 1},
                      {0, 0, 3, mogravain_imp, 3},
                      {4, 0, 4, mogravain_imp, 0},
                      {2, 0, 2, mogravain_imp, 3},
                      {3, 500, 0, monster_type_mogravain_orb, 4},
                      {4, 999, 999, monster_type_mogravain_orb, 3},
                      {0, 999, 500, monster_type_mogravain_orb, 4},
                      {1, 999, 499, monster_type_mogravain_orb, 3}};
  for (const row &r : rows) {
    SCOPED_TRACE(testing::Message() << r.at << " " << r.kind << " " << r.where);
    unit *m = mogravain_at(100.5f, 90.0f);
    ASSERT_NE(m, nullptr);
    monster_custom_data *mm = mcd(m);
    mm->attack_timer = 0;
    mm->boss_dwords[3] = r.at;
    script({999, 0, 0, r.kind, r.where});  // flicker, gate, minion (0 <= 499), kind, place
    monster_do_mogravain(m);
    // The draws of the boss itself; the minion's creation draws on after them.
    EXPECT_EQ(mm->boss_dwords[0], 2u);
    unit *minion = unit_of(mm->boss_dwords[1]);
    ASSERT_NE(minion, nullptr);
    EXPECT_EQ(minion->unit_class, r.monster_class);
    EXPECT_EQ(mcd(minion)->boss_dwords[1], m->id);
    EXPECT_FLOAT_EQ(minion->position.x, mm->boss_vectors[3 + r.loc].x);
    EXPECT_EQ(mm->boss_ints[4], 60) << "60 shield steps, kept while it waits";
    monster_delete(minion);
    monster_delete(m);
  }
}

// While the minion lives the shield stays and the boss grows to scale 3 in 1000 steps; the
// minion's death starts the teleport with 60 shielded steps and attack_timer 420. A minion that
// leaves without dying counts as dead.
TEST_F(Mogravain, it_waits_shielded_and_growing_while_its_minion_lives_and_a_minion_gone_without_dying_frees_it) {
  for (bool deleted : {false, true}) {
    SCOPED_TRACE(deleted);
    unit *m = mogravain_at(100.5f, 90.0f);
    ASSERT_NE(m, nullptr);
    monster_custom_data *mm = mcd(m);
    const float base_h = m->height;
    mm->attack_timer = 0;
    script({999, 0, 0, 0, 1});  // an imp at location 1
    monster_do_mogravain(m);
    unit *imp = unit_of(mm->boss_dwords[1]);
    ASSERT_NE(imp, nullptr);
    int32_t steps = 1;
    for (; steps < 2000 && mm->boss_floats[0] < 3.0f; steps++) {
      script({999});
      monster_do_mogravain(m);
      ASSERT_EQ(mm->boss_ints[4], 60);
      ASSERT_TRUE(invulnerable(m));
      ASSERT_TRUE(mm->base_stats.attribute_flags & 0x400);
    }
    EXPECT_NEAR(steps, 1001, 3);
    EXPECT_FLOAT_EQ(mm->boss_floats[0], 3.0f);
    EXPECT_FLOAT_EQ(m->height, base_h * 3.0f);
    EXPECT_NE(mm->particle_ids[0], invalid_id);
    if (deleted) {
      monster_delete(imp);  // leaves with its area: no death
      std::string log = logged_asserts([&] {
        script({999});
        monster_do_mogravain(m);
      });
      EXPECT_NE(log.find("minion"), std::string::npos);
    } else {
      mogravain_minion_die(imp);
      EXPECT_EQ(mm->boss_dwords[1], invalid_id);
      script({999});
      monster_do_mogravain(m);
      monster_delete(imp);
    }
    EXPECT_EQ(mm->boss_dwords[0], 3u);
    EXPECT_EQ(mm->attack_timer, 420);
    EXPECT_EQ(mm->boss_ints[4], 59);
    EXPECT_EQ(mm->boss_ints[3], 60);
    monster_delete(m);
  }
}

// The shield frame: 27 from 60 steps up, then 28 by turns every 16 steps from 59 down to 32,
// every 8 from 31 to 16, every 4 below; no shield: not invulnerable, no particle.
TEST_F(Mogravain, its_shield_flickers_faster_as_it_runs_out) {
  unit *m = mogravain_at(100.5f, 90.0f);
  ASSERT_NE(m, nullptr);
  monster_custom_data *mm = mcd(m);
  mm->attack_timer = 1000;
  struct row {
    int32_t left;  // shield steps after the step
    uint32_t frame;
  };
  const row rows[] = {{59, 28}, {48, 28}, {47, 27}, {32, 27}, {31, 28}, {24, 28}, {23, 27}, {16, 27},
                      {15, 28}, {12, 28}, {8, 27},  {4, 28},  {3, 27},  {1, 27},  {60, 27}};
  for (const row &r : rows) {
    mm->boss_ints[4] = r.left + 1;
    script({999});
    monster_do_mogravain(m);
    ASSERT_EQ(mm->boss_ints[4], r.left);
    EXPECT_EQ(mm->boss_dwords[2], r.frame) << r.left;
    EXPECT_TRUE(invulnerable(m));
  }
  mm->boss_ints[4] = 1;
  script({999});
  monster_do_mogravain(m);
  EXPECT_FALSE(invulnerable(m));
  EXPECT_FALSE(mm->base_stats.attribute_flags & 0x400);
  EXPECT_EQ(mm->particle_ids[0], invalid_id);
}

// The flicker: one draw a step in phase 0, a draw below 10 starts it; four counts 6 steps apart,
// then one more draw for the pause of 180 + r % 90 steps without draws.
TEST_F(Mogravain, its_face_flickers_four_times_then_pauses_with_one_draw) {
  unit *m = mogravain_at(100.5f, 90.0f);
  ASSERT_NE(m, nullptr);
  monster_custom_data *mm = mcd(m);
  mm->attack_timer = 100000;
  script({10, 9});
  monster_do_mogravain(m);
  EXPECT_EQ(mm->boss_ints[0], 0);
  monster_do_mogravain(m);
  EXPECT_EQ(bs.draws, 2);
  EXPECT_EQ(mm->boss_ints[0], 1);
  EXPECT_EQ(mm->boss_ints[1], 6);
  script({});
  std::vector<int32_t> counts;
  for (int32_t i = 0; i < 23; i++) {
    monster_do_mogravain(m);
    counts.push_back(mm->boss_ints[2]);
  }
  EXPECT_EQ(bs.draws, 0);
  EXPECT_EQ(counts[4], 0);
  EXPECT_EQ(counts[5], 1);
  EXPECT_EQ(counts[11], 2);
  EXPECT_EQ(counts[17], 3);
  script({45});
  monster_do_mogravain(m);
  EXPECT_EQ(bs.draws, 1);
  EXPECT_EQ(mm->boss_ints[0], 2);
  EXPECT_EQ(mm->boss_ints[1], 225);
  EXPECT_EQ(mm->boss_ints[2], 0);
}

// It faces the target across the seam by the world distance, never through a view.
TEST_F(Mogravain, it_faces_the_nearest_copy_of_its_target_across_the_seam) {
  unit *m = mogravain_at(3.5f, 99.9999f);
  ASSERT_NE(m, nullptr);
  mcd(m)->attack_timer = 1000;
  player->position.x = 508.5f;
  unit_set_collision_box(player);
  script({999});
  monster_do_mogravain(m);
  EXPECT_EQ(m->forces.x, -1.0f);
  player->position.x = 20.5f;
  script({999});
  monster_do_mogravain(m);
  EXPECT_EQ(m->forces.x, 1.0f);
}

// An orb living 600 steps heals the boss by 10 % and explodes for level x 1000; a killed orb only
// frees the boss.
TEST_F(Mogravain, an_orb_that_lives_out_its_600_steps_heals_the_boss_and_explodes_for_level_times_1000) {
  unit *m = mogravain_at(100.5f, 90.0f);
  ASSERT_NE(m, nullptr);
  monster_custom_data *mm = mcd(m);
  mm->attack_timer = 0;
  script({999, 0, 0, 999, 999});
  monster_do_mogravain(m);
  unit *orb = unit_of(mm->boss_dwords[1]);
  ASSERT_NE(orb, nullptr);
  ASSERT_EQ(orb->unit_class, monster_type_mogravain_orb);
  EXPECT_EQ(mcd(orb)->boss_ints[1], 600);
  m->stats.hit_points = mm->max_hit_points / 2;
  const int32_t hp = m->stats.hit_points;
  clear_records();
  world_sounds.clear();
  int32_t lived = 0;
  for (; lived < 700 && !(orb->flags & unit_flag_delete); lived++) monster_do_mogravain_orb(orb);
  EXPECT_EQ(lived, 600);
  EXPECT_EQ(world_sounds, (std::vector<uint32_t>{135}));  // the blast
  EXPECT_EQ(m->stats.hit_points, hp + mm->max_hit_points / 10);
  ASSERT_EQ(bs.hits.size(), 1u);
  EXPECT_EQ(bs.hits[0].damage, orb->level * 1000);
  EXPECT_EQ(bs.hits[0].type, 1);
  EXPECT_FLOAT_EQ(bs.hits[0].radius, 4.0f);
  EXPECT_EQ(mm->boss_dwords[1], invalid_id);
  // An orb without its boss id reports and does not explode.
  unit *lone = make(monster_type_mogravain_orb, 120.5f, 10, 90.0f);
  ASSERT_NE(lone, nullptr);
  mcd(lone)->boss_ints[1] = 1;
  clear_records();
  std::string log = logged_asserts([&] { monster_do_mogravain_orb(lone); });
  EXPECT_NE(log.find("mogravain_orb_dword_boss_id"), std::string::npos);
  EXPECT_TRUE(bs.hits.empty());
  EXPECT_FALSE(lone->flags & unit_flag_delete);
}

// A record whose state, location or flicker count lies outside the boss's values is reported and
// starts over idle, without minion or shield.
TEST_F(Mogravain, a_damaged_record_is_reported_and_starts_over_idle) {
  struct row {
    int field;
    uint32_t value;
  };
  for (const row &r : {row{0, 4}, row{0, 0xFFFFFFFFu}, row{3, 5}, row{2, 7}}) {
    SCOPED_TRACE(testing::Message() << r.field << " " << r.value);
    unit *m = mogravain_at(100.5f, 90.0f);
    ASSERT_NE(m, nullptr);
    monster_custom_data *mm = mcd(m);
    mm->attack_timer = 1000;
    mm->boss_ints[4] = 30;
    if (r.field == 2)
      mm->boss_ints[2] = (int32_t)r.value;
    else
      mm->boss_dwords[r.field] = r.value;
    std::string log = logged_asserts([&] {
      script({999});
      monster_do_mogravain(m);
    });
    EXPECT_NE(log.find("mogravain state"), std::string::npos);
    EXPECT_EQ(mm->boss_dwords[0], 0u);
    EXPECT_EQ(mm->boss_dwords[3], 0u);
    EXPECT_EQ(mm->boss_ints[2], 0);
    EXPECT_EQ(mm->boss_ints[4], 0);
    EXPECT_FALSE(invulnerable(m));
    monster_delete(m);
  }
}

// Saved in each state and loaded, the boss goes on where it was, its minion id remapped.
TEST_F(Mogravain, saved_in_each_state_it_goes_on_where_it_was_after_a_load) {
  for (uint32_t state : {0u, 1u, 2u, 3u}) {
    SCOPED_TRACE(state);
    unit *m = mogravain_at(100.5f, 90.0f);
    ASSERT_NE(m, nullptr);
    monster_custom_data *mm = mcd(m);
    mm->attack_timer = 1000;
    mm->boss_dwords[0] = state;
    mm->boss_ints[3] = 100;
    mm->boss_floats[0] = 2.0f;
    unit *imp = nullptr;
    if (state == 2) {
      imp = make(mogravain_imp, 110.5f, 10, 90.0f);
      ASSERT_NE(imp, nullptr);
      mcd(imp)->boss_dwords[1] = m->id;
      mm->boss_dwords[1] = 4000;  // the saved game's id of the imp
    }
    for (uint32_t i = 0; i < unit_hash_size; i++) unit_id_remap[i] = invalid_id;
    if (imp) unit_id_remap[4000] = imp->id;
    unit *back = reload(m);
    monster_delete(m);
    if (imp) mcd(imp)->boss_dwords[1] = back->id;
    monster_custom_data *bm = mcd(back);
    script({999});
    monster_do_mogravain(back);
    EXPECT_EQ(bm->boss_dwords[0], state);
    if (state == 1 || state == 3) {
      EXPECT_EQ(bm->boss_ints[3], 99);
    }
    if (state == 2) {
      EXPECT_EQ(bm->boss_dwords[1], imp->id);
      EXPECT_FLOAT_EQ(bm->boss_floats[0], 2.002f);
      monster_delete(imp);
    }
    monster_delete(back);
    for (uint32_t i = 0; i < unit_hash_size; i++) unit_id_remap[i] = invalid_id;
  }
}

// ---- Krampus -------------------------------------------------------------------------------------

using Krampus = Bosses;

unit *krampus_at(float x, float y) { return BossWorld::boss(monster_type_krampus, x, y, krampus_mode); }

// The shield frame stays 53 for 352 of the 480 steps, then alternates with 54 every 32, 16, 8 and
// 4 steps; in the last 120 steps the charge particle shows from size 1.0, growing 0.02 a step.
TEST_F(Krampus, its_shield_runs_480_steps_flickering_faster_at_the_end_while_the_charge_grows) {
  unit *k = krampus_at(100.5f, 90.0f);
  ASSERT_NE(k, nullptr);
  monster_custom_data *km = mcd(k);
  clear_records();
  std::vector<uint32_t> frames;
  std::vector<float> sizes;
  for (int32_t i = 0; i < 479; i++) {
    monster_do_krampus(k);
    frames.push_back(km->boss_dwords[0]);
    sizes.push_back(km->particle_ids[1] == invalid_id ? 0.0f : km->boss_floats[1]);
    ASSERT_TRUE(k->stats.expansion_stats[3] & 0x200);
  }
  EXPECT_EQ(bs.draws, 0);
  for (int32_t i = 0; i < 352; i++) ASSERT_EQ(frames[i], 53u) << i;
  // Steps left after step i (0-based): 479 - i.
  auto frame_at = [&](int32_t left) { return frames[479 - left]; };
  EXPECT_EQ(frame_at(127), 54u);
  EXPECT_EQ(frame_at(96), 54u);
  EXPECT_EQ(frame_at(95), 53u);
  EXPECT_EQ(frame_at(64), 53u);
  EXPECT_EQ(frame_at(63), 54u);
  EXPECT_EQ(frame_at(48), 54u);
  EXPECT_EQ(frame_at(31), 54u);
  EXPECT_EQ(frame_at(24), 54u);
  EXPECT_EQ(frame_at(15), 54u);
  EXPECT_EQ(frame_at(12), 54u);
  EXPECT_EQ(frame_at(4), 54u);
  EXPECT_EQ(frame_at(3), 53u);
  EXPECT_EQ(frame_at(16), 53u);
  // Below 120 steps left (before the step) the charge shows: from size 1.0, 0.02 more a step.
  EXPECT_EQ(sizes[479 - 119], 0.0f);
  EXPECT_FLOAT_EQ(sizes[479 - 118], 1.0f);
  EXPECT_NEAR(sizes[479 - 1], 1.0f + 117 * 0.02f, 1e-3f);
  // The last shield step turns it into minions (orbs: 3 of them) and hides it.
  clear_records();
  script({0});
  monster_do_krampus(k);
  EXPECT_EQ(km->boss_ints[3], 1);
  EXPECT_TRUE(hidden(k));
  EXPECT_EQ(k->collision_shape, unit_collision_shape_none);
  EXPECT_EQ(km->boss_ints[2], 3);
  EXPECT_EQ(bs.gore_counts, std::vector<int32_t>{64});
  EXPECT_FALSE(km->boss_bools[0]) << "the shield is down";
  EXPECT_NE(km->particle_ids[1], invalid_id) << "the charge stays until Krampus returns";
  for (int32_t i = 1; i <= 3; i++) {
    unit *orb = unit_of(km->boss_dwords[i]);
    ASSERT_NE(orb, nullptr);
    EXPECT_EQ(orb->unit_class, monster_type_krampus_orb);
    EXPECT_EQ(mcd(orb)->boss_dwords[0], k->id);
  }
}

// The fire mode throws a ring of 16 every 32 steps: 11 rings in 360 steps, then the minions (a
// draw of 500 or more: one wisp).
TEST_F(Krampus, its_fire_mode_throws_11_rings_of_16_then_calls_a_wisp) {
  unit *k = krampus_at(100.5f, 90.0f);
  ASSERT_NE(k, nullptr);
  monster_custom_data *km = mcd(k);
  km->boss_ints[3] = 2;
  km->boss_ints[4] = 360;
  km->boss_bools[0] = 0;
  clear_records();
  for (int32_t i = 0; i < 359; i++) monster_do_krampus(k);
  EXPECT_EQ(bs.shots.size(), 11u * 16u);
  EXPECT_EQ(bs.draws, 11) << "one start angle a ring";
  for (const shot &s : bs.shots) EXPECT_EQ(s.type, 4);
  EXPECT_FALSE(k->stats.expansion_stats[3] & 0x200);
  script({500});
  monster_do_krampus(k);
  EXPECT_EQ(km->boss_ints[3], 1);
  EXPECT_EQ(km->boss_ints[2], 1);
  unit *wisp = unit_of(km->boss_dwords[1]);
  ASSERT_NE(wisp, nullptr);
  EXPECT_EQ(wisp->unit_class, krampus_wisp);
  EXPECT_EQ(km->boss_dwords[2], invalid_id);
}

// Hidden while any minion of the last call lives (also with the player dead); back when the last
// dies or leaves without dying, at a free spot, or staying and digging a blocked one free.
TEST_F(Krampus, it_stays_hidden_while_a_minion_lives_and_returns_to_a_free_spot_or_digs_a_blocked_one) {
  struct row {
    int spot;      // the return-spot draw
    bool deleted;  // the last orb leaves without dying
    bool moves;
  };
  for (const row &r : {row{0, false, true}, row{1, false, false}, row{0, true, true}}) {
    SCOPED_TRACE(testing::Message() << r.spot << " " << r.deleted);
    solid(100, 81);  // the floor under home
    unit *k = krampus_at(100.5f, 80.0f);
    ASSERT_NE(k, nullptr);
    monster_custom_data *km = mcd(k);
    k->position = {104.5f, 80.0f};  // moved off home
    km->boss_ints[1] = 1;
    script({0});
    monster_do_krampus(k);
    ASSERT_EQ(km->boss_ints[2], 3);
    std::vector<unit *> orbs;
    for (int32_t i = 1; i <= 3; i++) orbs.push_back(unit_of(km->boss_dwords[i]));
    krampus_minion_die(orbs[0]);
    monster_delete(orbs[0]);
    krampus_minion_die(orbs[1]);
    monster_delete(orbs[1]);
    player->stats.hit_points = 0;
    monster_do_krampus(k);
    EXPECT_TRUE(hidden(k));
    player->stats.hit_points = 100;
    monster_do_krampus(k);
    EXPECT_TRUE(hidden(k)) << "one orb lives";
    clear_records();
    if (r.deleted) {
      monster_delete(orbs[2]);
    } else {
      krampus_minion_die(orbs[2]);
      monster_delete(orbs[2]);
    }
    script({r.spot, 10});  // the spot, then the shield mode (10 < 50)
    std::string log = logged_asserts([&] { monster_do_krampus(k); });
    EXPECT_EQ(bs.draws, 2);
    EXPECT_FALSE(hidden(k));
    EXPECT_EQ(k->collision_shape, unit_collision_shape_rectangle);
    EXPECT_EQ(km->boss_ints[3], 0);
    EXPECT_EQ(km->boss_ints[1], 480);
    EXPECT_TRUE(km->boss_bools[0]);
    EXPECT_EQ(km->boss_ints[2], 0);
    if (r.moves) {
      EXPECT_FLOAT_EQ(k->position.x, 100.5f);
      EXPECT_TRUE(bs.digs.empty());
    } else {
      EXPECT_FLOAT_EQ(k->position.x, 104.5f);
      ASSERT_FALSE(bs.digs.empty());
      EXPECT_EQ(bs.digs[0], (std::pair<int32_t, int32_t>{123, 89}));
    }
    EXPECT_EQ(log.find("minion") != std::string::npos, r.deleted);
    monster_delete(k);
  }
}

// A creation that failed leaves a gap among the slots: a minion in a slot past the count still
// keeps Krampus hidden.
TEST_F(Krampus, a_minion_past_a_gap_of_a_failed_creation_still_keeps_it_hidden) {
  unit *k = krampus_at(100.5f, 90.0f);
  ASSERT_NE(k, nullptr);
  monster_custom_data *km = mcd(k);
  unit *orb = make(monster_type_krampus_orb, 110.5f, 10, 90.0f);
  ASSERT_NE(orb, nullptr);
  mcd(orb)->boss_dwords[0] = k->id;
  km->boss_ints[3] = 1;
  km->boss_ints[2] = 2;  // two of three made: the first failed
  km->boss_dwords[1] = invalid_id;
  km->boss_dwords[2] = invalid_id;
  km->boss_dwords[3] = orb->id;
  km->flags |= monster_flags_unselectable;
  monster_do_krampus(k);
  EXPECT_TRUE(hidden(k));
  krampus_minion_die(orb);
  monster_delete(orb);
  monster_do_krampus(k);
  EXPECT_FALSE(hidden(k));
}

// The eyes look at the target from (0, -4.75), never more than 0.3 away.
TEST_F(Krampus, its_eyes_stay_within_0_3_of_their_centre) {
  unit *k = krampus_at(100.5f, 90.0f);
  ASSERT_NE(k, nullptr);
  for (vector2d at :
       {vector2d{100.5f, 99.9999f}, vector2d{300.5f, 99.9999f}, vector2d{500.5f, 99.9999f}, vector2d{100.6f, 86.0f}}) {
    player->position = at;
    monster_do_krampus(k);
    const vector2d e = mcd(k)->boss_vectors[0];
    EXPECT_LE(std::hypot(e.x, e.y + 4.75f), 0.3f + 1e-4f);
  }
  player->position = {500.5f, 99.9999f};  // nearer across the seam: to the left
  monster_do_krampus(k);
  EXPECT_LT(mcd(k)->boss_vectors[0].x, 0.0f);
}

// Saved in each mode and loaded, Krampus goes on where it was; in minion mode it is hidden again
// and its minions' ids are remapped.
TEST_F(Krampus, saved_in_each_mode_it_goes_on_where_it_was_after_a_load) {
  for (int32_t mode : {0, 1, 2}) {
    SCOPED_TRACE(mode);
    unit *k = krampus_at(100.5f, 90.0f);
    ASSERT_NE(k, nullptr);
    monster_custom_data *km = mcd(k);
    km->boss_ints[3] = mode;
    km->boss_ints[1] = 300;
    km->boss_ints[4] = 200;
    unit *orb = nullptr;
    for (uint32_t i = 0; i < unit_hash_size; i++) unit_id_remap[i] = invalid_id;
    if (mode == 1) {
      orb = make(monster_type_krampus_orb, 110.5f, 10, 90.0f);
      ASSERT_NE(orb, nullptr);
      km->boss_ints[2] = 1;
      km->boss_dwords[1] = 4001;
      unit_id_remap[4001] = orb->id;
      km->flags |= monster_flags_unselectable;
    } else {
      km->boss_bools[0] = mode == 0;
    }
    unit *back = reload(k);
    monster_delete(k);
    monster_custom_data *bm = mcd(back);
    if (orb) mcd(orb)->boss_dwords[0] = back->id;
    check_load_monster();
    monster_do_krampus(back);
    EXPECT_EQ(bm->boss_ints[3], mode);
    if (mode == 0) {
      EXPECT_EQ(bm->boss_ints[1], 299);
    }
    if (mode == 2) {
      EXPECT_EQ(bm->boss_ints[4], 199);
    }
    if (mode == 1) {
      EXPECT_TRUE(hidden(back));
      EXPECT_EQ(back->collision_shape, unit_collision_shape_none);
      EXPECT_EQ(bm->boss_dwords[1], orb->id);
      monster_delete(orb);
    }
    monster_delete(back);
    for (uint32_t i = 0; i < unit_hash_size; i++) unit_id_remap[i] = invalid_id;
  }
}

// A mode or minion count outside Krampus's values is reported and starts over in the shield mode.
TEST_F(Krampus, a_damaged_mode_is_reported_and_starts_over_in_the_shield_mode) {
  for (int32_t field : {3, 2}) {
    unit *k = krampus_at(100.5f, 90.0f);
    ASSERT_NE(k, nullptr);
    monster_custom_data *km = mcd(k);
    km->boss_ints[3] = 1;
    km->flags |= monster_flags_unselectable;
    km->boss_ints[field] = field == 3 ? 7 : 40;
    std::string log = logged_asserts([&] { monster_do_krampus(k); });
    EXPECT_NE(log.find("krampus mode"), std::string::npos);
    EXPECT_EQ(km->boss_ints[3], 0);
    EXPECT_EQ(km->boss_ints[1], 479);
    EXPECT_FALSE(hidden(k));
    monster_delete(k);
  }
}

// ---- the familiar's area effect ------------------------------------------------------------------

using Familiar = Bosses;

TEST_F(Familiar, its_area_effect_takes_its_element_from_the_tree_or_one_draw_and_its_rank_from_byte_5) {
  struct row {
    uint8_t fixed;
    int draw;  // -1: no draw
    int32_t type;
  };
  const row rows[] = {{1, -1, 2}, {0, 0, 3},  {0, 29, 3}, {0, 30, 2},
                      {0, 60, 2}, {0, 61, 4}, {0, 89, 4}, {0, 90 + 29, 3}};
  for (const row &r : rows) {
    SCOPED_TRACE(testing::Message() << (int)r.fixed << " " << r.draw);
    unit *f = make(monster_type_t_familiar, 104.5f, 10, 99.9999f);
    ASSERT_NE(f, nullptr);
    uint8_t source[16] = {}, options[16] = {};
    source[5] = 3;
    options[3] = r.fixed;
    clear_records();
    if (r.draw >= 0)
      script({r.draw});
    else
      script({});
    monster_familiar_start_aoe(f->id, source, options);
    EXPECT_EQ(bs.draws, r.draw >= 0 ? 1 : 0);
    EXPECT_EQ(mcd(f)->boss_ints[0], 180);
    EXPECT_EQ(mcd(f)->boss_ints[1], r.type);
    EXPECT_EQ(mcd(f)->boss_ints[2], 3);
    ASSERT_EQ(bs.emitters.size(), 1u);
    EXPECT_EQ(bs.emitters[0].type, 43);
    EXPECT_EQ(bs.emitters[0].life, 180);
    EXPECT_FLOAT_EQ(bs.emitters[0].offset.y, -0.5f * f->height);
    EXPECT_EQ(bs.emitter_params, std::vector<uint32_t>{(uint32_t)r.type});
    ASSERT_EQ(bs.shakes.size(), 1u);
    EXPECT_FLOAT_EQ(bs.shakes[0].magnitude, 0.25f);
    // A running effect is kept.
    mcd(f)->boss_ints[0] = 1;
    clear_records();
    monster_familiar_start_aoe(f->id, source, options);
    EXPECT_EQ(mcd(f)->boss_ints[0], 1);
    EXPECT_TRUE(bs.emitters.empty());
    EXPECT_EQ(bs.draws, 0);
    monster_delete(f);
  }
  // Without shakes allowed, none starts; an id naming no monster is reported.
  config.screen_shake = false;
  unit *f = make(monster_type_t_familiar, 104.5f, 10, 99.9999f);
  uint8_t source[16] = {}, options[16] = {1, 1, 1, 1};
  clear_records();
  monster_familiar_start_aoe(f->id, source, options);
  EXPECT_TRUE(bs.shakes.empty());
  std::string log = logged_asserts([&] { monster_familiar_start_aoe(player->id, source, options); });
  EXPECT_NE(log.find("familiar"), std::string::npos);
}
}  // namespace

// Started, the effect pulses at 180, 150, ..., 30 steps left: six area hits of the element.
TEST_F(Familiar, its_started_effect_pulses_six_times_every_30_steps) {
  unit *f = make(monster_type_t_familiar, 104.5f, 10, 99.9999f);
  ASSERT_NE(f, nullptr);
  mcd(f)->master_id = player->id;
  player->stats.resistances[2] = 5;
  uint8_t source[16] = {}, options[16] = {};
  source[5] = 2;
  options[3] = 1;
  monster_familiar_start_aoe(f->id, source, options);
  clear_records();
  std::vector<int32_t> at;
  for (int32_t i = 0; i < 200 && mcd(f)->boss_ints[0] > 0; i++) {
    const int32_t left = mcd(f)->boss_ints[0];
    const size_t before = bs.hits.size();
    familiar_update_aoe(f);
    if (bs.hits.size() != before) at.push_back(left);
  }
  EXPECT_EQ(at, (std::vector<int32_t>{180, 150, 120, 90, 60, 30}));
  for (const area_hit &h : bs.hits) {
    EXPECT_EQ(h.type, 2);
    EXPECT_EQ(h.damage, 10) << "the master's resistance shifted by rank - 1";
  }
}

// ---- the seasonal bosses' sprite layers ----------------------------------------------------------

namespace {
using SeasonalDrawing = Bosses;

struct box {
  float x0, y0, x1, y1;
};
// The corners of quad q of the monster vertex buffer.
box quad_box(int32_t q) {
  box b{1e9f, 1e9f, -1e9f, -1e9f};
  for (int32_t v = q * 6; v < q * 6 + 6; v++) {
    b.x0 = std::fmin(b.x0, monster_vertices[v].x);
    b.y0 = std::fmin(b.y0, monster_vertices[v].y);
    b.x1 = std::fmax(b.x1, monster_vertices[v].x);
    b.y1 = std::fmax(b.y1, monster_vertices[v].y);
  }
  return b;
}
void expect_box(int32_t q, box want) {
  const box b = quad_box(q);
  EXPECT_NEAR(b.x0, want.x0, 1e-4f) << "quad " << q;
  EXPECT_NEAR(b.y0, want.y0, 1e-4f) << "quad " << q;
  EXPECT_NEAR(b.x1, want.x1, 1e-4f) << "quad " << q;
  EXPECT_NEAR(b.y1, want.y1, 1e-4f) << "quad " << q;
}

// Face, body and staff (states 0 and 2) or whirl (state 1); face and body only in state 3; all
// scaled, the face, body and staff mirrored facing left, the whirl turned upside down.
TEST_F(SeasonalDrawing, mogravain_draws_its_layers_by_state_at_its_scale) {
  unit *m = mogravain_at(100.5f, 90.0f);
  ASSERT_NE(m, nullptr);
  monster_custom_data *mm = mcd(m);
  mm->boss_floats[0] = 2.0f;
  mm->boss_vectors[0] = {100.7f, 83.2f};
  const float s = 2.0f, x = 100.5f, y = 90.0f;
  for (uint32_t state : {0u, 1u, 2u, 3u}) {
    for (float facing : {1.0f, -1.0f}) {
      SCOPED_TRACE(testing::Message() << state << " " << facing);
      mm->boss_dwords[0] = state;
      m->forces.x = facing;
      monster_draw(world_main, m, true);
      ASSERT_EQ(num_monster_verts, state == 3 ? 12 : 18);
      expect_box(0, {100.7f - 2 * s, 83.2f - 2 * s, 100.7f + 2 * s, 83.2f + 2 * s});
      expect_box(1, {x - 4 * s, y - 8 * s, x + 4 * s, y});
      // Face cell 16 + 10 is tall frame 10; mirrored facing left.
      const monster_cell_uv face = monster_tall_cell_uvs[10];
      EXPECT_FLOAT_EQ(monster_vertices[0].u, facing > 0 ? face.u0 : face.u1);
      if (state == 1) {
        const vector2d pivot{x + 0.0625f * facing, y - 2.375f * s + 0.0625f};
        EXPECT_NEAR(monster_vertices[12].x, pivot.x - 4 * s, 1e-3f);
        EXPECT_NEAR(monster_vertices[12].y, facing > 0 ? pivot.y - 4 * s : pivot.y + 4 * s, 1e-3f);
      } else if (state != 3) {
        expect_box(2, {x - 4 * s + s * m->wand_anim_offset.x, y - 8 * s + s * m->wand_anim_offset.y,
                       x + 4 * s + s * m->wand_anim_offset.x, y + s * m->wand_anim_offset.y});
      }
    }
  }
  // A damaged flicker count draws the first face.
  mm->boss_ints[2] = 9;
  mm->boss_dwords[0] = 3;
  m->forces.x = 1.0f;
  monster_draw(world_main, m, true);
  EXPECT_FLOAT_EQ(monster_vertices[0].u, monster_tall_cell_uvs[10].u0);
}

// The orb: cell 0 and a countdown cell 11 - min(life / 60, 9) over the same box; Krampus: eyes,
// body and the two hands; the Samhain boss: one cell mirrored facing left.
TEST_F(SeasonalDrawing, the_orb_krampus_and_the_samhain_boss_draw_their_quads_in_their_boxes) {
  unit *orb = make(monster_type_mogravain_orb, 120.5f, 10, 90.0f);
  ASSERT_NE(orb, nullptr);
  for (auto [life, cell] :
       std::vector<std::pair<int32_t, int32_t>>{{600, 2}, {540, 2}, {539, 3}, {60, 10}, {59, 11}, {-5, 11}}) {
    mcd(orb)->boss_ints[1] = life;
    monster_draw(world_main, orb, true);
    ASSERT_EQ(num_monster_verts, 12);
    expect_box(0, {118.5f, 86.0f, 122.5f, 90.0f});
    expect_box(1, {118.5f, 86.0f, 122.5f, 90.0f});
    EXPECT_FLOAT_EQ(monster_vertices[6].u, monster_cell_uvs[cell].u0) << life;
    EXPECT_FLOAT_EQ(monster_vertices[6].v, monster_cell_uvs[cell].v0) << life;
  }
  unit *k = krampus_at(100.5f, 90.0f);
  ASSERT_NE(k, nullptr);
  monster_do_krampus(k);
  const monster_custom_data *km = mcd(k);
  monster_draw(world_main, k, true);
  ASSERT_EQ(num_monster_verts, 24);
  const vector2d e = km->boss_vectors[0];
  expect_box(0, {100.5f - 2 + e.x, 90.0f - 2 + e.y, 100.5f + 2 + e.x, 90.0f + 2 + e.y});
  expect_box(1, {96.5f, 82.0f, 104.5f, 90.0f});
  for (int32_t h = 0; h < 2; h++) {
    const vector2d o = km->boss_vectors[1 + h];
    expect_box(2 + h, {100.5f + o.x - 2, 90.0f + o.y - 2, 100.5f + o.x + 2, 90.0f + o.y + 2});
    EXPECT_FLOAT_EQ(monster_vertices[(2 + h) * 6].u, monster_cell_uvs[8 + h].u0);
  }
  mcd(k)->flags |= monster_flags_unselectable;
  num_monster_verts = 0;
  monster_draw(world_main, k, true);
  EXPECT_EQ(num_monster_verts, 0) << "hidden: not drawn";
  // A Krampus orb: its look's cell; a look outside 0..1 is reported and drawn as the first.
  unit *korb = make(monster_type_krampus_orb, 160.5f, 10, 90.0f);
  ASSERT_NE(korb, nullptr);
  for (auto [look, cell] : std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {1, 1}, {7, 0}, {-1, 0}}) {
    mcd(korb)->boss_ints[1] = look;
    std::string log = logged_asserts([&] { monster_draw(world_main, korb, true); });
    ASSERT_EQ(num_monster_verts, 6);
    expect_box(0, {158.5f, 86.0f, 162.5f, 90.0f});
    EXPECT_FLOAT_EQ(monster_vertices[0].u, monster_cell_uvs[cell].u0) << look;
    EXPECT_EQ(log.find("ASSERT( look )") == std::string::npos, look == 0 || look == 1) << look;
  }
  unit *samhain = boss(77, 140.5f, 90.0f, 53);
  ASSERT_NE(samhain, nullptr);
  for (float facing : {1.0f, -1.0f}) {
    samhain->forces.x = facing;
    monster_draw(world_main, samhain, true);
    ASSERT_EQ(num_monster_verts, 6);
    expect_box(0, {136.5f, 82.0f, 144.5f, 90.0f});
    const monster_cell_uv c = monster_cell_uvs[unit_anim_sprite_frame(samhain)];
    EXPECT_FLOAT_EQ(monster_vertices[0].u, facing > 0 ? c.u0 : c.u1);
  }
}
}  // namespace
