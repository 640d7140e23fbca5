// Odd save files at start-up, in the built kvt-game, ended by the step limit: a FIFO in place of the
// account file and of a character file must not stop the game (only regular files are opened), a
// character file of a newer build is reported, and the run's end by KVT_FRAMES writes the debug
// log with that report, as a quit does.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "e2e_support.h"
#include "startup_support.h"

namespace {

TEST(odd_saves_log_e2e, fifos_in_place_of_saves_do_not_stop_the_game_and_the_step_limit_writes_the_log) {
  const std::string folder = startup_make_run_folder(true);
  const std::string saves = folder + startup_save_folder;
  std::filesystem::create_directories(saves);
  ASSERT_EQ(mkfifo((saves + "/account.sav").c_str(), 0644), 0);
  ASSERT_EQ(mkfifo((saves + "/kvtc_1.sav").c_str(), 0644), 0);
  // A whole header of a newer build's data version (10) in slot 2.
  std::string header(304, '\0');
  const uint32_t version = 4, magic_and_data = 0x000A0055;
  std::memcpy(&header[0], &version, 4);
  std::memcpy(&header[4], &magic_and_data, 4);
  std::ofstream(saves + "/kvtc_2.sav", std::ios::binary) << header;

  // The main menu, then the character selection, which reads every slot's file.
  startup_run_result run = startup_run_game(
      folder, {}, e2e_game_env({"KVT_SEED=1234", "KVT_FRAMES=160", "KVT_TEST_KEYS=P 2 E 10"}), startup_hang_timeout);
  ASSERT_FALSE(run.signalled) << run.err;
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("native: test keys -  (app mode 6)"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("native: 160 frames run, stopping"), std::string::npos) << run.err;
  // The account check made a new account file in place of the FIFO.
  EXPECT_TRUE(std::filesystem::is_regular_file(saves + "/account.sav"));
  const std::string log = startup_read_file(folder + "/debug_log.txt");
  EXPECT_NE(log.find("ASSERT( data_version <= save_data_version )\r\n"), std::string::npos) << log;
  if (!HasFailure()) startup_remove_folder(folder);
}

}  // namespace
