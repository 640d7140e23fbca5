// The heart boss and its eyes, the snake boss's segments and path, and the beam boss's beam and eye
// rings, on small tile fixtures.
#include <cmath>

#include "core/ec_random.h"
#include "monsters/boss_fixture.h"
#include "monsters/g_bosses.h"
#include "monsters/g_monsters.h"
#include "monsters/g_monsters_ai.h"
#include "monsters/g_monsters_boss.h"
#include "monsters/g_monsters_die.h"
#include "monsters/monsters_local.h"
#include "units/g_game_globals.h"
#include "vfx/g_particles.h"

namespace {
using HeartBoss = BossWorld;
using SnakeBoss = BossWorld;
using BeamBoss = BossWorld;

constexpr int32_t heart_mode = 4;
constexpr int32_t snake_mode = 6;
constexpr int32_t beam_mode = 29;

bool invulnerable(const unit *u) { return (u->stats.attribute_flags & 0x400) != 0; }
// Reads the copy of the bit in base_stats. The tests compare it with the live one, so a change
// made to only one of them shows up.
bool invulnerable_in_base(unit *u) { return (MonsterWorld::mcd(u)->base_stats.attribute_flags & 0x400) != 0; }

// The heart keeps its eyes in five fixed slots, and a destroyed eye leaves invalid_id in its slot.
// Empty slots are skipped, so an index in the result equals the slot number only while all five
// eyes exist.
std::vector<unit *> eyes_of(unit *heart) {
  std::vector<unit *> out;
  for (int32_t i = 0; i < 5; i++) {
    const uint32_t id = MonsterWorld::mcd(heart)->boss_dwords[i];
    if (id != invalid_id) out.push_back(unit_from_id(id & unit_id_mask));
  }
  return out;
}

// Counts by the live bit, the one that invulnerable() reads.
int32_t vulnerable_count(const std::vector<unit *> &eyes) {
  int32_t n = 0;
  for (const unit *e : eyes) n += !invulnerable(e);
  return n;
}

// ---- heart boss ------------------------------------------------------------------------------------

TEST_F(HeartBoss, its_five_eyes_form_a_lower_half_circle_and_all_or_one_can_be_hurt_by_difficulty) {
  struct heart_case {
    int32_t difficulty;
    int32_t vulnerable_eyes;
    bool eyes_awake;
  };
  // At difficulty 0 all five eyes can be hurt and they start asleep. At 2 only one can be hurt,
  // but all of them are awake.
  for (const heart_case c : {heart_case{0, 5, false}, heart_case{2, 1, true}}) {
    SCOPED_TRACE(c.difficulty);
    game_globals.difficulty = c.difficulty;
    unit *heart = boss(monster_type_heart_boss, 80.5f, 80.0f, heart_mode);
    mcd(heart)->boss_ints[2] = 1000;  // no dig
    // A single step in stage 0 grows all the eyes and moves the heart to stage 1.
    heart_boss(heart);
    const std::vector<unit *> eyes = eyes_of(heart);
    ASSERT_EQ(eyes.size(), 5u);
    // The circle has a radius of 6 tiles around the heart's position: 80.5 + 6 = 86.5. Slots 0, 2
    // and 4 are checked, at the two ends and the lowest point of the half circle.
    EXPECT_NEAR(eyes[0]->position.x, 86.5f, 1e-4f);  // angle 0: right
    EXPECT_NEAR(eyes[0]->position.y, 80.0f, 1e-4f);
    EXPECT_NEAR(eyes[2]->position.x, 80.5f, 1e-4f);  // angle pi/2: below (y grows downwards)
    EXPECT_NEAR(eyes[2]->position.y, 86.0f, 1e-4f);
    EXPECT_NEAR(eyes[4]->position.x, 74.5f, 1e-4f);  // angle pi: left
    for (unit *e : eyes) {
      EXPECT_EQ(mcd(e)->boss_dwords[0], heart->id);
      EXPECT_EQ((mcd(e)->flags & monster_flags_aggravated) != 0, c.eyes_awake);
      EXPECT_EQ(invulnerable(e), invulnerable_in_base(e));
    }
    EXPECT_EQ(vulnerable_count(eyes), c.vulnerable_eyes);
    EXPECT_EQ(mcd(heart)->boss_ints[0], 1);
    EXPECT_TRUE(invulnerable(heart) && invulnerable_in_base(heart));
    EXPECT_NE(mcd(heart)->particle_ids[1], invalid_id);  // the marker
  }
}

// Above difficulty 0 a destroyed eye makes the heart open the next one; with every eye gone the
// heart is open for 480 steps and then grows new eyes.
TEST_F(HeartBoss, destroyed_eyes_open_the_next_then_the_heart_then_new_eyes) {
  game_globals.difficulty = 2;
  unit *heart = boss(monster_type_heart_boss, 80.5f, 80.0f, heart_mode);
  mcd(heart)->boss_ints[2] = 100000;
  heart_boss(heart);
  // Each round kills the one eye that can be hurt and then steps the heart, which opens the next
  // eye. After the fifth round no eye is left and the same step opens the heart instead.
  for (int32_t left = 5; left > 0; left--) {
    const std::vector<unit *> eyes = eyes_of(heart);
    ASSERT_EQ((int32_t)eyes.size(), left);
    ASSERT_EQ(vulnerable_count(eyes), 1);
    // The list was taken before the kill, and another eye opens only in the heart's step below. So
    // exactly one eye dies in each round.
    for (unit *e : eyes)
      if (!invulnerable(e)) {
        e->stats.hit_points = 0;
        monster_die(e->id, player->id, false);
      }
    // The death only sets a flag on the heart. The heart acts on it in its own step, so it is
    // still shielded here, even after the last eye.
    EXPECT_EQ(mcd(heart)->boss_bools[0], 1);
    EXPECT_TRUE(invulnerable(heart));
    heart_boss(heart);
  }
  EXPECT_TRUE(eyes_of(heart).empty());
  EXPECT_FALSE(invulnerable(heart) || invulnerable_in_base(heart));
  EXPECT_EQ(mcd(heart)->boss_ints[0], 2);
  EXPECT_EQ(mcd(heart)->particle_ids[1], invalid_id);
  // The step that opened the heart is not one of the 480. After 479 more it is still in stage 2,
  // the next returns it to stage 0, and only the step after that grows the new eyes.
  for (int32_t i = 0; i < 479; i++) heart_boss(heart);
  EXPECT_EQ(mcd(heart)->boss_ints[0], 2);
  heart_boss(heart);
  EXPECT_EQ(mcd(heart)->boss_ints[0], 0);
  heart_boss(heart);
  EXPECT_EQ(eyes_of(heart).size(), 5u);
  EXPECT_TRUE(invulnerable(heart));
}

TEST_F(HeartBoss, without_a_living_player_the_heart_does_nothing) {
  player->stats.hit_points = 0;
  unit *heart = boss(monster_type_heart_boss, 80.5f, 80.0f, heart_mode);
  // A count of 1 would run out on any working step. That it stays at 1 shows that the heart
  // returns before it touches its timers.
  mcd(heart)->boss_ints[2] = 1;
  heart_boss(heart);
  EXPECT_EQ(mcd(heart)->boss_ints[0], 0);
  EXPECT_EQ(mcd(heart)->boss_ints[2], 1);
  EXPECT_TRUE(eyes_of(heart).empty());
}

TEST_F(HeartBoss, at_difficulty_0_an_eye_only_turns_a_hundredth_a_step_towards_its_aim) {
  unit *eye = boss(monster_type_heart_eye, 80.5f, 80.0f, monster_mode_heart_boss_eye);
  // The high counts keep the eye from shooting and digging, so turning is all that is left to see.
  mcd(eye)->attack_timer = 1000;
  mcd(eye)->boss_ints[2] = 1000;
  // boss_floats[1] is the present angle and boss_floats[2] the one it aims for, both in radians.
  mcd(eye)->boss_floats[1] = 0.0f;
  mcd(eye)->boss_floats[2] = 0.035f;
  const vector2d start = eye->position;
  // Three full turns of 0.01 reach 0.03. The rest, 0.005, is less than a full turn, so the eye
  // stops exactly on 0.035 and does not swing past it.
  const float expected[] = {0.01f, 0.02f, 0.03f, 0.035f, 0.035f};
  for (float angle : expected) {
    boss_mode_heart_eye(eye, mcd(eye), nullptr);
    EXPECT_NEAR(mcd(eye)->boss_floats[1], angle, 1e-6f);
    // wand_direction is the unit vector of the present angle, so it must be renewed at every turn.
    EXPECT_NEAR(mcd(eye)->wand_direction.x, std::cos(angle), 1e-4f);
    EXPECT_NEAR(mcd(eye)->wand_direction.y, std::sin(angle), 1e-4f);
    EXPECT_EQ(eye->position.x, start.x);
    EXPECT_EQ(eye->position.y, start.y);
  }
}

TEST_F(HeartBoss, above_difficulty_0_an_eye_flies_a_quarter_tile_a_step_and_bounces_off_walls) {
  game_globals.difficulty = 1;
  wall(84, 70, 90);
  unit *eye = boss(monster_type_heart_eye, 82.5f, 80.0f, monster_mode_heart_boss_eye);
  mcd(eye)->attack_timer = 1000;
  mcd(eye)->boss_ints[2] = 1000;
  mcd(eye)->boss_ints[4] = 1000;
  mcd(eye)->wand_direction = {1.0f, 0.0f};
  boss_mode_heart_eye(eye, mcd(eye), nullptr);
  EXPECT_NEAR(eye->position.x, 82.75f, 1e-5f);
  EXPECT_EQ(mcd(eye)->wand_direction.x, 1.0f);
  // From 82.75 four steps reach 83.75 at most, so the bounce has to come before the eye's centre
  // gets to the wall at 84.
  for (int32_t i = 0; i < 4 && mcd(eye)->wand_direction.x > 0.0f; i++) boss_mode_heart_eye(eye, mcd(eye), nullptr);
  EXPECT_EQ(mcd(eye)->wand_direction.x, -1.0f);
  // The eye's right edge must be clear of the wall after the bounce, not just its centre.
  EXPECT_LT(eye->position.x + eye->width * 0.5f, 84.0f);
  const float x = eye->position.x;
  boss_mode_heart_eye(eye, mcd(eye), nullptr);
  EXPECT_NEAR(eye->position.x, x - 0.25f, 1e-5f);
}

// ---- snake boss ------------------------------------------------------------------------------------

TEST_F(SnakeBoss, segments_follow_hit_points_and_each_change_sprays_five_missiles_above_difficulty_0) {
  struct segment_case {
    int32_t percent;
    int32_t segments;
  };
  // The table fits 8 segments times the share of hit points, rounded down but never below 1: 99 %
  // gives 7.92 and so 7, while 12 % gives 0.96 and still leaves 1.
  const segment_case cases[] = {{100, 8}, {99, 7}, {50, 4}, {12, 1}, {5, 1}};
  for (int32_t difficulty : {0, 2}) {
    SCOPED_TRACE(difficulty);
    game_globals.difficulty = difficulty;
    unit *snake = boss(monster_type_boss3, 80.5f, 80.0f, snake_mode);
    mcd(snake)->max_hit_points = 1000;
    // Starts from the count the new snake really has, so the first case expects a spray only if
    // that count changes.
    int32_t last = mcd(snake)->boss_ints[3];
    for (const segment_case &c : cases) {
      SCOPED_TRACE(c.percent);
      snake->stats.hit_points = c.percent * 10;
      const size_t before = missiles().size();
      boss3_check_segments(snake);
      EXPECT_EQ(mcd(snake)->boss_ints[3], c.segments);
      // The spray belongs to the change and not to each lost segment: going from 7 to 4 gives 5
      // missiles, not 15. From 12 % to 5 % the count stays at 1 and nothing is fired.
      const size_t sprayed = difficulty > 0 && c.segments != last ? 5u : 0u;
      EXPECT_EQ(missiles().size() - before, sprayed);
      last = c.segments;
    }
    for (unit *m : missiles()) {
      EXPECT_EQ(m->stats.weapon_flags, 0u);
      // y grows downwards, so every missile must start above the snake's position.
      EXPECT_LT(m->position.y, 80.0f);
    }
    missiles_free();
  }
}

// The snake's attack by one draw: with its strike cooling down attack A (weapon flags 33, kind 40)
// when draw % 100 <= 49, else B (flags 0, kind 39); cooled down A below 25, B below 50, else the
// strike at the target's centre (flags 128, kind 43), which cools down 240 steps (180 above
// difficulty 0).
TEST_F(SnakeBoss, its_attack_and_the_strikes_cooldown_by_its_draw) {
  struct attack_case {
    int32_t cooldown, draw, difficulty;
    uint32_t weapon_flags;
    int32_t kind, cooldown_after;
  };
  // The draws sit on both sides of each limit: 49 and 50 while the strike cools down, 24, 25, 49
  // and 50 when it is ready. In the first two rows the cooldown stays at 5, so choosing an attack
  // does not count it down.
  const attack_case cases[] = {
      {5, 49, 0, 33, 40, 5}, {5, 50, 0, 0, 39, 5},     {0, 24, 0, 33, 40, 0},    {0, 25, 0, 0, 39, 0},
      {0, 49, 0, 0, 39, 0},  {0, 50, 0, 128, 43, 240}, {0, 99, 2, 128, 43, 180},
  };
  for (const attack_case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.cooldown << " " << c.draw << " " << c.difficulty);
    game_globals.difficulty = c.difficulty;
    unit *snake = boss(monster_type_boss3, 80.5f, 80.0f, snake_mode);
    mcd(snake)->target_id = player->id;
    mcd(snake)->boss_ints[5] = c.cooldown;
    // Fixes the draw by its remainder modulo 100, the only part of it that the choice depends on.
    script({[d = c.draw](int r) { return r % 100 == d; }});
    ASSERT_TRUE(boss3_choose_attack(snake));
    EXPECT_EQ(snake->stats.weapon_flags, c.weapon_flags);
    EXPECT_EQ(mcd(snake)->boss_ints[4], c.kind);
    EXPECT_EQ(mcd(snake)->boss_ints[5], c.cooldown_after);
    if (c.kind == 43) {
      // The strike stores the target's centre as a point at the moment of choice.
      EXPECT_EQ(mcd(snake)->boss_vectors[0].x, player->position.x);
      EXPECT_FLOAT_EQ(mcd(snake)->boss_vectors[0].y, player->position.y - player->height * 0.5f);
    }
    // Each case makes its own snake, so the old one is removed before the next is placed on the
    // same spot.
    monster_delete(snake);
    destroy_monsters();
  }
  game_globals.difficulty = 0;
}

// The heart and its eyes dig every 60 steps: the count runs down and starts again at 60.
TEST_F(HeartBoss, the_heart_and_its_eyes_dig_every_60_steps) {
  unit *heart = boss(monster_type_heart_boss, 80.5f, 80.0f, heart_mode);
  mcd(heart)->target_id = player->id;
  // Stage 2 with a long count in boss_ints[1] keeps the heart from growing eyes while the dig
  // count is watched.
  mcd(heart)->boss_ints[0] = 2;  // between its rounds of eyes
  mcd(heart)->boss_ints[1] = 1000;
  // The first step takes the count from 2 to 1. The second takes it to 0 and sets it back to 60
  // within the same step, so 0 is never seen from outside.
  mcd(heart)->boss_ints[2] = 2;
  heart_boss(heart);
  EXPECT_EQ(mcd(heart)->boss_ints[2], 1);
  heart_boss(heart);
  EXPECT_EQ(mcd(heart)->boss_ints[2], 60);
  unit *eye = boss(monster_type_heart_eye, 90.5f, 80.0f, 5);
  mcd(eye)->target_id = player->id;
  mcd(eye)->boss_ints[2] = 1;
  boss_mode_heart_eye(eye, mcd(eye), &row(monster_type_heart_eye));
  EXPECT_EQ(mcd(eye)->boss_ints[2], 60);
}

TEST_F(SnakeBoss, a_segment_lies_its_distance_back_along_the_recorded_path) {
  unit *snake = boss(monster_type_boss3, 80.5f, 80.0f, snake_mode);
  monster_custom_data *s = mcd(snake);
  // Clears the three counters of the path list, so that it starts empty and holds only the points
  // added below.
  s->boss_ints[0] = s->boss_ints[1] = s->boss_ints[2] = 0;
  // An L-shaped path: down from (10, 40) to (10, 44), then right to (16, 44) (newest).
  for (int32_t y = 40; y <= 44; y++) boss3_add_to_snake_list(snake, {10.0f, (float)y});
  // Points go in from oldest to newest, which makes (16, 44) the head. The path is 6 tiles across
  // and 4 down, 10 in all.
  for (int32_t x = 11; x <= 16; x++) boss3_add_to_snake_list(snake, {(float)x, 44.0f});
  struct follow_case {
    float distance;
    vector2d at;
  };
  // Distances are measured back from the head. 2.5 falls between two recorded points and is
  // interpolated to x = 13.5. 8.5 uses up the 6 tiles across and then goes 2.5 up from the corner,
  // to y = 41.5.
  const follow_case cases[] = {
      {2.0f, {14.0f, 44.0f}}, {2.5f, {13.5f, 44.0f}},  {6.0f, {10.0f, 44.0f}},
      {8.5f, {10.0f, 41.5f}}, {10.0f, {10.0f, 40.0f}}, {10.5f, {-1.0f, -1.0f}},  // past the oldest point: unchanged
  };
  for (const follow_case &c : cases) {
    SCOPED_TRACE(c.distance);
    // No point of the path has these values, so they show whether the call wrote anything.
    vector2d out{-1.0f, -1.0f};
    boss3_follow_head(snake, &out, c.distance);
    EXPECT_NEAR(out.x, c.at.x, 1e-5f);
    EXPECT_NEAR(out.y, c.at.y, 1e-5f);
  }
}

// ---- beam boss -------------------------------------------------------------------------------------

TEST_F(BeamBoss, the_beam_aims_one_missile_at_each_cube_in_range_and_fills_up_to_32_with_random_ones) {
  struct beam_case {
    int32_t cubes;
    size_t missiles;
    int32_t draws;
  };
  // Each random missile takes two draws: with no cubes 32 x 2 = 64, with five cubes 27 x 2 = 54.
  // Forty cubes are already above 32, so each still gets its missile and nothing is drawn.
  const beam_case cases[] = {{0, 32, 64}, {5, 32, 54}, {40, 40, 0}};
  for (int32_t k = 0; k < 3; k++) {
    const beam_case &c = cases[k];
    SCOPED_TRACE(c.cubes);
    const float x = 100.5f + 150.0f * (float)k;  // each case far from the others' units
    unit *b = boss(monster_type_boss4, x, 80.0f, beam_mode);
    // One cube just outside the disc (16 columns away) never counts.
    make(41, x + 16.0f, 10, 80.0f);
    // Lays the cubes in rows of 20, from 10 columns left of the boss to 9 right of it and 4 tiles
    // apart in height. All of them stay nearer than the one 16 columns away.
    for (int32_t i = 0; i < c.cubes; i++) make(41, x - 10.0f + (float)(i % 20), 10, 70.0f + (float)(i / 20) * 4.0f);
    missiles_free();
    // Counts the random draws taken during the attack alone.
    const int32_t draws = draws_of([&] { boss4_beam_attack(b); });
    EXPECT_EQ(missiles().size(), c.missiles);
    EXPECT_EQ(draws, c.draws);
    missiles_free();
  }
}

TEST_F(BeamBoss, its_eye_rings_turn_round_it_and_the_beam_charges_only_with_the_target_in_range) {
  unit *b = boss(monster_type_boss4, 256.5f, 80.0f, beam_mode);
  monster_custom_data *bm = mcd(b);
  bm->boss_ints[2] = 1000;  // no dig
  // No movement, so the ring positions can be compared with a fixed centre.
  bm->boss_vectors[0] = {0.0f, 0.0f};
  bm->boss_ints[0] = 1;
  // 286.5 is 30 tiles from the boss. Half the player's width and one more tile put even the
  // player's near edge beyond that.
  vector2d away{286.5f + player->width * 0.5f + 1.0f, player->position.y};  // just out of range
  dungeon_warp_unit(player, &away);
  monster_do_boss4(b);
  EXPECT_EQ(bm->boss_ints[0], 1);  // tried again next step
  EXPECT_EQ(bm->boss_ints[1], 0);
  // After two steps the inner ring is 0.02 round and the outer one 0.03 back.
  unit *inner = unit_from_id(bm->boss_dwords[0] & unit_id_mask);
  unit *outer = unit_from_id(bm->boss_dwords[1] & unit_id_mask);
  // The boss's boss_floats hold how far each ring has turned, and each eye's own boss_floats hold
  // its fixed place in the ring. One step has run so far, hence 0.01.
  const float inner_theta = mcd(inner)->boss_floats[0] + 0.01f;
  // Sine gives x and cosine gives y, so angle 0 lies straight below the centre, which is 0.3 of
  // the boss's height above its position.
  EXPECT_NEAR(inner->position.x, b->position.x + 3.5f * std::sin(inner_theta), 1e-4f);
  EXPECT_NEAR(inner->position.y, b->position.y - 0.3f * b->height + 3.5f * std::cos(inner_theta), 1e-4f);
  vector2d near{270.5f, player->position.y};
  dungeon_warp_unit(player, &near);
  monster_do_boss4(b);
  EXPECT_NEAR(bm->boss_floats[0], 0.02f, 1e-6f);
  // The outer ring turns back 0.015 a step. Its angle is kept from 0 up to a full turn, so -0.03
  // appears as 6.283185 - 0.03.
  EXPECT_NEAR(bm->boss_floats[1], 6.283185f - 0.03f, 1e-5f);
  float outer_theta = mcd(outer)->boss_floats[1] + bm->boss_floats[1];
  while (outer_theta >= 6.283185f) outer_theta -= 6.283185f;
  EXPECT_NEAR(outer->position.x, b->position.x + 5.0f * std::sin(outer_theta), 1e-4f);
  EXPECT_EQ(bm->boss_ints[0], 0);
  // With the target 14 tiles away the beam timer runs out and the charge starts at 120.
  EXPECT_EQ(bm->boss_ints[1], 120);
  // It charges without moving; on the charge's last step the beam fires.
  bm->boss_vectors[0] = {1.0f, 0.0f};
  const float x = b->position.x;
  // The charge goes from 120 to 1 here. The boss now has a direction to move in, yet its x must
  // not change.
  for (int32_t i = 0; i < 119; i++) monster_do_boss4(b);
  EXPECT_EQ(b->position.x, x);
  EXPECT_TRUE(missiles().empty());
  monster_do_boss4(b);
  // There are no cubes in this test, so all 32 missiles are random ones.
  EXPECT_EQ(missiles().size(), 32u);
  EXPECT_EQ(bm->boss_ints[0], 1079);  // 1080, and the same step's beam timer counts one off
}
}  // namespace
