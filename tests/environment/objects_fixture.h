// World-object and pet tests: a small objects table and pet table, and records of what the
// objects ask of the item, player, sound, message and effect code (the wrapped calls of the
// subsystems that own them), with the answers those calls give.
#pragma once
#include <string>
#include <vector>

#include "../world/world_fixture.h"
#include "environment/g_ambient.h"
#include "environment/g_objects.h"

struct object_call {
  std::string what;
  int32_t a, b, c;
  vector2d position;
};

struct object_world {
  std::vector<object_call> calls;
  bool room = true;                  // player_has_inventory_space
  int32_t treasure = 600;            // treasure_pick's item class (-1: the table gives none)
  int32_t treasure_fail_after = -1;  // picks that succeed before treasure_pick answers -1
  int32_t drop_level = 10;           // item_get_drop_ilevel
  uint32_t survival_flags = 0;       // page 2 of the player's survival flags
  int32_t crop_item = -1;            // the item class item_class_is_crop answers true for
  int32_t seed_item = -1;
  int32_t ore_item = -1;
  uint32_t building_head = invalid_id;  // player_get_building_list_head
  bool may_interact = true;             // player_can_interact_object
  bool unit_in_the_way = false;         // dungeon_aabb_collide_with_units finds a unit
  int32_t achievement_data = 0;         // player_get_achievement_data / set
  std::vector<int32_t> buffs;           // the player's buff types (add, find, remove)
  bool icon_taken = false;              // permanent_map_icon
  uint32_t icon_palette = 0;            // its palette's colour 1 and the grid's third cell
  int32_t icon_corner = -1;

  std::vector<object_call> of(const std::string &what) const;
};
extern object_world *objects_rec;

// Classes of the tests' objects table (183 rows; every row 1 x 1, 10 hit points, no items).
constexpr int32_t test_plain = 50;   // width spread 0.4, height spread 0.2
constexpr int32_t test_crop = 40;    // rot_rate 2, interact_item 700, picked up as crop 701
constexpr int32_t test_giver = 60;   // can_operate, interact_item 702, extra_percent 150
constexpr int32_t test_giver0 = 61;  // as test_giver with extra_percent 0
constexpr int32_t test_top_item = 703;
constexpr int32_t test_flying_pet = 3;

class objects_test : public world_unit_test {
 protected:
  static object_definition_data rows[num_object_types];
  static ambient_definition_data pet_rows[num_ambient_types];
  void SetUp() override;
  void TearDown() override;
  object_world rec;
  int32_t draws_since();
  int32_t draw_mark = 0;
  // A player unit on client 0 at a position of world 0.
  unit *make_player(float x, float y);
  // An object of a class placed at a position of world 0.
  unit *place(int32_t object_class, float x, float y);
};
