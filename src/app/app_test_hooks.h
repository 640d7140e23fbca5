// The watch and test hooks of the automation hook: each KVT_* variable observes or exercises one
// game feature at fixed game steps and reports on standard error; a run without them is the plain
// game. Their state is program-static, outside the game image.
//
// Use: app_watch_and_test_hooks(step); ...; app_test_ancient(step);   once per game step
#pragma once
#include <cstdint>

// The slots watch of character selection (KVT_WATCH_SLOTS) and the watch and test hooks of a
// running game (KVT_WATCH_TOWN, KVT_WATCH_PLAYER, KVT_WATCH_MEMORY, KVT_TEST_MONSTER,
// KVT_TEST_BLUEPRINT, KVT_TEST_SEASON, KVT_TEST_DROP, KVT_TEST_NPCS, KVT_TEST_QUESTS) and the day's.
void app_watch_and_test_hooks(uint32_t step);
// The ancient test (KVT_TEST_ANCIENT): uses each hotbar ancient in turn and reports what it made.
void app_test_ancient(uint32_t step);
// The day of play (KVT_TEST_DAY), its watch line (KVT_WATCH_DAY) and the items given into the bag
// (KVT_TEST_GIVE), once per game step (app_test_day.cpp).
void app_test_day(uint32_t step);
void app_test_day_reset();
// Forgets the hooks' state (the tests' fresh start).
void app_test_hooks_reset();
