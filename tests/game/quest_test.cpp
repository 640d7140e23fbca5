// Quest rules: start quests per class and style, objectives and completion along the start chain,
// rewards and chains, the start actions and the checks other subsystems call.
#include <algorithm>

#include "app/app_test_hooks.h"
#include "core/gdi_main.h"
#include "game/g_game_world.h"
#include "game/g_quests.h"
#include "game/g_story.h"
#include "game/quest_fixture.h"
#include "player/g_player_quests.h"
#include "port/mod_start_flow.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"

using Quests = QuestWorld;

namespace {
// Copies the used part of a client's chain row into a vector, so that a test compares order and
// length in one step. A length of 0 gives an empty vector.
std::vector<int32_t> chain_of(uint32_t client_id) {
  return std::vector<int32_t>(quest_start_chain[client_id],
                              quest_start_chain[client_id] + quest_start_chain_length[client_id]);
}
}  // namespace

TEST_F(Quests, StartQuestPerClassAndStyle) {
  struct row {
    int32_t style, survival_or_dungeon[num_start_classes];
  };
  // Each array is indexed by class. Styles 0 to 2 share one set of start quests and styles 3 and 4
  // another: class 5 starts with quest 22 in style 0 and with quest 32 in style 3.
  const row rows[] = {{0, {21, 24, 0, 0, 24, 22, 24, 0}},
                      {1, {21, 24, 0, 0, 24, 22, 24, 0}},
                      {2, {21, 24, 0, 0, 24, 22, 24, 0}},
                      {3, {31, 33, 25, 25, 33, 32, 33, 25}},
                      {4, {31, 33, 25, 25, 33, 32, 33, 25}}};
  for (const row &r : rows)
    for (int32_t cls = 0; cls < num_start_classes; cls++) {
      SCOPED_TRACE("style " + std::to_string(r.style) + " class " + std::to_string(cls));
      EXPECT_EQ(quest_start_for_class(cls, r.style), r.survival_or_dungeon[cls]);
    }
  // Classes 8 and -1 lie just outside the table at either end. Both must answer -1, and the report
  // is collected here so that its text can be checked.
  std::string log = logged_asserts([] {
    EXPECT_EQ(quest_start_for_class(8, 0), -1);
    EXPECT_EQ(quest_start_for_class(-1, 3), -1);
  });
  EXPECT_NE(log.find("quest_id != invalid_id"), std::string::npos);
}

TEST_F(Quests, NewCharacterWaitsThenGetsItsStartQuestAndChain) {
  struct row {
    int32_t cls, style, start;
    std::vector<int32_t> chain;
  };
  // The chains are those of the start-flow order, which every new character of this table takes:
  // 3 leads to the ancient-items quest (17 / 29), 8 to the instant-items quest 4 and 4 to 10.
  const row rows[] = {
      {2, 0, 0, {0, 1, 2, 3, 17, 5, 6, 7, 8, 4, 10, 11, 12}},
      {0, 2, 21, {21, 1, 2, 3, 17, 5, 6, 7, 8, 4, 10, 11, 12}},
      {5, 4, 32, {32, 26, 27, 29, 30, 34}},
      {1, 3, 33, {33, 26, 27, 29, 30, 34}},
  };
  for (const row &r : rows) {
    SCOPED_TRACE("class " + std::to_string(r.cls) + " style " + std::to_string(r.style));
    // Each row needs a new world: quest states, the chain and the recorded calls would otherwise
    // carry over from the row before.
    TearDown();
    SetUp();
    unit *p = player(r.cls, r.style);
    quests_init(0);
    EXPECT_EQ(pcd(p)->start_quest, (uint32_t)r.start);
    EXPECT_EQ(pcd(p)->quest_timer, quest_timer_steps);
    EXPECT_EQ(chain_of(0), r.chain);
    // Stops one step short of the full wait, where the quest must still be hidden. The single call
    // after the loop is the one that makes it new, which pins the length of the wait exactly.
    for (int32_t i = 0; i < quest_timer_steps - 1; i++) player_process_quest_timer();
    EXPECT_EQ(state(p, r.start), quest_state_hidden);
    player_process_quest_timer();
    EXPECT_EQ(state(p, r.start), quest_state_new);
    EXPECT_EQ(rec.sounds.back(), 5);
  }
}

TEST_F(Quests, AccountTownCharacterStartsWithQuest46) {
  unit *p = player(3, 0);
  // Must be set before quests_init, which picks the start quest by it. Without the flag, class 3
  // in style 0 would start with quest 0.
  game_globals.uses_shared_town = true;
  quests_init(0);
  EXPECT_EQ(pcd(p)->start_quest, 46u);
  EXPECT_EQ(pcd(p)->next_quest, 46u);
  EXPECT_EQ(chain_of(0), std::vector<int32_t>{46});
}

// The chain itself is not taken from the save: quests_load walks it again from start_quest. A
// start at 7 gives the tail of the longer chain that begins at 0.
TEST_F(Quests, LoadRebuildsTheChainFromTheStoredStartQuest) {
  unit *p = player(2, 0);
  pcd(p)->start_quest = 7;
  player_set_quest_state(p, 7, quest_state_active);
  quests_load();
  EXPECT_EQ(chain_of(0), (std::vector<int32_t>{7, 8, 4, 10, 11, 12}));  // start-flow order
  EXPECT_EQ(rec.log.back(), "button");
  // 60 is past the 56 rows of the table. The load must report it and also leave the chain empty,
  // rather than keep the one built just above.
  pcd(p)->start_quest = 60;
  std::string log = logged_asserts([] { quests_load(); });
  EXPECT_NE(log.find("starting_quest_id < num_quests"), std::string::npos);
  EXPECT_TRUE(chain_of(0).empty());
}

// A quest completes when its gathered bits equal the mask, whatever the order. Quest 6 has three
// objectives, so its mask is (1 << 3) - 1 = 7, and the marks 4, 1, 2 gather 4, 5 and then 7.
TEST_F(Quests, ObjectivesCompleteAQuestAtItsMask) {
  // quest, objectives (mask), bits marked in turn, the state after each.
  struct row {
    int32_t quest;
    std::vector<uint32_t> bits;
    // State after each mark: 0 while objectives are missing, 3 once the quest is complete. For
    // quest 15 the second mark of bit 2 adds nothing, so the state stays 0 until bit 1 arrives.
    std::vector<int32_t> states;
  };
  const row rows[] = {
      {13, {1}, {3}},              // one objective
      {15, {2, 2, 1}, {0, 0, 3}},  // two, one marked twice
      {6, {4, 1, 2}, {0, 0, 3}},   // three, in any order
  };
  unit *p = player(2, 0);
  for (const row &r : rows) {
    SCOPED_TRACE("quest " + std::to_string(r.quest));
    const uint32_t mask = (1u << QuestWorld::rows()[r.quest].num_objectives) - 1;
    for (size_t i = 0; i < r.bits.size(); i++) {
      mark_objective(p, (uint32_t)r.quest, r.bits[i], mask);
      EXPECT_EQ(state(p, r.quest), r.states[i]);
    }
  }
  // One sound and one message for each of the three completed quests. The marks that left a quest
  // open, the repeated one included, must add nothing here.
  EXPECT_EQ(rec.sounds, (std::vector<int32_t>{6, 6, 6}));
  EXPECT_EQ(rec.messages, (std::vector<int32_t>{1088, 1088, 1088}));
  // A hidden quest completes without the message.
  mark_objective(p, 50, 1, 1);
  EXPECT_EQ(state(p, 50), quest_state_complete);
  EXPECT_EQ(rec.messages.size(), 3u);
  // Quest 13 is given a mask of one bit, so the value 3 names no objective of it, and 56 is one
  // past the last quest. Each call must be reported by its own check.
  std::string log = logged_asserts([&] {
    mark_objective(p, 13, 3, 1);
    mark_objective(p, 56, 1, 1);
  });
  EXPECT_NE(log.find("obj_index != invalid_id"), std::string::npos);
  EXPECT_NE(log.find("quest_id < num_quests"), std::string::npos);
}

// Completion inside the start chain also depends on the quests placed earlier in it. The
// objectives are stored in any case, so progress made out of order is not lost.
TEST_F(Quests, ChainQuestWaitsForTheQuestsBeforeIt) {
  unit *p = player(2, 0);
  quests_init(0);
  player_set_quest_state(p, 0, quest_state_finished);
  // An active quest 1 is enough to hold back quest 2, although quest 0 is already finished.
  player_set_quest_state(p, 1, quest_state_active);  // still open before quest 2
  mark_objective(p, 2, 1, 3);
  mark_objective(p, 2, 2, 3);
  EXPECT_EQ(state(p, 2), quest_state_hidden);
  EXPECT_EQ(player_get_quest_objectives(p, 2), 3);
  // A quest outside the chain completes at once.
  mark_objective(p, 40, 1, 3);
  mark_objective(p, 40, 2, 3);
  EXPECT_EQ(state(p, 40), quest_state_complete);
  // Once quest 1 is complete, the next mark of quest 2 completes it.
  player_set_quest_state(p, 1, quest_state_complete);
  // Quest 2 already has both bits (1 | 2 = 3), so quest_complete is called directly to run the
  // check again. Quest 1 only has to be complete for this, not finished.
  quest_complete(p, 2);
  EXPECT_EQ(state(p, 2), quest_state_complete);
}

TEST_F(Quests, LevelUpQuestMarkedEarlyCompletesWhenMadeActive) {
  unit *p = player(2, 0);
  quests_init(0);
  // The quests ahead of 3 in the chain are finished first, as an open one would hold back its
  // completion.
  for (int32_t q : {0, 1, 2}) player_set_quest_state(p, (uint32_t)q, quest_state_finished);
  // Stores the bit alone, without the completion check that mark_objective makes. quest_set_new
  // then leaves the quest new, and it is quest_set_active that notices the full objectives.
  player_set_quest_objective(p, 3, 1);  // marked before the quest was given
  quest_set_new(3, false);
  EXPECT_EQ(state(p, 3), quest_state_new);
  quest_set_active(3);
  EXPECT_EQ(state(p, 3), quest_state_complete);
}

TEST_F(Quests, RewardAndChain) {
  unit *p = player(2, 0);
  // Quest 12: reward 300, experience 50 and survival experience 20 (style 0); no next quest.
  player_set_quest_state(p, 12, quest_state_active);
  // Confirming a quest that is only active must be reported and change nothing: the state stays
  // active and no reward is made. The same call after the state is set to complete pays out and
  // moves the quest to finished.
  std::string log = logged_asserts([] { quest_complete_ok(12); });
  EXPECT_NE(log.find("qs == quest_state_complete"), std::string::npos);
  EXPECT_EQ(state(p, 12), quest_state_active);
  EXPECT_TRUE(rec.items_made.empty());
  player_set_quest_state(p, 12, quest_state_complete);
  quest_complete_ok(12);
  EXPECT_EQ(state(p, 12), quest_state_finished);
  EXPECT_EQ(rec.items_made, std::vector<int32_t>{300});
  EXPECT_EQ(rec.experience, 50);
  EXPECT_EQ(rec.survival_exp, 20);
  EXPECT_EQ(rec.quiet, std::vector<int32_t>{});
  EXPECT_EQ(rec.unlocks, std::vector<int32_t>{105});
  EXPECT_TRUE(rec.dropped.empty());
  // A full inventory: the reward lies at the player's feet; the next quest becomes new.
  rec.inventory_full = true;
  player_set_quest_state(p, 9, quest_state_complete);
  quest_complete_ok(9);
  EXPECT_EQ(rec.dropped.size(), 0u);  // quest 9 has no reward
  player_set_quest_state(p, 10, quest_state_complete);
  quest_complete_ok(10);
  // Has to stop the test on failure, because the next line reads the first dropped id. The reward
  // is still made when the inventory is full; only the place where it ends up differs.
  ASSERT_EQ(rec.dropped.size(), 1u);
  EXPECT_EQ(unit_from_id(rec.dropped[0])->unit_class, 480);  // quest 10 in style 0
  EXPECT_EQ(state(p, 11), quest_state_new);
}

TEST_F(Quests, NextQuestMarkedWhileHiddenCompletesWithoutBeingNew) {
  unit *p = player(2, 0);
  quests_init(0);  // chain 0 1 2 3 17 5 6 7 8 4 10 11 12
  // Both objectives of quest 11 are met long before its turn, which leaves it hidden with a full
  // mask of 3.
  mark_objective(p, 11, 1, 3);
  mark_objective(p, 11, 2, 3);
  EXPECT_EQ(state(p, 11), quest_state_hidden);  // quests before it in the chain are not done
  // Finishes every quest of the chain ahead of 10. Quest 10 itself is left at complete, the state
  // quest_complete_ok requires, so confirming it is what hands over to quest 11.
  for (int32_t q : {0, 1, 2, 3, 17, 5, 6, 7, 8, 4}) player_set_quest_state(p, (uint32_t)q, quest_state_finished);
  player_set_quest_state(p, 10, quest_state_complete);
  // Counted before the call, so refreshes logged during the set-up do not matter. An unchanged
  // count afterwards shows that quest 11 went from hidden to complete without passing through new.
  const auto refreshes = std::count(rec.log.begin(), rec.log.end(), "refresh");
  quest_complete_ok(10);
  EXPECT_EQ(state(p, 11), quest_state_complete);
  EXPECT_EQ(std::count(rec.log.begin(), rec.log.end(), "refresh"), refreshes);  // never new
}

TEST_F(Quests, Quest10RewardByStyle) {
  const int32_t expected[num_game_styles] = {480, 333, 333, 480, 577};
  for (int32_t style = 0; style < num_game_styles; style++) {
    SCOPED_TRACE("style " + std::to_string(style));
    TearDown();
    SetUp();
    // Called for its side effect: it sets the running game's style, on which the reward of quest
    // 10 depends. Styles 0 and 3 share item 480, and styles 1 and 2 share 333.
    player(2, style);
    EXPECT_EQ(quest_get_reward_item_class(10), expected[style]);
  }
}

TEST_F(Quests, AncientRewardsFollowTheClassRow) {
  player(6, 3);
  // The reward of quest 28 comes from the class table: for class 6 it is 700 + 6 = 706.
  EXPECT_EQ(quest_get_reward_item_class(28), fixture_ancient_base + 6);
  EXPECT_EQ(quest_get_reward_item_class(16), 756);
  EXPECT_EQ(quest_get_reward_item_class(5), 176);
}

TEST_F(Quests, MultiObjectiveCreditsEveryLocalPlayer) {
  unit *a = player(2, 0);
  unit *b = make_player(0, 0, 1, 120.5f);
  // Makes the first player current again after the second was made, so that the later check of the
  // current client has a known value to compare with.
  select(a);
  num_local_players = 2;
  mark_objective(a, 11, 1, 3);  // objective 1 of quest 11 is multi
  EXPECT_EQ(player_get_quest_objectives(a, 11), 1);
  EXPECT_EQ(player_get_quest_objectives(b, 11), 1);
  // Each completes on its own.
  mark_objective(b, 11, 2, 3);
  // Player b now holds 1 | 2 = 3 and completes. Objective 2 is not shared, so player a keeps only
  // bit 1 and stays hidden.
  EXPECT_EQ(state(b, 11), quest_state_complete);
  EXPECT_EQ(state(a, 11), quest_state_hidden);
  EXPECT_EQ(game_globals.client->player_id, a->id);  // the current client is restored
  // A plain objective credits only the player given.
  mark_objective(b, 14, 1, 3);
  EXPECT_EQ(player_get_quest_objectives(a, 14), 0);
}

// Making a new quest active unlocks groups, some silently and some announced. The announced ones
// can vary with style and class: quest 8 in style 0 announces 136 and 144 for class 1 but 138 and
// 142 for class 6.
TEST_F(Quests, StartActionsByQuestStyleAndClass) {
  struct row {
    int32_t quest, style, cls;
    std::vector<int32_t> quiet, announced;
  };
  const row rows[] = {
      {0, 0, 2, {0}, {135}},       {2, 0, 2, {1}, {40}},       {2, 1, 2, {1}, {41, 42}},   {5, 0, 2, {2}, {50}},
      {5, 1, 2, {2}, {51}},        {8, 0, 1, {3}, {136, 144}}, {8, 0, 6, {3}, {138, 142}}, {24, 0, 4, {0}, {160, 162}},
      {33, 3, 6, {0}, {141, 137}}, {35, 0, 2, {164}, {}},      {44, 0, 2, {187}, {}},
  };
  for (const row &r : rows) {
    SCOPED_TRACE("quest " + std::to_string(r.quest) + " style " + std::to_string(r.style) + " class " +
                 std::to_string(r.cls));
    TearDown();
    SetUp();
    unit *p = player(r.cls, r.style);
    // The quest has to be new first, because quest_set_active ignores one in the hidden state, as
    // the end of this test shows.
    player_set_quest_state(p, (uint32_t)r.quest, quest_state_new);
    quest_set_active(r.quest);
    EXPECT_EQ(state(p, r.quest), quest_state_active);
    EXPECT_EQ(rec.quiet, r.quiet);
    EXPECT_EQ(rec.unlocks, r.announced);
  }
  // A quest that is not new is left alone.
  TearDown();
  SetUp();
  unit *p = player(2, 0);
  quest_set_active(0);
  EXPECT_EQ(state(p, 0), quest_state_hidden);
}

// Two start actions that do more than unlock groups: quest 36 makes an item and shows a message,
// and quest 8 raises the count of corruption monster calls.
TEST_F(Quests, GiftsAndTheCorruptionQuest) {
  unit *p = player(2, 0);
  player_set_quest_state(p, 36, quest_state_new);
  quest_set_active(36);
  EXPECT_EQ(rec.items_made, std::vector<int32_t>{586});
  EXPECT_EQ(rec.messages, std::vector<int32_t>{3718});
  player_set_quest_state(p, 8, quest_state_new);
  quest_set_active(8);
  EXPECT_EQ(rec.corruption_monsters, 1);
}

TEST_F(Quests, SkipTutorialFinishesTheTutorialAndGivesTheFirstAncient) {
  unit *p = player(5, 0);
  player_set_quest_state(p, 46, quest_state_new);
  // Making quest 46 active does the whole skip at once: it finishes the listed quests, unlocks
  // their groups, makes quest 16 active and hands out an item.
  quest_set_active(46);
  // The list mixes quests from the chains of both style groups. Of the start quests that differ by
  // class it has 22 and 32, the two that belong to class 5.
  for (int32_t q : {1, 2, 3, 4, 34, 5, 6, 7, 8, 9, 10, 17, 26, 27, 28, 29, 30, 22, 32}) {
    EXPECT_EQ(state(p, q), quest_state_finished) << q;
    // 255 sets all eight objective bits, whatever number of objectives the quest really has.
    EXPECT_EQ(player_get_quest_objectives(p, (uint32_t)q), 255) << q;
  }
  EXPECT_EQ(state(p, 16), quest_state_active);
  // The order is part of the check, since the groups are recorded as they are announced.
  EXPECT_EQ(rec.unlocks, (std::vector<int32_t>{1, 40, 50, 2, 3, 177, 141, 142}));
  // Looks for item 700 + 5 = 705 in the whole unit table, so it does not matter where the item was
  // put.
  EXPECT_EQ(items_of_class(fixture_ancient_base + 5), 1);
  EXPECT_EQ(rec.corruption_monsters, 1);
}

// The quest credited for an item depends on who crafts it. Item 42 marks quest 2 in style 0 but
// quest 26 in style 3, and item 157 marks the crafter's own start quest: 24 for class 1 in style
// 0, 25 for class 3 in style 3.
TEST_F(Quests, CraftingMarksByClassAndSet) {
  struct row {
    int32_t cls, style, item;
    int32_t quest;
    // Compared with the whole objectives value, so a mark of another bit in the same quest fails
    // the row as well.
    uint8_t bits;
  };
  const row rows[] = {
      {2, 0, 42, 2, 1},   {2, 3, 42, 26, 1},  {2, 0, 45, 2, 2},   {1, 0, 157, 24, 2}, {3, 3, 157, 25, 2},
      {0, 0, 420, 21, 2}, {6, 4, 438, 33, 2}, {4, 0, 561, 24, 2}, {2, 0, 116, 8, 1},  {2, 0, 548, 8, 2},
      {2, 0, 585, 35, 1}, {2, 0, 632, 6, 1},  {2, 0, 207, 13, 1}, {2, 0, 838, 13, 1}, {2, 0, 75, 34, 2},
  };
  for (const row &r : rows) {
    SCOPED_TRACE("class " + std::to_string(r.cls) + " item " + std::to_string(r.item));
    TearDown();
    SetUp();
    unit *p = player(r.cls, r.style);
    quest_check_crafted(r.item);
    EXPECT_EQ(player_get_quest_objectives(p, (uint32_t)r.quest), r.bits);
  }
  TearDown();
  SetUp();
  unit *p = player(0, 0);
  // Class 0 crafting item 464 trips the check on the class. The loop below makes sure that no
  // quest at all was credited by that call.
  std::string log = logged_asserts([] { quest_check_crafted(464); });
  EXPECT_NE(log.find("cc == character_class_cleric"), std::string::npos);
  for (int32_t q = 0; q < num_quests; q++) EXPECT_EQ(player_get_quest_objectives(p, (uint32_t)q), 0) << q;
  quest_check_crafted(208);  // an even class of the rune range marks nothing
  EXPECT_EQ(player_get_quest_objectives(p, 13), 0);
}

TEST_F(Quests, PickupOfTheStartItemMarksTheClassQuest) {
  struct row {
    int32_t cls, style, quest, carried;
    uint8_t bits;
  };
  // The quest is the start quest of the class and style. Carrying 2 or 5 of item 85 marks its
  // first objective, while carrying 1 leaves it at 0.
  const row rows[] = {{0, 0, 21, 2, 1}, {7, 0, 0, 2, 1}, {5, 4, 32, 2, 1}, {6, 3, 33, 5, 1}, {2, 0, 0, 1, 0}};
  for (const row &r : rows) {
    SCOPED_TRACE("class " + std::to_string(r.cls) + " carried " + std::to_string(r.carried));
    TearDown();
    SetUp();
    unit *p = player(r.cls, r.style);
    // The wrapped inventory count answers from this map, so no real items are needed. It must be
    // filled before the pickup check asks for the count.
    rec.carried[85] = r.carried;
    quest_check_item_pickup(85);
    EXPECT_EQ(player_get_quest_objectives(p, (uint32_t)r.quest), r.bits);
  }
}

// A player has one waiting quest and one timer. Starting another timer therefore cannot just
// overwrite the waiting quest: that one is given first.
TEST_F(Quests, NextQuestTimerStartsOnlyForAHiddenQuest) {
  unit *p = player(2, 0);
  EXPECT_TRUE(set_next_quest_timer(p, 12));
  EXPECT_EQ(pcd(p)->quest_timer, 180);
  // A second timer makes the waiting quest new at once, with its sound.
  EXPECT_TRUE(set_next_quest_timer(p, 10));
  EXPECT_EQ(state(p, 12), quest_state_new);
  EXPECT_EQ(rec.sounds, std::vector<int32_t>{5});
  EXPECT_EQ(pcd(p)->next_quest, 10u);
  // Quest 12 became new through the call above, so it is no longer hidden and no timer may start
  // for it.
  EXPECT_FALSE(set_next_quest_timer(p, 12));
  // The pickup of item class 94 starts quest 12's timer once.
  player_set_quest_state(p, 12, quest_state_hidden);
  // Clears the timer left running for quest 10, so that the pickup starts with nothing waiting.
  pcd(p)->quest_timer = 0;
  quest_check_item_pickup(94);
  EXPECT_EQ(rec.quiet, std::vector<int32_t>{5});
  // With quest 12 new, the second pickup of the same item must do nothing: the silent unlock of
  // group 5 stays recorded once.
  quest_set_new(12, false);
  quest_check_item_pickup(94);
  EXPECT_EQ(rec.quiet, std::vector<int32_t>{5});
}

TEST_F(Quests, ZonesMarkTheirQuests) {
  unit *p = player(2, 0);
  // Visits the zones in order in the world the player starts in. Five quests get their first
  // objective, while quest 45 stays at 0 because it also depends on the world: zone 3 counts for
  // it only after the move to world 2 below.
  for (int32_t zone = 0; zone <= 6; zone++) quest_check_zone_reached(p, zone);
  for (int32_t q : {11, 14, 15, 23, 40}) EXPECT_EQ(player_get_quest_objectives(p, (uint32_t)q), 1) << q;
  EXPECT_EQ(player_get_quest_objectives(p, 45), 0);
  p->world_id = 2;
  quest_check_zone_reached(p, 3);
  EXPECT_EQ(player_get_quest_objectives(p, 45), 1);
}

TEST_F(Quests, ObjectiveTextsAndHotbarChecks) {
  unit *p = player(2, 0);
  EXPECT_EQ(quest_get_objective_text(12, 0), 5000);
  EXPECT_EQ(quest_get_objective_text(12, 1), 5002);
  // Index 3 of quest 12 and quest 56 are both out of range and must answer -1. The use of an
  // invalid item id is run here too, since it is reported, unlike the placing of one below.
  std::string log = logged_asserts([] {
    EXPECT_EQ(quest_get_objective_text(12, 3), -1);
    EXPECT_EQ(quest_get_objective_text(56, 0), -1);
    quest_check_instant_hotbar_use(invalid_id);
  });
  EXPECT_NE(log.find("item_id != invalid_id"), std::string::npos);
  quest_check_item_hotbar_place(invalid_id);  // ignored without a report
  unit *potion = unit_new(unit_type_item, 175, 0);
  unit *ancient = unit_new(unit_type_item, fixture_ancient_base + 2, 0);
  quest_check_item_hotbar_place(potion->id);
  quest_check_instant_hotbar_use(potion->id);
  // Placing the potion on the hotbar and using it mark one objective each, which together give 1 |
  // 2 = 3.
  EXPECT_EQ(player_get_quest_objectives(p, 4), 3);
  quest_check_instant_hotbar_use(ancient->id);
  EXPECT_EQ(player_get_quest_objectives(p, 17), 1);
}

// The automation hook's quest test: the k-th listed quest completes at step 300 + 60 k.
TEST_F(QuestWorld, TheQuestTestHookCompletesOneListedQuestEvery60Steps) {
  unit *p = player();
  current_app_mode = appmode_game;
  setenv("KVT_TEST_QUESTS", "5 7", 1);
  testing::internal::CaptureStderr();
  // Calls the hook for every step, as the game loop would. With k counted from 0, quest 5 falls at
  // step 300 and quest 7 at 360; running on to 500 passes 420, where a third quest would have
  // come.
  for (uint32_t s = 290; s <= 500; s++) app_watch_and_test_hooks(s);
  const std::string out = testing::internal::GetCapturedStderr();
  // The environment variable and the application mode outlive this test, so both are put back
  // before the checks, one of which can leave the function early.
  unsetenv("KVT_TEST_QUESTS");
  current_app_mode = appmode_init;
  EXPECT_GE(state(p, 5), 3);
  EXPECT_GE(state(p, 7), 3);
  // Position 0 means that the hook printed nothing before the first completion, so the steps from
  // 290 to 299 were silent.
  EXPECT_EQ(out.find("native: quest 5 completed; started quests now:"), 0u) << out;
  const size_t second = out.find("native: quest 7 completed; started quests now:");
  ASSERT_NE(second, std::string::npos) << out;
  EXPECT_EQ(out.find("native: quest ", second + 1), std::string::npos) << out;  // nothing after the list
  EXPECT_NE(out.find("\nnative:   inventory item classes:"), std::string::npos) << out;
}
