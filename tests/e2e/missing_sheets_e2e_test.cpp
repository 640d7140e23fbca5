// A pack without the player's body sheets and without the monsters' sheets, in the built kvt-game:
// a character is made, plays among monsters, and is saved and quit through the pause menu. The
// game must not crash: each missing entry is reported (the assertion on standard error, the
// entry's name in the debug log) and the game goes on without those pictures.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kvt_pack_writer.h"
#include "startup_support.h"

namespace {

bool starts_with(const std::string &text, const std::string &start) { return text.rfind(start, 0) == 0; }

// Hit points of the last KVT_WATCH_PLAYER line and the monsters near it then (-1 without a line).
void last_player_line(const std::string &err, int *hit_points, int *monsters) {
  *hit_points = *monsters = -1;
  std::istringstream in(err);
  std::string line;
  while (std::getline(in, line)) {
    unsigned step = 0;
    float x = 0, y = 0, px = 0, py = 0;
    int world = 0, hp = 0, gold = 0, items = 0, blocks = 0, solid = 0, near = 0, state = 0;
    if (sscanf(line.c_str(),
               "native: player frame %u: at %f,%f world %d, hit points %d, gold %d, items %d, blocks %d, solid near "
               "%d, monsters near %d, pointer at %f,%f, game state %d",
               &step, &x, &y, &world, &hp, &gold, &items, &blocks, &solid, &near, &px, &py, &state) == 13) {
      *hit_points = hp;
      *monsters = near;
    }
  }
}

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

  const std::string keys = "P 30 C1 30 E 20 E 20 T:Ada 20 E 20 E 20 E 20 E 20 E 60 X 200 X 30 D 30 E";
  startup_run_result run =
      startup_run_game(folder, {},
                       {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy", "MESA_SHADER_CACHE_DISABLE=true",
                        "KVT_SEED=1234", "KVT_FRAMES=1200", "KVT_WATCH_PLAYER=1", "KVT_TEST_KEYS=" + keys},
                       400);
  ASSERT_FALSE(run.signalled) << run.err;
  EXPECT_EQ(run.status, 0) << run.err;
  // The game ran with a monster near the player, then quit through the pause menu (not the step limit).
  int hit_points = 0, monsters = 0;
  last_player_line(run.err, &hit_points, &monsters);
  EXPECT_GT(hit_points, 0) << run.err;
  EXPECT_GT(monsters, 0) << run.err;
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
