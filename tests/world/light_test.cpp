// Lighting: light balls, sunlight columns, fast lights with their shadows, lights through walls,
// player lights, tile lights, night vision and the unit draw order.
#include <algorithm>

#include "core/ec_config.h"
#include "support/assert_log.h"
#include "units/g_units.h"
#include "view_fixture.h"
#include "world/g_dungeon_light.h"

namespace {

class Light : public view_test {
 protected:
  void SetUp() override {
    view_test::SetUp();
    clear_rows(world_main, 0, 80);
    clear_rows(world_main, 380, 420);
    set_light(world_main, 0, 80, 0);
    set_light(world_main, 380, 420, 0);
  }
  static uint32_t level(int32_t x, int32_t y) { return tile(world_main, x, y).light & 0xFF; }
  static uint32_t word(int32_t x, int32_t y) { return tile(world_main, x, y).light; }
};

TEST_F(Light, BallsKeepBrighterTilesAndHalveTowardsTheNeighbours) {
  tile(world_main, 11, 10).light = 0xABCDEF00u | 120;
  place_light_ball(world_main, 10, 10, 100, 0xFFFF0000u);  // alpha byte dropped: red
  EXPECT_EQ(word(10, 10), 0xFF000064u);
  EXPECT_EQ(word(11, 10), 0xABCDEF78u);  // 120 beats 100 and 50: word and colour kept
  EXPECT_EQ(word(9, 9), 0xFF000032u);
  place_light_ball(world_main, 10, 10, 200, 0xFFFFFF);
  for (int32_t dy = -1; dy <= 1; dy++)
    for (int32_t dx = -1; dx <= 1; dx++) {
      if (dx == 0 && dy == 0) continue;
      if (dx == 1 && dy == 0) continue;
      EXPECT_EQ(word(10 + dx, 10 + dy), 0xFFFFFF64u) << dx << "," << dy;
    }
  EXPECT_EQ(word(11, 10), 0xABCDEF78u);
  EXPECT_EQ(word(10, 10), 0xFFFFFFC8u);
  // Neighbour columns wrap; rows above the world are skipped.
  place_light_ball(world_main, 0, 0, 80, 0xFFFFFF);
  EXPECT_EQ(level(511, 0), 40u);
  EXPECT_EQ(level(511, 1), 40u);
}

TEST_F(Light, SunlightIsDimmedByBlockingForegroundsAndBackgrounds) {
  set_view(100, 20, 110, 40);  // sunlight to row 49, columns 90..120
  doubles().ambient = 200;
  for (int32_t y = 10; y <= 12; y++) dungeon_init_location(world_main, 100, y, tile_blocker, 0, 0, true);
  for (int32_t y = 10; y < 60; y++) dungeon_init_location(world_main, 101, y, 0, tile_blocker, 0, true);
  fill(world_main, 102, 10, 103, 13, tile_blocker);
  for (int32_t y = 10; y <= 12; y++) tile(world_main, 102, y).flags |= 1u << dbits_building_shift;
  tile(world_main, 103, 60).light = 0x12345678u;  // below bottom + 9: untouched
  dungeon_clear_lighting();
  for (int32_t y = 0; y <= 10; y++) EXPECT_EQ(word(100, y), 0xFFFFFFC8u) << y;
  EXPECT_EQ(level(100, 11), 150u);
  EXPECT_EQ(level(100, 12), 100u);
  for (int32_t y = 13; y <= 49; y++) EXPECT_EQ(level(100, y), 50u) << y;
  EXPECT_EQ(level(101, 10), 200u);
  EXPECT_EQ(level(101, 11), 175u);
  EXPECT_EQ(level(101, 12), 150u);
  EXPECT_EQ(level(101, 17), 25u);
  EXPECT_EQ(level(101, 18), 0u);
  EXPECT_EQ(level(102, 40), 200u);  // building tiles never dim
  EXPECT_EQ(word(103, 60), 0x12345678u);
  EXPECT_EQ(level(89, 30), 0u);  // outside the margin
  EXPECT_EQ(level(90, 30), 200u);
  EXPECT_EQ(level(120, 30), 200u);
}

// A wide view, across the seam: every column dims on its own, in whichever run of columns it is
// lit with.
TEST_F(Light, SunlightOfAWideViewDimsEachColumnOnItsOwn) {
  set_view(-40, 20, 200, 40);  // columns -50..210, that is 462..511 and 0..210
  doubles().ambient = 200;
  const int32_t blocked[] = {470, 5, 63, 64, 150, 210};
  for (int32_t x : blocked)
    for (int32_t y = 10; y <= 12; y++) dungeon_init_location(world_main, x, y, tile_blocker, 0, 0, true);
  dungeon_clear_lighting();
  for (int32_t x : blocked) {
    EXPECT_EQ(level(x, 10), 200u) << x;
    EXPECT_EQ(level(x, 11), 150u) << x;
    EXPECT_EQ(level(x, 12), 100u) << x;
    EXPECT_EQ(level(x, 49), 50u) << x;
  }
  for (int32_t x : {462, 471, 511, 0, 6, 62, 65, 151, 209}) EXPECT_EQ(level(x, 49), 200u) << x;
  EXPECT_EQ(level(461, 30), 0u);  // outside the margin
  EXPECT_EQ(level(211, 30), 0u);
}

TEST_F(Light, SunlightStartsDimmingAtTheDeepestGroundOfTheBadlands) {
  clear_rows(world_badlands, 0, 80);
  set_view(100, 20, 110, 40);
  doubles().world = world_badlands;
  world_deepest_ground[world_badlands] = 30;
  for (int32_t y = 20; y < 40; y++) dungeon_init_location(world_badlands, 100, y, tile_blocker, 0, 0, true);
  dungeon_clear_lighting();
  EXPECT_EQ(tile(world_badlands, 100, 30).light & 0xFF, 200u);
  EXPECT_EQ(tile(world_badlands, 100, 31).light & 0xFF, 150u);
  EXPECT_EQ(tile(world_badlands, 100, 35).light & 0xFF, 0u);
}

TEST_F(Light, DeepViewsAndANightSkyAreDark) {
  set_light(world_main, 380, 420, 0xFFFFFFFFu);
  set_view(100, 390, 110, 400);  // top - 10 = 380: deep underground
  dungeon_clear_lighting();
  EXPECT_EQ(word(100, 380), 0u);
  EXPECT_EQ(word(100, 409), 0u);
  EXPECT_EQ(word(100, 410), 0xFFFFFFFFu);
  set_light(world_main, 0, 80, 0xFFFFFFFFu);
  set_view(100, 5, 110, 20);
  doubles().ambient = 0;
  dungeon_clear_lighting();
  EXPECT_EQ(word(100, 0), 0u);   // top - 10 is below row 0: from row 0
  EXPECT_EQ(word(100, 29), 0u);  // bottom + 9
  EXPECT_EQ(word(100, 30), 0xFFFFFFFFu);
}

TEST_F(Light, FastLightFillsTheDiskAndWallsShadowWhatLiesBehindThem) {
  const vector2d centre{10.5f, 10.5f};
  dungeon_apply_fast_light(world_main, &centre, 3.0f, 200.0f, 0xFF00FF00u);
  EXPECT_EQ(word(10, 10), 0x00FF00C8u);  // d = 0: the full intensity, in green
  EXPECT_EQ(level(11, 10), 178u);        // d^2 = 1: floor(8 * 200 / 9 + 0.5)
  EXPECT_EQ(level(12, 10), 111u);        // d^2 = 4
  EXPECT_EQ(level(13, 10), 55u);         // outside the disk: half of its brightest lit neighbour
  EXPECT_EQ(level(14, 10), 0u);

  fill(world_main, 12, 5, 13, 16, tile_ground);  // a wall in column 12
  set_light(world_main, 0, 80, 0);
  dungeon_apply_fast_light(world_main, &centre, 5.0f, 200.0f, 0xFFFFFF);
  EXPECT_EQ(level(11, 10), 192u);  // floor(24 * 200 / 25 + 0.5)
  EXPECT_EQ(level(12, 10), 96u);   // the wall is not lit itself: half from column 11
  for (int32_t y = 7; y <= 13; y++) {
    EXPECT_EQ(level(13, y), 0u) << y;
    EXPECT_EQ(level(14, y), 0u) << y;
  }

  // A light inside a solid tile lights its whole disk without shadows, but not its own tile.
  set_light(world_main, 0, 80, 0);
  const vector2d inside{12.5f, 10.5f};
  dungeon_apply_fast_light(world_main, &inside, 3.0f, 200.0f, 0xFFFFFF);
  EXPECT_EQ(level(14, 10), 111u);
  EXPECT_EQ(level(12, 9), 178u);  // wall tiles of the disk are lit too
  EXPECT_EQ(level(12, 10), 89u);  // half of its neighbours' 178
}

TEST_F(Light, LightsThroughWallsLightEveryDiskTileAndNoRing) {
  fill(world_main, 12, 5, 13, 16, tile_ground);
  set_light(world_main, 0, 80, 0);
  const vector2d centre{10.5f, 10.5f};
  dungeon_apply_fast_no_block_light(world_main, &centre, 3.0f, 200.0f, 0x80FF0000u);
  EXPECT_EQ(word(12, 10), 0xFF00006Fu);  // the wall: its own disk level 111, in red
  EXPECT_EQ(level(13, 10), 0u);          // no half-level ring
  EXPECT_EQ(level(10, 10), 200u);
}

TEST_F(Light, PlayerLightsFollowTheLightingQuality) {
  player->position = vector2d{10.5f, 11.0f};
  player->collision_shape = unit_collision_shape_rectangle;
  player->height = 1.0f;  // light centre (10.5, 10.5)
  player->light_radius = 3.0f;
  player->light_intensity = 200.0f;
  player->light_color = 0xFF0000FFu;
  dungeon_place_unit(player);
  set_view(5, 5, 15, 15);
  doubles().light_wall_x = 12;  // the precise light's segments to columns 12 and beyond are blocked

  config.quality_lighting = 0;
  dungeon_lighting();
  EXPECT_EQ(word(10, 10), 0x0000FFC8u);  // fast light in the player's blue
  EXPECT_EQ(level(12, 10), 111u);

  set_light(world_main, 0, 80, 0);
  config.quality_lighting = 1;
  dungeon_lighting();
  EXPECT_EQ(word(10, 10), 0xFFFFFFC8u);  // precise light in white
  EXPECT_EQ(level(12, 10), 89u);         // blocked: half from (11, 10)'s 178
  dungeon_remove_unit(player);
}

TEST_F(Light, TileLightsPlaceBallsAndCodesGiveNone) {
  set_view(5, 5, 15, 15);
  dungeon_init_location(world_main, 10, 10, tile_torch, 0, 0, true);
  dungeon_init_location(world_main, 12, 12, 150, 0, 0, true);
  dungeon_init_location(world_main, 13, 13, 200, 0, 0, true);
  set_light(world_main, 0, 80, 0);
  const std::string log = logged_asserts([] { dungeon_lighting(); });
  EXPECT_EQ(log, "");
  EXPECT_EQ(level(10, 10), 200u);
  EXPECT_EQ(level(11, 11), 100u);
  EXPECT_EQ(level(12, 12), 0u);
  EXPECT_EQ(level(13, 13), 0u);
}

TEST_F(Light, NightVisionLiftsDarkTilesAndItsEndClearsTheMarks) {
  set_view(10, 10, 20, 20);  // marks rows 10..28, columns 8..22
  tile(world_main, 15, 15).light = 0x12345600u;
  tile(world_main, 16, 15).light = 0xFFFFFF20u;  // 32: not dark
  doubles().nightvision = true;
  dungeon_lighting();
  EXPECT_EQ(word(15, 15), 0x12345620u);
  EXPECT_TRUE(tile(world_main, 15, 15).flags & dbits_night_vision);
  EXPECT_FALSE(tile(world_main, 16, 15).flags & dbits_night_vision);
  EXPECT_TRUE(tile(world_main, 8, 28).flags & dbits_night_vision);
  EXPECT_FALSE(tile(world_main, 7, 28).flags & dbits_night_vision);
  EXPECT_FALSE(tile(world_main, 8, 29).flags & dbits_night_vision);
  EXPECT_EQ(view_tile_boxes[0].night_vision_applied, 1);

  doubles().nightvision = false;
  dungeon_lighting();
  EXPECT_FALSE(tile(world_main, 15, 15).flags & dbits_night_vision);
  EXPECT_FALSE(tile(world_main, 8, 28).flags & dbits_night_vision);
  EXPECT_EQ(view_tile_boxes[0].night_vision_applied, 0);
}

TEST_F(Light, UnitsAreDrawnTileByTileTallObjectsOnceAndNothingForTheBlind) {
  set_view(10, 10, 12, 11);  // rows 10..17, columns 6..15
  auto make = [](int32_t type, float x, float y) {
    unit *u = unit_new(type, 0, world_main);
    u->position = vector2d{x, y};
    dungeon_place_unit(u);
    return u;
  };
  unit *a = make(unit_type_item, 14.5f, 10.5f);
  unit *b = make(unit_type_item, 6.5f, 11.5f);
  unit *far = make(unit_type_item, 16.5f, 11.5f);    // right of left - 4 .. right + 3
  unit *tall = make(unit_type_object, 8.5f, 29.5f);  // 12 rows below row 17: its own tile is not drawn
  tile(world_main, 8, 17).flags |= dbits_tall_obj;
  unit *tall2 = make(unit_type_object, 9.5f, 22.5f);  // drawn from its upper tile in row 10
  tile(world_main, 9, 10).flags |= dbits_tall_obj;
  unit *both = make(unit_type_object, 11.5f, 16.5f);  // drawn on its own tile in row 16
  doubles().tall_objects = {tall->id, tall2->id, both->id};
  unit *below = make(unit_type_object, 12.5f, 22.5f);  // not tall, below the drawn rows
  dungeon_draw_units();
  ASSERT_EQ(doubles().draws.size(), 3u);
  EXPECT_EQ(doubles().draws[0].list, a);  // row 10 first
  EXPECT_EQ(doubles().draws[1].list, b);
  EXPECT_EQ(doubles().draws[2].list, both);
  const std::vector<uint32_t> drawn = {tall2->id, both->id, tall->id};
  EXPECT_EQ(doubles().object_draws, drawn);
  EXPECT_EQ(doubles().forced_lists, 1);

  // A tall object drawn from its upper tile is not drawn again on its own tile.
  doubles() = view_doubles{};
  doubles().tall_objects = {tall->id};
  set_view(10, 10, 12, 30);
  dungeon_draw_units();
  EXPECT_EQ(std::count(doubles().object_draws.begin(), doubles().object_draws.end(), tall->id), 1);

  doubles() = view_doubles{};
  doubles().blind = true;
  dungeon_draw_units();
  EXPECT_TRUE(doubles().draws.empty());
  EXPECT_EQ(doubles().forced_lists, 0);
  for (unit *u : {a, b, far, tall, tall2, both, below}) dungeon_remove_unit(u);
}

}  // namespace

namespace {
// Lights that cannot be laid on the scratch grid, or whose centre lies above the world, light
// nothing and touch nothing outside the world.
TEST_F(Light, FastLightsThatDoNotFitAreSkipped) {
  struct row {
    vector2d centre;
    float radius;
    const char *report;  // expected report, or "" for none
  };
  const row rows[] = {
      {{100.5f, 40.5f}, 40.0f, "light box fits fast_light_grid"},
      {{100.5f, 40.5f}, -2.0f, "ox >= 0"},
      {{100.5f, -3.5f}, 5.0f, ""},
  };
  for (const row &r : rows) {
    set_light(world_main, 0, 80, 0);
    const std::string log =
        logged_asserts([&] { dungeon_apply_fast_light(world_main, &r.centre, r.radius, 200, 0xFFFFFF); });
    if (*r.report)
      EXPECT_NE(log.find(r.report), std::string::npos) << r.report;
    else
      EXPECT_EQ(log, "");
    for (int32_t y = 0; y < 80; y++) ASSERT_EQ(level(100, y), 0u) << r.radius << " row " << y;
  }
  // The same light just inside the grid's reach is laid.
  const vector2d centre{100.5f, 40.5f};
  dungeon_apply_fast_light(world_main, &centre, 31.0f, 200, 0xFFFFFF);
  EXPECT_EQ(level(100, 40), 200u);
}
}  // namespace
