// Drawing never changes the game: the same seeded, scripted game played with the OpenGL device,
// with the null device (KVT_NULL_DEVICE=1) and with the null device that draws only the frames it
// pictures (KVT_NULL_DEVICE=pictures) writes the same checksum line for every step all played. A
// difference names the first step where the games part. The last draws each of its pictures: every
// one shows its own screen. (Its pictures are not compared with the OpenGL device's here: a frame
// of a menu that animates per drawn frame depends on how many frames the machine drew between two
// steps, which the OpenGL device does as fast as it can.)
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

std::string bytes_of(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

TEST(NullDevice, TheGameIsTheSameWithAndWithoutPictures) {
  // The main menu, the character's name, the intro, the world, then a few steps of walking and
  // digging: a picture of each.
  const std::string keys =
      "S:menu P 2 E 20 C1 30 E 20 E 20 T:Ada 20 S:name E 20 E 20 E 20 E 20 S:intro E 60 X 100 S:world D 1 D 1 D "
      "50 U 30 L 30 L 2 S:dug";
  const char *pictured[] = {"menu", "name", "intro", "world", "dug"};
  constexpr int runs_count = 3;
  const char *devices[runs_count] = {"KVT_NULL_DEVICE=0", "KVT_NULL_DEVICE=1", "KVT_NULL_DEVICE=pictures"};
  std::string folders[runs_count];
  startup_run_result runs[runs_count];
  std::thread threads[runs_count];
  for (int i = 0; i < runs_count; i++) {
    folders[i] = startup_make_run_folder(true);
    startup_config_without_bloom(folders[i]);
    threads[i] = std::thread([&, i] {
      runs[i] = startup_run_game(folders[i], {},
                                 e2e_game_env({devices[i], "KVT_SEED=7", "KVT_FRAMES=1000", "KVT_TEST_KEYS=" + keys,
                                               "KVT_SCREENSHOT_STEPS=", "KVT_SCREENSHOTS=" + folders[i],
                                               "KVT_CHECKSUM=" + folders[i] + "/checksum.txt"}),
                                 startup_hang_timeout);
    });
  }
  for (std::thread &t : threads) t.join();
  for (int i = 0; i < runs_count; i++) {
    ASSERT_FALSE(runs[i].signalled) << runs[i].err;
    EXPECT_EQ(runs[i].status, 0) << runs[i].err;
    EXPECT_NE(runs[i].err.find("native: 0 different asserts fired\n"), std::string::npos) << runs[i].err;
  }
  EXPECT_EQ(runs[0].err.find("null device"), std::string::npos) << runs[0].err;
  EXPECT_NE(runs[1].err.find("vro_gl: the null device draws nothing (KVT_NULL_DEVICE)\n"), std::string::npos)
      << runs[1].err;
  EXPECT_NE(runs[2].err.find("vro_gl: the null device draws only the frames pictured (KVT_NULL_DEVICE)\n"),
            std::string::npos)
      << runs[2].err;
  const std::vector<std::string> drawn = lines_of(folders[0] + "/checksum.txt");
  for (int run = 1; run < runs_count; run++) {
    const std::vector<std::string> other = lines_of(folders[run] + "/checksum.txt");
    const size_t common = std::min(drawn.size(), other.size());
    EXPECT_GE(common, 100u) << devices[run] << ": the game mode was reached for fewer than 100 steps";
    for (size_t i = 0; i < common; i++)
      ASSERT_EQ(drawn[i], other[i]) << devices[run] << ": the games part at step "
                                    << drawn[i].substr(0, drawn[i].find(' '));
  }
  // Each picture of the pictures-only run is drawn: not one colour, and unlike every other one (a
  // picture whose frame was not drawn would repeat the last frame that was).
  std::vector<std::string> pictures;
  for (const char *name : pictured) {
    const std::string picture = bytes_of(folders[2] + "/" + name + ".bmp");
    ASSERT_GT(picture.size(), 54u + 3u) << "no picture " << name;
    bool one_colour = true;
    for (size_t i = 54 + 3; i + 3 <= picture.size() && one_colour; i += 3)
      one_colour = picture.compare(i, 3, picture, 54, 3) == 0;
    EXPECT_FALSE(one_colour) << "the picture " << name << " is one colour";
    for (size_t other = 0; other < pictures.size(); other++)
      EXPECT_NE(picture, pictures[other]) << "the pictures " << pictured[other] << " and " << name << " are the same";
    pictures.push_back(picture);
  }
  for (const std::string &folder : folders) startup_remove_folder(folder);
}

}  // namespace
