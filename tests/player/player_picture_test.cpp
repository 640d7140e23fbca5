// The player on the headless drawing device: a composed cell drawn through the player's model and
// sprite material shows where the texture has pixels, mirrored by the facing. With identity
// matrices world coordinates are clip coordinates, so the body quad (x - 2 .. x + 2) at x = 0
// covers the window with the middle half of its cell.
#include <gtest/gtest.h>

#include "gfx/vro_model.h"
#include "gfx/vro_sprite.h"
#include "gfx/vro_texture.h"
#include "gfx_fixture.h"
#include "player/g_player_actions.h"
#include "player/g_player_draw.h"
#include "player/g_player_gfx.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"
#include "units/units_fixture.h"

namespace {

constexpr uint32_t red = 0xFFFF0000u, grey = 0xFF404040u;

struct PlayerPicture : UnitTable {
  unit *player = nullptr;
  void SetUp() override {
    ASSERT_TRUE(gfx().ready);
    UnitTable::SetUp();
    gfx_window_size(64, 48);
    gfx_start_modules();
    clients_init();
    player = unit_new(unit_type_player, 0, 0);
    player->position = vector2d{0.0f, 1.0f};
    player->forces = vector2d{1.0f, 0.0f};
    player->light_intensity = 255.0f;
    player->stats.hit_points = 100;
    client[0].player_id = player->id;
    game_globals.client = &client[0];
    pcd_data *pcd = reinterpret_cast<pcd_data *>(player->custom_data);
    pcd->hotbar_selection = 0;
    pcd->mouse_item_id = invalid_id;
    pcd->back_layer_frame = invalid_id;
    for (uint32_t &slot : pcd->inventory) slot = invalid_id;
    player_set_animation_mode(player, anim_mode_stand);  // body cell 8: pixels (0..31, 32..63)
  }
  void TearDown() override {
    if (player->model_id != invalid_id) vro_model_free(player->model_id);
    player_free_gfx();
    gfx_stop_modules();
    game_globals.client = nullptr;
    UnitTable::TearDown();
  }
};

// Cell 8 is transparent in its left half and red in its right half; the window shows cell
// columns 8..23, so its left half is the background and its right half red, and facing left
// swaps them.
TEST_F(PlayerPicture, ComposedCellDrawnMirroredByTheFacing) {
  player_load_gfx();  // the fixture's pack has no player sheets: empty options
  player_gfx_data &g = player_gfx[0];
  ASSERT_NE(g.texture_data, nullptr);
  ASSERT_NE(g.texture_id, invalid_id);
  ASSERT_NE(player_get_material_id(0), invalid_id);
  for (int y = 32; y < 64; y++)
    for (int x = 16; x < 32; x++) g.texture_data[y * player_texture_width + x] = red;
  vro_texture_update(g.texture_id, g.texture_data, player_texture_width, player_texture_height);
  player->model_id = vro_model_new(player_get_material_id(0), max_player_verts);
  ASSERT_NE(player->model_id, invalid_id);

  for (float facing : {1.0f, -1.0f}) {
    SCOPED_TRACE(facing);
    player->forces.x = facing;
    player_create_geometry(player);
    gfx_clear_window(0.25f, 0.25f, 0.25f, 1);
    vro_render_layers(0, 0, 0);
    std::vector<uint32_t> pixels = gfx_read_pixels(64, 48);
    uint32_t left = gfx_pixel(pixels, 64, 48, 12, 24), right = gfx_pixel(pixels, 64, 48, 52, 24);
    EXPECT_EQ(left, facing > 0 ? grey : red);
    EXPECT_EQ(right, facing > 0 ? red : grey);
  }
}

}  // namespace
