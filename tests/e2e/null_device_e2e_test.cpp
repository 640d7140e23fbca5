// Drawing never changes the game: the same seeded, scripted game played once with the OpenGL
// device and once with the null device (KVT_NULL_DEVICE=1) writes the same checksum line for every
// step both played. A difference names the first step where the two games part.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "e2e/e2e_support.h"
#include "startup/startup_support.h"

namespace {

std::vector<std::string> lines_of(const std::string &path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(NullDevice, TheGameIsTheSameWithAndWithoutPictures) {
  const std::string keys = "P 2 E 20 C1 30 E 20 E 20 T:Ada 20 E 20 E 20 E 20 E 20 E 60 X 100 D 1 D 1 D 50 U 30 L 30 L";
  const char *devices[2] = {"KVT_NULL_DEVICE=0", "KVT_NULL_DEVICE=1"};
  std::string folders[2];
  startup_run_result runs[2];
  std::thread threads[2];
  for (int i = 0; i < 2; i++) {
    folders[i] = startup_make_run_folder(true);
    startup_config_without_bloom(folders[i]);
    threads[i] = std::thread([&, i] {
      runs[i] = startup_run_game(folders[i], {},
                                 e2e_game_env({devices[i], "KVT_SEED=7", "KVT_FRAMES=1000", "KVT_TEST_KEYS=" + keys,
                                               "KVT_CHECKSUM=" + folders[i] + "/checksum.txt"}),
                                 startup_hang_timeout);
    });
  }
  for (std::thread &t : threads) t.join();
  for (int i = 0; i < 2; i++) {
    ASSERT_FALSE(runs[i].signalled) << runs[i].err;
    EXPECT_EQ(runs[i].status, 0) << runs[i].err;
    EXPECT_NE(runs[i].err.find("native: 0 different asserts fired\n"), std::string::npos) << runs[i].err;
  }
  EXPECT_EQ(runs[0].err.find("null device"), std::string::npos) << runs[0].err;
  EXPECT_NE(runs[1].err.find("vro_gl: the null device draws nothing (KVT_NULL_DEVICE)\n"), std::string::npos)
      << runs[1].err;
  const std::vector<std::string> drawn = lines_of(folders[0] + "/checksum.txt"),
                                 null = lines_of(folders[1] + "/checksum.txt");
  const size_t common = std::min(drawn.size(), null.size());
  EXPECT_GE(common, 100u) << "the game mode was reached for fewer than 100 steps";
  for (size_t i = 0; i < common; i++)
    ASSERT_EQ(drawn[i], null[i]) << "the games part at step " << drawn[i].substr(0, drawn[i].find(' '));
  for (const std::string &folder : folders) startup_remove_folder(folder);
}

}  // namespace
