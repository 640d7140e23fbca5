// Two copies of the built kvt-game meet through the network menu and the real kvt-lobby on
// loopback, each in its own folder tree and driven by test keys: the host lists a game with a
// password and plays alone, the joiner picks it from the list, types the password and joins; the
// session starts in place and both play in step until the joiner's player goes back to the main
// menu. The host then plays on alone, hears who left and lists its game again; the saves copied
// back home load. When the host's player leaves first instead, the joiner hears the link end,
// keeps its progress, shows who left on the menu's message and runs on. A disagreement forced on
// one copy stops both, and neither keeps anything. The password shows nowhere but in the test's
// own key script. Started by restart instead, the host's copy comes home when the joiner's is gone
// and lists its game again under the same password.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "e2e/e2e_support.h"
#include "lobby_test_util.h"
#include "net_lobby.h"
#include "startup/startup_support.h"
#include "support/text_files.h"

namespace fs = std::filesystem;

namespace {

const std::string saves = "/native_appdata/Mirrowdel Games/Cinderdeep/";

// Standard error without the hook's echo of the key script (which holds what the test typed).
std::string without_key_echo(const std::string &err) {
  std::istringstream in(err);
  std::string line, kept;
  while (std::getline(in, line))
    if (line.rfind("native: test keys - ", 0) != 0) kept += line + "\n";
  return kept;
}

// Every file below folder holding text, but the runs' own standard error files.
std::vector<std::string> files_holding(const std::string &folder, const std::string &text) {
  std::vector<std::string> found;
  for (const auto &entry : fs::recursive_directory_iterator(folder, fs::directory_options::skip_permission_denied)) {
    if (entry.is_symlink() || !entry.is_regular_file() || entry.path().filename() == "stderr.txt") continue;
    if (read_text(entry.path().string()).find(text) != std::string::npos) found.push_back(entry.path().string());
  }
  return found;
}

size_t count_of(const std::vector<std::string> &lines, const std::string &text) {
  size_t n = 0;
  for (const std::string &line : lines) n += line.find(text) != std::string::npos;
  return n;
}

// The app mode of the last "native: frame" line.
int last_mode(const std::string &err) {
  const std::string key = ", app mode ";
  const size_t line = err.rfind("native: frame ");
  if (line == std::string::npos) return -1;
  const size_t at = err.find(key, line);
  return at == std::string::npos ? -1 : atoi(err.c_str() + at + key.size());
}

// A process's arguments as /proc gives them; empty when it is gone (processes of other work on the
// machine come and go while the list is read: a read of one that ended fails, and is no error).
std::string process_arguments(const fs::path &process) {
  std::string text;
  const int fd = open((process / "cmdline").c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char buffer[4096];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, (size_t)n);
  close(fd);
  return text;
}

// True when a process whose arguments hold marker runs outside home (in a session folder).
bool process_in_session_with(const std::string &marker, const std::string &home) {
  std::error_code error;
  const fs::path own_home = fs::weakly_canonical(home, error);
  for (const auto &entry : fs::directory_iterator("/proc", fs::directory_options::skip_permission_denied, error)) {
    const std::string pid = entry.path().filename().string();
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    if (process_arguments(entry.path()).find(marker) == std::string::npos) continue;
    const fs::path cwd = fs::read_symlink(entry.path() / "cwd", error);
    if (error) continue;
    const fs::path where = fs::weakly_canonical(cwd, error);
    if (!error && where != own_home) return true;
  }
  return false;
}

TEST(NetMenu, HostAndJoinerMeetThroughTheMenusPlayInStepAndTheHostListsItsGameAgain) {
  signal(SIGPIPE, SIG_IGN);
  std::string why;
  const std::string base = e2e_prepared_character(&why);
  ASSERT_FALSE(base.empty()) << why;
  lobby_test::server lobby;
  ASSERT_NE(lobby.port(), 0);
  const e2e_pair_trees trees = e2e_make_pair_trees(base);
  const std::string &root = trees.root, &host_home = trees.host_home, &join_home = trees.join_home;

  const std::string secret = "Zq9-menu-pass";
  const std::vector<std::string> both = {"KVT_LOBBY=127.0.0.1:" + std::to_string(lobby.port()), "KVT_FRAMES=1000"};
  // Play, Host a game, slot 1; the form: the offered name "A's game" replaced by "Hall", the
  // password, Start hosting.
  const std::string host_keys = "P 2 D D E 20 C1 30 B B B B B B B B T:Hall E T:" + secret + " E E";
  // Play, Join a game, slot 1; the list's first game, its password, Join.
  const std::string join_keys = "P 2 D D D E 20 C1 30 E 20 T:" + secret + " E";
  std::vector<std::string> host_env = both, join_env = both;
  host_env.insert(host_env.end(), {"KVT_PLAYER=A", "KVT_TEST_KEYS=" + host_keys});
  // Only the joiner's copy makes its player leave: on the host too, the quit would race the
  // joiner's and the host could end the session first.
  join_env.insert(join_env.end(), {"KVT_PLAYER=B", "KVT_TEST_KEYS=" + join_keys, "KVT_TEST_QUIT=2 1 900"});

  const e2e_pair_run run = e2e_run_pair(trees, host_env, join_env,
                                        [&] { return lobby.wait_log("A hosts game 1 \"Hall\"", 120000).has_value(); });
  ASSERT_TRUE(run.hosted) << run.host.err;
  const startup_run_result &host = run.host, &joiner = run.joiner;
  ASSERT_FALSE(host.signalled) << host.err;
  ASSERT_FALSE(joiner.signalled) << joiner.err;
  EXPECT_EQ(host.status, 0) << host.err;
  EXPECT_EQ(joiner.status, 0) << joiner.err;
  EXPECT_NE(host.err.find("net menu: B is joining; saving and starting the two-player game\n"), std::string::npos)
      << host.err;
  EXPECT_NE(host.err.find("two-player session begins as player 1"), std::string::npos) << host.err;
  EXPECT_NE(joiner.err.find("two-player session begins as player 2"), std::string::npos) << joiner.err;
  for (const std::string *err : {&host.err, &joiner.err}) {
    EXPECT_EQ(err->find("no longer agree"), std::string::npos) << *err;
    EXPECT_NE(err->find("native: 0 different asserts fired\n"), std::string::npos) << *err;
  }
  // The joiner's player leaves at step 900: the joiner ends on a clean main menu, the host plays
  // on alone, is told after 90 passes of play, and its game is listed again.
  EXPECT_NE(joiner.err.find("net menu: the two-player game is over (this player has left the game)\n"),
            std::string::npos)
      << joiner.err;
  EXPECT_EQ(last_mode(joiner.err), 2) << joiner.err;
  // The host may be a few steps behind when the joiner's copy leaves: it hears the quit or the
  // closed link, and ends either way.
  EXPECT_NE(host.err.find("net menu: the two-player game is over (the other player has left"), std::string::npos)
      << host.err;
  EXPECT_NE(host.err.find("net menu: B has left the game\n"), std::string::npos) << host.err;
  EXPECT_EQ(last_mode(host.err), 11) << host.err;
  const std::vector<std::string> log = lobby.log();
  EXPECT_EQ(count_of(log, "A hosts game"), 2u);
  EXPECT_EQ(count_of(log, "A hosts game 2 \"Hall\""), 1u);
  EXPECT_EQ(count_of(log, "B joined game 1 \"Hall\""), 1u);

  // The password: in no output but the key script's echo, no file of the two trees, no lobby line.
  EXPECT_EQ(without_key_echo(host.err).find(secret), std::string::npos);
  EXPECT_EQ(without_key_echo(joiner.err).find(secret), std::string::npos);
  EXPECT_EQ(files_holding(root, secret), std::vector<std::string>{});
  for (const std::string &line : log) EXPECT_EQ(line.find(secret), std::string::npos) << line;

  // The saves copied back home load into the game (slot 1 by the main menu's road).
  const std::vector<std::string> load_env = e2e_game_env({"KVT_TEST_KEYS=P 2 E 20 C1", "KVT_FRAMES=500"});
  startup_run_result loads[2];
  std::thread load_thread([&] { loads[0] = startup_run_game(host_home, {}, load_env, startup_hang_timeout); });
  loads[1] = startup_run_game(join_home, {}, load_env, startup_hang_timeout);
  load_thread.join();
  for (const startup_run_result &load : loads) {
    EXPECT_EQ(load.status, 0) << load.err;
    EXPECT_EQ(last_mode(load.err), 11) << load.err;
    EXPECT_NE(load.err.find("native: 0 different asserts fired\n"), std::string::npos) << load.err;
  }
  startup_remove_folder(root);
}

// The host's own player goes back to the main menu at a step of the game: its copy ends the
// session and closes the link while the joiner's copy still plays. The joiner hears the link end,
// keeps its progress, shows who left on the Message screen and runs on to its step limit.
TEST(NetMenu, TheHostLeavingFirstEndsTheJoinersSessionAndItRunsOn) {
  signal(SIGPIPE, SIG_IGN);
  std::string why;
  const std::string base = e2e_prepared_character(&why);
  ASSERT_FALSE(base.empty()) << why;
  lobby_test::server lobby;
  ASSERT_NE(lobby.port(), 0);
  const e2e_pair_trees trees = e2e_make_pair_trees(base);
  const std::string &root = trees.root, &join_home = trees.join_home;
  const std::vector<std::string> both = {"KVT_LOBBY=127.0.0.1:" + std::to_string(lobby.port()), "KVT_FRAMES=700"};
  std::vector<std::string> host_env = both, join_env = both;
  host_env.insert(host_env.end(), {"KVT_PLAYER=A", "KVT_TEST_QUIT=1 1 600",
                                   "KVT_TEST_KEYS=P 2 D D E 20 C1 30 B B B B B B B B T:Hall E E E"});
  join_env.insert(join_env.end(), {"KVT_PLAYER=B", "KVT_TEST_KEYS=P 2 D D D E 20 C1 30 E"});

  const e2e_pair_run run = e2e_run_pair(trees, host_env, join_env,
                                        [&] { return lobby.wait_log("A hosts game 1 \"Hall\"", 120000).has_value(); });
  ASSERT_TRUE(run.hosted) << run.host.err;
  const startup_run_result &host = run.host, &joiner = run.joiner;
  ASSERT_FALSE(host.signalled) << host.err;
  ASSERT_FALSE(joiner.signalled) << joiner.err;
  EXPECT_EQ(host.status, 0) << host.err;
  EXPECT_EQ(joiner.status, 0) << joiner.err;
  EXPECT_NE(joiner.err.find("two-player session begins as player 2"), std::string::npos) << joiner.err;
  EXPECT_NE(host.err.find("native input: player 1 chose to go back to the main menu at step 600\n"), std::string::npos)
      << host.err;
  EXPECT_NE(host.err.find("net menu: the two-player game is over (this player has left the game)\n"), std::string::npos)
      << host.err;
  EXPECT_EQ(last_mode(host.err), 2) << host.err;
  EXPECT_NE(joiner.err.find("net menu: the two-player game is over (the other player has left)\n"), std::string::npos)
      << joiner.err;
  EXPECT_NE(joiner.err.find("net: progress kept: " + join_home + saves + "kvtc_1.sav\n"), std::string::npos)
      << joiner.err;
  EXPECT_NE(joiner.err.find("native: 700 frames run, stopping\n"), std::string::npos) << joiner.err;
  EXPECT_EQ(last_mode(joiner.err), 16) << joiner.err;
  for (const std::string *err : {&host.err, &joiner.err}) {
    EXPECT_EQ(err->find("no longer agree"), std::string::npos) << *err;
    EXPECT_NE(err->find("native: 0 different asserts fired\n"), std::string::npos) << *err;
  }
  startup_remove_folder(root);
}

// A forced disagreement in a session begun from the network menu: the host's copy alone gets an
// item at step 600 of the session, so the next state hash differs. Both copies stop, each is told
// the two no longer agree (the one that noticed and the one it told), and neither keeps anything:
// every file of the keep list is reported as not kept, none is copied home.
TEST(NetMenu, AForcedDisagreementInASessionInPlaceKeepsNothingOnEitherCopy) {
  signal(SIGPIPE, SIG_IGN);
  std::string why;
  const std::string base = e2e_prepared_character(&why);
  ASSERT_FALSE(base.empty()) << why;
  lobby_test::server lobby;
  ASSERT_NE(lobby.port(), 0);
  const e2e_pair_trees trees = e2e_make_pair_trees(base);
  const std::vector<std::string> both = {"KVT_LOBBY=127.0.0.1:" + std::to_string(lobby.port()), "KVT_FRAMES=1200"};
  std::vector<std::string> host_env = both, join_env = both;
  host_env.insert(host_env.end(), {"KVT_PLAYER=A", "KVT_TEST_GIVE=600,158,1",
                                   "KVT_TEST_KEYS=P 2 D D E 20 C1 30 B B B B B B B B T:Hall E E E"});
  join_env.insert(join_env.end(), {"KVT_PLAYER=B", "KVT_TEST_KEYS=P 2 D D D E 20 C1 30 E"});
  const e2e_pair_run run = e2e_run_pair(trees, host_env, join_env,
                                        [&] { return lobby.wait_log("A hosts game 1 \"Hall\"", 120000).has_value(); });
  ASSERT_TRUE(run.hosted) << run.host.err;
  const std::string disagree =
      "the two copies of the game no longer agree (this is a bug; nothing from this session is kept)";
  for (const auto &[r, home, kept] :
       {std::tuple{&run.host, trees.host_home, std::vector<std::string>{"kvtc_1.sav", "kvtw_1.sav"}},
        std::tuple{&run.joiner, trees.join_home, std::vector<std::string>{"kvtc_2.sav"}}}) {
    const std::string &err = r->err;
    ASSERT_FALSE(r->signalled) << err;
    EXPECT_EQ(r->status, 0) << err;
    EXPECT_NE(err.find("net menu: the two-player game is over (" + disagree + ")\n"), std::string::npos) << err;
    for (const std::string &name : kept)
      EXPECT_NE(err.find("net: " + name + " is NOT kept: the two copies had fallen out of step\n"), std::string::npos)
          << err;
    EXPECT_EQ(err.find("net: progress kept"), std::string::npos) << err;
    EXPECT_EQ(err.find("the other player has left"), std::string::npos) << err;
    for (const auto &entry : fs::directory_iterator(home + saves))
      EXPECT_NE(entry.path().extension(), ".before_net") << entry.path();  // no save was replaced
  }
  startup_remove_folder(trees.root);
}

TEST(NetMenu, StartedByRestartTheHostComesHomeAndListsItsGameAgainUnderTheSamePassword) {
  signal(SIGPIPE, SIG_IGN);
  std::string why;
  const std::string base = e2e_prepared_character(&why);
  ASSERT_FALSE(base.empty()) << why;
  lobby_test::server lobby;
  ASSERT_NE(lobby.port(), 0);
  const e2e_pair_trees trees = e2e_make_pair_trees(base);
  const std::string &root = trees.root, &host_home = trees.host_home, &join_home = trees.join_home;
  const std::string secret = "Zq9-restart-pass";
  const std::string address = "127.0.0.1:" + std::to_string(lobby.port());
  // The joiner's restarted copy stops at its step limit: the host's hears it gone and goes home.
  const std::vector<std::string> host_env =
      e2e_game_env({"KVT_LOBBY=" + address, "KVT_NET_RESTART=1", "KVT_PLAYER=A", "KVT_FRAMES=2500",
                    "KVT_TEST_KEYS=P 2 D D E 20 C1 30 B B B B B B B B T:Hall E T:" + secret + " E E"});
  const std::vector<std::string> join_env =
      e2e_game_env({"KVT_LOBBY=" + address, "KVT_NET_RESTART=1", "KVT_PLAYER=B", "KVT_FRAMES=1000",
                    "KVT_TEST_KEYS=P 2 D D D E 20 C1 30 E 20 T:" + secret + " E"});
  // The host is started with an argument of its own, which its restarted copy must still have.
  const std::string marker = "--kvt-restart-marker-" + std::to_string(getpid());
  startup_run_result host, joiner;
  std::thread host_thread([&] { host = startup_run_game(host_home, {marker}, host_env, startup_hang_timeout); });
  ASSERT_TRUE(lobby.wait_log("A hosts game 1 \"Hall\"", 120000));
  std::atomic<bool> restarted_with_marker{false}, joiner_done{false};
  std::thread watch([&] {
    while (!joiner_done && !restarted_with_marker) {
      restarted_with_marker = process_in_session_with(marker, host_home);
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  });
  joiner = startup_run_game(join_home, {}, join_env, startup_hang_timeout);
  joiner_done = true;
  watch.join();
  EXPECT_TRUE(restarted_with_marker) << "the host's copy restarted into its session without its arguments";
  const bool listed_again = lobby.wait_log("A hosts game 2 \"Hall\"", 120000).has_value();

  // The game listed again opens only with the host's password.
  int wrong = -1, right = -1;
  char error[200] = {};
  if (listed_again && lobby_connect(address.c_str(), "C", error, sizeof error)) {
    lobby_game games[4] = {};
    int count = lobby_list(games, 4, error, sizeof error);
    for (int i = 0; i < count; i++) {
      if (strcmp(games[i].name, "Hall") != 0) continue;
      EXPECT_TRUE(games[i].locked);
      wrong = lobby_join(&games[i], "not-the-password", error, sizeof error);
      if (!wrong) {
        lobby_disconnect();
        lobby_connect(address.c_str(), "C", error, sizeof error);
      }
      right = lobby_join(&games[i], secret.c_str(), error, sizeof error);
    }
  }
  lobby_disconnect();
  host_thread.join();

  EXPECT_TRUE(listed_again);
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(right, 1) << error;
  EXPECT_EQ(host.status, 0) << host.err;
  EXPECT_EQ(joiner.status, 0) << joiner.err;
  EXPECT_NE(host.err.find("two-player session begins as player 1"), std::string::npos) << host.err;
  EXPECT_NE(joiner.err.find("two-player session begins as player 2"), std::string::npos) << joiner.err;
  for (const std::string *err : {&host.err, &joiner.err}) EXPECT_EQ(err->find("no longer agree"), std::string::npos);
  EXPECT_EQ(without_key_echo(host.err).find(secret), std::string::npos);
  EXPECT_EQ(without_key_echo(joiner.err).find(secret), std::string::npos);
  EXPECT_EQ(files_holding(root, secret), std::vector<std::string>{});
  for (const std::string &line : lobby.log()) EXPECT_EQ(line.find(secret), std::string::npos) << line;
  startup_remove_folder(root);
}

}  // namespace
