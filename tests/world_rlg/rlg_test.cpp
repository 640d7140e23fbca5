// Level generator: the working record, caves, surface, background and the two entry points.
#include <gtest/gtest.h>

#include <cstring>

#include "environment/g_environment.h"
#include "rlg_test_util.h"
#include "support/assert_log.h"

namespace {

TEST(Rlg, WorldHeightsAndEndRows) {
  struct {
    int world, difficulty, end;
  } cases[] = {{0, 0, 1920}, {1, 3, 1920}, {2, 0, 1280}, {2, 6, 1280}, {0, 6, 640}, {1, 11, 640}, {0, 12, 1920}};
  for (auto &c : cases) EXPECT_EQ(world_get_end_zones(c.world, c.difficulty), c.end) << c.world << " " << c.difficulty;
  EXPECT_EQ(world_get_height(0), 1952);
  EXPECT_EQ(world_get_height(1), 1952);
  EXPECT_EQ(world_get_height(2), 1312);
  std::string log = logged_asserts([] {
    EXPECT_EQ(world_get_height(3), 0);
    EXPECT_EQ(world_get_end_zones(3, 0), 0);
  });
  EXPECT_NE(log.find("world_height != 0"), std::string::npos);
  EXPECT_NE(log.find("world_ez != 0"), std::string::npos);
}

TEST(Rlg, SeasonalGrass) {
  int expected[4] = {68, 69, 2, 70};
  for (int s = 0; s < 4; s++) {
    current_season = s;
    EXPECT_EQ(get_seasonal_grass(), expected[s]);
  }
  std::string log = logged_asserts([] {
    current_season = 4;
    EXPECT_EQ(get_seasonal_grass(), 0);
    current_season = -1;
    EXPECT_EQ(get_seasonal_grass(), 0);
  });
  current_season = 0;
  EXPECT_NE(log.find("season < num_seasons"), std::string::npos);
  EXPECT_NE(log.find("season >= 0"), std::string::npos);
  int grass = 0, dirt = 0;
  EXPECT_TRUE(get_world_grass_dirt(2, &grass, &dirt));
  EXPECT_EQ(grass, 68);
  EXPECT_EQ(dirt, 1);
}

TEST(Rlg, SecretAreasPerDifficulty) {
  rlg_test_start(7);
  int none_at_0 = 0;
  for (uint32_t seed = 1; seed <= 200; seed++) {
    KVT_native_set_seed(seed);
    for (int d = 0; d <= 12; d++) {
      init_secret_areas(d);
      int count = 0;
      for (int z = 0; z < num_zones; z++) {
        count += secret_area_zones[z];
        EXPECT_EQ(placed_secret_area[z], -1);
      }
      if (d == 0) {
        EXPECT_LE(count, 1);
        none_at_0 += count == 0;
        EXPECT_FALSE(secret_area_zones[0] || secret_area_zones[1] || secret_area_zones[5]);
      } else if (d == 1) {
        EXPECT_TRUE(count == 1 || count == 2);
      } else if (d == 2 || d == 3) {
        EXPECT_EQ(count, 2);
      } else if (d >= 5 && d <= 11) {
        EXPECT_EQ(count, 1);
        EXPECT_TRUE(secret_area_zones[1]);
      } else {
        EXPECT_EQ(count, 0) << d;
      }
      if (d >= 1 && d <= 3) {
        EXPECT_FALSE(secret_area_zones[0] || secret_area_zones[5]);
      }
    }
  }
  EXPECT_GT(none_at_0, 60);  // about half of 200
  EXPECT_LT(none_at_0, 140);
}

TEST(Rlg, MidpointDisplacementDrawsAndRange) {
  rlg_test_start(99);
  float line[512] = {};
  line[0] = 96.0f;
  midpoint_size = 512;
  midpoint_mask = 511;
  // One draw per midpoint in the first loop and two per position in the second, steps 512..2.
  EXPECT_EQ(rlg_count_draws([&] { dungeon_midpoint_displace(line, 0.75f); }), 3 * 511);
  for (float v : line) {
    EXPECT_GE(v, 0.0f);
    EXPECT_LE(v, 1.0f);
  }
  EXPECT_EQ(rlg_surface_row(1.0f), 96);
  EXPECT_EQ(rlg_surface_row(0.0f), 192);
  EXPECT_EQ(rlg_surface_row(0.5f), 144);
}

TEST(Rlg, CaveFillsDrawOncePerCell) {
  rlg_test_start(3);
  EXPECT_EQ(rlg_count_draws([] { rlg_random_fill(world_main); }), 999424);
  int solid = 0;
  for (int y = 0; y < irlg_height; y++)
    for (int x = 0; x < irlg_width; x++) solid += world_rlg->worlds[0].fore[y][x];
  EXPECT_NEAR(solid / 999424.0, 0.49, 0.01);
  EXPECT_EQ(rlg_count_draws([] { badlands_random_fill(); }), 671744);
  // Clouds: one draw per column for row 1; row 0 is always cloud.
  EXPECT_EQ(rlg_count_draws([] { rlg_add_clouds(1); }), 512);
  int row1 = 0;
  for (int x = 0; x < irlg_width; x++) {
    EXPECT_EQ(world_rlg->worlds[1].fore[0][x], 46);
    row1 += world_rlg->worlds[1].fore[1][x] == 46;
  }
  EXPECT_GT(row1, 200);
  EXPECT_LT(row1, 312);
  // The badlands fill stops at its last row.
  EXPECT_EQ(world_rlg->worlds[2].fore[1312][0] | world_rlg->worlds[2].fore[1951][511], 0);
}

TEST(Rlg, NeighbourCountWrapsColumnsAndWallsOutsideRows) {
  rlg_test_start(1);
  auto &fore = world_rlg->worlds[0].fore;
  // Row 0: outside rows count as wall (3), column 511 is the left neighbour of column 0.
  EXPECT_EQ(rlg_count_wall_neighbours(0, 0, 0, 0), 3);
  fore[0][511] = 1;
  fore[1][1] = 1;
  EXPECT_EQ(rlg_count_wall_neighbours(0, 0, 0, 0), 5);
  EXPECT_EQ(rlg_count_wall_neighbours(0, 5, 1951, 0), 3);
  // One pass: a cell with 5 solid neighbours becomes solid, 4 keeps its value, 3 empties it.
  rlg_clear();
  for (int x = 9; x <= 11; x++) fore[400][x] = 1;  // row above cells (9..11, 401)
  fore[401][9] = 1;
  fore[401][11] = 1;  // (10, 401) now has 5 walls around it
  fore[410][20] = 1;  // a lone solid cell: no neighbours, it goes
  rlg_smooth_layer(0, false, 0);
  EXPECT_EQ(fore[401][10], 1);
  EXPECT_EQ(fore[410][20], 0);
  EXPECT_EQ(fore[400][10], 1);  // 4 neighbours: keeps its value
  // Rows above 320 are read but not written by a pass that does not start at the top.
  fore[5][5] = 1;
  rlg_smooth_layer(0, false, 0);
  EXPECT_EQ(fore[5][5], 1);
}

TEST(Rlg, CopyLayerRefusesBadArguments) {
  rlg_test_start(1);
  world_rlg->worlds[0].mask[700][3] = 7;
  std::string log = logged_asserts([] {
    world_tiles_copy_layer(0, 600, 4, 3);
    world_tiles_copy_layer(0, -1, 0, 3);
    world_tiles_copy_layer(0, 1952, 0, 3);
  });
  EXPECT_NE(log.find("layer_dest <= num_dungeon_layers"), std::string::npos);
  EXPECT_NE(log.find("y_start >= 0"), std::string::npos);
  EXPECT_NE(log.find("y_start < irlg_height"), std::string::npos);
  EXPECT_EQ(world_rlg->worlds[0].fore[700][3], 0);
  world_tiles_copy_layer(0, 600, 0, 3);
  EXPECT_EQ(world_rlg->worlds[0].fore[700][3], 7);
}

TEST(Rlg, SurfaceAndRemapOfACreatedWorld) {
  rlg_test_start(4242);
  rlg_create(&rlg_data);
  const rlg_world_data &w = world_rlg->worlds[0];
  int grass_columns = 0;
  for (int x = 0; x < irlg_width; x++) {
    int s = rlg_surface_row(w.surface[x]);
    ASSERT_GE(s, 96);
    ASSERT_LE(s, 192);
    // The smoothing pass after the sky may put back a fore cell just above the surface row; the
    // back and far-back layers stay empty there.
    for (int y = 2; y < s; y++) {
      if (y < 96) {
        ASSERT_EQ(w.fore[y][x], 0) << x << "," << y;
      }
      ASSERT_EQ(w.back[y][x], 0) << x << "," << y;
      ASSERT_EQ(w.farback[y][x], 0) << x << "," << y;
    }
    EXPECT_EQ(w.farback[s][x], 1);
    EXPECT_EQ(w.farback[400][x], 52);
    bool grass = false;
    for (int y = 0; y < 320; y++) grass |= w.fore[y][x] == 68;
    grass_columns += grass;
    // Bottom rock and clouds.
    EXPECT_EQ(w.fore[1920][x], 24);
    EXPECT_EQ(w.farback[1951][x], 24);
    EXPECT_EQ(w.fore[0][x], 46);
  }
  EXPECT_EQ(grass_columns, 512);  // complete_surface leaves no column without grass
  EXPECT_EQ(w.start_y, 5);
  EXPECT_EQ(w.start_x, (world_rlg->corruption_column + 256) % 512);
  // Rows of zones 1..5 hold their zone's dirt, never the plain dirt.
  for (int y = 320; y < 1920; y += 7)
    for (int x = 0; x < irlg_width; x += 5) ASSERT_NE(w.fore[y][x], 1) << x << "," << y;
}

TEST(Rlg, ResultListsRoomsWithTypeThreeAsNoRoom) {
  rlg_test_start(77);
  rlg_create(&rlg_data);
  ASSERT_GT(rlg_data.num_rooms, 100);
  EXPECT_EQ(rlg_data.num_rooms, world_rlg->num_rooms);
  EXPECT_EQ(rlg_data.map_boss_class, -1);
  EXPECT_EQ(rlg_data.room_boxes, world_rlg->room_boxes);
  EXPECT_EQ(rlg_data.worlds[1].fore, &world_rlg->worlds[1].fore[0][0]);
  EXPECT_EQ(rlg_data.worlds[1].start_y, 319);
  EXPECT_EQ(rlg_data.worlds[2].start_y, 127);
  for (int i = 0; i < rlg_data.num_rooms; i++) {
    const room_definition &r = world_rlg->rooms[i];
    EXPECT_EQ(rlg_data.rooms[i].room_id, r.room_type == room_type_unconnected_dirt ? -1 : i);
    EXPECT_EQ(rlg_data.rooms[i].world, r.world);
    EXPECT_EQ(rlg_data.rooms[i].flags, r.flags);
    EXPECT_EQ(rlg_data.room_boxes[i].lr.x, r.x + r.width);
    EXPECT_EQ(rlg_data.room_boxes[i].lr.y, r.y + r.height);
  }
  std::string log = logged_asserts([] { fill_rlg_results(nullptr, 0); });
  EXPECT_NE(log.find("rlg_data"), std::string::npos);
}

TEST(Rlg, EntryPointsRefuseMissingRecords) {
  rlg_test_start(1);
  rlg_work_data *saved = world_rlg;
  world_rlg = nullptr;
  rlg_input *in = new rlg_input{};
  std::string log = logged_asserts([&] {
    rlg_create(&rlg_data);
    rlg_recreate(in);
  });
  world_rlg = saved;
  EXPECT_NE(log.find("world_rlg"), std::string::npos);
  log = logged_asserts([] { rlg_recreate(nullptr); });
  EXPECT_NE(log.find("in_data"), std::string::npos);
  delete in;
}

// A redo request from a created world's town rows.
rlg_input *request_from_world(int difficulty) {
  rlg_input *in = new rlg_input{};
  for (int y = 0; y < rlg_town_rows; y++)
    for (int x = 0; x < irlg_width; x++) in->fore[y][x] = world_rlg->worlds[0].fore[y][x] != 0;
  in->difficulty = difficulty;
  return in;
}

TEST(Rlg, RedoOnAMapDifficulty) {
  rlg_test_start(5);
  rlg_create(&rlg_data);
  rlg_input *in = request_from_world(9);
  rlg_clear();
  rlg_recreate(in);
  EXPECT_EQ(in->map_fore_dirt, 148);
  EXPECT_EQ(in->map_back_dirt, 149);
  EXPECT_EQ(in->map_boss_class, 77);
  EXPECT_EQ(rlg_data.map_boss_class, 77);
  const rlg_world_data &w = world_rlg->worlds[0];
  for (int x = 0; x < irlg_width; x++) {
    for (int y = 640; y < 672; y++) ASSERT_EQ(w.fore[y][x], 24);
    for (int y = 0; y < 320; y++) ASSERT_EQ(w.fore[y][x], in->fore[y][x]);
  }
  // Rooms only in zone 1 of the main world, no story rooms; the badlands hold only the building.
  for (int i = 0; i < world_rlg->num_rooms; i++) {
    const room_definition &r = world_rlg->rooms[i];
    if (r.world == 0) {
      EXPECT_EQ(r.zone, 1);
    }
    EXPECT_NE(r.room_type, room_type_story);
    if (r.world == 2) {
      EXPECT_EQ(r.room_type, room_type_building);
    }
  }
  delete in;
}

TEST(Rlg, RedoKeepsTownRowsAndRemakesTheDungeon) {
  rlg_test_start(5);
  rlg_create(&rlg_data);
  rlg_input *in = request_from_world(2);
  rlg_clear();
  rlg_recreate(in);
  const rlg_world_data &w = world_rlg->worlds[0];
  // Outside the story rooms of the surface zone the town rows keep the request's 0/1 cells.
  for (int y = 0; y < 320; y++)
    for (int x = 0; x < irlg_width; x++)
      if (!rlg_point_in_room(0, x, y)) {
        ASSERT_EQ(w.fore[y][x], in->fore[y][x]) << x << "," << y;
      }
  EXPECT_EQ(w.farback[700][3], 52);
  EXPECT_EQ(w.fore[1925][3], 24);
  // No zone-0 rooms; the dungeon zones have rooms.
  int dungeon_rooms = 0;
  for (int i = 0; i < world_rlg->num_rooms; i++) {
    const room_definition &r = world_rlg->rooms[i];
    if (r.world == 0) {
      EXPECT_TRUE(r.zone > 0 || r.room_type == room_type_story);
    }
    dungeon_rooms += r.world == 0 && r.zone > 0;
  }
  EXPECT_GT(dungeon_rooms, 50);
  delete in;
}

TEST(Rlg, ClearLeavesTheRecordZero) {
  rlg_test_start(8);
  rlg_create(&rlg_data);
  rlg_clear();
  const unsigned char *p = (const unsigned char *)world_rlg;
  size_t nonzero = 0;
  for (size_t i = 0; i < sizeof(rlg_work_data); i += 61) nonzero += p[i] != 0;
  EXPECT_EQ(nonzero, 0u);
}

}  // namespace
