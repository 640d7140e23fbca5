// A day of play in the built kvt-game: a new character (seed 1234) made through the menus by test
// keys, then the KVT_TEST_DAY hook plays a fixed day from the game's first step (eat, sleep, dig
// and place, plant and harvest, craft at a workbench, buy and sell, bank and vault, socket a
// crystal, the level-up popup, a quest through the quest dialog (its objectives played: sticks
// picked up, the class weapon crafted at a workbench), the map, the story log, the
// survival tree, the achievements, a class skill, a wand, a boss, a death and the way back, and
// the save and quit through the pause menu). The KVT_WATCH_DAY line every 10 steps shows what each
// part did; a second run loads the saved character and finds the day's results in it.
// tools/determinism_check.sh plays the same day in the normal, -O0 and sanitizer builds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "startup_support.h"

namespace {

constexpr uint32_t seed = 1234;
const std::string creation_keys = "P 2 E 20 C1 30 E 20 E 20 T:Ada 20 E 20 E 20 E 20 E 20 E 60 X";

// One KVT_WATCH_DAY line.
struct day_line {
  uint32_t step = 0;
  int hp = 0, max_hp = 0, food = 0, max_food = 0, sleeping = 0, level = 0, points = 0, gold = 0, bag = 0, bank = 0,
      vault = 0, dug_solid = 0, crystals = 0, quest = 0, quest_state = 0, game_state = 0, world = 0, missiles = 0,
      boss_hp = 0, messages = 0;
  std::string panel;
};

std::map<uint32_t, day_line> day_lines(const std::string &err) {
  std::map<uint32_t, day_line> lines;
  std::istringstream in(err);
  std::string text;
  while (std::getline(in, text)) {
    day_line d;
    char panel[32] = {};
    if (sscanf(text.c_str(),
               "native: day step %u: hp %d/%d, food %d/%d, sleeping %d, level %d, points %d, gold %d, bag %d, bank %d, "
               "vault %d, dug solid %d, crystals %d, quest %d state %d, panel %31[^,], game state %d, world %d, "
               "missiles %d, boss hp %d, messages %d",
               &d.step, &d.hp, &d.max_hp, &d.food, &d.max_food, &d.sleeping, &d.level, &d.points, &d.gold, &d.bag,
               &d.bank, &d.vault, &d.dug_solid, &d.crystals, &d.quest, &d.quest_state, panel, &d.game_state, &d.world,
               &d.missiles, &d.boss_hp, &d.messages) == 22) {
      d.panel = panel;
      lines[d.step] = d;
    }
  }
  return lines;
}

constexpr int window_open = 1, playing = 2, menu_paused = 3, dead = 4;
constexpr int quest_active = 2, quest_complete = 3, quest_finished = 4;

TEST(e2e_day, a_day_of_play_touches_every_system_and_its_results_are_saved) {
  const std::string folder = startup_make_run_folder(true);
  startup_config_without_bloom(folder);
  startup_run_result run = startup_run_game(
      folder, {},
      e2e_game_env({"KVT_FRAMES=3000", "KVT_SEED=" + std::to_string(seed), "KVT_TEST_DAY=1", "KVT_WATCH_DAY=10",
                    "KVT_CHECKSUM=checksum.txt", "KVT_TEST_KEYS=" + creation_keys}),
      startup_hang_timeout);
  ASSERT_FALSE(run.signalled) << run.err;
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("native: 0 different asserts fired\n"), std::string::npos) << run.err;
  // The day ends by saving and quitting through the pause menu, before the step limit.
  EXPECT_EQ(run.err.find("frames run, stopping"), std::string::npos) << run.err;
  // Every click of the day landed on the button it was meant for.
  EXPECT_EQ(run.err.find(": missed\n"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find(": no such button\n"), std::string::npos) << run.err;

  const std::map<uint32_t, day_line> lines = day_lines(run.err);
  ASSERT_TRUE(lines.count(0) && lines.count(1660)) << run.err;
  auto at = [&](uint32_t step) { return lines.count(step) ? lines.at(step) : day_line{}; };
  const day_line start = at(0);
  EXPECT_EQ(start.level, 1);
  EXPECT_EQ(start.gold, 0);
  EXPECT_EQ(start.bag, 0);
  EXPECT_EQ(start.game_state, playing);
  EXPECT_EQ(start.world, 0);

  // Eating: half hungry, the meat is eaten from the open bag by a right click.
  EXPECT_EQ(at(30).food, at(30).max_food / 2);
  EXPECT_EQ(at(30).panel, "inventory");
  EXPECT_GT(at(50).food, at(30).food);
  EXPECT_EQ(at(50).bag, at(30).bag - 1);
  // Sleeping in the bed until the sleep key wakes the player.
  EXPECT_EQ(at(50).sleeping, 0);
  EXPECT_EQ(at(60).sleeping, 1);
  EXPECT_EQ(at(100).sleeping, 1);
  EXPECT_EQ(at(130).sleeping, 0);
  // Digging the ground out and placing the block back.
  EXPECT_NE(run.err.find("native: day dig: tile "), std::string::npos);
  EXPECT_EQ(at(150).dug_solid, 0);
  EXPECT_EQ(at(180).dug_solid, 1);
  // Planting on the seed bed and harvesting the grown plant.
  EXPECT_NE(run.err.find("native: day plant: seeds left 0, planted objects near 1"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("native: day harvest: plant found"), std::string::npos);
  EXPECT_EQ(at(260).bag, at(230).bag - 1);
  EXPECT_EQ(at(280).bag, at(260).bag + 1);
  // Crafting at the workbench: the four ores make the item.
  EXPECT_EQ(at(300).panel, "crafting");
  EXPECT_NE(run.err.find("native: day craft: made 1, ore left 0"), std::string::npos) << run.err;
  EXPECT_EQ(at(330).game_state, playing);
  // Trading: the vendor's panel; a purchase costs gold, the sale brings some back.
  EXPECT_EQ(at(360).panel, "vendor");
  EXPECT_EQ(at(360).gold, 1000);
  const day_line bought = at(380), sold = at(390);
  EXPECT_LT(bought.gold, 1000);
  EXPECT_EQ(bought.bag, at(360).bag + 1);
  EXPECT_GT(sold.gold, bought.gold);
  EXPECT_EQ(sold.bag, bought.bag - 1);
  // Storing: one stack into the bank, one into the vault, each out of the bag.
  EXPECT_EQ(at(420).panel, "bank");
  EXPECT_EQ(at(440).bank, 1);
  EXPECT_EQ(at(440).bag, at(420).bag - 1);
  EXPECT_EQ(at(450).panel, "vault");
  EXPECT_EQ(at(470).vault, 1);
  EXPECT_EQ(at(470).bag, at(450).bag - 1);
  // Socketing: the crystal leaves the bag for the armour's socket.
  EXPECT_EQ(at(490).crystals, 0);
  EXPECT_EQ(at(500).crystals, 1);
  EXPECT_EQ(at(500).bag, at(490).bag - 1);
  // Levelling through the popup: the point placed and accepted.
  EXPECT_EQ(at(540).level, 2);
  EXPECT_EQ(at(540).points, 1);
  EXPECT_EQ(at(560).panel, "level-up");
  EXPECT_EQ(at(580).points, 0);
  EXPECT_EQ(at(580).panel, "none");
  // The panels, each open after its key and gone at the next line (the map's key shows it large
  // at its second press).
  const std::vector<std::pair<uint32_t, std::string>> panels = {
      {610, "map"}, {620, "story"}, {650, "survival"}, {670, "achievements"}};
  for (const auto &[step, name] : panels) {
    EXPECT_EQ(at(step).panel, name) << "step " << step;
    EXPECT_NE(at(step + 10).panel, name) << "step " << step + 10;
  }
  // The class skill: on the ancient bar, its key turns it on.
  EXPECT_NE(run.err.find("native: day skill: ancient slot 0 holds it 1"), std::string::npos) << run.err;
  // An ancient whose effect is on counts its cooldown as -1.
  EXPECT_NE(run.err.find(", cooldown -1, "), std::string::npos) << run.err;
  // The quest: taken in the dialog, its objectives done by play (the surface's sticks picked up,
  // the class weapon crafted from them at a workbench), finished in the dialog with its reward.
  EXPECT_GE(at(820).quest, 0);
  EXPECT_EQ(at(820).panel, "quest");
  EXPECT_EQ(at(840).quest_state, quest_active);
  EXPECT_NE(run.err.find("native: day quest sticks: 2 carried, objectives 1\n"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("native: day quest: objectives 3, state 3\n"), std::string::npos) << run.err;
  EXPECT_EQ(at(1060).bag, at(840).bag + 1);  // the weapon, the sticks used up
  EXPECT_EQ(at(1060).quest_state, quest_complete);
  EXPECT_EQ(at(1100).quest_state, quest_finished);
  EXPECT_EQ(at(1100).panel, "none");
  EXPECT_GT(at(1100).level, at(1060).level);
  // The wand: its missiles while the button is held.
  EXPECT_EQ(at(1120).missiles, 0);
  int most = 0;
  for (uint32_t s = 1140; s <= 1190; s += 10) most = std::max(most, at(s).missiles);
  EXPECT_GT(most, 0) << run.err;
  // The boss: the wand's missiles reach it on the player's level and hurt it; it strikes the
  // player, and dies.
  EXPECT_GT(at(1220).boss_hp, 0);
  int lowest = at(1220).boss_hp;
  for (uint32_t s = 1240; s <= 1330; s += 10) lowest = std::min(lowest, at(s).boss_hp);
  EXPECT_LT(lowest, at(1220).boss_hp) << run.err;
  EXPECT_LT(at(1330).hp, at(1220).hp);
  EXPECT_EQ(at(1350).boss_hp, 0);
  // Death: the death menu, and back at full health after Enter.
  EXPECT_EQ(at(1400).hp, 0);
  EXPECT_EQ(at(1400).game_state, dead);
  EXPECT_EQ(at(1400).panel, "menu");
  EXPECT_EQ(at(1500).game_state, playing);
  EXPECT_EQ(at(1500).hp, at(1500).max_hp);
  // The pause menu: its second entry saves and goes back to the game, its fourth quits; the death
  // menu's first entry brought the player back.
  EXPECT_EQ(at(1610).game_state, menu_paused);
  EXPECT_EQ(at(1630).game_state, playing);
  EXPECT_EQ(at(1660).game_state, menu_paused);
  EXPECT_NE(run.err.find("native: day death menu: entry 0 under the pointer"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("native: day pause menu: entry 1 under the pointer"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("native: day pause menu: entry 3 under the pointer"), std::string::npos) << run.err;
  EXPECT_EQ(at(340).game_state, playing);
  EXPECT_EQ(at(300).game_state, window_open);
  for (const auto &[step, line] : lines) EXPECT_EQ(line.world, 0) << "step " << step;
  const day_line saved = at(1660);

  // ---- the saved character loads with the day's results; a bad give is refused ----
  const std::string load_keys = "P 2 E 20 C1";
  startup_run_result loaded =
      startup_run_game(folder, {},
                       e2e_game_env({"KVT_FRAMES=900", "KVT_WATCH_DAY=10", "KVT_TEST_GIVE=800,48,3;800,99999,1",
                                     "KVT_TEST_KEYS=" + load_keys}),
                       startup_hang_timeout);
  ASSERT_FALSE(loaded.signalled) << loaded.err;
  EXPECT_EQ(loaded.status, 0) << loaded.err;
  EXPECT_NE(loaded.err.find("native: 0 different asserts fired\n"), std::string::npos) << loaded.err;
  const std::map<uint32_t, day_line> again = day_lines(loaded.err);
  ASSERT_TRUE(again.count(0)) << loaded.err;
  const day_line back = again.at(0);
  EXPECT_EQ(back.level, saved.level);
  EXPECT_EQ(back.points, saved.points);
  EXPECT_EQ(back.gold, saved.gold);
  EXPECT_EQ(back.bag, saved.bag);
  EXPECT_EQ(back.bank, 1);
  EXPECT_EQ(back.vault, 1);
  EXPECT_EQ(back.max_hp, saved.max_hp);
  EXPECT_NE(loaded.err.find("native: give item class 48: 3 of 3 into the bag"), std::string::npos) << loaded.err;
  EXPECT_NE(loaded.err.find("native: give refused: item class 99999, count 1"), std::string::npos);
  EXPECT_EQ(again.rbegin()->second.bag, back.bag + 1);
  if (!HasFailure())
    startup_remove_folder(folder);
  else
    printf("kept %s\n", folder.c_str());
}

}  // namespace
