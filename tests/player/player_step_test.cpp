// The player step: its order (which sub-steps run for a living, dead or frozen player), the
// autosave, the fireworks' draws, the input changes, the damage statistics and the bars.
#include "core/ec_strings.h"
#include "core/gdi_main.h"
#include "environment/g_leaves.h"
#include "player/g_player_death.h"
#include "player/g_player_step.h"
#include "player/player_fixture.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"

using PlayerStep = PlayerWorld;

// Marks every sub-step's own field so one step shows which of them ran.
static void arm(unit *u, pcd_data *p) {
  p->autosave_counter = 5;                         // step 2
  p->experience_flags = experience_flag_level_10;  // step 4
  p->recipe_components_stale = true;               // step 5
  p->hit_timer = 2;                                // step 6
  p->recharge_count = 3;                           // step 12
  p->dps_ticks = 7;                                // step 27
  u->stats.hit_point_regen = 0;
}

TEST_F(PlayerStep, StepOrderByPlayerState) {
  game_tick_count = 7;  // no interval of the regeneration, hunger or pulses falls on it
  // clang-format off
  struct { const char *state; int32_t hit_points; uint32_t status; bool after_death; } cases[] = {
    {"alive",  100, 0,                        true},
    {"dead",   0,   0,                        false},
    {"frozen", 100, unit_status_frozen,       true},
  };
  // clang-format on
  for (const auto &c : cases) {
    unit *u = make_player(0, 0);
    pcd_data *p = pcd(u);
    arm(u, p);
    u->stats.hit_points = c.hit_points;
    u->stats.status_flags = c.status;
    game_globals.client->key_flags = key_flag_left | key_flag_jump;
    calls.log.clear();
    logged_asserts([] { process_player(); });
    // Steps 1..8 run for everyone.
    EXPECT_EQ(p->autosave_counter, 6u) << c.state;
    EXPECT_EQ(p->experience_flags, 0u) << c.state;
    EXPECT_FALSE(p->recipe_components_stale) << c.state;
    EXPECT_EQ(p->hit_timer, 1) << c.state;
    EXPECT_EQ(calls.log, std::vector<std::string>{"objective 18.1"}) << c.state;
    // The rest only while alive.
    EXPECT_EQ(p->recharge_count, c.after_death ? 2 : 3) << c.state;
    EXPECT_EQ(p->dps_ticks, c.after_death ? 8 : 7) << c.state;
    // Frozen: the key flags are cleared before movement; a living player's jump uses up the jump key.
    uint16_t keys = game_globals.client->key_flags;
    EXPECT_EQ(keys, c.status ? 0 : (c.hit_points > 0 ? key_flag_left : key_flag_left | key_flag_jump)) << c.state;
    clients_init();
  }
}

TEST_F(PlayerStep, OnlyClientZeroSaves) {
  unit *first = make_player(0, 0);
  unit *second = make_player(0, 0, 1, 120.5f);
  for (unit *u : {first, second}) {
    select(u);
    pcd(u)->autosave_counter = player_autosave_steps - 1;
    calls.log.clear();
    process_player();
    EXPECT_EQ(pcd(u)->autosave_counter, 0u);
    EXPECT_EQ(calls.log.size(), u == first ? 1u : 0u);
  }
}

TEST_F(PlayerStep, FireworksCountOnlyAtTheSurfaceOfWorldZero) {
  unit *u = make_player(0, 0, 1, 100.5f, 99.9999f);
  pcd(u)->fireworks_countdown = 10;
  u->stats.hit_points = 0;  // a dead player's step draws nothing else
  // Each step at the surface draws once for the launch chance; a launch then draws its column
  // and its two fractions.
  for (int32_t step = 0; step < 5; step++) {
    for (firework_record &f : fireworks) f.mode = firework_mode_idle;
    const int draws = draws_of([] { process_player(); });
    int launched = 0;
    for (const firework_record &f : fireworks) launched += f.mode == firework_mode_rising;
    EXPECT_EQ(draws, 1 + 3 * launched);
  }
  EXPECT_EQ(pcd(u)->fireworks_countdown, 5);
  for (firework_record &f : fireworks) f.mode = firework_mode_idle;
  u->position.y = 400.5f;  // underground: the countdown waits, no draw
  EXPECT_EQ(draws_of([] { process_player(); }), 0);
  EXPECT_EQ(pcd(u)->fireworks_countdown, 5);
}

TEST_F(PlayerStep, ConfusionFlipsTheStoredKeys) {
  unit *u = make_player(0, 0);
  u->stats.status_flags = unit_status_confused;
  pcd(u)->confused_key_mask = key_flag_left | key_flag_right;
  game_globals.client->key_flags = key_flag_left;
  game_tick_count = 7;
  process_player();
  EXPECT_EQ(game_globals.client->key_flags, key_flag_right);
  process_player();
  EXPECT_EQ(game_globals.client->key_flags, key_flag_left);
}

TEST_F(PlayerStep, DamageStatisticsRing) {
  unit *u = make_player(0, 0);
  pcd_data *p = pcd(u);
  p->dps_index = 9;
  p->dps_ticks = 59;
  player_add_dps(300);
  player_add_taken_per_second(40);
  player_heal_amount(0);
  game_tick_count = 7;
  process_player();
  EXPECT_EQ(p->dps_history[9], 300);
  EXPECT_EQ(p->taken_history[9], 40);
  EXPECT_EQ(p->dps_peak, 300u);
  EXPECT_EQ(p->dps_index, 0);
  EXPECT_EQ(p->dps_damage, 0);
}

TEST_F(PlayerStep, BarsWrapTheHitPointBarButNotTheShieldBar) {
  unit *u = make_player(0, 0, 1, 0.3f, 99.9999f);
  u->stats.attribute2_flags |= 0x400;
  pcd(u)->absorb_shield_max = 0;  // no division by a maximum of 0
  pcd(u)->max_hit_points = 0;
  player_update_hp_bar_particles(u);
  EXPECT_FLOAT_EQ(pcd(u)->hp_bar_position.x, 511.55f);
  EXPECT_FLOAT_EQ(pcd(u)->shield_bar_position.x, -0.45f);
  EXPECT_FLOAT_EQ(pcd(u)->hp_bar_black_position.x, 511.55f);  // an empty bar
}

TEST_F(PlayerStep, DpsLineReadsTheSlotBeforeTheCurrentOne) {
  unit *u = make_player(0, 0);
  pcd_data *p = pcd(u);
  for (int32_t i = 0; i < num_dps_seconds; i++) p->dps_history[i] = 10 * (i + 1);
  p->heals_history[9] = 7;
  p->taken_history[9] = 30;
  p->dps_peak = 100;
  p->dps_index = 0;  // the last slot written is 9
  safestring text{};
  ASSERT_TRUE(player_make_dps_string(&text));
  std::string line;
  for (int32_t i = 0; i < text.length; i++) line += (char)text.text[i];
  EXPECT_EQ(line, "DPS:(100) Avg Last 10s:(55) High:(100) | HPS:(7) HPS10:(0) | TPS:(30) TPS10:(3)");
  game_globals.client = nullptr;
  EXPECT_FALSE(player_make_dps_string(&text));
}

TEST_F(PlayerStep, ElectrifiedDrawsEveryStepAndConfusionEverySixtieth) {
  unit *u = make_player(0, 0);
  // clang-format off
  struct { uint32_t status, tick; int draws; } cases[] = {
    {0,                                          7,  0},
    {unit_status_shocked,                        7,  1},
    {unit_status_confused,                       7,  0},
    {unit_status_confused,                       60, 1},
    {unit_status_shocked | unit_status_confused, 60, 2},
  };
  // clang-format on
  for (const auto &c : cases) {
    u->stats.status_flags = c.status;
    game_tick_count = c.tick;
    EXPECT_EQ(draws_of([&] { player_update_attribute_flags(u); }), c.draws) << c.status << "@" << c.tick;
  }
}
