// Two players on one machine in the built kvt-game, in split view: the co-op script starts a local
// two-player game with the prepared character in slots 1 and 2. Player 1 plays with the keyboard
// and mouse (test keys), player 2 with a virtual game controller that the KVT_TEST_PAD hook
// attaches and moves (left stick walks, right stick aims, right trigger held punches, B picks up).
// A slime made beside them is punched first by player 2, then by player 1 until it dies; its gold
// falls to player 1. Both walk right, each with its own device, to the two-tile rise right of the
// start: player 2 digs its first tile, player 1 the second. Player 1 takes the object standing behind
// it with a right click (the sticks, class 85, come into its second inventory slot), walks on over
// the dug tiles and picks up the block its dig threw ahead with another right click; player 2
// takes the block in front of it with B.
// The split view is photographed, player 1 saves through the pause menu and quits, and a second
// run loads both characters: each carries what it carried in the world when the game was saved.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "startup_support.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t seed = 1234;
// The game mode starts at step 331 for this seed and script (both characters in view). The slime
// is made at step 353 one and a half tiles right of player 1; the draws of its death give this seed
// and script a gold drop.
constexpr uint32_t game_start = 331, monster_step = 353;
// Steps of the play (the test keys run from step 100; each key token takes 8 steps). Player 2
// punches from 361 to 661; player 1 from 678 to 1106; the slime dies in between (at 1053).
constexpr uint32_t pad_punch_from = 361, pad_punch_to = 661;
constexpr uint32_t mouse_punch_from = 678, mouse_punch_to = 1106;
// Player 2 walks right from 1101 to 1211 (stopped by the rise short of tile 76) and digs tile 76,96
// from 1231 to 1481; player 1 walks from 1522 to 1650 (stopped by tile 77 now) and digs it from
// 1681 to 1939.
constexpr uint32_t pad_walk_from = 1101, pad_walk_to = 1211, pad_dig_from = 1231, pad_dig_to = 1481;
constexpr uint32_t keys_walk_from = 1522, keys_walk_to = 1650, keys_dig_from = 1681, keys_dig_to = 1939;
// The right click on the object at 1985 (left of player 1), the walk right from 1996 and the right
// click on the dug block at 2070 (it rests at 80.7,97.0, the draws of the world's monsters before
// the dig decide where); the pause menu's "Save Game" chosen at 2233, "Exit Game" at 2365. Player 2
// presses B at 2001 and releases it at 2011: the block that rests in the box on its facing side is
// picked up on the release.
constexpr uint32_t save_step = 2233, pad_pick_release = 2011;
constexpr uint32_t frames = 2700;

const std::string keys =
    "565 M300,384 5 L 420 R 200 S:split-view 200 K100 120 k100 10 M300,384 5 L 250 R 20 M219,378 10 W 3 w 10 "
    "K100 12 k100 10 M300,378 10 W 3 w 60 X 20 "
    "S:coop-pause 20 "
    "M260,220 20 E 20 S:coop-saved 40 X 20 M260,350 20 E";
const std::string pad =
    "29 rightx=20000 1 righttrigger=32767 300 righttrigger=0 rightx=0 440 leftx=32767 110 leftx=0 10 "
    "rightx=20000 10 righttrigger=32767 250 righttrigger=0 rightx=0 520 b=1 10 b=0";

// The last line at or before a step (a default line when there is none).
e2e_player_line last_at(const std::vector<e2e_player_line> &lines, uint32_t step) {
  e2e_player_line found;
  for (const e2e_player_line &p : lines)
    if (p.step <= step) found = p;
  return found;
}

std::string carried_at(const std::vector<e2e_carry_line> &lines, uint32_t step) {
  std::string found = "(none)";
  for (const e2e_carry_line &c : lines)
    if (c.step <= step) found = c.carried;
  return found;
}

struct hp_line {
  uint32_t step;
  int hit_points;
};

std::vector<hp_line> monster_lines(const std::string &err) {
  std::vector<hp_line> lines;
  std::istringstream in(err);
  std::string line;
  while (std::getline(in, line)) {
    hp_line m{};
    if (sscanf(line.c_str(), "native: test monster frame %u: hit points %d", &m.step, &m.hit_points) == 2)
      lines.push_back(m);
  }
  return lines;
}

int hp_at(const std::vector<hp_line> &lines, uint32_t step) {
  int hp = -1;
  for (const hp_line &m : lines)
    if (m.step <= step) hp = m.hit_points;
  return hp;
}

std::vector<std::string> coop_env(const std::vector<std::string> &extra) {
  std::vector<std::string> env = {
      "KVT_SEED=" + std::to_string(seed),      "KVT_SCRIPT=coop", "KVT_SLOT=1", "KVT_SLOT2=2", "KVT_WATCH_CARRY=1",
      "SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS=1"};
  env.insert(env.end(), extra.begin(), extra.end());
  return e2e_game_env(env);
}

TEST(e2e_coop, two_players_walk_dig_and_fight_in_split_view_and_both_are_saved_with_what_they_carry) {
  std::string why;
  const std::string base = e2e_prepared_character(&why);
  ASSERT_FALSE(base.empty()) << why;
  const std::string folder = startup_make_run_folder(false);
  fs::copy(base, folder, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  const std::string saves = folder + startup_save_folder;
  fs::copy_file(saves + "/kvtc_1.sav", saves + "/kvtc_2.sav");
  fs::copy_file(saves + "/kvtw_1.sav", saves + "/kvtw_2.sav");
  // Without walking up one-tile rises, a walk into the rise stops in front of it, where a punch digs.
  startup_config_without_bloom(folder);
  std::ofstream(saves + "/kvt_config.txt", std::ios::binary | std::ios::app) << "auto_walk_up_one 0\r\n";
  const std::string shots = folder + "/shots";
  fs::create_directories(shots);

  // ---- the played run ----
  const std::string monster = "0," + std::to_string(monster_step) + ",1.5,0,1";
  const startup_run_result run =
      startup_run_game(folder, {},
                       coop_env({"KVT_FRAMES=" + std::to_string(frames), "KVT_WATCH_PLAYER=1",
                                 "KVT_NULL_DEVICE=pictures", "KVT_SCREENSHOTS=" + shots, "KVT_TEST_MONSTER=" + monster,
                                 "KVT_TEST_KEYS=" + keys, "KVT_TEST_PAD=" + pad}),
                       startup_hang_timeout);
  ASSERT_FALSE(run.signalled) << run.err;
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("native: 0 different asserts fired\n"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("native: test pad attached\n"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("native: coop frame 360: players 2, clients 2, views 2\n"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("native: test pad - "), run.err.find("native: test pad - step "))
      << "every pad token ran on an open pad";
  EXPECT_EQ(run.err.find("frames run, stopping"), std::string::npos) << "the quit came before the step limit";

  const std::vector<e2e_player_line> one = e2e_player_lines(run.err, 1), two = e2e_player_lines(run.err, 2);
  ASSERT_FALSE(one.empty()) << run.err;
  ASSERT_FALSE(two.empty()) << run.err;
  EXPECT_EQ(one.front().step, game_start + 9) << "the game mode started at another step";

  // Each device walks its own player only.
  struct walk_case {
    const char *who;
    uint32_t from, to;
    const std::vector<e2e_player_line> &walker, &other;
  } walks[] = {{"player 2 by the left stick", pad_walk_from, pad_walk_to + 10, two, one},
               {"player 1 by the D key", keys_walk_from, keys_walk_to + 10, one, two}};
  for (const walk_case &w : walks) {
    SCOPED_TRACE(w.who);
    EXPECT_GT(last_at(w.walker, w.to).x, last_at(w.walker, w.from).x + 8.0f);
    EXPECT_FLOAT_EQ(last_at(w.other, w.to).x, last_at(w.other, w.from).x);
  }
  EXPECT_FLOAT_EQ(last_at(two, pad_walk_to + 10).x, 75.4f);   // stopped by tile 76,96
  EXPECT_FLOAT_EQ(last_at(one, keys_walk_to + 10).x, 76.4f);  // by tile 77,96, once 76 was dug

  // The fight: the slime loses hit points while player 2 pulls the trigger (player 1 idle), then
  // while player 1 holds the button, until it dies.
  const std::vector<hp_line> hp = monster_lines(run.err);
  ASSERT_FALSE(hp.empty()) << run.err;
  EXPECT_LT(hp_at(hp, pad_punch_to), hp_at(hp, monster_step + 10) - 10) << run.err;
  EXPECT_GT(hp_at(hp, mouse_punch_from), 0);
  EXPECT_EQ(hp_at(hp, mouse_punch_to), 0) << run.err;
  EXPECT_NE(run.err.find("native: test monster drop: item class 0,"), std::string::npos) << run.err;
  EXPECT_LT(last_at(two, pad_punch_to).hit_points, last_at(two, pad_punch_from).hit_points)
      << "the slime struck back at player 2";

  // Digging: each player's punches open a tile of the rise in front of it, while the other rests.
  EXPECT_EQ(last_at(two, pad_dig_to + 10).solid_near, last_at(two, pad_dig_from).solid_near - 1) << run.err;
  EXPECT_EQ(last_at(one, keys_dig_to + 10).solid_near, last_at(one, keys_dig_from).solid_near - 1) << run.err;

  // The split view: both players' heads-up displays, the left half's and the right half's.
  ASSERT_NE(run.err.find("native: screenshot split-view at step "), std::string::npos) << run.err;
  const std::string shot = shots + "/split-view.bmp";
  startup_bmp picture;
  ASSERT_TRUE(picture.load(shot)) << shot;
  int same = 0, lit = 0;
  for (int y = 0; y < 40; y++)
    for (int x = 0; x < 40; x++) {
      const uint32_t left = picture.pixel(x, y), right = picture.pixel(picture.width / 2 + x, y);
      same += left == right;
      lit += left != 0;
    }
  EXPECT_GT(same, 1400) << "the corner of each half shows the same heads-up display";
  EXPECT_GT(lit, 400);
#ifdef KVT_E2E_KEEP
  fs::create_directories(KVT_E2E_KEEP);
  fs::copy_file(shot, std::string(KVT_E2E_KEEP) + "/split-view.bmp", fs::copy_options::overwrite_existing);
#endif

  // What each carried in the world when "Save Game" was chosen.
  const std::string carried_one = carried_at(e2e_carry_lines(run.err, 1), save_step),
                    carried_two = carried_at(e2e_carry_lines(run.err, 2), save_step);
  EXPECT_EQ(carried_one, "gold 9; items 1=85*1; blocks 29=1");
  EXPECT_EQ(carried_two, "gold 0; items; blocks 29=1");
  // Player 2's B takes the block on the release, not on the press.
  const std::vector<e2e_carry_line> carry_two = e2e_carry_lines(run.err, 2);
  ASSERT_GE(carry_two.size(), 2u) << run.err;
  EXPECT_EQ(carry_two[1].step, pad_pick_release);
  for (const char *name : {"/kvtc_1.bak", "/kvtc_2.bak"}) EXPECT_TRUE(fs::is_regular_file(saves + name)) << name;

  // ---- the loading run: both characters come back with what they carried ----
  const startup_run_result load =
      startup_run_game(folder, {}, coop_env({"KVT_FRAMES=" + std::to_string(game_start + 30)}), startup_hang_timeout);
  ASSERT_FALSE(load.signalled) << load.err;
  EXPECT_EQ(load.status, 0) << load.err;
  EXPECT_NE(load.err.find("native: 0 different asserts fired\n"), std::string::npos) << load.err;
  const std::vector<e2e_carry_line> loaded_one = e2e_carry_lines(load.err, 1),
                                    loaded_two = e2e_carry_lines(load.err, 2);
  ASSERT_FALSE(loaded_one.empty()) << load.err;
  ASSERT_FALSE(loaded_two.empty()) << load.err;
  EXPECT_EQ(loaded_one.front().carried, carried_one);
  EXPECT_EQ(loaded_two.front().carried, carried_two);
  if (!HasFailure()) startup_remove_folder(folder);
}

}  // namespace
