// A fight in the built kvt-game, played by a recording: a new character (seed 1234) holds the left
// button with the pointer ahead of it, and its bare hands punch a slime (made in front of it by the
// KVT_TEST_MONSTER hook) again and again until it dies; the slime strikes back meanwhile. Its gold
// falls where it died, and the player walks over it and picks it up by touch.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "startup_support.h"

namespace {

constexpr uint32_t seed = 1234;
// The game mode starts near step 470 for this seed and script; the slime is made at step 515 one
// and a half tiles right of the player (the step's draws give this seed a gold drop).
constexpr uint32_t monster_step = 515;
constexpr uint32_t pointer_at = 500, press_at = 540, release_at = 1300, walk_from = 1310, walk_to = 1340, frames = 1500;
constexpr int pointer_x = 760, pointer_y = 200;  // right of and above the player: it faces right
constexpr int slime = 0, item_class_gold = 0;

struct monster_line {
  uint32_t step;
  int hit_points;
};

// The hook's "test monster frame N: hit points H" lines, in order.
std::vector<monster_line> monster_lines(const std::string &err) {
  std::vector<monster_line> lines;
  std::istringstream in(err);
  std::string line;
  while (std::getline(in, line)) {
    monster_line m{};
    if (sscanf(line.c_str(), "native: test monster frame %u: hit points %d", &m.step, &m.hit_points) == 2)
      lines.push_back(m);
  }
  return lines;
}

TEST(e2e_fight, a_held_button_punches_a_slime_to_death_and_its_gold_is_picked_up) {
  const std::string folder = startup_make_run_folder(true);
  startup_config_without_bloom(folder);
  std::vector<e2e_timed_event> events;
  events.push_back({pointer_at, e2e_motion_event(pointer_x, pointer_y)});
  events.push_back({press_at, e2e_button_event(true, pointer_x, pointer_y)});
  events.push_back({release_at, e2e_button_event(false, pointer_x, pointer_y)});
  e2e_hold_key(events, walk_from, walk_to, SDLK_d, SDL_SCANCODE_D);  // over the drop, to the right
  e2e_write_recording(folder + "/fight.rec", seed, events);

  const std::string keys = "P 2 E 20 C1 30 E 20 E 20 T:Ada 20 E 20 E 20 E 20 E 20 E 60 X";
  const std::string monster = std::to_string(slime) + "," + std::to_string(monster_step) + ",1.5";
  startup_run_result run = startup_run_game(
      folder, {},
      e2e_game_env({"KVT_FRAMES=" + std::to_string(frames), "KVT_SEED=" + std::to_string(seed), "KVT_REPLAY=fight.rec",
                    "KVT_WATCH_PLAYER=1", "KVT_TEST_MONSTER=" + monster, "KVT_TEST_KEYS=" + keys}),
      startup_hang_timeout);
  ASSERT_FALSE(run.signalled) << run.err;
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("native: 0 different asserts fired\n"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("native: test monster class 0 made at 69.0,97.0: yes"), std::string::npos) << run.err;

  // One press, held: the punches go on, each taking a few hit points, until the slime is gone.
  const std::vector<monster_line> hp = monster_lines(run.err);
  ASSERT_FALSE(hp.empty()) << run.err;
  int falls = 0;
  uint32_t death = 0;
  for (size_t i = 1; i < hp.size() && death == 0; i++) {
    EXPECT_LE(hp[i].hit_points, hp[i - 1].hit_points) << "step " << hp[i].step;
    if (hp[i].hit_points < hp[i - 1].hit_points) falls++;
    if (hp[i].hit_points == 0) death = hp[i].step;
  }
  ASSERT_GT(death, press_at) << run.err;
  EXPECT_LT(death, release_at);
  EXPECT_GE(falls, 10) << "one held press punched again and again";
  EXPECT_EQ(hp.back().hit_points, 0);

  // The drop lies where the slime died; the player walks over it and takes the gold.
  EXPECT_NE(run.err.find("native: test monster drop: item class " + std::to_string(item_class_gold) + ","),
            std::string::npos)
      << run.err;
  const std::vector<e2e_player_line> played = e2e_player_lines(run.err);
  const e2e_player_line before = e2e_at_step(played, press_at - 10), after = played.back();
  ASSERT_EQ(before.step, press_at - 10) << run.err;
  EXPECT_EQ(before.gold, 0);
  EXPECT_EQ(e2e_at_step(played, death - death % 10).gold, 0);
  EXPECT_GT(after.gold, 0) << run.err;
  // The slime struck back, and the player lived.
  EXPECT_LT(after.hit_points, before.hit_points);
  EXPECT_GT(after.hit_points, 0);
  if (!HasFailure()) startup_remove_folder(folder);
}

}  // namespace
