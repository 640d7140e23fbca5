// Two copies of the built kvt-game find each other through the real kvt-lobby on loopback, named
// in the environment before any window opens: one hosts a password-protected game, the other joins
// it by name, both restart in their session folders and play in step; when the host's copy leaves,
// the joiner's saves, copies its progress back and comes home. The password is never printed and
// never reaches a restarted copy's environment or the session folders.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "e2e/e2e_support.h"
#include "lobby_test_util.h"
#include "startup/startup_support.h"
#include "support/text_files.h"

namespace fs = std::filesystem;

namespace {

// Every file below folder holding text.
std::vector<std::string> files_holding(const std::string &folder, const std::string &text) {
  std::vector<std::string> found;
  for (const auto &entry : fs::recursive_directory_iterator(folder, fs::directory_options::skip_permission_denied)) {
    if (entry.is_symlink() || !entry.is_regular_file()) continue;
    if (read_text(entry.path().string()).find(text) != std::string::npos) found.push_back(entry.path().string());
  }
  return found;
}

TEST(LobbyStart, HostAndJoinerMeetThroughTheLobbyPlayInStepAndComeHome) {
  signal(SIGPIPE, SIG_IGN);
  std::string why;
  const std::string base = e2e_prepared_character(&why);
  ASSERT_FALSE(base.empty()) << why;
  lobby_test::server lobby;
  ASSERT_NE(lobby.port(), 0);
  const e2e_pair_trees trees = e2e_make_pair_trees(base);
  const std::string &root = trees.root, &join_home = trees.join_home;
  const std::string saves = "/native_appdata/Mirrowdel Games/Cinderdeep/";
  const std::string joiner_character = read_text(join_home + saves + "kvtc_1.sav");
  ASSERT_FALSE(joiner_character.empty());

  const std::string secret = "Zq9-lobby-pass";
  const std::string address = "KVT_LOBBY=127.0.0.1:" + std::to_string(lobby.port());
  const e2e_pair_run run = e2e_run_pair(
      trees,
      {address, "KVT_LOBBY_HOST=g", "KVT_LOBBY_PASSWORD=" + secret, "KVT_PLAYER=A", "KVT_FRAMES=2000", "KVT_SEED=99"},
      {address, "KVT_LOBBY_JOIN=g", "KVT_LOBBY_PASSWORD=" + secret, "KVT_PLAYER=B", "KVT_FRAMES=2300"},
      [&] { return lobby.wait_log("hosts game", 60000).has_value(); });
  ASSERT_TRUE(run.hosted) << run.host.err;
  const startup_run_result &host = run.host, &joiner = run.joiner;

  EXPECT_EQ(host.status, 0) << host.err;
  EXPECT_EQ(joiner.status, 0) << joiner.err;
  EXPECT_NE(host.err.find("net: hosting \"g\" (password protected), waiting for a player\n"), std::string::npos)
      << host.err;
  EXPECT_NE(host.err.find("net: B joined\n"), std::string::npos) << host.err;
  EXPECT_NE(joiner.err.find("net: joined \"g\" hosted by A\n"), std::string::npos) << joiner.err;
  EXPECT_NE(host.err.find("two-player session begins as player 1"), std::string::npos) << host.err;
  EXPECT_NE(joiner.err.find("two-player session begins as player 2"), std::string::npos) << joiner.err;
  for (const std::string *err : {&host.err, &joiner.err}) EXPECT_EQ(err->find("no longer agree"), std::string::npos);
  // The host's copy ended at its step limit; the joiner's heard it leave, kept its progress and
  // came home.
  EXPECT_NE(joiner.err.find("the other player has left"), std::string::npos) << joiner.err;
  EXPECT_NE(joiner.err.find("net: progress kept: " + join_home + saves + "kvtc_1.sav"), std::string::npos)
      << joiner.err;
  EXPECT_TRUE(fs::exists(join_home + saves + "kvtc_1.sav.before_net"));
  EXPECT_EQ(read_text(join_home + saves + "kvtc_1.sav.before_net"), joiner_character);

  // Neither the output, nor any file of the two homes and session folders, nor the lobby's log
  // holds the password.
  EXPECT_EQ(host.err.find(secret), std::string::npos);
  EXPECT_EQ(joiner.err.find(secret), std::string::npos);
  EXPECT_EQ(files_holding(root, secret), std::vector<std::string>{});
  for (const std::string &line : lobby.log()) EXPECT_EQ(line.find(secret), std::string::npos) << line;
  startup_remove_folder(root);
}

// The joiner alone adds a town NPC at step 300 (KVT_TEST_NPCS), so the hashes of step 320 differ.
// Whichever copy finds it first stops and sends its reason; the other must hear it (not take the
// end of the link for a player who left), and neither may keep anything of the session. Each
// round plays the whole race again.
TEST(LobbyStart, AForcedDisagreementStopsBothCopiesAndNeitherKeepsAnything) {
  signal(SIGPIPE, SIG_IGN);
  std::string why;
  const std::string base = e2e_prepared_character(&why);
  ASSERT_FALSE(base.empty()) << why;
  const std::string saves = "/native_appdata/Mirrowdel Games/Cinderdeep/";
  const std::string disagree =
      "native input: the two copies of the game no longer agree (this is a bug; nothing from this session is kept) "
      "at step ";
  for (int round = 0; round < 2; round++) {
    SCOPED_TRACE("round " + std::to_string(round));
    lobby_test::server lobby;
    ASSERT_NE(lobby.port(), 0);
    const e2e_pair_trees trees = e2e_make_pair_trees(base);
    const std::string host_character = read_text(trees.host_home + saves + "kvtc_1.sav");
    const std::string joiner_character = read_text(trees.join_home + saves + "kvtc_1.sav");
    const std::string address = "KVT_LOBBY=127.0.0.1:" + std::to_string(lobby.port());
    const e2e_pair_run run =
        e2e_run_pair(trees, {address, "KVT_LOBBY_HOST=d", "KVT_PLAYER=A", "KVT_FRAMES=1400", "KVT_SEED=5"},
                     {address, "KVT_LOBBY_JOIN=d", "KVT_PLAYER=B", "KVT_FRAMES=1400", "KVT_TEST_NPCS=0"},
                     [&] { return lobby.wait_log("hosts game", 60000).has_value(); });
    ASSERT_TRUE(run.hosted) << run.host.err;
    for (const startup_run_result *copy : {&run.host, &run.joiner}) {
      EXPECT_EQ(copy->status, 0) << copy->err;
      EXPECT_NE(copy->err.find(disagree), std::string::npos) << copy->err;
      EXPECT_EQ(copy->err.find("the other player has left"), std::string::npos) << copy->err;
      EXPECT_EQ(copy->err.find("net: progress kept"), std::string::npos) << copy->err;
    }
    // One copy found the difference, the other heard its stop with reason 1 (or found it too).
    EXPECT_TRUE(run.joiner.err.find("(reason 1)\n") != std::string::npos ||
                run.joiner.err.find("this copy's state hash is") != std::string::npos)
        << run.joiner.err;
    EXPECT_EQ(read_text(trees.host_home + saves + "kvtc_1.sav"), host_character);
    EXPECT_EQ(read_text(trees.join_home + saves + "kvtc_1.sav"), joiner_character);
    EXPECT_FALSE(fs::exists(trees.host_home + saves + "kvtc_1.sav.before_net"));
    EXPECT_FALSE(fs::exists(trees.join_home + saves + "kvtc_1.sav.before_net"));
    startup_remove_folder(trees.root);
  }
}

// In a session begun by restart a player's choice to leave is carried out on both copies as a
// one-machine game would: back to the main menu, or out of the program. Each copy then closes the
// link and takes its progress home (back to the main menu, a copy restarts at home).
TEST(LobbyStart, AChoiceToLeaveEndsTheSessionAndBothCopiesKeepTheirProgress) {
  signal(SIGPIPE, SIG_IGN);
  std::string why;
  const std::string base = e2e_prepared_character(&why);
  ASSERT_FALSE(base.empty()) << why;
  const std::string saves = "/native_appdata/Mirrowdel Games/Cinderdeep/";
  const struct {
    const char *quit, *choice;
  } cases[] = {{"2 1 400", "native input: player 2 chose to go back to the main menu at step 400\n"},
               {"1 2 400", "native input: player 1 chose to exit at step 400\n"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.quit);
    lobby_test::server lobby;
    ASSERT_NE(lobby.port(), 0);
    const e2e_pair_trees trees = e2e_make_pair_trees(base);
    const std::string address = "KVT_LOBBY=127.0.0.1:" + std::to_string(lobby.port());
    const std::string quit = std::string("KVT_TEST_QUIT=") + c.quit;
    const e2e_pair_run run =
        e2e_run_pair(trees, {address, "KVT_LOBBY_HOST=q", "KVT_PLAYER=A", "KVT_FRAMES=1600", "KVT_SEED=3", quit},
                     {address, "KVT_LOBBY_JOIN=q", "KVT_PLAYER=B", "KVT_FRAMES=1600", quit},
                     [&] { return lobby.wait_log("hosts game", 60000).has_value(); });
    ASSERT_TRUE(run.hosted) << run.host.err;
    for (const auto &[copy, home] : {std::pair{&run.host, trees.host_home}, std::pair{&run.joiner, trees.join_home}}) {
      EXPECT_EQ(copy->status, 0) << copy->err;
      EXPECT_NE(copy->err.find(c.choice), std::string::npos) << copy->err;
      EXPECT_EQ(copy->err.find("no longer agree"), std::string::npos) << copy->err;
      EXPECT_NE(copy->err.find("net: progress kept: " + home + saves + "kvtc_1.sav"), std::string::npos) << copy->err;
      EXPECT_TRUE(fs::exists(home + saves + "kvtc_1.sav.before_net"));
    }
    startup_remove_folder(trees.root);
  }
}

}  // namespace
