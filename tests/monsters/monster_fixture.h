// Shared set-up of the monster tests: the player tests' world (unit table, three worlds, level and
// class tables, clients), a monster class table of 82 rows and a scaling table of 110 rows of the
// fixture's own, and one sprite sheet whose model id a graphics stub hands out, so a monster made
// here draws exactly as one made with graphics loaded.
#pragma once
#include <functional>
#include <vector>

#include "monsters/monster_defs.h"
#include "monsters/monster_record.h"
#include "player/player_fixture.h"

constexpr int32_t fixture_monster_classes = 82;
constexpr int32_t fixture_plain_class = 1;     // a walker with a weapon, treasure 5, drop rate 50
constexpr int32_t fixture_no_sheet_class = 7;  // its sprite sheet row does not exist
constexpr int32_t fixture_no_model_class = 8;  // its sheet has no model
constexpr uint32_t fixture_model_id = 41;      // the stub's model of sheet 0
constexpr float fixture_ground_y = 99.9999f;   // standing on the player fixture's ground

using draw_rule = std::function<bool(int)>;

struct MonsterWorld : PlayerWorld {
  void SetUp() override;

  static monster_definition_data &row(int32_t monster_class);
  static monster_scaling_definition_data &scaling(int32_t level);
  // A monster of a class in world 0 standing on the ground at x, at a level (0: by depth).
  static unit *make(int32_t monster_class, float x = 60.5f, int32_t level = 10, float y = fixture_ground_y);
  static monster_custom_data *mcd(unit *m) { return reinterpret_cast<monster_custom_data *>(m->custom_data); }
  // Seeds the generator so that the next draws pass the rules in order (a scripted source).
  static void script(const std::vector<draw_rule> &rules);
  // Units of a type now live.
  static int32_t live_units(int32_t type);
};
