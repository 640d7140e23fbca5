// Animation stepping, the weapon swing and the collision box.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "units/units_fixture.h"

namespace {

using UnitAnimation = UnitTable;
using UnitSwing = UnitTable;
using UnitBox = UnitTable;

// clang-format off
const anim_data loop3  = {anim_flag_loop, 3, 2, {10, 11, 12}, {0, 0}};
// This has the same shape as loop3 (three frames at rate 2), so the two runs differ only once the
// last frame has had its time. Each table's sprite numbers start at a different ten, so a sprite
// frame tells which animation it came from.
const anim_data hold3  = {anim_flag_hold, 3, 2, {20, 21, 22}, {0, 0}};
const anim_data once3  = {0,              3, 2, {30, 31, 32}, {0, 0}};
const anim_data idle4  = {anim_flag_loop, 4, 3, {40, 41, 42, 43}, {0, 0}};
// The last pair scales the swing's x and y offsets. Four frames at rate 2 make one pass of 8
// steps, and the swing turns full circle in that time.
const anim_data swing4 = {anim_flag_loop, 4, 2, {50, 51, 52, 53}, {0.5f, 0.25f}};
// clang-format on

struct frame_state {
  const anim_data *anim;
  int32_t frame, delay;
  // This is set on a step that reloads the delay, not just when the frame number differs: hold3
  // stays on frame 2 and still reports true every second step.
  bool new_frame;
};

// A step lowers the delay, and when it reaches zero the same step moves to the next frame and
// reloads the delay, so a delay of 0 is not seen here. With rate 2, loop3 goes from frame 0, delay
// 2 to delay 1, then to frame 1, delay 2. The flags matter only after the last frame: wrap to 0,
// stay, or switch to default_anim.
TEST_F(UnitAnimation, HoldLoopAndOneShotAnimationsStepFrameByFrame) {
  struct anim_case {
    const char *name;
    const anim_data *anim;
    std::vector<frame_state> after_steps;  // state after each step
  };
  const anim_case cases[] = {
      {"loop",
       &loop3,
       {{&loop3, 0, 1, false},
        {&loop3, 1, 2, true},
        {&loop3, 1, 1, false},
        {&loop3, 2, 2, true},
        {&loop3, 2, 1, false},
        {&loop3, 0, 2, true}}},
      {"hold",
       &hold3,
       {{&hold3, 0, 1, false},
        {&hold3, 1, 2, true},
        {&hold3, 1, 1, false},
        {&hold3, 2, 2, true},
        {&hold3, 2, 1, false},
        {&hold3, 2, 2, true},
        {&hold3, 2, 1, false},
        {&hold3, 2, 2, true}}},
      {"one-shot returns to the default",
       &once3,
       {{&once3, 0, 1, false},
        {&once3, 1, 2, true},
        {&once3, 1, 1, false},
        {&once3, 2, 2, true},
        {&once3, 2, 1, false},
        {&idle4, 0, 3, true},
        {&idle4, 0, 2, false}}},
  };
  for (const anim_case &c : cases) {
    unit *u = unit_new(unit_type_monster, 0, world_main);
    // The default differs from the tested animations in its rate, so the delay of 3 after the
    // one-shot ends shows that the new animation's own rate was loaded.
    u->default_anim = &idle4;
    unit_set_animation(u, c.anim);
    EXPECT_EQ(u->anim_frame, 0) << c.name;
    EXPECT_EQ(u->anim_delay, 2) << c.name;
    EXPECT_TRUE(u->anim_new_frame) << c.name;
    for (size_t step = 0; step < c.after_steps.size(); step++) {
      unit_animate(u);
      const frame_state &want = c.after_steps[step];
      EXPECT_EQ(u->anim, want.anim) << c.name << " step " << step + 1;
      EXPECT_EQ(u->anim_frame, want.frame) << c.name << " step " << step + 1;
      EXPECT_EQ(u->anim_delay, want.delay) << c.name << " step " << step + 1;
      EXPECT_EQ(u->anim_new_frame, want.new_frame) << c.name << " step " << step + 1;
    }
    unit_free(u);
  }
}

// Callers may set the same animation on every step. If that restarted it, the unit would go back
// to frame 0 with delay 2 and never get past its first frames.
TEST_F(UnitAnimation, SettingTheRunningAnimationKeepsFrameAndDelay) {
  unit *u = unit_new(unit_type_player, 0, world_main);
  unit_set_animation(u, &loop3);
  unit_animate(u);
  unit_animate(u);
  unit_animate(u);  // frame 1, delay 1
  unit_set_animation(u, &loop3);
  EXPECT_EQ(u->anim_frame, 1);
  EXPECT_EQ(u->anim_delay, 1);
  EXPECT_FALSE(u->anim_new_frame);
}

TEST_F(UnitAnimation, FrameDurationsFollowTheSpeedModifierAndDoubleWhenExhausted) {
  struct timing_case {
    float speed_mod;
    bool exhausted;
    int32_t delay_after_frame_change;  // rate 2
  };
  const timing_case cases[] = {
      {1.0f, false, 2}, {0.5f, false, 1}, {1.5f, false, 3}, {0.2f, false, 0},
      {1.0f, true, 4},  {0.5f, true, 4},  {3.0f, true, 4},
  };
  for (const timing_case &c : cases) {
    unit *u = unit_new(unit_type_player, 0, world_main);
    u->anim_speed_mod = c.speed_mod;
    if (c.exhausted) u->flags |= unit_flag_exhausted;
    unit_set_animation(u, &loop3);
    unit_animate(u);
    // Two steps reach frame 1 in every row because setting the animation loads the plain rate,
    // whatever the modifier says. Only the delay loaded on this step is scaled.
    unit_animate(u);  // the first frame always lasts the row's rate
    EXPECT_EQ(u->anim_frame, 1) << c.speed_mod << " " << c.exhausted;
    EXPECT_EQ(u->anim_delay, c.delay_after_frame_change) << c.speed_mod << " " << c.exhausted;
    unit_free(u);
  }
}

// Six steps use up three frames of 2 steps each. The switch to the default then finds that
// animation already running and does not rewind it, so the frame stays at 3, one past the end. The
// sprite lookup has to limit the index, and gives the last entry, 32.
TEST_F(UnitAnimation, AOneShotWhoseDefaultIsItselfStaysPastItsLastFrameAndShowsTheLast) {
  unit *u = unit_new(unit_type_object, 0, world_main);
  u->default_anim = &once3;
  unit_set_animation(u, &once3);
  for (int i = 0; i < 6; i++) unit_animate(u);
  EXPECT_EQ(u->anim_frame, 3);
  EXPECT_EQ(unit_anim_sprite_frame(u), 32);
  unit *none = unit_new(unit_type_object, 0, world_main);
  unit_animate(none);  // no animation yet: nothing to step
  EXPECT_EQ(none->anim_frame, 0);
  EXPECT_EQ(unit_anim_sprite_frame(none), 0);
}

TEST_F(UnitSwing, TheWeaponSwingsOncePerAnimationSignedByTheFacing) {
  struct swing_case {
    const char *name;
    uint32_t flags;
    float speed_mod;
    float start_angle;  // written after the animation is set
    float angle;        // after one step
  };
  // One step of the swing is a full turn divided by the 8 steps of swing4, about 0.785 radians.
  const float quarter = 6.283185f / 8.0f;  // 4 frames x rate 2
  const swing_case cases[] = {
      {"plain", unit_flag_wand, 1.0f, 0.0f, quarter},
      {"faster", unit_flag_wand, 0.5f, 0.0f, quarter * 2.0f},
      {"exhausted", unit_flag_wand | unit_flag_exhausted, 0.5f, 0.0f, quarter * 0.5f},
      {"wraps past a full turn", unit_flag_swing_b, 1.0f, 6.0f, 6.0f + quarter - 6.283185f},
  };
  for (const swing_case &c : cases) {
    unit *u = unit_new(unit_type_monster, 0, world_main);
    // The flags are replaced as a whole, so the weapon and exhaustion flags are exactly those of
    // the row.
    u->flags = c.flags;
    u->anim_speed_mod = c.speed_mod;
    // A negative x force makes the unit face left, which flips the sign of the x offset but not of
    // y. After a plain step the sine is about 0.707, giving offsets of -0.354 and 0.177.
    u->forces = vector2d{-1.0f, 0.0f};
    unit_set_animation(u, &swing4);
    // The stored delta ignores the speed modifier and exhaustion. They act when the angle
    // advances: a modifier of 0.5 doubles the step, while exhaustion halves it and overrides the
    // modifier.
    EXPECT_FLOAT_EQ(u->wand_anim_delta, quarter) << c.name;
    u->wand_anim_angle = c.start_angle;
    unit_animate(u);
    EXPECT_NEAR(u->wand_anim_angle, c.angle, 1e-6) << c.name;
    float s = std::sin(c.angle);
    EXPECT_NEAR(u->wand_anim_offset.x, -0.5f * s, 1e-6) << c.name;
    EXPECT_NEAR(u->wand_anim_offset.y, 0.25f * s, 1e-6) << c.name;
    unit_free(u);
  }
}

// The animation has nonzero swing offsets, so only the missing weapon flag can keep the angle at 1
// and the delta at 0.
TEST_F(UnitSwing, AUnitWithoutAWeaponKeepsItsSwingFields) {
  unit *u = unit_new(unit_type_item, 0, world_main);
  u->wand_anim_angle = 1.0f;
  unit_set_animation(u, &swing4);
  unit_animate(u);
  EXPECT_EQ(u->wand_anim_angle, 1.0f);
  EXPECT_EQ(u->wand_anim_delta, 0.0f);
  EXPECT_EQ(u->wand_anim_offset.x, 0.0f);
}

// A rectangle stands on its position: x reaches half the width to each side and y runs from the
// height above down to the position. A circle is centred on it. The step then stretches only the
// side it points to, so moving left by 0.5 takes x0 from 9.5 to 9.0 and leaves x1 at 10.5.
TEST_F(UnitBox, TheBoxCoversThePositionAndTheStepInEitherDirection) {
  struct box_case {
    const char *name;
    int32_t shape;
    vector2d step;
    box want;
  };
  // A unit at (10, 20): rectangle 1 x 2, radius 0.25.
  const box_case cases[] = {
      {"rectangle at rest", unit_collision_shape_rectangle, {0, 0}, {9.5f, 18.0f, 10.5f, 20.0f}},
      {"rectangle moving left", unit_collision_shape_rectangle, {-0.5f, 0}, {9.0f, 18.0f, 10.5f, 20.0f}},
      {"rectangle moving up", unit_collision_shape_rectangle, {0, -1.0f}, {9.5f, 17.0f, 10.5f, 20.0f}},
      {"circle falling", unit_collision_shape_circle, {0, 1.0f}, {9.75f, 19.75f, 10.25f, 21.25f}},
      {"no shape is measured as a circle", unit_collision_shape_none, {0.5f, 0}, {9.75f, 19.75f, 10.75f, 20.25f}},
  };
  for (const box_case &c : cases) {
    unit *u = unit_new(unit_type_monster, 0, world_main);
    u->position = vector2d{10.0f, 20.0f};
    // The box code reads this field as the movement of the current step, not as a place in the
    // world.
    u->unwrapped_position = c.step;
    u->collision_shape = c.shape;
    u->width = 1.0f;
    u->height = 2.0f;
    u->radius = 0.25f;
    unit_set_collision_box(u);
    EXPECT_FLOAT_EQ(u->aabb.x0, c.want.x0) << c.name;
    EXPECT_FLOAT_EQ(u->aabb.y0, c.want.y0) << c.name;
    EXPECT_FLOAT_EQ(u->aabb.x1, c.want.x1) << c.name;
    EXPECT_FLOAT_EQ(u->aabb.y1, c.want.y1) << c.name;
    unit_free(u);
  }
}

}  // namespace
