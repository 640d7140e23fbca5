// The game mode's frame: the world step's order, the clients' steps with the sleep multiplier,
// paused clients, and frames without a due step.
#include <SDL2/SDL_keycode.h>
#include <SDL2/SDL_scancode.h>

#include "core/ec_config.h"
#include "core/gdi_main.h"
#include "game/g_game_frame.h"
#include "game/g_game_world.h"
#include "game_fixture.h"
#include "gfx/vro_view.h"
#include "units/g_client.h"
#include "vfx/g_effects.h"

namespace {

// Seats clients in chosen states, runs game_process_world or game_process_clients, and compares
// the recorded calls with the expected ones. The two tables here give the order of a full world
// step and of the removal after it, and a longer expected sequence is built from them. The
// record's fields choose the answers the frame gets, such as whether a step is due, so they are
// set before it runs. Counts cover everything since the record was last cleared.
const std::vector<std::string> world_order = {"rain_update",
                                              "environment_update_time",
                                              "dungeon_spawn_timed_tile_dust",
                                              "dungeon_update_timed_tiles",
                                              "update_environmental_sound",
                                              "dungeon_update_corruption",
                                              "clouds_update",
                                              "leaf_effect_update",
                                              "fireworks_update",
                                              "process_missiles",
                                              "objects_process",
                                              "process_items",
                                              "process_npcs",
                                              "ambients_process",
                                              "process_effect_particles",
                                              "update_constant_particle",
                                              "floating_damage_numbers_update(false)",
                                              "process_screen_shake",
                                              "process_emitters"};

const std::vector<std::string> deletion_order = {"missiles_delete_flagged", "destroy_monsters",       "destroy_objects",
                                                 "npcs_delete_flagged",     "ambient_delete_flagged", "destroy_items"};

using GameFrame = game_mode_test;

TEST_F(GameFrame, TheWorldStepCallsEverySubsystemInItsOrderOnceAndNotAgainInTheSameFrame) {
  // One particle in use gives exactly one update_constant_particle call, the entry at index 15 of
  // world_order; with none in use that entry is missing.
  constant_particles[5].active = true;
  game_process_world();
  EXPECT_EQ(record.calls, world_order);
  record.calls.clear();
  world_step_done = true;
  game_process_world();
  EXPECT_TRUE(record.calls.empty());
  // SetUp does not reset this table, and the next test expects no particle in use.
  constant_particles[5].active = false;
}

TEST_F(GameFrame, TwoSleepingClientsRunFourWorldStepsAndTheTickAdvancesBySeven) {
  seat(0, game_state_playing);
  seat(1, game_state_playing);
  record.asleep = true;
  game_process_clients();
  // Each of the two clients takes four steps, yet the world runs 4 times and not 8, so it advances
  // within one client's steps only.
  EXPECT_EQ(record.count("rain_update"), 4);
  EXPECT_EQ(record.count("process_player@0"), 4);
  EXPECT_EQ(record.count("process_player@1"), 4);
  EXPECT_EQ(record.count("destroy_items"), 4);  // removal only within the first client's steps
  // From 100, the awake case below gains 1; the other 6 equal three extra steps for each of the
  // two sleeping clients.
  EXPECT_EQ(game_tick_count, 107u);
  // Client 0's first step: world, its player, quest timer, interface, then the removal.
  std::vector<std::string> first(record.calls.begin(), record.calls.begin() + 3);
  EXPECT_EQ(first, (std::vector<std::string>{"ui_do_unit_selection@0", "ui_core_refresh_mouse@0",
                                             "process_controller_axis@0"}));
  std::vector<std::string> names = world_order;
  names.erase(names.begin() + 15);  // no constant particle is in use
  for (const char *n : {"process_player@0", "player_process_quest_timer@0", "ui_update@0"}) names.push_back(n);
  for (const std::string &d : deletion_order) names.push_back(d);
  // Skips the three pointer and controller calls, then takes 27 entries: 18 of the world, 3 of the
  // client and 6 removals.
  std::vector<std::string> step(record.calls.begin() + 3, record.calls.begin() + 3 + (long)names.size());
  EXPECT_EQ(step, names);
  // Focus and sunlight per processed client, then lighting per client, then the sounds last.
  EXPECT_EQ(record.only({"player_set_view_focus@0", "player_set_view_focus@1", "dungeon_clear_lighting@0",
                         "dungeon_clear_lighting@1", "dungeon_lighting@0", "dungeon_lighting@1", "sounds_update"}),
            (std::vector<std::string>{"player_set_view_focus@0", "dungeon_clear_lighting@0", "player_set_view_focus@1",
                                      "dungeon_clear_lighting@1", "dungeon_lighting@0", "dungeon_lighting@1",
                                      "sounds_update"}));
}

TEST_F(GameFrame, OneAwakePlayerKeepsOneStepPerDueStep) {
  seat(0, game_state_playing);
  seat(1, game_state_playing);
  record.asleep = false;
  game_process_clients();
  EXPECT_EQ(record.count("rain_update"), 1);
  EXPECT_EQ(record.count("process_player@1"), 1);
  // Two clients step but the tick moves only from 100 to 101, so a due step is counted once per
  // frame, not per client.
  EXPECT_EQ(game_tick_count, 101u);
}

TEST_F(GameFrame, WithoutADueStepAPlayingClientOnlyHovers) {
  seat(0, game_state_playing);
  record.step_due = false;
  game_process_clients();
  // Comparing the whole list also shows that no focus or lighting call is made, while the sounds
  // still update.
  EXPECT_EQ(record.calls, (std::vector<std::string>{"ui_do_unit_selection@0", "sounds_update"}));
}

TEST_F(GameFrame, APausedClientBesideAPlayingOneRunsOnlyItsInterfaceByStepsInAutomatedRuns) {
  seat(0, game_state_menu_paused);
  seat(1, game_state_playing);
  // Ties the paused interface to due steps instead of the wall clock, so the second frame below,
  // which has no due step, must not update it although the mouse is still refreshed.
  game_ui_by_steps = true;
  game_process_clients();
  EXPECT_EQ(record.count("rain_update"), 1);  // the world advances inside client 1's steps
  EXPECT_EQ(record.count("process_player@0"), 0);
  EXPECT_EQ(record.count("process_player@1"), 1);
  EXPECT_EQ(record.count("ui_update@0"), 1);
  EXPECT_EQ(record.count("floating_damage_numbers_update(true)"), 1);
  EXPECT_EQ(record.count("dungeon_lighting@0"), 1);  // processed: it keeps its focus and light
  record.calls.clear();
  record.step_due = false;
  game_process_clients();
  EXPECT_EQ(record.count("ui_update@0"), 0);
  EXPECT_EQ(record.count("ui_core_refresh_mouse@0"), 1);
}

TEST_F(GameFrame, ADeadClientStepsWithItsDeathMenuPointer) {
  seat(0, game_state_dead);
  game_process_clients();
  EXPECT_EQ(record.count("ui_do_unit_selection@0"), 0);
  EXPECT_EQ(record.count("ui_menu_mousemove@0"), 1);
  EXPECT_EQ(record.count("process_player@0"), 1);
}

TEST_F(GameFrame, AClientWithoutAGameIsNotProcessed) {
  // seat still gives the slot a player id, so it is the state that keeps the client out.
  seat(0, game_state_none);
  game_process_clients();
  EXPECT_EQ(record.calls, (std::vector<std::string>{"sounds_update"}));
}

}  // namespace

namespace {

// A paused client's interface runs by the wall clock: its update and its floating numbers each
// at most once per 16 ms, whatever the frame rate (60 Hz, 144 Hz, or no vsync at all).
TEST_F(GameFrame, APausedClientsInterfaceAndItsNumbersRunEverySixteenMillisecondsAtAnyFrameRate) {
  struct rate {
    const char *what;
    uint32_t frame_ms;
    int32_t frames, updates;
  };
  // A timer that restarts at the current time once 16 ms have passed gives these counts: 17 ms
  // passes on every frame, 7 ms on every third (14 / 3 = 4), 5 ms on every fourth (20 / 4 = 5) and
  // 1 ms on every sixteenth (100 / 16 = 6). Carrying the remainder over would instead give 6 for
  // both the 7 ms and the 5 ms row.
  const rate rates[] = {{"60 Hz", 17, 10, 10}, {"144 Hz", 7, 14, 4}, {"200 Hz", 5, 20, 5}, {"vsync off", 1, 100, 6}};
  for (const rate &r : rates) {
    SCOPED_TRACE(r.what);
    record.calls.clear();
    seat(0, game_state_menu_paused);
    record.step_due = false;
    record.wall_ticks = 5000;
    // Both timers start level with the wall clock, so the first frame sees exactly one frame_ms
    // elapsed and no row inherits time from the one before.
    game_ui_wall_ticks = floating_numbers_last_ticks = 5000;
    for (int32_t f = 0; f < r.frames; f++) {
      record.wall_ticks += r.frame_ms;
      game_process_clients();
    }
    EXPECT_EQ(record.count("ui_update@0"), r.updates);
    EXPECT_EQ(record.count("floating_damage_numbers_update(true)"), r.updates);
  }
}

}  // namespace
