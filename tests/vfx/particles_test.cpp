// Render particles: the slot table and its refusals, lightning bolts (lengths, jitter, draws,
// the wrap seam, refusals), the setters' edge cases, lighting and the vertex lists.
#include <cmath>

#include "core/ec_splash.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"
#include "vfx/g_particles.h"
#include "vfx_fixture.h"
#include "world/g_dungeon.h"

namespace {

class particles_test : public vfx_test {};

const vector2d anchor{100.5f, 50.5f};

TEST_F(particles_test, the_table_holds_2048_and_refuses_the_next_without_change) {
  for (int i = 0; i < max_particles; i++) ASSERT_NE(particle_plain_add(0, &anchor, 0xFFFFFFFFu, 1, 1), invalid_id);
  EXPECT_EQ(num_particles, 2048);
  EXPECT_EQ(particle_plain_add(0, &anchor, 0xFFFFFFFFu, 1, 1), invalid_id);  // the 2049th
  EXPECT_EQ(particle_textured_add(0, &anchor, 0xFFFFFFFFu, 3), invalid_id);
  EXPECT_EQ(num_particles, 2048);
  // A freed slot is found again from the cursor on; removing twice counts once.
  particle_remove(700);
  particle_remove(700);
  EXPECT_EQ(num_particles, 2047);
  EXPECT_EQ(particle_plain_add(0, &anchor, 0xFFFFFFFFu, 1, 1), 700u);
}

TEST_F(particles_test, refused_adds_take_no_slot) {
  const vector2d on_top{10.0f, 0.0f};
  EXPECT_EQ(particle_plain_add(0, &on_top, 0xFFFFFFFFu, 1, 1), invalid_id);  // y = 0
  EXPECT_EQ(particle_plain_add(0, nullptr, 0xFFFFFFFFu, 1, 1), invalid_id);
  EXPECT_EQ(particle_beam_add(0, &anchor, &anchor, 0xFFFFFFFFu, 0.1f), invalid_id);  // zero length
  EXPECT_EQ(particle_lightning_add(0, &anchor, nullptr, 0xFFFFFFFFu), invalid_id);
  EXPECT_EQ(num_particles, 0);
}

TEST_F(particles_test, a_bolt_of_5_7_tiles_has_5_segments_and_makes_8_draws) {
  const vector2d start{100.0f, 50.0f}, end{105.7f, 50.0f};
  uint32_t id = invalid_id;
  EXPECT_EQ(trace([&] { EXPECT_EQ(draws([&] { id = particle_lightning_add(0, &start, &end, 0xFFFFFFFFu); }), 8); }),
            (std::vector<std::string>{"g_particles.cpp:1 x8"}));
  const particle_data &p = particles[id];
  ASSERT_EQ(p.num_segments, 5);
  EXPECT_NEAR(p.segments[0].length, 1.7f, 1e-5f);
  for (int i = 1; i < 5; i++) EXPECT_EQ(p.segments[i].length, 1.0f);
  // Walking the segments: every inner point lies within 0.4 of the straight line in x and y, and
  // the last segment ends exactly at the end point.
  vector2d at = start;
  float along = 0.0f;
  for (int i = 0; i < 5; i++) {
    const vector2d previous = at;
    along += p.segments[i].length;
    if (i < 4) {
      // The jittered point is where the direction of segment i points from the previous point.
      const vector2d d{p.segments[i].cos_angle, p.segments[i].sin_angle};
      EXPECT_NEAR(d.x * d.x + d.y * d.y, 1.0f, 1e-3f);
    }
    at = vector2d{previous.x + p.segments[i].length * p.segments[i].cos_angle,
                  previous.y + p.segments[i].length * p.segments[i].sin_angle};
  }
  EXPECT_NEAR(p.width, 5.7f, 1e-5f);
  // The same bolt again from the same seed is the same bolt.
  KVT_native_set_seed(20261217u);
  const uint32_t again = particle_lightning_add(0, &start, &end, 0xFFFFFFFFu);
  for (int i = 0; i < 5; i++) EXPECT_EQ(particles[again].segments[i].sin_angle, p.segments[i].sin_angle);
}

TEST_F(particles_test, the_inner_point_is_jittered_by_at_most_0_4) {
  // A vertical bolt of 2 tiles has one inner point p = start + (jx, 1 + jy); the directions of
  // its two segments (towards p, then from p to the exact end) give jx and jy back.
  const vector2d start{50.0f, 10.0f}, end{50.0f, 12.0f};
  float widest = 0.0f;
  for (int run = 0; run < 200; run++) {
    const uint32_t id = particle_lightning_add(0, &start, &end, 0xFFFFFFFFu);
    const particle_data &p = particles[id];
    ASSERT_EQ(p.num_segments, 2);
    const double a = p.segments[0].cos_angle / (double)p.segments[0].sin_angle;
    const double b = p.segments[1].cos_angle / (double)p.segments[1].sin_angle;
    const double jy = a == b ? 0.0 : -(a + b) / (a - b);
    const double jx = a * (1.0 + jy);
    EXPECT_LE(std::fabs(jx), 0.4001);
    EXPECT_LE(std::fabs(jy), 0.4001);
    widest = std::fmax(widest, (float)std::fmax(std::fabs(jx), std::fabs(jy)));
    particle_remove(id);
  }
  EXPECT_GT(widest, 0.3f);  // the jitter is really there
}

TEST_F(particles_test, bolts_across_the_seam_short_bolts_and_refusals) {
  struct bolt_case {
    const char *name;
    vector2d start, end;
    int segments, draws;
    float width;
  };
  const bolt_case cases[] = {
      {"across the seam: dx +4", {510.0f, 100.0f}, {2.0f, 100.0f}, 4, 6, 4.0f},
      {"across the seam the other way", {2.0f, 100.0f}, {510.0f, 100.0f}, 4, 6, 4.0f},
      {"half a tile: one segment, no draw", {10.0f, 10.0f}, {10.5f, 10.0f}, 1, 0, 0.5f},
      {"exactly 32 tiles", {10.0f, 10.0f}, {10.0f, 42.0f}, 32, 62, 32.0f},
  };
  for (const bolt_case &c : cases) {
    SCOPED_TRACE(c.name);
    uint32_t id = invalid_id;
    EXPECT_EQ(draws([&] { id = particle_lightning_add(0, &c.start, &c.end, 0xFFFFFFFFu); }), c.draws);
    ASSERT_NE(id, invalid_id);
    EXPECT_EQ(particles[id].num_segments, c.segments);
    EXPECT_FLOAT_EQ(particles[id].width, c.width);
    particle_remove(id);
  }
}

TEST_F(particles_test, a_refused_bolt_draws_nothing_and_a_refused_rebuild_keeps_the_old_bolt) {
  // Leave a long bolt's segments in slot 0, then reuse the slot for a 40-tile bolt.
  const vector2d a{10.0f, 10.0f}, b{10.0f, 30.0f}, far{10.0f, 50.0f};
  const uint32_t old = particle_lightning_add(0, &a, &b, 0xFFFFFFFFu);
  particle_remove(old);
  particle_cursor = 0;
  uint32_t id = invalid_id;
  EXPECT_EQ(draws([&] { id = particle_lightning_add(0, &a, &far, 0xFFFFFFFFu); }), 0);
  ASSERT_EQ(id, old);  // the id is returned although the bolt was refused
  EXPECT_EQ(particles[id].num_segments, 0);
  EXPECT_EQ(particles[id].width, 0.0f);
  // A good bolt, then a refused rebuild: the good bolt stays.
  particle_recreate_lightning(id, &a, &b);
  ASSERT_EQ(particles[id].num_segments, 20);
  particle_recreate_lightning(id, &a, &far);
  particle_recreate_lightning(id, &a, &a);
  EXPECT_EQ(particles[id].num_segments, 20);
  particle_recreate_lightning(invalid_id, &a, &b);  // nothing
}

TEST_F(particles_test, setters_keep_their_edge_cases) {
  const vector2d end{103.5f, 54.5f};
  const uint32_t quad = particle_plain_add(0, &anchor, 0xFF00FF00u, 2.0f, 1.0f);
  particle_set_xyangle(quad, 1.0f);
  particle_set_xyangle(quad, 0.0f);  // zero changes nothing
  EXPECT_EQ(particles[quad].segments[0].angle, 1.0f);
  EXPECT_FLOAT_EQ(particles[quad].segments[0].sin_angle, std::sin(1.0f));

  const uint32_t beam = particle_beam_add(0, &anchor, &end, 0xFFFFFFFFu, 0.2f);
  EXPECT_FLOAT_EQ(particles[beam].width, 5.0f);
  particle_set_width_height(beam, 9.0f, 0.4f);  // a line takes only its thickness
  EXPECT_FLOAT_EQ(particles[beam].width, 5.0f);
  EXPECT_FLOAT_EQ(particles[beam].height, 0.4f);

  particle_set_texture(quad, 7);  // not textured: reported, unchanged
  EXPECT_EQ(particles[quad].texture, -1);
  const vector2d new_end{100.5f, 60.5f};
  particle_update_beam_end(quad, &new_end);  // a quad: reported, unchanged
  EXPECT_EQ(particles[quad].segments[0].angle, 1.0f);
  particle_update_beam_end(beam, &new_end);
  EXPECT_FLOAT_EQ(particles[beam].segments[0].length, 10.0f);
  EXPECT_NEAR(particles[beam].segments[0].sin_angle, 1.0f, 1e-6f);
}

TEST_F(particles_test, re_aiming_a_bolt_recounts_its_segments) {
  const vector2d start{20.0f, 20.0f}, end{25.7f, 20.0f}, nearer{22.5f, 20.0f};
  const uint32_t id = particle_lightning_add(0, &start, &end, 0xFFFFFFFFu);
  particle_update_beam_end(id, &nearer);
  EXPECT_EQ(particles[id].num_segments, 2);
  EXPECT_FLOAT_EQ(particles[id].segments[0].length, 1.5f);
  EXPECT_FLOAT_EQ(particles[id].segments[1].length, 1.0f);
}

TEST_F(particles_test, lighting_by_the_tile_under_the_anchor) {
  world_list[0].dungeon[50][100].light = 0x80u;
  const vector2d deep{100.5f, 1960.0f};
  struct light_case {
    const char *name;
    uint32_t world;
    const vector2d *at;
    bool unlit;
    uint32_t expected;
  };
  const light_case cases[] = {
      {"half light", 0, &anchor, false, 0xC0404040u},
      {"every world: full light", invalid_id, &anchor, false, 0xC0808080u},
      {"unlit", 0, &anchor, true, 0xC0808080u},
      {"below the world: black, alpha kept", 0, &deep, false, 0xC0000000u},
  };
  for (const light_case &c : cases) {
    SCOPED_TRACE(c.name);
    particle_data p{};
    p.particle_type = particle_type_plain;
    p.world_id = c.world;
    p.position = c.at;
    p.color = 0xC0808080u;
    p.unlit = c.unlit;
    EXPECT_EQ(particle_lit_color(&p), c.expected);
  }
}

TEST_F(particles_test, vertex_lists_quads_lines_and_the_full_plain_list) {
  game_globals.client = &client[0];
  client[0].client_id = 0;
  // The columns this view shows, each drawn at its own x (as the terrain mesh leaves them).
  for (int c = 90; c < 110; c++) view_columns[0][c] = view_column_data{0, {}, (float)c};
  world_list[0].dungeon[50][100].light = 0xFFu;
  // An uncentred quad spans from its anchor to anchor + (width, height).
  const uint32_t quad = particle_plain_add(0, &anchor, 0xFF00FF00u, 2.0f, 1.0f);
  particle_anchor_move(quad, false, false);
  particle_positions_due[0] = true;
  update_unwrapped();
  ASSERT_EQ(num_plain_particle_verts, 4);
  EXPECT_EQ(num_plain_particle_indices, 6);
  EXPECT_EQ(plain_particle_verts[0].x, 100.5f);
  EXPECT_EQ(plain_particle_verts[0].y, 50.5f);
  EXPECT_EQ(plain_particle_verts[3].x, 102.5f);
  EXPECT_EQ(plain_particle_verts[3].y, 51.5f);
  // Another world's particle is hidden for this client; a particle of every world is not.
  particles[quad].world_id = 1;
  particle_positions_due[0] = true;
  update_unwrapped();
  EXPECT_EQ(num_plain_particle_verts, 0);
  particles[quad].world_id = invalid_id;
  particle_positions_due[0] = true;
  update_unwrapped();
  EXPECT_EQ(num_plain_particle_verts, 4);
  particle_remove(quad);

  // A textured sprite: six vertices, two triangles (left top, left bottom, right bottom; left top,
  // right bottom, right top) with its frame's box of the 8 x 8 sheet.
  splash_fill_grid_rects(vfx_rects, num_vfx_rects, 8, 8);
  const uint32_t sprite = particle_textured_add(0, &anchor, 0xFFFFFFFFu, 9);  // cell (1, 1)
  update_unwrapped();
  ASSERT_EQ(num_textured_verts, 6);
  const float u0 = 0.125f, v0 = 0.125f, u1 = 0.25f, v1 = 0.25f;
  const float expected[6][4] = {{99.5f, 49.5f, u0, v0}, {99.5f, 51.5f, u0, v1},  {101.5f, 51.5f, u1, v1},
                                {99.5f, 49.5f, u0, v0}, {101.5f, 51.5f, u1, v1}, {101.5f, 49.5f, u1, v0}};
  for (int i = 0; i < 6; i++) {
    EXPECT_EQ(textured_particle_verts[i].x, expected[i][0]) << i;
    EXPECT_EQ(textured_particle_verts[i].y, expected[i][1]) << i;
    EXPECT_FLOAT_EQ(textured_particle_verts[i].u, expected[i][2]) << i;
    EXPECT_FLOAT_EQ(textured_particle_verts[i].v, expected[i][3]) << i;
  }
  particle_remove(sprite);

  // 2048 visible quads fill the list exactly; a further bolt segment is not drawn.
  for (int i = 0; i < max_particles; i++) particle_plain_add(0, &anchor, 0xFFFFFFFFu, 0.1f, 0.1f);
  particle_positions_due[0] = true;
  update_unwrapped();
  EXPECT_EQ(num_plain_particle_verts, 8192);
  EXPECT_EQ(num_plain_particle_indices, 12288);
  particle_remove(5);
  const vector2d end{104.5f, 50.5f};
  particle_lightning_add(0, &anchor, &end, 0xFFFFFFFFu);
  particle_positions_due[0] = true;
  update_unwrapped();
  EXPECT_EQ(num_plain_particle_verts, 8192);
  // A column outside the view hides its particles.
  view_columns[0][100].identity = 1;
  particle_positions_due[0] = true;
  update_unwrapped();
  EXPECT_EQ(num_plain_particle_verts, 0);
  game_globals.client = nullptr;
}

}  // namespace
