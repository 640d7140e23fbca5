// Random source and random picker.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "app/app_image.h"
#include "core/ec_random.h"
#include "core/gdi_main.h"
#include "core/kvt_image.h"
#include "core_a_test_util.h"
#include "support/assert_log.h"

// Exercises the random generator, its draw trace, the guard against endless draws, and the picker
// that chooses among added entries. The tests share process-wide state: the generator's state and
// draw count, the KVT_SEED variable, the tick count, the open trace and the picker's entries. Each
// test therefore sets the parts it relies on before using them. The guard tests run in a forked
// child, since the guard ends the process.
extern uint32_t game_tick_count;

namespace {

// Independent copy of the generator, used to predict draws. From state 1 it steps to 214013 +
// 2531011 = 2745024, and the bits above the low 16 give 41. The unsigned arithmetic wraps at 2^32
// as part of the sequence.
uint32_t lcg_next(uint32_t &state) {
  state = state * 214013u + 2531011u;
  return state >> 16 & 0x7FFF;
}

TEST(Random, GoldenFirstDrawAndSharedState) {
  KVT_native_set_seed(1);
  EXPECT_EQ(KVT_RAND(), 41);
  EXPECT_EQ(KVT_native_rand_state(), 2745024u);
  // Tagged and untagged draws advance one sequence and one counter.
  uint32_t expected = 2745024u;
  for (int i = 0; i < 1000; i++) {
    uint32_t want = lcg_next(expected);
    int got = (i & 1) ? kvt_rand() : KVT_RAND();
    ASSERT_EQ(got, (int)want) << i;
  }
  EXPECT_EQ(KVT_native_rand_calls(), 1001);
}

TEST(Random, SeedingAndTheSeedOverride) {
  // A KVT_SEED inherited from the environment would replace the 999 passed to kvt_srand below.
  unsetenv("KVT_SEED");
  KVT_native_set_seed(5);
  kvt_rand();
  kvt_srand(999);
  EXPECT_EQ(KVT_native_rand_state(), 999u);
  EXPECT_EQ(KVT_native_rand_calls(), 1);  // the game's seeding keeps the count

  struct {
    const char *value;
    uint32_t state;
  } cases[] = {{"123", 123u}, {"  42xyz", 42u}, {"abc", 0u}, {"-1", 0xFFFFFFFFu}};
  for (auto &c : cases) {
    setenv("KVT_SEED", c.value, 1);
    kvt_srand(999);
    EXPECT_EQ(KVT_native_rand_state(), c.state) << c.value;
  }
  unsetenv("KVT_SEED");
  // Unlike kvt_srand, this call also sets the draw count back to 0.
  KVT_native_set_seed(77);
  EXPECT_EQ(KVT_native_rand_calls(), 0);
}

TEST(Random, TraceWritesTaggedDrawsUntilItsEndStep) {
  char path[] = "/tmp/core_a_trace_XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  game_tick_count = 3;
  // The end step is exclusive: draws at ticks 3 and 4 are written, and the one at tick 5 closes
  // the file. That close also flushes the lines, so they can be read back below.
  KVT_native_rand_trace(fopen(path, "w"), 5);
  KVT_rand_at("src/units.cpp", 77);
  kvt_rand();  // untagged: not traced
  game_tick_count = 4;
  KVT_rand_at("src/world.cpp", 8);
  game_tick_count = 5;
  KVT_rand_at("src/world.cpp", 9);  // closes the trace
  KVT_rand_at("src/world.cpp", 10);
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  EXPECT_EQ(s.str(), "3 src/units.cpp:77\n4 src/world.cpp:8\n");

  // A trace whose end lies in the past is closed by the next tagged draw without a line.
  game_tick_count = 10;
  KVT_native_rand_trace(fopen(path, "w"), 2);
  KVT_rand_at("x.cpp", 1);
  std::ifstream again(path);
  std::stringstream s2;
  s2 << again.rdbuf();
  EXPECT_EQ(s2.str(), "");

  // Handing the open trace's own stream in again extends it instead of closing it.
  game_tick_count = 1;
  FILE *f = fopen(path, "w");
  KVT_native_rand_trace(f, 2);
  // Moves the end from 2 to 3, so the draw at tick 2 is still written.
  KVT_native_rand_trace(f, 3);
  KVT_rand_at("y.cpp", 2);
  game_tick_count = 2;
  KVT_rand_at("y.cpp", 3);
  KVT_native_rand_trace(nullptr, 0);  // closes it
  std::ifstream third(path);
  std::stringstream s3;
  s3 << third.rdbuf();
  EXPECT_EQ(s3.str(), "1 y.cpp:2\n2 y.cpp:3\n");
  game_tick_count = 0;
  unlink(path);
}

// Grants one game step through the game clock (16 ms after the previous one).
void next_game_step(uint32_t &now) {
  // now is a reference, so the caller's time moves on and the next call grants the following step.
  now += game_step_ms;
  ASSERT_TRUE(game_tick_ready_at(now));
}

TEST(Random, RunawayGuardStopsTheProgramWithinOneStep) {
  child_result r = run_in_child([] {
    KVT_image_init();
    uint32_t now = 1000;
    game_clock_reset(now);
    KVT_native_set_seed(1);
    next_game_step(now);
    // Starting at 1 makes this one draw fewer than the limit. The message after the loop proves
    // that these draws pass, and the next draw is the one that aborts.
    for (int i = 1; i < rand_stuck_draws; i++) kvt_rand();
    fprintf(stderr, "still running\n");
    kvt_rand();
    fprintf(stderr, "not reached\n");
  });
  EXPECT_TRUE(r.signalled);
  EXPECT_EQ(r.signal_or_status, SIGABRT);
  // rfind with position 0 matches only at the start, so nothing else may have been printed before
  // these lines.
  EXPECT_EQ(r.err.rfind("still running\nnative: STUCK - a search is not ending. World block at ", 0), 0u) << r.err;
  EXPECT_NE(r.err.find(" different asserts fired\n"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("not reached"), std::string::npos);
}

TEST(Random, RunawayGuardRestartsAtEveryGameStep) {
  // More draws in all than the limit, spread over two steps: no stop.
  child_result across = run_in_child([] {
    KVT_image_init();
    uint32_t now = 1000;
    game_clock_reset(now);
    KVT_native_set_seed(1);
    next_game_step(now);
    for (int i = 1; i < rand_stuck_draws; i++) kvt_rand();
    // The new step sets the count back to 0. Without that, the first draw of the next loop would
    // reach the limit.
    next_game_step(now);
    for (int i = 0; i < 1000; i++) KVT_RAND();
    fprintf(stderr, "%d draws in this step\n", KVT_native_rand_calls());
  });
  EXPECT_FALSE(across.signalled) << across.err;
  EXPECT_EQ(across.err, "1000 draws in this step\n");
}

TEST(Random, DrawsAreTaggedWithTheSourceFileNameAlone) {
  char path[] = "/tmp/core_a_trace_XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  game_tick_count = 0;
  picker_size = 0;
  picker_add(1);
  KVT_native_rand_trace(fopen(path, "w"), 1);
  // Must stay directly above the draw, because the expected trace line is computed from it. The
  // same holds for picker_line.
  int rand_line = __LINE__ + 1;
  KVT_RAND();
  int picker_line = __LINE__ + 1;
  // The trace shows this line of the test, so a picker draw is tagged with its caller's place and
  // not with the picker's own source.
  picker_choose();
  KVT_native_rand_trace(nullptr, 0);
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  EXPECT_EQ(s.str(), "0 random_test.cpp:" + std::to_string(rand_line) +
                         "\n0 random_test.cpp:" + std::to_string(picker_line) + "\n");
  picker_size = 0;
  unlink(path);
}

TEST(Picker, DuplicatesWeighTheChoice) {
  picker_size = 0;
  picker_add(7);
  picker_add(7);
  picker_add(9);
  KVT_native_set_seed(2024);
  uint32_t mirror = 2024;
  int sevens = 0;
  const int draws = 30000;
  for (int i = 0; i < draws; i++) {
    int v = picker_choose();
    // The choice is the draw modulo the number of entries. The two 7s fill two of the three
    // places, hence the expected share of 2/3.
    ASSERT_EQ(v, picker_entries[lcg_next(mirror) % 3]);
    sevens += v == 7;
  }
  EXPECT_NEAR(sevens / (double)draws, 2.0 / 3.0, 0.015);
  EXPECT_EQ(picker_current_size(), 3);  // choosing keeps the entry
}

TEST(Picker, RemoveSwapsInTheLastEntry) {
  picker_size = 0;
  for (int v : {1, 2, 3, 4, 2}) picker_add(v);
  // Removes one matching entry per call, so the second 2 survives. Order is not kept, because the
  // last entry fills the gap.
  picker_remove_value(2);
  ASSERT_EQ(picker_current_size(), 4);
  EXPECT_EQ(picker_entries[0], 1);
  EXPECT_EQ(picker_entries[1], 2);  // the last entry (a second 2) moved into the first 2's place
  EXPECT_EQ(picker_entries[2], 3);
  EXPECT_EQ(picker_entries[3], 4);
  picker_remove_value(99);
  EXPECT_EQ(picker_current_size(), 4);
  // 4 is now the last entry, so removing it only shortens the list.
  picker_remove_value(4);
  EXPECT_EQ(picker_current_size(), 3);
}

TEST(Picker, MisuseReportsAndChangesNothing) {
  picker_size = 0;
  uint32_t state = KVT_native_rand_state();
  const std::string log = logged_asserts([&] {
    EXPECT_EQ(picker_choose(), -1);
    // A choice from an empty picker must not use up a random number, or every later draw would
    // shift.
    EXPECT_EQ(KVT_native_rand_state(), state);  // no draw
    for (int i = 0; i < max_picker_size; i++) picker_add(i);
    picker_add(5000);
  });
  EXPECT_NE(log.find("ASSERT( picker_size > 0 )"), std::string::npos) << log;
  EXPECT_NE(log.find("ASSERT( picker_size < max_picker_size )"), std::string::npos) << log;
  EXPECT_EQ(picker_current_size(), max_picker_size);
  // The last place still holds its own index, so the refused 5000 did not overwrite it.
  EXPECT_EQ(picker_entries[max_picker_size - 1], max_picker_size - 1);
  picker_size = 0;
}

}  // namespace
