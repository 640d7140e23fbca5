// Client game states (pause menu, windows, leaving the game) and the game mode's keyboard and
// wheel handlers.
#include <SDL2/SDL_gamecontroller.h>
#include <SDL2/SDL_keycode.h>
#include <SDL2/SDL_scancode.h>

#include "core/ec_config.h"
#include "core/ec_controller.h"
#include "core/gdi_main.h"
#include "game/g_game.h"
#include "game/g_game_controller.h"
#include "game/g_game_input.h"
#include "game_fixture.h"
#include "gfx/vro_view.h"
#include "items/item_defs.h"
#include "support/assert_log.h"
#include "ui/g_ui_menu.h"
#include "units/g_client.h"

namespace {

// Drives the client state machine and the keyboard, wheel, mouse button and controller handlers
// directly, then reads the outcome from client[0], config, controller_state and the shared record.
// A test seats a client in a starting state, sets the fields of record that the code under test
// asks about, such as menu_active, and calls the handler. Key bindings, the screen size and the
// town transfer flags are globals that outlive a test, so the test that changes them puts them
// back at its end.
enum class op { pause, resume, open_window, close_window, main_menu, quit };

// One row is one call made from one starting state. The fourth row starts in the dead state and
// pauses: the client must end in game_state_menu_paused with game_state_dead in paused_state.
struct transition_case {
  const char *name;
  int32_t from;
  bool menu_open;  // the in-game menu is already open
  op what;
  int32_t to;
  // Read only for op::pause, against paused_state, and for op::open_window, against window_state.
  // A value in another kind of row would go unchecked.
  int32_t kept;  // the state kept for the way back (-1: not checked)
};

// clang-format off
const transition_case transitions[] = {
  {"pause while playing",             game_state_playing,       false, op::pause,        game_state_menu_paused, game_state_playing},
  {"pause with a window open",        game_state_window_open,   false, op::pause,        game_state_menu_paused, game_state_window_open},
  {"pause while dead",                game_state_dead,          false, op::pause,        game_state_menu_paused, game_state_dead},
  {"pause in town transfer",          game_state_town_transfer, false, op::pause,        game_state_menu_paused, game_state_town_transfer},
  {"pause refused over an open menu", game_state_window_open,   true,  op::pause,        game_state_window_open, -1},
  {"resume",                          game_state_menu_paused,   true,  op::resume,       game_state_playing,     -1},
  {"window opens while playing",      game_state_playing,       false, op::open_window,  game_state_window_open, game_state_playing},
  {"window opens over the pause",     game_state_menu_paused,   false, op::open_window,  game_state_window_open, game_state_menu_paused},
  {"window closes",                   game_state_window_open,   false, op::close_window, game_state_playing,     -1},
  {"window close while playing",      game_state_playing,       false, op::close_window, game_state_playing,     -1},
  {"main menu",                       game_state_playing,       false, op::main_menu,    game_state_none,        -1},
  {"quit",                            game_state_menu_paused,   false, op::quit,         game_state_none,        -1},
};
// clang-format on

using GameState = game_mode_test;

// Runs every row in one test, so each pass rebuilds the clients and the fields it depends on;
// SCOPED_TRACE names the row in a failure.
TEST_F(GameState, TransitionTable) {
  for (const transition_case &t : transitions) {
    SCOPED_TRACE(t.name);
    clients_init();
    seat(0, t.from);
    // Gives the two closing calls a known state to go back to. The "resume" row expects
    // game_state_playing because of this line, not because of anything an earlier row stored.
    client[0].paused_state = game_state_playing;
    client[0].window_state = game_state_playing;
    game_globals.client = &client[0];
    // This alone separates two rows that both pause from game_state_window_open: with false the
    // client becomes paused, with true it stays in the window state.
    record.menu_active = t.menu_open;
    // Clears the mode requested by the row before. The quit row runs right after the main menu row
    // and must not be judged by that row's request.
    record.app_mode_set = -1;
    switch (t.what) {
      case op::pause:
        game_save_state_pre_menu_pause();
        break;
      case op::resume:
        game_end_pause_menu();
        break;
      case op::open_window:
        game_start_ui_state();
        break;
      case op::close_window:
        game_end_ui_state();
        break;
      case op::main_menu:
        game_return_to_mainmenu();
        break;
      case op::quit:
        game_force_shutdown();
        break;
    }
    EXPECT_EQ(client[0].game_state, t.to);
    if (t.what == op::pause && t.kept >= 0) {
      EXPECT_EQ(client[0].paused_state, t.kept);
    }
    if (t.what == op::open_window && t.kept >= 0) {
      EXPECT_EQ(client[0].window_state, t.kept);
    }
    if (t.what == op::main_menu) {
      EXPECT_EQ(record.app_mode_set, appmode_main_menu);
    }
    if (t.what == op::quit) {
      EXPECT_EQ(record.app_mode_set, appmode_quit);
    }
  }
}

// Follows two nested states through their separate return fields: the pause keeps playing in
// paused_state, the window keeps the pause in window_state, and closing them in reverse order
// unwinds both.
TEST_F(GameState, ThePauseMenuHasItsFourEntriesAndAWindowOverItReturnsToIt) {
  seat(0, game_state_playing);
  game_globals.client = &client[0];
  game_save_state_pre_menu_pause();
  // An ASSERT, because the next check copies four entries and should not run on a shorter menu.
  ASSERT_EQ(record.num_menu_entries, 4);
  EXPECT_EQ(std::vector<int32_t>(record.menu_entries, record.menu_entries + 4), (std::vector<int32_t>{66, 67, 68, 69}));
  game_start_ui_state();
  // Were the state kept again here, window_state would become game_state_window_open and closing
  // the window would lead back into the window state.
  game_start_ui_state();  // a second window leaves the kept state alone
  EXPECT_EQ(client[0].window_state, game_state_menu_paused);
  game_end_ui_state();
  EXPECT_EQ(client[0].game_state, game_state_menu_paused);
  game_end_pause_menu();
  EXPECT_EQ(client[0].game_state, game_state_playing);
  // Exactly one cursor update is expected over the whole sequence, so a second one from any of the
  // five calls fails.
  EXPECT_EQ(record.count("player_update_cursor_follow@0"), 1);
}

TEST_F(GameState, TheTownTransferHoldsTheClientInItsMenuUntilItsChoiceLeavesForTheMainMenu) {
  seat(0, game_state_playing);
  game_globals.client = &client[0];
  // Nonzero on purpose, so that the zero expected after the transfer starts shows that the held
  // keys were dropped.
  client[0].key_flags = 0x2F;
  game_globals.uses_shared_town = false;
  for (bool &f : game_start_flags) f = false;
  game_start_town_transfer();
  EXPECT_EQ(client[0].game_state, game_state_town_transfer);
  EXPECT_EQ(client[0].key_flags, 0);
  EXPECT_TRUE(game_globals.uses_shared_town);
  // The comparison covers the length too: a change of num_game_start_flags from 5 fails here even
  // if the values are right.
  EXPECT_EQ(std::vector<bool>(game_start_flags, game_start_flags + num_game_start_flags),
            (std::vector<bool>{true, false, false, false, false}));
  EXPECT_EQ(record.menu_title, 3569);
  ASSERT_EQ(record.num_menu_entries, 1);
  EXPECT_EQ(record.menu_entries[0], 3570);
  ASSERT_EQ(record.menu_choice, &town_transfer_menu_select);
  // The interface alone runs while the client waits in the menu.
  EXPECT_TRUE(game_state_process_ui_input());
  // Calls the handler through the pointer the menu was given, with index 0, the only entry, as
  // choosing it would.
  record.menu_choice(&client[0], 0);
  EXPECT_EQ(record.count("destroy_items"), 1);  // the items on the delete list go first
  EXPECT_EQ(client[0].game_state, game_state_none);
  EXPECT_EQ(record.app_mode_set, appmode_main_menu);
  game_globals.uses_shared_town = false;
  game_start_flags[0] = false;
}

// Sets no current client itself, so it relies on the fixture to start without one. The last two
// checks show that the function stops before it touches the shared town flag or opens a menu.
TEST_F(GameState, TheTownTransferWithoutAClientIsReportedAndChangesNothing) {
  game_globals.uses_shared_town = false;
  // The log is searched for the text of the failed condition, so rewording that condition in the
  // game code breaks the check.
  const std::string log = logged_asserts([] { game_start_town_transfer(); });
  EXPECT_NE(log.find("game_globals.client"), std::string::npos);
  EXPECT_FALSE(game_globals.uses_shared_town);
  EXPECT_EQ(record.count("ui_init_menu"), 0);
}

// The same two calls take the client to game_state_none in the transition table. With
// net_takes_quit set, neither may change the state or request an app mode.
TEST_F(GameState, ANetworkSessionTakesOverLeavingTheGame) {
  seat(0, game_state_playing);
  game_globals.client = &client[0];
  record.net_takes_quit = true;
  game_return_to_mainmenu();
  game_force_shutdown();
  EXPECT_EQ(client[0].game_state, game_state_playing);
  EXPECT_EQ(record.count("set_app_mode"), 0);
}

TEST_F(GameState, TheSleepButtonActsOnceUntilReleased) {
  seat(0, game_state_playing);
  game_globals.client = &client[0];
  config.key_sleep = SDLK_z;
  record.asleep = true;  // each press would wake the player
  appmode_game_keydown(SDLK_z);
  // record.asleep is still true, so only sleep_latch can keep this second keydown from waking the
  // player again.
  appmode_game_keydown(SDLK_z);  // held: no second act
  EXPECT_EQ(record.count("player_end_sleep@0"), 1);
  EXPECT_TRUE(client[0].sleep_latch);
  // The release must clear the latch, or the next real press would be ignored.
  appmode_game_keyup(SDLK_z);
  EXPECT_FALSE(client[0].sleep_latch);
  config.key_sleep = 0;
}

using GameInput = game_mode_test;

TEST_F(GameInput, CtrlWheelZoomsWithinItsLimitsAndHomeResetsWithinTwentyToThirtyOne) {
  seat(0, game_state_playing);
  record.keys[SDL_SCANCODE_LCTRL] = 1;
  config.camera_dist = 41.0f;
  appmode_game_mousewheel(1);
  EXPECT_FLOAT_EQ(config.camera_dist, 41.5f);
  appmode_game_mousewheel(1);
  EXPECT_FLOAT_EQ(config.camera_dist, 41.5f);
  // From 41.5 down to 20 is 21.5, or 43 notches at half a unit each; 60 go well past that, so the
  // result is the lower limit itself.
  for (int i = 0; i < 60; i++) appmode_game_mousewheel(-1);
  EXPECT_FLOAT_EQ(config.camera_dist, 20.0f);
  record.keys[SDL_SCANCODE_LCTRL] = 0;

  struct home_case {
    int32_t width, height, views;
    float dist;
  };
  // 1920 x 1080: 60 / 40 x 20 = 30; split: 30 / 40 x 20 = 15, raised to 20; a wide window: 120 / 53 x 20, cut to 31.
  const home_case cases[] = {{1920, 1080, 1, 30.0f}, {1920, 1080, 2, 20.0f}, {3840, 1080, 1, 31.0f}};
  const ivector2d saved_size = screen_size;
  const int32_t saved_views = num_views;
  for (const home_case &c : cases) {
    screen_size = ivector2d{c.width, c.height};
    num_views = c.views;
    // Home works the distance out afresh from the screen size and the number of views: the first
    // case starts at the 20 left by the wheel and must reach 30.
    appmode_game_keydown(SDLK_HOME);
    EXPECT_FLOAT_EQ(config.camera_dist, c.dist) << c.width << " x " << c.height << " views " << c.views;
  }
  screen_size = saved_size;
  num_views = saved_views;
}

TEST_F(GameInput, EscapeWithAnIdentifyCursorOnlyCancelsTheCursor) {
  seat(0, game_state_playing);
  config.key_escape = SDLK_ESCAPE;
  record.cursor_use_active = true;
  appmode_game_keydown(SDLK_ESCAPE);
  EXPECT_EQ(client[0].game_state, game_state_playing);
  EXPECT_EQ(record.count("item_cancel_cursor_use"), 1);
  EXPECT_EQ(record.count("ui_init_menu"), 0);
  // Nothing here resets cursor_use_active, so this press can pause only if the cancel before it
  // ended the cursor use.
  appmode_game_keydown(SDLK_ESCAPE);  // now it pauses
  EXPECT_EQ(client[0].game_state, game_state_menu_paused);
  appmode_game_keydown(SDLK_ESCAPE);  // and resumes
  EXPECT_EQ(client[0].game_state, game_state_playing);
  config.key_escape = 0;
}

// One key is bound to both a movement and a minimap action, so the menu state alone decides which
// of them the press reaches.
TEST_F(GameInput, MovementKeysHoldTheirFlagsWhileAWindowIsOpenAndAMenuTakesSharedKeys) {
  seat(0, game_state_window_open);
  config.key_move_up = SDLK_w;
  config.key_minimap_up = SDLK_w;
  appmode_game_keydown(SDLK_w);
  EXPECT_EQ(client[0].key_flags & 0x004, 0x004);
  appmode_game_keyup(SDLK_w);
  EXPECT_EQ(client[0].key_flags & 0x004, 0);
  record.menu_active = true;  // with a menu the key moves the menu, not the player
  appmode_game_keydown(SDLK_w);
  EXPECT_EQ(client[0].key_flags & 0x004, 0);
  config.key_move_up = config.key_minimap_up = 0;
}

TEST_F(GameInput, TheRightButtonInTheDeadStateDoesNothing) {
  seat(0, game_state_dead);
  appmode_game_rbutton(true, 0);
  EXPECT_EQ(client[0].key_flags & 0x040, 0);
  // The same call must set the bit while playing, which shows that the dead state, and not the
  // call's arguments, kept it clear above.
  seat(0, game_state_playing);
  appmode_game_rbutton(true, 0);
  EXPECT_EQ(client[0].key_flags & 0x040, 0x040);
}

// A stick or trigger event is stored for the client that plays with the controller: the only
// player, or the second of two, never the keyboard-and-mouse player; with no such client it is
// reported and nothing is stored.
TEST_F(GameInput, ControllerAxesGoToTheControllerPlayer) {
  struct {
    const char *name;
    int32_t kinds[2];  // kinds of clients 0 and 1 (-1: no player)
    int32_t chosen;    // the client made current (-1: none)
  } cases[] = {
      {"one player", {client_kind_single, -1}, 0},
      {"two players", {client_kind_first, client_kind_second}, 1},
      {"the keyboard player alone", {client_kind_first, -1}, -1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    clients_init();
    // Controller state is global and would carry a stick position from one case into the next,
    // where the checks for 0 would fail.
    for (controller_state_data &state : controller_state) state = controller_state_data{};
    for (int32_t i = 0; i < 2; i++) {
      if (c.kinds[i] < 0) continue;
      seat(i, game_state_playing);
      client[i].client_kind = c.kinds[i];
      client[i].controller_id = i == 0 ? 1 : 2;  // apart, so the state shows whose it was
    }
    // Client 0 is made current before the events, so the two-player case has to switch to client 1
    // and the keyboard case has to clear the pointer.
    game_globals.client = &client[0];
    start_assert_log();
    appmode_game_controller_axis(SDL_CONTROLLER_AXIS_LEFTX, -32767);
    appmode_game_controller_axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    const std::string log = take_assert_log();
    if (c.chosen < 0) {
      EXPECT_EQ(game_globals.client, nullptr);
      EXPECT_NE(log.find("game_globals.client"), std::string::npos) << log;
      for (const controller_state_data &state : controller_state) EXPECT_EQ(state.left_x, 0);
      // Leaves before the checks below, which would index client with -1.
      continue;
    }
    EXPECT_EQ(game_globals.client, &client[c.chosen]);
    const controller_state_data &state = controller_state[client[c.chosen].controller_id];
    EXPECT_EQ(state.left_x, -16);  // the stored step of a full push left
    EXPECT_TRUE(state.right_trigger);
    // Looks at the other controller's slot: with one player slot 1 is written and slot 2 must stay
    // 0, with two players the reverse.
    EXPECT_EQ(controller_state[c.chosen == 0 ? 2 : 1].left_x, 0);
    EXPECT_EQ(log, "");
  }
  clients_init();
}

}  // namespace
