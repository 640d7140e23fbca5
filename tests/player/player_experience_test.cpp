// Experience and levels: the share of a monster's experience by the level gap, the quest gate,
// the split between local players, level-ups and their marks, level 100, points and respec.
#include "player/g_player_experience.h"
#include "player/player_fixture.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"

using PlayerExperience = PlayerWorld;

// Writes the state straight into the player's data, so none of the effects of completing a quest
// take part in the test.
static void finish_quest(unit *u, uint32_t quest) { PlayerWorld::pcd(u)->quest_states[quest] = quest_state_finished; }

// Within ten levels either way the share is full. Below that it loses 10 percent a level and ends
// at nothing: level 39 is 11 below and gives 90 percent. Above, it loses 5 percent a level but
// stops at 10: level 70 is 20 above and gives 50 percent, 99 still 10.
TEST_F(PlayerExperience, SharedPercentByLevelGapForALevelFiftyPlayer) {
  unit *u = make_player(0, 0, 50);
  finish_quest(u, 3);
  // clang-format off
  struct { int32_t monster_level; uint64_t gained; } cases[] = {
    {40, 1000}, {39, 900}, {31, 100}, {30, 0}, {1, 0}, {60, 1000}, {61, 950}, {70, 500}, {78, 100}, {99, 100},
  };
  // clang-format on
  for (const auto &c : cases) {
    pcd(u)->experience = 0;
    players_all_gain_experience(1000, c.monster_level);
    EXPECT_EQ(pcd(u)->experience, c.gained) << c.monster_level;
  }
}

// Styles 0 and 2 open with quest 3, styles 3 and 4 with quest 27. The monster has the player's own
// level, so a result of 0 comes from the gate and not from the level gap.
TEST_F(PlayerExperience, MonsterExperienceWaitsForTheQuest) {
  // clang-format off
  struct { int32_t style; uint32_t finished; uint64_t from_monster; } cases[] = {
    {0, 3, 100}, {0, 27, 0}, {2, 3, 100}, {3, 27, 100}, {3, 3, 0}, {4, 27, 100}, {0, invalid_id, 0},
  };
  // clang-format on
  for (const auto &c : cases) {
    unit *u = make_player(0, c.style, 10);
    game_style = c.style;
    if (c.finished != invalid_id) finish_quest(u, c.finished);
    players_all_gain_experience(100, 10);
    EXPECT_EQ(pcd(u)->experience, c.from_monster) << c.style << " quest " << c.finished;
    players_all_gain_experience(100, -1);  // without a source: no gate
    EXPECT_EQ(pcd(u)->experience, c.from_monster + 100) << c.style;
    // Clears the clients, so that the next case's player doesn't share the gain with this one.
    clients_init();
  }
}

TEST_F(PlayerExperience, TwoLocalPlayersEachGainOneAndAHalf) {
  unit *a = make_player(0, 0, 10);
  unit *b = make_player(0, 0, 10, 120.5f);
  num_local_players = 2;
  // With two local players each gets 150 of 100, not half. The source level of -1 skips the quest
  // gate, as neither has finished a quest.
  players_all_gain_experience(100, -1);
  EXPECT_EQ(pcd(a)->experience, 150u);
  EXPECT_EQ(pcd(b)->experience, 150u);
}

TEST_F(PlayerExperience, GainsAndLevelUps) {
  unit *u = make_player(0, 0, 1);
  pcd_data *p = pcd(u);
  // Needs 1000, 2000, 3000: 6500 covers three levels.
  player_gain_experience(u, 6500);
  // 6500 - 1000 - 2000 - 3000 leaves 500 at level 4. Each level gives a point, an orb and 2
  // stomach, and the player ends at full health.
  EXPECT_EQ(u->level, 4);
  EXPECT_EQ(p->experience, 500u);
  EXPECT_EQ(p->leveling_points, 3);
  EXPECT_EQ(p->orbs, 4);
  EXPECT_EQ(p->experience_flags, experience_flag_level_up | experience_flag_level_4);
  EXPECT_EQ(p->max_hunger, fixture_stomach_level_1 + 6);
  EXPECT_EQ(u->stats.hit_points, p->max_hit_points);
  // The bonus percent, and none for a negative one.
  p->experience = 0;
  p->experience_flags = 0;
  u->stats.exp_percent = 25;
  player_gain_experience(u, 100);
  EXPECT_EQ(p->experience, 125u);
  EXPECT_EQ(p->experience_flags, 0u);  // no level: the flags stay
  // The dead gain nothing.
  u->stats.hit_points = 0;
  player_gain_experience(u, 100000);
  EXPECT_EQ(u->level, 4);
}

// The 1000 left over from 100000 - 99000 are not kept: at level 100 the experience is pinned to
// 99000.
TEST_F(PlayerExperience, LevelNinetyNineToOneHundred) {
  unit *u = make_player(0, 0, 99);
  pcd_data *p = pcd(u);
  p->experience = 98000;
  p->leveling_points = 0;
  player_gain_experience(u, 2000);  // 100000 >= the need of 99 (99000)
  EXPECT_EQ(u->level, 100);
  EXPECT_EQ(p->experience, 99000u);
  EXPECT_EQ(p->leveling_points, 1);
  EXPECT_NE(p->experience_flags & experience_flag_level_100, 0u);
  EXPECT_EQ(p->experience_flags & experience_flag_level_up, 0u);
  player_gain_experience(u, 5000);
  EXPECT_EQ(p->experience, 99000u);  // level 100 gains nothing
}

// The marks are set by hand, without a level-up. Handling them empties the flags, so they are
// reported once.
TEST_F(PlayerExperience, MarksAreHandledOnTheNextStep) {
  unit *u = make_player(0, 0, 4);
  pcd(u)->experience_flags =
      experience_flag_level_up | experience_flag_level_4 | experience_flag_level_5 | experience_flag_level_50;
  player_update_experience_flags(u);
  EXPECT_EQ(calls.messages, (std::vector<int32_t>{272, 1402, 278}));
  EXPECT_EQ(calls.log, (std::vector<std::string>{"objective 16.1", "objective 47.1"}));
  EXPECT_EQ(pcd(u)->experience_flags, 0u);
}

TEST_F(PlayerExperience, PointsAndRespec) {
  unit *u = make_player(2, 0, 30);  // the fixture's class 2 uses intelligence
  pcd_data *p = pcd(u);
  p->leveling_points = 5;
  player_spend_leveling_point(2);
  EXPECT_EQ(p->intelligence_points, 1);
  EXPECT_EQ(p->dexterity_points, 0);
  // An unknown attribute is logged and costs no point: 5 - 1 is still 4.
  logged_asserts([] { player_spend_leveling_point(4); });
  EXPECT_EQ(p->leveling_points, 4);
  player_spend_leveling_point(0);
  // The refund follows from the level, not from the points spent: level 30 gives 29 points and 30
  // orbs, although only two were spent.
  player_respec_and_refund(u, false);
  EXPECT_EQ(p->leveling_points, 29);
  EXPECT_EQ(p->orbs, 30);
  EXPECT_EQ(p->attack_power_points + p->intelligence_points, 0);
}

TEST_F(PlayerExperience, ExperienceNeeds) {
  EXPECT_EQ(player_level_get_exp_needed(1), 1000u);
  EXPECT_EQ(player_level_get_exp_needed(99), 99000u);
  EXPECT_EQ(player_level_get_exp_needed(100), 0u);
  // Level 0 is logged and answers with the largest 32-bit value, a need out of reach, whereas
  // level 100 answers 0.
  logged_asserts([] { EXPECT_EQ(player_level_get_exp_needed(0), 4294967295u); });
}
