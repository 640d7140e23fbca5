// Player drawing: the quads of the model, mirroring, status tints and the 48-vertex cap.
#include "core/ec_strings.h"
#include "player/g_player_actions.h"
#include "player/g_player_draw.h"
#include "player/g_player_gfx.h"
#include "player/player_actions_fixture.h"
#include "support/assert_log.h"

namespace {

struct PlayerDraw : ActionWorld {
  void SetUp() override {
    ActionWorld::SetUp();
    stand(100.5f, 100);
    player->model_id = 7;  // no model is made here: the vertex buffer is checked
    player->light_intensity = 0.0f;
    num_player_verts = 0;
    player_set_animation_mode(player, anim_mode_stand);
    for (int n = 0; n < num_player_cells; n++)
      player_cell_uvs[n] =
          player_cell_uv{(n % 8) * 0.125f, (n / 8) * 0.0625f, (n % 8) * 0.125f + 0.125f, (n / 8) * 0.0625f + 0.0625f};
  }
};

// Body quad over (x - 2, y - 4)..(x + 2, y) with the cell of the stand animation's first frame (8);
// facing left swaps its left and right texture coordinates.
TEST_F(PlayerDraw, BodyQuadMirroredByTheFacing) {
  player_create_geometry(player);
  ASSERT_EQ(num_player_verts, 6);  // the body only: nothing held
  const player_vertex &v = player_verts[0];
  EXPECT_FLOAT_EQ(v.x, 98.5f);
  EXPECT_FLOAT_EQ(v.y, player->position.y - 4.0f);
  EXPECT_FLOAT_EQ(v.u, 0.0f);  // cell 8: column 0, row 1
  EXPECT_FLOAT_EQ(v.v, 0.0625f);
  EXPECT_FLOAT_EQ(player_verts[2].u, 0.125f);
  player->forces.x = -1.0f;
  player_create_geometry(player);
  EXPECT_FLOAT_EQ(player_verts[0].x, 98.5f);
  EXPECT_FLOAT_EQ(player_verts[0].u, 0.125f);
  EXPECT_FLOAT_EQ(player_verts[2].u, 0.0f);
}

TEST_F(PlayerDraw, StatusTints) {
  struct tint_case {
    uint32_t status;
    uint32_t colour;
    float blend;
  };
  const tint_case cases[] = {
      {0x1 | 0x4, 0xFFCFA32Bu, 0.75f},  // the higher bit's tint at brightness 255
      {0x2, 0xFF38DEDAu, 0.75f},
      {0x1 | 0x4 | 0x10, 0xFF00FFFFu, 0.0f},
  };
  world_list[world_main].dungeon[99][100].light = 255;
  for (const tint_case &c : cases) {
    player->stats.status_flags = c.status;
    player_create_geometry(player);
    EXPECT_EQ(player_verts[0].colour, c.colour);
    EXPECT_FLOAT_EQ(player_verts[0].blend, c.blend);
  }
  player->flags |= player_flag_hurt_flash;
  player_create_geometry(player);
  EXPECT_EQ(player_verts[0].colour, 0xFFFFFFFFu);
  EXPECT_FLOAT_EQ(player_verts[0].blend, 0.0f);
}

// Every layer at once asks for 13 quads: the first 8 are kept, the rest dropped with a report.
TEST_F(PlayerDraw, NinthQuadIsDropped) {
  player->flags |= 0x20000 | 0x10000 | 0x2000 | 0x200000 | player_flag_angle_locked;
  pcd->back_layer_frame = 79;
  pcd->melee_frame = 93;
  start_assert_log();
  player_create_geometry(player);
  std::string log = take_assert_log();
  EXPECT_EQ(num_player_verts, max_player_verts);
  EXPECT_NE(log.find("num_player_verts < max_player_verts"), std::string::npos) << log;
  EXPECT_FLOAT_EQ(player_verts[0].z, -0.01f);   // the back layer comes first
  EXPECT_FLOAT_EQ(player_verts[30].z, 0.0f);    // the body is the sixth quad
  EXPECT_FLOAT_EQ(player_verts[47].z, 0.005f);  // the eighth: cell 7 over the body
}

// Facing left, the drawing takes pi off the swing, so the weapon angle of pi that the aim gives a
// left-facing player draws the exact mirror (about the view x) of a right-facing one at 0.
TEST_F(PlayerDraw, RotatedLayerMirrorsWithTheFacing) {
  pcd->held_handedness = 1;
  player_draw_rotate_layer(0, player, 100.5f, 0.0f, 0xFFFFFFFFu, 1.0f, 11, 20, 10, 20);
  player_vertex right[6];
  for (int i = 0; i < 6; i++) right[i] = player_verts[i];
  num_player_verts = 0;
  player->forces.x = -1.0f;
  pcd->wand_angle = 3.1415925f;
  player_draw_rotate_layer(0, player, 100.5f, 0.0f, 0xFFFFFFFFu, 1.0f, 11, 20, 10, 20);
  for (int i = 0; i < 6; i++) {
    EXPECT_NEAR(player_verts[i].x - 100.5f, 100.5f - right[i].x, 1e-4f);
    EXPECT_NEAR(player_verts[i].y, right[i].y, 1e-4f);
    EXPECT_FLOAT_EQ(player_verts[i].u, right[i].u);
  }
  EXPECT_NEAR(right[0].x, 100.5f - 0.5625f - 2.0f + 0.6875f, 1e-5f);  // body point 11, hand point 10
  num_player_verts = 0;
}

}  // namespace
