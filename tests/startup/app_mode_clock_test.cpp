// App-mode switching, the main-loop pass and the 16 ms game clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ec_assert.h"
#include "core/gdi_main.h"
#include "core/kvt_image.h"
#include "support/assert_log.h"
#include "support/game_image.h"

namespace {

// Drives the mode switcher and the step clock with made-up inputs and compares the resulting
// state. The mode tests put small callbacks into app_mode_table, and these append their names to
// calls, so one vector shows both which callbacks ran and in what order. The clock tests pass
// explicit millisecond times, so no result depends on real time. Both fixtures restore the game
// image first, because the code under test keeps its state in globals that would otherwise carry
// over between tests.
std::vector<std::string> calls;
// Modes that frame_a stores into next_app_mode while it runs; -1 means no store.
int32_t frame_sets_pending = -1;
int32_t frame_sets_second_pending = -1;

void enter_a() { calls.push_back("enter a"); }
void exit_a() { calls.push_back("exit a"); }
void frame_a() {
  calls.push_back("frame a");
  if (frame_sets_pending != -1) next_app_mode = frame_sets_pending;
  // Stored second, so it overwrites the first request within the same frame.
  if (frame_sets_second_pending != -1) next_app_mode = frame_sets_second_pending;
}
void enter_b() { calls.push_back("enter b"); }
void exit_b() { calls.push_back("exit b"); }
void enter_c() { calls.push_back("enter c"); }
void frame_quit() { calls.push_back("frame quit"); }

class AppModes : public ::testing::Test {
 protected:
  void SetUp() override {
    restore_game_image();
    // Empty rows keep the game's own mode callbacks from running; only the rows filled below act.
    for (app_mode_data &row : app_mode_table) row = app_mode_data{};
    app_mode_table[2].enter = enter_a;
    app_mode_table[2].exit = exit_a;
    app_mode_table[2].frame = frame_a;
    app_mode_table[3].enter = enter_b;
    app_mode_table[3].exit = exit_b;
    app_mode_table[4].enter = enter_c;
    app_mode_table[appmode_quit].frame = frame_quit;
    // Stored directly rather than through set_app_mode, so no callback runs during set-up.
    current_app_mode = 0;
    next_app_mode = -1;
    calls.clear();
    frame_sets_pending = frame_sets_second_pending = -1;
  }
};

TEST_F(AppModes, SwitchRunsExitThenEnterAndClearsPending) {
  set_app_mode(2);
  next_app_mode = 4;
  set_app_mode(3);
  EXPECT_EQ(current_app_mode, 3);
  EXPECT_EQ(next_app_mode, -1);
  // Mode 0 has no exit callback, so the log starts with "enter a". The pending 4 is dropped by the
  // direct switch to 3, hence no "enter c".
  EXPECT_EQ(calls, (std::vector<std::string>{"enter a", "exit a", "enter b"}));
}

TEST_F(AppModes, ModeOutsideTableIsRefusedAndNothingChanges) {
  set_app_mode(2);
  calls.clear();
  for (int32_t bad : {-1, 17, 1000}) {
    std::string log = logged_asserts([&] { set_app_mode(bad); });
    EXPECT_NE(log.find("ASSERT( mode >= appmode_init && mode < num_app_modes )"), std::string::npos) << bad;
    EXPECT_EQ(current_app_mode, 2);
  }
  EXPECT_TRUE(calls.empty());
}

TEST_F(AppModes, PendingModeIsAppliedAfterTheFrameAndTheLaterStoreWins) {
  set_app_mode(2);
  calls.clear();
  frame_sets_pending = 3;
  frame_sets_second_pending = 4;
  EXPECT_FALSE(gdi_main_pass());
  EXPECT_EQ(current_app_mode, 4);
  // Mode 3 was overwritten before the pass looked at the pending mode, so "enter b" is absent.
  EXPECT_EQ(calls, (std::vector<std::string>{"frame a", "exit a", "enter c"}));
}

TEST_F(AppModes, InvalidPendingModeStaysPending) {
  set_app_mode(2);
  frame_sets_pending = 40;
  EXPECT_FALSE(gdi_main_pass());
  EXPECT_EQ(current_app_mode, 2);
  EXPECT_EQ(next_app_mode, 40);
}

TEST_F(AppModes, PendingQuitEndsTheLoopWithoutRunningTheQuitFrame) {
  set_app_mode(2);
  frame_sets_pending = appmode_quit;
  // Returns only if the pending quit ends the loop; otherwise the test would hang here.
  gdi_main_loop();
  EXPECT_EQ(current_app_mode, appmode_quit);
  for (const std::string &call : calls) EXPECT_NE(call, "frame quit");
}

// The letter's case is ignored, but the whole argument must match: "-sx" and "--s" are refused.
TEST(CommandLine, OnlyDashSSelectsTheConsole) {
  struct {
    const char *argument;
    bool console;
  } cases[] = {{"-s", true},   {"-S", true}, {"-sx", false}, {"s", false},
               {"--s", false}, {"-", false}, {"", false},    {"-t", false}};
  for (auto &c : cases) EXPECT_EQ(gdi_argument_selects_console(c.argument), c.console) << c.argument;
}

class GameClock : public ::testing::Test {
 protected:
  void SetUp() override {
    restore_game_image();
    app_is_active = true;
    // The last step counts as taken at 1000, so the next is due at 1016.
    game_clock_reset(1000);
  }
};

TEST_F(GameClock, TwoCallsInTheSameMillisecondGrantAtMostOneStep) {
  EXPECT_TRUE(game_tick_ready_at(1016));
  EXPECT_FALSE(game_tick_ready_at(1016));
  EXPECT_EQ(game_tick_count, 1u);
  EXPECT_FALSE(game_tick_ready_at(1031));
  EXPECT_TRUE(game_tick_ready_at(1032));
}

// The frame hook asks whether a step is due before the frame asks for it: a frame whose check
// found none does not step, though its time may have come meanwhile, so no step passes unseen.
TEST_F(GameClock, AFrameWhoseDueCheckFoundNoStepDoesNotStep) {
  EXPECT_FALSE(game_tick_due_at(1010));
  EXPECT_FALSE(game_tick_ready_at(1020));
  EXPECT_EQ(game_tick_count, 0u);
  EXPECT_TRUE(game_tick_ready_at(1020));  // the next frame steps
  EXPECT_TRUE(game_tick_due_at(1040));
  EXPECT_TRUE(game_tick_ready_at(1040));
  EXPECT_EQ(game_tick_count, 2u);
}

// At 1100 the clock is 100 ms behind: six steps cover 96 ms, and the remaining 4 ms count towards
// the step due at 1112.
TEST_F(GameClock, ShortPauseCatchesUpOneStepPerCall) {
  int granted = 0;
  while (game_tick_ready_at(1100)) granted++;
  EXPECT_EQ(granted, 6);  // 1016 .. 1096
  EXPECT_EQ(game_clock.last_step_time, 1096u);
  EXPECT_TRUE(game_tick_ready_at(1112));
}

TEST_F(GameClock, LongPauseGrantsOneStepAndResumesFromThePresent) {
  EXPECT_TRUE(game_tick_ready_at(1300));
  EXPECT_FALSE(game_tick_ready_at(1300));
  // 300 ms behind is past the catch-up limit, so the step time jumps to the present instead of
  // advancing to 1016.
  EXPECT_EQ(game_clock.last_step_time, 1300u);
  EXPECT_EQ(game_tick_count, 1u);
  // Exactly 250 ms behind still catches up in 16 ms steps.
  EXPECT_TRUE(game_tick_ready_at(1550));
  EXPECT_EQ(game_clock.last_step_time, 1316u);
}

TEST_F(GameClock, InactiveWindowGrantsNothingAndCountsNoFrame) {
  app_is_active = false;
  EXPECT_FALSE(game_tick_ready_at(2000));
  EXPECT_EQ(game_clock.frame_count, 0u);
  // The refused call leaves the clock's call time untouched as well.
  EXPECT_EQ(game_clock.last_call_time, 1000u);
  EXPECT_EQ(game_tick_count, 0u);
  app_is_active = true;
  EXPECT_TRUE(game_tick_ready_at(2000));
}

TEST_F(GameClock, FrameRateCountsCallsPerSecond) {
  EXPECT_EQ(game_clock.frames_per_second, 60u);
  for (uint32_t t = 1001; t <= 2000; t += 10) game_tick_ready_at(t);  // 100 calls
  EXPECT_EQ(game_clock.frames_per_second, 60u);
  game_tick_ready_at(2001);
  EXPECT_EQ(game_clock.frames_per_second, 100u);
  // The window advances by a whole second from 1000, not to the call's time of 2001, and that call
  // is the first one counted in the new window.
  EXPECT_EQ(game_clock.window_start, 2000u);
  EXPECT_EQ(game_clock.frame_count, 1u);
}

TEST_F(GameClock, StepClockSurvivesTheMillisecondWrap) {
  // Eight milliseconds before the 32-bit counter wraps, so time 8 is exactly 16 ms later although
  // its value is smaller.
  game_clock_reset(0xFFFFFFF8u);
  EXPECT_TRUE(game_tick_ready_at(8));
  EXPECT_EQ(game_clock.last_step_time, 8u);
}

}  // namespace
