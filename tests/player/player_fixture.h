// Shared set-up of the player tests: on a fresh game image, the unit table and the three worlds,
// a levels table of 100 rows and a class table of 8 rows of the fixture's own, empty client slots
// and buff tables, and the player code's outside services replaced by fakes that record what the
// death, save and menu paths asked for.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ec_random.h"
#include "player/player_local.h"
#include "units/units_fixture.h"

// What the fakes saw.
struct player_calls {
  std::vector<std::string> log;  // "save", "menu", "main menu", "objective q.b", "message id"
  int32_t menu_title = -2, menu_subtitle = -2;
  std::vector<int32_t> menu_entries;
  void (*menu_choice)(client_data *, int32_t) = nullptr;
  std::vector<int32_t> messages;
  std::vector<uint32_t> sounds;  // sound ids played
};
inline player_calls calls;

constexpr int32_t fixture_stomach_level_1 = 120;
constexpr int32_t surface_row_top = 100;  // world 0's fixture ground: rows 100..110, all columns

struct PlayerWorld : UnitTable {
  void SetUp() override;

  // A player of a class at a position in world 0 on a free client slot, made current and set up
  // by player_init_common (new world) at the given level.
  unit *make_player(int32_t char_class = 2, int32_t style = 0, int32_t level = 1, float x = 100.5f, float y = 99.9999f);
  static pcd_data *pcd(unit *player) { return reinterpret_cast<pcd_data *>(player->custom_data); }
  // Makes the client of the player current.
  static void select(unit *player);
  // Fills rows y0..y1 of world 0 (all columns) with solid foreground tile 1.
  static void ground(int32_t y0, int32_t y1);
  // Draws made by run.
  template <typename Run>
  static int draws_of(Run run) {
    KVT_native_rand_step_start();
    run();
    return KVT_native_rand_calls();
  }
};
