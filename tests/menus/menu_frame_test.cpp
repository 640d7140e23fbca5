// The menu frame's controller family, the news wrap and the hand-over count.
#include <SDL.h>
#include <gtest/gtest.h>

#include "core/ec_config.h"
#include "core/ec_controller.h"
#include "core/ec_overlay.h"
#include "core/ec_strings.h"
#include "game/g_save_load.h"
#include "gfx/vro_view.h"
#include "items/item_defs.h"
#include "menus/g_main_menu.h"
#include "menus/g_menu_common.h"
#include "menus/g_news.h"
#include "support/assert_log.h"
#include "ui/g_ui_core.h"
#include "ui/g_ui_font.h"
#include "units/g_game_globals.h"

namespace {

// Drives the menu handlers directly and checks what they leave behind: the focus pointer, click
// counts, hover states and numbers of text vertices. The fixture registers a small menu with the
// UI core, so a controller tap goes through a nav descriptor to the navigation callbacks and back
// into the shared focus variable. The tests after the fixture ones work on globals instead, such
// as glyph widths, news pages and the string table. They put these back or clear them before they
// end, because later tests in the same process read them too.
int clicks[4];
button_definition_data buttons[4];  // three ordinary buttons in a column, then Back
button_definition_data *focus;
button_definition_data *previous;
// Both descriptors hold the address of the same focus variable, so a move made by a handler shows
// up here at once. This one also has a slot for the button left behind; two_way_nav passes null
// there and false as its last field.
const menu_controller_nav nav = {&focus, &buttons[3], &previous, true};
const menu_controller_nav two_way_nav = {&focus, &buttons[3], nullptr, false};
window_definition_data window = {120, 0, 0, 1000, 700, nullptr};

// Button ids start at 1 and the array at 0, so Back, id 4, is counted in clicks[3].
void count_click(int32_t id, bool) { clicks[id - 1]++; }
button_definition_data *to_back(button_definition_data *b, int32_t d) { return menu_navigate_to_back(&nav, b, d); }
// The quoted text is what a failed check reports, and the test of Right without a kept button
// searches the log for it.
button_definition_data *back_to(button_definition_data *, int32_t d) {
  return menu_navigate_back_to_previous(&nav, d, "previous != NULL");
}

class MenuController : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_size = screen_size;
    saved_scale = mouse_scale;
    screen_size = ivector2d{1024, 720};
    mouse_scale = vector2d{1.0f, 1.0f};
    game_globals.client = nullptr;
    // Without this a button state set by an earlier test, such as the held d-pad, would make the
    // next press look like a repeat.
    controller_state[0] = controller_state_data{};
    ui_core_init();
    ui_core_window_add(&window);
    for (int i = 0; i < 4; i++) {
      buttons[i] = button_definition_data{};
      buttons[i].window_id = 120;
      buttons[i].button_id = i + 1;
      // The column's rows start at y = 100, 160 and 220 and are 30 high, spanning x = 400 to 600.
      // The pointer positions in the mouse test depend on these numbers.
      buttons[i].x = i == 3 ? 32 : 400;
      buttons[i].y = i == 3 ? 600 : 100 + 60 * i;
      buttons[i].width = 200;
      buttons[i].height = 30;
      buttons[i].on_left_click = count_click;
      buttons[i].on_navigate = i == 3 ? back_to : to_back;
      clicks[i] = 0;
    }
    // Two rounds link the three column buttons both ways. The outer ends keep the null neighbours
    // from the reset, and Back gets no vertical neighbour, so it is reached through on_navigate or
    // B.
    for (int i = 0; i < 2; i++) {
      buttons[i].neighbour_down = &buttons[i + 1];
      buttons[i + 1].neighbour_up = &buttons[i];
    }
    for (button_definition_data &b : buttons) ui_core_button_add(&b);
    focus = &buttons[0];
    previous = nullptr;
    // Clicks land where the cursor is, so the cursor is put on the focused button and the hover
    // state is worked out again before a test starts.
    ui_core_button_set_controller_pos(focus);
    ui_core_refresh_mouse();
  }
  void TearDown() override {
    ui_core_free();
    screen_size = saved_size;
    mouse_scale = saved_scale;
  }
  ivector2d saved_size{};
  vector2d saved_scale{};
  // A press and a release of an SDL controller button.
  void tap(const menu_controller_nav &n, int sdl_button) {
    // Both halves are sent because B acts on the release, not on the press.
    menu_nav_controller_button(&n, true, sdl_button);
    menu_nav_controller_button(&n, false, sdl_button);
  }
};

TEST_F(MenuController, BJumpsToBackThenClicksItAndANeverClicksBack) {
  tap(nav, SDL_CONTROLLER_BUTTON_A);
  EXPECT_EQ(clicks[0], 1);  // A clicks the focused button
  menu_nav_controller_button(&nav, true, SDL_CONTROLLER_BUTTON_B);
  EXPECT_EQ(focus, &buttons[0]);  // nothing on the press
  menu_nav_controller_button(&nav, false, SDL_CONTROLLER_BUTTON_B);
  EXPECT_EQ(focus, &buttons[3]);
  EXPECT_EQ(previous, &buttons[0]);
  // With the focus on Back, A leaves its count at 0; the B that follows is what raises it to 1.
  tap(nav, SDL_CONTROLLER_BUTTON_A);
  EXPECT_EQ(clicks[3], 0);
  tap(nav, SDL_CONTROLLER_BUTTON_B);
  EXPECT_EQ(clicks[3], 1);
  EXPECT_EQ(clicks[0], 1);
}

TEST_F(MenuController, LeftGoesToBackAndRightReturnsToTheButtonLeft) {
  // Starting from the second button shows that Right returns to the kept button: falling back to
  // the top of the column would give buttons[0].
  tap(nav, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  EXPECT_EQ(focus, &buttons[1]);
  tap(nav, SDL_CONTROLLER_BUTTON_DPAD_LEFT);
  EXPECT_EQ(focus, &buttons[3]);
  tap(nav, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
  EXPECT_EQ(focus, &buttons[1]);
  tap(nav, SDL_CONTROLLER_BUTTON_A);
  EXPECT_EQ(clicks[1], 1);  // the cursor followed the focus
}

TEST_F(MenuController, TwoDirectionScreensIgnoreLeftAndRight) {
  tap(two_way_nav, SDL_CONTROLLER_BUTTON_DPAD_LEFT);
  tap(two_way_nav, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
  EXPECT_EQ(focus, &buttons[0]);
  // B still reaches Back although this descriptor has no slot for remembering the button left.
  tap(two_way_nav, SDL_CONTROLLER_BUTTON_B);
  EXPECT_EQ(focus, &buttons[3]);
}

TEST_F(MenuController, AHeldDpadButtonAndAHeldStickMoveOnce) {
  controller_state[0].buttons[menu_dpad_down] = 2;  // already held
  menu_nav_controller_button(&nav, true, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  EXPECT_EQ(focus, &buttons[0]);
  // A positive Y value means down. The first push moves from button 0 to 1 and the repeated one
  // does nothing; the return to 0 below re-arms the stick, so the next push reaches button 2.
  menu_nav_controller_axis(&nav, SDL_CONTROLLER_AXIS_LEFTY, 30000);
  menu_nav_controller_axis(&nav, SDL_CONTROLLER_AXIS_LEFTY, 30000);
  EXPECT_EQ(focus, &buttons[1]);
  menu_nav_controller_axis(&nav, SDL_CONTROLLER_AXIS_LEFTY, 0);
  menu_nav_controller_axis(&nav, SDL_CONTROLLER_AXIS_LEFTY, 30000);
  EXPECT_EQ(focus, &buttons[2]);
}

TEST_F(MenuController, TheFocusStopsAtTheEndsOfTheColumn) {
  tap(nav, SDL_CONTROLLER_BUTTON_DPAD_UP);
  EXPECT_EQ(focus, &buttons[0]);
  // Four presses visit 1, 2, 2, 2: the third button has no lower neighbour, and Down does not
  // carry on to Back.
  for (int i = 0; i < 4; i++) tap(nav, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  EXPECT_EQ(focus, &buttons[2]);
}

TEST_F(MenuController, TheMouseHoversAndClicksUnlessTheControllerDrivesTheMenu) {
  // x = 450 lies within 400 to 600 and y = 230 within 220 to 250.
  appmode_menu_mousemove(450, 230, 0);  // over the third button
  EXPECT_EQ(ui_core_get_button_state(&buttons[2]), 1);
  EXPECT_EQ(ui_core_get_button_state(&buttons[0]), 0);
  appmode_menu_lbutton(true, 0);
  appmode_menu_lbutton(false, 0);
  EXPECT_EQ(clicks[2], 1);
  // With the controller active the pointer neither moves the cursor nor the hover.
  SDL_GameController *saved_pad = main_gamepad;
  const bool saved_connected = controller_is_connected;
  const bool saved_gamepad = config.gamepad;
  main_gamepad = reinterpret_cast<SDL_GameController *>(&clicks);  // only tested for null here
  controller_is_connected = true;
  config.gamepad = true;
  appmode_menu_mousemove(450, 110, 0);
  // The hover is sampled while the made-up pad pointer is in place and checked after the globals
  // are restored, so nothing else runs with that pointer. The pointer at y = 110 is over the first
  // button, which would take the hover if the mouse were heeded.
  const bool hover_kept = ui_core_get_button_state(&buttons[2]) == 1 && ui_core_get_button_state(&buttons[0]) == 0;
  main_gamepad = saved_pad;
  controller_is_connected = saved_connected;
  config.gamepad = saved_gamepad;
  EXPECT_TRUE(hover_kept);
}

TEST_F(MenuController, RightFromBackWithoutAKeptButtonAsserts) {
  // Setting the focus by hand skips the step that stores the button left, so previous is still
  // null from SetUp.
  focus = &buttons[3];
  std::string log = logged_asserts([&] { tap(nav, SDL_CONTROLLER_BUTTON_DPAD_RIGHT); });
  EXPECT_NE(log.find("previous != NULL"), std::string::npos) << log;
  EXPECT_EQ(focus, &buttons[3]);
}

TEST(MenuFrame, F1TogglesTheOverlayAndOtherKeysDoNothing) {
  // The overlay flag is global and may start either way, so the checks compare with its first
  // value; two F1 presses bring it back.
  const bool before = debug_overlay;
  appmode_menu_keydown(menu_key_f1);
  EXPECT_NE(debug_overlay, before);
  appmode_menu_keydown(0x4000003Eu);  // F5
  appmode_menu_keydown('a');
  EXPECT_NE(debug_overlay, before);
  appmode_menu_keydown(menu_key_f1);
  EXPECT_EQ(debug_overlay, before);
}

TEST(MenuFrame, TheHandOverAdvancesTheChoosingPlayer) {
  game_globals.menu_total_players = 2;
  game_globals.menu_player_count = 1;
  update_next_player_count();
  EXPECT_EQ(game_globals.menu_player_count, 2);
  // The count is now 2 of 2, so the condition 2 < 2 fails and is logged.
  std::string log = logged_asserts([] { update_next_player_count(); });  // past the last player
  EXPECT_NE(log.find("menu_player_count < game_globals.menu_total_players"), std::string::npos) << log;
  game_globals.menu_total_players = game_globals.menu_player_count = 1;
}

// ---- news wrap -------------------------------------------------------------------------------

struct wrap_case {
  const char *name;
  const char *line;
  // Measured in the unit of the glyph widths times the scale: with 10 per character and scale 1, a
  // limit of 100 holds ten characters.
  float limit;
  std::vector<std::pair<int, int>> pieces;  // start, length
};

TEST(NewsWrap, LinesBreakBetweenWordsAndAWordWiderThanThePageIsCut) {
  float saved[num_font_codes];
  memcpy(saved, font_char_widths, sizeof saved);
  for (int c = 0; c < num_font_codes; c++) font_char_widths[c] = c >= 32 ? 10.0f : 0.0f;
  const std::string thirty(30, 'x');
  // In the third case "aaaa bbbb" takes 90 and adding " cccc" would make 140, so the piece ends at
  // 9. The next piece keeps its leading blank and " cccc dddd" fills exactly 100. In the fifth
  // case the piece after "ab" is the blank and nine letters, cut at the limit.
  const wrap_case cases[] = {
      {"fits whole", "hello world", 110.0f, {{0, 11}}},
      {"fits whole without spaces", "abcdefghijkl", 118.0f, {{0, 12}}},
      {"breaks between words, blanks start the next", "aaaa bbbb cccc dddd", 100.0f, {{0, 9}, {9, 10}}},
      {"a word wider than the page is cut", thirty.c_str(), 100.0f, {{0, 10}, {10, 10}, {20, 10}}},
      {"a cut word follows the words before",
       "ab xxxxxxxxxxxxxxxxxxxxxxxxxx",
       100.0f,
       {{0, 2}, {2, 10}, {12, 10}, {22, 7}}},
      {"a page narrower than one character still ends",
       "abc def",
       5.0f,
       {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}}},
      {"an empty line", "", 100.0f, {}},
  };
  for (const wrap_case &c : cases) {
    news_line_piece pieces[64];
    int n =
        news_wrap_line(reinterpret_cast<const uint8_t *>(c.line), (int32_t)strlen(c.line), 1.0f, c.limit, pieces, 64);
    std::vector<std::pair<int, int>> got;
    for (int i = 0; i < n; i++) got.emplace_back(pieces[i].start, pieces[i].length);
    EXPECT_EQ(got, c.pieces) << c.name;
  }
  memcpy(font_char_widths, saved, sizeof saved);
}

TEST(News, APageWithoutLineEndsOrWithAnEndlessWordIsDrawnAndAMissingPageIsNot) {
  float saved[num_font_codes];
  memcpy(saved, font_char_widths, sizeof saved);
  for (int c = 0; c < num_font_codes; c++) font_char_widths[c] = c >= 32 ? 10.0f : 0.0f;
  const ivector2d saved_size = screen_size;
  // At 10 per letter the long word is 15000 wide before scaling, far beyond this width, so it has
  // to be cut many times.
  screen_size = ivector2d{400, 600};
  // A heading, an empty line, then one word of 1500 letters and no line end: the exact-size
  // buffer lets the sanitizer see any read past the page.
  std::string text = "News\r\n\r\n" + std::string(1500, 'w');
  std::vector<uint8_t> page(text.begin(), text.end());
  num_news_pages = max_news_pages;
  news_data[0] = page.data();
  news_data_size[0] = (uint32_t)page.size();
  news_page = 0;
  ui_font_reset();
  news_draw_page();
  EXPECT_GT(num_font_vertices, 0);
  // The size stays non-zero here, so the null pointer alone has to stop the drawing. The vertex
  // count is reset first, or the glyphs of the page above would still be counted.
  news_data[0] = nullptr;
  ui_font_reset();
  news_draw_page();
  EXPECT_EQ(num_font_vertices, 0);
  news_data_size[0] = 0;
  num_news_pages = 0;
  screen_size = saved_size;
  memcpy(font_char_widths, saved, sizeof saved);
}

TEST(News, NextAndBackNeverStepOntoAMissingPage) {
  uint8_t page[4] = {'a', '\r', '\n', 'b'};
  num_news_pages = max_news_pages;
  for (int i = 0; i < max_news_pages; i++) news_data[i] = nullptr;
  news_data[0] = news_data[1] = page;  // pages 2..4 failed to load
  news_page = 0;
  // The first step goes from page 0 to 1; the next two find a null page 2 and stay.
  news_do_next();
  news_do_next();
  news_do_next();
  EXPECT_EQ(news_page, 1);
  // The page lives on this test's stack, so the global pointers must not outlast it.
  news_data[0] = news_data[1] = nullptr;
  num_news_pages = 0;
  news_page = 0;
}

}  // namespace

namespace {

// The main menu's notices take their words from the string table: with short rows each notice
// draws only its row's glyphs and the slot number (a blank only advances).
TEST(MainMenuNotice, TheNoticesAreWordedByTheStringTable) {
  // The notices read rows 4316 to 4320, so the table has to be longer than that.
  std::vector<string_definition_data> rows(4400);
  const char *words[5] = {"A ", " B", "C", "D ", " E"};
  for (int i = 0; i < 5; i++) safestring_create_from_char(&rows[4316 + i].string, words[i]);
  string_definition_data *const saved_rows = string_definitions;
  const int32_t saved_count = num_string_definitions;
  string_definitions = rows.data();
  num_string_definitions = (int32_t)rows.size();
  float saved_widths[num_font_codes];
  memcpy(saved_widths, font_char_widths, sizeof saved_widths);
  for (int c = 0; c < num_font_codes; c++) font_char_widths[c] = c >= 32 ? 10.0f : 0.0f;
  // Slots are shown counting from 1. Failed slot 1 draws A, 2 and B, three glyphs; a set-aside
  // file adds C, and failed save slot 2 adds D, 3 and E. With the three together that is 7 glyphs,
  // or 42 vertices at six per glyph.
  struct notice_case {
    int32_t failed_slot;
    bool set_aside, failed_save;
    int32_t glyphs;  // "A 2 B", "C", "D 3 E"
  } cases[] = {
      {1, false, false, 3}, {-1, true, false, 1}, {-1, false, true, 3}, {1, true, true, 7}, {-1, false, false, 0}};
  for (const notice_case &c : cases) {
    mm_load_failed_slot = c.failed_slot;
    account_file_set_aside = c.set_aside;
    save_failed = c.failed_save;
    save_failed_slot = 2;
    ui_font_reset();
    main_menu_draw_load_notice();
    EXPECT_EQ(num_font_vertices, 6 * c.glyphs) << c.failed_slot << " " << c.set_aside << " " << c.failed_save;
  }
  // -1 means that no slot failed to load, since slot 0 is a valid slot.
  mm_load_failed_slot = -1;
  account_file_set_aside = save_failed = false;
  save_failed_slot = 0;
  ui_font_reset();
  memcpy(font_char_widths, saved_widths, sizeof saved_widths);
  // The rows vector is destroyed when the test ends, so the global pointer has to leave it before
  // then.
  string_definitions = saved_rows;
  num_string_definitions = saved_count;
}

}  // namespace
