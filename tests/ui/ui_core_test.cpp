// The interface core: hit tests with inclusive edges, newest-first order, clicks as a press and a
// release on one button, refusals, pass-through windows and controller focus.
#include <gtest/gtest.h>

#include <string>

#include "core/ec_cursor.h"
#include "gfx/vro_view.h"
#include "items/item_defs.h"
#include "support/assert_log.h"
#include "ui/g_ui_core.h"
#include "ui/g_ui_selection.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"

namespace {

// Drives the interface core for one client and checks what it records and which callbacks it
// fires. A test adds windows and buttons, moves the pointer with point(), then sends presses and
// releases; the hover found by the move decides which button they reach. The callbacks leave their
// results in the counters here, which SetUp clears along with the core's own state. The core holds
// pointers to the definitions, and a button's press bit lives in its definition, so both must stay
// alive while they are added.
int clicks[4];
bool last_shift;
// The button id is the index into clicks, so test buttons must use ids 0 to 3.
void on_left(int32_t id, bool shift) {
  clicks[id]++;
  last_shift = shift;
}
// A right click counts ten, so it can't pass for a left click in the same counter.
void on_right(int32_t id, bool) { clicks[id] += 10; }
bool on_operate(int32_t) { return true; }
int window_clicks;
void on_window() { window_clicks++; }

class UiCore : public ::testing::Test {
 protected:
  // After the id come left, top, right and bottom: windows are given by corners, while buttons
  // have a size.
  window_definition_data win{120, 100, 100, 200, 150, on_window};
  button_definition_data a{}, b{};
  void SetUp() override {
    game_globals.client = nullptr;
    screen_size = ivector2d{1920, 1080};
    num_views = 1;
    mouse_scale = vector2d{1.0f, 1.0f};
    ui_core_init();
    for (int &c : clicks) c = 0;
    window_clicks = 0;
    // Positions are relative to the window: a covers 110..130 x 110..120 on the screen and b
    // 140..160 x 110..120.
    a = button(0, 10, 10, 20, 10);
    b = button(1, 40, 10, 20, 10);
  }
  // Every button starts in window 120; a test that wants another window must change window_id
  // before adding it.
  static button_definition_data button(int32_t id, int32_t x, int32_t y, int32_t w, int32_t h) {
    button_definition_data d{};
    d.window_id = 120;
    d.popup_string_id = -1;
    d.button_id = id;
    d.x = x, d.y = y, d.width = w, d.height = h;
    d.on_left_click = on_left;
    d.on_right_click = on_right;
    return d;
  }
  // Stores the position as well as passing it on, so code that reads cursor_positions sees the
  // same point as the move.
  void point(int32_t x, int32_t y) {
    cursor_positions[0] = ivector2d{x, y};
    ui_core_mousemove(x, y);
  }
};

TEST_F(UiCore, WindowAndButtonEdgesCountAsInside) {
  ui_core_window_add(&win);
  ui_core_button_add(&a);
  // Expected values are slot indices, with -1 for no hit. At x 200 the window is still hit and at
  // 201 it isn't; at x 131 button a is missed but its window is not.
  struct {
    int32_t x, y, window, button;
  } cases[] = {{100, 100, 0, -1}, {200, 150, 0, -1}, {201, 150, -1, -1}, {200, 151, -1, -1},
               {110, 110, 0, 0},  {130, 120, 0, 0},  {131, 120, 0, -1},  {130, 121, 0, -1}};
  for (const auto &c : cases) {
    point(c.x, c.y);
    EXPECT_EQ(ui_core[0].mouse_over_window, c.window) << c.x << "," << c.y;
    EXPECT_EQ(ui_core[0].mouse_over_element, c.button) << c.x << "," << c.y;
  }
}

TEST_F(UiCore, TheNewestWindowAndTheNewestButtonWinWhereTheyOverlap) {
  ui_core_window_add(&win);
  // Overlaps the first window over 150..200 x 120..150, so the point (160, 130) lies in both.
  window_definition_data top{121, 150, 120, 300, 300, nullptr};
  ui_core_window_add(&top);
  point(160, 130);
  EXPECT_EQ(ui_core[0].mouse_over_window, 1);
  b.x = a.x;  // same box, added later
  ui_core_button_add(&a);
  ui_core_button_add(&b);
  point(115, 112);
  // mouse_over_element is an index into ui_elements, so the button is reached through its slot.
  EXPECT_EQ(ui_core[0].ui_elements[ui_core[0].mouse_over_element].button, &b);
}

TEST_F(UiCore, AClickIsAPressAndAReleaseOnTheSameButton) {
  ui_core_window_add(&win);
  ui_core_button_add(&a);
  ui_core_button_add(&b);
  point(115, 112);
  // The states seen in these tests are 0 for not hovered, 1 for hovered, 2 for held down and 3 for
  // disabled.
  EXPECT_EQ(ui_core_get_button_state(&a), 1);
  EXPECT_TRUE(ui_core_lbutton(true, 0));
  EXPECT_EQ(ui_core_get_button_state(&a), 2);
  EXPECT_TRUE(ui_core_lbutton(false, ui_key_flag_shift));
  EXPECT_EQ(clicks[0], 1);
  EXPECT_TRUE(last_shift);
  // The pressed bit stays while the pointer stays: a second release fires again.
  EXPECT_TRUE(ui_core_lbutton(false, 0));
  EXPECT_EQ(clicks[0], 2);

  // Press on a, move onto b, release: a's bits are cleared, nothing fires, the release is not taken.
  EXPECT_TRUE(ui_core_lbutton(true, 0));
  point(145, 112);
  EXPECT_EQ(a.button_flags & button_flag_left_down, 0u);
  EXPECT_EQ(ui_core_get_button_state(&a), 0);
  EXPECT_FALSE(ui_core_lbutton(false, 0));
  EXPECT_EQ(clicks[0], 2);
  EXPECT_EQ(clicks[1], 0);
}

TEST_F(UiCore, PressOnOneWindowAndReleaseOnAnotherFiresNothing) {
  ui_core_window_add(&win);
  ui_core_button_add(&a);
  window_definition_data other{130, 400, 400, 500, 500, nullptr};
  ui_core_window_add(&other);
  // Same offsets as a, but in the window at (400, 400) it covers 410..430 x 410..420, so the
  // release at (415, 412) is on it.
  button_definition_data c = button(2, 10, 10, 20, 10);
  c.window_id = 130;
  ui_core_button_add(&c);
  point(115, 112);
  EXPECT_TRUE(ui_core_lbutton(true, 0));
  point(415, 412);
  EXPECT_EQ(a.button_flags & button_flag_left_down, 0u);
  EXPECT_FALSE(ui_core_lbutton(false, 0));
  EXPECT_EQ(clicks[0] + clicks[2], 0);
}

TEST_F(UiCore, ADisabledButtonHoversButReportsThreeTakesNoClickAndSetsNoPopup) {
  ui_core_window_add(&win);
  a.popup_string_id = 77;
  ui_core_button_add(&a);
  ui_core_button_disable(&a);
  // A known value goes in first, so that the check after the move shows the disabled button left
  // it alone.
  selection[0].hover_id = -1;
  selection[0].hover_kind = 0;
  point(115, 112);
  EXPECT_EQ(ui_core[0].ui_elements[ui_core[0].mouse_over_element].element_state, 1);
  EXPECT_EQ(ui_core_get_button_state(&a), 3);
  EXPECT_EQ(selection[0].hover_id, -1);
  EXPECT_TRUE(ui_core_lbutton(true, 0));  // taken as a press on the window
  EXPECT_FALSE(ui_core_lbutton(false, 0));
  EXPECT_EQ(clicks[0], 0);
  ui_core_button_enable(&a);
  // One pixel further is still on the button, but gives the core a new move to handle, which sets
  // the popup's string as the hover id.
  point(116, 112);
  EXPECT_EQ(selection[0].hover_id, 77);
  EXPECT_EQ(selection[0].hover_kind, 2);
}

TEST_F(UiCore, WindowPressesPassThroughOnlyForTheLeftButton) {
  ui_core_window_add(&win);
  // Inside the window with no button there, so the press goes to the window's own callback; the
  // release is not taken.
  point(180, 140);
  EXPECT_TRUE(ui_core_lbutton(true, 0));
  EXPECT_EQ(window_clicks, 1);
  EXPECT_FALSE(ui_core_lbutton(false, 0));
  ui_core_window_passthrough(120);
  EXPECT_FALSE(ui_core_lbutton(true, 0));
  EXPECT_TRUE(ui_core_rbutton(true, 0));
  EXPECT_EQ(window_clicks, 1);
  // Outside the window, neither button's press is taken.
  point(50, 50);
  EXPECT_FALSE(ui_core_lbutton(true, 0));
  EXPECT_FALSE(ui_core_rbutton(true, 0));
}

TEST_F(UiCore, RefusalsReportAndChangeNothing) {
  ui_core_window_add(&win);
  std::string log = logged_asserts([&] { ui_core_window_add(&win); });
  EXPECT_NE(log.find("ui_core[ client_id ].ui_windows[i].window_id != new_id"), std::string::npos);
  EXPECT_EQ(ui_num_open_windows(), 1);
  window_definition_data more[16];
  // Ids 200 to 214 join window 120 to make 16, the limit; the next window is refused.
  for (int i = 0; i < 15; i++) {
    more[i] = window_definition_data{200 + i, 0, 0, 1, 1, nullptr};
    ui_core_window_add(&more[i]);
  }
  EXPECT_EQ(ui_num_open_windows(), 16);
  more[15] = window_definition_data{300, 0, 0, 1, 1, nullptr};
  log = logged_asserts([&] { ui_core_window_add(&more[15]); });
  EXPECT_NE(log.find("count < max_windows"), std::string::npos);
  EXPECT_EQ(ui_num_open_windows(), 16);

  button_definition_data low = button(3, 0, 0, 1, 1);
  low.window_id = 99;
  log = logged_asserts([&] { ui_core_button_add(&low); });
  EXPECT_NE(log.find("button->window_id >= mm_window_id"), std::string::npos);
  // 555 passes the lower limit on window ids that 99 failed, but no open window has it, so the
  // second check refuses it.
  low.window_id = 555;
  log = logged_asserts([&] { ui_core_button_add(&low); });
  EXPECT_NE(log.find("win != invalid_id"), std::string::npos);
  for (const ui_element_data &e : ui_core[0].ui_elements) EXPECT_FALSE(e.used);

  ui_core_window_remove(200);
  EXPECT_EQ(ui_num_open_windows(), 15);
  // The first removal closed window 200, so the same id is no longer found and is reported.
  log = logged_asserts([&] { ui_core_window_remove(200); });
  EXPECT_NE(log.find("found"), std::string::npos);
}

TEST_F(UiCore, RemovingAWindowFreesItsElementsAndAButtonLeavesItsWindow) {
  ui_core_window_add(&win);
  ui_core_button_add(&a);
  ui_core_button_add(&b);
  label_definition_data label{-1, 5, 0, 0, 5, 5, nullptr};
  ui_core_label_add(120, &label);
  ui_core_button_remove(&a);
  int used = 0;
  for (const ui_element_data &e : ui_core[0].ui_elements) used += e.used;
  // Button b and the label are left.
  EXPECT_EQ(used, 2);
  ui_core_label_remove(120, &label);
  // With the label gone too, b is the one element still in use, and it goes with its window.
  ui_core_window_remove(120);
  used = 0;
  for (const ui_element_data &e : ui_core[0].ui_elements) used += e.used;
  EXPECT_EQ(used, 0);
  EXPECT_EQ(ui_core[0].first_window, -1);
}

TEST_F(UiCore, OperateNeedsARightClickActionAndControllerFocusFollowsNeighbours) {
  ui_core_window_add(&win);
  a.on_operate = on_operate;
  a.on_right_click = nullptr;
  a.neighbour_right = &b;
  ui_core_button_add(&a);
  ui_core_button_add(&b);
  point(115, 112);
  // An operate callback alone isn't enough: without a right-click action the call is refused.
  EXPECT_FALSE(ui_core_operate());
  a.on_right_click = on_right;
  EXPECT_TRUE(ui_core_operate());

  // No left neighbour: the same button, the cursor stays.
  EXPECT_EQ(ui_core_button_controller_left(&a), &a);
  EXPECT_EQ(cursor_positions[0].x, 115);
  // Right: b's centre (window 100 + 40 + 20 / 2, 100 + 10 + 10 / 2), hovered after the refresh.
  EXPECT_EQ(ui_core_button_controller_right(&a), &b);
  EXPECT_EQ(cursor_positions[0].x, 150);
  EXPECT_EQ(cursor_positions[0].y, 115);
  EXPECT_EQ(ui_core_get_mouse_over_button(), &b);
  b.anchor_flags = 1;  // 4/5 of the box
  ui_core_button_set_controller_pos(&b);
  // 100 + 40 + 20 x 4/5 = 156 across, and 100 + 10 + 10 x 4/5 = 118 down.
  EXPECT_EQ(cursor_positions[0].x, 156);
  EXPECT_EQ(cursor_positions[0].y, 118);
}

TEST_F(UiCore, SnappingFindsAButtonWithinEightPixels) {
  ui_core_window_add(&win);
  ui_core_button_add(&a);  // 110..130 x 110..120, grown: 102..138 x 102..128
  // The grown box's corner still counts, and the cursor jumps to the button's centre, 110 + 20 / 2
  // and 110 + 10 / 2; one pixel further left finds nothing.
  EXPECT_TRUE(snapto_button_in_window(0, 102, 128));
  EXPECT_EQ(cursor_positions[0].x, 120);
  EXPECT_EQ(cursor_positions[0].y, 115);
  EXPECT_FALSE(snapto_button_in_window(0, 101, 128));
}

}  // namespace
