// What a new user does to play on two machines, on loopback: kvt-lobby started on a port, each
// copy of the built kvt-game pointed at it by the "lobby.txt" of its own tree, the host lists a game
// with a name and a password from Play, the joiner picks it from the list and types the password.
// Both then play 2,000 steps in step from fake input (walking, digging and punching), comparing
// their state hashes every 32 steps, until the joiner's player saves and goes back to the main
// menu. Each copy then finds its character at home where the session took it, tiles right of where
// it began.
#include <gtest/gtest.h>
#include <signal.h>

#include <map>
#include <sstream>

#include "e2e/e2e_support.h"
#include "lobby_test_util.h"
#include "startup/startup_support.h"
#include "support/free_port.h"
#include "support/text_files.h"

namespace {

// The hang limit of each copy: the run took 40 minutes on a heavily loaded machine.
constexpr int run_limit_seconds = 5000;

// The fake input of one player from step first on: a walk right with jumps over what rises in the
// way, then rounds of walking right and back, a jump, digging below ahead with the button held, and
// punching ahead; offset makes the players differ.
void write_fake_input(const std::string &path, uint32_t first, uint32_t last, uint32_t offset) {
  std::vector<e2e_timed_event> events;
  const uint32_t walk = first + offset;
  e2e_hold_key(events, walk, walk + 300, SDLK_d, SDL_SCANCODE_D);
  for (uint32_t jump = walk + 20; jump < walk + 300; jump += 40)
    e2e_hold_key(events, jump, jump + 10, SDLK_SPACE, SDL_SCANCODE_SPACE);
  e2e_add_play_rounds(events, walk + 400, last, 0);
  e2e_write_recording(path, 1, events);
}

// The player as the home save loads: slot 1 by the main menu's road, its last watched line.
e2e_player_line load_home(const std::string &home) {
  const startup_run_result load =
      startup_run_game(home, {}, e2e_game_env({"KVT_TEST_KEYS=P 2 E 20 C1", "KVT_FRAMES=400", "KVT_WATCH_PLAYER=1"}),
                       startup_hang_timeout);
  EXPECT_EQ(load.status, 0) << load.err;
  EXPECT_NE(load.err.find("native: 0 different asserts fired\n"), std::string::npos) << load.err;
  const std::vector<e2e_player_line> lines = e2e_player_lines(load.err);
  EXPECT_FALSE(lines.empty()) << load.err;
  return lines.empty() ? e2e_player_line{} : lines.back();
}

// The long stay in step is the restarted copies' 10,000 steps (tests/net/session_run_test.cpp);
// this run shows the menus' road, a stay in step of two fake-input rounds and the way home.
TEST(NetLongRun, TwoCopiesMeetThroughTheMenusPlayInStepAndKeepWhatTheyGained) {
  constexpr uint32_t steps = 2000;
  signal(SIGPIPE, SIG_IGN);
  std::string why;
  const std::string base = e2e_prepared_character(&why);
  ASSERT_FALSE(base.empty()) << why;
  const int port = test_free_port();
  ASSERT_NE(port, 0);
  lobby_test::server lobby(lobby_test::server_clock::real, uint16_t(port));
  ASSERT_EQ(lobby.port(), port);
  const e2e_pair_trees trees = e2e_make_pair_trees(base);
  for (const std::string &home : {trees.host_home, trees.join_home})
    write_text(home + "/lobby.txt", "127.0.0.1:" + std::to_string(port) + "\n");
  // Both homes hold the same character.
  const e2e_player_line before = load_home(trees.host_home);

  const std::string host_fake = trees.root + "/host/fake.rec", join_fake = trees.root + "/join/fake.rec";
  write_fake_input(host_fake, 300, steps, 0);
  write_fake_input(join_fake, 300, steps, 37);
  const std::string secret = "Zq9-long-pass";
  // The joiner's player goes back to the main menu (which saves) a little after the last step
  // compared, the host's copy may then be up to its input delay (60 steps at most) ahead; both stop
  // a little later, the host's playing alone again by then.
  const uint32_t leave = steps + 80;
  std::vector<std::string> host_env = {
      "KVT_FRAMES=" + std::to_string(leave + 300),
      "KVT_NET_DEBUG=1",
      "KVT_PLAYER=A",
      "KVT_SEED=4711",
      "KVT_NET_FAKE=" + host_fake,
      "KVT_TEST_KEYS=P 2 D D E 20 C1 30 B B B B B B B B T:Hall E T:" + secret + " E E"};
  std::vector<std::string> join_env = {"KVT_FRAMES=" + std::to_string(leave + 100),
                                       "KVT_NET_DEBUG=1",
                                       "KVT_PLAYER=B",
                                       "KVT_TEST_QUIT=2 1 " + std::to_string(leave),
                                       "KVT_NET_FAKE=" + join_fake,
                                       "KVT_TEST_KEYS=P 2 D D D E 20 C1 30 E 20 T:" + secret + " E"};
  const e2e_pair_run run = e2e_run_pair(
      trees, host_env, join_env, [&] { return lobby.wait_log("A hosts game 1 \"Hall\"", 120000).has_value(); },
      run_limit_seconds);
  ASSERT_TRUE(run.hosted) << run.host.err;
  for (const startup_run_result *r : {&run.host, &run.joiner}) {
    EXPECT_EQ(r->status, 0) << r->err;
    EXPECT_EQ(r->err.find("no longer agree"), std::string::npos) << r->err;
    EXPECT_NE(r->err.find("native: 0 different asserts fired\n"), std::string::npos) << r->err;
  }
  EXPECT_NE(run.joiner.err.find("native input: player 2 chose to go back to the main menu at step " +
                                std::to_string(leave) + "\n"),
            std::string::npos)
      << run.joiner.err;
  EXPECT_NE(run.joiner.err.find("net menu: the two-player game is over (this player has left the game)\n"),
            std::string::npos)
      << run.joiner.err;
  EXPECT_NE(run.host.err.find("two-player session begins as player 1 (seed 4711)"), std::string::npos) << run.host.err;
  EXPECT_NE(run.joiner.err.find("two-player session begins as player 2 (seed 4711)"), std::string::npos)
      << run.joiner.err;
  EXPECT_TRUE(lobby.wait_log("B joined game 1 \"Hall\"", 0).has_value());

  // In step throughout: a hash line on both copies for every 32nd step, the same on both.
  const std::map<uint32_t, std::string> host_hashes = e2e_hash_lines(run.host.err),
                                        join_hashes = e2e_hash_lines(run.joiner.err);
  for (uint32_t s = 0; s <= steps; s += 32) {
    ASSERT_TRUE(host_hashes.count(s) && join_hashes.count(s)) << "no hash line for step " << s;
    EXPECT_EQ(host_hashes.at(s), join_hashes.at(s));
  }

  // Each copy's progress went home: the host's character and world, the joiner's character.
  const std::string saves = startup_save_folder;
  for (const std::string &kept : {trees.host_home + saves + "/kvtc_1.sav", trees.host_home + saves + "/kvtw_1.sav"})
    EXPECT_NE(run.host.err.find("net: progress kept: " + kept + "\n"), std::string::npos) << run.host.err;
  EXPECT_NE(run.joiner.err.find("net: progress kept: " + trees.join_home + saves + "/kvtc_1.sav\n"), std::string::npos)
      << run.joiner.err;
  // Both characters load at home where the session left them, tiles right of where they were.
  const e2e_player_line host_after = load_home(trees.host_home), join_after = load_home(trees.join_home);
  EXPECT_GT(host_after.x, before.x + 5.0f);
  EXPECT_GT(join_after.x, before.x + 5.0f);
  if (!HasFailure()) startup_remove_folder(trees.root);
}

}  // namespace
