// World-edit tests: records of what digging, placing, rooms and corruption ask of the player,
// item, object, monster, NPC, sound, effect and map code (the wrapped calls of the subsystems that
// own them), and a test player, cursor point, held block and blocking boxes that those calls
// answer with.
#pragma once
#include <string>
#include <vector>

#include "units/g_units.h"
#include "world_fixture.h"

struct recorded_call {
  std::string what;  // the function's name
  int32_t a, b, c;   // its integer arguments in order (0 when unused)
  vector2d position;
  const unit *target;
};

struct edit_world {
  std::vector<recorded_call> calls;
  unit *player = nullptr;       // what player_get_unit answers
  uint32_t player_world = 0;    // what player_get_world_id answers
  uint32_t survival_flags = 0;  // page 0 of the player's survival flags
  int32_t survival_rank = 0;
  vector2d cursor_world{0, 0};  // the world point under the cursor
  int32_t block_class = -1;     // what item_get_block_class answers
  std::vector<box> blocking;    // boxes of units in the way of the box query
  bool map_takes = true;        // what ui_map_plot answers

  // The calls of one function, in order.
  std::vector<recorded_call> of(const std::string &what) const;
};
extern edit_world *edit;

// Rows of the tests' tables beyond those of the world fixture: every tile row drops item class
// 200 + its id, plays dig sound 30 and has map colour 0xFF0000id (half: id << 8, quarter: << 16).
constexpr int32_t test_tile_paladin = 40;  // paladin_replace
constexpr int32_t test_prop = 1;           // drops item class 900, map colour 0xFFABCDEF
constexpr int32_t test_prop_no_item = 2;   // drops nothing

class edit_test : public world_unit_test {
 protected:
  static prop_definition_data props[3];
  void SetUp() override;
  void TearDown() override;
  edit_world world_calls;
  // A player unit at (x, y) of world 0 as the game has it: the player of client 0, the current
  // client, and what player_get_unit answers.
  unit *make_player(float x, float y);
  // Draws of the shared random source since the last call (or since SetUp).
  int32_t draws_since();
  int32_t draw_mark = 0;
};
