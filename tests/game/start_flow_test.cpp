// The start-flow quest order: the rows it changes, what it gives, when it leaves a character or a
// table alone, and that deciding again changes nothing.
#include <cstring>

#include "game/g_quests.h"
#include "game/quest_fixture.h"
#include "player/g_player_quests.h"
#include "port/mod_start_flow.h"

using StartFlow = QuestWorld;

namespace {
struct touched_rows {
  int32_t reward[num_quests], next[num_quests];
  bool operator==(const touched_rows &o) const {
    return std::memcmp(reward, o.reward, sizeof reward) == 0 && std::memcmp(next, o.next, sizeof next) == 0;
  }
};
touched_rows snapshot() {
  touched_rows t{};
  for (int32_t q = 0; q < num_quests; q++) {
    t.reward[q] = QuestWorld::rows()[q].reward;
    t.next[q] = QuestWorld::rows()[q].next_quest;
  }
  return t;
}
}  // namespace

TEST_F(StartFlow, NewSurvivalCharacterTakesTheNewOrder) {
  unit *p = player(2, 0);
  testing::internal::CaptureStderr();
  quests_init(0);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(KVT_mod_start_flow_in_force());
  EXPECT_EQ(rows()[8].reward, 175);  // Commander Vile gives the learning potion
  EXPECT_EQ(rows()[8].next_quest, 4);
  EXPECT_EQ(rows()[3].reward, -1);
  EXPECT_EQ(rows()[3].next_quest, 17);  // quest 4's old next quest
  EXPECT_EQ(rows()[4].next_quest, 10);  // quest 9's old next quest
  EXPECT_EQ(rows()[9].next_quest, -1);
  EXPECT_EQ(quest_get_reward_item_class(4), -1);  // shown and given: nothing
  EXPECT_NE(err.find("mod start flow: quest states - level-up 0, instant items 0, ancient items 0, home base 0, "
                     "Vile 0, homestone 0 (then 0)\n"),
            std::string::npos);
  EXPECT_NE(err.find("mod start flow: homestone and its quest with \"Your home base\" (quest 5), learning potion "
                     "from Commander Vile\n"),
            std::string::npos);
  // Quest 5 starting brings the homestone and quest 9 with it.
  testing::internal::CaptureStderr();
  quest_set_new(5, true);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("mod start flow: homestone (item class 114) given\n"),
            std::string::npos);
  EXPECT_EQ(state(p, 5), quest_state_new);
  EXPECT_EQ(state(p, 9), quest_state_new);
  EXPECT_EQ(items_of_class(114), 1);
  // The ancient-items quest 17 gives the class's first ancient item when it becomes new.
  quest_set_new(17, false);
  EXPECT_EQ(items_of_class(fixture_ancient_base + 2), 1);
}

TEST_F(StartFlow, DungeonCharacterUsesTheDungeonSet) {
  player(1, 4);
  quests_init(0);
  EXPECT_EQ(rows()[27].reward, -1);
  EXPECT_EQ(rows()[27].next_quest, 29);
  EXPECT_EQ(rows()[8].next_quest, 28);
  EXPECT_EQ(rows()[28].next_quest, 10);
  EXPECT_EQ(rows()[3].reward, 175);  // the survival row stays as loaded
  EXPECT_EQ(quest_get_reward_item_class(28), -1);
}

TEST_F(StartFlow, RunningTheStartTwiceChangesNothingTheSecondTime) {
  unit *p = player(2, 0);
  quests_init(0);
  quest_set_new(5, false);  // the homestone is given and quest 9 is new
  const touched_rows once = snapshot();
  const int32_t homestones = items_of_class(114);
  std::vector<int32_t> chain(quest_start_chain[0], quest_start_chain[0] + quest_start_chain_length[0]);
  quests_load();  // a second decision in the same program
  KVT_mod_start_flow();
  EXPECT_TRUE(snapshot() == once);
  EXPECT_EQ(items_of_class(114), homestones);
  EXPECT_EQ(state(p, 9), quest_state_new);
  EXPECT_EQ(std::vector<int32_t>(quest_start_chain[0], quest_start_chain[0] + quest_start_chain_length[0]), chain);
}

TEST_F(StartFlow, CharacterOnTheOldOrderIsLeftAlone) {
  unit *p = player(2, 0);
  const touched_rows loaded = snapshot();
  player_set_quest_state(p, 4, quest_state_new);  // instant items given while Vile's quest is open
  testing::internal::CaptureStderr();
  quests_load();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("this character is already on (or past) the original order; left alone\n"), std::string::npos);
  EXPECT_FALSE(KVT_mod_start_flow_in_force());
  EXPECT_TRUE(snapshot() == loaded);
  EXPECT_EQ(quest_get_reward_item_class(4), fixture_ancient_base + 2);
  // A character of the new order started earlier in the program gets the table back as loaded.
  player_set_quest_state(p, 4, quest_state_hidden);
  quests_load();
  EXPECT_TRUE(KVT_mod_start_flow_in_force());
  player_set_quest_state(p, 4, quest_state_active);
  quests_load();
  EXPECT_TRUE(snapshot() == loaded);
}

TEST_F(StartFlow, CharacterPastTheHomeBaseGetsWhatTheNewOrderOwes) {
  unit *p = player(3, 0);
  player_set_quest_state(p, 17, quest_state_active);  // ancient-items quest given
  player_set_quest_state(p, 5, quest_state_new);      // home base given, homestone quest hidden
  quests_load();
  EXPECT_EQ(items_of_class(fixture_ancient_base + 3), 1);
  EXPECT_EQ(items_of_class(114), 1);
  EXPECT_EQ(state(p, 9), quest_state_new);
  // Items already in the world are not given twice.
  player_set_quest_state(p, 9, quest_state_hidden);
  quests_load();
  EXPECT_EQ(items_of_class(fixture_ancient_base + 3), 1);
  EXPECT_EQ(items_of_class(114), 1);
}

TEST_F(StartFlow, AnotherTableIsLeftAlone) {
  player(2, 0);
  rows()[8].reward = 115;
  const touched_rows loaded = snapshot();
  testing::internal::CaptureStderr();
  quests_init(0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find(
                "mod start flow: the quest table is not the one this was written for; left alone\n"),
            std::string::npos);
  EXPECT_FALSE(KVT_mod_start_flow_in_force());
  EXPECT_TRUE(snapshot() == loaded);
}
