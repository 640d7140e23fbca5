// Player movement: walking, jumping, gravity and the fall-speed cap with fall damage, step-ups,
// liquid and drowning.
#include <cmath>

#include "core/ec_config.h"
#include "player/g_player_actions.h"
#include "player/g_player_move.h"
#include "player/player_actions_fixture.h"
#include "ui/g_ui_cursor.h"
#include "units/g_buffdebuff.h"
#include "units/g_client.h"

namespace {

struct PlayerMove : ActionWorld {};

TEST_F(PlayerMove, LeftAndRightTogetherWalkRight) {
  stand(100.5f, 100);
  move(key_flag_left | key_flag_right);
  EXPECT_FLOAT_EQ(pcd->move_direction, 1.0f);
  EXPECT_NEAR(player->position.x, 100.6f, 1e-5f);
  EXPECT_EQ(pcd->animation_mode, anim_mode_walk);
  move(key_flag_left);
  EXPECT_NEAR(player->position.x, 100.5f, 1e-5f);
}

TEST_F(PlayerMove, WalkSpeedFromStatusSpeedAndEnergy) {
  stand(100.5f, 100);
  EXPECT_FLOAT_EQ(player_calc_speed(player), 0.1f);
  player->stats.speed = 50;  // 0.1 + 0.1 * (250 / 100)
  EXPECT_FLOAT_EQ(player_calc_speed(player), 0.35f);
  player->stats.speed = 0;
  player->stats.status_flags = unit_status_poisoned;
  player->stats.expansion_stats[0] = 0x20;
  EXPECT_FLOAT_EQ(player_calc_speed(player), 0.025f);
  pcd->energy = 0;
  EXPECT_FLOAT_EQ(player_calc_speed(player), 0.005f);
}

TEST_F(PlayerMove, CrouchingStopsWalkingAndLowersTheBox) {
  stand(100.5f, 100);
  move(key_flag_crouch | key_flag_right);
  EXPECT_NEAR(player->position.x, 100.5f, 1e-6f);
  EXPECT_TRUE(player->flags & player_flag_crouching);
  EXPECT_FLOAT_EQ(player->height, 2.1f);
  EXPECT_EQ(pcd->animation_mode, anim_mode_crouch);
}

// The rise of a jump until the vertical speed turns: gravity 0.01 (race 0) or 0.008, jump speed
// -0.28 or -0.35 with the high-jump bit, x 0.75 when exhausted.
TEST_F(PlayerMove, JumpHeights) {
  struct jump_case {
    int32_t race;
    uint32_t attribute_flags;
    int32_t energy;
    float rise;
  };
  const jump_case cases[] = {
      {0, 0, 40000, 4.06f},      // 0.28 + 0.27 + ... + 0.01
      {0, 0x100, 40000, 6.30f},  // 0.35 + 0.34 + ... + 0.01
      {1, 0, 40000, 5.04f},      // 0.28 + 0.272 + ... + 0.008
      {0, 0, 0, 2.31f},          // 0.21 + 0.20 + ... + 0.01
  };
  for (const jump_case &c : cases) {
    SCOPED_TRACE(c.rise);
    TearDown();
    SetUp();
    stand(100.5f, 110);
    pcd->race = c.race;
    player->stats.attribute_flags = c.attribute_flags;
    pcd->energy = c.energy;
    float start = player->position.y, top = start;
    move(key_flag_jump);
    EXPECT_EQ(client[0].key_flags & key_flag_jump, 0u);  // the key is used up
    EXPECT_EQ(pcd->jump_count, 1);
    for (int i = 0; i < 200 && (player->flags & player_flag_in_air); i++) {
      top = std::fmin(top, player->position.y);
      move(0);
    }
    EXPECT_NEAR(start - top, c.rise, 0.02f);
    EXPECT_FALSE(player->flags & player_flag_in_air);
    EXPECT_EQ(pcd->jump_count, 0);
  }
}

TEST_F(PlayerMove, SecondJumpOnlyWithTheDoubleJumpBit) {
  stand(100.5f, 110);
  move(key_flag_jump);
  move(0);
  move(key_flag_jump);  // in the air, no bit: nothing
  EXPECT_EQ(pcd->jump_count, 1);
  EXPECT_GT(player->facing.y, -0.28f);
  player->stats.attribute_flags = 0x10000;
  move(key_flag_jump);
  EXPECT_EQ(pcd->jump_count, 2);
  EXPECT_FLOAT_EQ(player->facing.y, -0.28f);
  move(key_flag_jump);  // only one extra jump
  EXPECT_EQ(pcd->jump_count, 2);
}

// Falling from 20 tiles at the speed cap: 40 steps at 0.5, the last one the landing, so 40 % of
// the maximum hit points; the protection bits take it away.
TEST_F(PlayerMove, FallDamageAfterStepsAtTheSpeedCap) {
  struct fall_case {
    uint32_t attribute_flags, attribute2_flags;
    int32_t hit_points_after;
  };
  // Quake boots (0x2000) clear the count on any landing after a fall, so they prevent it too.
  const fall_case cases[] = {{0, 0, 120}, {0x80, 0, 200}, {0x80000000u, 0, 200}, {0, 0x2000, 200}};
  for (const fall_case &c : cases) {
    SCOPED_TRACE(c.attribute_flags);
    TearDown();
    SetUp();
    make_player(100.5f, 85.25f, false);
    floor(105);
    player->stats.attribute_flags = c.attribute_flags;
    player->stats.attribute2_flags = c.attribute2_flags;
    player->flags |= player_flag_in_air;
    player->facing.y = 0.5f;
    int32_t steps = 0;
    while ((player->flags & player_flag_in_air) && steps < 100) {
      move(0);
      steps++;
    }
    EXPECT_EQ(steps, 40);
    EXPECT_NEAR(player->position.y, 105.0f, 0.001f);
    EXPECT_EQ(player->stats.hit_points, c.hit_points_after);
    EXPECT_EQ(pcd->terminal_fall_ticks, (c.attribute_flags | c.attribute2_flags) ? 0 : 40);
  }
}

TEST_F(PlayerMove, ShortFallDealsNoDamage) {
  make_player(100.5f, 95.25f, false);
  floor(105);
  for (int i = 0; i < 100 && player->stats.hit_points == 200; i++) move(0);
  EXPECT_EQ(player->stats.hit_points, 200);  // 9.75 tiles: the cap of 0.5 is never passed long enough
}

// Walking right into a ledge: one tile high steps up at -0.15; a stair of one tile and then two
// (with room above the second step) at -0.2; a wall two tiles high, or the switch off, stops the
// walk.
TEST_F(PlayerMove, StepUpOneAndTwoTileLedges) {
  struct ledge_case {
    std::vector<std::pair<int32_t, int32_t>> solid;
    bool auto_walk_up_one;
    float vy;
  };
  const ledge_case cases[] = {
      {{{102, 99}}, true, -0.15f},
      {{{102, 99}, {103, 99}, {103, 98}}, true, -0.2f},
      {{{102, 99}, {103, 99}, {103, 98}, {103, 96}}, true, -0.15f},
      {{{102, 99}, {102, 98}}, true, 0.0f},
      {{{102, 99}}, false, 0.0f},
  };
  for (const ledge_case &c : cases) {
    SCOPED_TRACE(c.vy);
    TearDown();
    SetUp();
    config.auto_walk_up_one = c.auto_walk_up_one;
    stand(100.5f, 100);
    for (auto &t : c.solid) solid(t.first, t.second);
    for (int i = 0; i < 20 && player->facing.y == 0.0f; i++) move(key_flag_right);
    EXPECT_FLOAT_EQ(player->facing.y, c.vy);
    EXPECT_EQ(player_autoup_active, c.vy != 0.0f);
    EXPECT_LT(player->position.x, 101.45f);
  }
}

TEST_F(PlayerMove, StepUpEndsWhenTheKeyIsReleased) {
  stand(100.5f, 100);
  solid(102, 99);
  for (int i = 0; i < 20 && player->facing.y == 0.0f; i++) move(key_flag_right);
  ASSERT_FLOAT_EQ(player->facing.y, -0.15f);
  move(0);
  EXPECT_GE(player->facing.y, 0.0f);
}

TEST_F(PlayerMove, LiquidHalvesWalkingAndCapsSinking) {
  stand(100.5f, 110);
  liquid(95, 100, 110, 109);
  move(key_flag_right);
  EXPECT_NEAR(player->position.x, 100.55f, 1e-5f);
  // Falling into deep liquid: sinking at most 0.1 a step, 0.4999 with crouch held.
  TearDown();
  SetUp();
  make_player(100.5f, 90.5f, false);
  floor(118);
  liquid(95, 85, 110, 117);
  player->flags |= player_flag_in_air;
  player->facing.y = 0.3f;
  move(0);
  EXPECT_FLOAT_EQ(player->facing.y, 0.1f);
  player->facing.y = 0.6f;
  move(key_flag_crouch);
  EXPECT_FLOAT_EQ(player->facing.y, 0.4999f);
  // Rising is braked by the full gravity.
  player->facing.y = -0.2f;
  move(0);
  EXPECT_FLOAT_EQ(player->facing.y, -0.19f);
  EXPECT_EQ(pcd->terminal_fall_ticks, 0);
}

TEST_F(PlayerMove, DrowningAfter300StepsAtHeadHeight) {
  stand(100.5f, 110);
  liquid(95, 100, 110, 109);
  for (int i = 0; i < 299; i++) move(0);
  EXPECT_EQ(pcd->drowning_count, 299);
  EXPECT_EQ(player->stats.hit_points, 200);
  move(0);
  EXPECT_EQ(pcd->drowning_count, 300);
  EXPECT_EQ(player->stats.hit_points, 197);  // 200 / 60
  move(0);
  EXPECT_EQ(player->stats.hit_points, 194);
  for (int32_t y = 100; y <= 109; y++)
    for (int32_t x = 95; x <= 110; x++) world_list[world_main].dungeon[y][x].liquid_level = 0;
  move(0);
  EXPECT_EQ(pcd->drowning_count, 295);
}

TEST_F(PlayerMove, DeepestRowAndZone) {
  make_player(100.5f, 90.5f, false);
  floor(100);
  for (int i = 0; i < 100; i++) move(0);
  EXPECT_EQ(pcd->deepest_row, 99);
  EXPECT_EQ(player_zone_of_row(1919), 5);
  EXPECT_EQ(player_zone_of_row(1920), 0);
  EXPECT_EQ(player_zone_of_row(319), 0);
  EXPECT_EQ(player_zone_of_row(320), 1);
}

// Quake boots shake the ground around a landing only after at least 20 falling steps.
TEST_F(PlayerMove, QuakeBootsAfterTwentyFallingSteps) {
  struct quake_case {
    float start_y;
    bool shock;
  };
  const quake_case cases[] = {{98.5f, false}, {94.0f, true}};  // 17 and 34 falling steps
  for (const quake_case &c : cases) {
    SCOPED_TRACE(c.start_y);
    TearDown();
    SetUp();
    make_player(100.5f, c.start_y, false);
    floor(100);
    player->stats.attribute2_flags = 0x2000;
    player->flags |= player_flag_in_air;
    ASSERT_NE(unit_buffdebuff_add(player, 162, 3, invalid_id), invalid_id);
    player->stats.attribute2_flags |= 0x2000;  // kept over the buff's stats recount
    unit *m = monster(102.5f, 99.9f, 100000);
    int32_t falling = 0;
    for (int i = 0; i < 100 && (player->flags & player_flag_in_air); i++) {
      move(0);
      falling = pcd->fall_ticks ? pcd->fall_ticks : falling;
    }
    EXPECT_EQ(falling >= 20, c.shock) << falling;
    EXPECT_EQ(m->stats.hit_points < 100000, c.shock);
  }
}

}  // namespace

namespace {

// Walking cancels any pending targeting cursor (identify, composter, enchant, unbind).
TEST_F(PlayerMove, WalkingCancelsEveryPendingTargetingCursor) {
  for (int32_t cursor : {cursor_type_identify, cursor_type_composter, cursor_type_enchant, cursor_type_unbind}) {
    SCOPED_TRACE(cursor);
    stand(100.5f, 100);
    ui_set_cursor_type(cursor);
    move(key_flag_right);
    EXPECT_EQ(ui_get_cursor_type(), 0);
  }
}

}  // namespace
