// The view focus: the visible tile box from the camera matrices for a drawing size, number of
// views and camera distance; the rows whose units wake; the column table; camera-only calls.
#include <cmath>

#include "core/ec_config.h"
#include "gfx/vro_view.h"
#include "items/item_defs.h"
#include "support/assert_log.h"
#include "units/g_game_globals.h"
#include "view_settings_fixture.h"

namespace {

using view_focus_test = world_view_test;

TEST_F(view_focus_test, the_view_box_follows_drawing_size_views_and_distance) {
  // Expected boxes from the geometry: a 60 degree vertical field of view at distance d shows
  // d * tan(30 degrees) rows above and below the focus and that times width / height columns
  // to each side; the box adds 2 columns and 1 row of margin. Two views use half the drawing
  // width and distance 31.125 whatever the configuration says.
  struct view_case {
    const char *name;
    int32_t width, height, views;
    float distance;
    vector2d focus;
    ibox box;
  };
  const view_case cases[] = {
      {"one view, distance 30", 1024, 720, 1, 30.0f, {100.5f, 50.5f}, {{73, 32}, {127, 68}}},
      {"one view, distance 20", 1024, 720, 1, 20.0f, {200.25f, 300.75f}, {{181, 288}, {218, 313}}},
      {"two views: half width, distance 31.125", 2048, 720, 2, 20.0f, {256.5f, 100.5f}, {{228, 81}, {284, 119}}},
      {"near the seam: columns stay unwrapped", 1024, 720, 1, 30.0f, {3.5f, 40.5f}, {{-24, 22}, {30, 58}}},
      {"wide drawing", 1920, 1080, 1, 41.5f, {400.5f, 900.5f}, {{355, 875}, {445, 925}}},
  };
  for (const view_case &c : cases) {
    SCOPED_TRACE(c.name);
    set_drawing(c.width, c.height, c.views, c.distance);
    dungeon_set_view_focus(0, &c.focus, true);
    const ibox box = dungeon_get_client_view_index(0);
    EXPECT_EQ(box.ul.x, c.box.ul.x);
    EXPECT_EQ(box.ul.y, c.box.ul.y);
    EXPECT_EQ(box.lr.x, c.box.lr.x);
    EXPECT_EQ(box.lr.y, c.box.lr.y);
    EXPECT_EQ(client_views[0].eye.x, c.focus.x);
    EXPECT_EQ(client_views[0].eye.z, c.views == 2 ? 31.125f : c.distance);
    EXPECT_EQ(view_tile_boxes[0].focus.y, c.focus.y);
  }
}

TEST_F(view_focus_test, units_wake_on_the_rows_from_three_above_to_six_below_the_box) {
  clear_rows(0, 0, 100);
  set_drawing(1024, 720, 1, 30.0f);  // focus (100.5, 50.5) gives rows 32..68: wake rows 29..74
  struct wake_case {
    int32_t unit_type;
    float x, y;
    bool wakes;
  };
  const wake_case cases[] = {
      {unit_type_monster, 400.5f, 29.5f, true}, {unit_type_monster, 400.5f, 28.5f, false},
      {unit_type_object, 0.5f, 74.5f, true},    {unit_type_object, 0.5f, 75.5f, false},
      {unit_type_monster, 300.5f, 50.5f, true}, {unit_type_item, 100.5f, 50.5f, false},  // items never wake
  };
  std::vector<unit *> units;
  for (const wake_case &c : cases) {
    units.push_back(make_unit(c.unit_type, 0, c.x, c.y));
    ASSERT_TRUE(dungeon_place_unit(units.back()));
  }
  const vector2d focus{100.5f, 50.5f};
  dungeon_set_view_focus(0, &focus, true);  // camera only: nobody wakes
  for (unit *u : units) EXPECT_EQ(u->flags & unit_flag_in_view, 0u);
  dungeon_set_view_focus(0, &focus, false);
  for (size_t i = 0; i < units.size(); i++) EXPECT_EQ((units[i]->flags & unit_flag_in_view) != 0, cases[i].wakes) << i;
  unit *other_world = make_unit(unit_type_monster, 1, 100.5f, 50.5f);
  clear_rows(1, 0, 100);
  dungeon_place_unit(other_world);
  dungeon_set_view_focus(0, &focus, false);
  EXPECT_EQ(other_world->flags & unit_flag_in_view, 0u);
}

TEST_F(view_focus_test, the_old_view_columns_are_marked_unless_camera_only) {
  set_drawing(1024, 720, 1, 30.0f);
  view_tile_boxes[0].box = ibox{{510, 0}, {513, 10}};
  for (view_column_data &column : view_columns[0]) column.identity = 0;
  const vector2d focus{200.5f, 50.5f};
  dungeon_set_view_focus(0, &focus, true);
  for (const view_column_data &column : view_columns[0]) EXPECT_EQ(column.identity, 0);
  view_tile_boxes[0].box = ibox{{510, 0}, {513, 10}};
  dungeon_set_view_focus(0, &focus, false);
  for (int32_t x = 0; x < irlg_width; x++) EXPECT_EQ(view_columns[0][x].identity, (x >= 510 || x <= 1) ? 1 : 0) << x;
}

TEST_F(view_focus_test, a_centre_outside_the_world_changes_nothing) {
  set_drawing(1024, 720, 1, 30.0f);
  const vector2d inside{100.5f, 50.5f};
  dungeon_set_view_focus(0, &inside, true);
  const ibox before = dungeon_get_client_view_index(0);
  const vector2d outside[] = {{512.0f, 50.0f}, {-0.5f, 50.0f}, {10.0f, 1952.0f}};
  std::string log = logged_asserts([&] {
    for (const vector2d &c : outside) dungeon_set_view_focus(0, &c, false);
    dungeon_set_view_focus(0, nullptr, false);
  });
  EXPECT_NE(log.find("( center->x >= 0 ) && ( center->x < dungeon_width_f )"), std::string::npos);
  EXPECT_NE(log.find("( center->y >= 0 ) && ( center->y < dungeon_height_f )"), std::string::npos);
  EXPECT_NE(log.find("center != NULL"), std::string::npos);
  EXPECT_EQ(dungeon_get_client_view_index(0).ul.x, before.ul.x);
  EXPECT_EQ(view_tile_boxes[0].focus.x, inside.x);
}

}  // namespace
