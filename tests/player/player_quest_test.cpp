// Quest, story and achievement state of the player record.
#include "player/g_player.h"
#include "player/g_player_clock.h"
#include "player/g_player_quests.h"
#include "player/player_fixture.h"
#include "ui/g_ui.h"

using PlayerQuests = PlayerWorld;

// The list is ordered by quest id and not by time of activation: 5 is started first, yet 3 comes
// before it. New and active quests are both listed, and finishing one closes the gap it leaves.
TEST_F(PlayerQuests, ActiveListFollowsTheStates) {
  unit *u = make_player();
  player_set_quest_state(u, 5, quest_state_active);
  player_set_quest_state(u, 3, quest_state_new);
  EXPECT_EQ(pcd(u)->num_active_quests, 2);
  EXPECT_EQ(pcd(u)->active_quests[0], 3u);
  EXPECT_EQ(pcd(u)->active_quests[1], 5u);
  player_set_quest_state(u, 3, quest_state_finished);
  EXPECT_EQ(pcd(u)->num_active_quests, 1);
  EXPECT_EQ(pcd(u)->active_quests[0], 5u);
  uint32_t list[64];
  // Starting at -1 shows that the count is really written by the call.
  int32_t n = -1;
  player_get_active_quest_list(u, list, &n);
  EXPECT_EQ(n, 1);
}

TEST_F(PlayerQuests, QuestIdsAreCheckedAgainstTheTable) {
  unit *u = make_player();
  // 55 is the last valid id and 56 the first refused one. The state array itself is longer, so
  // slots 60 and 63 can be read below to show that the refused calls wrote nothing.
  pcd(u)->quest_states[55] = quest_state_complete;
  EXPECT_EQ(player_get_quest_state(u, 55), quest_state_complete);
  std::string log = logged_asserts([&] {
    EXPECT_EQ(player_get_quest_state(u, 56), -1);
    player_set_quest_state(u, 60, quest_state_active);
    player_force_finish_quest(u, 63);
    player_set_quest_objective(u, invalid_id, 1);
  });
  EXPECT_NE(log.find("quest_id < num_quests"), std::string::npos);
  EXPECT_NE(log.find("quest_id != invalid_id"), std::string::npos);
  EXPECT_EQ(pcd(u)->quest_states[60], 0);
  EXPECT_EQ(pcd(u)->quest_states[63], 0);
  // The start quest takes invalid_id too.
  player_set_start_quest(u, invalid_id);
  EXPECT_EQ(pcd(u)->start_quest, invalid_id);
}

TEST_F(PlayerQuests, ForcedChanges) {
  unit *u = make_player();
  // A completed quest can't be forced back to hidden; the call asserts and the state stays.
  pcd(u)->quest_states[7] = quest_state_complete;
  logged_asserts([&] { player_force_quest_hidden(u, 7); });
  EXPECT_EQ(pcd(u)->quest_states[7], quest_state_complete);  // refused
  // Quest 9 was never started. Forcing it to finished also sets all eight objective bits, so the
  // objectives agree with the state.
  player_force_finish_quest(u, 9);
  EXPECT_EQ(pcd(u)->quest_states[9], quest_state_finished);
  EXPECT_EQ(pcd(u)->quest_objectives[9], 0xFF);
}

TEST_F(PlayerQuests, StoryFlagsAndAchievements) {
  unit *u = make_player();
  EXPECT_TRUE(player_set_story_flag(0x4, true));
  // The refused value shares bit 0x4 with the flag already set, and its other bit 0x2 must not
  // slip in: the flags still read 0x4 afterwards.
  EXPECT_FALSE(player_set_story_flag(0x6, true));
  EXPECT_EQ(calls.messages, (std::vector<int32_t>{3228, 3233}));
  EXPECT_EQ(player_get_story_flags(), 0x4u);
  player_complete_achievement(u, 3);
  EXPECT_FALSE(player_achievement_is_complete(u, 3));  // the in-game interface is not up yet
  achievements_enabled = true;
  player_complete_achievement(u, 3);
  EXPECT_TRUE(player_achievement_is_complete(u, 3));
  // Id 20 is out of range for achievements, while 19 is still accepted as a data index below.
  logged_asserts([&] { EXPECT_FALSE(player_achievement_is_complete(u, 20)); });
  player_set_achievement_data(19, 77);
  EXPECT_EQ(player_get_achievement_data(19), 77u);
}

TEST_F(PlayerQuests, TheDayClockQueriesReadTheCurrentPlayersRecord) {
  EXPECT_FALSE(player_has_killed_gatekeeper());  // no player: the neutral answers, quietly
  EXPECT_FALSE(player_get_vendor_refresh());
  unit *u = make_player();
  struct gatekeeper_case {
    uint32_t town_id;
    uint8_t own_town_state, account_town_state;
    bool killed;
  };
  // With no town (invalid_id) quest 8 decides, with a town quest 46 does, and town 0 counts as a
  // town. State 3 or 4 means killed and 2 does not. In row two 46 is at 4 and in row three 8 is at
  // 4, yet both answer false, so reading the wrong quest would show.
  const gatekeeper_case cases[] = {
      {invalid_id, 3, 0, true}, {invalid_id, 2, 4, false}, {0, 4, 2, false}, {0, 0, 3, true}, {7, 0, 4, true},
  };
  for (const gatekeeper_case &c : cases) {
    pcd(u)->town_id = c.town_id;
    pcd(u)->quest_states[8] = c.own_town_state;
    pcd(u)->quest_states[46] = c.account_town_state;
    EXPECT_EQ(player_has_killed_gatekeeper(), c.killed) << c.town_id << " " << (int)c.own_town_state;
  }
  EXPECT_FALSE(player_okay_for_invasions());
  // Bit 0x4 of quest 11's objectives alone opens invasions; the quest's state is not set here.
  pcd(u)->quest_objectives[11] = 0x4;
  EXPECT_TRUE(player_okay_for_invasions());
  player_set_vendor_refresh(true);
  EXPECT_TRUE(player_get_vendor_refresh());
  // The hour of -1 must come back unchanged, neither clamped nor taken for a missing invasion.
  player_set_invasion(30, -1, 1);
  int32_t chance = 0, hour = 0, happening = 0;
  ASSERT_TRUE(player_get_invasion(&chance, &hour, &happening));
  EXPECT_EQ(chance, 30);
  EXPECT_EQ(hour, -1);
  EXPECT_EQ(happening, 1);
}
