// Shared set-up of the lighting and terrain tests: the graphics engine started on a hidden
// offscreen window (the drawing device over OpenGL) with a small pack of the shader files and two
// terrain sheets, a unit table, a client with a player unit, small block-texture and prop tables,
// and test doubles (link-time wraps) for the player, sky, map, object, monster and light-line
// services the lighting and the mesh call.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "world_fixture.h"

// What the wrapped services answer and what they saw.
struct view_doubles {
  uint32_t world = 0;
  bool blind = false;
  bool nightvision = false;
  bool infrared = false;
  int32_t ambient = 200;               // sky light of every world and zone
  bool map_takes = true;               // the map accepts every plotted tile
  int32_t light_wall_x = 1 << 30;      // light lines ending at or right of this column are blocked
  std::vector<uint32_t> tall_objects;  // unit ids that are tall objects
  struct draw {
    int32_t x, y;
    unit *list;
  };
  std::vector<draw> draws;             // player_draw calls that carried units
  std::vector<uint32_t> object_draws;  // object ids drawn by object_draw
  int32_t forced_lists = 0;            // monsters_draw_force_draw_list calls
  int32_t map_plots = 0;
  void (*draw_unit)(unit *) = nullptr;  // called for every unit player_draw is given
};
view_doubles &doubles();

// Sheet cells of the test's block textures (each cell 10 x 10 pixels of one colour).
constexpr uint32_t sheet_white = 0xFFFFFFFFu;
constexpr uint32_t sheet_red = 0xFFFF0000u;
constexpr int32_t tex_white = 0;  // 1 alternate, tech 1
constexpr int32_t tex_red = 1;    // 1 alternate, tech 1
constexpr int32_t tex_tech0 = 2;  // 4 alternates, tech 0
constexpr int32_t tex_tech2 = 3;  // 2 alternates, tech 2
constexpr int32_t tex_tech1 = 4;  // 3 alternates, tech 1
constexpr int32_t num_test_block_textures = 5;

// Tile rows of the tests (besides the world fixture's).
constexpr int32_t tile_ground = 20;      // white on every face
constexpr int32_t tile_red = 21;         // red on every face
constexpr int32_t tile_front_only = 22;  // white front, no other face texture
constexpr int32_t tile_blocker = 23;     // blocks_ambient
constexpr int32_t tile_torch = 24;       // gives off light 200
constexpr int32_t tile_tech0 = 30, tile_tech2 = 31, tile_tech1 = 32;
constexpr int32_t num_test_props = 80;
constexpr int32_t prop_flip = 5;  // 8 x 8 pixels at (16, 0), can_flip, world_z 0.25

class view_test : public world_test {
 protected:
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;

  // Lights every tile of rows y0..y1-1 of a world with one word.
  static void set_light(uint32_t world, int32_t y0, int32_t y1, uint32_t light);
  // The current client's view box.
  static void set_view(int32_t left, int32_t top, int32_t right, int32_t bottom);

  static block_texture_definition_data block_textures[num_test_block_textures];
  static prop_definition_data props[num_test_props];
  unit *player = nullptr;
};
