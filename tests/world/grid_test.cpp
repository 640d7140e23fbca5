// The tile grid: tile initialisation, hit points, props, alternate seeds, corner occlusion,
// dirt overlays, room ids, column ground, the box and point tests, and the seam between
// column 511 and column 0.
#include "items/item_defs.h"
#include "support/assert_log.h"
#include "units/g_game_globals.h"
#include "world_fixture.h"

namespace {

using grid_test = world_test;

TEST_F(grid_test, solidity_and_hit_points_follow_the_foreground_id) {
  clear_rows(0, 0, 20);
  struct init_case {
    int32_t fore, back;
    bool solid;
    int32_t fore_hp, back_hp;
  };
  const init_case cases[] = {
      {0, 5, false, 0, 5},                 // background only
      {first_spawn_code, 0, false, 0, 0},  // a spawn code is no ground and has no hit points
      {test_tile_hp5, 0, true, 5, 0},      // ground
      {149, 200, true, 10, 0},             // last tile row; a spawn code behind it
  };
  for (const init_case &c : cases) {
    dungeon_init_location(0, 7, 10, c.fore, c.back, 0, false);
    const dungeon_location &t = tile(0, 7, 10);
    SCOPED_TRACE(c.fore);
    EXPECT_EQ((t.flags & dbits_collide) != 0, c.solid);
    EXPECT_EQ(t.hp[0], c.fore_hp);
    EXPECT_EQ(t.max_hp[0], c.fore_hp);
    EXPECT_EQ(t.hp[1], c.back_hp);
    EXPECT_EQ(t.room_id, invalid_id);
    EXPECT_EQ(t.location, (7u << 16) | 10u);
    EXPECT_EQ(t.light, 0xFFFFFFFFu);
    EXPECT_EQ(t.box[2], 8.0f);
    EXPECT_EQ(t.box[3], 11.0f);
  }
}

TEST_F(grid_test, game_style_one_halves_hit_points_of_two_or_more) {
  clear_rows(0, 0, 20);
  game_style = 1;
  dungeon_init_location(0, 3, 5, test_tile_hp1, test_tile_hp5, 0, false);
  EXPECT_EQ(tile(0, 3, 5).hp[0], 1);
  EXPECT_EQ(tile(0, 3, 5).hp[1], 2);
}

TEST_F(grid_test, grass_and_flesh_mark_the_tile_above) {
  clear_rows(0, 0, 20);
  dungeon_init_location(0, 4, 0, 68, 0, 0, false);  // grass on row 0: no row above
  EXPECT_EQ(tile(0, 4, 0).flags & dbits_grass_prop, 0u);
  dungeon_init_location(0, 4, 10, 68, 0, 0, false);
  EXPECT_NE(tile(0, 4, 9).flags & dbits_grass_prop, 0u);
  dungeon_init_location(0, 5, 10, tile_flesh, 0, 0, false);
  EXPECT_NE(tile(0, 5, 9).flags & dbits_flesh_prop, 0u);
  EXPECT_NE(tile(0, 5, 10).flags & dbits_flesh_tile, 0u);
  dungeon_init_location(0, 6, 10, tile_flesh_deep, 0, 0, false);
  EXPECT_EQ(tile(0, 6, 9).flags & dbits_flesh_prop, 0u);
  EXPECT_NE(tile(0, 6, 10).flags & dbits_flesh_tile, 0u);
  dungeon_init_location(0, 8, 10, 68, 0, 0, true);  // keep_neighbours leaves the row above alone
  EXPECT_EQ(tile(0, 8, 9).flags & dbits_grass_prop, 0u);
  EXPECT_FALSE(tile_is_grass(72));
}

TEST_F(grid_test, the_801st_tile_after_a_refill_gets_the_first_seed_again) {
  clear_rows(0, 0, 2);
  for (int32_t i = 0; i < max_tile_alt_seeds; i++) tile_alt_seeds[i] = i + 100;
  for (int32_t i = 0; i <= max_tile_alt_seeds; i++)
    dungeon_init_location(0, i % irlg_width, i / irlg_width, 0, 0, 0, false);
  EXPECT_EQ(tile(0, 0, 0).alternate_seed, 100);
  EXPECT_EQ(tile(0, 799 % irlg_width, 799 / irlg_width).alternate_seed, 899);
  EXPECT_EQ(tile(0, 800 % irlg_width, 800 / irlg_width).alternate_seed, 100);
  EXPECT_EQ(tile_alt_seed_next, 1);
}

TEST_F(grid_test, corner_occlusion_of_empty_cells_across_the_seam) {
  clear_rows(0, 0, 20);
  fill(0, 0, 0, irlg_width, 20, 0);
  dungeon_init_location(0, 510, 5, 9, 0, 0, false);  // left of 511
  dungeon_init_location(0, 511, 4, 9, 0, 0, false);  // above 511
  dungeon_init_location(0, 1, 6, 9, 7, 0, false);    // lower right of column 0
  calculate_surround_flags(0, 511, 5, 0);
  EXPECT_EQ((tile(0, 511, 5).flags & dbits_ao_fore) >> 4, 7u);  // upper-left, lower-left, upper-right
  calculate_surround_flags(0, 0, 5, 0);                         // column 0 sees 511 above-left
  EXPECT_EQ((tile(0, 0, 5).flags & dbits_ao_fore) >> 4, 1u | 8u);
  calculate_surround_flags(0, 0, 5, 1);  // the background layer writes the low nibble
  EXPECT_EQ(tile(0, 0, 5).flags & dbits_ao_back, 8u);
  calculate_surround_flags(0, 511, 4, 0);  // a solid cell carries no occlusion
  EXPECT_EQ(tile(0, 511, 4).flags & dbits_ao_fore, 0u);
  calculate_surround_flags(0, 3, 0, 0);  // the row above row 0 counts as empty
  EXPECT_EQ(tile(0, 3, 0).flags & dbits_ao_fore, 0u);
}

TEST_F(grid_test, dirt_overlay_takes_the_first_dirt_neighbour_colour) {
  clear_rows(0, 0, 20);
  fill(0, 0, 0, irlg_width, 20, 0);
  dungeon_init_location(0, 511, 10, test_tile_overlay, 0, 0, false);
  dungeon_init_location(0, 0, 10, test_tile_dirt2, 0, 0, false);  // right, across the seam
  dungeon_init_location(0, 511, 9, test_tile_dirt, 0, 0, false);  // above
  dungeon_calc_dirt_overlay(0, 511, 10);
  EXPECT_EQ(tile(0, 511, 10).dirt_overlay, 21);
  EXPECT_EQ(tile(0, 511, 10).dirt_overlay_color, 0xFF445566u);
  dungeon_init_location(0, 0, 10, 0, 0, 0, false);  // only above is left
  dungeon_calc_surrounding_dirt(0, 0, 10);
  EXPECT_EQ(tile(0, 511, 10).dirt_overlay, 20);
  EXPECT_EQ(tile(0, 511, 10).dirt_overlay_color, 0xFF112233u);
  dungeon_init_location(0, 511, 9, 0, 0, 0, false);
  dungeon_calc_dirt_overlay(0, 511, 10);
  EXPECT_EQ(tile(0, 511, 10).dirt_overlay, 0);
  EXPECT_EQ(tile(0, 511, 10).dirt_overlay_color, 0u);
}

TEST_F(grid_test, room_ids_cover_the_half_open_box_across_the_seam) {
  clear_rows(0, 0, 20);
  dungeon_set_room_id(0, ibox{{510, 3}, {514, 5}}, 7);
  for (int32_t x : {510, 511, 0, 1}) {
    EXPECT_EQ(tile(0, x, 3).room_id, 7u) << x;
    EXPECT_EQ(tile(0, x, 4).room_id, 7u) << x;
    EXPECT_EQ(tile(0, x, 5).room_id, 0u) << x;
  }
  EXPECT_EQ(tile(0, 2, 3).room_id, 0u);
  // Rows past the world stop the loop at the first bad row.
  std::string log = logged_asserts([] { dungeon_set_room_id(0, ibox{{0, 1950}, {1, 1954}}, 9); });
  EXPECT_NE(log.find("j < irlg_height"), std::string::npos);
  EXPECT_EQ(tile(0, 0, 1951).room_id, 9u);
}

TEST_F(grid_test, column_ground_and_average_depth) {
  clear_rows(1, 0, irlg_height);
  EXPECT_EQ(dungeon_get_column_ground(1, 3, 0), irlg_height - 1);  // a column without any tile
  tile(1, 3, 2).tile[0] = 1;
  EXPECT_EQ(dungeon_get_column_ground(1, 3, 0), 1);
  tile(1, 3, 2).tile[0] = 0;
  tile(1, 3, 100).tile[0] = 1;
  EXPECT_EQ(dungeon_get_column_ground(1, 3 + irlg_width, 0), 99);
  EXPECT_EQ(dungeon_get_column_ground(1, 3, 1), irlg_height - 1);  // another layer
  tile(1, 3, 0).tile[0] = tile(1, 3, 1).tile[0] = 1;               // rows 0 and 1 are never examined
  EXPECT_EQ(dungeon_get_column_ground(1, 3, 0), 99);
  for (int32_t x = 0; x < irlg_width; x++) tile(1, x, 200).tile[0] = 1;
  calculate_average_depth(1);
  EXPECT_EQ(world_deepest_ground[1], 199);
  EXPECT_FLOAT_EQ(dungeon_get_average_depth(1), (99.0f + 511 * 199.0f) / 512);
  EXPECT_EQ(dungeon_get_average_depth(3), 128.0f);
}

TEST_F(grid_test, box_test_reports_where_the_first_hit_lies) {
  clear_rows(0, 0, 20);
  clear_rows(0, irlg_height - 4, irlg_height);
  tile(0, 100, 10).flags = dbits_collide;
  tile(0, 98, 11).flags = dbits_platform;
  tile(0, 0, 10).flags = dbits_collide;
  struct box_case {
    const char *name;
    vector2d position;
    float width, height;
    uint32_t mask;
    uint32_t result;
  };
  const box_case cases[] = {
      {"hit in the centre column", {100.5f, 10.9f}, 2, 1, dbits_collide, boxcollide_hit_right},
      {"hit left of the centre", {101.2f, 10.5f}, 3, 0.2f, dbits_collide, boxcollide_hit_left},
      {"mask without the bit", {98.5f, 11.5f}, 1, 0.5f, dbits_collide, boxcollide_hit_none},
      {"platform mask", {98.5f, 11.5f}, 1, 0.5f, dbits_collide_or_platform, boxcollide_hit_right},
      {"top above row 0 wins over a lower hit", {100.5f, 10.5f}, 1, 11, dbits_collide, boxcollide_hit_top},
      {"bottom below the last row", {30.5f, 1952.5f}, 1, 1, dbits_collide, boxcollide_hit_bottom},
      {"seam: column 0 right of 511.9", {511.9f, 10.5f}, 0.4f, 0.2f, dbits_collide, boxcollide_hit_right},
      {"seam: column 0 seen as 512 left of 513.2", {513.2f, 10.5f}, 2, 0.2f, dbits_collide, boxcollide_hit_left},
      {"top row below bottom row", {100.5f, 10.5f}, 1, -2, dbits_collide, boxcollide_hit_none},
      {"open air", {200.5f, 10.5f}, 2, 3, dbits_collide, boxcollide_hit_none},
  };
  for (const box_case &c : cases)
    EXPECT_EQ(dungeon_test_box_area(0, &c.position, c.width, c.height, c.mask), c.result) << c.name;
}

TEST_F(grid_test, layered_box_square_and_point_tests) {
  clear_rows(0, 0, 20);
  clear_rows(0, irlg_height - 4, irlg_height);
  fill(0, 40, 5, 44, 8, 9);
  fill(0, 40, irlg_height - 4, 44, irlg_height, 9);
  const vector2d inside{42.0f, 7.5f}, reaching_out{42.0f, 8.5f}, last_row{42.0f, 1951.9f}, bottom{42.0f, 1952.2f};
  EXPECT_TRUE(dungeon_test_layered_box_area(0, &inside, 2, 2, 0));
  EXPECT_FALSE(dungeon_test_layered_box_area(0, &reaching_out, 2, 2, 0));
  EXPECT_FALSE(dungeon_test_layered_box_area(0, &inside, 2, 2, 1));
  EXPECT_TRUE(dungeon_test_layered_box_area(0, &last_row, 2, 0.5f, 0));
  EXPECT_FALSE(dungeon_test_layered_box_area(0, &bottom, 2, 0.5f, 0));
  const vector2d near_wall{45.6f, 6.5f}, touching{44.4f, 6.5f}, sky{45.6f, 0.2f};
  EXPECT_TRUE(dungeon_square_is_open(0, 0.5f, &near_wall));
  EXPECT_FALSE(dungeon_square_is_open(0, 0.5f, &touching));
  EXPECT_FALSE(dungeon_square_is_open(0, 0.5f, &sky));  // reaches above row 0
  const vector2d in_wall{41.5f, 6.5f}, in_air{39.5f, 6.5f}, above{39.5f, -0.5f}, wrapped{41.5f - 512, 6.5f};
  EXPECT_FALSE(dungeon_quick_test_collision(0, &in_wall));
  EXPECT_TRUE(dungeon_quick_test_collision(0, &in_air));
  EXPECT_FALSE(dungeon_quick_test_collision(0, &above));
  EXPECT_FALSE(dungeon_quick_test_collision(0, &wrapped));
}

TEST_F(grid_test, empty_layer_test_and_bad_arguments) {
  clear_rows(0, 0, 20);
  dungeon_init_location(0, 9, 9, first_spawn_code + 3, 4, 0, false);
  EXPECT_TRUE(dungeon_layered_tile_is_empty(0, 9, 9, 0));
  EXPECT_FALSE(dungeon_layered_tile_is_empty(0, 9 + irlg_width, 9, 1));
  EXPECT_TRUE(dungeon_layered_tile_is_empty(0, 9, 9, 2));
  EXPECT_TRUE(dungeon_layered_tile_is_empty(0, 9, -1, 1));
  EXPECT_TRUE(dungeon_layered_tile_is_empty(0, 9, 9, 3));
  std::string log = logged_asserts([] {
    dungeon_init_location(0, 512, 0, 1, 0, 0, false);
    dungeon_init_location(0, 0, 1952, 1, 0, 0, false);
    dungeon_init_location(3, 0, 0, 1, 0, 0, false);
  });
  EXPECT_NE(log.find("( dx >= 0 ) && ( dx < irlg_width )"), std::string::npos);
  EXPECT_NE(log.find("( dy >= 0 ) && ( dy < irlg_height )"), std::string::npos);
  EXPECT_NE(log.find("world_id < num_worlds"), std::string::npos);
}

TEST_F(grid_test, a_short_tile_table_is_never_read_past_its_end) {
  clear_rows(0, 0, 20);
  num_tile_definitions = 10;  // rows 10..149 are not loaded
  std::string log = logged_asserts([] { dungeon_init_location(0, 2, 2, 120, 0, 0, false); });
  EXPECT_NE(log.find("id < num_tile_definitions"), std::string::npos);
  EXPECT_EQ(tile(0, 2, 2).hp[0], 0);
  EXPECT_NE(tile(0, 2, 2).flags & dbits_collide, 0u);
  dungeon_init_location(0, 3, 2, test_tile_overlay, 0, 0, false);
  dungeon_init_location(0, 4, 2, 120, 0, 0, false);  // a neighbour beyond the table is no dirt
  dungeon_calc_dirt_overlay(0, 3, 2);
  EXPECT_EQ(tile(0, 3, 2).dirt_overlay, 0);
}

TEST(seam_wrap, an_x_crosses_the_seam_only_from_one_outer_quarter_towards_the_other) {
  struct wrap_case {
    float x, toward, expected;
  };
  const wrap_case cases[] = {
      {127.5f, 384.5f, 639.5f},   // both just inside the outer quarters: one width up
      {0.0f, 511.75f, 512.0f},    // the two columns at the seam
      {-0.5f, 400.0f, 511.5f},    // an x left of column 0 counts as the first quarter
      {128.0f, 500.0f, 128.0f},   // 128 is no longer the first quarter
      {0.0f, 384.0f, 0.0f},       // nor is 384 the last
      {384.5f, 127.5f, -127.5f},  // the other way: one width down
      {511.75f, 0.0f, -0.25f},    // the two columns at the seam, from the right
      {600.0f, 0.0f, 88.0f},      // an x right of the last column counts as the last quarter
      {384.0f, 0.0f, 384.0f},     // 384 is not the last quarter
      {500.0f, 128.0f, 500.0f},   // nor is 128 the first
      {10.0f, 20.0f, 10.0f},      // same side: unchanged
      {450.0f, 500.0f, 450.0f},   // same side: unchanged
      {250.0f, 500.0f, 250.0f},   // the middle half never moves
      {250.0f, 10.0f, 250.0f},
  };
  for (const wrap_case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << " toward " << c.toward);
    EXPECT_EQ(dungeon_wrap_toward(c.x, c.toward), c.expected);
  }
}

}  // namespace
