// Game-mode tests: the calls the frame, the client states and the input handlers make into the
// subsystems around them are wrapped at link time and recorded in order (game_fixture.cpp).
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

struct client_data;

struct game_calls {
  std::vector<std::string> calls;
  bool asleep = false;             // answer of player_is_asleep
  bool step_due = true;            // answer of game_tick_ready (a due step also counts the tick)
  bool menu_active = false;        // the in-game list menu is open (ui_init_menu opens it)
  bool cursor_use_active = false;  // a targeting cursor that item_cancel_cursor_use cancels
  bool net_takes_quit = false;     // answer of KVT_input_net_quit
  uint8_t keys[512] = {};          // answer of KVT_input_keys
  int32_t menu_entries[11] = {};
  int32_t num_menu_entries = 0;
  int32_t menu_title = -2;                                // title of the last ui_init_menu
  void (*menu_choice)(client_data *, int32_t) = nullptr;  // and its choice
  int32_t app_mode_set = -1;                              // last set_app_mode
  bool load_ok[4] = {};                                   // game_load / game_load_player of local player i succeeds
  std::vector<int32_t> progress;                          // loading_progress at each loading screen drawn
  uint32_t wall_ticks = 0;                                // answer of KVT_native_ticks (the wall clock)
  // The recorded calls named what, in order.
  int32_t count(const std::string &what) const;
  // The recorded calls that are in the list names, in order.
  std::vector<std::string> only(const std::vector<std::string> &names) const;
};
extern game_calls *game_record;

struct game_mode_test : ::testing::Test {
  game_calls record;
  void SetUp() override;
  void TearDown() override;
  // Puts a stand-in player id into client slot i with the state.
  void seat(int32_t i, int32_t state);
};
