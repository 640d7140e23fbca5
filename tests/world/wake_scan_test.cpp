// The waking scan of the view focus looks only at the columns marked as maybe holding units: it
// must wake exactly the tile lists, in exactly the order, of a scan of every column of the rows
// around the view. The lists handed to units_activate_list are recorded through a linker wrap of
// it (the real one still runs).
#include <utility>
#include <vector>

#include "view_settings_fixture.h"
#include "world/g_dungeon_place.h"

extern "C" void __real__Z19units_activate_listP4unit(unit *list);

namespace {

std::vector<unit *> *woken_lists = nullptr;   // recorded while a test sets it
void (*on_first_wake)(unit *list) = nullptr;  // runs once, before the first real waking

}  // namespace

extern "C" void __wrap__Z19units_activate_listP4unit(unit *list) {
  if (woken_lists) woken_lists->push_back(list);
  if (void (*once)(unit *) = on_first_wake) {
    on_first_wake = nullptr;
    once(list);
  }
  __real__Z19units_activate_listP4unit(list);
}

namespace {

class wake_scan_test : public world_view_test {
 protected:
  void SetUp() override {
    world_view_test::SetUp();
    set_drawing(1024, 720, 1, 30.0f);
    clear_rows(0, 0, 160);
  }
  void TearDown() override {
    woken_lists = nullptr;
    on_first_wake = nullptr;
    world_view_test::TearDown();
  }

  // The lists the scan of every column of every row around the view wakes, in waking order.
  static std::vector<unit *> every_column_scan(uint32_t world) {
    const ibox &box = view_tile_boxes[0].box;
    std::vector<unit *> out;
    for (int32_t y = box.ul.y - 3; y <= box.lr.y + 6; y++) {
      if (y < 0 || y >= irlg_height) continue;
      for (int32_t x = 0; x < irlg_width; x++)
        if (tile(world, x, y).unit_list) out.push_back(tile(world, x, y).unit_list);
    }
    return out;
  }

  // Focuses the view (waking) and answers the lists woken.
  static std::vector<unit *> focus_and_record(uint32_t world, vector2d focus) {
    std::vector<unit *> woken;
    woken_lists = &woken;
    dungeon_set_view_focus(world, &focus, false);
    woken_lists = nullptr;
    return woken;
  }
};

// A fixed scatter of monsters, objects and items over rows 20..119 (the view of focus (100.5, 50.5)
// wakes rows 29..74), with crowded tiles, the columns at the word edges 0, 63, 64, 127, 448 and 511,
// objects linked as placing objects, units removed again and units moved to other tiles.
TEST_F(wake_scan_test, wakes_the_same_lists_in_the_same_order_as_a_scan_of_every_column) {
  std::vector<unit *> placed;
  uint32_t seed = 12345u;
  auto next = [&seed](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % n;
  };
  const int32_t edge_columns[] = {0, 63, 64, 127, 448, 511};
  const int32_t types[] = {unit_type_monster, unit_type_object, unit_type_item};
  for (int32_t i = 0; i < 400; i++) {
    const int32_t x = i % 5 == 0 ? edge_columns[next(6)] : (int32_t)next(irlg_width);
    const int32_t y = 20 + (int32_t)next(100);
    unit *u = make_unit(types[next(3)], 0, (float)x + 0.25f, (float)y + 0.5f);
    ASSERT_NE(u, nullptr);
    placed.push_back(u);
    ASSERT_TRUE(dungeon_place_unit(u));
    if (i % 7 == 0) {  // a second unit on the same tile
      unit *v = make_unit(unit_type_monster, 0, (float)x + 0.75f, (float)y + 0.25f);
      ASSERT_TRUE(dungeon_place_unit(v));
    }
  }
  for (int32_t i = 0; i < 30; i++) {
    unit *object = make_unit(unit_type_object, 0, 0.0f, 0.0f);
    const ivector2d at{(int32_t)next(irlg_width), 25 + (int32_t)next(60)};
    dungeon_add_placing_object(0, &at, object);
  }
  for (size_t i = 0; i < placed.size(); i += 3) dungeon_remove_unit(placed[i]);  // marks outlive these
  // Warps and a second removal pick units still linked.
  for (size_t i = 1; i < placed.size(); i += 33) {
    const vector2d to{(float)next(irlg_width) + 0.5f, 20.5f + (float)next(100)};
    dungeon_warp_unit(placed[i], &to);
  }
  const vector2d focus{100.5f, 50.5f};
  std::vector<unit *> woken = focus_and_record(0, focus);
  EXPECT_GT(woken.size(), 100u);
  EXPECT_EQ(woken, every_column_scan(0));
  // Again, now that the scan has dropped the marks of the emptied tiles, and after more removals.
  for (size_t i = 2; i < placed.size(); i += 15) dungeon_remove_unit(placed[i]);
  woken = focus_and_record(0, focus);
  EXPECT_EQ(woken, every_column_scan(0));
  // Views reaching the top row and the columns across the seam, and another world.
  woken = focus_and_record(0, vector2d{3.5f, 20.5f});
  EXPECT_EQ(woken, every_column_scan(0));
  clear_rows(1, 0, 160);
  unit *elsewhere = make_unit(unit_type_monster, 1, 511.5f, 40.5f);
  ASSERT_TRUE(dungeon_place_unit(elsewhere));
  woken = focus_and_record(1, focus);
  EXPECT_EQ(woken, (std::vector<unit *>{elsewhere}));
  // Rows emptied behind the lists' back (their marks remain) wake nothing.
  clear_rows(0, 0, 160);
  EXPECT_TRUE(focus_and_record(0, focus).empty());
}

// A waking that links units on the same row: those on later columns (of the same word of marks and
// of a later one) are woken in the same scan, one on an earlier column is not, as with a scan of
// every column.
TEST_F(wake_scan_test, units_linked_while_waking_are_woken_when_their_column_is_still_ahead) {
  static unit *same_word = nullptr, *later = nullptr, *earlier = nullptr;
  unit *first = make_unit(unit_type_monster, 0, 200.5f, 50.5f);
  ASSERT_TRUE(dungeon_place_unit(first));
  same_word = make_unit(unit_type_monster, 0, 250.5f, 50.5f);
  later = make_unit(unit_type_monster, 0, 400.5f, 50.5f);
  earlier = make_unit(unit_type_monster, 0, 100.5f, 50.5f);
  on_first_wake = [](unit *) {
    dungeon_place_unit(later);
    dungeon_place_unit(same_word);
    dungeon_place_unit(earlier);
  };
  const std::vector<unit *> woken = focus_and_record(0, vector2d{100.5f, 50.5f});
  EXPECT_EQ(woken, (std::vector<unit *>{first, same_word, later}));
  EXPECT_NE(same_word->flags & unit_flag_in_view, 0u);
  EXPECT_NE(later->flags & unit_flag_in_view, 0u);
  EXPECT_EQ(earlier->flags & unit_flag_in_view, 0u);
}

}  // namespace
