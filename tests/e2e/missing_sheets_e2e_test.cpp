// A pack without the player's body sheets and without the monsters' sheets, in the built kvt-game:
// a character is made, plays among monsters, and is saved and quit through the pause menu. The
// game must not crash: each missing entry is reported (the assertion on standard error, the
// entry's name in the debug log) and the game goes on without those pictures.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "kvt_pack_writer.h"
#include "startup_support.h"

namespace {

bool starts_with(const std::string &text, const std::string &start) { return text.rfind(start, 0) == 0; }

TEST(missing_sheets_e2e, the_game_plays_and_saves_without_the_players_and_the_monsters_sheets_reporting_each) {
  const std::string folder = startup_make_run_folder(false);
  std::vector<kvt_pack_source> sources, kept;
  std::string error;
  ASSERT_TRUE(kvt_pack_collect_folder(std::string(KVT_BINARY_DIR) + "/pack_root", &sources, &error)) << error;
  int left_out = 0;
  for (kvt_pack_source &s : sources) {
    if (starts_with(s.name, "player\\human\\") || starts_with(s.name, "units\\monsters\\mon_"))
      left_out++;
    else
      kept.push_back(std::move(s));
  }
  ASSERT_GT(left_out, 20);
  std::vector<uint8_t> pack;
  ASSERT_TRUE(kvt_pack_build(kept, &pack, &error)) << error;
  ASSERT_TRUE(kvt_pack_write_file(folder + "/KVT.zdp", pack, &error)) << error;
  startup_config_without_bloom(folder);

  const std::string keys = "P 2 E 20 C1 30 E 20 E 20 T:Ada 20 E 20 E 20 E 20 E 20 E 60 X 200 X 30 D 30 E";
  startup_run_result run = startup_run_game(
      folder, {}, e2e_game_env({"KVT_SEED=1234", "KVT_FRAMES=1200", "KVT_WATCH_PLAYER=1", "KVT_TEST_KEYS=" + keys}),
      startup_hang_timeout);
  ASSERT_FALSE(run.signalled) << run.err;
  EXPECT_EQ(run.status, 0) << run.err;
  // The game ran with a monster near the player, then quit through the pause menu (not the step limit).
  const std::vector<e2e_player_line> lines = e2e_player_lines(run.err);
  ASSERT_FALSE(lines.empty()) << run.err;
  EXPECT_GT(lines.back().hit_points, 0) << run.err;
  EXPECT_GT(lines.back().monsters_near, 0) << run.err;
  EXPECT_EQ(run.err.find("frames run, stopping"), std::string::npos) << run.err;
  // Each missing entry is reported: the pack's assertion, and its name in the debug log.
  EXPECT_NE(run.err.find("ASSERT( index != invalid_id )"), std::string::npos) << run.err;
  const std::string log = startup_read_file(folder + "/debug_log.txt");
  EXPECT_NE(log.find("Error loading file: player\\human\\human_"), std::string::npos) << log;
  EXPECT_NE(log.find("Error loading file: units\\monsters\\mon_"), std::string::npos) << log;
  // The game saved on leaving.
  EXPECT_GT(startup_read_file(folder + startup_save_folder + "/kvtc_1.sav").size(), 304u);
  EXPECT_GT(startup_read_file(folder + startup_save_folder + "/kvtw_1.sav").size(), 304u);
  if (!HasFailure()) startup_remove_folder(folder);
}

}  // namespace
