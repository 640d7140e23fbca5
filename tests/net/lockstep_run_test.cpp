// Two copies of the built kvt-game in lockstep over a direct link on loopback: they stay in step
// with equal state hashes, and a copy whose state differs stops both at the first hash step.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "startup/startup_support.h"
#include "support/free_port.h"

namespace {

const std::vector<std::string> headless = {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy",
                                           "MESA_SHADER_CACHE_DISABLE=true"};

std::string lines_with(const std::string &text, const std::string &what) {
  std::istringstream in(text);
  std::string out;
  for (std::string line; std::getline(in, line);)
    if (line.find(what) != std::string::npos) out += line + "\n";
  return out;
}

struct pair_run {
  startup_run_result host, joiner;
};

// Runs a hosting and a joining copy, each in its own folder, with their own extra variables.
pair_run run_pair(const std::string &host_folder, const std::string &joiner_folder, std::vector<std::string> host_env,
                  std::vector<std::string> joiner_env) {
  int port = test_free_port();
  host_env.insert(host_env.end(), headless.begin(), headless.end());
  joiner_env.insert(joiner_env.end(), headless.begin(), headless.end());
  host_env.push_back("KVT_NET_HOST=" + std::to_string(port));
  joiner_env.push_back("KVT_NET_JOIN=127.0.0.1:" + std::to_string(port));
  pair_run run;
  std::thread host([&] { run.host = startup_run_game(host_folder, {}, host_env, startup_hang_timeout); });
  run.joiner = startup_run_game(joiner_folder, {}, joiner_env, startup_hang_timeout);
  host.join();
  return run;
}

TEST(LockstepRun, TwoCopiesOverADirectLinkStayInStep) {
  std::string a = startup_make_run_folder(true), b = startup_make_run_folder(true);
  const std::vector<std::string> both = {"KVT_FRAMES=260", "KVT_NET_DEBUG=1"};
  std::vector<std::string> host_env = both;
  host_env.push_back("KVT_SEED=4242");
  pair_run run = run_pair(a, b, host_env, both);
  EXPECT_EQ(run.host.status, 0) << run.host.err;
  EXPECT_EQ(run.joiner.status, 0) << run.joiner.err;
  EXPECT_NE(run.host.err.find("native input: connected as player 1, the hosting copy (seed 4242)\n"), std::string::npos)
      << run.host.err;
  EXPECT_NE(run.joiner.err.find("native input: connected as player 2, the joining copy (seed 4242)\n"),
            std::string::npos)
      << run.joiner.err;
  for (const std::string *err : {&run.host.err, &run.joiner.err}) {
    EXPECT_EQ(err->find("no longer agree"), std::string::npos) << *err;
  }
  // The copy that reaches its last frame first ends, and the other then reports it as left: on a
  // busy machine the other may be a hash step or two short of it. Over the steps both played the
  // lines are equal.
  std::string longer = lines_with(run.host.err, " state hash "), shorter = lines_with(run.joiner.err, " state hash ");
  if (shorter.size() > longer.size()) std::swap(shorter, longer);
  EXPECT_EQ(std::count(longer.begin(), longer.end(), '\n'), 9) << longer;  // steps 0, 32, ..., 256
  EXPECT_GE(std::count(shorter.begin(), shorter.end(), '\n'), 4) << shorter;
  EXPECT_EQ(longer.substr(0, shorter.size()), shorter);
  startup_remove_folder(a);
  startup_remove_folder(b);
}

// The joiner's test keys work its menus directly, outside the lockstep: its state parts from the
// host's, and the first hash step after that stops both, each writing its records.
TEST(LockstepRun, ACopyWhoseStateDiffersStopsBothAtTheFirstHashStep) {
  std::string a = startup_make_run_folder(true), b = startup_make_run_folder(true);
  const std::vector<std::string> both = {"KVT_FRAMES=600", "KVT_NET_DEBUG=1", "KVT_SEED=7"};
  std::vector<std::string> joiner_env = both;
  joiner_env.push_back("KVT_TEST_KEYS=P 2 E 20 C1 30 E 20 E");
  pair_run run = run_pair(a, b, both, joiner_env);
  EXPECT_EQ(run.host.status, 0) << run.host.err;
  EXPECT_EQ(run.joiner.status, 0) << run.joiner.err;
  const std::string agree =
      "the two copies of the game no longer agree (this is a bug; nothing from this session is kept) at step ";
  std::vector<std::string> records;
  for (const auto &[err, folder, role] :
       {std::tuple{&run.host.err, a, "host"}, std::tuple{&run.joiner.err, b, "joiner"}}) {
    size_t at = err->find(agree);
    ASSERT_NE(at, std::string::npos) << *err;
    EXPECT_EQ(err->find("frames run, stopping"), std::string::npos) << *err;
    // Exactly one copy finds the difference itself, the other hears reason 1.
    bool found = err->find("this copy's state hash is") != std::string::npos;
    bool heard = err->find("(reason 1)\n") != std::string::npos;
    EXPECT_TRUE(found || heard) << *err;
    // The step of the disagreement: the one this copy found, else the one the other copy reports.
    std::string found_line = lines_with(*err, " this copy's state hash is ");
    std::string stop_line = lines_with(*err, "the other copy stops at its step ");
    unsigned disagreement = found ? (unsigned)std::stoul(found_line.substr(found_line.find("at step ") + 8))
                                  : (unsigned)std::stoul(stop_line.substr(stop_line.find("its step ") + 9));
    EXPECT_EQ(disagreement % 32, 0u);
    std::string record = folder + "/net_desync_" + std::to_string(disagreement) + ".txt";
    records.push_back(record);
    std::ifstream in(record);
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first,
              std::string("KVT desync record, ") + role + ", disagreement at step " + std::to_string(disagreement))
        << record << "\n"
        << *err;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t records = 0;
    for (size_t p = text.find("step "); p != std::string::npos; p = text.find("\nstep ", p + 1)) records++;
    EXPECT_GE(records, 1u);
    EXPECT_LE(records, 8u);
  }
  // The tool the message names shows where the two copies' records part.
  ASSERT_EQ(records.size(), 2u);
  std::string command = std::string(KVT_SOURCE_DIR) + "/tools/compare_desync " + records[0] + " " + records[1];
  FILE *tool = popen(command.c_str(), "r");
  ASSERT_NE(tool, nullptr);
  char line[512] = "";
  EXPECT_NE(fgets(line, sizeof line, tool), nullptr);
  EXPECT_EQ(std::string(line).rfind("line ", 0), 0u) << line;
  EXPECT_EQ(WEXITSTATUS(pclose(tool)), 1);
  startup_remove_folder(a);
  startup_remove_folder(b);
}

}  // namespace
