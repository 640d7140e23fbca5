// The effects on the headless device: a chimney-smoke emitter beside a unit runs a few world
// steps; the particles' vertices drawn through the effects material read back where the emitter
// stands in the view, and nowhere else.
#include <cstring>

#include "core/ec_config.h"
#include "core/ec_random.h"
#include "core/ec_splash.h"
#include "gfx/vro_material.h"
#include "gfx/vro_model.h"
#include "gfx/vro_texture.h"
#include "gfx/vro_view.h"
#include "gfx_fixture.h"
#include "items/item_defs.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"
#include "units/g_units.h"
#include "vfx/g_effects.h"
#include "vfx/g_emitters.h"
#include "vfx/g_particles.h"
#include "vfx/vfx_defs.h"
#include "world/g_dungeon.h"

extern "C" uint32_t __wrap__Z19player_get_world_idv() { return 0; }

namespace {

constexpr int width = 64, height = 48;
constexpr int32_t smoke_type = 1;

uint8_t brightness(uint32_t argb) {
  const uint8_t r = argb >> 16 & 0xFF, g = argb >> 8 & 0xFF, b = argb & 0xFF;
  return r > g ? (r > b ? r : b) : (g > b ? g : b);
}

TEST(vfx_picture, an_emitter_drawn_for_a_few_steps_shows_its_particles_where_it_stands) {
  ASSERT_TRUE(gfx().ready);
  gfx_window_size(width, height);
  gfx_start_modules();
  vro_material_safe_new(&vfx_plain_material_id, material_type_plain, invalid_id, 16);
  vro_texture_safe_new(&vfx_gfx.texture_id, "gfx_test\\sprite.rz6");
  vro_material_safe_new(&vfx_gfx.material_id, material_type_alpha_sprite, vfx_gfx.texture_id, 16);
  particles_init();

  // A lit, open stretch of world 0 around (100, 50), shown in client 0's view.
  if (!world_list) {
    ASSERT_TRUE(world_allocate_memory());
  }
  for (int32_t y = 40; y < 60; y++)
    for (int32_t x = 90; x < 112; x++) world_list[0].dungeon[y][x].light = 0xFFu;
  for (int32_t x = 0; x < 512; x++) view_columns[0][x] = view_column_data{0, {}, (float)x};
  if (!unit_hash_table) {
    ASSERT_TRUE(units_get_memory());
  }
  ASSERT_TRUE(init_units());
  unit *chimney = unit_new(unit_type_object, 7, 0);
  ASSERT_NE(chimney, nullptr);
  chimney->position = vector2d{101.5f, 50.5f};  // one tile right of the view's centre

  emitter_definition_data rows[num_emitter_types] = {};
  rows[smoke_type].rate = 1;
  rows[smoke_type].attach_unit = 1;
  emitter_definitions = rows;
  num_emitter_definitions = num_emitter_types;
  emitters_init();
  std::memset(effect_particles, 0, sizeof(effect_particles));
  num_effect_particles = 0;
  KVT_native_set_seed(5u);
  ASSERT_NE(emitter_create(chimney->id, smoke_type, vector2d{0.0f, 0.0f}, -1), invalid_id);
  for (int step = 0; step < 6; step++) {
    process_effect_particles();
    process_emitters();
  }
  ASSERT_GE(num_effect_particles, 1);

  // Camera 3 tiles from the world: 48 rows show 3.46 tiles, about 13.9 pixels a tile.
  screen_size = ivector2d{width, height};
  num_views = 1;
  config.camera_dist = 3.0f;
  vro_view_init();
  client[0].client_id = 0;
  game_globals.client = &client[0];
  const vector2d focus{100.5f, 50.5f};
  dungeon_set_view_focus(0, &focus, true);
  particle_positions_due[0] = true;
  update_unwrapped();
  ASSERT_GE(num_plain_particle_verts, 4);

  gfx_clear_window(0, 0, 0, 1);
  vro_render_layers(0, 0, 0);
  const std::vector<uint32_t> pixels = gfx_read_pixels(width, height);
  auto at = [&](int x, int y) { return brightness(gfx_pixel(pixels, width, height, x, y)); };
  // Smoke (half-transparent grey, half a tile wide) around the emitter, 14 pixels right of centre.
  int lit_near = 0;
  for (int y = 20; y < 29; y++)
    for (int x = 42; x < 51; x++) lit_near += at(x, y) > 8;
  EXPECT_GT(lit_near, 10);
  // Nothing at the mirror place left of centre, at the centre, or in the corners.
  for (int y = 20; y < 29; y++)
    for (int x = 13; x < 22; x++) EXPECT_EQ(at(x, y), 0) << x << "," << y;
  EXPECT_EQ(at(32, 24), 0);
  EXPECT_EQ(at(1, 1), 0);
  EXPECT_EQ(at(62, 46), 0);

  game_globals.client = nullptr;
  emitters_free();
  emitter_definitions = nullptr;
  num_emitter_definitions = 0;
  unit_free(chimney);
  particles_free();
  vro_material_safe_free(&vfx_gfx.material_id);
  vro_texture_safe_free(&vfx_gfx.texture_id);
  vro_material_safe_free(&vfx_plain_material_id);
  gfx_stop_modules();
}

}  // namespace
