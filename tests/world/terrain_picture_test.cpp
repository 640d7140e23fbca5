// A small hand-made world lit and drawn through the terrain mesh, the unit draw pass and the
// graphics engine on the offscreen OpenGL device; and two runs drawing the same frames end in the
// same game state.
#include <cstring>
#include <vector>

#include "core/ec_config.h"
#include "gfx/vro_engine.h"
#include "gfx/vro_material.h"
#include "gfx/vro_model.h"
#include "gfx/vro_view.h"
#include "units/g_units.h"
#include "view_fixture.h"
#include "vro_gl_core.h"
#include "world/g_dungeon_create.h"
#include "world/g_dungeon_geo.h"
#include "world/g_dungeon_light.h"

namespace {

constexpr int32_t surface = 60;  // first ground row
constexpr int32_t cave_left = 262, cave_right = 266;
constexpr int32_t torch_x = 264, torch_y = 70;
constexpr int32_t red_x = 250;
constexpr uint32_t unit_green = 0xFF00FF00u;

struct plain_vertex {
  float x, y, z;
  uint32_t colour;
};

uint32_t unit_model = invalid_id;  // the model of the test's unit drawing

// The test's unit drawing: a green square over the unit's tile, in front of the blocks.
void draw_unit_square(unit *u) {
  const float x0 = u->position.x - 0.5f, x1 = x0 + 1.0f, y1 = u->position.y, y0 = y1 - 1.0f, z = 0.6f;
  const plain_vertex v[6] = {{x0, y0, z, unit_green}, {x0, y1, z, unit_green}, {x1, y1, z, unit_green},
                             {x0, y0, z, unit_green}, {x1, y1, z, unit_green}, {x1, y0, z, unit_green}};
  vro_model_add_vertices(unit_model, 6, v);
}

class Picture : public view_test {
 protected:
  uint32_t unit_material = invalid_id;
  void SetUp() override {
    view_test::SetUp();
    unit_material = vro_material_new(material_type_plain, invalid_id, 12);
    unit_model = vro_model_new(unit_material, 60);
    doubles().draw_unit = draw_unit_square;
    doubles().ambient = 200;
    build_world();
  }
  void TearDown() override {
    vro_model_safe_free(&unit_model);
    vro_material_safe_free(&unit_material);
    view_test::TearDown();
  }

  // Sky above row 60, white ground below it; a red block on the ground; under columns 262..266
  // four rows of blocking ground darken a cave in which a torch burns at (264, 70).
  void build_world() {
    clear_rows(world_main, 0, 120);
    tile_alt_seed_next = 0;
    for (int32_t y = surface; y < 120; y++)
      for (int32_t x = 200; x < 320; x++) {
        int32_t fore = tile_ground;
        if (x >= cave_left && x <= cave_right && y < surface + 4) fore = tile_blocker;
        if (x == torch_x && y == torch_y) fore = tile_torch;
        dungeon_init_location(world_main, x, y, fore, 0, 0, true);
      }
    dungeon_init_location(world_main, red_x, surface - 1, tile_red, 0, 0, true);
    for (int32_t y = surface - 2; y < 120; y++)
      for (int32_t x = 199; x < 321; x++) calculate_surround_flags(world_main, x, y, tile_layer_fore);
    player->position = vector2d{252.5f, (float)surface - 0.0001f};
    player->world_id = world_main;
    dungeon_place_unit(player);
    for (auto &columns : view_columns)
      for (view_column_data &c : columns) c = view_column_data{1, {}, 0.0f};
    view_tile_boxes[0] = view_tile_box_data{};
  }

  // One frame of client 0 looking at focus: lighting, terrain rows, units, then the engine draws.
  static void frame(vector2d focus) {
    dungeon_set_view_focus(world_main, &focus, false);
    dungeon_clear_lighting();
    dungeon_lighting();
    vro_model_reset_vertices(unit_model);
    dungeon_draw_rows();
    dungeon_draw_units();
    vro_game_render_client_to_texture(1, 0);
  }

  // The colour (0x00RRGGBB) the window shows at a world point.
  static uint32_t colour_at(float x, float y, float z) {
    const vector3d p{x, y, z};
    vector2d s{};
    vro_world_to_view(0, &p, &s);
    const int px = (int)s.x, py = (int)s.y;
    if (px < 0 || py < 0 || px >= screen_size.x || py >= screen_size.y) return 0xDEADBEEFu;
    uint32_t pixel = 0;
    gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.ReadPixels(px, screen_size.y - 1 - py, 1, 1, GL_BGRA, GL_UNSIGNED_BYTE, &pixel);
    return pixel & 0xFFFFFFu;
  }
  // The colour at the middle of a tile's front face.
  static uint32_t tile_colour(int32_t x, int32_t y) { return colour_at(x + 0.5f, y + 0.5f, 0.5f); }
};

// Each channel within 2 of the expected one (the device rounds the 8-bit colours through floats).
::testing::AssertionResult near_colour(uint32_t got, uint32_t want) {
  for (int shift = 0; shift <= 16; shift += 8) {
    const int g = (int)((got >> shift) & 0xFF), w = (int)((want >> shift) & 0xFF);
    if (g - w > 2 || w - g > 2)
      return ::testing::AssertionFailure() << std::hex << "0x" << got << " is not near 0x" << want;
  }
  return ::testing::AssertionSuccess();
}

TEST_F(Picture, AWorldReadsBackWithTheColoursOfItsLightAndUnits) {
  frame(vector2d{258.0f, 63.0f});
  const ibox v = view_tile_boxes[0].box;
  ASSERT_LE(v.ul.x, 246);
  ASSERT_GE(v.lr.x, 266);
  ASSERT_LE(v.ul.y, 54);
  ASSERT_GE(v.lr.y, 71);
  EXPECT_TRUE(near_colour(tile_colour(256, 62), 0xC8C8C8u));             // sunlit ground: level 200 on white
  EXPECT_TRUE(near_colour(tile_colour(red_x, surface - 1), 0xC80000u));  // the red block in the sun
  EXPECT_TRUE(near_colour(tile_colour(246, 54), 0x000000u));             // open sky: nothing drawn
  EXPECT_TRUE(near_colour(tile_colour(torch_x, 66), 0x000000u));         // the dark cave: a black block
  EXPECT_TRUE(near_colour(tile_colour(torch_x, torch_y), 0x7D7D7Du));    // the torch: corners (100 * 3 + 200) / 4
  EXPECT_TRUE(near_colour(colour_at(252.5f, surface - 0.5f, 0.6f), unit_green & 0xFFFFFF));  // the player
  // The light words behind the picture.
  EXPECT_EQ(tile(world_main, torch_x, torch_y).light, 0xFFFFFFC8u);
  EXPECT_EQ(tile(world_main, torch_x, 66).light & 0xFF, 0u);
  EXPECT_EQ(tile(world_main, cave_left, surface + 1).light & 0xFF, 150u);
  dungeon_remove_unit(player);
}

// The state the draw path leaves behind: tiles (flags, light), the column table and view boxes.
std::vector<uint8_t> world_state() {
  std::vector<uint8_t> bytes;
  auto add = [&](const void *p, size_t n) {
    const uint8_t *b = static_cast<const uint8_t *>(p);
    bytes.insert(bytes.end(), b, b + n);
  };
  for (int32_t y = 0; y < 120; y++)
    for (const dungeon_location &loc : world_list[world_main].dungeon[y]) {
      add(&loc.flags, sizeof loc.flags);
      add(&loc.light, sizeof loc.light);
    }
  add(view_columns, sizeof view_columns);
  add(view_tile_boxes, sizeof view_tile_boxes);
  return bytes;
}

TEST_F(Picture, TwoRunsDrawingTheSameFramesEndInTheSameState) {
  auto run = [&] {
    for (int i = 0; i < 12; i++) {
      doubles().nightvision = i >= 4 && i < 8;
      frame(vector2d{230.0f + 4.0f * (float)i, 62.0f + (float)(i % 3)});
    }
  };
  const std::vector<uint8_t> before = world_state();
  run();
  const std::vector<uint8_t> first = world_state();
  int32_t mapped = 0;
  for (int32_t y = 0; y < 120; y++)
    for (const dungeon_location &loc : world_list[world_main].dungeon[y]) mapped += (loc.flags & dbits_mapped) != 0;
  EXPECT_GT(mapped, 500);
  EXPECT_NE(first, before);
  EXPECT_EQ(view_columns[0][274].identity, 0);  // in the last view
  EXPECT_EQ(view_columns[0][240].identity, 1);  // left behind by the view: drawn in place again

  dungeon_remove_unit(player);
  build_world();
  run();
  EXPECT_EQ(world_state(), first);
  dungeon_remove_unit(player);
}

}  // namespace
