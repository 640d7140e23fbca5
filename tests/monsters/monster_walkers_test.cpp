// The walking, warping and digging kinds on small tile fixtures: the chase on foot, the rat's
// flight, the wizard's summons, the thin eye's warp, the dig worm's cycle, the whirlwind's blade,
// the spray attack, the jelly merge, the imp rider's shot and the diggers' dig row.
#include <cmath>
#include <string>

#include "core/ec_random.h"
#include "game/g_game_world.h"
#include "monsters/g_monsters.h"
#include "monsters/g_monsters_ai.h"
#include "monsters/g_monsters_ai_dispatch.h"
#include "monsters/g_monsters_stats.h"
#include "monsters/g_monsters_walkers.h"
#include "monsters/monster_fixture.h"
#include "monsters/monster_records.h"
#include "support/assert_log.h"
#include "units/g_teams.h"
#include "world/g_dungeon.h"

namespace {
using Walkers = MonsterWorld;

constexpr int32_t rat_class = 42;
constexpr int32_t wizard_class = 47;
constexpr int32_t summon_class = 48;
constexpr int32_t thin_eye_class = 38;
constexpr int32_t worm_class = 58;
constexpr int32_t whirl_class = 59;
constexpr int32_t ogre_class = 62;
constexpr int32_t big_jelly_class = 67;
constexpr int32_t small_jelly_class = 68;
constexpr int32_t imp_rider_class = 35;

dungeon_location &tile(int32_t x, int32_t y) { return world_list[world_main].dungeon[y][x]; }
void solid(int32_t x, int32_t y) {
  tile(x, y).tile[0] = 1;
  tile(x, y).flags |= dbits_collide;
}
void open(int32_t x, int32_t y) {
  tile(x, y).tile[0] = 0;
  tile(x, y).flags = 0;
}
void fill(int32_t x0, int32_t x1, int32_t y0, int32_t y1, void (*set)(int32_t, int32_t)) {
  for (int32_t x = x0; x <= x1; x++)
    for (int32_t y = y0; y <= y1; y++) set(x, y);
}
bool is_solid(int32_t x, int32_t y) { return (tile(x, y).flags & dbits_collide) != 0; }

// Puts the test's one player somewhere else (the fixture has four client slots in all).
void put(unit *player, float x, float y = fixture_ground_y) {
  const vector2d p{x, y};
  dungeon_warp_unit(player, &p);
}

// An awake monster of a class in its mode, standing on the fixture ground at x, facing right.
unit *awake(int32_t monster_class, int32_t mode, float x = 60.5f) {
  MonsterWorld::row(monster_class).idle_sound = -1;
  unit *m = MonsterWorld::make(monster_class, x);
  EXPECT_NE(m, nullptr);
  if (!m) return nullptr;
  m->forces = {1.0f, 0.0f};
  m->stats.speed = MonsterWorld::mcd(m)->base_stats.speed = 0;  // speeds are the plain factors
  m->unit_mode = mode;
  MonsterWorld::mcd(m)->attack_timer = 0;
  MonsterWorld::mcd(m)->flags |= monster_flags_aggravated;
  return m;
}

unit *first_of_class(int32_t monster_class) {
  for (int32_t i = 0; i < unit_hash_size; i++)
    if (unit_slot_is_live(i) && unit_hash_table[i].unit_type == unit_type_monster &&
        unit_hash_table[i].unit_class == monster_class && !(unit_hash_table[i].flags & unit_flag_delete))
      return &unit_hash_table[i];
  return nullptr;
}

// ---- chase on foot --------------------------------------------------------------------------------

// A seeker whose target stands far out of its reach on flat open ground walks towards it at 0.11
// tiles a step (the chase factor times the class speed of 1), through the whole per-step dispatch.
TEST_F(Walkers, a_walker_chasing_a_player_on_flat_ground_moves_eleven_hundredths_a_step) {
  struct chase_case {
    const char *what;
    int32_t monster_class, mode;
    float player_x;
  };
  const chase_case cases[] = {
      {"an ordinary seeker, target to the right", fixture_plain_class, monster_mode_seeking, 80.5f},
      {"an ordinary seeker, target to the left", fixture_plain_class, monster_mode_seeking, 40.5f},
      {"the zombie ogre", ogre_class, monster_mode_zombie_ogre_seek, 80.5f},
      {"the skeleton wizard while it may not cast", wizard_class, monster_mode_skeleton_wizard, 40.5f},
      {"the whirlwind skeleton", whirl_class, monster_mode_ww_skeleton, 80.5f},
      {"the thin eye with attacks left", thin_eye_class, monster_mode_thin_eye_seek, 40.5f},
  };
  unit *player = make_player(2, 0, 10);
  for (const chase_case &c : cases) {
    SCOPED_TRACE(c.what);
    put(player, c.player_x);
    unit *m = awake(c.monster_class, c.mode);
    ASSERT_TRUE(player && m);
    mcd(m)->target_id = player->id;
    mcd(m)->boss_ints[0] = 3;                                          // the thin eye's attacks left
    if (c.monster_class == wizard_class) mcd(m)->attack_timer = 1000;  // its cast waits for the delay
    const float direction = c.player_x > 60.5f ? 1.0f : -1.0f;
    for (int32_t step = 1; step <= 10; step++) {
      monster_process(m);
      ASSERT_EQ(m->unit_mode, c.mode) << step;
      EXPECT_EQ(m->forces.x, direction) << step;
      EXPECT_EQ(m->facing.x, 0.11f) << step;
      EXPECT_FALSE(m->flags & unit_flag_airborne) << step;
    }
    EXPECT_NEAR(m->position.x, 60.5f + direction * 1.1f, 1e-4f);  // ten steps of 0.11
    EXPECT_FLOAT_EQ(m->position.y, fixture_ground_y);
    EXPECT_EQ(mcd(m)->target_id, player->id);
    monster_delete(m);
    destroy_monsters();
  }
}

// ---- rat ------------------------------------------------------------------------------------------

TEST_F(Walkers, a_rat_runs_from_a_near_player_and_forgets_a_far_one) {
  struct rat_case {
    const char *what;
    float rat_x, player_x;
    bool keeps_target;
    float flees;  // the facing it runs in while it keeps the target
  };
  const rat_case cases[] = {
      {"20 tiles right: runs left", 60.5f, 80.5f, true, -1.0f},
      {"20 tiles left across the seam: runs right", 5.5f, 497.5f, true, 1.0f},
      {"25 tiles right: forgotten", 60.5f, 85.5f, false, 0.0f},
  };
  unit *player = make_player(2, 0, 10);
  for (const rat_case &c : cases) {
    SCOPED_TRACE(c.what);
    put(player, c.player_x);
    unit *rat = awake(rat_class, monster_mode_rat, c.rat_x);
    ASSERT_TRUE(player && rat);
    mcd(rat)->target_id = player->id;
    monster_do_rat(rat);
    if (c.keeps_target) {
      EXPECT_EQ(mcd(rat)->target_id, player->id);
      EXPECT_EQ(rat->forces.x, c.flees);
      EXPECT_NE(rat->position.x, c.rat_x);
      EXPECT_GT((dungeon_wrap_toward(rat->position.x, c.rat_x) - c.rat_x) * c.flees, 0.0f);
    } else {
      EXPECT_EQ(mcd(rat)->target_id, invalid_id);
      EXPECT_EQ(rat->position.x, c.rat_x);
      EXPECT_FLOAT_EQ(rat->facing.x, 0.0625f);
      EXPECT_GE(mcd(rat)->idle_timer, 60);
      EXPECT_LE(mcd(rat)->idle_timer, 300);
    }
    monster_delete(rat);
    destroy_monsters();
  }
}

TEST_F(Walkers, a_roaming_rat_alternates_strolls_and_pauses_through_the_dispatch) {
  unit *rat = awake(rat_class, monster_mode_idle);
  ASSERT_NE(rat, nullptr);
  monster_process(rat);  // idle hands a rat straight to its own mode
  EXPECT_EQ(rat->unit_mode, monster_mode_rat);
  mcd(rat)->idle_timer = 0;
  monster_set_velocity(rat, 0.0f);
  monster_process(rat);  // a standing rat whose pause ended starts strolling
  EXPECT_FLOAT_EQ(rat->facing.x, 0.0625f);
  const int32_t pause = mcd(rat)->idle_timer;
  EXPECT_GE(pause, 60);
  EXPECT_LE(pause, 300);
  const float x0 = rat->position.x, dir = rat->forces.x;
  for (int32_t i = 0; i < pause; i++) monster_process(rat);
  EXPECT_NEAR((rat->position.x - x0) * dir, 0.0625f * (float)pause, 0.01f);
  EXPECT_EQ(mcd(rat)->idle_timer, 0);
  monster_process(rat);  // the stroll ends: it stops
  EXPECT_EQ(rat->facing.x, 0.0f);
}

// ---- skeleton wizard ------------------------------------------------------------------------------

TEST_F(Walkers, a_wizard_casts_while_it_has_summoned_at_most_seven) {
  unit *player = make_player(2, 0, 10, 64.5f);
  for (const int32_t summoned : {0, 7, 8}) {
    SCOPED_TRACE(summoned);
    unit *w = awake(wizard_class, monster_mode_skeleton_wizard);
    mcd(w)->target_id = player->id;
    mcd(w)->boss_ints[1] = summoned;
    monster_do_skeleton_wizard(w);
    if (summoned <= 7) {
      EXPECT_EQ(w->unit_mode, monster_mode_skeleton_wizard_summon);
      EXPECT_EQ(mcd(w)->boss_ints[0], 90);
      EXPECT_EQ(w->facing.x, 0.0f);
      EXPECT_EQ(unit_anim_sprite_frame(w), 24);
    } else {
      EXPECT_EQ(w->unit_mode, monster_mode_skeleton_wizard);
      EXPECT_EQ(mcd(w)->boss_ints[0], 0);
    }
    monster_delete(w);
    destroy_monsters();
  }
}

TEST_F(Walkers, a_summon_lands_on_the_floor_two_tiles_ahead_of_the_target_or_on_it) {
  row(summon_class).world_width = 0.8f;
  row(summon_class).world_height = 1.5f;
  struct summon_case {
    const char *what;
    void (*tiles)();
    vector2d expected;
  };
  const summon_case cases[] = {
      {"level floor", [] {}, {66.5f, 99.9999f}},
      {"a pit ahead: at its bottom", [] { fill(66, 66, 100, 102, open); }, {66.5f, 102.9999f}},
      {"a wall ahead: on the target", [] { fill(66, 66, 90, 99, solid); }, {64.5f, 99.9999f}},
  };
  unit *player = make_player(2, 0, 10, 64.5f);
  for (const summon_case &c : cases) {
    SCOPED_TRACE(c.what);
    ground(surface_row_top, surface_row_top + 10);
    fill(55, 75, 85, 99, open);
    c.tiles();
    player->forces.x = 1.0f;
    unit *w = awake(wizard_class, monster_mode_skeleton_wizard_summon);
    mcd(w)->target_id = player->id;
    mcd(w)->boss_ints[0] = 2;
    mcd(w)->boss_ints[1] = 3;
    monster_do_skeleton_wizard_summon(w);  // the cast time runs out on the next step
    EXPECT_EQ(first_of_class(summon_class), nullptr);
    monster_do_skeleton_wizard_summon(w);
    unit *s = first_of_class(summon_class);
    ASSERT_NE(s, nullptr);
    EXPECT_FLOAT_EQ(s->position.x, c.expected.x);
    EXPECT_NEAR(s->position.y, c.expected.y, 0.001f);
    EXPECT_EQ(s->level, w->level);
    EXPECT_EQ(w->unit_mode, mcd(w)->seek_mode);
    EXPECT_EQ(mcd(w)->boss_ints[1], 4);
    EXPECT_GE(mcd(w)->attack_timer, 2);
    monster_delete(s);
    monster_delete(w);
    destroy_monsters();
  }
}

// ---- thin eye -------------------------------------------------------------------------------------

TEST_F(Walkers, a_thin_eye_with_no_standing_spot_tries_again_every_step_after_its_cooldown) {
  unit *player = make_player(2, 0, 10, 60.5f, 50.5f);  // high in the open air: no floor near it
  unit *eye = awake(thin_eye_class, monster_mode_thin_eye_seek);
  mcd(eye)->target_id = player->id;
  mcd(eye)->boss_ints[3] = 2;
  const vector2d start = eye->position;
  const int draws_per_step[] = {0, 0, 8, 8, 8};
  for (const int expected : draws_per_step) {
    EXPECT_EQ(draws_of([&] { monster_do_thin_eye_seek(eye); }), expected);
    EXPECT_EQ(mcd(eye)->boss_ints[1], 0);
  }
  EXPECT_EQ(eye->position.x, start.x);
  EXPECT_EQ(eye->position.y, start.y);
  EXPECT_EQ(mcd(eye)->boss_ints[0], 0);
}

TEST_F(Walkers, a_thin_eye_warps_to_a_standing_spot_beside_its_target) {
  unit *player = make_player(2, 0, 10, 60.5f);
  unit *eye = awake(thin_eye_class, monster_mode_thin_eye_seek, 30.5f);
  mcd(eye)->target_id = player->id;
  // The first try at a quarter turn (level with the target's feet, to its right); the other three
  // point down into the ground. The ninth draw picks among the one spot found.
  const draw_rule any = [](int) { return true; };
  const draw_rule downwards = [](int r) { return r % 10000 < 1000; };
  script({any, [](int r) { return r % 10000 == 2500; }, any, downwards, any, downwards, any, downwards});
  world_sounds.clear();
  EXPECT_EQ(draws_of([&] { monster_do_thin_eye_seek(eye); }), 9);
  EXPECT_EQ(world_sounds, (std::vector<uint32_t>{129}));  // the warp
  EXPECT_EQ(mcd(eye)->boss_ints[1], 1);
  EXPECT_GE(eye->position.x, 68.5f);
  EXPECT_LE(eye->position.x, 72.5f);
  EXPECT_EQ((int32_t)std::floor(eye->position.y), 99);
  EXPECT_FALSE(eye->flags & unit_flag_airborne);
  EXPECT_EQ(eye->forces.x, -1.0f);  // faces the target
  EXPECT_EQ(mcd(eye)->boss_ints[0], 3);
  EXPECT_EQ(mcd(eye)->boss_ints[3], 60);
}

TEST_F(Walkers, a_thin_eye_that_cannot_land_an_attack_for_30_steps_warps_again) {
  unit *player = make_player(2, 0, 10, 70.5f);  // far out of its reach
  unit *eye = awake(thin_eye_class, monster_mode_thin_eye_seek);
  mcd(eye)->target_id = player->id;
  mcd(eye)->boss_ints[0] = 3;
  for (int32_t i = 0; i < 30; i++) monster_do_thin_eye_seek(eye);
  EXPECT_EQ(mcd(eye)->boss_ints[0], 3);
  EXPECT_EQ(mcd(eye)->boss_ints[2], 30);
  monster_do_thin_eye_seek(eye);
  EXPECT_EQ(mcd(eye)->boss_ints[0], 0);
}

// ---- dig worm -------------------------------------------------------------------------------------

TEST_F(Walkers, a_dig_worm_rises_attacks_for_60_steps_sinks_and_waits_under_ground) {
  row(worm_class).atk_range = 6.0f;
  unit *player = make_player(2, 0, 10, 63.5f);
  unit *worm = awake(worm_class, monster_mode_dig_worm);
  ASSERT_NE(worm, nullptr);
  EXPECT_TRUE(mcd(worm)->flags & monster_flags_unselectable);
  EXPECT_EQ(worm->collision_shape, unit_collision_shape_none);
  mcd(worm)->target_id = player->id;
  mcd(worm)->boss_ints[1] = 5;
  std::string states;
  int32_t steps_out = 0, attacks = 0;
  int32_t last = -1;
  for (int32_t step = 0; step < 400 && states.size() < 5; step++) {
    const int32_t before = mcd(worm)->attack_timer;
    monster_process(worm);
    const int32_t state = mcd(worm)->boss_ints[0];
    if (state == dig_worm_out) steps_out++;
    if (mcd(worm)->attack_timer > before + 1) attacks++;
    if (state != last) {
      states += (char)('0' + state);
      last = state;
      const bool hidden = (mcd(worm)->flags & monster_flags_unselectable) != 0;
      EXPECT_EQ(hidden, state == dig_worm_under_ground) << "state " << state;
      EXPECT_EQ(worm->collision_shape,
                state == dig_worm_under_ground ? unit_collision_shape_none : unit_collision_shape_rectangle);
    }
  }
  EXPECT_EQ(states, "01230");
  EXPECT_EQ(steps_out, 60);  // with the step it came out on; the next one starts the sinking
  EXPECT_GT(attacks, 0);
  EXPECT_GE(mcd(worm)->boss_ints[1], 60);
  EXPECT_LE(mcd(worm)->boss_ints[1], 299);
}

TEST_F(Walkers, a_dig_worm_drops_a_target_far_from_its_near_point_and_a_falling_worm_lands_sinking) {
  unit *player = make_player(2, 0, 10, 90.5f);  // 30 columns: far beyond 384 squared
  unit *worm = awake(worm_class, monster_mode_dig_worm);
  mcd(worm)->target_id = player->id;
  mcd(worm)->boss_ints[0] = dig_worm_out;
  mcd(worm)->boss_ints[1] = 60;
  monster_do_dig_worm(worm);
  EXPECT_EQ(mcd(worm)->target_id, invalid_id);
  monster_do_dig_worm(worm);
  EXPECT_EQ(mcd(worm)->boss_ints[0], dig_worm_sinking);

  monster_delete(worm);
  destroy_monsters();
  worm = awake(worm_class, monster_mode_dig_worm, 70.5f);
  const vector2d in_the_air{70.5f, 97.0f};
  dungeon_warp_unit(worm, &in_the_air);
  worm->flags |= unit_flag_airborne;
  int32_t steps = 0;
  while ((worm->flags & unit_flag_airborne) && steps < 100) {
    monster_do_dig_worm(worm);
    steps++;
    if (worm->flags & unit_flag_airborne) {
      EXPECT_EQ(unit_anim_sprite_frame(worm), 3);
    }
  }
  EXPECT_FALSE(mcd(worm)->flags & monster_flags_unselectable);
  EXPECT_EQ(mcd(worm)->boss_ints[0], dig_worm_sinking);
  EXPECT_EQ(unit_anim_sprite_frame(worm), 15);
  EXPECT_NEAR(worm->position.y, 100.0f, 0.001f);
}

// ---- whirlwind skeleton ---------------------------------------------------------------------------

TEST_F(Walkers, a_whirl_hits_every_fifth_step_for_120_steps_then_rests) {
  row(whirl_class).atk_range = 0.5f;  // the blade's box reaches the player at every angle
  row(whirl_class).attack_sound = 3;
  unit *player = make_player(2, 0, 10, 61.3f);
  unit *sk = awake(whirl_class, monster_mode_ww_skeleton);
  mcd(sk)->target_id = player->id;
  mcd(sk)->attack_rate = 30;
  monster_do_ww_skeleton(sk);  // in reach with a clear line: starts whirling
  ASSERT_TRUE(mcd(sk)->boss_bools[0]);
  EXPECT_EQ(mcd(sk)->boss_ints[0], 120);
  std::string hits;
  for (int32_t step = 1; step <= 120; step++) {
    player->stats.hit_points = 100000;
    monster_do_ww(sk);
    if (player->stats.hit_points < 100000) hits += std::to_string(step) + " ";
    ASSERT_GE(mcd(sk)->boss_floats[0], 0.0f);
    ASSERT_LT(mcd(sk)->boss_floats[0], 6.283185f);
  }
  std::string every_fifth;
  for (int32_t step = 5; step <= 120; step += 5) every_fifth += std::to_string(step) + " ";
  EXPECT_EQ(hits, every_fifth);
  EXPECT_FALSE(mcd(sk)->boss_bools[0]);
  EXPECT_EQ(mcd(sk)->attack_timer, 30);
}

// ---- spray attack ---------------------------------------------------------------------------------

TEST_F(Walkers, the_ogre_sprays_only_at_a_target_in_reach_in_clear_sight_after_its_cooldown) {
  row(ogre_class).atk_range = 3.0f;
  struct spray_case {
    const char *what;
    float player_x;
    int32_t cooldown;
    bool wall;
    bool sprays;
  };
  const spray_case cases[] = {
      {"in reach", 62.5f, 0, false, true},
      {"cooldown running", 62.5f, 1, false, false},
      {"out of reach", 65.5f, 0, false, false},
      {"wall between", 62.5f, 0, true, false},
  };
  unit *player = make_player(2, 0, 10);
  for (const spray_case &c : cases) {
    SCOPED_TRACE(c.what);
    fill(61, 61, 95, 99, c.wall ? solid : open);
    put(player, c.player_x);
    unit *ogre = awake(ogre_class, monster_mode_zombie_ogre_seek);
    ogre->forces.x = -1.0f;
    monster_set_velocity(ogre, 0.11f);
    mcd(ogre)->target_id = player->id;
    mcd(ogre)->attack_timer = c.cooldown;
    monster_do_zombie_ogre_seek(ogre);
    if (c.sprays) {
      EXPECT_EQ(ogre->unit_mode, monster_mode_spray_attacking);
      EXPECT_EQ(mcd(ogre)->spray_ticks, 20);
      EXPECT_EQ(ogre->facing.x, 0.0f);
      EXPECT_EQ(ogre->forces.x, 1.0f);
      EXPECT_EQ(unit_anim_sprite_frame(ogre), 16);
    } else {
      EXPECT_EQ(ogre->unit_mode, monster_mode_zombie_ogre_seek);
      EXPECT_EQ(mcd(ogre)->spray_ticks, 0);
    }
    monster_delete(ogre);
    destroy_monsters();
  }
}

// ---- splitting jellies ------------------------------------------------------------------------------

// Two small jellies in a one-wide pocket two rows high (column 60, rows 98 and 99) in solid rock;
// the big jelly is three rows high, so it fits only where a taller shaft is carved.
TEST_F(Walkers, two_jellies_merge_only_where_a_big_jelly_fits) {
  row(big_jelly_class).world_width = 0.8f;
  row(big_jelly_class).world_height = 2.5f;
  row(small_jelly_class).world_width = 0.8f;
  row(small_jelly_class).world_height = 0.8f;
  struct merge_case {
    const char *what;
    int32_t shaft_column;  // a column carved rows 96..99, or -1
    float big_x;           // where the big jelly appears (0: none)
  };
  const merge_case cases[] = {
      {"no room anywhere: both stay", -1, 0.0f},
      {"room two columns right", 62, 62.5f},
      {"room one column left wins over two right", 59, 59.5f},
  };
  for (const merge_case &c : cases) {
    SCOPED_TRACE(c.what);
    fill(50, 70, 90, 99, solid);
    fill(60, 60, 98, 99, open);
    if (c.shaft_column >= 0) {
      fill(c.shaft_column, c.shaft_column, 96, 99, open);
      if (c.shaft_column == 59) fill(62, 62, 96, 99, open);
    }
    unit *a = awake(small_jelly_class, monster_mode_split_jelly);
    unit *b = awake(small_jelly_class, monster_mode_split_jelly);
    ASSERT_TRUE(a && b);
    const uint32_t a_id = a->id, b_id = b->id;
    monster_do_split_jelly(a);
    unit *big = first_of_class(big_jelly_class);
    if (c.big_x == 0.0f) {
      EXPECT_EQ(big, nullptr);
      EXPECT_FALSE(a->flags & unit_flag_delete);
      EXPECT_FALSE(b->flags & unit_flag_delete);
    } else {
      ASSERT_NE(big, nullptr);
      EXPECT_FLOAT_EQ(big->position.x, c.big_x);
      EXPECT_EQ(big->level, a->level);
      EXPECT_TRUE(big->flags & unit_flag_airborne);
      EXPECT_TRUE(mcd(big)->flags & monster_flags_aggravated);
      EXPECT_TRUE(mcd(big)->boss_bools[0]);
      EXPECT_FLOAT_EQ(monster_get_base_velocity(big), 0.0625f);
      EXPECT_TRUE(unit_from_id(a_id)->flags & unit_flag_delete);
      EXPECT_TRUE(unit_from_id(b_id)->flags & unit_flag_delete);
      monster_delete(big);
    }
    if (!(a->flags & unit_flag_delete)) monster_delete(a);
    if (!(b->flags & unit_flag_delete)) monster_delete(b);
    destroy_monsters();
  }
}

TEST_F(Walkers, a_jelly_merging_with_the_next_monster_of_the_list_leaves_the_others_their_step) {
  row(big_jelly_class).world_height = 1.0f;
  unit *last = awake(fixture_plain_class, monster_mode_idle, 80.5f);
  unit *b = awake(small_jelly_class, monster_mode_split_jelly, 60.3f);
  unit *a = awake(small_jelly_class, monster_mode_split_jelly, 60.5f);  // heads the list, b next
  ASSERT_TRUE(last && a && b);
  ASSERT_EQ(monster_active_list, a);
  ASSERT_EQ(a->type_next, b);
  mcd(last)->idle_timer = 5;
  for (unit *u : {a, b, last}) u->flags |= unit_flag_in_view;
  const std::string log = logged_asserts([] { process_monsters(); });
  EXPECT_EQ(log.find("active_list"), std::string::npos) << log;
  EXPECT_NE(first_of_class(big_jelly_class), nullptr);
  EXPECT_EQ(mcd(last)->idle_timer, 4);  // the monster after the pair still had its step
}

// ---- imp rider and digging ------------------------------------------------------------------------

TEST_F(Walkers, the_imp_rider_shoots_only_ahead_near_and_in_clear_line) {
  struct shot_case {
    const char *what;
    float player_x;
    float facing;
    bool wall;
    bool shoots;
  };
  const shot_case cases[] = {
      {"ahead, 5 tiles", 65.5f, 1.0f, false, true},
      {"behind", 65.5f, -1.0f, false, false},
      {"ahead, 11 tiles", 71.5f, 1.0f, false, false},
      {"ahead behind a wall", 65.5f, 1.0f, true, false},
  };
  row(imp_rider_class).atk_rate = 40;
  row(imp_rider_class).ranged_atk = 1;
  unit *player = make_player(2, 0, 10);
  for (const shot_case &c : cases) {
    SCOPED_TRACE(c.what);
    fill(55, 75, 85, 99, open);
    if (c.wall) fill(63, 63, 85, 99, solid);
    put(player, c.player_x);
    unit *imp = awake(imp_rider_class, monster_mode_mulvor_seeking);
    imp->forces.x = c.facing;
    mcd(imp)->target_id = player->id;
    mcd(imp)->boss_ints[0] = 100;  // no dig in this step
    mcd(imp)->boss_ints[1] = 1;
    monster_do_mulvor_seeking(imp);
    EXPECT_EQ(mcd(imp)->boss_ints[1], c.shoots ? 40 : 0);
    if (c.shoots) {
      EXPECT_GT(mcd(imp)->wand_direction.x, 0.9f);
    }
    monster_delete(imp);
    destroy_monsters();
  }
}

// A digger at column 60 with its feet in row 99, in solid rock but for its own two tiles: the
// dig centre is the column ahead and, by the target, its own row or two rows higher. Row 95 is
// only in the disc of the higher centre (97), row 101 only in that of the lower one (99).
TEST_F(Walkers, diggers_dig_ahead_at_their_row_or_two_higher_by_the_target) {
  struct dig_case {
    const char *what;
    float facing;
    float target_dy;  // rows below the digger; NAN: no target
    int32_t column;
    bool high;
  };
  const dig_case cases[] = {
      {"no target, facing right", 1.0f, NAN, 61, true}, {"no target, facing left", -1.0f, NAN, 59, true},
      {"target level", 1.0f, 0.0f, 61, true},           {"target one row below", 1.0f, 1.0f, 61, true},
      {"target two rows below", 1.0f, 2.0f, 61, false},
  };
  unit *player = make_player(2, 0, 10, 40.5f);
  fill(40, 40, 100, 101, open);  // room for the target to stand one or two rows lower
  for (const bool mulvor : {false, true}) {
    for (const dig_case &c : cases) {
      SCOPED_TRACE(std::string(c.what) + (mulvor ? " (mulvor)" : " (digger)"));
      if (mulvor && std::isnan(c.target_dy)) continue;  // a mulvor without a target only wanders
      fill(50, 70, 85, 110, solid);
      fill(60, 60, 98, 99, open);
      put(player, 40.5f, std::isnan(c.target_dy) ? fixture_ground_y : fixture_ground_y + c.target_dy);
      unit *m = awake(mulvor ? 27 : fixture_plain_class, mulvor ? monster_mode_mulvor_seeking : monster_mode_idle);
      m->forces.x = c.facing;
      m->stats.min_damage = m->stats.max_damage = 1000;
      if (!std::isnan(c.target_dy)) mcd(m)->target_id = player->id;
      if (mulvor) {
        mcd(m)->boss_ints[0] = 1;
        monster_do_mulvor_seeking(m);
        EXPECT_GE(mcd(m)->boss_ints[0], 7);
        EXPECT_LE(mcd(m)->boss_ints[0], 16);
      } else {
        mcd(m)->nightmare_value = 2;  // the dig timer
        monster_try_dig(m);
        EXPECT_TRUE(is_solid(c.column, 97));  // one step early
        monster_try_dig(m);
        EXPECT_GE(mcd(m)->nightmare_value, 7);
        EXPECT_LE(mcd(m)->nightmare_value, 13);
      }
      EXPECT_FALSE(is_solid(c.column, 98));
      EXPECT_EQ(is_solid(c.column, 95), !c.high);
      EXPECT_EQ(is_solid(c.column, 101), c.high);
      monster_delete(m);
      destroy_monsters();
    }
  }
}
}  // namespace
