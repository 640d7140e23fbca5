// World population with a scripted random source: room monster counts that follow the monsters
// made (uniques, map boss), a surface without 64 grass spots, the spawn-code handlers (torch by
// zone, doors, portals) and the zone boss classes. Monster creation, object creation and the
// surface rocks are wrapped (--wrap) and recorded.
#include <cstring>
#include <string>
#include <vector>

#include "core/ec_random.h"
#include "environment/g_environment.h"
#include "environment/g_objects.h"
#include "game/g_game.h"
#include "items/item_defs.h"
#include "monsters/g_monsters.h"
#include "monsters/g_npcs.h"
#include "support/assert_log.h"
#include "world/g_dungeon_create.h"
#include "world/g_dungeon_populate.h"
#include "world/g_rlg.h"
#include "world_fixture.h"

namespace {
struct made_monster {
  int32_t monster_class;
  uint32_t world;
  vector2d position;
  int32_t room;
};
std::vector<made_monster> made;
std::vector<int32_t> made_uniques;
std::vector<unit *> objects;
int32_t refuse_after = 1 << 30;  // creations beyond this many answer invalid_id
int32_t rocks = 0;

uint32_t next_result() { return (int32_t)(made.size() + made_uniques.size()) > refuse_after ? invalid_id : 7u; }
}  // namespace

extern "C" {
uint32_t __wrap__Z14monster_createijPK8vector2dii(int32_t monster_class, uint32_t world, const vector2d *position,
                                                  int32_t room, int32_t) {
  made.push_back(made_monster{monster_class, world, *position, room});
  return next_result();
}
uint32_t __wrap__Z29monster_create_unique_in_roomiiPK8vector2djiPi(int32_t unique_index, int32_t, const vector2d *,
                                                                   uint32_t, int32_t, int32_t *minions) {
  made_uniques.push_back(unique_index);
  const uint32_t id = next_result();
  *minions = id == invalid_id ? 0 : 4;
  return id;
}
unit *__wrap__Z10object_newij(int32_t object_class, uint32_t world) {
  unit *u = unit_new(unit_type_object, object_class, world);
  if (u) objects.push_back(u);
  return u;
}
void __wrap__Z21object_place_in_worldP4unit(unit *object) { dungeon_place_unit(object); }
void __wrap__Z25spawn_surface_object_kindjPK8vector2d(uint32_t, const vector2d *) { rocks++; }
void __wrap__Z30dungeon_spawn_roaming_monstersii(int32_t, int32_t) {}
}  // extern "C"

namespace {

template <typename Run>
int draws_of(Run run) {
  KVT_native_rand_step_start();
  run();
  return KVT_native_rand_calls();
}

class populate_test : public world_unit_test {
 protected:
  void SetUp() override {
    world_unit_test::SetUp();
    made.clear();
    made_uniques.clear();
    objects.clear();
    refuse_after = 1 << 30;
    rocks = 0;
    clear_rows(world_main, 0, irlg_height);
    clear_rows(world_secret, 0, 700);
    std::memset(dungeon_rooms, 0, sizeof(dungeon_rooms[0]) * 8);
    rlg_data.num_rooms = 0;
    dungeon_clear_portal_locations();
  }
  void TearDown() override {
    rlg_data.num_rooms = 0;
    world_unit_test::TearDown();
  }
  // A room of the main world in a zone: open rows y0..y1-1, ground below.
  static void add_room(int32_t index, int32_t zone, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    dungeon_room &r = dungeon_rooms[index];
    r = dungeon_room{};
    r.zone = zone;
    r.bounds = ibox{{x0, y0}, {x1, y1}};
    r.world = world_main;
    fill(world_main, x0 - 2, y1, x1 + 2, y1 + 2, 9);
    rlg_data.num_rooms = index + 1;
  }
};

TEST_F(populate_test, unique_slots_count_their_minions_only_when_the_unique_is_made) {
  for (int32_t r = 0; r < 3; r++) add_room(r, 5, 20 + 60 * r, 1700, 60 + 60 * r, 1710);
  refuse_after = 1;  // the first unique is made, the second and third are refused
  rooms_spawn_unique_monsters(world_main, 5);
  ASSERT_EQ(made_uniques.size(), 3u);
  EXPECT_EQ(made_uniques[0], 15);
  EXPECT_EQ(made_uniques[2], 17);
  int32_t total = 0;
  for (int32_t r = 0; r < 3; r++) total += dungeon_rooms[r].monsters;
  EXPECT_EQ(total, 5);  // one unique and its four minions
}

TEST_F(populate_test, too_few_unique_rooms_stop_at_that_zone) {
  add_room(0, 4, 20, 1400, 60, 1410);
  add_room(1, 4, 100, 1400, 140, 1410);
  std::string log = logged_asserts([] { rooms_spawn_unique_monsters(world_main, 4); });
  EXPECT_NE(log.find("picker_current_size() > 0"), std::string::npos);
  EXPECT_TRUE(made_uniques.empty());
}

TEST_F(populate_test, the_map_boss_counts_the_monsters_made) {
  struct boss_case {
    int32_t boss_class, refuse_after, monsters, made;
  };
  const boss_case cases[] = {{77, 1 << 30, 2, 2}, {77, 1, 1, 2}, {60, 1 << 30, 1, 1}, {60, 0, 0, 1}};
  const int32_t saved_difficulty = game_globals.difficulty;
  game_globals.difficulty = 4;
  for (const boss_case &c : cases) {
    made.clear();
    rlg_data.num_rooms = 1;
    dungeon_rooms[0].monsters = 0;
    map_boss_location = ivector2d{100, 400};
    map_boss_room_id = 0;
    map_boss_class = c.boss_class;
    refuse_after = c.refuse_after;
    EXPECT_EQ(dungeon_spawn_map_boss(30), c.boss_class);
    EXPECT_EQ(dungeon_rooms[0].monsters, c.monsters) << c.boss_class << " " << c.refuse_after;
    ASSERT_EQ((int32_t)made.size(), c.made);
    if (c.made == 2) {
      EXPECT_EQ(made[1].position.x - made[0].position.x, 41.0f);
    }
    EXPECT_EQ(made[0].world, world_secret);
  }
  game_globals.difficulty = 0;
  std::string log = logged_asserts([] { EXPECT_EQ(dungeon_spawn_map_boss(30), (int32_t)invalid_id); });
  EXPECT_NE(log.find("dungeon_difficulty_is_map"), std::string::npos);
  game_globals.difficulty = saved_difficulty;
}

TEST_F(populate_test, a_surface_with_fewer_than_64_grass_spots_gets_nothing) {
  // 63 spots: grass tiles three wide at columns 1..189, open and flagged on row 50.
  for (int32_t x = 0; x < 189; x++) tile(world_main, x, 50).flags |= dbits_grass_prop;
  const int32_t units_before = num_units;
  std::string log;
  const int32_t draws = [&] {
    KVT_native_rand_step_start();
    log = logged_asserts([] { spawn_main_world_objects(); });
    return KVT_native_rand_calls();
  }();
  EXPECT_EQ(draws, 0);
  EXPECT_EQ(num_units, units_before);
  EXPECT_EQ(rocks, 0);
  EXPECT_NE(log.find("num_locations > ( num_sticks_needed"), std::string::npos);
}

TEST_F(populate_test, a_torch_takes_its_zones_class_and_a_door_clears_its_neighbours) {
  zone_torch_classes[2] = 181;
  tile(world_main, 30, 700).tile[0] = 154;
  spawn_torch(world_main, 30, 700);
  ASSERT_EQ(objects.size(), 1u);
  EXPECT_EQ(objects[0]->unit_class, 181);
  EXPECT_EQ(objects[0]->position.x, 30.5f);
  EXPECT_EQ(tile(world_main, 30, 700).tile[0], 0);
  for (int32_t x : {0, 1, 511}) tile(world_main, x, 60).tile[0] = 160;
  spawn_door(world_main, 0, 60);
  ASSERT_EQ(objects.size(), 2u);
  EXPECT_EQ(objects[1]->unit_class, 78);
  for (int32_t x : {0, 1, 511}) EXPECT_EQ(tile(world_main, x, 60).tile[0], 0) << x;
}

TEST_F(populate_test, a_second_portal_in_a_zone_keeps_the_first_location) {
  tile(world_main, 10, 400).tile[0] = 172;
  tile(world_main, 90, 420).tile[0] = 172;
  spawn_secret_enter(world_main, 10, 400);
  std::string log = logged_asserts([] { spawn_secret_enter(world_main, 90, 420); });
  EXPECT_EQ(objects.size(), 2u);
  EXPECT_EQ(portal_locations[0][1].x, 10);
  EXPECT_EQ(portal_locations[0][1].y, 400);
  EXPECT_NE(log.find("portal_locations[ world_id ][ zone ].x == -1"), std::string::npos);
}

TEST_F(populate_test, boss_classes_by_world_and_zone) {
  EXPECT_EQ(get_boss_type(world_badlands, 2), 64);
  EXPECT_EQ(get_boss_type(world_main, 5), 50);
  EXPECT_EQ(get_boss_type(world_secret, 1), 15);
  std::string log = logged_asserts([] { EXPECT_EQ(get_boss_type(world_main, 0), 0); });
  EXPECT_NE(log.find("zone >= 1"), std::string::npos);
}

TEST_F(populate_test, regrowth_in_winter_adds_no_food_and_no_grass_past_18) {
  for (int32_t x = 0; x < 160; x++) tile(world_main, x, 50).flags |= dbits_grass_prop;
  for (int32_t x = 0; x < 19; x++) dungeon_place_unit(make_unit(unit_type_object, world_main, x + 0.5f, 50.9999f));
  for (int32_t x = 0; x < 19; x++) tile(world_main, x, 50).unit_list->unit_class = 29;
  const int32_t saved_season = current_season;
  current_season = 3;
  for (uint32_t seed = 1; seed <= 30; seed++) {
    KVT_native_set_seed(seed);
    objects.clear();
    surface_grow_plants();
    ASSERT_EQ(objects.size(), 1u);
    const int32_t c = objects[0]->unit_class;
    EXPECT_TRUE(c == 28 || c == 6) << c;  // sticks or rocks: no cabbage, carrot, wheat or grass
    EXPECT_GE(objects[0]->position.x, 19.0f);
    objects[0]->flags |= unit_flag_delete;
    dungeon_remove_unit(objects[0]);
    unit_free(objects[0]);
  }
  current_season = saved_season;
}

TEST_F(populate_test, the_badlands_ground_of_tile_117_becomes_135) {
  clear_rows(world_badlands, 0, irlg_height);
  fill(world_badlands, 0, 100, irlg_width, 110, 117, 117);
  spawn_surface_vegetation();
  for (int32_t x : {0, 77, 511}) {
    EXPECT_EQ(tile(world_badlands, x, 100).tile[0], 135) << x;
    EXPECT_EQ(tile(world_badlands, x, 100).tile[1], 135) << x;
    EXPECT_EQ(tile(world_badlands, x, 101).tile[0], 117) << x;
  }
  ASSERT_FALSE(objects.empty());
  for (unit *o : objects) {
    EXPECT_EQ(o->world_id, world_badlands);
    EXPECT_NEAR(o->position.y, 99.9999f, 0.0001f);  // on the surface row above the ground
  }
  clear_rows(world_badlands, 0, irlg_height);
}

TEST_F(populate_test, the_secret_surface_is_rebuilt_empty_above_row_320) {
  const bool had_rlg = world_rlg != nullptr;
  if (!had_rlg) {
    ASSERT_TRUE(rlg_init_memory());
  }
  fill(world_secret, 0, 100, irlg_width, 330, 9);
  EXPECT_EQ(draws_of([] { dungeon_create_secret_surface(); }), 1);
  EXPECT_EQ(tile(world_secret, 40, 200).tile[0], 0);
  EXPECT_EQ(tile(world_secret, 40, 319).tile[0], 0);
  EXPECT_EQ(tile(world_secret, 40, 320).tile[0], 9);
  EXPECT_EQ(rlg_data.worlds[world_secret].start_y, 5);
  EXPECT_LT(rlg_data.worlds[world_secret].start_x, irlg_width);
  EXPECT_EQ(world_deepest_ground[world_secret], 319);
}

}  // namespace
