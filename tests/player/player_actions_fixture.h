// Shared set-up of the player action tests: the unit table and the worlds allocated once, an
// empty band of rows in world 0, one player unit bound to client 0 and made the current client.
// The world's tile queries, digging and the cursor's world point are fixture versions linked in
// place of the game's (see player_fixture.cpp): tiles are solid by their flag word, liquid by
// their liquid byte, and dungeon_dig strikes only the tiles a test marks diggable.
#pragma once
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "combat/combat_fixture.h"
#include "player/player_defs.h"

// What the fixture's world services saw and answer.
struct player_fixture_world {
  std::vector<std::pair<int32_t, int32_t>> dig_calls;  // tiles dungeon_dig was asked to dig
  std::vector<std::pair<int32_t, int32_t>> diggable;   // tiles on which it strikes
  int32_t dig_selected_calls = 0;                      // calls of dungeon_block_dig_selected
  bool tillable = false;                               // what dungeon_block_select_till answers
  int32_t till_calls = 0;                              // calls of dungeon_block_till_selected
  vector2d cursor_world{0.0f, 0.0f};                   // where the cursor points in the world
};
extern player_fixture_world fixture_world;

struct ActionWorld : CombatWorld {
  unit *player = nullptr;
  pcd_data *pcd = nullptr;

  void SetUp() override;
  void TearDown() override;
  // A player at (x, y), facing right; with floor, standing on a solid row under its feet.
  void make_player(float x, float y, bool floor = true);
  // A player standing on solid row floor_row at column x (y just above the row).
  void stand(float x, int32_t floor_row) { make_player(x, (float)floor_row - 0.0001f, false), floor(floor_row); }
  static void floor(int32_t row) { tiles(0, row, irlg_width - 1, row, dbits_collide); }
  // Rows y0..y1 of columns x0..x1 become liquid (64, full).
  static void liquid(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
  // One step of the player's movement with the given keys (the client's flags set to them).
  void move(uint32_t keys);
};
