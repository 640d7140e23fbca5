// The built kvt-game from a fresh working folder: a new character with a new world, a little
// play, then the pause menu's save entry. The world the room population made must fit the save
// buffer, so the world file is written and nothing asserts on the way.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "startup_support.h"

namespace {

const std::string save_folder = "/native_appdata/Mirrowdel Games/Cinderdeep";

TEST(new_world_save_e2e, a_new_world_is_saved_from_the_pause_menu_without_an_assertion) {
  const std::string folder = startup_make_run_folder(true);
  ASSERT_FALSE(folder.empty());
  startup_config_without_bloom(folder);
  // The second Escape opens the pause menu once the world is up: G holds the script until the game
  // mode (however many steps the machine takes to make the new world), and the world's first steps
  // in it are given 300 more.
  const std::string keys = "P 2 E 20 C1 30 E 20 E 20 T:Ada 20 E 20 E 20 E 20 E 20 E 60 X G 300 X 30 D 30 E 60";
  const startup_run_result run =
      startup_run_game(folder, {},
                       {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy", "MESA_SHADER_CACHE_DISABLE=true",
                        "KVT_FRAMES=2600", "KVT_TEST_KEYS=" + keys},
                       startup_hang_timeout);
  EXPECT_FALSE(run.signalled) << run.err;
  EXPECT_EQ(run.status, 0) << run.err;
  // The game mode was reached, and the save entry ended it in the quit mode.
  EXPECT_NE(run.err.find("app mode 11)"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("native: test keys - 60 (app mode 12)"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("ASSERT("), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("native: 0 different asserts fired\n"), std::string::npos) << run.err;
  EXPECT_TRUE(std::filesystem::exists(folder + save_folder + "/kvtc_1.sav"));
  EXPECT_TRUE(std::filesystem::exists(folder + save_folder + "/kvtw_1.sav"));
  startup_remove_folder(folder);
}

}  // namespace
