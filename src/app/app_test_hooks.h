// The watch and test hooks of the automation hook: each KVT_* variable observes or exercises one
// game feature at fixed game steps and reports on standard error; a run without them is the plain
// game. Their state is program-static, outside the game image.
//
// Use: app_watch_and_test_hooks(step); ...; app_test_ancient(step);   once per game step
#pragma once
#include <cstddef>
#include <cstdint>

struct button_definition_data;

// The slots watch of character selection (KVT_WATCH_SLOTS) and the watch and test hooks of a
// running game (KVT_WATCH_TOWN, KVT_WATCH_PLAYER, KVT_WATCH_CARRY, KVT_WATCH_MEMORY,
// KVT_TEST_MONSTER, KVT_TEST_BLUEPRINT, KVT_TEST_SEASON, KVT_TEST_DROP, KVT_TEST_NPCS,
// KVT_TEST_OBJECTS, KVT_TEST_QUESTS), the day's, and the virtual game controller of KVT_TEST_PAD, attached at the
// first step.
void app_watch_and_test_hooks(uint32_t step);
// The ancient test (KVT_TEST_ANCIENT): uses each hotbar ancient in turn and reports what it made.
void app_test_ancient(uint32_t step);
// The day of play (KVT_TEST_DAY), its watch line (KVT_WATCH_DAY) and the items given into the bag
// (KVT_TEST_GIVE), once per game step (app_test_day.cpp).
void app_test_day(uint32_t step);
void app_test_day_reset();
// A new character's first quest played by input alone (KVT_PLAY_FIRST_QUEST), once per game step
// (app_play_quest.cpp).
void app_play_first_quest(uint32_t step);
void app_play_first_quest_reset();
// The window point of a button's centre on the current client's interface; false when its window
// is not open (the scripted players click where a button is drawn).
bool app_test_button_point(const button_definition_data *b, int *x, int *y);
// Forgets the hooks' state (the tests' fresh start).
void app_test_hooks_reset();

// One token of the KVT_TEST_PAD script (blank-separated tokens): a number waits that many steps;
// "name=value" sets a stick or trigger by its SDL name (leftx, lefty, rightx, righty, lefttrigger,
// righttrigger; the value limited to -32768..32767) or a button (a, b, x, y, back, guide, start,
// leftstick, rightstick, leftshoulder, rightshoulder, dpup, dpdown, dpleft, dpright; 0 lets go,
// any other number presses).
enum app_test_pad_kind : int32_t { app_test_pad_wait, app_test_pad_axis, app_test_pad_button };
struct app_test_pad_token {
  int32_t kind;   // app_test_pad_kind
  int32_t index;  // the SDL axis or button
  int32_t value;  // steps to wait, the axis value, or 1 pressed / 0 let go
};
// Reads the n characters at token; false (and a zero token) when they are no token.
bool app_test_pad_parse(const char *token, size_t n, app_test_pad_token *out);
