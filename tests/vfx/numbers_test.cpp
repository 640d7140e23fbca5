// Floating numbers, screen shake, constant particles and world text.
#include <cmath>

#include "core/ec_config.h"
#include "core/ec_strings.h"
#include "ui/g_ui_font.h"
#include "vfx/g_effects.h"
#include "vfx/g_particles.h"
#include "vfx_fixture.h"

// World text goes through the view transform; here the view is the identity (x, y) -> (x, y).
extern "C" void __wrap__Z17vro_world_to_viewjPK8vector3dP8vector2d(uint32_t, const vector3d *world, vector2d *view) {
  *view = vector2d{world->x, world->y};
}

namespace {

class numbers_test : public vfx_test {};

// Column 10, row 20: the first test's 10.0 to 11.0 range for x is half a unit either side of this
// x.
const vector2d at{10.5f, 20.7f};

TEST_F(numbers_test, hidden_numbers_make_no_draw) {
  struct hide_case {
    // scale is compared only when shown is true; hidden cases leave it at 0.
    const char *name;
    int32_t setting;
    uint32_t world;
    int32_t type;
    bool shown;
    float scale;
  };
  // The setting changes both visibility and size: at 2, type 1 is hidden while type 4 keeps its
  // 2.0, and at 1, type 24 comes out at 0.75.
  const hide_case cases[] = {
      {"setting 2 hides type 1", 2, 0, 1, false, 0.0f},
      {"setting 2 shows type 4 at 2.0", 2, 0, 4, true, 2.0f},
      {"setting 1 halves type 24", 1, 0, 24, true, 0.75f},
      {"setting 0: type 1 at 2.0", 0, 0, 1, true, 2.0f},
      {"another world", 0, 1, 0, false, 0.0f},
  };
  for (const hide_case &c : cases) {
    SCOPED_TRACE(c.name);
    // Emptying the list makes each case's number land in entry 0 and lets the count below be
    // exactly 0 or 1.
    num_floating_damage_numbers = 0;
    config.damage_numbers = c.setting;
    // A shown number costs two draws, the jitter and then the life. Passing invalid_id as the
    // colour selects the colour of the type.
    const int n = draws([&] { floating_damage_number(c.world, at, c.type, invalid_id, 25); });
    EXPECT_EQ(n, c.shown ? 2 : 0);
    ASSERT_EQ(num_floating_damage_numbers, c.shown ? 1 : 0);
    // Entry 0 may still hold an earlier case's number, so it is not read for a hidden one.
    if (!c.shown) continue;
    const floating_damage_number_data &f = floating_damage_numbers[0];
    EXPECT_EQ(f.scale, c.scale);
    EXPECT_TRUE(f.in_world);
    EXPECT_GE(f.position.x, 10.0f);
    EXPECT_LT(f.position.x, 11.0f);
    EXPECT_GE(f.timer, 60);
    EXPECT_LT(f.timer, 90);
    EXPECT_EQ(f.color, floating_damage_number_get_color(c.type));
  }
}

TEST_F(numbers_test, a_word_already_shown_on_the_tile_or_below_is_not_repeated) {
  floating_damage_number(0, at, 22, invalid_id, 0);
  // With a word at y 20.7, the repeat at 21.3 (one row down) is refused, while 19.5 (one row up)
  // and 23.0 are accepted. All x values stay in column 10, so only the height decides.
  const vector2d same{10.2f, 21.3f}, above{10.2f, 19.5f}, far_below{10.2f, 23.0f};
  floating_damage_number(0, same, 22, invalid_id, 0);
  EXPECT_EQ(num_floating_damage_numbers, 1);
  floating_damage_number(0, above, 22, invalid_id, 0);
  floating_damage_number(0, far_below, 22, invalid_id, 0);
  EXPECT_EQ(num_floating_damage_numbers, 3);
}

TEST_F(numbers_test, the_33rd_number_is_dropped_and_numbers_rise_and_expire) {
  // The repeat rule seen with type 22 does not apply to type 0: 32 numbers pile up on one point
  // before the list is full.
  for (int i = 0; i < 33; i++) floating_damage_number(0, at, 0, 0xFF00FF00u, i);
  EXPECT_EQ(num_floating_damage_numbers, 32);
  EXPECT_EQ(floating_damage_numbers[0].color, 0xFF00FF00u);
  // Entry 31 was given the value 31, so its text starts with '3'.
  EXPECT_EQ(safestring_get_char(&floating_damage_numbers[31].text, 0), u'3');
  const float y = floating_damage_numbers[0].position.y;
  floating_damage_numbers_update(false);
  // Up is towards smaller y. The expected step is worked out in double and narrowed once.
  EXPECT_FLOAT_EQ(floating_damage_numbers[0].position.y, (float)((double)y - 0.05));
  // New timers lie between 60 and 89, so 90 more updates outlast even the longest one.
  for (int step = 0; step < 90; step++) floating_damage_numbers_update(false);
  EXPECT_EQ(num_floating_damage_numbers, 0);
}

TEST_F(numbers_test, number_texts_by_type) {
  struct text_case {
    int32_t type, value;
    const char16_t *expected;  // without the string-table part
  };
  num_string_definitions = 0;  // no table: the texts' string parts are reported and left out
  // Type 8 keeps its sign and the space before the missing string, type 23 leaves out its value,
  // and the unknown type 99 falls back to the plain number.
  const text_case cases[] = {{0, -12, u"-12"}, {1, 7, u"7"}, {8, 40, u"+40 "}, {23, 5, u"+"}, {99, 3, u"3"}};
  for (const text_case &c : cases) {
    SCOPED_TRACE(c.type);
    num_floating_damage_numbers = 0;
    // With the count at 0, the text goes into entry 0 and is read back from there.
    floating_damage_number_set_text(c.type, c.value);
    safestring expected{};
    safestring_create(&expected, c.expected);
    EXPECT_EQ(floating_damage_numbers[0].text.length, expected.length);
  }
  EXPECT_EQ(floating_damage_number_get_color(0), 0xFFFFFFFFu);
  EXPECT_EQ(floating_damage_number_get_color(8), 0xFFFEE63Cu);
  EXPECT_EQ(floating_damage_number_get_color(99), 0xFFFFFFFFu);
}

TEST_F(numbers_test, the_world_grids_own_numbers_and_shakes) {
  // Entries filled with the caller's own scale and life make no draw; the inline shake keeps a
  // stronger running one.
  EXPECT_EQ(draws([] { floating_damage_number_add(0, 5.5f, 6.5f, 0.5f, 0xFF123456u, 70, 7, 0); }), 0);
  ASSERT_EQ(num_floating_damage_numbers, 1);
  EXPECT_EQ(floating_damage_numbers[0].timer, 70);
  EXPECT_EQ(floating_damage_numbers[0].scale, 0.5f);
  EXPECT_EQ(floating_damage_numbers[0].fdn_type, 7);
  // Two overloads are mixed here: world, magnitude, frames in this call, and magnitude, frames,
  // decay in the next two. The 0.02 shake loses to the running 0.3, so 10 frames remain; the 0.5
  // one replaces it and keeps its given decay of 0.1 instead of 0.5 / 6.
  screen_shake(0, 0.3f, 10);
  screen_shake(0.02f, 6, 0.02f / 6.0f);
  EXPECT_EQ(screen_shake_frames, 10);
  screen_shake(0.5f, 6, 0.1f);
  EXPECT_EQ(screen_shake_frames, 6);
  EXPECT_EQ(screen_shake_decay, 0.1f);
}

TEST_F(numbers_test, the_stronger_shake_wins_and_an_unshown_one_makes_no_draw) {
  screen_shake(0, 0.3f, 10);
  screen_shake(0, 0.2f, 5);
  EXPECT_EQ(screen_shake_magnitude, 0.3f);
  EXPECT_EQ(screen_shake_frames, 10);
  // Strength alone decides: 0.5 takes over although its 4 frames are fewer than the 10 left. The
  // decay is magnitude over frames, 0.5 / 4 = 0.125.
  screen_shake(0, 0.5f, 4);
  EXPECT_EQ(screen_shake_magnitude, 0.5f);
  EXPECT_EQ(screen_shake_frames, 4);
  EXPECT_FLOAT_EQ(screen_shake_decay, 0.125f);
  int n = 0;
  // Four frames at two draws each, x and y, give the 8 draws. The fifth call finds no frames left,
  // draws nothing and sets the offset back to zero.
  for (int step = 0; step < 4; step++) {
    n += draws([] { process_screen_shake(); });
    EXPECT_LE(std::fabs(screen_shake_offset.x), 0.5f);
    EXPECT_LE(std::fabs(screen_shake_offset.y), 0.5f);
  }
  EXPECT_EQ(n, 8);
  EXPECT_EQ(draws([] { process_screen_shake(); }), 0);
  EXPECT_EQ(screen_shake_offset.x, 0.0f);
  EXPECT_EQ(screen_shake_offset.y, 0.0f);

  config.screen_shake = false;
  screen_shake(0, 1.0f, 10);
  EXPECT_EQ(screen_shake_frames, 0);
  // Switched on again so that the next refusal can come only from the world.
  config.screen_shake = true;
  screen_shake(1, 1.0f, 10);  // another world than the player's
  EXPECT_EQ(screen_shake_frames, 0);
  EXPECT_EQ(draws([] { process_screen_shake(); }), 0);
}

TEST_F(numbers_test, an_item_aura_turns_and_stays_until_ended) {
  unit *item = make_unit(0, 30.5f, 40.0f, unit_type_item);
  const uint32_t slot = constant_particle_item_aura(item->id, 0xFF00FFFFu);
  ASSERT_EQ(slot, 0u);
  const constant_particle_data &c = constant_particles[slot];
  EXPECT_EQ(c.offset.y, -1.0f);
  EXPECT_EQ(particles[c.particle_id].width, 5.0f);
  EXPECT_EQ(particles[c.particle_id].texture, 25);
  EXPECT_EQ(particles[c.particle_id].color, 0xFF00FFFFu);
  // At 0.025 a step a full turn takes about 252 steps, so 300 steps pass the wrap from any
  // starting angle.
  for (int step = 0; step < 300; step++) {
    const float before = c.angle;
    update_constant_particle((int32_t)slot);
    EXPECT_LT(c.angle, 6.283185f);
    // On the wrapping step the angle drops, so the step size is checked only where it grew.
    if (c.angle > before) {
      EXPECT_NEAR(c.angle - before, 0.025f, 1e-5f);
    }
  }
  item->position.x = 31.5f;
  update_constant_particle((int32_t)slot);
  EXPECT_EQ(c.position.x, 31.5f);
  unit_free(item);
  update_constant_particle((int32_t)slot);  // reported; stays in place
  EXPECT_TRUE(c.active);
  EXPECT_EQ(c.position.x, 31.5f);
  // Ending the aura also releases its particle, which brings the particle count back to 0.
  constant_particle_end(slot);
  EXPECT_FALSE(c.active);
  EXPECT_EQ(num_particles, 0);
}

TEST_F(numbers_test, world_text_is_centred_on_its_point) {
  font_char_widths['A'] = 20.0f;
  font_char_widths['B'] = 12.0f;
  num_worldtext_verts = 0;
  // The text is 32 wide, so it starts at 100 - 16 = 84 and its first vertex is at 83.5; B starts
  // 20 further on, at 103.5.
  const float width = 20.0f + 12.0f;
  safestring text{};
  safestring_create(&text, u"AB");
  EXPECT_EQ(worldtext_pixel_strlen(&text, 1.0f), width);
  worldtext_draw_string(0xFFFFFFFFu, &text, 1.0f, 100.0f, 50.0f);
  // Each character takes six vertices, so B begins at index 6.
  ASSERT_EQ(num_worldtext_verts, 12);
  EXPECT_EQ(worldtext_verts[0].x, std::round(100.0f - width / 2.0f) - 0.5f);          // A's left edge
  EXPECT_EQ(worldtext_verts[6].x, std::round(100.0f - width / 2.0f + 20.0f) - 0.5f);  // B's
  EXPECT_EQ(worldtext_verts[2].y, std::round(50.0f + 18.0f) - 0.5f);
  EXPECT_EQ(worldtext_verts[0].w, 1.0f);
  // The widths and the vertex count are globals, so they are cleared again for whatever runs next.
  font_char_widths['A'] = font_char_widths['B'] = 0.0f;
  num_worldtext_verts = 0;
}

TEST_F(numbers_test, golden_draw_traces) {
  // Made before the trace starts, so that only the effect calls are recorded.
  unit *item = make_unit(0, 30.5f, 40.0f, unit_type_item);
  // Entries follow the call order, and successive draws from one source line are merged into a
  // count. The number at the cursor makes one draw where the one in the world makes two. The
  // strings hold line numbers, so moving those draws within g_effects_world.cpp changes the
  // expected text.
  EXPECT_EQ(trace([&] {
              floating_damage_number(0, at, 1, invalid_id, 5);  // jitter, then life
              screen_shake(0, 0.5f, 2);
              process_screen_shake();  // x, then y
              constant_particle_item_aura(item->id, 0xFFFFFFFFu);
              floating_number_at_cursor(8, 3);
            }),
            (std::vector<std::string>{"g_effects_world.cpp:31 x2", "g_effects_world.cpp:33 x2",
                                      "g_effects_world.cpp:30 x1", "g_effects_world.cpp:32 x1"}));
}

}  // namespace
