// Mogravain and Krampus on the headless drawing device: a sheet whose cells are filled with one
// colour each (or left clear) drawn through the monster model and sprite material shows each
// layer where its box lies. With identity matrices world coordinates are clip coordinates, so the
// boss stands near the middle of the window at a small scale (Mogravain) or with one layer centred
// on the window (Krampus).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "gfx/vro_material.h"
#include "gfx/vro_model.h"
#include "gfx/vro_texture.h"
#include "gfx_fixture.h"
#include "monsters/g_bosses_krampus.h"
#include "monsters/g_bosses_mogravain.h"
#include "monsters/g_monsters_draw.h"
#include "monsters/monster_defs.h"
#include "monsters/monster_fixture.h"
#include "monsters/monsters_local.h"
#include "units/g_game_globals.h"

extern "C++" int32_t picture_channel_play(uint32_t, float) asm("__wrap__Z12channel_playjf");
int32_t picture_channel_play(uint32_t, float) { return -1; }

namespace {
constexpr int window = 64;
constexpr int sheet_w = 128, sheet_h = 256;
constexpr uint32_t red = 0xFFFF0000u, green = 0xFF00FF00u, blue = 0xFF0000FFu, yellow = 0xFFFFFF00u, grey = 0xFF404040u;

struct BossPicture : MonsterWorld {
  uint32_t texture = invalid_id, material = invalid_id, model = invalid_id;
  std::vector<uint32_t> sheet = std::vector<uint32_t>(sheet_w * sheet_h, 0u);

  void SetUp() override {
    ASSERT_TRUE(gfx().ready);
    MonsterWorld::SetUp();
    gfx_window_size(window, window);
    gfx_start_modules();
    make_player(2, 0, 10, 100.5f);
    for (int32_t x : {0, 1, 2, 3, 508, 509, 510, 511})
      for (int32_t y = 0; y < 16; y++) world_list[world_main].dungeon[y][x].light |= 0xFFu;
  }
  void TearDown() override {
    if (model != invalid_id) vro_model_free(model);
    vro_material_safe_free(&material);
    vro_texture_safe_free(&texture);
    gfx_stop_modules();
    MonsterWorld::TearDown();
  }
  // Fills a frame of the tall table (4 by 8 cells of 32 x 32 pixels) or of the square one (4 by 4
  // of 32 x 64).
  void fill_tall(int32_t frame, uint32_t colour) { fill((frame % 4) * 32, (frame / 4) * 32, 32, 32, colour); }
  void fill_square(int32_t frame, uint32_t colour) { fill((frame % 4) * 32, (frame / 4) * 64, 32, 64, colour); }
  void fill(int x0, int y0, int w, int h, uint32_t colour) {
    for (int y = y0; y < y0 + h; y++)
      for (int x = x0; x < x0 + w; x++) sheet[(size_t)y * sheet_w + (size_t)x] = colour;
  }
  // The sheet as the class's texture, material and model.
  void upload() {
    vro_texture_safe_new_from_raw(&texture, sheet.data(), sheet_w, sheet_h);
    ASSERT_NE(texture, invalid_id);
    vro_material_safe_new(&material, 3, texture, 9);
    ASSERT_NE(material, invalid_id);
    model = vro_model_new(material, max_monster_verts);
    ASSERT_NE(model, invalid_id);
  }
  std::vector<uint32_t> render(unit *m) {
    vro_model_reset_vertices(model);
    m->model_id = model;
    monster_draw(world_main, m, false);
    EXPECT_GT(num_monster_verts, 0);
    gfx_clear_window(0.25f, 0.25f, 0.25f, 1);
    vro_render_layers(0, 0, 0);
    return gfx_read_pixels(window, window);
  }
  // The pixel under a world point (clip x right, clip y up).
  static uint32_t at(const std::vector<uint32_t> &pixels, float x, float y) {
    const int px = (int)std::floor((x + 1.0f) * 0.5f * window);
    const int py = (int)std::floor((1.0f - y) * 0.5f * window);
    return gfx_pixel(pixels, window, window, px, py);
  }
};

// Tall frames 0 and 16 (the standing and casting body's top-left quarter) red, frame 10 (the face) green, frame 12 (the
// staff's bottom-left quarter) blue and frame 18 (the whirl's top-left quarter) yellow; every other cell clear. At
// scale 0.2 and (0, 0.8): state 0 shows face, body and staff; state 1 the whirl in place of the staff; state 3 no
// staff.
TEST_F(BossPicture, mogravain_shows_its_face_body_and_staff_or_whirl_by_state) {
  fill_tall(0, red);
  fill_tall(10, green);
  fill_tall(12, blue);
  fill_tall(16, red);  // the casting body's top-left quarter
  fill_tall(18, yellow);
  upload();
  unit *m = make(monster_type_mogravain, 0.0f, 10, 0.8f);
  ASSERT_NE(m, nullptr);
  monster_custom_data *mm = mcd(m);
  const float s = 0.2f, x = 0.0f, y = 0.8f;
  for (uint32_t state : {0u, 1u, 3u}) {
    SCOPED_TRACE(state);
    // One step in the state gives the state's animation; then the small scale of the picture.
    mm->boss_dwords[0] = state;
    mm->boss_floats[0] = 1.0f;
    mm->boss_ints[3] = 1000;
    mm->attack_timer = 1000;
    monster_do_mogravain(m);
    mm->boss_floats[0] = s;
    mm->boss_vectors[0] = {x + 0.1f * s, y - 3.4f * s};
    m->forces.x = 1.0f;
    m->wand_anim_offset = {0.0f, 0.0f};
    m->anim_frame = 0;
    const std::vector<uint32_t> p = render(m);
    EXPECT_EQ(at(p, x + 1.0f * s, y - 3.0f * s), green) << "face";
    EXPECT_EQ(at(p, x + 3.0f * s, y - 7.0f * s), grey) << "outside every opaque cell";
    if (state == 1) {
      EXPECT_EQ(at(p, x - 2.0f * s, y - 5.0f * s), yellow) << "whirl over the body";
      EXPECT_EQ(at(p, x - 2.0f * s, y - 1.0f * s), grey) << "no staff";
    } else {
      EXPECT_EQ(at(p, x - 2.0f * s, y - 6.5f * s), red) << "body";
      EXPECT_EQ(at(p, x - 2.0f * s, y - 1.0f * s), state == 0 ? blue : grey) << "staff";
    }
  }
}

// Square cells: 12 (eyes) green, 0 (the body's top-left quarter) red, 8 and 9 (the raised hands)
// blue and yellow. Each layer is put over the window's middle in turn.
TEST_F(BossPicture, krampus_shows_both_hands_and_its_eyes_in_their_boxes) {
  fill_square(12, green);
  fill_square(0, red);
  fill_square(8, blue);
  fill_square(9, yellow);
  upload();
  unit *k = make(monster_type_krampus, 0.0f, 10, 0.8f);
  ASSERT_NE(k, nullptr);
  monster_custom_data *km = mcd(k);
  monster_do_krampus(k);  // its own animation: body cell 0
  k->anim_frame = 0;
  km->boss_bools[1] = 1;
  const vector2d away{10.0f, 10.0f};
  struct row {
    int32_t layer;  // 0 eyes (centre 2, 2 from its offset), 1 left hand, 2 right hand
    vector2d offset;
    uint32_t colour;
  };
  for (const row &r : {row{0, {0.1f, -4.75f}, green}, row{1, {-1.25f, -2.75f}, blue}, row{2, {1.5f, -2.75f}, yellow}}) {
    SCOPED_TRACE(r.colour);
    for (vector2d &v : {std::ref(km->boss_vectors[0]), std::ref(km->boss_vectors[1]), std::ref(km->boss_vectors[2])})
      v = away;
    km->boss_vectors[r.layer] = r.offset;
    k->position = {-r.offset.x, -r.offset.y};
    const std::vector<uint32_t> p = render(k);
    EXPECT_EQ(at(p, 0.0f, 0.0f), r.colour);
    EXPECT_EQ(at(p, 0.0f, 0.5f), r.colour);
    EXPECT_EQ(at(p, 0.5f, -0.5f), r.colour);
    // The body comes after the eyes and before the hands.
    EXPECT_EQ(at(p, -0.5f, -0.5f), r.layer == 0 ? red : r.colour);
  }
  // The body's top-left quarter: x - 4 .. x, y - 8 .. y - 4.
  k->position = {2.0f, 6.0f};
  km->boss_vectors[0] = km->boss_vectors[1] = km->boss_vectors[2] = away;  // eyes and hands off the middle
  EXPECT_EQ(at(render(k), 0.0f, 0.0f), red);
}
}  // namespace
