// The constant-bearing rules of a monster's death and status, each pinned by its literal values
// with the random draws scripted in order: the boss drop tables and the special boss drops, the
// unique and class treasure rolls, the per-class death items, the death missiles and gore colours,
// and the per-step damage of the status effects with the poison spread.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "core/ec_config.h"
#include "core/ec_random.h"
#include "monsters/boss_fixture.h"
#include "monsters/g_monsters.h"
#include "monsters/g_monsters_ai.h"
#include "monsters/g_monsters_ai_dispatch.h"
#include "monsters/g_monsters_ai_ranged.h"
#include "monsters/g_monsters_die.h"
#include "monsters/g_monsters_hit.h"
#include "monsters/g_monsters_move.h"
#include "support/assert_log.h"
#include "units/g_buffdebuff.h"
#include "units/g_client.h"
#include "units/g_collision.h"

// ---- wrapped services of this binary -------------------------------------------------------------

namespace {
struct item_made {
  int32_t item_class, level;
};
struct shot {
  int32_t type;
  vector2d from, direction;
};
struct status_hit {
  const char *kind;
  int32_t amount;
};
struct table_services {
  std::deque<int> script;
  int draws = 0;
  std::vector<int32_t> tables;   // treasure_pick, in order
  std::vector<item_made> items;  // item_create and item_new, in order
  std::vector<shot> shots;
  std::vector<int32_t> gore_amounts;
  std::vector<uint32_t> gore_first_colours;  // 0 for the default blood
  std::vector<status_hit> hits;
};
table_services ts;

int next_draw(int real) {
  ts.draws++;
  if (ts.script.empty()) return real;
  const int v = ts.script.front();
  ts.script.pop_front();
  return v;
}
}  // namespace

extern "C++" int __real__Z11KVT_rand_atPKci(const char *, int) asm("__real__Z11KVT_rand_atPKci");
extern "C++" int __real__Z8kvt_randv() asm("__real__Z8kvt_randv");
extern "C++" int wrapped_rand_at(const char *, int) asm("__wrap__Z11KVT_rand_atPKci");
int wrapped_rand_at(const char *file, int line) {
  return next_draw(ts.script.empty() ? __real__Z11KVT_rand_atPKci(file, line) : 0);
}
extern "C++" int wrapped_rand() asm("__wrap__Z8kvt_randv");
int wrapped_rand() { return next_draw(ts.script.empty() ? __real__Z8kvt_randv() : 0); }

extern "C++" int32_t wrapped_treasure_pick(uint32_t, int32_t) asm("__wrap__Z13treasure_pickji");
int32_t wrapped_treasure_pick(uint32_t, int32_t table) {
  ts.tables.push_back(table);
  return 7;  // an item class; the wrapped creation makes nothing of it
}
extern "C++" uint32_t wrapped_item_create(uint32_t, int32_t, int32_t, int32_t,
                                          int32_t) asm("__wrap__Z11item_createjiiii");
uint32_t wrapped_item_create(uint32_t, int32_t item_class, int32_t level, int32_t, int32_t) {
  ts.items.push_back({item_class, level});
  return invalid_id;
}
extern "C++" uint32_t wrapped_item_new(uint32_t, int32_t, int32_t, int32_t, int32_t,
                                       int32_t) asm("__wrap__Z8item_newjiiiii");
uint32_t wrapped_item_new(uint32_t, int32_t item_class, int32_t level, int32_t, int32_t, int32_t) {
  ts.items.push_back({item_class, level});
  return invalid_id;
}
extern "C++" uint32_t wrapped_missile_add(unit *, const unit_stats *, const vector2d *, const vector2d *,
                                          int32_t) asm("__wrap__Z11missile_addP4unitPK10unit_statsPK8vector2dS6_i");
uint32_t wrapped_missile_add(unit *, const unit_stats *, const vector2d *from, const vector2d *direction,
                             int32_t type) {
  ts.shots.push_back({type, *from, *direction});
  return invalid_id;
}
extern "C++" void wrapped_gore(uint32_t, const vector2d *, int32_t,
                               const uint32_t *) asm("__wrap__Z4gorejPK8vector2diPKj");
void wrapped_gore(uint32_t, const vector2d *, int32_t count, const uint32_t *colours) {
  ts.gore_amounts.push_back(count);
  ts.gore_first_colours.push_back(colours ? colours[0] : 0u);
}
// The sounds played at a position: recorded, each given channel 5.
std::vector<uint32_t> sounds_at_position;
extern "C++" int32_t wrapped_sound_at(uint32_t, int32_t, float, float) asm("__wrap__Z24channel_play_at_positionjiff");
int32_t wrapped_sound_at(uint32_t sound, int32_t, float, float) {
  sounds_at_position.push_back(sound);
  return 5;
}
#define STATUS_WRAP(name, mangled, kind)                            \
  extern "C++" void name(uint32_t, int32_t) asm("__wrap_" mangled); \
  void name(uint32_t, int32_t amount) { ts.hits.push_back({kind, amount}); }
STATUS_WRAP(wrapped_poison, "_Z25unit_take_poisoned_damageji", "poison")
STATUS_WRAP(wrapped_fire, "_Z24unit_take_on_fire_damageji", "fire")
STATUS_WRAP(wrapped_lightning, "_Z26unit_take_lightning_damageji", "lightning")
STATUS_WRAP(wrapped_bleeding, "_Z25unit_take_bleeding_damageji", "bleeding")
#undef STATUS_WRAP

namespace {

struct Tables : BossWorld {
  int32_t saved_style = 0;
  void SetUp() override {
    BossWorld::SetUp();
    ts = table_services{};
    saved_style = game_style;
    game_style = 1;  // no seed bag (an object the fixture has no row for)
    config.screen_shake = false;
    clear_air();
  }
  // The open air above the fixture's ground where the tests stand (tests build walls in it).
  static void clear_air() {
    for (int32_t y = 80; y < 100; y++)
      for (int32_t x = 140; x < 190; x++) {
        world_list[world_main].dungeon[y][x].tile[0] = 0;
        world_list[world_main].dungeon[y][x].flags &= ~dbits_collide;
      }
  }
  void TearDown() override {
    ts = table_services{};
    clear_air();
    game_style = saved_style;
    game_globals.difficulty = 0;
    BossWorld::TearDown();
  }
  // Kills the monster with the draws scripted (zeros after them) and forgets what its making recorded.
  static void die(unit *m, std::vector<int> draws, uint32_t killer = invalid_id, bool big_hit = false) {
    ts = table_services{};
    ts.script.assign(draws.begin(), draws.end());
    for (int i = 0; i < 64; i++) ts.script.push_back(0);
    logged_asserts([&] { monster_die(m->id, killer, big_hit); });
  }
  static int32_t count_items(int32_t item_class) {
    int32_t n = 0;
    for (const item_made &i : ts.items) n += i.item_class == item_class;
    return n;
  }
};

// ---- the boss drop tables ---------------------------------------------------------------------------

// A boss rolls its class treasure draw % 2 + 2 times, then its boss table draw % 3 + 3 times (the
// class's own table on difficulty 0, table 64 above it, table 16 for the badlands boss always),
// then draw % 4 + 4 gold items at its level: the draws 1, 2 and 3 give 3, 5 and 7.
TEST_F(Tables, a_boss_rolls_its_treasure_then_its_boss_table_then_gold_by_three_draws) {
  struct boss_case {
    int32_t boss_class, difficulty, table;
  };
  const boss_case cases[] = {
      {15, 0, 11}, {21, 0, 18}, {28, 0, 24}, {39, 0, 28}, {50, 0, 64},
      {15, 2, 64}, {28, 1, 64}, {70, 0, 16}, {70, 3, 16},
  };
  for (const boss_case &c : cases) {
    SCOPED_TRACE(testing::Message() << "class " << c.boss_class << " difficulty " << c.difficulty);
    game_globals.difficulty = 0;
    unit *m = boss(c.boss_class, 160.5f, 99.9999f, 0);
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(mcd(m)->flags & monster_flags_boss);
    for (uint32_t &d : mcd(m)->boss_dwords) d = invalid_id;
    row(c.boss_class).treasure = 900 + c.boss_class;
    game_globals.difficulty = c.difficulty;
    die(m, {1, 2, 3});
    const int32_t t = 900 + c.boss_class;
    EXPECT_EQ(ts.tables, (std::vector<int32_t>{t, t, t, c.table, c.table, c.table, c.table, c.table}));
    EXPECT_EQ(count_items(0), 7);
    for (const item_made &i : ts.items) {
      if (i.item_class == 0) {
        EXPECT_EQ(i.level, 10);
      }
    }
    row(c.boss_class).treasure = -1;
    destroy_monsters();
    while (monster_active_list) monster_delete(monster_active_list);
    destroy_monsters();
  }
}

// The special drops of the badlands boss, Krampus and Mogravain come first, for a killer the boss
// gives experience to: table 75 and one of table 35 + n with n of its four hearts left (n >= 2);
// on the ultra difficulties 93 then 92 (Krampus) or 98 then 97 (Mogravain); otherwise 89 or 94
// when draw % 1000 <= 500 + half the magic find (luck 25: 400, so 700). Without a killer none.
TEST_F(Tables, the_special_boss_drops_come_first_for_a_killer) {
  struct special_case {
    const char *what;
    int32_t boss_class, difficulty, hearts, luck_draw;
    bool killer;
    std::vector<int32_t> first;
  };
  const special_case cases[] = {
      {"badlands boss, no heart left", 70, 0, 0, 0, true, {75, 16}},
      {"badlands boss, one heart", 70, 0, 1, 0, true, {75, 16}},
      {"badlands boss, two hearts", 70, 0, 2, 0, true, {75, 37, 16}},
      {"badlands boss, four hearts", 70, 0, 4, 0, true, {75, 39, 16}},
      {"badlands boss without a killer", 70, 0, 4, 0, false, {16}},
      {"Krampus, ultra", 73, 6, 0, 0, true, {93, 92, 64}},
      {"Krampus, lucky", 73, 0, 0, 700, true, {89}},
      {"Krampus, unlucky", 73, 0, 0, 701, true, {}},
      {"Mogravain, ultra", 78, 11, 0, 0, true, {98, 97, 64}},
      {"Mogravain, lucky", 78, 0, 0, 1700, true, {94}},
      {"Mogravain, unlucky", 78, 0, 0, 1701, true, {}},
  };
  for (const special_case &c : cases) {
    SCOPED_TRACE(c.what);
    game_globals.difficulty = 0;
    unit *m = boss(c.boss_class, 160.5f, 99.9999f, 0);
    ASSERT_NE(m, nullptr);
    for (int32_t i = 0; i < 4; i++) mcd(m)->boss_dwords[i] = i < c.hearts ? 5000u + (uint32_t)i : invalid_id;
    game_globals.difficulty = c.difficulty;
    pcd(player)->map_state = 1;
    player->stats.luck_rating = 25;
    std::vector<int> draws;
    if (c.boss_class != 70 && c.difficulty == 0) draws.push_back(c.luck_draw);
    die(m, draws, c.killer ? player->id : invalid_id);
    ASSERT_GE(ts.tables.size(), c.first.size());
    EXPECT_EQ(std::vector<int32_t>(ts.tables.begin(), ts.tables.begin() + (long)c.first.size()), c.first);
    if (c.boss_class != 70 && c.difficulty == 0) {  // no boss table of its own on difficulty 0
      EXPECT_EQ(ts.tables.size(), c.first.size());
    }
    while (monster_active_list) monster_delete(monster_active_list);
    destroy_monsters();
  }
}

// A unique that is no boss rolls table 16 once, whatever its class treasure; another monster rolls
// its class treasure when draw % 100 < its drop rate.
TEST_F(Tables, a_unique_rolls_table_16_and_a_plain_monster_its_treasure_below_its_drop_rate) {
  unit *u = make(fixture_plain_class, 60.5f);
  mcd(u)->flags |= monster_flags_unique;
  die(u, {99});
  EXPECT_EQ(ts.tables, (std::vector<int32_t>{16}));
  struct rate_case {
    int32_t drop_rate, draw;
    bool rolls;
  };
  for (const rate_case &c : {rate_case{50, 49, true}, rate_case{50, 50, false}, rate_case{50, 149, true},
                             rate_case{1, 0, true}, rate_case{0, 0, false}}) {
    SCOPED_TRACE(testing::Message() << c.drop_rate << " " << c.draw);
    row(fixture_plain_class).drop_rate = c.drop_rate;
    unit *m = make(fixture_plain_class, 60.5f);
    die(m, {c.draw});
    EXPECT_EQ(ts.tables, c.rolls ? std::vector<int32_t>{5} : std::vector<int32_t>{});
  }
}

// ---- per-class death items -----------------------------------------------------------------------

// The timed targets leave their reward at level 3; the beholder and the heart boss leave their
// recipe item at the boss's level for every living player.
TEST_F(Tables, death_items_by_class) {
  unit *partner = make_player(2, 0, 10, 120.5f);
  unit *fallen = make_player(2, 0, 10, 130.5f);
  fallen->stats.hit_points = 0;
  struct item_case {
    int32_t monster_class, item_class, count, level;
  };
  const item_case cases[] = {{44, 539, 1, 3}, {45, 542, 1, 3}, {72, 874, 1, 3}, {15, 302, 2, 30}, {21, 303, 2, 30}};
  for (const item_case &c : cases) {
    SCOPED_TRACE(c.monster_class);
    unit *m = make(c.monster_class, 160.5f, 30);
    ASSERT_NE(m, nullptr);
    die(m, {});
    EXPECT_EQ(count_items(c.item_class), c.count);
    for (const item_made &i : ts.items) {
      if (i.item_class == c.item_class) {
        EXPECT_EQ(i.level, c.level);
      }
    }
    while (monster_active_list) monster_delete(monster_active_list);
    destroy_monsters();
  }
  (void)partner;
}

// ---- death missiles and gore -----------------------------------------------------------------------

// The missiles each class fires as it dies, the gore colours it leaves and the gore amount
// draw % 25 + 50 (doubled by a big hit); the direction of a death missile is (dx, -0.4)
// normalised with dx = (draw % 10000) / 10000 x 2 - 1.
TEST_F(Tables, death_missiles_and_gore_colours_by_class) {
  struct gore_case {
    int32_t monster_class;
    std::vector<int> draws;  // after the gore amount's
    int32_t missile, missiles;
    uint32_t colour;
  };
  const gore_case cases[] = {
      {11, {}, -1, 0, 0xFFFAFAFAu},
      {47, {}, -1, 0, 0xFFFAFAFAu},
      {48, {}, -1, 0, 0xFFFAFAFAu},
      {59, {}, -1, 0, 0xFFFAFAFAu},
      {14, {}, -1, 0, 0xFF1AFF00u},
      {52, {}, -1, 0, 0xFF1AFF00u},
      {54, {}, -1, 0, 0xFF1AFF00u},
      {17, {}, -1, 0, 0xFF00FFCEu},
      {60, {}, -1, 0, 0xFFFF6B00u},
      {68, {}, -1, 0, 0xFF837E6Cu},
      {fixture_plain_class, {99}, -1, 0, 0u},  // 99: no treasure
      {16, {2, 7500, 7500, 7500}, 33, 3, 0xFF00FFCEu},
      {22, {7500, 7500, 7500, 7500, 7500}, 37, 5, 0xFF000000u},
      {67, {7500, 7500, 7500}, 53, 3, 0xFF837E6Cu},
  };
  for (const gore_case &c : cases) {
    SCOPED_TRACE(c.monster_class);
    unit *m = make(c.monster_class, 160.5f);
    ASSERT_NE(m, nullptr);
    std::vector<int> draws = {24};  // the gore amount first: 74
    draws.insert(draws.end(), c.draws.begin(), c.draws.end());
    if (c.monster_class == fixture_plain_class) draws = {99, 24};  // 99: no treasure
    die(m, draws);
    ASSERT_EQ(ts.gore_amounts, (std::vector<int32_t>{74}));
    EXPECT_EQ(ts.gore_first_colours[0], c.colour);
    ASSERT_EQ((int32_t)ts.shots.size(), c.missiles);
    for (const shot &s : ts.shots) {
      EXPECT_EQ(s.type, c.missile);
      EXPECT_NEAR(s.direction.x, 0.5f / std::sqrt(0.25f + 0.16f), 1e-5f);  // dx 0.5
      EXPECT_NEAR(s.direction.y, -0.4f / std::sqrt(0.25f + 0.16f), 1e-5f);
      EXPECT_FLOAT_EQ(s.from.y, m->position.y - m->height / 2.0f);
    }
    while (monster_active_list) monster_delete(monster_active_list);
    destroy_monsters();
  }
  // A class-67 monster that split already fires one; a big hit doubles the gore.
  unit *split = make(67, 160.5f);
  mcd(split)->boss_bools[0] = 1;
  die(split, {24, 7500}, invalid_id, true);
  EXPECT_EQ(ts.shots.size(), 1u);
  EXPECT_EQ(ts.gore_amounts, (std::vector<int32_t>{148}));
}

// Classes 6 and 13 leave a missile 27 from their centre standing still with their weapon flags
// 130 and 640; class 31 a ring of ten missiles 7 from the angle (draw % 10000) / 10000 x 0.62831849
// on, a step of 0.62831849 apart.
TEST_F(Tables, the_burst_and_the_ring_of_a_dying_class) {
  for (int32_t c : {6, 13}) {
    SCOPED_TRACE(c);
    unit *m = make(c, 160.5f);
    die(m, {});
    ASSERT_EQ(ts.shots.size(), 1u);
    EXPECT_EQ(ts.shots[0].type, 27);
    EXPECT_EQ(ts.shots[0].direction.x, 0.0f);
    EXPECT_EQ(ts.shots[0].direction.y, 0.0f);
    EXPECT_EQ(m->stats.weapon_flags, c == 13 ? 640u : 130u);
  }
  unit *ring = make(31, 160.5f);
  die(ring, {9999});
  ASSERT_EQ(ts.shots.size(), 10u);
  EXPECT_TRUE(ring->stats.weapon_flags & 0x20);
  float a = 0.9999f * 0.62831849f;
  for (int32_t i = 0; i < 10; i++, a += 0.62831849f) {
    EXPECT_EQ(ts.shots[(size_t)i].type, 7);
    EXPECT_NEAR(ts.shots[(size_t)i].direction.x, std::cos(a), 2e-6f) << i;
    EXPECT_NEAR(ts.shots[(size_t)i].direction.y, std::sin(a), 2e-6f) << i;
  }
}

// ---- status effects --------------------------------------------------------------------------------

// The base of a step's status damage is floor(hit-point factor x 100 + 0.5) x hp / 100, five times
// that for a monster that is no boss: factor 1.237 and hp 100 give 124, or 620. Shock strikes when
// draw % 1000 <= 9, bleeding on the steps that are multiples of 7.
TEST_F(Tables, status_effects_deal_their_base_damage_by_kind) {
  game_style = 0;
  scaling(4).monster_hp_scale = 1.237f;
  struct status_case {
    const char *what;
    uint32_t status;
    bool boss;
    int draw;
    uint32_t tick;
    std::vector<const char *> kinds;
    int32_t amount;
  };
  const status_case cases[] = {
      {"poisoned", 0x1, false, 0, 1, {"poison"}, 620},
      {"poisoned boss", 0x1, true, 0, 1, {"poison"}, 124},
      {"burning", 0x4, false, 0, 1, {"fire"}, 620},
      {"shocked, draw 9", 0x8, false, 9, 1, {"lightning"}, 620},
      {"shocked, draw 1009", 0x8, false, 1009, 1, {"lightning"}, 620},
      {"shocked, draw 10", 0x8, false, 10, 1, {}, 0},
      {"shocked, draw 109", 0x8, false, 109, 1, {}, 0},
      {"bleeding on step 14", 0x80, false, 0, 14, {"bleeding"}, 620},
      {"bleeding on step 15", 0x80, false, 0, 15, {}, 0},
      {"three on step 7, in order", 0x85, false, 0, 7, {"poison", "fire", "bleeding"}, 620},
  };
  for (const status_case &c : cases) {
    SCOPED_TRACE(c.what);
    unit *m = make(fixture_plain_class, 160.5f, 4);
    ASSERT_NE(m, nullptr);
    if (c.boss) mcd(m)->flags |= monster_flags_boss;
    m->stats.status_flags = c.status;
    game_tick_count = c.tick;
    ts = table_services{};
    ts.script = {c.draw};
    logged_asserts([&] { monster_do_status_effects(m); });
    ASSERT_EQ(ts.hits.size(), c.kinds.size());
    for (size_t i = 0; i < c.kinds.size(); i++) {
      EXPECT_STREQ(ts.hits[i].kind, c.kinds[i]);
      EXPECT_EQ(ts.hits[i].amount, c.amount);
    }
    bool shocked = false;
    for (const char *k : c.kinds) shocked = shocked || std::string(k) == "lightning";
    EXPECT_EQ(unit_find_buffdebuff_type(m, 44) != invalid_id, shocked);
    monster_delete(m);
    destroy_monsters();
  }
  unit *dead = make(fixture_plain_class, 160.5f, 4);
  dead->stats.status_flags = 0x1;
  dead->stats.hit_points = 0;
  ts = table_services{};
  monster_do_status_effects(dead);
  EXPECT_TRUE(ts.hits.empty());
  game_tick_count = 0;
}

// Poison spreads to a touching monster (buff 40) when draw % 100 < 10 x the rank of the current
// player's buff 159 and the player has the spreading attribute; the poisoned monster gets debuff
// 160 whenever the chance is above 0. A neighbour already poisoned or immune is skipped.
TEST_F(Tables, poison_spreads_by_the_players_rank_of_buff_159) {
  game_style = 0;
  struct spread_case {
    const char *what;
    uint32_t attribute2;
    int32_t rank;
    int draw;
    bool spreads, marked;
  };
  const spread_case cases[] = {
      {"rank 3, draw 29", 0x1000, 3, 29, true, true}, {"rank 3, draw 30", 0x1000, 3, 30, false, true},
      {"rank 1, draw 9", 0x1000, 1, 9, true, true},   {"rank 1, draw 10", 0x1000, 1, 10, false, true},
      {"no attribute", 0x0, 3, 0, false, false},      {"no buff", 0x1000, 0, 0, false, false},
  };
  for (const spread_case &c : cases) {
    SCOPED_TRACE(c.what);
    unit_remove_all_buffdebuffs(player, false);
    if (c.rank > 0) unit_buffdebuff_add(player, 159, c.rank, invalid_id);
    player->stats.attribute2_flags = c.attribute2;
    unit *m = make(fixture_plain_class, 160.5f, 4);
    unit *near = make(fixture_plain_class, 160.9f, 4);
    for (unit *u : {m, near}) unit_set_collision_box(u);
    m->stats.status_flags = 0x1;
    ts = table_services{};
    ts.script = {c.draw};
    logged_asserts([&] { monster_do_status_effects(m); });
    EXPECT_EQ(unit_find_buffdebuff_type(near, 40) != invalid_id, c.spreads);
    EXPECT_EQ(unit_find_buffdebuff_type(m, 160) != invalid_id, c.marked);
    for (unit *u : {m, near}) monster_delete(u);
    destroy_monsters();
  }
  player->stats.attribute2_flags = 0;
  unit_remove_all_buffdebuffs(player, false);
  // Fire spreads every step (buff 42), to a neighbour not burning yet.
  unit *m = make(fixture_plain_class, 160.5f, 4);
  unit *near = make(fixture_plain_class, 160.9f, 4), *burning = make(fixture_plain_class, 160.1f, 4);
  for (unit *u : {m, near, burning}) unit_set_collision_box(u);
  m->stats.status_flags = 0x4;
  burning->stats.status_flags = 0x4;
  logged_asserts([&] { monster_do_status_effects(m); });
  EXPECT_NE(unit_find_buffdebuff_type(near, 42), invalid_id);
  EXPECT_EQ(unit_find_buffdebuff_type(burning, 42), invalid_id);
}

// ---- the ranged missile table ----------------------------------------------------------------------

// The missiles of each ranged class: kinds in order, where each starts and where it flies. The
// weapon's end is (61.25, 98.5) and its aim (0.6, 0.8); every random fraction is 0.5 (draw 5000).
TEST_F(Tables, ranged_missiles_by_class) {
  enum start_kind { origin, centre_point, position, feet_up, any_start };
  enum dir_kind { aim, fixed, to_player, any_dir };
  struct missile_case {
    int32_t monster_class;
    std::vector<int32_t> kinds;
    start_kind start;
    dir_kind dir;
    vector2d fixed_dir;
  };
  const missile_case cases[] = {
      {0, {24}, any_start, fixed, {0.6f, -0.1f}},
      {10, {24}, any_start, fixed, {0.6f, -0.1f}},
      {2, {26}, position, fixed, {0.0f, 1.0f}},
      {53, {26}, position, fixed, {0.0f, 1.0f}},
      {8, {22}, origin, aim, {}},
      {79, {22}, origin, aim, {}},
      {11, {23, 23, 23}, origin, any_dir, {}},
      {12, {21}, origin, aim, {}},
      {14, {31}, centre_point, to_player, {}},
      {54, {31}, centre_point, to_player, {}},
      {58, {31}, centre_point, to_player, {}},
      {67, {31}, centre_point, to_player, {}},
      {68, {31}, centre_point, to_player, {}},
      {17, {22}, centre_point, to_player, {}},
      {41, {22}, centre_point, to_player, {}},
      {60, {4}, centre_point, to_player, {}},
      {16, {5, 5, 5}, feet_up, fixed, {0.0f, -1.0f}},
      {18, {34}, any_start, any_dir, {}},
      {20, {35}, any_start, any_dir, {}},
      {24, {38}, origin, aim, {}},
      {25, {21}, any_start, any_dir, {}},
      {30, {20}, centre_point, to_player, {}},
      {74, {20}, centre_point, to_player, {}},
      {34, {0}, centre_point, to_player, {}},
      {75, {0}, centre_point, to_player, {}},
      {50, {43}, any_start, fixed, {0.0f, 0.0f}},
      {51, {49}, any_start, fixed, {0.0f, 0.0f}},
      {52, {50, 50}, any_start, any_dir, {}},
      {57, {7, 7, 7, 7, 7, 7, 7, 7, 7, 7}, any_start, any_dir, {}},
      {61, {52}, any_start, any_dir, {}},
      {62, {7}, any_start, any_dir, {}},
      {63, {5}, origin, aim, {}},
      {64, {4}, any_start, any_dir, {}},
      {71, {7}, any_start, any_dir, {}},
      {66, {38}, any_start, any_dir, {}},
      {fixture_plain_class, {20}, origin, aim, {}},
  };
  player->position = {170.5f, 99.9999f};
  for (const missile_case &c : cases) {
    SCOPED_TRACE(c.monster_class);
    unit *m = make(fixture_plain_class, 160.5f);  // the shot goes by the class alone
    ASSERT_NE(m, nullptr);
    m->unit_class = c.monster_class;
    row(c.monster_class).attack_sound = -1;
    mcd(m)->end_of_wand = {61.25f, 98.5f};
    mcd(m)->wand_direction = {0.6f, 0.8f};
    mcd(m)->target_id = player->id;
    mcd(m)->boss_bools[0] = 0;
    ts = table_services{};
    ts.script.assign(16, 5000);
    logged_asserts([&] { monster_make_ranged_attack(m, false); });
    std::vector<int32_t> kinds;
    for (const shot &sh : ts.shots) kinds.push_back(sh.type);
    EXPECT_EQ(kinds, c.kinds);
    for (const shot &sh : ts.shots) {
      switch (c.start) {
        case origin:
          EXPECT_EQ(sh.from.x, 61.25f);
          EXPECT_EQ(sh.from.y, 98.5f);
          break;
        case centre_point:
          EXPECT_EQ(sh.from.x, m->position.x);
          EXPECT_FLOAT_EQ(sh.from.y, m->position.y - m->height * 0.5f);
          break;
        case position:
          EXPECT_EQ(sh.from.x, m->position.x);
          EXPECT_EQ(sh.from.y, m->position.y);
          break;
        case feet_up:
          EXPECT_EQ(sh.from.x, m->position.x);
          EXPECT_FLOAT_EQ(sh.from.y, m->position.y - m->height);
          break;
        default:
          break;
      }
      switch (c.dir) {
        case aim:
          EXPECT_EQ(sh.direction.x, 0.6f);
          EXPECT_EQ(sh.direction.y, 0.8f);
          break;
        case fixed:
          EXPECT_NEAR(sh.direction.x, c.fixed_dir.x, 1e-6f);
          EXPECT_NEAR(sh.direction.y, c.fixed_dir.y, 1e-6f);
          break;
        case to_player:
          EXPECT_GT(sh.direction.x, 0.99f);  // the player stands ten columns to the right
          break;
        default:
          break;
      }
    }
    while (monster_active_list) monster_delete(monster_active_list);
    destroy_monsters();
  }
}

// The spreads: class 11's side shots turned by pi / (8 + 16 r) with pi taken as 3.1415925;
// class 16's three shots (2r - 1, 0.5 - 1.5r') normalised; class 57's ring from 0.6283185 r on,
// starting two tiles out; class 30's shot turned by 0.6283185 r - 0.31415924. Fractions 0.75 and
// 0.25 (draws 7500 and 2500) in turn.
TEST_F(Tables, the_scattering_classes_turn_their_shots_by_their_fractions) {
  player->position = {170.5f, 99.9999f};
  const auto shots_of = [&](int32_t monster_class, std::vector<int> draws) {
    unit *m = make(fixture_plain_class, 160.5f);
    m->unit_class = monster_class;
    row(monster_class).attack_sound = -1;
    mcd(m)->end_of_wand = {61.25f, 98.5f};
    mcd(m)->wand_direction = {1.0f, 0.0f};
    mcd(m)->target_id = player->id;
    ts = table_services{};
    ts.script.assign(draws.begin(), draws.end());
    logged_asserts([&] { monster_make_ranged_attack(m, false); });
    return std::make_pair(m, ts.shots);
  };
  const float pi_taken = 3.1415925f;
  auto [archer, three] = shots_of(11, {7500, 2500});
  ASSERT_EQ(three.size(), 3u);
  const float up = pi_taken / (8.0f + 16.0f * 0.75f), down = -pi_taken / (8.0f + 16.0f * 0.25f);
  EXPECT_EQ(three[0].direction.x, 1.0f);
  EXPECT_NEAR(three[1].direction.x, std::cos(up), 1e-6f);
  EXPECT_NEAR(three[1].direction.y, std::sin(up), 1e-6f);
  EXPECT_NEAR(three[2].direction.x, std::cos(down), 1e-6f);
  EXPECT_NEAR(three[2].direction.y, std::sin(down), 1e-6f);

  auto [sprayer, spray] = shots_of(16, {7500, 2500, 2500, 7500, 7500, 7500});
  ASSERT_EQ(spray.size(), 3u);
  const vector2d expect[3] = {{0.5f, 0.125f}, {-0.5f, -0.625f}, {0.5f, -0.625f}};
  for (int32_t i = 0; i < 3; i++) {
    const float l = std::hypot(expect[i].x, expect[i].y);
    EXPECT_NEAR(spray[(size_t)i].direction.x, expect[i].x / l, 1e-6f) << i;
    EXPECT_NEAR(spray[(size_t)i].direction.y, expect[i].y / l, 1e-6f) << i;
  }

  auto [ringer, ring] = shots_of(57, {2500});
  ASSERT_EQ(ring.size(), 10u);
  float a = 0.6283185f * 0.25f;
  for (int32_t i = 0; i < 10; i++, a += 0.6283185f) {
    EXPECT_NEAR(ring[(size_t)i].direction.x, std::cos(a), 2e-6f) << i;
    EXPECT_NEAR(ring[(size_t)i].direction.y, std::sin(a), 2e-6f) << i;
    EXPECT_NEAR(ring[(size_t)i].from.x - ringer->position.x, 2.0f * std::cos(a), 1e-5f) << i;
  }

  auto [caster, one] = shots_of(30, {7500});
  ASSERT_EQ(one.size(), 1u);
  const float t = 0.6283185f * 0.75f - 0.31415924f;
  vector2d at{};
  monster_get_target_location(caster, &at);
  const float base = std::atan2(at.y - caster->position.y, at.x - caster->position.x);
  EXPECT_NEAR(std::atan2(one[0].direction.y, one[0].direction.x), base + t, 1e-5f);
  (void)archer, (void)sprayer, (void)caster;
}

// An eye that spawns drops kind 25 (class 2) or 51 (class 53) and counts it; the crawler (51)
// fires with weapon flags 32.
TEST_F(Tables, a_spawning_eye_drops_its_brood_and_counts_it) {
  for (const auto &c : {std::pair<int32_t, int32_t>{2, 25}, {53, 51}}) {
    SCOPED_TRACE(c.first);
    unit *m = make(fixture_plain_class, 160.5f);
    m->unit_class = c.first;
    row(c.first).attack_sound = -1;
    mcd(m)->boss_bools[0] = 1;
    mcd(m)->spawn_count = 4;
    ts = table_services{};
    monster_make_ranged_attack(m, false);
    ASSERT_EQ(ts.shots.size(), 1u);
    EXPECT_EQ(ts.shots[0].type, c.second);
    EXPECT_EQ(mcd(m)->spawn_count, 5);
  }
  unit *crawler = make(fixture_plain_class, 160.5f);
  crawler->unit_class = 51;
  row(51).attack_sound = -1;
  ts = table_services{};
  ts.script = {5000, 5000};
  monster_make_ranged_attack(crawler, false);
  EXPECT_EQ(crawler->stats.weapon_flags, 32u);
}

// ---- seek modes -------------------------------------------------------------------------------------

// A seeker of a class standing at x with the player as its target, attack timer given.
unit *seeker(unit *target, float x, int32_t mode, int32_t attack_timer) {
  unit *m = MonsterWorld::make(fixture_plain_class, x);
  MonsterWorld::row(fixture_plain_class).atk_range = 1.0f;
  MonsterWorld::mcd(m)->flags |= monster_flags_aggravated;
  MonsterWorld::mcd(m)->target_id = target ? target->id : invalid_id;
  MonsterWorld::mcd(m)->attack_timer = attack_timer;
  MonsterWorld::mcd(m)->wander_mode = monster_mode_wander;
  MonsterWorld::mcd(m)->seek_mode = mode;
  m->unit_mode = mode;
  return m;
}

// The eye (mode 13) attacks at once with its timer at 0: it spawns when draw % 100 < 50 while it
// has made fewer than 10, else it shoots (weapon flag bit 0); otherwise it flies its course of
// half the gap at its speed x 0.11, floor(|dx / 2| / 0.11 + 0.5) steps, when the gap is above 4.
TEST_F(Tables, the_eye_spawns_or_shoots_by_its_draw_and_its_count) {
  player->position = {170.5f, fixture_ground_y};
  struct eye_case {
    int draw;
    int32_t spawned;
    bool spawns;
  };
  for (const eye_case &c :
       {eye_case{49, 9, true}, eye_case{50, 0, false}, eye_case{149, 0, true}, eye_case{49, 10, false}}) {
    SCOPED_TRACE(testing::Message() << c.draw << " " << c.spawned);
    unit *eye = seeker(player, 160.5f, monster_mode_eye_seek, 0);
    mcd(eye)->spawn_count = c.spawned;
    eye->stats.weapon_flags = c.spawns ? 1u : 0u;
    ts = table_services{};
    ts.script = {c.draw};
    monster_do_eye_seek(eye);
    EXPECT_EQ(mcd(eye)->boss_bools[0] != 0, c.spawns);
    EXPECT_EQ(eye->stats.weapon_flags & 1u, c.spawns ? 0u : 1u);
    EXPECT_EQ(eye->unit_mode, monster_mode_attack);
    EXPECT_EQ(eye->facing.x, 0.0f);
    monster_delete(eye);
    destroy_monsters();
  }
  row(fixture_plain_class).flies = 1;
  unit *eye = seeker(player, 161.5f, monster_mode_eye_seek, 5);
  ts = table_services{};
  monster_do_eye_seek(eye);
  EXPECT_EQ(ts.draws, 0);
  EXPECT_EQ(mcd(eye)->fly_timer, 41);  // floor(4.5 / 0.11 + 0.5)
  EXPECT_FLOAT_EQ(eye->facing.x, row(fixture_plain_class).speed * 0.11f);
  mcd(eye)->fly_timer = 2;
  monster_do_eye_seek(eye);
  EXPECT_EQ(mcd(eye)->fly_timer, 1);
  unit *close = seeker(player, 166.5f, monster_mode_eye_seek, 5);  // 4 columns: no new course
  monster_do_eye_seek(close);
  EXPECT_EQ(mcd(close)->fly_timer, 0);
  mcd(eye)->target_id = invalid_id;
  monster_do_eye_seek(eye);  // without a target the eye wanders
  EXPECT_EQ(eye->unit_mode, monster_mode_wander);
  EXPECT_FLOAT_EQ(mcd(eye)->velocity_factor, 0.0625f);
  row(fixture_plain_class).flies = 0;
}

// The cthulhu seeker (mode 16) attacks a target in reach with its timer at 0 without a line test,
// stands within one column and otherwise walks up at speed factor 0.11; a target it cannot see is
// dropped and the mode stays.
TEST_F(Tables, the_cthulhu_seeker_attacks_in_reach_stands_close_and_walks_up_otherwise) {
  struct cthulhu_case {
    const char *what;
    float x;
    int32_t attack_timer;
    int32_t mode_after;
    float factor_after;
  };
  player->position = {170.5f, fixture_ground_y};
  const cthulhu_case cases[] = {
      {"in reach", 169.5f, 0, monster_mode_attack, 0.0f},
      {"in reach, timer running", 169.5f, 3, monster_mode_cthulhu_seek, -1.0f},
      {"far", 160.5f, 0, monster_mode_cthulhu_seek, 0.11f},
  };
  for (const cthulhu_case &c : cases) {
    SCOPED_TRACE(c.what);
    unit *m = seeker(player, c.x, monster_mode_cthulhu_seek, c.attack_timer);
    mcd(m)->velocity_factor = -1.0f;
    monster_do_cthulhu_seek(m);
    EXPECT_EQ(m->unit_mode, c.mode_after);
    EXPECT_FLOAT_EQ(mcd(m)->velocity_factor, c.factor_after);
    EXPECT_EQ(mcd(m)->target_id, player->id);
    monster_delete(m);
    destroy_monsters();
  }
  for (int32_t y = 90; y <= 99; y++) solid(165, y);  // a wall between
  unit *m = seeker(player, 160.5f, monster_mode_cthulhu_seek, 0);
  monster_do_cthulhu_seek(m);
  EXPECT_EQ(mcd(m)->target_id, invalid_id);
  EXPECT_EQ(m->unit_mode, monster_mode_cthulhu_seek);
}

// The shadow seeker (mode 15) that cannot strike goes behind its target: atk_range behind the side
// it faces, at its row, else a row above, else a row below, on a spot with ground under it.
TEST_F(Tables, the_shadow_seeker_steps_behind_its_target) {
  struct shadow_case {
    const char *what;
    float facing;
    bool block_row, block_above;
    float x_after, dy_after;
  };
  const shadow_case cases[] = {
      {"behind a target facing right", 1.0f, false, false, 165.5f, 0.0f},
      {"behind a target facing left", -1.0f, false, false, 175.5f, 0.0f},
      {"its row blocked: a row above", 1.0f, true, false, 165.5f, -1.0f},
  };
  for (const shadow_case &c : cases) {
    SCOPED_TRACE(c.what);
    player->position = {170.5f, fixture_ground_y};
    player->forces.x = c.facing;
    player->unwrapped_position = {0.0f, 0.0f};
    row(fixture_plain_class).atk_range = 5.0f;
    unit *m = MonsterWorld::make(fixture_plain_class, 150.5f);
    mcd(m)->target_id = player->id;
    mcd(m)->attack_timer = 0;
    if (c.block_row) solid(165, 99);  // in the box at the target's row, ground for the spot above
    std::string log = logged_asserts([&] { EXPECT_TRUE(shadow_attempt_attack(m, mcd(m), player)); });
    EXPECT_FLOAT_EQ(m->position.x, c.x_after);
    EXPECT_FLOAT_EQ(m->position.y, fixture_ground_y + c.dy_after);
    EXPECT_EQ(m->forces.x, c.facing);
    EXPECT_EQ(m->unit_mode, monster_mode_attack);
    monster_delete(m);
    destroy_monsters();
  }
  // A short seeker whose target stands on a ledge with room both above and below the spot at its
  // row: the row above comes first.
  const float saved_height = row(fixture_plain_class).world_height;
  row(fixture_plain_class).world_height = 0.8f;
  player->position = {170.5f, 95.9999f};
  player->forces.x = 1.0f;
  solid(165, 95);
  solid(165, 97);
  unit *m = MonsterWorld::make(fixture_plain_class, 150.5f);
  mcd(m)->target_id = player->id;
  mcd(m)->attack_timer = 0;
  logged_asserts([&] { EXPECT_TRUE(shadow_attempt_attack(m, mcd(m), player)); });
  EXPECT_FLOAT_EQ(m->position.y, 94.9999f);
  row(fixture_plain_class).world_height = saved_height;
}

// The spider (mode 14) out of reach turns to its target only within 3 rows, then walks its wall at
// speed factor 0.11.
TEST_F(Tables, the_spider_turns_only_within_three_rows) {
  for (const auto &c : {std::pair<float, bool>{2.5f, true}, {3.5f, false}}) {
    SCOPED_TRACE(c.first);
    player->position = {150.5f, fixture_ground_y - c.first + player->height * 0.5f};  // its centre c.first up
    unit *m = seeker(player, 160.5f, monster_mode_spider_seek, 3);
    m->forces.x = 1.0f;
    logged_asserts([&] { monster_do_spider_seek(m); });
    EXPECT_EQ(m->forces.x, c.second ? -1.0f : 1.0f);
    EXPECT_FLOAT_EQ(mcd(m)->velocity_factor, 0.11f);
    monster_delete(m);
    destroy_monsters();
  }
}

// ---- rescale and the nightmare buffs -----------------------------------------------------------

// A rebuilt dungeon moves a monster's level to the same place in the new difficulty's range:
// s2 + floor((level - s1) / r1 x r2 + 0.5), at least 3, at most s2 + floor(r2 + 0.5). The main
// world's start and range are (0, 35), (30, 35), (60, 30), (85, 25) for difficulties 0..3, the
// badlands' (30, 10) and (60, 10) for 0 and 1.
TEST_F(Tables, a_rescale_moves_the_level_to_the_same_place_in_the_new_range) {
  struct rescale_case {
    uint32_t world;
    int32_t level, from, to, after;
  };
  const rescale_case cases[] = {
      {world_main, 20, 0, 2, 77},  // 20 / 35 x 30 = 17.14
      {world_main, 31, 0, 2, 87},  // 31 / 35 x 30 = 26.57, rounded up
      {world_main, 45, 1, 2, 73},  // 15 / 35 x 30 = 12.86, rounded up
      {world_main, 50, 2, 3, 77},  // -10 / 30 x 25 = -8.33, rounded to -8
      {world_main, 80, 0, 1, 65},  // past the new range: its end
      {world_main, 1, 1, 0, 3},    // below 3: 3
      {world_main, 12, 2, 2, 12},  // the same difficulty: unchanged
      {world_badlands, 35, 0, 1, 65},
  };
  for (const rescale_case &c : cases) {
    SCOPED_TRACE(testing::Message() << "level " << c.level << " from " << c.from << " to " << c.to);
    unit *m = make(fixture_plain_class, 160.5f, c.level);
    ASSERT_NE(m, nullptr);
    m->world_id = c.world;
    m->level = c.level;
    mcd(m)->room_id = 4;
    monster_do_rescale(m, c.from, c.to);
    EXPECT_EQ(m->level, c.after);
    EXPECT_EQ(mcd(m)->room_id, invalid_id);
    m->world_id = world_main;
    monster_delete(m);
    destroy_monsters();
  }
}

// Above difficulty 0 every class with the nightmare column draws buff r % 14 + 1 until it is
// allowed (never 6; not 4 for class 47; not 7 for classes 9, 14, 17, 38, 60, 67, 68 or a flier),
// in class order, and the counts grow; difficulty 0 clears every class's buff; below 0 nothing.
TEST_F(Tables, the_nightmare_buffs_are_drawn_in_class_order_until_allowed) {
  for (int32_t c = 0; c < fixture_monster_classes; c++) row(c).nightmare = 0;
  for (int32_t c : {3, 5, 9, 47, 60}) row(c).nightmare = 1;
  row(5).flies = 1;
  row(20).nightmare_kind = 11;  // no nightmare column: kept
  game_globals.difficulty = 1;
  ts = table_services{};
  // class 3: 6 refused, then 3; class 5 (flies): 7 and 7 refused, then 14; class 9: 7 refused,
  // then 1; class 47: 4 and 4 refused, then 14; class 60: 7 and 7 refused, then 10.
  ts.script = {5, 2, 6, 20, 13, 6, 0, 3, 17, 13, 6, 6, 9};
  get_nightmare_buff();
  EXPECT_EQ(ts.draws, 13);
  EXPECT_EQ(row(3).nightmare_kind, 3);
  EXPECT_EQ(row(5).nightmare_kind, 14);
  EXPECT_EQ(row(9).nightmare_kind, 1);
  EXPECT_EQ(row(47).nightmare_kind, 14);
  EXPECT_EQ(row(60).nightmare_kind, 10);
  EXPECT_EQ(row(20).nightmare_kind, 11);
  EXPECT_EQ(nightmare_buff_class_counts[14], 2);
  EXPECT_EQ(nightmare_buff_class_counts[3], 1);
  EXPECT_EQ(nightmare_buff_class_counts[6], 0);
  game_globals.difficulty = -1;
  get_nightmare_buff();
  EXPECT_EQ(row(3).nightmare_kind, 3);
  game_globals.difficulty = 0;
  get_nightmare_buff();
  for (int32_t c : {3, 5, 20, 60}) EXPECT_EQ(row(c).nightmare_kind, 0) << c;
  row(5).flies = 0;
}

// ---- flying forward -------------------------------------------------------------------------------

// A flier's step: with nothing ahead it keeps 6 or 7 rows over the ground in the upper area (rows
// below 320) and flies level below it; with something ahead it takes a passage of two open rows
// up (rows 0-4 of the grid), else down (rows 5-9), else one open row, up first in the upper area
// and down first below it; boxed in, it does not move.
TEST_F(Tables, a_flier_keeps_its_height_and_finds_its_passage) {
  struct fly_case {
    const char *what;
    float y;                // the flier's feet (the fixture's ground starts at row 100)
    std::vector<int> open;  // rows of the grid left open in a wall two columns thick ahead
    bool wall;
    bool moves;
    float dy;
  };
  const fly_case cases[] = {
      {"5 rows over the ground", 95.5f, {}, false, true, -0.06f},
      {"6 rows over the ground", 94.5f, {}, false, true, 0.0f},
      {"7 rows over the ground", 93.5f, {}, false, true, 0.0f},
      {"8 rows over the ground", 92.5f, {}, false, true, 0.06f},
      {"row 319, far over nothing", 319.5f, {}, false, true, 0.06f},
      {"row 320: level", 320.5f, {}, false, true, 0.0f},
      {"a passage up", 95.5f, {1, 2, 7}, true, true, -0.06f},
      {"a passage down", 95.5f, {1, 7, 8}, true, true, 0.06f},
      {"a passage down from the feet row", 95.5f, {1, 5, 6}, true, true, 0.06f},
      {"only the feet row ahead blocked", 92.5f, {0, 1, 2, 3, 4}, true, true, -0.06f},
      {"single rows, upper area: up", 95.5f, {1, 7}, true, true, -0.06f},
      {"single rows, below it: down", 400.5f, {1, 7}, true, true, 0.06f},
      {"single row above, below it: up", 400.5f, {1}, true, true, -0.06f},
      {"boxed in", 95.5f, {}, true, false, 0.0f},
  };
  for (const fly_case &c : cases) {
    SCOPED_TRACE(c.what);
    clear_air();
    const int32_t feet = (int32_t)std::floor(c.y);
    if (c.wall)
      for (int32_t x : {151, 152})
        for (int32_t r = 0; r < 10; r++)
          if (std::find(c.open.begin(), c.open.end(), r) == c.open.end()) solid(x, feet - 5 + r);
    unit *m = make(fixture_plain_class, 150.5f, 10, c.y);
    ASSERT_NE(m, nullptr);
    m->forces.x = 1.0f;
    m->facing.x = 0.0f;
    const float before = m->position.y;
    EXPECT_EQ(monster_fly_forward(m), c.moves);
    EXPECT_NEAR(m->position.y - before, c.dy, 1e-5f);
    if (c.wall)
      for (int32_t x : {151, 152})
        for (int32_t r = 0; r < 10; r++) {
          world_list[world_main].dungeon[feet - 5 + r][x].tile[0] = 0;
          world_list[world_main].dungeon[feet - 5 + r][x].flags &= ~dbits_collide;
        }
    monster_delete(m);
    destroy_monsters();
  }
}

// ---- the plain drops ----------------------------------------------------------------------------------

// A class that drops gold leaves a gold item (class 0) when its draw % 100 is 34 or less; one that
// drops survival items leaves item 81 when its draw % 1000 is below 20 under level 10 and below 10
// from level 10 on, in game styles 0 and 2 only. Every draw of the death answers the same value.
TEST_F(Tables, gold_and_survival_drops_fire_up_to_their_chances) {
  constexpr int32_t c = fixture_plain_class;
  const int32_t saved_treasure = row(c).treasure;
  row(c).treasure = -1;  // no class treasure roll
  struct drop_case {
    const char *what;
    bool gold, survival;
    int32_t level, style, draw, item_class, expected;
  };
  const drop_case cases[] = {
      {"gold at 34", true, false, 10, 1, 34, 0, 1},
      {"gold at 134", true, false, 10, 1, 134, 0, 1},
      {"no gold at 35", true, false, 10, 1, 35, 0, 0},
      {"no gold at 99", true, false, 10, 1, 99, 0, 0},
      {"no gold without the column", false, false, 10, 1, 0, 0, 0},
      {"survival at 19 below level 10", false, true, 9, 0, 19, 81, 1},
      {"no survival at 20 below level 10", false, true, 9, 0, 20, 81, 0},
      {"survival at 9 from level 10", false, true, 10, 0, 9, 81, 1},
      {"no survival at 10 from level 10", false, true, 10, 0, 10, 81, 0},
      {"survival at 1009 from level 10", false, true, 10, 2, 1009, 81, 1},
      {"survival in style 2", false, true, 30, 2, 0, 81, 1},
      {"no survival in style 1", false, true, 30, 1, 0, 81, 0},
      {"no survival in style 3", false, true, 30, 3, 0, 81, 0},
      {"no survival in style 4", false, true, 30, 4, 0, 81, 0},
      {"no survival without the column", false, false, 5, 0, 0, 81, 0},
  };
  for (const drop_case &d : cases) {
    SCOPED_TRACE(d.what);
    row(c).gold_drop = d.gold;
    row(c).survival_drop = d.survival;
    game_style = d.style;
    unit *m = make(c, 160.5f, d.level);
    ASSERT_NE(m, nullptr);
    ts = table_services{};
    ts.script.assign(300, d.draw);
    logged_asserts([&] { monster_die(m->id, invalid_id, false); });
    EXPECT_EQ(count_items(d.item_class), d.expected);
    ts.script.clear();
    destroy_monsters();
  }
  row(c).gold_drop = row(c).survival_drop = 0;
  row(c).treasure = saved_treasure;
  game_style = 1;
}

// A monster regenerates one hit point every 60 / its class's rate steps (integer division); a rate
// of 0, or one above 60, gives no regeneration timer.
TEST_F(Tables, the_regeneration_interval_is_60_steps_over_the_rate) {
  constexpr int32_t c = fixture_plain_class;
  const int32_t saved = row(c).regen_per_sec;
  const struct {
    int32_t rate, interval;
  } cases[] = {{1, 60}, {2, 30}, {3, 20}, {4, 15}, {7, 8}, {11, 5}, {25, 2}, {31, 1}, {60, 1}, {61, 0}, {0, 0}};
  for (const auto &r : cases) {
    row(c).regen_per_sec = r.rate;
    unit *m = make(c, 160.5f, 10);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(mcd(m)->regen_interval, r.interval) << r.rate;
    destroy_monsters();
  }
  row(c).regen_per_sec = saved;
}

// A monster without a target plays its class's idle sound when its draw % 20000 is below 10, and
// keeps the channel; the next step finds the channel stopped and only clears it.
TEST_F(Tables, the_idle_sound_plays_below_10_in_20000) {
  constexpr int32_t c = fixture_plain_class;
  const int32_t saved = row(c).idle_sound;
  row(c).idle_sound = 77;
  for (const auto &d :
       {std::pair<int, bool>{9, true}, {0, true}, {10, false}, {20009, true}, {20010, false}, {19999, false}}) {
    SCOPED_TRACE(d.first);
    unit *m = make(c, 160.5f, 10);
    ASSERT_NE(m, nullptr);
    mcd(m)->flags |= monster_flags_aggravated;  // awake: its behaviour runs
    mcd(m)->target_id = invalid_id;
    mcd(m)->idle_sound_channel = invalid_id;
    sounds_at_position.clear();
    ts = table_services{};
    ts.script.assign(300, d.first);
    logged_asserts([&] { monster_process(m); });
    EXPECT_EQ(sounds_at_position, d.second ? std::vector<uint32_t>{77} : std::vector<uint32_t>{});
    EXPECT_EQ(mcd(m)->idle_sound_channel, d.second ? 5u : invalid_id);
    if (d.second) {
      sounds_at_position.clear();
      ts.script.assign(300, 0);
      logged_asserts([&] { monster_process(m); });  // the channel has stopped: cleared, nothing played
      EXPECT_TRUE(sounds_at_position.empty());
      EXPECT_EQ(mcd(m)->idle_sound_channel, invalid_id);
    }
    ts.script.clear();
    destroy_monsters();
  }
  row(c).idle_sound = saved;
}

}  // namespace
