// The per-frame automation hook, the stuck guard and the local co-op key.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "app/app_frame.h"
#include "app/app_test_hooks.h"
#include "app/mod_local_coop.h"
#include "core/ec_controller.h"
#include "core/ec_splash.h"
#include "core/gdi_main.h"
#include "gfx/vro_present.h"
#include "menus/g_multi_select.h"
#include "native_local.h"
#include "native_lockstep.h"
#include "native_services.h"
#include "net_fixture.h"
#include "port/vro_gl_backend.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"
#include "units/g_missiles.h"
#include "world/g_rlg.h"

namespace {

std::vector<unsigned> keys_seen;
void record_key(unsigned key) { keys_seen.push_back(key); }

struct Hook : testing::Test {
  void SetUp() override {
    for (const char *name : {"KVT_TEST_KEYS", "KVT_TEST_MODE", "KVT_CHECKSUM", "KVT_SCRIPT", "KVT_FRAMES", "KVT_NET_FD",
                             "KVT_AUTOHOST_NAME", "KVT_TEST_PAD", "KVT_SCREENSHOT_STEPS"})
      unsetenv(name);
    app_frame_reset();
    game_clock_reset(SDL_GetTicks() - 1000u);  // a step is due: in the game the hook acts
    keys_seen.clear();
    saved = app_mode_table[appmode_news];
    app_mode_table[appmode_news] = {};
    app_mode_table[appmode_news].key_down = record_key;
    next_app_mode = -1;
  }
  void TearDown() override {
    app_mode_table[appmode_news] = saved;
    app_frame_reset();
    current_app_mode = appmode_init;
    next_app_mode = -1;
  }
  // Runs the hook for steps from..to in the given mode.
  static void steps(uint32_t from, uint32_t to, int mode) {
    for (uint32_t s = from; s <= to; s++) {
      game_tick_count = s;
      current_app_mode = mode;
      KVT_native_frame(0);
    }
  }
  app_mode_data saved;
};

TEST_F(Hook, WithoutVariablesItPrintsOnlyProgressLines) {
  testing::internal::CaptureStderr();
  steps(0, 61, appmode_splash);
  game_tick_count = 61;
  KVT_native_frame(0);  // the same step again: nothing
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "native: main loop reached\nnative: frame 0, app mode 1\nnative: frame 30, app mode 1\n"
            "native: frame 60, app mode 1\n");
}

// The game's test hooks change the game: they act in a frame whose step comes next, so that a
// frame drawn between the change and the step (on a fast machine, not on a slow one) cannot make
// two machines play differently.
TEST_F(Hook, InTheGameItWaitsForAFrameWhoseStepIsDue) {
  const bool was_active = app_is_active;
  testing::internal::CaptureStderr();
  game_tick_count = 30;
  current_app_mode = appmode_game;
  app_is_active = false;  // no step is granted while the window is in the background
  KVT_native_frame(0);
  KVT_native_frame(0);
  const std::string waiting = testing::internal::GetCapturedStderr();
  testing::internal::CaptureStderr();
  app_is_active = true;
  KVT_native_frame(0);
  KVT_native_frame(0);  // once per step
  const std::string acted = testing::internal::GetCapturedStderr();
  app_is_active = was_active;
  EXPECT_EQ(waiting, "");
  EXPECT_EQ(acted, "native: frame 30, app mode 11\n");
}

TEST_F(Hook, TestKeysRunFromTheTitleFrameWithTheirWaits) {
  setenv("KVT_TEST_KEYS", "E  30 X T:ab", 1);
  testing::internal::CaptureStderr();
  steps(40, 40, appmode_main_menu);  // title frame: max(40 + 10, 100) = 100
  steps(41, 200, appmode_news);
  std::string err = testing::internal::GetCapturedStderr();
  // E at 100, the wait token at 108, X at 138, the text at 146: key down 'a', 'b'.
  EXPECT_EQ(keys_seen, (std::vector<unsigned>{13, 27, 'a', 'b'}));
  EXPECT_NE(err.find("native: test keys - 30 X T:ab (app mode 3)\n"), std::string::npos) << err;
  EXPECT_NE(err.find("native: test keys - T:ab (app mode 3)\n"), std::string::npos) << err;
  EXPECT_NE(err.find("native: test keys -  (app mode 3)\n"), std::string::npos) << err;
}

TEST_F(Hook, TestKeysTimingFollowsTheTitleFrame) {
  setenv("KVT_TEST_KEYS", "E 30 E", 1);
  std::vector<uint32_t> at;
  app_mode_table[appmode_news].key_down = [](unsigned) { keys_seen.push_back(game_tick_count); };
  steps(120, 120, appmode_main_menu);  // title frame 130
  steps(121, 300, appmode_news);
  EXPECT_EQ(keys_seen, (std::vector<unsigned>{130, 168}));
}

TEST_F(Hook, TestKeysHoldAKeyFromItsPressToItsRelease) {
  setenv("KVT_TEST_KEYS", "K100 30 k100", 1);
  static std::vector<std::pair<char, uint32_t>> seen;
  seen.clear();
  app_mode_table[appmode_news].key_down = [](unsigned key) { seen.push_back({'d', key * 1000 + game_tick_count}); };
  app_mode_table[appmode_news].key_up = [](unsigned key) { seen.push_back({'u', key * 1000 + game_tick_count}); };
  steps(120, 120, appmode_main_menu);  // title frame 130
  steps(121, 300, appmode_news);
  EXPECT_EQ(seen, (std::vector<std::pair<char, uint32_t>>{{'d', 100130}, {'u', 100168}}));
}

TEST(TestPad, TokensOfThePadScript) {
  struct {
    const char *text;
    bool ok;
    int32_t kind, index, value;
  } cases[] = {
      {"30", true, app_test_pad_wait, 0, 30},
      {"0", true, app_test_pad_wait, 0, 0},
      {"99999999999999999999", true, app_test_pad_wait, 0, INT32_MAX},
      {"leftx=-32768", true, app_test_pad_axis, SDL_CONTROLLER_AXIS_LEFTX, -32768},
      {"righty=20000", true, app_test_pad_axis, SDL_CONTROLLER_AXIS_RIGHTY, 20000},
      {"righttrigger=99999", true, app_test_pad_axis, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767},
      {"lefty=-99999999999999999999", true, app_test_pad_axis, SDL_CONTROLLER_AXIS_LEFTY, -32768},
      {"a=1", true, app_test_pad_button, SDL_CONTROLLER_BUTTON_A, 1},
      {"dpright=7", true, app_test_pad_button, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 1},
      {"start=0", true, app_test_pad_button, SDL_CONTROLLER_BUTTON_START, 0},
      // Not tokens: junk, a name SDL only takes by its prefix, a button the game does not know,
      // no value, a value with a tail, a token longer than any name.
      {"30x", false, 0, 0, 0},
      {"left=5", false, 0, 0, 0},
      {"misc1=1", false, 0, 0, 0},
      {"leftx=", false, 0, 0, 0},
      {"leftx", false, 0, 0, 0},
      {"a=1b", false, 0, 0, 0},
      {"=1", false, 0, 0, 0},
      {"rightshoulder=00000000000000000000000000000000001", false, 0, 0, 0},
      {"", false, 0, 0, 0},
  };
  for (const auto &c : cases) {
    app_test_pad_token t{7, 7, 7};
    EXPECT_EQ(app_test_pad_parse(c.text, strlen(c.text), &t), c.ok) << c.text;
    EXPECT_EQ(t.kind, c.kind) << c.text;
    EXPECT_EQ(t.index, c.index) << c.text;
    EXPECT_EQ(t.value, c.value) << c.text;
  }
  // Only the n characters given are read: the rest of the script is not part of the token.
  app_test_pad_token t{};
  EXPECT_TRUE(app_test_pad_parse("b=1 30", 3, &t));
  EXPECT_EQ(t.index, SDL_CONTROLLER_BUTTON_B);
}

// The pad is attached at the first step; its script runs from the first step of the game mode,
// and each move reaches the game mode's controller handlers before the next step.
TEST_F(Hook, ThePadScriptMovesAVirtualControllerFromTheFirstStepOfTheGameMode) {
  ASSERT_EQ(SDL_Init(SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS), 0) << SDL_GetError();
  setenv("KVT_TEST_PAD", "leftx=-32767 5 a=1 bogus 3 leftx=0 a=0", 1);
  static std::vector<std::string> seen;
  seen.clear();
  const app_mode_data saved_game = app_mode_table[appmode_game];
  app_mode_table[appmode_game] = {};
  app_mode_table[appmode_game].controller_axis = [](int axis, int value) {
    seen.push_back(std::to_string(game_tick_count) + " axis " + std::to_string(axis) + "=" + std::to_string(value));
  };
  app_mode_table[appmode_game].controller_button = [](bool down, int button) {
    seen.push_back(std::to_string(game_tick_count) + " button " + std::to_string(button) + (down ? " down" : " up"));
  };
  testing::internal::CaptureStderr();
  steps(1, 1, appmode_main_menu);
  // The main loop opens the pad SDL announces.
  SDL_Event event;
  while (SDL_PollEvent(&event)) app_event_dispatch(&event);
  EXPECT_NE(main_gamepad, nullptr);
  steps(2, 9, appmode_main_menu);
  steps(10, 30, appmode_game);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(seen, (std::vector<std::string>{"10 axis 0=-32767", "15 button 0 down", "18 axis 0=0", "18 button 0 up"}));
  EXPECT_NE(err.find("native: test pad attached\n"), std::string::npos) << err;
  EXPECT_NE(err.find("native: test pad - step 15: not a token: bogus\n"), std::string::npos) << err;
  app_mode_table[appmode_game] = saved_game;
  app_frame_reset();  // detaches the pad
  while (SDL_PollEvent(&event)) app_event_dispatch(&event);
  EXPECT_EQ(main_gamepad, nullptr);
  SDL_Quit();
}

TEST_F(Hook, TheScreenshotPlanAsksForEachNamedPictureAtItsStep) {
  setenv("KVT_SCREENSHOT_STEPS", " 12:menu 15:../x 15:a/b 18 x:y 20:Host-form 7:early  ", 1);
  vro_present_reset_counts();
  std::vector<std::pair<uint32_t, std::string>> asked;
  testing::internal::CaptureStderr();
  for (uint32_t s = 5; s <= 25; s++) {
    steps(s, s, appmode_news);  // in any mode, before the title frame too
    if (vro_gl_present.screenshot_wanted) asked.push_back({s, vro_gl_present.screenshot_name});
    vro_present_reset_counts();
  }
  const std::string err = testing::internal::GetCapturedStderr();
  unsetenv("KVT_SCREENSHOT_STEPS");
  EXPECT_EQ(asked, (std::vector<std::pair<uint32_t, std::string>>{{7, "early"}, {12, "menu"}, {20, "Host-form"}}));
  for (const char *left_out : {"\"15:../x\"", "\"15:a/b\"", "\"18\"", "\"x:y\""})
    EXPECT_NE(err.find(std::string("native: screenshot step ") + left_out + " left out"), std::string::npos) << err;
  EXPECT_NE(err.find("native: screenshot menu at step 12 (app mode 3)\n"), std::string::npos) << err;
}

TEST_F(Hook, AScreenshotTokenAsksForItsPictureWhereTheKeysHaveGot) {
  setenv("KVT_TEST_KEYS", ("S:trade 20 S:../up S: S:" + std::string(65, 'a') + " S:Map-2").c_str(), 1);
  vro_present_reset_counts();
  std::vector<std::pair<uint32_t, std::string>> asked;
  testing::internal::CaptureStderr();
  steps(40, 40, appmode_main_menu);  // title frame 100
  for (uint32_t s = 41; s <= 200; s++) {
    steps(s, s, appmode_news);
    if (vro_gl_present.screenshot_wanted) asked.push_back({s, vro_gl_present.screenshot_name});
    vro_present_reset_counts();
  }
  const std::string err = testing::internal::GetCapturedStderr();
  // S:trade at 100, the wait at 108, the three refused at 128, 136 and 144, S:Map-2 at 152.
  EXPECT_EQ(asked, (std::vector<std::pair<uint32_t, std::string>>{{100, "trade"}, {152, "Map-2"}}));
  for (const std::string &left_out :
       std::vector<std::string>{"\"S:../up\"", "\"S:\"", "\"S:" + std::string(65, 'a') + "\""})
    EXPECT_NE(err.find("native: screenshot token " + left_out + " left out"), std::string::npos) << err;
}

TEST_F(Hook, TestModeMakesAModePendingAtTheTitleFrame) {
  struct {
    const char *value;
    int pending;
  } cases[] = {{"11", 11}, {"16", 16}, {"17", -1}, {"-3", -1}, {"9999999", -1}};
  for (const auto &c : cases) {
    app_frame_reset();
    setenv("KVT_AUTOHOST_NAME", "x", 1);  // quick start: the title frame is the step + 2
    setenv("KVT_TEST_MODE", c.value, 1);
    next_app_mode = -1;
    steps(500, 501, appmode_main_menu);
    EXPECT_EQ(next_app_mode, -1) << c.value;
    steps(502, 502, appmode_main_menu);
    EXPECT_EQ(next_app_mode, c.pending) << c.value;
  }
}

// A session that runs in place (begun from the network menu, no restart) starts as quickly as a
// restarted one: the title frame is the main-menu step + 2.
TEST_F(Hook, ASessionInPlaceIsAQuickStart) {
  const native_input_state saved_input = native_input;
  const bool saved_in_place = native_lockstep.in_place;
  native_input.mode = input_mode_lockstep;
  native_lockstep.in_place = true;
  setenv("KVT_TEST_MODE", "11", 1);
  steps(500, 501, appmode_main_menu);
  EXPECT_EQ(next_app_mode, -1);
  steps(502, 502, appmode_main_menu);
  EXPECT_EQ(next_app_mode, 11);
  native_lockstep.in_place = saved_in_place;
  native_input = saved_input;
  unsetenv("KVT_TEST_MODE");
}

TEST_F(Hook, TheCoopScriptPicksEachPlayersSlotInTurn) {
  setenv("KVT_SCRIPT", "coop", 1);
  setenv("KVT_AUTOHOST_NAME", "game", 1);  // quick start
  setenv("KVT_SLOT2", "5", 1);
  unsetenv("KVT_SLOT");
  game_globals.menu_player_count = 1;
  // The main menu was never entered here, so its exit (run by the set-up's start) has nothing to free.
  const app_mode_data saved_menu = app_mode_table[appmode_main_menu];
  app_mode_table[appmode_main_menu].exit = nullptr;
  testing::internal::CaptureStderr();
  steps(200, 202, appmode_main_menu);  // title frame 202
  steps(203, 209, appmode_char_select);
  game_globals.menu_player_count = 2;  // the selection hands over to player 2
  steps(210, 220, appmode_char_select);
  // The selection's click sound finds no sound definitions here: its assertion line is not the
  // script's.
  std::istringstream captured(testing::internal::GetCapturedStderr());
  std::string err, line;
  while (std::getline(captured, line))
    if (line.rfind("native: ASSERT(", 0) != 0) err += line + "\n";
  // Player 1 at 208 (the first multiple of 4 more than 3 steps after 202), player 2 at 212.
  EXPECT_EQ(err,
            "native: script - local multiplayer, two players\n"
            "native: script - player 1 picks the character in slot 3\n"
            "native: frame 210, app mode 6\n"
            "native: script - player 2 picks the character in slot 5\n")
      << err;
  EXPECT_EQ(multi_select_input_p1, 1);
  EXPECT_EQ(multi_select_input_p2, 2);
  app_mode_table[appmode_main_menu] = saved_menu;
  unsetenv("KVT_SLOT2");
  game_globals.menu_player_count = 0;
}

TEST_F(Hook, AnAutomaticHostShortensTheSplash) {
  struct {
    bool autohost;
    int state, fade;
    int state_after, fade_after;
  } cases[] = {
      {true, splash_state_fade_in, 10, splash_state_fade_in, 96},
      {true, splash_state_fade_in, 98, splash_state_fade_in, 98},
      {true, splash_state_sound, 100, splash_state_fade_out, 5},
      {true, splash_state_load, 100, splash_state_load, 100},
      {false, splash_state_fade_in, 10, splash_state_fade_in, 10},
      {false, splash_state_sound, 100, splash_state_sound, 100},
  };
  uint32_t s = 1;
  for (const auto &c : cases) {
    if (c.autohost)
      setenv("KVT_AUTOHOST_NAME", "game", 1);
    else
      unsetenv("KVT_AUTOHOST_NAME");
    splash_state = c.state;
    splash_fade = c.fade;
    steps(s, s, appmode_splash);
    s++;
    EXPECT_EQ(splash_state, c.state_after);
    EXPECT_EQ(splash_fade, c.fade_after);
  }
  splash_state = splash_state_fade_in;
  splash_fade = 0;
}

TEST_F(Hook, TheChecksumFileHasOneLinePerGameStepAndANewNamePerRestart) {
  std::string name = temp_name("checksum");
  setenv("KVT_CHECKSUM", name.c_str(), 1);
  fixture_units();
  KVT_native_set_seed(3);
  steps(10, 12, appmode_main_menu);  // no lines outside the game mode
  steps(13, 15, appmode_game);
  KVT_native_script_restart();
  steps(20, 21, appmode_game);
  KVT_native_script_restart();
  steps(30, 30, appmode_game);
  app_frame_reset();
  auto lines = [](const std::string &file) {
    std::ifstream in(file);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) out.push_back(line.substr(0, line.find(" rand")));
    return out;
  };
  EXPECT_EQ(lines(name), (std::vector<std::string>{"0", "1", "2"}));
  EXPECT_EQ(lines(name + ".s1"), (std::vector<std::string>{"0", "1"}));
  EXPECT_EQ(lines(name + ".s2"), (std::vector<std::string>{"0"}));
  std::ifstream in(name);
  std::string first;
  std::getline(in, first);
  EXPECT_EQ(first.rfind("0 rand 00000003 units 3 hash ", 0), 0u) << first;
  for (const char *suffix : {"", ".s1", ".s2"}) unlink((name + suffix).c_str());
}

TEST_F(Hook, TheStepLimitEndsTheRunWithTheSummary) {
  EXPECT_EXIT(
      {
        setenv("KVT_FRAMES", "500", 1);
        app_frame_reset();
        steps(498, 600, appmode_splash);
      },
      testing::ExitedWithCode(0), "native: 500 frames run, stopping\n(.|\n)*different asserts fired");
}

TEST_F(Hook, TheMissileWatchListsTheFirstThreeAndCountsThemEveryTwentyStepsInTheGame) {
  setenv("KVT_WATCH_MISSILES", "1", 1);
  // Four missiles on the list, newest first.
  auto units = std::make_unique<unit[]>(4);
  for (int i = 0; i < 4; i++) {
    units[i].id = 0x100u + (uint32_t)i;
    units[i].unit_class = 10 + i;
    units[i].stats.weapon_flags = 0x20u;
    units[i].position = {12.25f + (float)i, 40.5f};
    units[i].type_next = i < 3 ? &units[i + 1] : nullptr;
    missile_custom_data *d = reinterpret_cast<missile_custom_data *>(units[i].custom_data);
    d->life = 90 - i;
    d->max_velocity = 0.5f;
    d->missile_flags = 0x4u;
  }
  unit *const saved_list = missile_list;
  missile_list = &units[0];
  testing::internal::CaptureStderr();
  steps(19, 21, appmode_game);
  steps(40, 40, appmode_main_menu);  // only in the game mode
  missile_list = saved_list;
  unsetenv("KVT_WATCH_MISSILES");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "native:   missile 100 class 10 weapon_flags 20 frames_left 90 speed 0.5 flags 4 at 12.2,40.5\n"
            "native:   missile 101 class 11 weapon_flags 20 frames_left 89 speed 0.5 flags 4 at 13.2,40.5\n"
            "native:   missile 102 class 12 weapon_flags 20 frames_left 88 speed 0.5 flags 4 at 14.2,40.5\n"
            "native: frame 20: 4 missiles alive\n");
}

TEST(StuckGuard, ASearchThatNeverEndsIsStoppedWithItsLine) {
  EXPECT_DEATH(
      {
        world_rlg = nullptr;
        KVT_native_set_seed(1);
        for (;;) kvt_rand();
      },
      "native: STUCK - a search is not ending. World block at (0|\\(nil\\))\n(.|\n)*different asserts fired");
}

TEST(StuckGuard, TheCensusListsEachZonesLayers) {
  EXPECT_DEATH(
      {
        world_rlg = static_cast<rlg_work_data *>(calloc(1, sizeof(rlg_work_data)));
        for (int row = 0; row < 320; row++)
          for (int col = 0; col < 512; col++) world_rlg->worlds[0].fore[row][col] = 7;
        world_rlg->worlds[0].fore[400][3] = 9000;  // counted as 4095
        world_rlg->worlds[0].fore[401][3] = 12;
        world_rlg->worlds[0].prop[330][1] = 2;
        KVT_native_stuck();
      },
      "  zone 0 layer 0: type 7 x163840 \\| set cells in layers 1-4: 0 0 0 0\n"
      "  zone 1 layer 0: type 0 x163838 type 12 x1 type 4095 x1 \\| set cells in layers 1-4: 0 0 0 1\n");
}

TEST(StuckGuard, ACountRestartedEachStepDoesNotEndALongGame) {
  app_is_active = true;
  game_clock_reset(0);
  uint32_t now = 0;
  for (int step = 0; step < 3; step++) {
    now += 16;
    ASSERT_TRUE(game_tick_ready_at(now));
    for (int i = 0; i < 150000000; i++) kvt_rand();
  }
  SUCCEED();  // 450 million draws in three steps
}

int exits_seen;

TEST_F(Hook, OneCopyQuitsAsUsualAndLeavesItsScreen) {
  setenv("KVT_TEST_QUIT", "2 1 900", 1);
  fresh_layer({});
  steps(900, 900, appmode_game);  // only a session takes a test quit
  EXPECT_EQ(KVT_input_net_quit(1), 0);
  EXPECT_FALSE(KVT_input_net_in_place());
  int kind = 7;
  EXPECT_EQ(KVT_input_net_leaver(&kind), 0);
  EXPECT_EQ(kind, 0);
  unsetenv("KVT_TEST_QUIT");

  exits_seen = 0;
  app_mode_table[appmode_news].exit = [] { exits_seen++; };
  current_app_mode = appmode_news;
  client_data *saved_client = game_globals.client;
  client[0].game_state = 3;
  game_globals.client = &client[0];
  KVT_input_leave_screen();
  EXPECT_EQ(client[0].game_state, 0);
  EXPECT_EQ(exits_seen, 1);
  game_globals.client = nullptr;
  KVT_input_leave_screen();  // no current client: only the exit handler
  EXPECT_EQ(exits_seen, 2);
  game_globals.client = saved_client;
  client[0].game_state = 0;
}

// The platform layer calls every entry of its table without a check: an entry left out of the
// root's definition (designated initializers allow it silently) would be a null call in the
// pump, the input layer or a rare path such as the stuck guard's census.
TEST(PlatformServices, TheRootSetsEveryEntryOfThePlatformTable) {
  const void *const entries[] = {
      (const void *)native_app.local_coop_key,      (const void *)native_app.frame,
      (const void *)native_app.current_client,      (const void *)native_app.select_client,
      (const void *)native_app.leave_client,        (const void *)native_app.force_shutdown,
      (const void *)native_app.return_to_main_menu, (const void *)native_app.save_game,
      (const void *)native_app.state_dump,          (const void *)native_app.world_block,
      (const void *)native_app.world_census,        (const void *)native_app.script_restart,
      (const void *)native_app.config_reloaded,     (const void *)native_app.interface_scale,
  };
  static_assert(sizeof entries == sizeof(native_services), "an entry of the table is missing from this list");
  for (const void *entry : entries) EXPECT_NE(entry, nullptr);
}

TEST(LocalCoopKey, F5OnTheMainMenuOpensTheTwoPlayerSetUp) {
  constexpr unsigned f5 = 0x4000003E;
  struct {
    int mode;
    unsigned key;
    bool pressed;
    int taken;
    int pending;
  } cases[] = {
      {appmode_main_menu, f5, true, 1, appmode_local_input},
      {appmode_main_menu, f5, false, 1, -1},  // repeats and the release are swallowed
      {appmode_char_select, f5, true, 0, -1},
      {appmode_main_menu, 'a', true, 0, -1},
  };
  for (const auto &c : cases) {
    current_app_mode = c.mode;
    next_app_mode = -1;
    EXPECT_EQ(KVT_mod_local_coop_key(c.key, c.pressed), c.taken);
    EXPECT_EQ(next_app_mode, c.pending);
  }
  current_app_mode = appmode_init;
  next_app_mode = -1;
}

}  // namespace
