// A new character's first quest played in the built kvt-game on the bundled pack, without a hook
// that sets a quest's state or objective: the character is made through the menus by test keys
// (seed 1234: a cleric in the first game style, whose start quest is 24), then KVT_PLAY_FIRST_QUEST
// plays by input alone (keys, pointer moves and clicks through the game mode's handlers): it
// picks up the sticks that lie on the surface, takes the quest in the quest dialog, crafts a
// workbench, places it, crafts its class weapon at it, takes the quest's reward, spends the
// level's points in the level-up popup, takes the level-up quest's reward and punches a slime to
// death (the slime made beside it by KVT_TEST_MONSTER once the hunt has begun). The run is on the
// null device; its KVT_CHECKSUM lines are the ones tools/determinism_check.sh compares.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "startup_support.h"

namespace {

constexpr uint32_t seed = 1234;
const std::string creation_keys = "P 2 E 20 C1 30 E 20 E 20 T:Ada 20 E 20 E 20 E 20 E 20 E 60 X";
constexpr int start_quest = 24, level_up_quest = 3;
constexpr int quest_active = 2, quest_finished = 4;
// The slime is made at this game step, after the hunt began (near game step 1985 for this seed).
constexpr uint32_t slime_step = 2100;
constexpr uint32_t frames = 3800;

// The plan's "first quest line" every 30 steps.
struct quest_line {
  uint32_t step = 0;
  int phase = 0, level = 0, sticks = 0, q0 = 0, q3 = 0, q21 = 0, q24 = 0, q25 = 0, q27 = 0, objectives = 0;
  unsigned long long experience = 0;
};

std::vector<quest_line> quest_lines(const std::string &err) {
  std::vector<quest_line> lines;
  std::istringstream in(err);
  std::string text;
  while (std::getline(in, text)) {
    quest_line l;
    float x = 0, y = 0;
    if (sscanf(text.c_str(),
               "native: first quest line %u: phase %d, at %f,%f, level %d, experience %llu, sticks %d, quests 0=%d "
               "3=%d 21=%d 24=%d 25=%d 27=%d, objectives %d",
               &l.step, &l.phase, &x, &y, &l.level, &l.experience, &l.sticks, &l.q0, &l.q3, &l.q21, &l.q24, &l.q25,
               &l.q27, &l.objectives) == 14)
      lines.push_back(l);
  }
  return lines;
}

// The play step at which the plan reached a phase (by its name), -1 never.
long phase_step(const std::string &err, const std::string &name) {
  const size_t at = err.find("): " + name + "\n");
  if (at == std::string::npos) return -1;
  const size_t line = err.rfind("native: first quest: step ", at);
  unsigned step = 0;
  return line != std::string::npos && sscanf(err.c_str() + line, "native: first quest: step %u", &step) == 1 ? step
                                                                                                             : -1;
}

TEST(e2e_first_quest, a_new_character_finishes_its_first_quest_and_then_earns_experience_from_a_kill) {
  const std::string folder = startup_make_run_folder(true);
  startup_config_without_bloom(folder);
  startup_run_result run = startup_run_game(
      folder, {},
      e2e_game_env({"KVT_NULL_DEVICE=1", "KVT_FRAMES=" + std::to_string(frames), "KVT_SEED=" + std::to_string(seed),
                    "KVT_PLAY_FIRST_QUEST=1", "KVT_TEST_MONSTER=0," + std::to_string(slime_step) + ",3.0",
                    "KVT_TEST_KEYS=" + creation_keys}),
      startup_hang_timeout);
  ASSERT_FALSE(run.signalled) << run.err;
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("native: 0 different asserts fired\n"), std::string::npos) << run.err;
  ASSERT_NE(run.err.find("native: first quest: class 1, style 0, start quest 24\n"), std::string::npos) << run.err;

  // The plan's phases in order, every one reached.
  long last = -1;
  for (const char *name :
       {"gather sticks", "take the first quest", "craft the workbench", "place the workbench", "craft the weapon",
        "take the first reward", "spend the level's points", "take the level-up reward", "hunt", "done"}) {
    const long at = phase_step(run.err, name);
    EXPECT_GT(at, last) << name << "\n" << run.err;
    last = at;
  }
  // The weapon was crafted at the placed workbench.
  EXPECT_NE(run.err.find("station near 1"), std::string::npos) << run.err;

  const std::vector<quest_line> lines = quest_lines(run.err);
  ASSERT_FALSE(lines.empty()) << run.err;
  const quest_line &first = lines.front(), &end = lines.back();
  EXPECT_EQ(first.q24, 0);
  EXPECT_EQ(first.experience, 0u);
  EXPECT_EQ(first.level, 1);
  // The two sticks marked the first objective when they were picked up, before the quest was taken.
  bool marked_while_new = false;
  for (const quest_line &l : lines)
    if (l.sticks >= 2 && (l.objectives & 1) && l.q24 < quest_active) marked_while_new = true;
  EXPECT_TRUE(marked_while_new) << run.err;
  // Both quests are finished, with both objectives of the first; the quest rewards gave levels.
  EXPECT_EQ(end.q24, quest_finished) << run.err;
  EXPECT_EQ(end.objectives, 3);
  EXPECT_EQ(end.q3, quest_finished) << run.err;
  EXPECT_GT(end.level, 1);
  // No other start quest was touched.
  EXPECT_EQ(end.q0 + end.q21 + end.q25 + end.q27, 0);

  // The kill after the level-up quest gave experience.
  unsigned level_before = 0, level_after = 0;
  unsigned long long before = 0, after = 0;
  const size_t gone = run.err.find("native: first quest: monster gone;");
  ASSERT_NE(gone, std::string::npos) << run.err;
  ASSERT_EQ(sscanf(run.err.c_str() + gone, "native: first quest: monster gone; level %u -> %u, experience %llu -> %llu",
                   &level_before, &level_after, &before, &after),
            4);
  EXPECT_TRUE(after > before || level_after > level_before) << run.err;
  EXPECT_NE(run.err.find("native: test monster class 0 made"), std::string::npos);
  EXPECT_NE(run.err.find("hit points 0\n"), std::string::npos);
  if (!HasFailure()) startup_remove_folder(folder);
}

}  // namespace
