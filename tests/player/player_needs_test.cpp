// Hunger, energy and sleep: the hunger intervals, starvation, eating, energy and the sleep checks.
#include "core/gdi_main.h"
#include "player/g_player_needs.h"
#include "player/g_player_step.h"
#include "player/player_fixture.h"
#include "units/g_buffdebuff.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"
#include "vfx/g_particles.h"

using PlayerNeeds = PlayerWorld;

// Steps the clock one tick at a time and watches for changes in hunger, so both the moment and the
// number of losses are pinned. Each loss is 1 % of max_hunger, here 10: at level 4 awake, 1680 /
// 480 gives 3 losses and 100 ends at 70. The row that starts at 0 must stay at 0.
TEST_F(PlayerNeeds, HungerIntervals) {
  // clang-format off
  struct { int32_t level; bool sleeping; int32_t hunger; uint32_t interval; } cases[] = {
    {4, false, 100, 480},
    {4, true,  100, 600},
    {3, false, 100, 720},
    {3, true,  100, 840},
    {9, false, 0,   60},
  };
  // clang-format on
  for (const auto &c : cases) {
    unit *u = make_player(0, 0, c.level);
    pcd_data *p = pcd(u);
    p->sleeping = c.sleeping;
    p->max_hunger = 1000;  // 1 % is 10
    p->hunger = c.hunger;
    int32_t losses = 0;
    // Tick 0 is left out because it is a multiple of every interval and could add a loss. Tick
    // 1680 must be included: it is the second loss at interval 840.
    for (uint32_t t = 1; t <= 1680; t++) {
      game_tick_count = t;
      int32_t before = p->hunger;
      player_update_hunger(u);
      if (p->hunger != before) {
        losses++;
        // This only shows that no loss falls off the interval; the count after the loop shows that
        // none was skipped.
        EXPECT_EQ(t % c.interval, 0u) << c.level << " " << c.sleeping << " t=" << t;
      }
    }
    if (c.hunger > 0) {
      EXPECT_EQ(losses, (int32_t)(1680 / c.interval)) << c.interval;
    }
    EXPECT_EQ(p->hunger, c.hunger > 0 ? 100 - 10 * (int32_t)(1680 / c.interval) : 0);
    clients_init();
  }
}

TEST_F(PlayerNeeds, StarvationStacksThenCostsATenthOfTheHitPoints) {
  unit *u = make_player(0, 0, 9);
  pcd_data *p = pcd(u);
  p->hunger = 0;
  p->max_hit_points = 1000;
  u->stats.hit_points = 1000;
  for (int32_t i = 1; i <= 10; i++) {
    // Jumps straight from one multiple of 60 to the next, the interval expected at hunger 0, so
    // every call adds one stack.
    game_tick_count = 60u * (uint32_t)i;
    player_update_hunger(u);
    EXPECT_EQ(unit_find_buffdebuff_stack_size(u, debuff_hungry), i);
  }
  // Read after the tenth stack, so the drop checked below belongs to the eleventh step alone,
  // where the stack stays at 10.
  int32_t before = u->stats.hit_points;
  game_tick_count = 660;
  player_update_hunger(u);
  EXPECT_EQ(unit_find_buffdebuff_stack_size(u, debuff_hungry), 10);
  EXPECT_LT(u->stats.hit_points, before);
  // Eating removes every stack at once.
  EXPECT_TRUE(player_eat(50, false));
  EXPECT_EQ(unit_find_buffdebuff_type(u, debuff_hungry), invalid_id);
}

// At level 3 a feed of 50 adds 12 and one of 40 adds 10, a quarter rounded down. A refused meal
// and a style 3 meal both leave 90, so only the return value tells them apart.
TEST_F(PlayerNeeds, EatingAtLevelThree) {
  // clang-format off
  struct { int32_t level, style, feed; bool eaten; int32_t hunger; } cases[] = {
    {3, 0, 50, false, 90},   // 90 + 12 > 100
    {3, 0, 40, true,  100},  // 90 + 10 = 100
    {5, 0, 50, true,  100},  // older: capped
    {3, 1, 50, true,  100},  // style 1 never refuses
    {3, 3, 50, true,  90},   // style 3: true, nothing changes
  };
  // clang-format on
  for (const auto &c : cases) {
    unit *u = make_player(0, c.style, c.level);
    game_style = c.style;
    pcd(u)->max_hunger = 100;
    pcd(u)->hunger = 90;
    EXPECT_EQ(player_eat(c.feed, false), c.eaten) << c.level << " " << c.style << " " << c.feed;
    EXPECT_EQ(pcd(u)->hunger, c.hunger) << c.level << " " << c.style << " " << c.feed;
    clients_init();
  }
}

TEST_F(PlayerNeeds, EnergyDrawsInStylesZeroAndTwoOnly) {
  unit *u = make_player(0, 0);
  for (int32_t style : {0, 1, 2, 3, 4}) {
    game_style = style;
    pcd(u)->energy = 100;
    int draws = draws_of([&] { player_use_energy(u, 10); });
    bool spends = style == 0 || style == 2;
    EXPECT_EQ(draws, spends ? 1 : 0) << style;
    EXPECT_EQ(pcd(u)->energy, spends ? 90 : 100) << style;
  }
  game_style = 0;
  // Spending 10 from 5 must stop at 0, not -5, and set the exhausted flag; a gain of a single
  // point clears it again.
  pcd(u)->energy = 5;
  player_use_energy(u, 10);
  EXPECT_EQ(pcd(u)->energy, 0);
  EXPECT_NE(u->flags & player_flag_exhausted, 0u);
  EXPECT_TRUE(player_gain_energy(1));
  EXPECT_EQ(u->flags & player_flag_exhausted, 0u);
}

// Rate 4 is the ground sleeper and rate 8 the one in a bed. Starting 1 below the maximum, either
// gain overshoots, so this also checks the cap. Message 107 appears in both cases, even though the
// bed sleeper stays asleep.
TEST_F(PlayerNeeds, FullEnergyWakesOnTheGroundButNotInABed) {
  for (int32_t rate : {4, 8}) {
    unit *u = make_player(0, 0);
    pcd(u)->sleeping = true;
    pcd(u)->sleep_rate = rate;
    pcd(u)->energy = pcd(u)->max_energy - 1;
    calls.messages.clear();
    EXPECT_TRUE(player_gain_energy(rate));
    EXPECT_EQ(pcd(u)->energy, pcd(u)->max_energy);
    EXPECT_EQ(pcd(u)->sleeping, rate == 8) << rate;
    EXPECT_EQ(calls.messages, std::vector<int32_t>{107});
  }
}

// The energy step of a ground sleeper: the step that fills the energy wakes it with 107, and
// when its food is at 5 % or less the same step also shows 106 with the refusal sound.
TEST_F(PlayerNeeds, AGroundSleeperWokenAtFullEnergyStillHearsItIsHungry) {
  // clang-format off
  struct { int32_t hunger; std::vector<int32_t> messages; std::vector<uint32_t> sounds; } cases[] = {
    {5, {107, 106}, {2}},
    {6, {107},      {}},
  };
  // clang-format on
  game_tick_count = 7;  // no heal falls on it
  for (const auto &c : cases) {
    unit *u = make_player(0, 0);
    pcd_data *p = pcd(u);
    start_sleep(u);
    p->sleep_rate = 4;
    // One step at rate 4 fills the energy exactly, so waking and the food check meet in the same
    // process_player call.
    p->energy = p->max_energy - 4;
    p->max_hunger = 100;
    p->hunger = c.hunger;
    calls.messages.clear();
    calls.sounds.clear();
    process_player();
    EXPECT_FALSE(p->sleeping) << c.hunger;
    EXPECT_EQ(p->energy, p->max_energy) << c.hunger;
    EXPECT_EQ(calls.messages, c.messages) << c.hunger;
    EXPECT_EQ(calls.sounds, c.sounds) << c.hunger;
    clients_init();
  }
}

TEST_F(PlayerNeeds, SleepChecks) {
  unit *u = make_player(0, 0);
  pcd_data *p = pcd(u);
  p->max_hunger = 100;
  // clang-format off
  struct { int32_t style, hunger; uint32_t flags; bool ok; } cases[] = {
    {0, 6, 0, true},
    {0, 5, 0, false},                 // food at 5 % or less
    {2, 5, 0, false},
    {1, 0, 0, true},                  // food does not matter in 1, 3 and 4
    {4, 0, 0, true},
    {1, 50, player_flag_in_air, false},
  };
  // clang-format on
  for (const auto &c : cases) {
    game_style = c.style;
    p->hunger = c.hunger;
    // The unit is shared by all rows, so the bit is cleared before the row's own flags are added.
    u->flags = (u->flags & ~player_flag_in_air) | c.flags;
    EXPECT_EQ(check_sleep_ok(u), c.ok) << c.style << " " << c.hunger;
  }
  // A stomach size of 0 reads as an empty stomach: refused, never a division by 0.
  game_style = 0;
  // The last row left the player in the air, which would refuse sleep by itself and hide the
  // stomach check.
  u->flags &= ~player_flag_in_air;
  p->max_hunger = 0;
  p->hunger = 0;
  calls.messages.clear();
  EXPECT_FALSE(check_sleep_ok(u));
  EXPECT_EQ(calls.messages, std::vector<int32_t>{106});
}

TEST_F(PlayerNeeds, SleepMarksDrawTwiceAndStopWhenEffectParticlesAreFull) {
  unit *u = make_player(0, 0);
  start_sleep(u);
  EXPECT_TRUE(pcd(u)->sleeping);
  EXPECT_EQ(pcd(u)->action_mode, 9);
  EXPECT_EQ(draws_of([&] { player_update_sleep(u); }), 2);
  EXPECT_EQ(pcd(u)->sleep_mark_timer, 60);
  EXPECT_EQ(draws_of([&] { player_update_sleep(u); }), 0);
  // Brings the timer to its end, so that the full particle count, not a running timer, is what
  // prevents the draws.
  pcd(u)->sleep_mark_timer = 1;
  num_effect_particles = max_effect_particles;
  EXPECT_EQ(draws_of([&] { player_update_sleep(u); }), 0);
  num_effect_particles = 0;
  player_end_sleep();
  EXPECT_FALSE(pcd(u)->sleeping);
}

// The two ends fail differently: level 101 answers 0, while level 0 answers -1. From level 1 to
// 100 the size grows by 198, an average of 2 per level.
TEST_F(PlayerNeeds, StomachSizeLookups) {
  EXPECT_EQ(level_def_get_max_hunger(1), fixture_stomach_level_1);
  EXPECT_EQ(level_def_get_max_hunger(100), fixture_stomach_level_1 + 198);
  EXPECT_EQ(level_def_get_max_hunger(101), 0);
  logged_asserts([] { EXPECT_EQ(level_def_get_max_hunger(0), -1); });
}
