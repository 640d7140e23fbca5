// The automation hook's watch and test hooks in a running game: the town watch lines, NPCs spawned
// beside the player, the blueprint's spawn codes, the season switch; and that none acts outside
// the game mode or on a step other than its own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/app_test_hooks.h"
#include "core/gdi_main.h"
#include "environment/environment_defs.h"
#include "environment/g_environment.h"
#include "environment/g_objects.h"
#include "monsters/g_npcs.h"
#include "monsters/monster_fixture.h"
#include "world/g_dungeon_create.h"

namespace {

const char *const hook_variables[] = {"KVT_WATCH_TOWN",      "KVT_TEST_BLUEPRINT", "KVT_TEST_SEASON",
                                      "KVT_TEST_DROP",       "KVT_TEST_NPCS",      "KVT_TEST_ANCIENT",
                                      "KVT_TEST_HOOKS_STEP", "KVT_TEST_OBJECTS"};

struct TestHooks : MonsterWorld {
  void SetUp() override {
    MonsterWorld::SetUp();
    for (const char *name : hook_variables) unsetenv(name);
    npcs_image_init();
    app_test_hooks_reset();
    invaders_left = 0;
    current_app_mode = appmode_game;
  }
  void TearDown() override {
    for (const char *name : hook_variables) unsetenv(name);
    current_app_mode = appmode_init;
    npcs_free();
    MonsterWorld::TearDown();
  }
  static std::string run(uint32_t step) {
    testing::internal::CaptureStderr();
    app_watch_and_test_hooks(step);
    app_test_ancient(step);
    return testing::internal::GetCapturedStderr();
  }
};

TEST_F(TestHooks, the_hooks_start_step_can_be_moved_and_a_bad_value_keeps_300) {
  make_player(2, 0, 1, 100.5f);
  setenv("KVT_TEST_NPCS", "2", 1);
  const struct {
    const char *value;
    uint32_t start;
  } cases[] = {{"900", 900}, {"1", 1}, {"0", 300}, {"-5", 300}, {"12x", 300}, {"", 300}, {"99999999", 300}};
  for (const auto &c : cases) {
    npcs_free();
    npcs_image_init();
    setenv("KVT_TEST_HOOKS_STEP", c.value, 1);
    if (c.start > 1) run(c.start - 1);
    EXPECT_EQ(num_npcs, 0) << c.value;
    run(c.start);
    EXPECT_EQ(num_npcs, 1) << c.value;
  }
}

TEST_F(TestHooks, npcs_are_spawned_three_tiles_apart_from_twelve_left_of_the_player_at_step_300) {
  make_player(2, 0, 1, 100.5f);
  setenv("KVT_TEST_NPCS", "2 99 14 x 5", 1);  // 99 names no class: skipped but counted
  run(299);
  EXPECT_EQ(num_npcs, 0);
  run(300);
  ASSERT_EQ(num_npcs, 2);
  // The newest is at the head: class 14 at the third place.
  EXPECT_EQ(npc_list->unit_class, 14);
  EXPECT_FLOAT_EQ(npc_list->position.x, 100.5f - 12.0f + 6.0f);
  EXPECT_EQ(npc_list->type_next->unit_class, 2);
  EXPECT_FLOAT_EQ(npc_list->type_next->position.x, 100.5f - 12.0f);
  current_app_mode = appmode_main_menu;
  npcs_free();
  run(300);
  EXPECT_EQ(num_npcs, 0);  // only while a game runs
}

// The objects of KVT_TEST_OBJECTS (an altar, a refrigerator) stand where KVT_TEST_NPCS puts NPCs.
TEST_F(TestHooks, objects_stand_three_tiles_apart_from_twelve_left_of_the_player_at_step_300) {
  make_player(2, 0, 1, 100.5f);
  static object_definition_data rows[200];  // plain rows: the hook only places them
  object_definitions = rows;
  num_object_definitions = 200;
  objects_image_init();
  setenv("KVT_TEST_OBJECTS", "86 99999 127 x 5", 1);  // 99999 names no class: skipped but counted
  auto objects_at = [](int32_t object_class) {
    std::string at;
    for (int32_t i = 0; i < max_units; i++)
      if (unit_slot_is_live(i) && unit_hash_table[i].unit_type == unit_type_object &&
          unit_hash_table[i].unit_class == object_class)
        at += std::to_string((int)unit_hash_table[i].position.x) + " ";
    return at;
  };
  run(299);
  EXPECT_EQ(objects_at(86), "");
  run(300);
  EXPECT_EQ(objects_at(86), "88 ");
  EXPECT_EQ(objects_at(127), "94 ");
  object_definitions = nullptr;
  num_object_definitions = 0;
}

// An object given "@dx" stands dx tiles from the player (offsets past 12 tiles or not numbers are
// left out), and an object or NPC whose place lies in solid ground stands on the ground's top.
TEST_F(TestHooks, objects_take_their_offsets_and_units_rise_out_of_solid_ground) {
  make_player(2, 0, 1, 100.5f);
  static object_definition_data rows[200];
  object_definitions = rows;
  num_object_definitions = 200;
  objects_image_init();
  // A wall two tiles high at column 97 and one tile high at column 103, on the player's row.
  const int32_t walls[][2] = {{97, 99}, {97, 98}, {103, 99}};
  for (const auto &w : walls) world_list[world_main].dungeon[w[1]][w[0]].flags |= dbits_collide;
  setenv("KVT_TEST_OBJECTS", "86@-2.5 127@3 5@13 28 5@x 6", 1);  // 28 takes the fourth place: x 97.5
  setenv("KVT_TEST_NPCS", "99 99 99 14", 1);                     // the fourth place too
  run(300);
  std::string objects = " ";
  for (int32_t i = 0; i < max_units; i++) {
    const unit &u = unit_hash_table[i];
    if (!unit_slot_is_live(i) || u.unit_type != unit_type_object) continue;
    char at[64];
    snprintf(at, sizeof at, "%d:%.2f,%.4f ", u.unit_class, (double)u.position.x, (double)u.position.y);
    objects += at;
  }
  EXPECT_NE(objects.find(" 86:98.00,99.9999 "), std::string::npos) << objects;
  EXPECT_NE(objects.find(" 127:103.50,98.9999 "), std::string::npos) << objects;
  EXPECT_NE(objects.find(" 28:97.50,97.9999 "), std::string::npos) << objects;
  EXPECT_EQ(objects.find(" 5:"), std::string::npos) << objects;
  EXPECT_EQ(objects.find(" 6:"), std::string::npos) << objects;  // the bad offset ends the list
  ASSERT_EQ(num_npcs, 1);
  EXPECT_FLOAT_EQ(npc_list->position.x, 97.5f);
  EXPECT_NEAR(npc_list->position.y, 98.0f, 0.001f);
  for (const auto &w : walls) world_list[world_main].dungeon[w[1]][w[0]].flags &= ~dbits_collide;
  object_definitions = nullptr;
  num_object_definitions = 0;
}

TEST_F(TestHooks, the_town_watch_prints_every_120_steps_with_the_player_and_each_npc) {
  setenv("KVT_WATCH_TOWN", "1", 1);
  ASSERT_NE(make_player(2, 0, 1, 100.5f), nullptr);
  const vector2d at{90.5f, fixture_ground_y};
  npc_spawn(world_main, &at, 15);
  current_hour = 7;
  invaders_left = 2;
  EXPECT_EQ(run(121), "");
  const std::string out = run(240);
  const std::string head =
      "native: town frame 240: invaders left 2, hour 7, chance 0 hour 0 happening 0 ok 0, "
      "player at 100,100 world 0\n";
  EXPECT_EQ(out.substr(0, head.size()), head) << out;
  EXPECT_NE(out.find("native:   npc class 15 flags "), std::string::npos) << out;
  EXPECT_NE(out.find("native:   units by type: 0:1 5:1 | monsters flagged invader 0\n"), std::string::npos) << out;
}

TEST_F(TestHooks, a_blueprint_lists_its_spawn_codes_and_bad_types_do_nothing) {
  make_player(2, 0, 1, 100.5f);
  setenv("KVT_TEST_BLUEPRINT", "99", 1);
  EXPECT_EQ(run(300), "");
  setenv("KVT_TEST_BLUEPRINT", "0", 1);
  const std::string out = run(300);
  EXPECT_NE(out.find("native:   spawn code "), std::string::npos) << out;
  EXPECT_NE(out.find("native: blueprint type 0 has "), std::string::npos) << out;
  EXPECT_NE(out.find(" spawn codes; spawning at the player\n"), std::string::npos) << out;
}

TEST_F(TestHooks, the_season_switch_happens_at_step_600_and_ignores_an_unknown_season) {
  current_season = 0;
  setenv("KVT_TEST_SEASON", "7", 1);
  run(600);
  EXPECT_EQ(current_season, 0);
  setenv("KVT_TEST_SEASON", "2", 1);
  run(599);
  EXPECT_EQ(current_season, 0);
  run(600);
  EXPECT_EQ(current_season, 2);
  current_season = 0;
}

TEST_F(TestHooks, the_drop_test_runs_at_300_and_660_only_for_monsters_that_give_the_player_experience) {
  make_player(2, 0, 40, 100.5f);
  make(fixture_plain_class, 60.5f, 10);  // 30 levels below the player: no experience, no drop run
  setenv("KVT_TEST_DROP", "1", 1);
  current_season = 0;
  EXPECT_EQ(run(301), "");
  const std::string line = "native: season 0, drop run for 0 monsters: pumpkins 0 -> 0, snowflakes 0 -> 0\n";
  EXPECT_EQ(run(300), line);
  EXPECT_EQ(run(660), line);
}

TEST_F(TestHooks, the_ancient_test_reports_an_empty_slot_and_the_counts_afterwards) {
  make_player(2, 0, 1, 100.5f);
  setenv("KVT_TEST_ANCIENT", "1", 1);
  EXPECT_EQ(run(300), "native: ancient slot 0: item class -1 (empty)\n");
  make(fixture_plain_class);  // one more monster while the slot runs
  run(301);
  const std::string out = run(449);
  EXPECT_EQ(out,
            "native:   afterwards (most at one time, before -> after): missiles 0 -> 0, monsters 0 -> 1, items 0 -> "
            "0, objects 0 -> 0, type 6: 0 -> 0, type 7: 0 -> 0\n");
  EXPECT_EQ(run(1200), "");  // six slots only
}

}  // namespace
