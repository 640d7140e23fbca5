// Collision: walkers and fliers against walls, floors, platforms and ceilings; circles; rays and
// light lines across the seam and through corners; lines; the box query.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "combat/combat_fixture.h"

namespace {

using Walker = CombatWorld;
using Flier = CombatWorld;
using Circle = CombatWorld;
using GridRay = CombatWorld;
using Line = CombatWorld;
using BoxQuery = CombatWorld;

// A walker 0.8 wide and 1.5 high, moved by one step.
struct walker_case {
  const char *what;
  // The position is the middle of the box's bottom edge: at (48.5, 99.9999) the box spans x 48.1
  // to 48.9 and y 98.4999 to 99.9999.
  vector2d start, step;
  uint32_t flags;
  vector2d end;
  // The bits tell what stopped the step: 0x01 a wall, 0x02 a floor or platform, 0x04 a ceiling; 0
  // means the step was free.
  uint32_t result;
  // Expected false only where this very step ends in a landing; a purely sideways step along the
  // floor still expects the flag set.
  bool airborne;
};

TEST_F(Walker, StepsAgainstWallsFloorsPlatformsAndCeilings) {
  tiles(0, 100, 511, 100, dbits_collide);  // the floor
  // Column 49 begins at 49.0, so the centre stops at 49 - 0.0001 - 0.4 = 48.5999 instead of
  // reaching 49.2.
  solid(49, 99);                           // a wall right of 48.5
  // Column 45 ends at 46.0, so the centre stops at 46 + 0.0001 + 0.4 = 46.4001.
  solid(45, 99);                           // a wall left of 46.5
  // A platform catches feet that enter its row from above: 94.8 to 95.2 crosses from row 94 into
  // row 95 and lands, while 95.1 to 95.3 stays inside row 95 and falls on.
  tiles(70, 95, 70, 95, dbits_platform);
  tiles(75, 95, 75, 95, dbits_platform_2);
  // The tile's underside is at 91. The head starts at 92.6 - 1.5 = 91.1, would reach 90.8 and is
  // held at 91.0001, which puts the feet at 92.5001.
  solid(80, 90);  // a ceiling over 80.5
  const walker_case cases[] = {
      {"right edge stops 0.0001 before the wall", {48.5f, 99.9999f}, {0.7f, 0}, 0, {48.5999f, 99.9999f}, 0x01, true},
      {"left edge stops 0.0001 after the wall", {46.5f, 99.9999f}, {-0.3f, 0}, 0, {46.4001f, 99.9999f}, 0x01, true},
      {"falling onto the floor", {60.5f, 99.5f}, {0, 0.8f}, 0, {60.5f, 99.9999f}, 0x02, false},
      {"falling onto a platform", {70.5f, 94.8f}, {0, 0.4f}, 0, {70.5f, 94.9999f}, 0x02, false},
      {"falling onto a platform of the second kind", {75.5f, 94.8f}, {0, 0.4f}, 0, {75.5f, 94.9999f}, 0x02, false},
      {"0x80 falls through the platform", {70.5f, 94.8f}, {0, 0.4f}, 0x80, {70.5f, 95.2f}, 0, true},
      {"moving up through a platform", {70.5f, 96.5f}, {0, -0.8f}, 0, {70.5f, 95.7f}, 0, true},
      {"falling within its own row: no platform test", {70.5f, 95.1f}, {0, 0.2f}, 0, {70.5f, 95.3f}, 0, true},
      {"head against a ceiling", {80.5f, 92.6f}, {0, -0.3f}, 0, {80.5f, 92.5001f}, 0x04, true},
      {"free walk", {30.5f, 99.9999f}, {0.2f, 0}, 0, {30.7f, 99.9999f}, 0, true},
  };
  for (const walker_case &c : cases) {
    SCOPED_TRACE(c.what);
    unit *u = place(unit_type_monster, c.start.x, c.start.y);
    // The vertical speed starts at a value other than 0, so that both clearing it and keeping it
    // can be seen afterwards.
    u->facing.y = 0.3f;
    // The step to make is handed over in unwrapped_position, not as an argument; a completed call
    // uses it up and leaves 0 there.
    u->unwrapped_position = c.step;
    collision_result cr{};
    dungeon_box_collide_unit(u, &cr, c.flags);
    EXPECT_EQ(cr.result, c.result);
    // The tolerance is a fifth of the 0.0001 gap, so a stop flush with the tile would fail, yet it
    // is wider than the spacing of floats near 100 (about 0.000008).
    EXPECT_NEAR(u->position.x, c.end.x, 2e-5);
    EXPECT_NEAR(u->position.y, c.end.y, 2e-5);
    EXPECT_EQ((u->flags & unit_flag_airborne) != 0, c.airborne);
    EXPECT_EQ(u->facing.y, (c.result & 0x06) ? 0.0f : 0.3f);  // a vertical stop ends the vertical speed
    EXPECT_EQ(u->unwrapped_position.x, 0.0f);
    // The unit must be linked on the tile of its new position: rising from 96.5 to 95.7, for
    // example, takes it from the list of row 96 to that of row 95.
    EXPECT_EQ(dungeon_get_unit_list(world_main, (int32_t)u->position.x, (int32_t)u->position.y), u);
    // Several cases end in column 70, so each unit is unlinked before the next one looks at the
    // head of its tile's list.
    dungeon_remove_unit(u);
  }
}

// Checks the edge rather than the centre: it must lie strictly left of 49.0, or the box would
// count as standing in the wall's column on the next step, and within 0.0002 of it.
TEST_F(Walker, RightEdgeEndsShortOfTheWallColumn) {
  solid(49, 99);
  unit *u = place(unit_type_monster, 48.5f, 99.9999f);
  u->unwrapped_position = vector2d{0.7f, 0};
  collision_result cr{};
  dungeon_box_collide_unit(u, &cr, 0);
  const float right = u->position.x + u->width / 2;
  EXPECT_LT(right, 49.0f);
  EXPECT_GT(right, 49.0f - 0.0002f);
}

TEST_F(Walker, ABoxReachingAboveTheWorldAbandonsTheStep) {
  // With the default height of 1.5 the top of the box is at 1.0 - 1.5 = -0.5, above row 0.
  unit *u = place(unit_type_monster, 10.5f, 1.0f);
  u->unwrapped_position = vector2d{0.2f, 0};
  collision_result cr{};
  const std::string log = logged_asserts([&] { dungeon_box_collide_unit(u, &cr, 0); });
  EXPECT_NE(log.find("okay == boxcollide_hit_right"), std::string::npos) << log;
  EXPECT_EQ(u->position.x, 10.5f);
  // An abandoned step is not used up: it stays in the unit, unlike after a completed call, which
  // clears it.
  EXPECT_EQ(u->unwrapped_position.x, 0.2f);
}

TEST_F(Walker, WrongShapeOrMissingResultMovesNothing) {
  unit *u = place(unit_type_missile, 20.5f, 99.5f);
  // place() makes every unit a rectangle, so the wrong shape has to be set afterwards.
  u->collision_shape = unit_collision_shape_circle;
  u->unwrapped_position = vector2d{0.2f, 0};
  collision_result cr{};
  std::string log = logged_asserts([&] { dungeon_box_collide_unit(u, &cr, 0); });
  EXPECT_NE(log.find("u->collision_shape == unit_collision_shape_rectangle"), std::string::npos) << log;
  // With the right shape restored, only the null result is left to refuse the second call.
  u->collision_shape = unit_collision_shape_rectangle;
  log = logged_asserts([&] { dungeon_box_collide_unit(u, nullptr, 0); });
  EXPECT_NE(log.find("ASSERT( cr )"), std::string::npos) << log;
  EXPECT_EQ(u->position.x, 20.5f);
}

// Fliers keep the walkers' gap of 0.0001 at walls: 95 - 0.0001 - 0.4 = 94.5999 on the right, 92 +
// 0.0001 + 0.4 = 92.4001 on the left.
TEST_F(Flier, StopsShortOfWallsBothWays) {
  solid(95, 99);
  solid(91, 99);
  const struct { float start_x, dx, end_x; } cases[] = {{94.5f, 0.3f, 94.5999f}, {92.5f, -0.3f, 92.4001f}};
  for (const auto &c : cases) {
    unit *u = place(unit_type_monster, c.start_x, 99.9f);
    u->unwrapped_position = vector2d{c.dx, 0};
    collision_result cr{};
    dungeon_box_collide_flying_unit(u, &cr, 0);
    EXPECT_EQ(cr.result, 0x01u);
    EXPECT_NEAR(u->position.x, c.end_x, 2e-5);
    dungeon_remove_unit(u);
  }
}

// The feet go from 99.5 towards 100.3 and so enter the platform's row 100 from above. Without
// 0x100 the step is free; with it they stop at 99.9999, reported as 0x01, where a walker's landing
// gives 0x02.
TEST_F(Flier, PlatformsBlockOnlyWith0x100) {
  tiles(90, 100, 90, 100, dbits_platform);
  struct flier_case {
    uint32_t flags;
    float end_y;
    uint32_t result;
  } cases[] = {{0, 100.3f, 0}, {0x100, 99.9999f, 0x01}};
  for (const flier_case &c : cases) {
    SCOPED_TRACE(c.flags);
    unit *u = place(unit_type_monster, 90.5f, 99.5f);
    u->unwrapped_position = vector2d{0, 0.8f};
    collision_result cr{};
    dungeon_box_collide_flying_unit(u, &cr, c.flags);
    EXPECT_EQ(cr.result, c.result);
    EXPECT_NEAR(u->position.y, c.end_y, 2e-5);
    EXPECT_EQ(u->flags & unit_flag_airborne, 0u);  // fliers leave the airborne flag alone
    dungeon_remove_unit(u);
  }
}

TEST_F(Flier, RisingIntoACeilingStopsUnderIt) {
  tiles(100, 96, 100, 96, dbits_collide);  // a ceiling over 100.5
  tiles(100, 99, 100, 99, dbits_collide);  // and a floor under it: rows 97 and 98 are open
  struct rise_case {
    const char *what;
    // The head is stopped at 97.0001, just below the ceiling tile's underside at 97, so end_y is
    // 97.0001 plus the height.
    float height, start_y, end_y;
  } cases[] = {
      {"one tile high", 1.0f, 98.05f, 98.0001f},
      {"1.5 high: the head, not the feet, decides", 1.5f, 98.55f, 98.5001f},
  };
  for (const rise_case &c : cases) {
    SCOPED_TRACE(c.what);
    // Both heights start with the head at 97.05, and the step of -0.1 would take it to 96.95,
    // inside the ceiling's row 96.
    unit *u = place(unit_type_monster, 100.5f, c.start_y, 0.8f, c.height);
    u->unwrapped_position = vector2d{0, -0.1f};
    collision_result cr{};
    dungeon_box_collide_flying_unit(u, &cr, 0);
    EXPECT_EQ(cr.result, 0x01u);
    EXPECT_NEAR(u->position.y, c.end_y, 2e-5);
    EXPECT_NEAR(u->position.y - c.height, 97.0001f, 2e-5);
    dungeon_remove_unit(u);
  }
}

// Places a missile with a circular shape, its position being the centre. Shape, radius and
// position are set before the collision box is worked out and the unit linked, since both steps
// work from them.
unit *circle(float x, float y, float r, vector2d step) {
  unit *u = unit_new(unit_type_missile, 0, world_main);
  u->collision_shape = unit_collision_shape_circle;
  u->radius = r;
  u->position = vector2d{x, y};
  unit_set_collision_box(u);
  dungeon_place_unit(u);
  u->unwrapped_position = step;
  return u;
}

TEST_F(Circle, OverlappingATileStopsAtOnce) {
  solid(121, 99);
  // The circle reaches from 120.7 to 121.1 and so already overlaps the tile that begins at 121
  // before it moves.
  unit *m = circle(120.9f, 99.5f, 0.2f, vector2d{0.3f, 0});
  collision_result cr{};
  dungeon_circle_collide_unit(collide_monsters, m, &cr);
  EXPECT_EQ(cr.result, 0x01u);
  EXPECT_EQ(cr.unit_hit, nullptr);
  EXPECT_EQ(cr.location.x, 120.9f);
  EXPECT_EQ(m->position.x, 120.9f);  // not moved
  box b{121, 99, 122, 100};
  // Starting t above 0 shows that the overlap itself writes 0, the very start of the step.
  float t = 0.5f;
  EXPECT_EQ(circle_collide_with_aabb(m, &b, &t, &cr), 0x01);
  EXPECT_EQ(t, 0.0f);
}

TEST_F(Circle, FacesGiveTheTimeOfImpact) {
  struct face_case {
    const char *what;
    vector2d start, step;
    // The fraction of the step at contact: from 118.0 the centre touches at 120 - 0.2 = 119.8,
    // which is 1.8 of 2.0, or 0.9.
    float t;
    // Here 0x04 marks a top face and 0x02 a bottom face, while a walker's result uses 0x02 for
    // landing and 0x04 for the head.
    uint32_t bits;
    // The centre of the circle at contact, not the point touched; it stays at the zeroes of the
    // fresh result when nothing is hit.
    vector2d at;
  } cases[] = {
      {"left face moving right", {118.0f, 99.5f}, {2.0f, 0}, 0.9f, 0x01, {119.8f, 99.5f}},
      {"right face moving left", {123.0f, 99.5f}, {-2.0f, 0}, 0.9f, 0x01, {121.2f, 99.5f}},
      {"top face moving down", {120.5f, 97.0f}, {0, 2.0f}, 0.9f, 0x04, {120.5f, 98.8f}},
      {"bottom face moving up", {120.5f, 102.0f}, {0, -2.0f}, 0.9f, 0x02, {120.5f, 100.2f}},
      {"moving away", {118.0f, 99.5f}, {-2.0f, 0}, 1.0f, 0, {0, 0}},
      {"contact later than t", {110.0f, 99.5f}, {2.0f, 0}, 1.0f, 0, {0, 0}},
  };
  const box b{120, 99, 121, 100};
  for (const face_case &c : cases) {
    SCOPED_TRACE(c.what);
    unit *m = circle(c.start.x, c.start.y, 0.2f, c.step);
    collision_result cr{};
    // t goes in as the latest contact that counts and comes out lowered on a hit. From 110.0 the
    // contact would come at 9.8 / 2.0 = 4.9, so t stays 1.
    float t = 1.0f;
    EXPECT_EQ(circle_collide_with_aabb(m, &b, &t, &cr), (int32_t)c.bits);
    EXPECT_NEAR(t, c.t, 1e-5);
    EXPECT_NEAR(cr.location.x, c.at.x, 1e-4);
    EXPECT_NEAR(cr.location.y, c.at.y, 1e-4);
    dungeon_remove_unit(m);
  }
}

TEST_F(Circle, TheEarliestContactDecidesBetweenTileAndUnit) {
  solid(120, 99);
  unit *target = monster(119.0f, 99.9f);
  // The target is touched at 118.4, after 0.9 / 2.8 = 0.32 of the step, and the tile at 119.8,
  // after 2.3 / 2.8 = 0.82.
  unit *m = circle(117.5f, 99.5f, 0.2f, vector2d{2.8f, 0});
  collision_result cr{};
  dungeon_circle_collide_unit(collide_monsters, m, &cr);
  EXPECT_EQ(cr.unit_hit, target);  // its box (118.6..) comes before the tile's (120..)
  EXPECT_EQ(cr.result, 0x11u);     // the tile's bit stays, the unit adds 0x10
  // A contact leaves the missile and its step as they were, which is why the calls below can
  // repeat the same sweep.
  EXPECT_EQ(m->position.x, 117.5f);
  // Filtered out (players only), the tile is the contact.
  dungeon_circle_collide_unit(collide_players, m, &cr);
  EXPECT_EQ(cr.unit_hit, nullptr);
  // The 0x10 of the first call is gone although cr is reused, so each call starts its result
  // afresh.
  EXPECT_EQ(cr.result, 0x01u);
  // A dead monster is no obstacle.
  target->stats.hit_points = 0;
  dungeon_circle_collide_unit(collide_monsters, m, &cr);
  EXPECT_EQ(cr.unit_hit, nullptr);
}

TEST_F(Circle, AFreeStepMovesAndRelinks) {
  // These figures are exact in binary, so the position can be compared without a tolerance.
  unit *m = circle(117.5f, 99.5f, 0.2f, vector2d{1.0f, 0.25f});
  collision_result cr{};
  dungeon_circle_collide_unit(collide_monsters, m, &cr);
  EXPECT_EQ(cr.result, 0u);
  EXPECT_EQ(m->position.x, 118.5f);
  // The step leads from column 117 into 118, so the missile must now head the list of the new
  // tile.
  EXPECT_EQ(dungeon_get_unit_list(world_main, 118, 99), m);
}

// Whether the grid ray from start to end meets a solid tile at (column, 99).
bool ray_hits(vector2d start, vector2d end, int32_t solid_column) {
  // Just one tile is solid for each ray, so a hit proves that this very column was tested. The
  // whole flag word is overwritten and later set to 0, so the tile must have been open before.
  world_list[world_main].dungeon[99][solid_column].flags = dbits_collide;
  collision_result cr{};
  // The plain difference, even across the seam: 500.5 to 5.5 gives -495, and the ray code itself
  // has to turn that into the short way round.
  const vector2d dir{end.x - start.x, end.y - start.y};
  dungeon_fast_ray_collide(world_main, &start, &dir, 1.0f, &cr);
  world_list[world_main].dungeon[99][solid_column].flags = 0;
  return cr.result != 0;
}

TEST_F(GridRay, CrossesTheSeamTheShortWayTestingEighteenCells) {
  // 500.5 -> 5.5 runs to 517.5: columns 500..511 then 0..5.
  const struct {
    int32_t column;
    bool hit;
  } cases[] = {{499, false}, {500, true}, {505, true}, {511, true}, {0, true}, {5, true}, {6, false}, {250, false}};
  for (const auto &c : cases) EXPECT_EQ(ray_hits({500.5f, 99.5f}, {5.5f, 99.5f}, c.column), c.hit) << c.column;
  // And back the other way: 5.5 -> 500.5 runs to -11.5, through 511..500, never 6 or 499.
  EXPECT_TRUE(ray_hits({5.5f, 99.5f}, {500.5f, 99.5f}, 500));
  EXPECT_FALSE(ray_hits({5.5f, 99.5f}, {500.5f, 99.5f}, 499));
}

TEST_F(GridRay, AShortLeftwardRayStepsOneColumnRight) {
  // 10.7 -> 10.2: floor(-0.5) = -1 column step, direction +1 since both ends lie in column 10.
  EXPECT_TRUE(ray_hits({10.7f, 99.5f}, {10.2f, 99.5f}, 11));
  // The column of the start is tested as well; 9, which lies further along the ray's own
  // direction, is not.
  EXPECT_TRUE(ray_hits({10.7f, 99.5f}, {10.2f, 99.5f}, 10));
  EXPECT_FALSE(ray_hits({10.7f, 99.5f}, {10.2f, 99.5f}, 9));
}

TEST_F(GridRay, ACornerSqueezeBlocksLightLinesOnly) {
  solid(31, 99);
  solid(30, 100);  // touching at the corner (31, 100)
  const vector2d a{30.5f, 99.5f}, b{31.5f, 100.5f}, dir{1, 1};
  collision_result ray{}, light{};
  dungeon_fast_ray_collide(world_main, &a, &dir, 1.0f, &ray);
  // The light line takes two end points, the ray a direction and a length; both describe the same
  // diagonal from tile (30, 99) to (31, 100).
  dungeon_fast_light_line_collide(world_main, &a, &b, &light);
  EXPECT_EQ(ray.result, 0u);
  EXPECT_EQ(light.result, 0x01u);
  // With one of the two tiles open the light passes.
  world_list[world_main].dungeon[100][30].flags = 0;
  dungeon_fast_light_line_collide(world_main, &a, &b, &light);
  EXPECT_EQ(light.result, 0u);
}

// A world id out of range is logged and reported as blocked, so light does not pass where no tiles
// can be read.
TEST_F(GridRay, ABadWorldCountsAsSolid) {
  const vector2d a{40.5f, 99.5f}, b{45.5f, 99.5f};
  collision_result cr{};
  const std::string log = logged_asserts([&] { dungeon_fast_light_line_collide(3, &a, &b, &cr); });
  EXPECT_NE(log.find("world_id < num_worlds"), std::string::npos) << log;
  EXPECT_EQ(cr.result, 0x01u);
}

TEST_F(GridRay, RowsOutsideTheWorldBlock) {
  const vector2d a{40.5f, 1.5f}, up{0, -1};
  collision_result cr{};
  // Three rows up from 1.5 leads to -1.5. All rows inside the world are open, so the hit can only
  // come from beyond row 0.
  dungeon_fast_ray_collide(world_main, &a, &up, 3.0f, &cr);
  EXPECT_EQ(cr.result, 0x01u);
}

// Of two tiles in the way, the one nearer to the start counts, at the face where the line enters:
// 140 going right, and 146, the right side of column 145, going left.
TEST_F(Line, NearestFaceWithinTheSegment) {
  solid(140, 99);
  solid(145, 99);
  const struct {
    vector2d a, b;
    uint32_t result;
    float x;
  } cases[] = {
      {{135.5f, 99.5f}, {150.5f, 99.5f}, 0x01, 140.0f},
      {{150.5f, 99.5f}, {135.5f, 99.5f}, 0x01, 146.0f},
      {{135.5f, 99.5f}, {139.5f, 99.5f}, 0, 0},  // ends short of the tile
  };
  for (const auto &c : cases) {
    collision_result cr{};
    dungeon_line_collide(world_main, &c.a, &c.b, &cr);
    EXPECT_EQ(cr.result, c.result);
    if (c.result) {
      EXPECT_NEAR(cr.location.x, c.x, 1e-4);
    }
  }
}

TEST_F(Line, LightLineReportsTheFirstTileInGatherOrder) {
  solid(140, 99);
  solid(145, 99);
  const vector2d a{150.5f, 99.5f}, b{135.5f, 99.5f};
  collision_result cr{};
  dungeon_light_line_collide(world_main, &a, &b, &cr);
  EXPECT_EQ(cr.result, 0x01u);
  EXPECT_NEAR(cr.location.x, 141.0f, 1e-4);  // column 140 comes first, though 145 is nearer
}

TEST_F(Line, LightLineGivesUpOnAFullList) {
  // Both rows are solid over the full width, 2 x 512 tiles, more than the list of candidates
  // holds.
  tiles(0, 81, 511, 82, dbits_collide);  // 1024 solid tiles under the segment's box
  const vector2d a{0.5f, 81.5f}, b{511.5f, 82.5f};
  collision_result cr{};
  const std::string log = logged_asserts([&] { dungeon_light_line_collide(world_main, &a, &b, &cr); });
  EXPECT_NE(log.find("num_potential_colliders < max_potential_colliders"), std::string::npos) << log;
  // After the overflow no hit is reported, although solid tiles lie in the way.
  EXPECT_EQ(cr.result, 0u);
}

box around(float x, float y, float r) { return box{x - r, y - r, x + r, y + r}; }

TEST_F(BoxQuery, FortyUnitsGiveThirtyTwoListed) {
  // The forty stand from 200.1 to 200.88, all on one tile and all inside the box, so only the
  // length of the list limits the answer.
  for (int i = 0; i < 40; i++) monster(200.1f + 0.02f * (float)i, 99.9f);
  collision_result cr{};
  const box b = around(200.5f, 99.5f, 2.0f);
  dungeon_aabb_collide_with_units(world_main, &b, collide_team_bad, invalid_id, &cr, true);
  EXPECT_EQ(cr.result, 0x10u);
  EXPECT_EQ(cr.num_units, 32);
  for (int i = 0; i < 32; i++) EXPECT_NE(cr.unit_list[i], nullptr);
}

TEST_F(BoxQuery, WithoutManyTheFirstInRowAndColumnOrderNotTheNearest) {
  // Its box, 201.5 to 202.3 by 97.4 to 98.9, overlaps the query's 199 to 202 by 98 to 101 only at
  // the corner, but row 98 is visited before row 100.
  unit *far = monster(201.9f, 98.9f);  // row 98, away from the box centre
  monster(200.5f, 100.5f);             // row 100, at the centre
  collision_result cr{};
  const box b = around(200.5f, 99.5f, 1.5f);
  dungeon_aabb_collide_with_units(world_main, &b, collide_monsters, invalid_id, &cr, false);
  EXPECT_EQ(cr.num_units, 1);
  EXPECT_EQ(cr.unit_hit, far);
  EXPECT_EQ(cr.unit_list[0], far);
}

TEST_F(BoxQuery, WhoIsReported) {
  unit *source = player(300.5f, 99.9f);
  unit *ally = player(300.9f, 99.9f);
  unit *foe = monster(301.0f, 99.9f);
  unit *dead = monster(300.2f, 99.9f, 0);
  unit *shapeless = monster(300.3f, 99.9f);
  shapeless->collision_shape = unit_collision_shape_none;
  // Its box begins at 511.2, and the query around 0.2 reaches left to -0.3, which is 511.7 on the
  // other side of the seam.
  unit *wrapped = monster(511.6f, 99.9f);
  unit *item = place(unit_type_item, 300.5f, 99.5f);
  item->collision_shape = unit_collision_shape_none;  // tested by its tile square
  const struct {
    box b;
    uint32_t filter;
    std::vector<unit *> found;
  } cases[] = {
      {around(300.5f, 99.5f, 1.0f), collide_team_bad, {foe}},
      {around(300.5f, 99.5f, 1.0f), collide_team_good, {ally}},  // the source is skipped
      {around(300.5f, 99.5f, 1.0f), collide_players | collide_items, {item, ally}},
      {around(0.2f, 99.5f, 0.5f), collide_monsters, {wrapped}},  // across the seam
  };
  (void)dead;
  for (const auto &c : cases) {
    collision_result cr{};
    dungeon_aabb_collide_with_units(world_main, &c.b, c.filter, source->id, &cr, true);
    std::vector<unit *> got(cr.unit_list, cr.unit_list + cr.num_units);
    // The order of finding does not matter here, so both lists are sorted before they are
    // compared.
    std::sort(got.begin(), got.end());
    std::vector<unit *> want = c.found;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want) << c.filter;
  }
}

TEST_F(BoxQuery, TileObjectsAndPointQueries) {
  unit *standing = place(unit_type_object, 320.5f, 99.9f);
  standing->collision_shape = unit_collision_shape_none;  // found only through 0x40
  unit *foe = monster(330.5f, 99.9f);
  collision_result cr{};
  const box b = around(320.5f, 99.5f, 0.4f);
  dungeon_aabb_collide_with_units(world_main, &b, collide_monsters, invalid_id, &cr, true);
  EXPECT_EQ(cr.result, 0u);
  dungeon_aabb_collide_with_units(world_main, &b, collide_monsters | collide_tile_object, invalid_id, &cr, true);
  EXPECT_EQ(cr.result, 0x10u);
  EXPECT_EQ(cr.unit_hit, standing);
  // A tile object is handed back through unit_hit alone and takes no place in the list.
  EXPECT_EQ(cr.num_units, 0);
  dungeon_aabb_collide_with_units(world_main, &b, collide_tile_object, standing->id, &cr, true);
  EXPECT_EQ(cr.result, 0u);  // the skipped id is not reported either
  const vector2d p{330.5f, 99.5f};
  // The point query takes neither a unit to skip nor the choice of many; the foe's box, 330.1 to
  // 330.9 by 98.4 to 99.9, contains the point.
  dungeon_point_collide_with_units(world_main, &p, 0.1f, collide_monsters, &cr);
  EXPECT_EQ(cr.unit_hit, foe);
  EXPECT_EQ(cr.num_units, 1);
}

}  // namespace
