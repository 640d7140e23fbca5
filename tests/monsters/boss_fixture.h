// Shared set-up of the boss behaviour tests: the monster fixture with a missile table of plain
// rows (so boss shots are counted as missile units), an awake boss maker, a target player and
// helpers that list the missiles and build walls and rooms in the fixture's world.
#pragma once
#include <cmath>
#include <vector>

#include "core/gdi_main.h"
#include "monsters/monster_fixture.h"
#include "monsters/monster_record.h"
#include "units/g_game_globals.h"
#include "units/g_missiles.h"
#include "units/unit_defs.h"
#include "world/g_dungeon.h"
#include "world/g_dungeon_create.h"
#include "world/g_dungeon_rooms.h"
#include "world/g_rlg.h"

inline missile_definition_data boss_test_missile_rows[num_missile_types];

struct BossWorld : MonsterWorld {
  missile_definition_data *saved_rows = nullptr;
  int32_t saved_count = 0;
  unit *player = nullptr;

  void SetUp() override {
    MonsterWorld::SetUp();
    saved_rows = missile_definitions;
    saved_count = num_missile_definitions;
    for (missile_definition_data &r : boss_test_missile_rows) {
      r = missile_definition_data{};
      r.velocity = 0.5f;
      r.collision_radius = 0.25f;
      r.drawn_diameter = 0.75f;
      r.emitter = -1;
      r.hits_units = 1;
    }
    missile_definitions = boss_test_missile_rows;
    num_missile_definitions = num_missile_types;
    missiles_image_init();
    game_globals.difficulty = 0;
    player = make_player(2, 0, 10, 100.5f);
  }
  void TearDown() override {
    missiles_free();
    missile_definitions = saved_rows;
    num_missile_definitions = saved_count;
    missiles_image_init();
    game_globals.difficulty = 0;
    MonsterWorld::TearDown();
  }

  // An awake monster of a class in its own mode at (x, y), level 10.
  static unit *boss(int32_t monster_class, float x, float y, int32_t mode) {
    unit *m = make(monster_class, x, 10, y);
    EXPECT_NE(m, nullptr);
    if (!m) return nullptr;
    mcd(m)->flags |= monster_flags_aggravated;
    m->unit_mode = mode;
    return m;
  }
  static std::vector<unit *> missiles() {
    std::vector<unit *> out;
    for (int32_t i = 0; i < unit_hash_size; i++)
      if (unit_slot_is_live(i) && unit_hash_table[i].unit_type == unit_type_missile) out.push_back(&unit_hash_table[i]);
    return out;
  }
  static void solid(int32_t x, int32_t y) {
    world_list[world_main].dungeon[y][x].tile[0] = 1;
    world_list[world_main].dungeon[y][x].flags |= dbits_collide;
  }
  static void wall(int32_t x, int32_t y0, int32_t y1) {
    for (int32_t y = y0; y <= y1; y++) solid(x, y);
  }
  // Room 0 of the level generator with the given bounds.
  static void room(ibox bounds) {
    rlg_data.num_rooms = 1;
    dungeon_rooms[0] = dungeon_room{};
    dungeon_rooms[0].bounds = bounds;
  }
  static float distance(vector2d a, vector2d b) { return std::hypot(a.x - b.x, a.y - b.y); }
};
