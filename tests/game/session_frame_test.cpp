// The game frame in a two-machine session, on the player tests' world with a real player, the
// interface and the player's step as they run in play: two copies draw different numbers of frames
// between two steps, so a frame without a step must leave the game as it found it, and a step must
// read only what the input delivered for it and the step before made.
#include <cstring>
#include <vector>

#include "core/ec_cursor.h"
#include "core/ec_random.h"
#include "game/g_game_frame.h"
#include "native_local.h"
#include "net_hash.h"
#include "player/player_fixture.h"
#include "units/g_client.h"
#include "vfx/g_effects.h"

namespace {

std::vector<uint8_t> record_of(const unit *u) {
  const uint8_t *bytes = reinterpret_cast<const uint8_t *>(u);
  return std::vector<uint8_t>(bytes, bytes + sizeof *u);
}

struct SessionFrame : PlayerWorld {
  void SetUp() override {
    PlayerWorld::SetUp();
    game_ui_by_steps = false;  // not an automated run: a person's game
  }
  void TearDown() override { native_input.mode = input_mode_off; }
  static void session(bool on) { native_input.mode = on ? input_mode_lockstep : input_mode_off; }
  // Frames drawn between two steps, the wall clock a second further at each: the client's part of
  // the frame and the turn towards the cursor.
  static void frames_without_a_step(int n) {
    for (int i = 0; i < n; i++) {
      game_ui_wall_ticks -= 1000;
      floating_numbers_last_ticks -= 1000;
      game_state_process(false, false);
      game_follow_cursors();
    }
  }
};

// The pause menu over a player at 10 % of its hit points: the low-stat warning shakes the icon
// with two draws of the shared random source each time it runs. Alone, the paused interface runs
// by the wall clock; in a session only at the steps, so frames without one draw nothing and change
// no hashed field.
TEST_F(SessionFrame, APausedClientAtLowHealthChangesNothingInFramesWithoutAStep) {
  for (bool in_session : {false, true}) {
    SCOPED_TRACE(in_session ? "session" : "alone");
    SetUp();
    unit *player = make_player();
    ASSERT_TRUE(player);
    player->stats.hit_points = pcd(player)->max_hit_points / 10;
    game_globals.client->game_state = game_state_menu_paused;
    session(in_session);
    const uint32_t random = KVT_native_rand_state(), hash = net_state_hash();
    const std::vector<uint8_t> record = record_of(player);
    frames_without_a_step(5);
    EXPECT_EQ(KVT_native_rand_state() == random, in_session);
    EXPECT_EQ(net_state_hash() == hash, in_session);
    EXPECT_TRUE(record_of(player) == record);
    if (in_session) {
      // The step runs the interface once: the shake draws twice.
      KVT_native_rand_step_start();
      game_state_process(true, false);
      EXPECT_EQ(KVT_native_rand_calls(), 2);
    }
    TearDown();
  }
}

// One step's input, a move of the pointer to the right of a player facing left with a wand's pose,
// delivered before its step is due (the fast copy draws frames before the step) or just in time
// (the slow copy steps at once): after the step the player is the same, field for field.
TEST_F(SessionFrame, AStepReadsTheSameAimWhateverFramesWereDrawnBeforeIt) {
  std::vector<uint8_t> after[2];
  for (int early = 0; early < 2; early++) {
    SetUp();
    session(true);
    unit *player = make_player();
    ASSERT_TRUE(player);
    player->flags |= player_flag_held_pose;
    player->forces = {-1.0f, 0.0f};
    game_globals.client->game_state = game_state_playing;
    cursor_positions[game_globals.client->client_id] = {1700, 300};
    if (early) frames_without_a_step(3);
    game_state_process(true, false);
    after[early] = record_of(player);
    EXPECT_EQ(player->forces.x, 1.0f) << (early ? "early" : "in time");
    TearDown();
  }
  EXPECT_TRUE(after[0] == after[1]);
}

}  // namespace
