// Character slots from the save folder: used, empty, truncated and garbage files side by side, and
// what choosing each of them does.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "char_menus_support.h"
#include "core/ec_cursor.h"
#include "core/ec_random.h"
#include "core/gdi_main.h"
#include "game/g_save_load.h"
#include "gfx/vro_view.h"
#include "menus/g_char_select.h"
#include "menus/g_char_slot.h"
#include "ui/g_ui.h"
#include "ui/g_ui_bars.h"
#include "ui/g_ui_core.h"
#include "units/g_game_globals.h"

namespace {

using char_slots = char_menus_test;

TEST_F(char_slots, without_save_files_every_slot_is_empty_and_twenty_numbers_are_drawn) {
  const int before = KVT_native_rand_calls();
  char_slots_load();
  EXPECT_EQ(KVT_native_rand_calls() - before, 20);
  for (const character_slot_data &r : character_slots) {
    EXPECT_FALSE(r.active);
    EXPECT_FALSE(r.damaged);
    EXPECT_TRUE(r.selectable);
    EXPECT_GE(r.anim_frame_index, 0);
    EXPECT_LT(r.anim_frame_index, 4);
    EXPECT_GE(r.anim_timer, 0);
    EXPECT_LT(r.anim_timer, 15);
  }
}

TEST_F(char_slots, idle_frames_follow_8_9_10_11_with_fifteen_ticks_each) {
  character_slots[2].anim_frame_index = 3;
  character_slots[2].anim_timer = 1;
  std::vector<int32_t> frames;
  for (int tick = 0; tick < 61; tick++) {
    char_slot_animate_character(2);
    if (frames.empty() || frames.back() != character_slots[2].anim_frame_index)
      frames.push_back(character_slots[2].anim_frame_index);
  }
  EXPECT_EQ(frames, (std::vector<int32_t>{0, 1, 2, 3, 0}));
  EXPECT_EQ(character_slots[2].anim_timer, 15);  // the fifth frame has just begun
}

// Slot index: what lies in its file, and how the slot shows.
struct slot_case {
  int32_t slot;
  const char *file;
  bool active, damaged;
};

TEST_F(char_slots, damaged_files_show_unusable_while_the_other_slots_read) {
  write_slot_file(0, header_bytes(make_header("Ada", 7, 3, 0, true)));
  const std::vector<uint8_t> whole = header_bytes(make_header("Bo", 2, 1, 1, true));
  write_slot_file(1, std::vector<uint8_t>(whole.begin(), whole.begin() + 100));  // truncated in the header
  write_slot_file(2, std::vector<uint8_t>(2000, 0x5A));                          // garbage: no magic
  write_slot_file(3, {});                                                        // empty file
  save_header long_name = make_header("", 30, 5, 2, false);
  memset(long_name.name, 'x', sizeof long_name.name - 1);  // the longest name the reader keeps
  write_slot_file(4, header_bytes(long_name));
  // The magic is right but the loader refuses the header: a newer build's data version, a
  // negative unit count. Such a slot is damaged, never empty (creating there keeps its files).
  save_header newer = make_header("Newer", 3, 1, 0, true);
  newer.data_version = 10;
  write_slot_file(6, header_bytes(newer));
  save_header negative = make_header("Neg", 3, 1, 0, true);
  negative.num_units = -1;
  write_slot_file(7, header_bytes(negative));
  write_slot_file(9, header_bytes(make_header("Tenth", 1, 0, 4, true), 0));  // exactly a header
  char_slots_load();

  const slot_case cases[] = {
      {0, "valid", true, false},       {1, "truncated", false, true},      {2, "garbage", false, true},
      {3, "empty file", false, true},  {4, "long name", true, false},      {5, "missing", false, false},
      {6, "newer build", false, true}, {7, "negative count", false, true}, {9, "slot ten", true, false},
  };
  for (const slot_case &c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(character_slots[c.slot].active, c.active);
    EXPECT_EQ(character_slots[c.slot].damaged, c.damaged);
  }
  const character_slot_data &ada = character_slots[0];
  EXPECT_STREQ(ada.name, "Ada");
  EXPECT_EQ(ada.level, 7);
  EXPECT_EQ(ada.char_class, 3);
  EXPECT_EQ(ada.look.race, 1);
  EXPECT_EQ(ada.look.skin_color, 2);
  EXPECT_TRUE(ada.alive);
  EXPECT_EQ(std::string(character_slots[4].name), std::string(63, 'x'));
  EXPECT_EQ(character_slots[4].game_style, 2);
  EXPECT_FALSE(character_slots[4].alive);
  EXPECT_STREQ(character_slots[9].name, "Tenth");
  // No player sprites here: the used slots have no portrait.
  EXPECT_EQ(ada.texture_id, invalid_id);
  EXPECT_EQ(ada.model_id, invalid_id);
}

// What a click on a slot does for one local player: the mode reached and load_character.
struct choice_case {
  const char *what;
  int32_t slot;
  int32_t mode;
  bool load;
  int32_t warning;
};

TEST_F(char_slots, choosing_loads_a_character_creates_in_empty_or_damaged_slots_and_refuses_the_lost) {
  write_slot_file(0, header_bytes(make_header("Ada", 7, 3, 0, true)));
  write_slot_file(1, std::vector<uint8_t>(50, 0x00));
  write_slot_file(2, header_bytes(make_header("Gone", 9, 2, 2, false)));  // dead, style 2: lost
  write_slot_file(3, header_bytes(make_header("Rest", 9, 2, 1, false)));  // dead, style 1: playable
  const choice_case cases[] = {
      {"used", 0, appmode_loading, true, 0},        {"damaged", 1, appmode_char_create, false, 0},
      {"lost", 2, appmode_char_select, false, 180}, {"dead style 1", 3, appmode_loading, true, 0},
      {"empty", 6, appmode_char_create, false, 0},
  };
  for (const choice_case &c : cases) {
    SCOPED_TRACE(c.what);
    char_slots_load();
    current_app_mode = appmode_char_select;
    game_globals.menu_player_count = game_globals.menu_total_players = 1;
    load_character[0] = false;
    char_select_state.cs_warning_timer = 0;
    cs_do_select(csbtn_slot_start_id + c.slot);
    EXPECT_EQ(current_app_mode, c.mode);
    EXPECT_EQ(character_slot[0], c.slot);
    EXPECT_EQ(load_character[0], c.load);
    EXPECT_EQ(char_select_state.cs_warning_timer, c.warning);
  }
}

TEST_F(char_slots, a_first_of_two_players_hands_over_and_the_second_sees_the_first_players_style_only) {
  write_slot_file(0, header_bytes(make_header("Ada", 7, 3, 1, true)));
  write_slot_file(2, header_bytes(make_header("Cy", 7, 3, 1, true)));
  write_slot_file(3, header_bytes(make_header("Di", 7, 3, 0, true)));
  game_globals.menu_player_count = 1;
  game_globals.menu_total_players = 2;
  char_slots_load();
  cs_do_select(csbtn_slot_start_id + 2);
  EXPECT_EQ(current_app_mode, appmode_handover);
  // The second player: the first's slot and the used slots of another style are closed.
  game_globals.menu_player_count = 2;
  current_app_mode = appmode_char_select;
  char_slots_load();
  cs_mark_selectable_slots();
  const bool expected[num_character_slots] = {true, true, false, false, true, true, true, true, true, true};
  for (int32_t j = 0; j < num_character_slots; j++) EXPECT_EQ(character_slots[j].selectable, expected[j]) << j;
  cs_do_select(csbtn_slot_start_id + 3);
  EXPECT_EQ(current_app_mode, appmode_char_select);
  EXPECT_EQ(character_slot[1], 3);
  cs_do_select(csbtn_slot_start_id + 0);
  EXPECT_EQ(current_app_mode, appmode_loading);
  EXPECT_TRUE(load_character[1]);
}

bool slot_file_exists(const std::string &name) {
  return std::filesystem::exists("native_appdata/Mirrowdel Games/Cinderdeep/" + name);
}

TEST_F(char_slots, yes_deletes_the_character_and_world_files_and_keeps_their_copies) {
  write_slot_file(3, header_bytes(make_header("Dot", 4, 1, 0, true)));
  for (const char *name : {"kvtw_4.sav", "kvtc_4.bak", "kvtw_4.bak"}) {
    std::ofstream(std::string("native_appdata/Mirrowdel Games/Cinderdeep/") + name) << "x";
  }
  char_slots_load();
  ui_core_init();
  static window_definition_data window{char_select_window_id, 0, 0, 1024, 768, nullptr};
  ui_core_window_add(&window);
  char_select_state.selection_mode = select_mode_select;
  char_select_state.cs_first_visible_slot = 0;
  cs_add_list_buttons();

  cs_do_trash(csbtn_trash_start_id + 5);  // an empty slot: no box
  EXPECT_EQ(char_select_state.selection_mode, select_mode_select);
  cs_do_trash(csbtn_trash_start_id + 3);
  EXPECT_EQ(char_select_state.selection_mode, select_mode_confirm);
  trash_cancel(csbtn_confirm_no_id);
  EXPECT_EQ(char_select_state.selection_mode, select_mode_select);
  EXPECT_TRUE(slot_file_exists("kvtc_4.sav"));

  cs_do_trash(csbtn_trash_start_id + 3);
  trash_confirm(csbtn_confirm_yes_id);
  EXPECT_EQ(char_select_state.selection_mode, select_mode_select);
  EXPECT_FALSE(character_slots[3].active);
  EXPECT_FALSE(character_slots[3].damaged);
  EXPECT_FALSE(slot_file_exists("kvtc_4.sav"));
  EXPECT_FALSE(slot_file_exists("kvtw_4.sav"));
  EXPECT_TRUE(slot_file_exists("kvtc_4.bak"));
  EXPECT_TRUE(slot_file_exists("kvtw_4.bak"));
  char_slots_load();
  EXPECT_FALSE(character_slots[3].active);
}

TEST_F(char_slots, the_wheel_scrolls_one_slot_between_the_top_and_slot_five) {
  ui_core_init();
  static window_definition_data window{char_select_window_id, 0, 0, 1024, 768, nullptr};
  ui_core_window_add(&window);
  char_select_state.selection_mode = select_mode_select;
  char_select_state.cs_first_visible_slot = 0;
  cs_add_list_buttons();
  const int steps[] = {-1, +1, +1, +1, +1, +1, +1, +1, -1};
  const int32_t expected[] = {0, 1, 2, 3, 4, 5, 5, 5, 4};
  for (size_t i = 0; i < std::size(steps); i++) {
    appmode_char_select_mousewheel(steps[i]);
    EXPECT_EQ(char_select_state.cs_first_visible_slot, expected[i]) << i;
  }
  EXPECT_EQ(cs_slot_button(0)->button_id, csbtn_slot_start_id + 4);
  EXPECT_EQ(cs_trash_button(4)->button_id, csbtn_trash_start_id + 8);
}

// The list's scroll bar, at scale 0.5 in a 640 x 400 view (T 1.5, text metric 1): right of the
// trash icons at x 185 + 288, from the first row's top 99, 13 wide and 210 high. Its nub is taken
// with the mouse and dragged: the first row follows floor(position x 5 + 0.5), so slots 6 to 10 are
// reached without the wheel; the release lets it go, and the nub stands where the list is.
TEST_F(char_slots, dragging_the_scroll_bar_nub_reaches_slots_six_to_ten) {
  screen_size = ivector2d{640, 400};
  mouse_scale = vector2d{1.0f, 1.0f};
  num_views = 1;
  ui_scale = 0.5f;
  ui_scale_x3 = 1.5f;
  ui_scale_metrics[1] = 1.0f;
  ui_core_init();
  static window_definition_data window{char_select_window_id, 0, 0, 640, 400, nullptr};
  ui_core_window_add(&window);
  char_select_state.selection_mode = select_mode_select;
  char_select_state.cs_first_visible_slot = 0;
  cs_add_list_buttons();
  const bar_definition_data &bar = cs_scroll_bar;
  EXPECT_FALSE(bar.bar_horizontal);
  EXPECT_EQ(bar.x, 473);
  EXPECT_EQ(bar.y, 99);
  EXPECT_EQ(bar.width, 13);
  EXPECT_EQ(bar.height, 210);
  EXPECT_EQ(bar.bar_position, 0.0f);

  const int x = 479;
  auto drag = [&](int y) { appmode_char_select_mousemove(x, y, 0); };
  // A press beside the nub takes nothing.
  drag(200);
  appmode_char_select_lbutton(true, 0);
  drag(400);
  EXPECT_EQ(char_select_state.cs_first_visible_slot, 0);
  appmode_char_select_lbutton(false, 0);
  // On the nub (y 99..112) it is taken; the nub's top follows the pointer over the 197 pixels.
  drag(105);
  appmode_char_select_lbutton(true, 0);
  struct step {
    int y;
    int32_t first;
  };
  const step steps[] = {{99 + 20, 1},  {99 + 59, 1}, {99 + 60, 2}, {99 + 138, 4},
                        {99 + 197, 5}, {399, 5},     {0, 0},       {99 + 177, 4}};
  for (const step &st : steps) {
    drag(st.y);
    EXPECT_EQ(char_select_state.cs_first_visible_slot, st.first) << st.y;
  }
  drag(399);
  EXPECT_EQ(cs_slot_button(0)->button_id, csbtn_slot_start_id + 5);  // slots 6 to 10
  EXPECT_EQ(cs_slot_button(4)->button_id, csbtn_slot_start_id + 9);
  EXPECT_EQ(cs_trash_button(4)->button_id, csbtn_trash_start_id + 9);
  appmode_char_select_lbutton(false, 0);
  drag(99);
  EXPECT_EQ(char_select_state.cs_first_visible_slot, 5);
  // After the wheel the nub stands at 4 / 5 (y 257..270) and is taken there.
  appmode_char_select_mousewheel(-1);
  EXPECT_EQ(bar.bar_position, 0.8f);
  drag(262);
  appmode_char_select_lbutton(true, 0);
  drag(99 + 10);
  EXPECT_EQ(char_select_state.cs_first_visible_slot, 0);
  appmode_char_select_lbutton(false, 0);
  // While the confirm box is open a drag scrolls nothing.
  drag(105);
  appmode_char_select_lbutton(true, 0);
  char_select_state.selection_mode = select_mode_confirm;
  drag(399);
  EXPECT_EQ(char_select_state.cs_first_visible_slot, 0);
  appmode_char_select_lbutton(false, 0);
}

TEST_F(char_slots, controller_moves_scroll_at_the_ends_and_go_to_back_and_return) {
  write_slot_file(0, header_bytes(make_header("Ada", 7, 3, 0, true)));
  char_slots_load();
  ui_core_init();
  static window_definition_data window{char_select_window_id, 0, 0, 1024, 768, nullptr};
  ui_core_window_add(&window);
  char_select_state.selection_mode = select_mode_select;
  char_select_state.cs_first_visible_slot = 0;
  cs_add_list_buttons();
  // A used slot's trash button lies right of its slot button; an empty row has none.
  EXPECT_EQ(cs_slot_button(0)->neighbour_right, cs_trash_button(0));
  EXPECT_EQ(cs_slot_button(1)->neighbour_right, nullptr);
  // Up on the top row at the top: the focus stays, nothing scrolls.
  EXPECT_EQ(cs_slot_button_navigate(cs_slot_button(0), 1), cs_slot_button(0));
  EXPECT_EQ(char_select_state.cs_first_visible_slot, 0);
  // Down on the fifth row scrolls one slot and keeps the focus on the fifth row, up to slot 5.
  for (int32_t first = 1; first <= 6; first++) {
    EXPECT_EQ(cs_slot_button_navigate(cs_slot_button(4), 2), cs_slot_button(4));
    EXPECT_EQ(char_select_state.cs_first_visible_slot, first < 5 ? first : 5);
  }
  EXPECT_EQ(cs_slot_button(4)->button_id, csbtn_slot_start_id + 9);
  // Other rows leave up and down to their neighbours; left goes to Back and right comes back.
  EXPECT_EQ(cs_slot_button_navigate(cs_slot_button(2), 2), nullptr);
  button_definition_data *back = cs_slot_button_navigate(cs_slot_button(2), 4);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->button_id, csbtn_back_id);
  EXPECT_EQ(cs_controller_back_to_list(back, 8), cs_slot_button(2));
  EXPECT_EQ(cs_controller_back_to_list(back, 1), nullptr);
}

}  // namespace
