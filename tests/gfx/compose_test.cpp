// Composing the views into the window: a translucent interface layer drawn last into a view's
// render texture shows in the window as it was drawn there; the full-screen pass does not take
// over the blend state the last material left bound.
#include "core/ec_config.h"
#include "gfx/vro_engine.h"
#include "gfx/vro_material.h"
#include "gfx/vro_model.h"
#include "gfx/vro_view.h"
#include "gfx_fixture.h"
#include "units/g_game_globals.h"

namespace {

struct screen_colour_vertex {
  float x, y, z, w;
  uint32_t colour;
};

int red_of(uint32_t p) { return (int)(p >> 16 & 0xFF); }

class Compose : public ::testing::Test {
 protected:
  int saved_views = 0;
  ivector2d saved_size{};
  void SetUp() override {
    ASSERT_TRUE(gfx().ready);
    gfx_window_size(64, 48);
    gfx_start_modules();
    gfx_env &env = gfx();
    d3d_device = env.device;
    d3d_device_context = env.context;
    swap_chain = env.swap_chain;
    back_buffer_view = env.window_view;
    saved_views = num_views;
    saved_size = screen_size;
    num_views = 2;
    screen_size = ivector2d{64, 48};
    vro_rendering_surfaces_reset();
    ASSERT_TRUE(vro_texture_memory_rendering_surface_add(2));
  }
  void TearDown() override {
    vro_texture_memory_rendering_surface_remove();
    d3d_device = d3d_device_context = swap_chain = back_buffer_view = nullptr;
    num_views = saved_views;
    screen_size = saved_size;
    gfx_stop_modules();
  }
};

TEST_F(Compose, ATranslucentInterfaceLayerKeepsItsColourInTheWindow) {
  // The last layer: a half-transparent red over client 0's whole view (32 x 48).
  const uint32_t material = vro_material_new(material_type_alpha_ui, invalid_id, 18);
  const uint32_t model = vro_model_new(material, 6);
  const float corners[6][2] = {{0, 0}, {0, 48}, {32, 48}, {0, 0}, {32, 48}, {32, 0}};
  screen_colour_vertex rect[6];
  for (int i = 0; i < 6; i++) rect[i] = {corners[i][0], corners[i][1], 0, 1, 0x80FF0000u};
  vro_model_add_vertices(model, 6, rect);
  vro_game_render_client_to_texture(2, 0);
  vro_model_reset_vertices(model);
  vro_game_render_client_to_texture(2, 1);
  vro_game_render_present(2);
  const std::vector<uint32_t> pixels = gfx_read_pixels(64, 48);
  // Half red over the view's black: 128 in the texture and so in the window, not a quarter.
  EXPECT_NEAR(red_of(gfx_pixel(pixels, 64, 48, 16, 24)), 128, 6);
  EXPECT_EQ(red_of(gfx_pixel(pixels, 64, 48, 48, 24)), 0);  // client 1's half
  vro_model_free(model);
  vro_material_free(material);
}

}  // namespace
