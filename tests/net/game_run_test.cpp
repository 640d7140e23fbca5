// Runs of the built kvt-game: the start state at the main menu, a recorded run and its replay, and
// a new character's game whose checksum lines repeat run after run and under replay.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "startup/startup_support.h"

namespace {

const std::vector<std::string> headless = {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy",
                                           "MESA_SHADER_CACHE_DISABLE=true"};

std::vector<std::string> with(const std::vector<std::string> &more) {
  std::vector<std::string> env = headless;
  env.insert(env.end(), more.begin(), more.end());
  return env;
}

// The progress lines of a run ("native: frame ...", the stop line), in order.
std::string progress(const std::string &err) {
  std::istringstream in(err);
  std::string out;
  for (std::string line; std::getline(in, line);)
    if (line.rfind("native: frame ", 0) == 0 || line.find("frames run, stopping") != std::string::npos)
      out += line + "\n";
  return out;
}

size_t count(const std::string &text, const std::string &what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
  return n;
}

TEST(GameRun, TheFirstMainMenuEntryRecordsTheStartStateOnce) {
  std::string folder = startup_make_run_folder(true);
  startup_run_result run = startup_run_game(folder, {}, with({"KVT_FRAMES=150"}));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(count(run.err, "native input: start state recorded ("), 1u) << run.err;
  EXPECT_NE(run.err.find(" memory blocks, "), std::string::npos);
  EXPECT_EQ(run.err.find("native input: recording"), std::string::npos);
  startup_remove_folder(folder);
}

TEST(GameRun, ARecordedRunReplaysWithItsSeed) {
  std::string folder = startup_make_run_folder(true);
  std::string file = folder + "/run.rec";
  startup_run_result recorded =
      startup_run_game(folder, {}, with({"KVT_FRAMES=120", "KVT_SEED=4321", "KVT_RECORD=" + file}));
  EXPECT_EQ(recorded.status, 0) << recorded.err;
  EXPECT_NE(recorded.err.find("native input: recording to " + file + "\n"), std::string::npos) << recorded.err;
  std::ifstream in(file, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GE(bytes.size(), 12u);
  EXPECT_EQ(bytes.substr(0, 8), "KVTREC1\n");
  EXPECT_EQ(bytes.substr(8, 4), std::string("\xE1\x10\0\0", 4));  // 4321
  EXPECT_EQ((bytes.size() - 12) % 60, 0u);

  // The replay takes the recording's seed whatever KVT_SEED says, and steps alike.
  startup_run_result replayed =
      startup_run_game(folder, {}, with({"KVT_FRAMES=120", "KVT_SEED=99", "KVT_REPLAY=" + file}));
  EXPECT_EQ(replayed.status, 0) << replayed.err;
  EXPECT_NE(replayed.err.find("native input: replaying " + file + " (seed 4321)\n"), std::string::npos) << replayed.err;
  EXPECT_EQ(progress(replayed.err), progress(recorded.err));
  EXPECT_EQ(replayed.err.find("where the recording has"), std::string::npos) << replayed.err;
  startup_remove_folder(folder);
}

std::string read_file(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Main menu, a new character in slot 1, the intro skipped, then steps of the world with a little
// walking and two clicks.
const std::string new_character_keys =
    "KVT_TEST_KEYS=P 2 E 20 C1 30 E 20 E 20 T:Ada 20 E 20 E 20 E 20 E 20 E 60 X 100 D 1 D 1 D 50 U 30 L";

// Runs the new character's game in a fresh save folder; its checksum lines.
std::string checksum_run(const std::string &folder, const std::string &name, std::vector<std::string> more) {
  startup_remove_folder(folder + "/native_appdata");
  startup_config_without_bloom(folder);
  const std::string file = folder + "/" + name;
  more.insert(more.end(), {"KVT_FRAMES=700", new_character_keys, "KVT_CHECKSUM=" + file});
  startup_run_result run = startup_run_game(folder, {}, with(more), startup_hang_timeout);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("native: 0 different asserts fired"), std::string::npos) << run.err;
  return read_file(file);
}

TEST(GameRun, ANewCharactersGameGivesTheSameChecksumsTwice) {
  std::string folder = startup_make_run_folder(true);
  const std::string lines = checksum_run(folder, "first.txt", {"KVT_SEED=77"});
  // The game mode was reached and ran for a couple of hundred steps.
  EXPECT_GT(count(lines, "\n"), 150u) << lines.substr(0, 200);
  EXPECT_EQ(lines.rfind("0 rand ", 0), 0u) << lines.substr(0, 200);
  EXPECT_EQ(checksum_run(folder, "second.txt", {"KVT_SEED=77"}), lines);
  startup_remove_folder(folder);
}

TEST(GameRun, ANewCharactersGameReplaysToTheSameChecksums) {
  std::string folder = startup_make_run_folder(true);
  const std::string file = folder + "/game.rec";
  const std::string lines = checksum_run(folder, "recorded.txt", {"KVT_SEED=78", "KVT_RECORD=" + file});
  EXPECT_GT(count(lines, "\n"), 150u);
  // The replay takes the recording's seed, not its own.
  EXPECT_EQ(checksum_run(folder, "replayed.txt", {"KVT_SEED=5", "KVT_REPLAY=" + file}), lines);
  startup_remove_folder(folder);
}

TEST(GameRun, AnUnreadableRecordingLeavesTheLayerOff) {
  std::string folder = startup_make_run_folder(true);
  startup_run_result run = startup_run_game(folder, {}, with({"KVT_FRAMES=40", "KVT_REPLAY=" + folder + "/none"}));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("native input: cannot replay " + folder + "/none\n"), std::string::npos) << run.err;
  startup_remove_folder(folder);
}

}  // namespace
