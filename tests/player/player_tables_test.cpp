// The player's small tables, each case by case with its literal values: the marks and quests of
// the levels reached, the map kill points that call a map's boss by difficulty, the survival points
// a rebuilt tree gives back by rank and style, the level-up button's points and quest gate, and the
// pets' buff of the first expansion word.
#include <string>
#include <vector>

#include "player/g_player.h"
#include "player/g_player_create.h"
#include "player/g_player_experience.h"
#include "player/g_player_save.h"
#include "player/player_fixture.h"
#include "support/assert_log.h"
#include "ui/g_ui_level_up.h"
#include "units/g_buffdebuff.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"

using PlayerTables = PlayerWorld;

// A level reached marks its flag, and the next step marks objective 1 of its quest: levels 5, 10,
// 15 and 20 quests 16, 18, 19 and 20, levels 50 to 100 quests 47 to 52; level 4 has a mark but no
// quest; other levels neither.
TEST_F(PlayerTables, each_level_reached_marks_its_quest) {
  struct level_case {
    int32_t level;
    uint32_t flag;
    int32_t quest;  // -1: none
  };
  const level_case cases[] = {
      {4, experience_flag_level_4, -1},
      {5, experience_flag_level_5, 16},
      {10, experience_flag_level_10, 18},
      {15, experience_flag_level_15, 19},
      {20, experience_flag_level_20, 20},
      {50, experience_flag_level_50, 47},
      {60, experience_flag_level_60, 48},
      {70, experience_flag_level_70, 49},
      {80, experience_flag_level_80, 50},
      {90, experience_flag_level_90, 51},
      {100, experience_flag_level_100, 52},
      {6, 0, -1},
      {19, 0, -1},
      {21, 0, -1},
      {51, 0, -1},
  };
  for (const level_case &c : cases) {
    SCOPED_TRACE(c.level);
    clients_init();
    calls = player_calls{};
    unit *u = make_player(0, 0, c.level - 1);
    pcd(u)->experience = 0;
    pcd(u)->experience_flags = 0;
    player_gain_experience(u, 1000 * (c.level - 1));  // the fixture's level L needs 1000 L
    ASSERT_EQ(u->level, c.level);
    EXPECT_EQ(pcd(u)->experience_flags & ~experience_flag_level_up, c.flag);
    player_update_experience_flags(u);
    std::vector<std::string> objectives;
    for (const std::string &line : calls.log)
      if (line.rfind("objective", 0) == 0) objectives.push_back(line);
    if (c.quest < 0)
      EXPECT_TRUE(objectives.empty());
    else
      EXPECT_EQ(objectives, std::vector<std::string>{"objective " + std::to_string(c.quest) + ".1"});
  }
}

// The map's boss is called once the run's kill points reach 500 on difficulties 6, 7, 9 and 11 and
// 350 on every other one: one point short leaves the run waiting.
TEST_F(PlayerTables, the_map_boss_comes_at_its_difficultys_kill_points) {
  const struct {
    int32_t difficulty;
    uint32_t threshold;
  } cases[] = {{4, 350}, {5, 350}, {6, 500}, {7, 500}, {8, 350}, {9, 500}, {10, 350}, {11, 500}, {0, 350}, {12, 350}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.difficulty);
    clients_init();
    unit *u = make_player(0, 0, 30);
    game_globals.difficulty = c.difficulty;
    pcd(u)->map_status = 0;
    pcd(u)->map_kill_points = 0;
    player_add_map_mkp(c.threshold - 1);
    EXPECT_EQ(pcd(u)->map_status, 0u);
    logged_asserts([] { player_add_map_mkp(1); });  // the fixture's world has no boss to spawn
    EXPECT_EQ(pcd(u)->map_status, 1u);
  }
  game_globals.difficulty = 0;
}

// A tree of another version gives back the rank less one in survival points, at most 89, in the
// styles with a tree; styles 3 and 4 keep their points.
TEST_F(PlayerTables, a_rebuilt_survival_tree_gives_back_its_rank_less_one_up_to_89) {
  const struct {
    int32_t style, rank, points;
  } cases[] = {{0, 1, 0},    {0, 2, 1},   {0, 50, 49}, {0, 89, 88}, {0, 90, 89}, {0, 91, 89},
               {0, 200, 89}, {1, 91, 89}, {2, 40, 39}, {3, 50, 7},  {4, 50, 7}};
  for (const auto &c : cases) {
    SCOPED_TRACE(::testing::Message() << "style " << c.style << " rank " << c.rank);
    clients_init();
    unit *u = make_player(0, c.style);
    game_style = c.style;
    pcd(u)->survival_tree_version = 21;
    pcd(u)->survival_rank = c.rank;
    pcd(u)->survival_points = 7;
    logged_asserts([] { player_check_both_level_up_activate(); });
    EXPECT_EQ(pcd(u)->survival_points, c.points);
    EXPECT_EQ(pcd(u)->survival_tree_version, c.style <= 2 ? 22 : 21);
  }
  game_style = 0;
}

// The level-up button comes at game start with one leveling point or more while the leveling quest
// (27 in styles 3 and 4, 3 otherwise) is not hidden.
TEST_F(PlayerTables, the_level_up_button_comes_with_a_point_and_the_leveling_quest_shown) {
  const struct {
    int32_t style, points;
    uint32_t shown_quest;  // the quest not hidden
    bool button;
  } cases[] = {{0, 1, 3, true}, {0, 0, 3, false}, {0, -1, 3, false}, {0, 5, 27, false},
               {2, 1, 3, true}, {3, 1, 27, true}, {3, 1, 3, false},  {4, 2, 27, true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(::testing::Message() << "style " << c.style << " points " << c.points << " quest " << c.shown_quest);
    clients_init();
    level_up_image_init();
    unit *u = make_player(0, c.style);
    game_style = c.style;
    pcd_data *p = pcd(u);
    p->survival_tree_version = 22;
    for (uint8_t &q : p->quest_states) q = quest_state_hidden;
    p->quest_states[c.shown_quest] = quest_state_active;
    p->leveling_points = c.points;
    logged_asserts([] { player_check_both_level_up_activate(); });
    EXPECT_EQ(level_up_popup_mode() == level_up_mode_button, c.button);
  }
  level_up_image_init();
  game_style = 0;
}

// Bit 3 of the player's first expansion word gives each of its monster pets buff 176; without it
// the pets lose it. Empty slots are passed over.
TEST_F(PlayerTables, the_pets_buff_follows_bit_3_of_the_first_expansion_word) {
  unit *u = make_player(0, 0, 30);
  pcd_data *p = pcd(u);
  for (uint32_t &id : p->monster_pet_ids) id = invalid_id;
  unit *a = unit_new(unit_type_monster, 1, world_main), *b = unit_new(unit_type_monster, 1, world_main);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  p->monster_pet_ids[0] = a->id;
  p->monster_pet_ids[5] = b->id;
  const auto has = [](unit *pet) { return unit_find_buffdebuff_type(pet, 176) != invalid_id; };
  for (const uint32_t word : {0x8u, 0xFFu, 0x7u, 0xF7u, 0x8u, 0u}) {
    SCOPED_TRACE(word);
    u->stats.expansion_stats[0] = (int32_t)word;
    logged_asserts([&] { player_update_pet_stats(u); });
    EXPECT_EQ(has(a), (word & 0x8) != 0);
    EXPECT_EQ(has(b), (word & 0x8) != 0);
  }
  // Given twice, the buff is there once.
  u->stats.expansion_stats[0] = 0x8;
  logged_asserts([&] {
    player_update_pet_stats(u);
    player_update_pet_stats(u);
  });
  EXPECT_EQ(unit_find_buffdebuff_stack_size(a, 176), 1);
}
