// Character creation's rules: race, class and look stepping, the random look, the name, the game
// style order, the town toggle and where each page's OK leads.
#include "char_menus_support.h"
#include "core/ec_config.h"
#include "core/ec_random.h"
#include "core/gdi_main.h"
#include "menus/g_character_create.h"
#include "menus/menus_local.h"
#include "ui/g_ui_core.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"

namespace {

// Drives the character creation pages by calling their click, key and typing handlers directly,
// then reads the globals these change. Control runs from race and class through look to name, then
// to the style page for the first player or straight to the intro for the second. The fixture puts
// each test on the first page with one player and no shared town. Tests that bring in a second
// player raise the player counts and set the mode and page back themselves before walking the
// pages again.
struct char_create : char_menus_test {
  void SetUp() override {
    char_menus_test::SetUp();
    current_app_mode = appmode_char_create;
    game_globals.menu_player_count = game_globals.menu_total_players = 1;
    game_globals.uses_shared_town = false;
    ui_core_init();
    cc_add_window_and_back();
    char_create_state.cc_page = cc_page_race_class;
    cc_add_race_class_buttons();
    cc_looks[0] = player_look_data{};
    player_classes[0] = 0;
  }
  // Goes through both pages' own OK handlers instead of setting cc_page, so whatever they do on
  // leaving a page happens as well. The caller has to be on the race and class page.
  void go_to_name_page() {
    cc_do_race_class_okay(ccbtn_race_class_ok_id, false);
    cc_do_look_okay(ccbtn_look_ok_id, false);
  }
  // Reads the first player's name only, and narrows each character to char, which is enough for
  // the plain letters typed here.
  std::string name() const {
    std::string out;
    for (int32_t i = 0; i < player_names[0].length; i++) out += (char)player_names[0].text[i];
    return out;
  }
};

// Left (+1) and right (-1) clicks on a race or class button from a start value.
struct step_case {
  // Only the sign of delta counts: it picks the left or right handler, and clicks says how often
  // that handler is called.
  int32_t id, start, clicks, delta, expected;
};

TEST_F(char_create, race_and_class_buttons_wrap_both_ways) {
  // The last row goes all the way round: seven left clicks from class 7 pass 0, 1, 2, 3, 4 and 5
  // and stop at 6. Race has two values, so either direction from 1 gives 0.
  const step_case cases[] = {
      {ccbtn_race_id, 0, 1, -1, 1},  {ccbtn_race_id, 1, 1, -1, 0},  {ccbtn_race_id, 1, 1, +1, 0},
      {ccbtn_class_id, 7, 1, +1, 0}, {ccbtn_class_id, 0, 1, -1, 7}, {ccbtn_class_id, 7, 7, +1, 6},
  };
  for (const step_case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.id << " from " << c.start << " x" << c.clicks);
    // A reference to the live global, so the start value is what the handler sees and its result
    // can be read back.
    int32_t &value = c.id == ccbtn_race_id ? cc_looks[0].race : player_classes[0];
    value = c.start;
    for (int32_t i = 0; i < c.clicks; i++) (c.delta > 0 ? cc_do_race_class_lmb : cc_do_race_class_rmb)(c.id, false);
    EXPECT_EQ(value, c.expected);
  }
}

TEST_F(char_create, a_race_change_draws_a_new_look_and_a_class_change_does_not) {
  // These three start away from the values expected after a redraw, so that a field left alone can
  // be told from one that was reset.
  cc_looks[0].overlay_choice = 1;
  cc_looks[0].chest_look = 5;
  cc_looks[0].back_look = 9;
  // The counter is compared by difference, so random draws made during setup do not matter.
  const int before = KVT_native_rand_calls();
  cc_do_race_class_lmb(ccbtn_class_id, false);
  EXPECT_EQ(KVT_native_rand_calls(), before);
  cc_do_race_class_lmb(ccbtn_race_id, false);
  EXPECT_EQ(KVT_native_rand_calls() - before, 5);  // skin, hair colour, sex, head, hair style
  EXPECT_EQ(cc_looks[0].race, 1);
  EXPECT_EQ(cc_looks[0].overlay_choice, -1);
  EXPECT_EQ(cc_looks[0].chest_look, 0);
  EXPECT_EQ(cc_looks[0].back_look, 9);  // the back look is kept
  EXPECT_LT(cc_looks[0].skin_color, test_skins);
  EXPECT_LT(cc_looks[0].head_choice, test_heads);
}

// A look button clicked from a start value: the value reached.
struct look_case {
  const char *what;
  int32_t button;  // 0 hair style .. 5 sex
  int32_t start, delta, expected;
};

TEST_F(char_create, look_buttons_wrap_at_their_counts_and_the_overlay_passes_through_none) {
  cc_do_race_class_okay(ccbtn_race_class_ok_id, false);
  // The overlay has one more stop than its count, since -1 stands for none: going forward from the
  // last gives -1, and going back from -1 gives the last. The other looks wrap straight between 0
  // and their last value.
  const look_case cases[] = {
      {"hair at the last", 0, test_hair_styles - 1, +1, 0},
      {"hair at 0 backwards", 0, 0, -1, test_hair_styles - 1},
      {"hair colour", 1, test_hair_colours - 1, +1, 0},
      {"head backwards", 2, 0, -1, test_heads - 1},
      {"skin", 3, 2, +1, 3},
      {"overlay from none", 4, -1, +1, 0},
      {"overlay at the last", 4, test_overlays - 1, +1, -1},
      {"overlay from none backwards", 4, -1, -1, test_overlays - 1},
      {"overlay 0 backwards", 4, 0, -1, -1},
      {"sex", 5, 0, +1, 1},
      {"sex back", 5, 1, +1, 0},
      {"sex backwards", 5, 0, -1, 1},
  };
  for (const look_case &c : cases) {
    SCOPED_TRACE(c.what);
    player_look_data &look = cc_looks[0];
    // The order must match the button numbers, because c.button picks both the field here and the
    // offset from ccbtn_look_start_id below.
    int32_t *fields[] = {&look.hair_choice, &look.hair_color,     &look.head_choice,
                         &look.skin_color,  &look.overlay_choice, &look.sex};
    *fields[c.button] = c.start;
    (c.delta > 0 ? cc_do_change_lmb : cc_do_change_rmb)(ccbtn_look_start_id + c.button, false);
    EXPECT_EQ(*fields[c.button], c.expected);
  }
}

// Letters typed or clicked from an empty name: the name made.
struct name_case {
  const char *what;
  bool buttons;
  bool case_key_first;
  int32_t letters;
  const char *expected;
};

TEST_F(char_create, names_typed_and_clicked) {
  // Letter buttons begin with a capital and then turn to lower case, hence "Abc"; pressing the
  // case key first gives "abc". Keyboard letters are kept as typed.
  const name_case cases[] = {
      {"keyboard", false, false, 3, "abc"},
      {"letter buttons", true, false, 3, "Abc"},
      {"case key first", true, true, 3, "abc"},
      {"seventeen letters", false, false, 17, "abcdefghijklmnopq"},
  };
  go_to_name_page();
  for (const name_case &c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one name, so each begins by emptying it and going back to capitals.
    safestring_truncate(&player_names[0], 0);
    char_create_state.cc_lower_case = false;
    if (c.case_key_first) cc_do_name_letter_add(ccbtn_name_letter_id_start, false);
    for (int32_t i = 0; i < c.letters; i++) {
      if (c.buttons)
        cc_do_name_letter_add(ccbtn_name_letter_id_start + 1 + i, false);
      else
        appmode_char_create_character('a' + i);
    }
    // Cutting the expected text at max_character_name lets the seventeen-letter case show that
    // letters past the limit are dropped.
    EXPECT_EQ(name(), std::string(c.expected).substr(0, max_character_name));
  }
  // The name is full at 16 letters here, so the digit adds nothing and the backspace (8) leaves
  // 15.
  appmode_char_create_character('1');
  appmode_char_create_keydown(8);
  EXPECT_EQ(name().size(), 15u);
}

TEST_F(char_create, the_delete_key_on_the_only_letter_brings_the_capital_back) {
  go_to_name_page();
  cc_do_name_letter_add(ccbtn_name_letter_id_start + 1, false);  // "A", then lower case
  EXPECT_TRUE(char_create_state.cc_lower_case);
  // The last button in the letter row is the delete key.
  cc_do_name_letter_add(ccbtn_name_letter_id_start + num_name_letter_buttons - 1, false);
  EXPECT_EQ(name(), "");
  EXPECT_FALSE(char_create_state.cc_lower_case);
  cc_do_name_letter_add(ccbtn_name_letter_id_start + 2, false);
  EXPECT_EQ(name(), "B");
}

TEST_F(char_create, an_empty_name_is_refused_by_ok_and_enter) {
  go_to_name_page();
  EXPECT_EQ(name(), "");  // "No Name Yet" never reaches the name page
  for (bool enter : {false, true}) {
    // Cleared on each pass, so that the Enter pass cannot succeed on the value the OK button left.
    char_create_state.cc_name_warning_timer = 0;
    if (enter)
      appmode_char_create_keydown(13);
    else
      cc_do_name_okay(ccbtn_name_ok_id, false);
    EXPECT_EQ(char_create_state.cc_name_warning_timer, cc_name_warning_ticks);
    EXPECT_EQ(char_create_state.cc_page, cc_page_name);
  }
}

TEST_F(char_create, the_style_button_offers_0_2_3_4_1_and_the_town_toggle_flips) {
  go_to_name_page();
  // One letter is needed, as OK refuses an empty name and the style page would not open.
  appmode_char_create_character('Z');
  cc_do_name_okay(ccbtn_name_ok_id, false);
  ASSERT_EQ(char_create_state.cc_page, cc_page_style);
  // The index is a place in the offered order and not the style itself: one step from index 0
  // gives style 2. Five steps come back to 0, where the backward list starts.
  char_create_state.cc_style_index = 0;
  const int32_t forward[] = {2, 3, 4, 1, 0};
  for (int32_t style : forward) {
    cc_do_style_lmb(ccbtn_style_id, false);
    EXPECT_EQ(config.default_style, style);
  }
  const int32_t backward[] = {1, 4, 3, 2, 0};
  for (int32_t style : backward) {
    cc_do_style_rmb(ccbtn_style_id, false);
    EXPECT_EQ(config.default_style, style);
  }
  // Back from the style page keeps the name; forward from the look page empties it.
  appmode_char_create_keydown(27);
  EXPECT_EQ(char_create_state.cc_page, cc_page_name);
  EXPECT_EQ(name(), "Z");
  // Two flips have to end at the false that SetUp put there.
  cc_do_town_toggle(ccbtn_town_id, false);
  cc_do_town_toggle(ccbtn_town_id, false);
  EXPECT_FALSE(game_globals.uses_shared_town);
}

TEST_F(char_create, one_player_ends_in_the_intro_and_two_players_hand_over_then_start) {
  go_to_name_page();
  appmode_char_create_character('Z');
  // The first Enter (13) accepts the name and opens the style page; the second accepts the style.
  appmode_char_create_keydown(13);
  appmode_char_create_keydown(13);  // style page, no town file: the intro
  EXPECT_EQ(current_app_mode, appmode_intro);
  EXPECT_EQ(client[0].account_town, -1);

  // Two players are now expected while menu_player_count is still 1, so finishing the first one
  // leads to the handover and not to the intro.
  game_globals.menu_total_players = 2;
  current_app_mode = appmode_char_create;
  char_create_state.cc_page = cc_page_race_class;
  go_to_name_page();
  appmode_char_create_character('Y');
  cc_do_name_okay(ccbtn_name_ok_id, false);
  cc_do_style_okay(ccbtn_style_ok_id, false);
  EXPECT_EQ(current_app_mode, appmode_handover);

  // Stands in for the handover screen: the count goes up to 2 and the mode and page are set back,
  // so the handlers now work on the second player.
  game_globals.menu_player_count = 2;
  current_app_mode = appmode_char_create;
  char_create_state.cc_page = cc_page_race_class;
  go_to_name_page();
  EXPECT_EQ(cc_buttons.name_ok.text_string_id, 36);
  appmode_char_create_character('X');
  cc_do_name_okay(ccbtn_name_ok_id, false);
  EXPECT_EQ(current_app_mode, appmode_intro);  // no style or town page for the second player
  // The second player's letter goes into slot 1, which name() does not read, so the length is
  // checked directly.
  EXPECT_EQ(player_names[1].length, 1);
}

// The second local player joins the first player's world: its client is marked as having no world
// of its own, so the character file it is saved to asks for a new world when chosen alone later.
TEST_F(char_create, only_a_later_local_players_name_leaves_its_character_without_a_world) {
  game_globals.menu_total_players = 2;
  go_to_name_page();
  appmode_char_create_character('Y');
  cc_do_name_okay(ccbtn_name_ok_id, false);
  cc_do_style_okay(ccbtn_style_ok_id, false);
  ASSERT_EQ(current_app_mode, appmode_handover);
  EXPECT_FALSE(client[0].new_world);

  game_globals.menu_player_count = 2;
  current_app_mode = appmode_char_create;
  char_create_state.cc_page = cc_page_race_class;
  go_to_name_page();
  appmode_char_create_character('X');
  appmode_char_create_keydown(13);
  ASSERT_EQ(current_app_mode, appmode_intro);
  EXPECT_TRUE(client[1].new_world);
  EXPECT_EQ(client[1].account_town, -1);
  // Checked again after the second player is done, because that pass must mark client 1 alone.
  EXPECT_FALSE(client[0].new_world);
}

TEST_F(char_create, escape_on_the_first_page_returns_to_selection_after_the_frame) {
  appmode_char_create_keydown(27);
  // Escape (27) only requests the change: the new mode waits in next_app_mode, and the current one
  // stays because no frame runs in this test.
  EXPECT_EQ(next_app_mode, appmode_char_select);
  EXPECT_EQ(current_app_mode, appmode_char_create);
}

}  // namespace
