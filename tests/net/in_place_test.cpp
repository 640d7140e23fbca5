// A session in place: its begin from the start state (the host's configuration, the joiner at the
// host's size, the epoch, the main menu), its end back to a clean main menu, a player's choice to
// leave during it, and a begin without a start state.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "core/ec_config.h"
#include "core/ec_memory.h"
#include "gfx/vro_view.h"
#include "mod_net_menu.h"
#include "native_input.h"
#include "native_local.h"
#include "native_lockstep.h"
#include "net_fixture.h"
#include "net_link.h"

namespace {

int enters;

std::string working_folder() {
  char buffer[4096];
  return getcwd(buffer, sizeof buffer) ? buffer : "";
}

struct InPlace : testing::Test {
  std::string before, root, home, session;
  app_mode_data saved_menu;
  ivector2d saved_screen, saved_display;
  vector2d saved_mouse_scale;

  // A folder with a configuration of the given window size, as a copy's home or a session folder.
  static void folder_with_config(const std::string &folder, int width, int height) {
    const std::string data = folder + "/native_appdata/Mirrowdel Games/Cinderdeep";
    ASSERT_EQ(system(("mkdir -p '" + data + "'").c_str()), 0);
    std::ofstream(data + "/kvt_config.txt") << "window_width " << width << "\r\nwindow_height " << height << "\r\n";
  }

  void SetUp() override {
    before = working_folder();
    char pattern[] = "/tmp/kvt_in_place_XXXXXX";
    ASSERT_TRUE(mkdtemp(pattern));
    root = pattern;
    home = root + "/home";
    session = root + "/net/session_join";
    folder_with_config(home, 1920, 1080);
    folder_with_config(session, 1600, 900);  // the host's configuration, received in the exchange
    ASSERT_EQ(chdir(home.c_str()), 0);
    for (const char *name : {"KVT_NET_FD", "KVT_NET_FAKE", "KVT_SCRIPT", "KVT_SLOT", "KVT_SLOT2", "KVT_TEST_QUIT",
                             "KVT_NET_HOME", "KVT_NET_KEEP", "KVT_NET_DEBUG"})
      unsetenv(name);
    fresh_layer({});
    native_start_state_forget();
    saved_menu = app_mode_table[appmode_main_menu];
    saved_screen = screen_size;
    saved_display = chosen_display_size;
    saved_mouse_scale = mouse_scale;
    app_mode_table[appmode_main_menu].enter = [] { enters++; };
    fixture_units();
    config_load();
    screen_size = {1920, 1080};
    chosen_display_size = {1920, 1080};
    mouse_scale = {1.5f, 1.5f};
    current_app_mode = appmode_main_menu;
    next_app_mode = -1;
    testing::internal::CaptureStderr();
    KVT_input_snapshot_start_state();
    testing::internal::GetCapturedStderr();
    enters = 0;
  }
  void TearDown() override {
    KVT_input_restore_start_state();
    native_start_state_forget();
    app_mode_table[appmode_main_menu] = saved_menu;
    screen_size = saved_screen;
    chosen_display_size = saved_display;
    mouse_scale = saved_mouse_scale;
    fresh_layer({});
    for (const char *name : {"KVT_SCRIPT", "KVT_SLOT", "KVT_SLOT2", "KVT_TEST_QUIT", "KVT_NET_HOME", "KVT_NET_KEEP"})
      unsetenv(name);
    EXPECT_EQ(chdir(before.c_str()), 0);
    EXPECT_EQ(system(("rm -rf '" + root + "'").c_str()), 0);
    current_app_mode = appmode_init;
    next_app_mode = -1;
    game_tick_count = 0;
  }
  // Begins as host or joiner in the session folder; what it printed.
  std::string begin(bool guest, uint32_t seed = 4242) {
    EXPECT_EQ(chdir(session.c_str()), 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(KVT_input_net_begin(guest ? 1 : 0, seed), 1);
    return testing::internal::GetCapturedStderr();
  }
};

TEST_F(InPlace, BeginRestoresTheStartStateAndEndRestoresItAgainToACleanMainMenu) {
  // The game runs on after the start state: a unit moves, a block is made, the mode changes.
  int live = memory_num_allocations();
  unit_hash_table[0].position.x = 99.0f;
  void *later = KUV_MALLOC(4096, "later");
  ASSERT_NE(later, nullptr);
  game_tick_count = 777;
  current_app_mode = appmode_game;
  next_app_mode = appmode_news;
  app_is_active = false;

  std::string said = begin(false);
  EXPECT_NE(said.find("native input: two-player session begins as player 1 (seed 4242)\n"), std::string::npos) << said;
  EXPECT_EQ(said.find("the host plays at"), std::string::npos) << "the host keeps its size";
  EXPECT_EQ(unit_hash_table[0].position.x, 10.0f);
  EXPECT_EQ(memory_num_allocations(), live);
  EXPECT_EQ(game_tick_count, 0u);
  EXPECT_EQ(current_app_mode, appmode_main_menu);
  EXPECT_EQ(next_app_mode, -1);
  EXPECT_EQ(enters, 1);
  EXPECT_TRUE(app_is_active);
  EXPECT_EQ(config.window_width, 1600) << "the session folder's configuration";
  EXPECT_EQ(config.window_height, 900);
  EXPECT_TRUE(KVT_input_net_session());
  EXPECT_TRUE(KVT_input_net_in_place());
  EXPECT_FALSE(KVT_input_net_guest());
  EXPECT_STREQ(getenv("KVT_SCRIPT"), "coop");

  // The session plays; then the copy goes home and ends it.
  unit_hash_table[0].position.x = 55.0f;
  KUV_MALLOC(100, "session");
  current_app_mode = appmode_game;
  game_tick_count = 3000;
  ASSERT_EQ(chdir(home.c_str()), 0);
  EXPECT_EQ(KVT_input_net_end(), 1);
  EXPECT_FALSE(KVT_input_net_session());
  EXPECT_FALSE(KVT_input_net_in_place());
  EXPECT_EQ(getenv("KVT_SCRIPT"), nullptr);
  EXPECT_EQ(unit_hash_table[0].position.x, 10.0f);
  EXPECT_EQ(memory_num_allocations(), live);
  EXPECT_EQ(config.window_width, 1920) << "this copy's own configuration";
  EXPECT_EQ(current_app_mode, appmode_main_menu);
  EXPECT_EQ(enters, 2);
  EXPECT_EQ(KVT_input_net_end(), 0) << "ended once";
}

TEST_F(InPlace, TheJoinerPlaysAtTheHostsSizeWhenItIsWithinBounds) {
  struct {
    int host_width, host_height;
    int width, height;  // the size played at
    bool scaled;
  } cases[] = {
      {2560, 1440, 2560, 1440, true},  // letterboxed into this window
      {300, 1440, 1920, 1080, false},  // below 320: own size
      {8193, 1440, 1920, 1080, false}, {2560, 199, 1920, 1080, false},
      {320, 200, 320, 200, true},      {1920, 1080, 1920, 1080, false},  // the same size: nothing to scale
      {0, 0, 1600, 900, true},  // not given: the configured window (here the host's configuration)
      {2560, 0, 2560, 900, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.host_width) + "x" + std::to_string(c.host_height));
    KVT_input_host_size(c.host_width, c.host_height);
    std::string said = begin(true);
    EXPECT_NE(said.find("two-player session begins as player 2"), std::string::npos) << said;
    EXPECT_EQ(screen_size.x, c.width);
    EXPECT_EQ(screen_size.y, c.height);
    int vw = 0, vh = 0;
    EXPECT_EQ(KVT_input_virtual_size(&vw, &vh), c.scaled ? 1 : 0);
    if (c.scaled) {
      EXPECT_EQ(vw, c.width);
      EXPECT_EQ(vh, c.height);
      EXPECT_EQ(chosen_display_size.x, c.width);
      EXPECT_EQ(chosen_display_size.y, c.height);
      EXPECT_EQ(mouse_scale.x, 1.0f);
      EXPECT_EQ(mouse_scale.y, 1.0f);
      const std::string line = "native input: the host plays at " + std::to_string(c.width) + "x" +
                               std::to_string(c.height) +
                               " and this window is 1920x1080; playing at the host's size, scaled to this window\n";
      EXPECT_NE(said.find(line), std::string::npos) << said;
    } else {
      EXPECT_EQ(said.find("the host plays at"), std::string::npos) << said;
      EXPECT_EQ(mouse_scale.x, 1.5f);
    }
    ASSERT_EQ(chdir(home.c_str()), 0);
    EXPECT_EQ(KVT_input_net_end(), 1);
    EXPECT_EQ(KVT_input_virtual_size(&vw, &vh), 0);
    EXPECT_EQ(screen_size.x, 1920) << "the start state's size";
  }
}

TEST_F(InPlace, ATestQuitEndsTheSessionOnBothCopiesAtTheSameStep) {
  struct {
    bool guest;
    const char *quit;
    const char *why;
    const char *chose;
    int leaver, kind;
  } cases[] = {
      {true, "2 1 900", "this player has left the game", "player 2 chose to go back to the main menu at step 900", 1,
       1},
      {false, "2 1 900", "the other player has left the game", "player 2 chose to go back to the main menu at step 900",
       2, 1},
      {false, "1 2 900", "this player has left the game", "player 1 chose to exit at step 900", 1, 2},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.guest ? "joiner " : "host ") + c.quit);
    begin(c.guest);
    setenv("KVT_TEST_QUIT", c.quit, 1);
    current_app_mode = appmode_game;
    game_tick_count = 899;
    KVT_input_test_quit();  // not its step yet
    EXPECT_EQ(KVT_input_net_ended(), nullptr);
    game_tick_count = 900;
    testing::internal::CaptureStderr();
    KVT_input_test_quit();
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, std::string("native input: ") + c.chose + "\n");
    EXPECT_EQ(native_input.event_player, -1);
    EXPECT_EQ(current_app_mode, appmode_game) << "the quit is deferred to the network menu";
    // A second request while one is pending changes nothing; the poll delivers nothing more.
    EXPECT_EQ(KVT_input_net_quit(2), 1);
    SDL_Event e;
    EXPECT_EQ(KVT_input_poll(nullptr, &e), 0);
    EXPECT_STREQ(KVT_input_net_ended(), c.why);
    EXPECT_EQ(KVT_input_net_ended(), nullptr) << "told once";
    int kind = 0;
    EXPECT_EQ(KVT_input_net_leaver(&kind), c.leaver);
    EXPECT_EQ(kind, c.kind);
    EXPECT_EQ(KVT_input_net_leaver(&kind), 0);
    ASSERT_EQ(chdir(home.c_str()), 0);
    EXPECT_EQ(KVT_input_net_end(), 1);
    // Outside a session in place a quit goes its usual way.
    EXPECT_EQ(KVT_input_net_quit(1), 0);
  }
  // Player numbers other than 1 and 2, and a closing window, leave the quit to the caller.
  begin(true);
  current_app_mode = appmode_game;
  game_tick_count = 900;
  setenv("KVT_TEST_QUIT", "3 1 900", 1);
  KVT_input_test_quit();
  EXPECT_EQ(KVT_input_net_ended(), nullptr);
  native_lockstep.window_closing = true;
  EXPECT_EQ(KVT_input_net_quit(2), 0);
}

// The network menu's rows of app mode 16 as the game's table filler writes them.
void net_menu_frame_marker() {}
int menu_pending = -1;
// Only what the joiner's road through the menu asks for; the rest stays null.
const mod_net_menu_services menu_services = [] {
  mod_net_menu_services s = {};
  s.app_mode = [] { return (int32_t)current_app_mode; };
  s.set_pending = [](int32_t m) { menu_pending = m; };
  s.bind_mode = [] { app_mode_table[appmode_net_menu].frame = net_menu_frame_marker; };
  s.play_sound = [](int32_t) {};
  return s;
}();

TEST_F(InPlace, TheJoinerHearingTheLinkEndShowsWhoLeftOnAMenuThatStillHasItsHandlers) {
  // The start state holds no handlers for the network menu: the menu writes them when entered.
  app_mode_table[appmode_net_menu] = app_mode_data{};
  testing::internal::CaptureStderr();
  KVT_input_restore_start_state();
  native_start_state_forget();
  KVT_input_snapshot_start_state();
  testing::internal::GetCapturedStderr();
  mod_net_menu_use(&menu_services);
  mod_net_menu_reset();
  menu_pending = -1;
  setenv("KVT_NET_HOST_NAME", "Hana", 1);
  ASSERT_EQ(KVT_mod_net_menu_play(100), 1);  // the joiner's player goes through the menu to join
  ASSERT_EQ(app_mode_table[appmode_net_menu].frame, net_menu_frame_marker);

  int ends[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
  begin(true);
  net_link_adopt(ends[0]);
  current_app_mode = appmode_char_select;
  close(ends[1]);  // the host's copy has ended its session and closed the link
  testing::internal::CaptureStderr();
  SDL_Event e;
  EXPECT_EQ(KVT_input_poll(nullptr, &e), 0);
  ASSERT_EQ(chdir(home.c_str()), 0);
  KVT_mod_net_menu_background();
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("native input: the other player has left at step 0; stopping\n"), std::string::npos) << said;
  EXPECT_NE(said.find("net menu: the two-player game is over (the other player has left)\n"), std::string::npos)
      << said;
  EXPECT_FALSE(KVT_input_net_in_place());
  EXPECT_EQ(net_link_fd(), -1);
  EXPECT_EQ(current_app_mode, appmode_main_menu);
  EXPECT_EQ(menu_pending, appmode_net_menu);
  EXPECT_EQ(mod_net_menu_state().screen, net_menu_message);
  EXPECT_STREQ(mod_net_menu_state().message, "Hana has left the game");
  // The end restored the start state: the menu about to show has its handlers all the same, so
  // its frames run and the clock goes on.
  EXPECT_EQ(app_mode_table[appmode_net_menu].frame, net_menu_frame_marker);
  EXPECT_TRUE(KVT_input_tick_allowed());

  unsetenv("KVT_NET_HOST_NAME");
  mod_net_menu_reset();
  mod_net_menu_use(nullptr);
  app_mode_table[appmode_net_menu] = app_mode_data{};
}

TEST_F(InPlace, BeginWithoutAStartStateChangesNothingAndTheStartGoesBackHome) {
  native_start_state_forget();
  // The menu's start has entered the session folder.
  setenv("KVT_NET_HOME", home.c_str(), 1);
  setenv("KVT_NET_KEEP", (session + "/keep.txt").c_str(), 1);
  ASSERT_EQ(chdir(session.c_str()), 0);
  current_app_mode = appmode_news;
  game_tick_count = 12;
  testing::internal::CaptureStderr();
  EXPECT_EQ(KVT_input_net_begin(1, 5), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_FALSE(KVT_input_net_session());
  EXPECT_EQ(current_app_mode, appmode_news);
  EXPECT_EQ(game_tick_count, 12u);
  EXPECT_EQ(enters, 0);
  EXPECT_EQ(getenv("KVT_SCRIPT"), nullptr);

  KVT_input_net_begin_undo();
  EXPECT_EQ(working_folder(), home);
  EXPECT_EQ(getenv("KVT_NET_HOME"), nullptr);
  EXPECT_EQ(getenv("KVT_NET_KEEP"), nullptr);

  // A home that is gone is reported; the variables go all the same.
  ASSERT_EQ(chdir(session.c_str()), 0);
  setenv("KVT_NET_HOME", (root + "/gone").c_str(), 1);
  setenv("KVT_NET_KEEP", "k", 1);
  testing::internal::CaptureStderr();
  KVT_input_net_begin_undo();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "net: cannot go back to " + root + "/gone\n");
  EXPECT_EQ(getenv("KVT_NET_HOME"), nullptr);
  EXPECT_EQ(getenv("KVT_NET_KEEP"), nullptr);
}

}  // namespace
