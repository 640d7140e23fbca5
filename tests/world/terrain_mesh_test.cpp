// Terrain mesh: block faces, the diagonal split, corner colours, dark and cloud blocks, overlays,
// the sheet's texture rectangles, rows of the view and what drawing leaves behind.
#include <cmath>
#include <string>

#include "core/ec_config.h"
#include "environment/g_environment.h"
#include "gfx/vro_model.h"
#include "support/assert_log.h"
#include "units/g_units.h"
#include "view_fixture.h"
#include "world/g_dungeon_create.h"
#include "world/g_dungeon_geo.h"
#include "world/g_dungeon_light.h"
#include "world/g_dungeon_select.h"

namespace {

constexpr int32_t row_y = 50;
constexpr int32_t col_x = 100;

class Mesh : public view_test {
 protected:
  void SetUp() override {
    view_test::SetUp();
    clear_rows(world_main, 40, 60);
    set_light(world_main, 40, 60, 0xFFFFFFFFu);
  }
  // Builds world row y over columns x0..x1 into row record 0 and leaves the staging lists filled.
  static void build_row(int32_t x0, int32_t x1, int32_t y = row_y) {
    set_view(x0, y, x1, y);
    create_row_geometry(world_main, 0, y);
  }
  static const block_vertex &bv(int32_t i) { return block_row_verts[i]; }
  static std::vector<int> indices() {
    return std::vector<int>(block_row_indicies, block_row_indicies + block_row_num_indicies);
  }
  static void put(int32_t x, int32_t y, int32_t fore, int32_t back = 0, int32_t farback = 0) {
    dungeon_init_location(world_main, x, y, fore, back, farback, true);
  }
};

TEST_F(Mesh, ALoneBlockHasTwentyVerticesAndTenTrianglesFrontFirst) {
  put(col_x, row_y, tile_ground);
  build_row(col_x, col_x);
  ASSERT_EQ(block_row_num_verts, 20);
  ASSERT_EQ(block_row_num_indicies, 30);
  const float *uv = block_texture_uvs[tex_white][0];
  // Front: top-left at the front plane z 0.5, full light.
  EXPECT_EQ(bv(0).x, 100.0f);
  EXPECT_EQ(bv(0).y, 50.0f);
  EXPECT_EQ(bv(0).z, 0.5f);
  EXPECT_EQ(bv(0).u, uv[0]);
  EXPECT_EQ(bv(0).v, uv[1]);
  EXPECT_EQ(bv(0).colour, 0xFFFFFFFFu);
  EXPECT_EQ(bv(3).x, 101.0f);
  EXPECT_EQ(bv(3).y, 51.0f);
  // Left face: (x, yt, zf, u1, v0) first, its back corners at z -0.5 with half light.
  EXPECT_EQ(bv(4).x, 100.0f);
  EXPECT_EQ(bv(4).u, uv[2]);
  EXPECT_EQ(bv(6).z, -0.5f);
  EXPECT_EQ(bv(6).colour, 0xFF7F7F7Fu);
  // Right, bottom, top follow.
  EXPECT_EQ(bv(8).x, 101.0f);
  EXPECT_EQ(bv(8).y, 51.0f);
  EXPECT_EQ(bv(12).y, 51.0f);
  EXPECT_EQ(bv(16).x, 101.0f);
  EXPECT_EQ(bv(16).y, 50.0f);
  // Even light ties: the front splits along top-right to bottom-left; the other faces (0, 2, 3), (0, 3, 1).
  const std::vector<int> expected = {2, 3,  1, 2,  1,  0,  4,  6,  7,  4,  7,  5,  8,  10, 11,
                                     8, 11, 9, 12, 14, 15, 12, 15, 13, 16, 18, 19, 16, 19, 17};
  EXPECT_EQ(indices(), expected);
}

TEST_F(Mesh, HiddenFacesAreLeftOutAndBackgroundsShowWhatIsExposed) {
  fill(world_main, col_x - 1, row_y - 1, col_x + 2, row_y + 2, tile_ground);
  build_row(col_x, col_x);
  EXPECT_EQ(block_row_num_verts, 4);  // only the front
  EXPECT_EQ(block_row_num_indicies, 6);

  clear_rows(world_main, 40, 60);
  set_light(world_main, 40, 60, 0xFFFFFFFFu);
  put(col_x, row_y, 0, tile_ground);
  build_row(col_x, col_x);
  ASSERT_EQ(block_row_num_verts, 20);
  EXPECT_EQ(bv(0).z, -0.5f);  // a background's front plane

  put(col_x, row_y, tile_ground, tile_ground);
  build_row(col_x, col_x);
  ASSERT_EQ(block_row_num_verts, 36);  // the foreground block, then four background sides
  EXPECT_EQ(bv(20).z, -0.5f);
  EXPECT_EQ(bv(22).z, -1.5f);
  EXPECT_EQ(bv(20).x, 100.0f);  // its left face first
}

TEST_F(Mesh, TilesInCompleteDarknessBecomeBlackBlocksReachingBack) {
  put(col_x, row_y, tile_ground);
  set_light(world_main, 40, 60, 0);
  tile(world_main, col_x, row_y).prop = prop_flip;
  build_row(col_x, col_x);
  ASSERT_EQ(block_row_num_verts, 20);
  for (int32_t i = 0; i < 20; i++) {
    EXPECT_EQ(bv(i).colour, 0xFF000000u);
    EXPECT_EQ(bv(i).u, 0.0f);
    EXPECT_EQ(bv(i).v, 0.0f);
  }
  EXPECT_EQ(bv(0).z, 0.5f);
  EXPECT_EQ(bv(6).z, -2.0f);
  EXPECT_EQ(overlay_row_num_verts, 0);  // no decoration in the dark
}

TEST_F(Mesh, TheFrontSplitsAlongTheDiagonalOfTheDarkerPair) {
  block_row_num_verts = block_row_num_indicies = 0;
  const int32_t cases[2][4] = {{200, 0, 0, 200}, {0, 200, 200, 0}};
  const std::vector<int> expected[2] = {{2, 3, 1, 2, 1, 0}, {4, 6, 7, 4, 7, 5}};
  for (int c = 0; c < 2; c++) {
    for (int i = 0; i < 4; i++) block_light.levels[i] = cases[c][i];
    const int32_t before = block_row_num_indicies;
    create_block(tile_front_only, face_front, 0, 0, 1, 0);
    EXPECT_EQ(std::vector<int>(block_row_indicies + before, block_row_indicies + block_row_num_indicies), expected[c]);
  }
}

TEST_F(Mesh, AlternatesFollowTheTextureTech) {
  for (int32_t x = 100; x < 104; x++) {
    put(x, row_y, tile_tech0);
    put(x, row_y + 1, tile_tech2);
    put(x, row_y + 2, tile_tech1);
  }
  for (int32_t x = 100; x < 104; x++) tile(world_main, x, row_y + 2).alternate_seed = 10 + x;
  auto alternate_of = [](int32_t texture, int32_t vertex) {
    for (int a = 0; a < max_alternates_per_block; a++)
      if (block_texture_uvs[texture][a][0] == block_row_verts[vertex].u &&
          block_texture_uvs[texture][a][1] == block_row_verts[vertex].v)
        return a;
    return -1;
  };
  build_row(100, 103, row_y);  // row 50 (even): 2 x 2 pattern, x & 1
  for (int32_t k = 0; k < 4; k++) EXPECT_EQ(alternate_of(tex_tech0, 4 * k), (100 + k) & 1) << k;
  build_row(100, 103, row_y + 1);  // row 51: adds 2
  for (int32_t k = 0; k < 4; k++) EXPECT_EQ(alternate_of(tex_tech2, 4 * k), (100 + k + 51) & 1) << k;
  build_row(100, 103, row_y + 2);  // by seed: (110 + k) % 3
  for (int32_t k = 0; k < 4; k++) EXPECT_EQ(alternate_of(tex_tech1, 4 * k), (110 + k) % 3) << k;
  put(101, row_y + 3, tile_tech0);
  build_row(101, 101, row_y + 3);  // row 53 odd, column odd: alternate 3
  EXPECT_EQ(alternate_of(tex_tech0, 0), 3);
}

TEST_F(Mesh, CornerColoursAverageColouredLightNightVisionAndSelection) {
  config.quality_lighting = 2;
  tile(world_main, col_x - 1, row_y - 1).light = 0xFF0000FFu;
  tile(world_main, col_x, row_y - 1).light = 0x0000FFFFu;
  tile(world_main, col_x - 1, row_y).light = 0xFF0000FFu;
  tile(world_main, col_x, row_y).light = 0x0000FFFFu;
  EXPECT_EQ(calculate_block_colors(world_main, col_x, row_y), 9 * 255);
  EXPECT_EQ(block_light.corner_colours[0], 0x7F007Fu);
  EXPECT_EQ(block_light.colours[0], 0xFF7F007Fu);
  EXPECT_EQ(block_light.colours[4], convert_colored_light_to_color(127, 0x7F007F));

  config.quality_lighting = 1;
  set_light(world_main, 40, 60, 0xFFFFFF64u);  // level 100 everywhere
  tile(world_main, col_x, row_y).flags |= dbits_night_vision;
  calculate_block_colors(world_main, col_x, row_y);
  EXPECT_EQ(block_light.colours[0], 0xFF006400u);
  EXPECT_EQ(block_light.colours[5], 0xFF003200u);

  tile(world_main, col_x, row_y).flags = dbits_select_fore;
  dig_selection_active[0] = true;
  calculate_block_colors(world_main, col_x, row_y);
  EXPECT_EQ(block_light.levels[0], 132);  // brightened by 32
  EXPECT_EQ(block_light.colours[0], 0xFF336267u);
  EXPECT_EQ(block_light.overlay_colours[0], 0xFF646464u);
  dig_selection_active[0] = false;
  calculate_block_colors(world_main, col_x, row_y);
  EXPECT_EQ(block_light.colours[0], 0xFF673333u);

  // Corners of the back plane darken by the tile's occlusion: foreground bits quarter instead of halve,
  // background bits take 70 % instead of 35 % on the way to the next layer.
  tile(world_main, col_x, row_y).flags = 0x10u | 0x1u;
  calculate_block_colors(world_main, col_x, row_y);
  EXPECT_EQ(block_light.levels[4], 25);
  EXPECT_EQ(block_light.levels[5], 50);
  calculate_back_layer_colors(world_main, col_x, row_y);
  EXPECT_EQ(block_light.levels[0], 25);
  EXPECT_EQ(block_light.levels[4], 25 - 25 * 70 / 100);
  EXPECT_EQ(block_light.levels[5], 50 - 50 * 35 / 100);
}

TEST_F(Mesh, OverlaysMirrorOnSeedBitSevenAndTintByLevel) {
  put(col_x, row_y, 0, tile_ground);
  tile(world_main, col_x, row_y).prop = prop_flip;
  const float *t = props[prop_flip].tex_coords;
  tile(world_main, col_x, row_y).alternate_seed = 0x80;
  build_row(col_x, col_x);
  ASSERT_EQ(overlay_row_num_verts, 4);
  EXPECT_EQ(overlay_row_verts[0].u, t[2]);  // mirrored
  EXPECT_EQ(overlay_row_verts[1].u, t[0]);
  EXPECT_EQ(overlay_row_verts[0].z, 0.25f);
  EXPECT_EQ(overlay_row_verts[3].x, 101.0f);  // 8 pixels: one tile
  EXPECT_EQ(overlay_row_verts[0].weight, 1.0f);
  tile(world_main, col_x, row_y).alternate_seed = 0x7F;
  build_row(col_x, col_x);
  EXPECT_EQ(overlay_row_verts[0].u, t[0]);

  set_light(world_main, 40, 60, 0xFFFFFF80u);
  calculate_block_colors(world_main, col_x, row_y);
  overlay_row_num_verts = overlay_row_num_indicies = 0;
  overlay_block(0xFF204080u, prop_flip, 0, 0, 0);
  EXPECT_EQ(overlay_row_verts[0].colour, 0xFF102040u);  // each byte * 128 / 256
}

TEST_F(Mesh, RowsAboveTheWorldAreCloudsAndTheBlindSeeNoTerrain) {
  set_view(10, -2, 12, 1);
  put(11, 0, tile_ground);
  dungeon_draw_rows();
  EXPECT_EQ(dungeon_row_models[0].row, 0);
  EXPECT_EQ(models[dungeon_row_models[0].model_ids[0]].num_vertices, 12);  // three columns of clouds
  EXPECT_EQ(dungeon_row_models[2].row, 0);
  EXPECT_GT(models[dungeon_row_models[2].model_ids[0]].num_vertices, 0);  // world row 0 holds a block
  EXPECT_EQ(terrain_row_y[0][0], -2.0f);
  EXPECT_EQ(terrain_row_y[3][1], 2.0f);
  set_view(10, -1, 11, -1);
  dungeon_draw_rows();
  EXPECT_EQ(block_row_verts[0].z, 0.5f);
  EXPECT_EQ(block_row_verts[0].colour, 0xFFFFFFFFu);
  EXPECT_EQ(block_row_verts[0].u, block_texture_uvs[tiles[cloud_tile].texture_front][0][0]);

  // Blind: every row model is empty, the column table is filled all the same.
  doubles().blind = true;
  view_columns[0][(-3) & 511].identity = 1;
  view_columns[0][100].identity = 1;
  set_view(-3, 40, 3, 45);
  dungeon_draw_rows();
  for (const dungeon_row_model &m : dungeon_row_models) EXPECT_EQ(models[m.model_ids[0]].num_vertices, 0);
  EXPECT_EQ(view_columns[0][509].identity, 0);
  EXPECT_EQ(view_columns[0][509].view_x, -3.0f);
  EXPECT_EQ(view_columns[0][3].view_x, 3.0f);
  EXPECT_EQ(dungeon_wrap_view_x(509.25f), -2.75f);  // column 509 is shown left of column 0
  EXPECT_EQ(dungeon_wrap_view_x(100.5f), 100.5f);   // a column this view never placed
}

TEST_F(Mesh, DrawingMapsLitTilesOnceAndReportsTooManyRows) {
  fill(world_main, 100, 45, 104, 46, tile_ground);
  tile(world_main, 101, 45).light = 0;
  tile(world_main, 102, 45).flags |= dbits_map_icon;
  set_view(100, 45, 103, 45);
  dungeon_draw_rows();
  EXPECT_TRUE(tile(world_main, 100, 45).flags & dbits_mapped);
  EXPECT_FALSE(tile(world_main, 101, 45).flags & dbits_mapped);  // never lit
  EXPECT_FALSE(tile(world_main, 102, 45).flags & dbits_mapped);  // under a permanent icon
  const int32_t plots = doubles().map_plots;
  dungeon_draw_rows();
  EXPECT_EQ(doubles().map_plots, plots);  // mapped tiles are not plotted again

  terrain_rows_high_water = 0;
  set_view(100, 100, 100, 169);  // 70 rows
  std::string log;
  start_assert_log();
  dungeon_draw_rows();
  dungeon_draw_rows();
  for (int i = 0; debug_log_data && i < num_debug_log_lines; i++)
    log += std::string(debug_log_data + (size_t)i * max_debug_log_line_length) + "\n";
  take_assert_log();
  EXPECT_NE(log.find("ASSERT( row_index <= max_rows )"), std::string::npos);
  EXPECT_NE(log.find("Too many rows of geometry. Looking for 69"), std::string::npos);
  EXPECT_EQ(log.find("Looking for 64"), log.rfind("Looking for 64"));  // once per new maximum
  EXPECT_EQ(terrain_rows_high_water, 69);
}

TEST_F(Mesh, CodesLeftInTheWorldDrawAsEmptyCellsWithoutReports) {
  put(col_x, row_y, 150, tile_ground);
  put(col_x + 1, row_y, 0, 170);
  const std::string log = logged_asserts([] { build_row(col_x, col_x + 1); });
  EXPECT_EQ(log, "");
  ASSERT_EQ(block_row_num_verts, 20);  // only the background block, with its front
  EXPECT_EQ(bv(0).z, -0.5f);
  // In the dark alike: the code draws no black block, the background behind it does.
  set_light(world_main, 40, 60, 0);
  build_row(col_x, col_x + 1);
  ASSERT_EQ(block_row_num_verts, 20);  // all five faces: the code on its right counts as open
  EXPECT_EQ(bv(0).z, -0.5f);
  EXPECT_EQ(bv(0).colour, 0xFF000000u);
}

TEST_F(Mesh, TheSheetTakesOneCellPerAlternateOfTheLoadedTexturesOnly) {
  const float inset = 1.0f / 240.0f, cell = 1.0f / 24.0f;
  EXPECT_NEAR(block_texture_uvs[tex_white][0][0], inset, 1e-5);
  EXPECT_NEAR(block_texture_uvs[tex_white][0][2], inset + 1.0f / 30.0f, 1e-5);
  EXPECT_NEAR(block_texture_uvs[tex_red][0][0], inset + cell, 1e-5);
  EXPECT_NEAR(block_texture_uvs[tex_tech1][2][0], inset + 10 * cell, 1e-5);
  EXPECT_EQ(block_texture_uvs[tex_white][1][0], 0.0f);                // slots past the alternates stay 0
  EXPECT_EQ(block_texture_uvs[num_test_block_textures][0][2], 0.0f);  // rows the table did not load

  block_texture_definition_data wide[3] = {};
  wide[0].alternates = 16;
  wide[1].alternates = 16;
  wide[2].alternates = 17;
  block_texture_definitions = wide;
  num_block_texture_definitions = 3;
  const std::string log = logged_asserts([] { dungeon_fill_block_texture_uvs(); });
  EXPECT_NE(log.find("num_alts <= max_alternates_per_block"), std::string::npos);
  // 23 cells a line: the 24th alternate opens the next line.
  EXPECT_NEAR(block_texture_uvs[0][15][0], inset + 15 * cell, 1e-5);
  EXPECT_NEAR(block_texture_uvs[1][6][0], inset + 22 * cell, 1e-5);
  EXPECT_NEAR(block_texture_uvs[1][7][0], inset, 1e-5);
  EXPECT_NEAR(block_texture_uvs[1][7][1], inset + cell, 1e-5);
  EXPECT_EQ(block_texture_uvs[2][0][2], 0.0f);
  block_texture_definitions = block_textures;
  num_block_texture_definitions = num_test_block_textures;
  dungeon_fill_block_texture_uvs();
}

TEST_F(Mesh, LightConversionsRefuseLevelsOutsideOneByte) {
  EXPECT_EQ(convert_light_to_color(0x40), 0xFF404040u);
  EXPECT_EQ(convert_light_to_nightvision_color(0x40), 0xFF004000u);
  EXPECT_EQ(convert_colored_light_to_color(255, 0x80FF10), 0xFF80FF10u);
  EXPECT_EQ(convert_colored_light_to_color(128, 0xFF0000), 0xFF800000u);
  const std::string log = logged_asserts([] {
    EXPECT_EQ(convert_light_to_color(256), 0xFFFFFFFFu);
    EXPECT_EQ(convert_light_to_nightvision_color(-1), 0xFFFFFFFFu);
  });
  EXPECT_NE(log.find("light < 256"), std::string::npos);
  EXPECT_NE(log.find("light >= 0"), std::string::npos);
}

// The grass decoration of a tile with the grass flag: prop (seed & 3) + a base by the world and,
// in the main world, by the season: 48, 52, 4 (summer) and 56; the secret world 4, the badlands 68.
TEST_F(Mesh, GrassDecorationsTakeTheirBaseByWorldAndSeason) {
  struct grass_case {
    uint32_t world;
    int32_t season, seed, prop;
  };
  const grass_case cases[] = {
      {world_main, 0, 0, 48},     {world_main, 0, 3, 51},  {world_main, 1, 0, 52},  {world_main, 1, 2, 54},
      {world_main, 2, 0, 4},      {world_main, 2, 1, 5},   {world_main, 2, 7, 7},   {world_main, 3, 0, 56},
      {world_main, 3, 3, 59},     {world_secret, 0, 0, 4}, {world_secret, 3, 2, 6}, {world_badlands, 1, 0, 68},
      {world_badlands, 2, 3, 71},
  };
  const int32_t saved_season = current_season;
  prop_definition_data saved[num_test_props];
  for (int32_t p = 0; p < num_test_props; p++) saved[p] = prop_definitions[p];
  for (int32_t p = 0; p < num_test_props; p++) {
    prop_definitions[p].can_flip = 0;
    prop_definitions[p].tex_coords[0] = (float)p;  // each prop known by its first coordinate
  }
  for (const grass_case &c : cases) {
    SCOPED_TRACE(::testing::Message() << "world " << c.world << " season " << c.season << " seed " << c.seed);
    current_season = c.season;
    clear_rows(c.world, 40, 60);
    set_light(c.world, 40, 60, 0xFFFFFFFFu);
    dungeon_init_location(c.world, col_x, row_y, tile_ground, 0, 0, true);
    dungeon_location &t = tile(c.world, col_x, row_y);
    t.flags |= dbits_grass_prop;
    t.prop = 0;
    t.alternate_seed = (uint32_t)c.seed;
    set_view(col_x, row_y, col_x, row_y);
    create_row_geometry(c.world, 0, row_y);
    ASSERT_GE(overlay_row_num_verts, 4);
    EXPECT_EQ(overlay_row_verts[0].u, (float)c.prop);
  }
  for (int32_t p = 0; p < num_test_props; p++) prop_definitions[p] = saved[p];
  current_season = saved_season;
}

}  // namespace
