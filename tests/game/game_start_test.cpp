// The game start: its progress steps, the loads of one and two local players and their failures,
// and the loading screen's geometry.
#include "core/ec_random.h"
#include "game/g_loading.h"
#include "game_fixture.h"
#include "items/item_defs.h"
#include "ui/g_ui.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"

namespace {

struct GameStart : game_mode_test {
  void SetUp() override {
    game_mode_test::SetUp();
    for (int32_t p = 0; p < 4; p++) {
      load_character[p] = false;
      character_slot[p] = p;
    }
    for (bool &f : game_start_flags) f = false;
    game_globals.uses_shared_town = false;
    version_upgrade_flags = version_upgrade_flags_data{};
  }
  void TearDown() override {
    for (bool &f : load_character) f = false;
    game_mode_test::TearDown();
  }
};

TEST_F(GameStart, ANewCharacterStartsWithProgressInTenthsAndPlays) {
  game_init();
  EXPECT_EQ(record.progress, (std::vector<int32_t>{10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
  EXPECT_EQ(record.count("game_load_account"), 1);
  EXPECT_EQ(record.count("player_init"), 1);
  EXPECT_EQ(client[0].game_state, game_state_playing);
  EXPECT_TRUE(player_may_save[0]);
  EXPECT_FALSE(game_start_failed);
  const int32_t leaves = record.count("spawn_leaf");
  EXPECT_GE(leaves, 64);
  EXPECT_LE(leaves, 95);
}

TEST_F(GameStart, AFailedLoadOfTheSecondPlayerKeepsTheFirstPlayersGame) {
  num_local_players = 2;
  load_character[0] = load_character[1] = true;
  record.load_ok[0] = true;
  game_init();
  EXPECT_EQ(client[0].game_state, game_state_playing);
  EXPECT_TRUE(player_may_save[0]);
  EXPECT_FALSE(player_may_save[1]);
  EXPECT_FALSE(load_character[1]);
  EXPECT_EQ(client[1].game_state, game_state_none);
  EXPECT_FALSE(game_start_failed);  // the game mode is entered and the first player's game is kept
  EXPECT_EQ(record.count("set_app_mode"), 0);
}

// The menus leave each local player's town and, for a player made second, its lack of a world of
// its own in the client records; the game start's reset of the client table keeps them.
TEST_F(GameStart, TheClientTableKeepsTheTownAndTheNewWorldFlagTheMenusSet) {
  num_local_players = 2;
  client[0].account_town = 0;
  client[1].account_town = -1;
  client[1].new_world = true;
  client[1].game_state = game_state_menu_paused;
  game_init();
  EXPECT_EQ(client[0].account_town, 0);
  EXPECT_FALSE(client[0].new_world);
  EXPECT_EQ(client[1].account_town, -1);
  EXPECT_TRUE(client[1].new_world);
  EXPECT_EQ(client[1].game_state, game_state_playing);  // the rest is reset and set up anew
  EXPECT_EQ(record.count("player_init"), 2);
}

TEST_F(GameStart, AFailedLoadOfTheOnlyPlayerBuildsNoGameToPlayAndIsReported) {
  load_character[0] = true;
  game_init();
  EXPECT_FALSE(player_may_save[0]);
  EXPECT_FALSE(load_character[0]);
  EXPECT_EQ(record.count("player_init"), 1);  // it went on as for a new character
  EXPECT_TRUE(game_start_failed);             // the loading mode returns to the main menu
  EXPECT_EQ(record.count("set_app_mode"), 0);
}

TEST_F(GameStart, AFailedLoadOfTheOnlyPlayerFreesWhatItLeftBeforeTheNewWorld) {
  // A character file failing after a good world leaves the world's units; they are freed (the
  // flagged ones too) and the unit table made afresh before the new world is cleared and made.
  load_character[0] = true;
  game_init();
  EXPECT_EQ(record.only({"init_units", "game_load", "destroy_objects", "dungeon_clear_world", "player_init"}),
            (std::vector<std::string>{"init_units", "game_load", "destroy_objects", "init_units", "dungeon_clear_world",
                                      "player_init"}));
}

TEST_F(GameStart, ALoadFailingWhileANewWorldWasRequestedGoesOnToTheNewWorld) {
  load_character[0] = true;
  game_start_flags[1] = true;
  game_init();
  EXPECT_EQ(record.only({"game_load", "game_load_player(first)", "player_init"}),
            (std::vector<std::string>{"game_load", "game_load_player(first)"}));
  EXPECT_FALSE(load_character[0]);  // cleared only by the new world's failure
  EXPECT_TRUE(game_start_failed);
}

TEST_F(GameStart, TheLoadingBarIsEighteenVerticesOfFrameEmptyAndFilledParts) {
  const float saved_scale = ui_scale;
  ui_scale = 1.0f;
  loading_progress = 50;
  draw_loading_bar(1920, 1080);
  ASSERT_EQ(num_loading_bar_verts, 18);
  // Bar 1024 x 64 at (448, 952); filled up to 448 + 512.
  const loading_bar_vertex &frame_tl = loading_bar_verts[0], &frame_br = loading_bar_verts[2];
  EXPECT_EQ(frame_tl.x, 444.0f);
  EXPECT_EQ(frame_tl.y, 948.0f);
  EXPECT_EQ(frame_br.x, 1476.0f);
  EXPECT_EQ(frame_br.y, 1020.0f);
  EXPECT_EQ(frame_tl.colour, 0xFFFFFFFFu);
  EXPECT_EQ(loading_bar_verts[6].x, 960.0f);
  EXPECT_EQ(loading_bar_verts[6].colour, 0xFF000000u);
  EXPECT_EQ(loading_bar_verts[12].x, 448.0f);
  EXPECT_EQ(loading_bar_verts[14].x, 960.0f);
  EXPECT_EQ(loading_bar_verts[14].y, 1016.0f);
  EXPECT_EQ(loading_bar_verts[12].colour, 0xFF600000u);
  // A window narrower than 16:9 gets no side bars; a wider one does.
  draw_church(1440, 1080);
  EXPECT_EQ(num_title_vertices, 18);
  EXPECT_EQ(loading_title_vertices[0].x, -240.0f);
  draw_church(2560, 1080);
  EXPECT_EQ(num_title_vertices, 30);
  ui_scale = saved_scale;
}

}  // namespace
