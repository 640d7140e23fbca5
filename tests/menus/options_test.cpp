// Options menu and key map page: the value rules (window mode, resolution, cycles, bars), the apply
// step, the key binding rules and row checks, scrolling to the last rows, and Save and Back with
// the file written to and read back from a scratch working folder.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/ec_config.h"
#include "core/ec_overlay.h"
#include "core/gdi_main.h"
#include "gfx/vro_view.h"
#include "menus/g_options_menu.h"
#include "menus/g_options_menu_local.h"
#include "support/assert_log.h"
#include "ui/g_ui.h"

namespace {

// Checks the options menu through three copies of the settings: config, which the game uses,
// options_edit_config, which the pages change, and options_entry_config, which holds the values
// from entry. Tests of single rules call the step, apply and key functions directly. Tests of
// whole pages enter the mode, open a page, change values, press Save or Back and then leave the
// mode. Results are read from the file's text or by loading it again; the path is relative, so it
// points into the folder the fixture has made current.
const std::string config_path = "native_appdata/Mirrowdel Games/Cinderdeep/kvt_config.txt";

// Each test runs in a fresh empty working folder with default settings and a fresh edit copy.
class options_test : public ::testing::Test {
 protected:
  void SetUp() override {
    char cwd[4096];
    previous = getcwd(cwd, sizeof cwd) ? cwd : ".";
    // mkdtemp writes the chosen name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/options_XXXXXX";
    folder = mkdtemp(pattern);
    // A failed change of folder ends the set-up here, before the lines below load or delete a
    // settings file in some other folder.
    ASSERT_EQ(chdir(folder.c_str()), 0);
    config_load();
    // Makes sure that no settings file exists when a test starts, so "<no file>" later means that
    // nothing has been saved.
    std::filesystem::remove(config_path);
    // The copies are taken after config_load, so the three start out equal and hold the defaults.
    options_edit_config = config;
    options_entry_config = config;
    options_page = options_page_top;
    // -1 means that no action is waiting for a key; otherwise this holds an option number.
    options_keymap_waiting = -1;
    options_keymap_warning = 0;
    options_keymap_scroll = 0;
    options_keymap_button_count = 0;
    screen_size = {1920, 1080};
    mouse_scale = {1.0f, 1.0f};
    ui_set_scale_from_resolution(1920, 1080);
  }
  void TearDown() override {
    (void)!chdir(previous.c_str());
    // With an error code remove_all reports a failure there instead of throwing out of the
    // tear-down. The working folder has been left by then.
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
  // The saved line of a key ("<missing>" without one, "<no file>" without the file).
  static std::string saved(const std::string &key) {
    std::ifstream in(config_path, std::ios::binary);
    if (!in) return "<no file>";
    std::string text((std::istreambuf_iterator<char>(in)), {});
    // The line end in front and the blank behind make the whole key match, so "gamepad" cannot be
    // found inside a longer name.
    size_t at = text.find("\r\n" + key + " ");
    if (at == std::string::npos) return "<missing>";
    // Skips the two line-end characters, the key and the blank: for "gamepad" that is 7 + 3 = 10
    // characters. The value then runs to the next line end.
    at += key.size() + 3;
    return text.substr(at, text.find("\r\n", at) - at);
  }
  // Enters the mode and opens a page of the top page as its button would.
  static void enter_and_open(int32_t top_button) {
    // Entering comes first because it takes the edit values from config; tests that change config
    // beforehand rely on that. The button ids used are 100 for graphics, 101 for sound, 102 for
    // gameplay and 103 for the key map.
    appmode_options_init();
    options_mm_button_left_click(top_button, false);
  }
  std::string folder, previous;
};

TEST_F(options_test, window_mode_steps_in_both_directions) {
  // Forward runs windowed, borderless, fullscreen and round again; backward runs the other way.
  // Fullscreen can carry either borderless value: stepping forward from borderless leaves that
  // flag set, while stepping backward from windowed leaves it clear. Both forms step on to the
  // same neighbours.
  struct {
    bool full, borderless, forward, want_full, want_borderless;
  } cases[] = {
      {false, false, true, false, true}, {false, true, true, true, true},    {true, true, true, false, false},
      {true, false, true, false, false}, {false, false, false, true, false}, {false, true, false, false, false},
      {true, true, false, false, true},  {true, false, false, false, true},
  };
  for (const auto &c : cases) {
    config_data r = config;
    r.fullscreen = c.full, r.borderless = c.borderless;
    options_step_window_mode(&r, c.forward);
    EXPECT_EQ(r.fullscreen, c.want_full) << c.full << c.borderless << " forward " << c.forward;
    EXPECT_EQ(r.borderless, c.want_borderless) << c.full << c.borderless << " forward " << c.forward;
  }
}

TEST_F(options_test, resolution_wraps_and_only_the_forward_step_moves_the_camera) {
  display_modes[0] = {1280, 720};
  display_modes[1] = {1920, 1080};
  display_modes[2] = {2560, 1440};
  display_modes[3] = {2560, 1080};
  options_display_mode_count = 4;
  struct {
    int32_t index;
    bool forward;
    int32_t width, height;
    float camera;  // < 0: unchanged (stays 25)
  } cases[] = {
      {0, true, 1920, 1080, 30.0f}, {1, true, 2560, 1440, 31.0f}, {2, true, 2560, 1080, 80.0f / 53.0f * 20.0f},
      {3, true, 1280, 720, 20.0f},  {0, false, 2560, 1080, -1},   {2, false, 1920, 1080, -1},
  };
  for (const auto &c : cases) {
    config_data r = config;
    // 25 matches none of the forward results, so an untouched camera can be told from one that was
    // set.
    r.camera_dist = 25.0f;
    options_display_mode_index = c.index;
    options_step_resolution(&r, c.forward);
    EXPECT_EQ(r.window_width, c.width) << c.index << " " << c.forward;
    EXPECT_EQ(r.window_height, c.height) << c.index << " " << c.forward;
    EXPECT_FLOAT_EQ(r.camera_dist, c.camera < 0 ? 25.0f : c.camera) << c.index << " " << c.forward;
  }
}

TEST_F(options_test, an_entry_size_missing_from_the_list_starts_at_entry_zero) {
  display_modes[0] = {1280, 720};
  display_modes[1] = {1920, 1080};
  display_modes[2] = {2560, 1440};
  options_display_mode_count = 3;
  EXPECT_EQ(options_display_mode_index_of(1920, 1080), 1);
  // 1000 x 700 is not in the list, so the search falls back to 0. A step then leaves from there:
  // forward lands on entry 1 and backward wraps to entry 2.
  options_display_mode_index = options_display_mode_index_of(1000, 700);
  EXPECT_EQ(options_display_mode_index, 0);
  config_data forward = config, backward = config;
  options_step_resolution(&forward, true);
  EXPECT_EQ(forward.window_width, 1920);
  // Set again so that the backward step also starts at entry zero, whatever the forward step left
  // in the global.
  options_display_mode_index = 0;
  options_step_resolution(&backward, false);
  EXPECT_EQ(backward.window_width, 2560);
}

TEST_F(options_test, cycles_wrap_at_their_ends) {
  // Each row feeds one value to both cycles. The map mode runs from 0 to 3 and the other cycle
  // from 0 to 2. The latter wraps forward at exactly 2, so 3, which is there for the map mode's
  // wrap, simply becomes 4.
  struct {
    int32_t value;
    bool forward;
    int32_t three, map;
  } cases[] = {
      {0, true, 1, 1}, {2, true, 0, 3}, {3, true, 4, 0}, {0, false, 2, 3}, {1, false, 0, 0}, {3, false, 2, 2},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(options_step_three(c.value, c.forward), c.three) << c.value << " " << c.forward;
    EXPECT_EQ(options_step_map_mode(c.value, c.forward), c.map) << c.value << " " << c.forward;
  }
}

TEST_F(options_test, value_buttons_show_their_strings) {
  config_data &e = options_edit_config;
  e.vsync = true, e.rain = false, e.map_mode = 2, e.damage_numbers = 0, e.quality_lighting = 1;
  e.fullscreen = false, e.borderless = true;
  struct {
    // Buttons without a value string, here 201 and 300, give invalid_id and no assert is expected.
    int32_t id;
    uint32_t text;
  } cases[] = {
      {200, 48}, {203, 60}, {206, 61}, {205, 4108}, {224, 1775}, {228, 3846}, {201, invalid_id}, {300, invalid_id},
  };
  for (const auto &c : cases) EXPECT_EQ(options_value_string_id(c.id), c.text) << c.id;
  e.fullscreen = true;
  EXPECT_EQ(options_value_string_id(200), 46u) << "fullscreen wins over borderless";
  e.borderless = false, e.fullscreen = false;
  EXPECT_EQ(options_value_string_id(200), 47u);
  e.quality_lighting = 2, e.damage_numbers = 2;
  EXPECT_EQ(options_value_string_id(205), 4107u);
  EXPECT_EQ(options_value_string_id(228), 3844u);
  // One past the last valid value of each setting: map modes end at 3 and damage numbers at 2.
  // Both lookups log an assert and still return invalid_id.
  e.map_mode = 4, e.damage_numbers = 3;
  std::string log = logged_asserts([] {
    EXPECT_EQ(options_value_string_id(224), invalid_id);
    EXPECT_EQ(options_value_string_id(228), invalid_id);
  });
  EXPECT_NE(log.find("map_mode_string_id != invalid_id"), std::string::npos) << log;
  EXPECT_NE(log.find("damage_numbers_string_id != invalid_id"), std::string::npos) << log;
}

TEST_F(options_test, the_apply_step_keeps_the_window_until_save) {
  config.fullscreen = false;
  // The three copies are made equal first, so the differences that apply sees are those set on the
  // next lines.
  options_entry_config = options_edit_config = config;
  options_edit_config.fullscreen = true;
  options_edit_config.window_width = 1280;
  options_edit_config.music_volume = 0.25f;
  options_edit_config.rain = !config.rain;
  // Volume and rain reach config at once, while the window mode and size stay as they were and
  // only raise the display-changed flag.
  options_apply();
  EXPECT_FALSE(config.fullscreen);
  EXPECT_EQ(config.window_width, options_entry_config.window_width);
  EXPECT_FLOAT_EQ(config.music_volume, 0.25f);
  EXPECT_EQ(config.rain, options_edit_config.rain);
  EXPECT_TRUE(options_display_changed);
  // The volume and rain still differ from the entry values here, so the flag falling back to false
  // shows that it follows the display settings alone.
  options_edit_config.fullscreen = false;
  options_edit_config.window_width = options_entry_config.window_width;
  options_apply();
  EXPECT_FALSE(options_display_changed) << "back to the entry values";
  options_edit_config.vsync = !options_entry_config.vsync;
  options_apply();
  EXPECT_TRUE(options_display_changed) << "vsync counts as a display change";
}

TEST_F(options_test, bars_map_to_their_fields_and_the_pad_steps_by_a_twentieth) {
  bar_definition_data &camera = options_bars[options_bar_camera];
  // Bar positions run from 0 to 1 and are mapped to the range of the field: the full camera bar
  // gives 41.5, and the middle of the gamma bar gives 1.
  camera.bar_position = 1.0f;
  options_bar_changed(&camera);
  EXPECT_FLOAT_EQ(options_edit_config.camera_dist, 41.5f);
  options_bars[options_bar_gamma].bar_position = 0.5f;
  options_bar_changed(&options_bars[options_bar_gamma]);
  EXPECT_FLOAT_EQ(options_edit_config.gamma, 1.0f);
  EXPECT_FLOAT_EQ(config.gamma, 1.0f) << "applied at once";

  // The pad finds its bar through the button id. Direction 8 adds 0.05 and 4 takes it away: 0.98
  // would become 1.03 and is held at 1, and 0.5 becomes 0.45. The change goes straight into
  // config.
  button_definition_data pad{};
  pad.button_id = 215;  // music
  options_edit_config.music_volume = 0.98f;
  EXPECT_EQ(controller_bar(&pad, 8), nullptr);
  EXPECT_FLOAT_EQ(config.music_volume, 1.0f) << "clamped";
  options_edit_config.music_volume = 0.5f;
  controller_bar(&pad, 4);
  EXPECT_NEAR(config.music_volume, 0.45f, 1e-6f);
  // No bar belongs to 218, so the call logs an assert and the volume stays as it was.
  pad.button_id = 218;
  float before = options_edit_config.music_volume;
  std::string log = logged_asserts([&] { controller_bar(&pad, 8); });
  EXPECT_NE(log.find("current_bar != NULL"), std::string::npos) << log;
  EXPECT_FLOAT_EQ(options_edit_config.music_volume, before);
}

TEST_F(options_test, option_numbers_name_the_key_fields) {
  // Pointers to members tie each option number to its field. The hotbar keys alternate between
  // main and alternative from 10 on, so slot 12's alternative is 10 + 2 * 11 + 1 = 33.
  struct {
    int32_t n;
    int32_t config_data::*field;
  } cases[] = {
      {1, &config_data::key_move_left},     {3, &config_data::key_move_up},
      {9, &config_data::key_shift},         {10, &config_data::key_hotbar_1},
      {11, &config_data::key_hotbar_alt_1}, {33, &config_data::key_hotbar_alt_12},
      {34, &config_data::key_inventory},    {42, &config_data::key_survival},
      {43, &config_data::key_story_log},    {45, &config_data::key_directional_dig},
      {46, &config_data::key_enter},        {47, &config_data::key_escape},
      {48, &config_data::key_recall},       {49, &config_data::key_quest_log},
  };
  for (const auto &c : cases) {
    // The value differs for each option, so a number wired to the wrong field shows up as a
    // mismatch.
    EXPECT_EQ(options_set_value(c.n, 1000 + c.n), 1000 + c.n);
    EXPECT_EQ(options_edit_config.*c.field, 1000 + c.n) << "option " << c.n;
    EXPECT_EQ(options_get_value(c.n), 1000 + c.n);
  }
  config_data before = options_edit_config;
  for (int32_t n : {0, -1, 50}) {
    EXPECT_EQ(options_set_value(n, 7), 0);
    EXPECT_EQ(options_get_value(n), 0);
  }
  // Comparing the whole struct catches a stray write to any field, not just to the ones in the
  // table.
  EXPECT_EQ(memcmp(&before, &options_edit_config, sizeof before), 0) << "nothing written outside 1..49";
}

TEST_F(options_test, a_bound_key_moves_off_other_actions_but_not_off_the_shared_ones) {
  config_data &e = options_edit_config;
  e.key_jump = 32;
  e.key_hotbar_3 = 'x';
  e.key_shift = 0x400000E1;
  e.key_ctrl = 'q';
  e.key_quest_log = 'k';
  e.key_directional_dig = 'z';
  e.key_escape = 27;
  // The rows run in order on the same settings. Option 5 is jump, and after the fifth row it holds
  // 'z'; the last row depends on that, because the quest log then takes 'z' and jump drops to 0.
  struct {
    int32_t option, key;
    int32_t config_data::*other;  // the action that held the key
    int32_t other_after;
  } cases[] = {
      {5, 'x', &config_data::key_hotbar_3, 0},               // hotbar 3 loses it
      {5, 0x400000E1, &config_data::key_shift, 0x400000E1},  // shift keeps it
      {5, 'q', &config_data::key_ctrl, 'q'},                 // ctrl has no option number
      {5, 'k', &config_data::key_quest_log, 'k'},            // quest log keeps it
      {5, 'z', &config_data::key_directional_dig, 'z'},      // directional dig keeps it
      {49, 'z', &config_data::key_jump, 0},                  // quest log takes jump's key
  };
  for (const auto &c : cases) {
    // Set by hand, as a click on a key button would do; a key that is taken sets it back to -1.
    options_keymap_waiting = c.option;
    EXPECT_TRUE(options_keymap_take_key(c.key));
    EXPECT_EQ(options_get_value(c.option), c.key);
    EXPECT_EQ(e.*c.other, c.other_after) << "key " << c.key;
    EXPECT_EQ(options_keymap_waiting, -1);
  }
  EXPECT_FALSE(options_keymap_take_key('y')) << "nothing waits";
}

TEST_F(options_test, row_checks_need_a_key_per_action) {
  config_data &e = options_edit_config;
  // Row numbers are not option numbers: jump is row 7 but option 5, hotbar 1 is row 14 with
  // options 10 and 11, and escape is row 40 but option 47.
  const int32_t jump_row = 7, hotbar_1_row = 14, escape_row = 40;
  EXPECT_TRUE(check_keymap_index_assigned(jump_row));
  e.key_jump = 0;
  EXPECT_FALSE(check_keymap_index_assigned(jump_row));
  e.key_hotbar_alt_1 = 'a';
  e.key_hotbar_1 = 0;
  EXPECT_TRUE(check_keymap_index_assigned(hotbar_1_row)) << "the alternative is enough";
  e.key_hotbar_alt_1 = 0;
  EXPECT_FALSE(check_keymap_index_assigned(hotbar_1_row));
  e.key_escape = 0;
  EXPECT_FALSE(check_keymap_index_assigned(escape_row));
  e.key_move_up = 0;
  // The first rows still pass with the move-up key cleared, since no row starts with option 3. A
  // missing key there therefore does not hold up Save.
  EXPECT_TRUE(check_keymap_index_assigned(0) && check_keymap_index_assigned(1) && check_keymap_index_assigned(2));
  for (int32_t row = 0; row < num_keymap_rows; row++)
    EXPECT_NE(options_keymap_rows[row].first_option, 3) << "moving up has no row";
}

TEST_F(options_test, save_from_the_key_map_is_refused_while_a_key_is_missing) {
  enter_and_open(103);
  ASSERT_EQ(options_page, options_page_keymap);
  // Right-click jump's only key, then Save.
  options_keymap_right_click(7 * 256 + '2', false);
  EXPECT_EQ(options_edit_config.key_jump, 0);
  options_do_save(options_save_button_id, false);
  // A refused Save starts the warning counter, keeps the key map open and writes no file.
  EXPECT_EQ(options_keymap_warning, options_keymap_warning_steps);
  EXPECT_EQ(options_page, options_page_keymap);
  EXPECT_EQ(saved("key_jump"), "<no file>");
  appmode_options_exit();
}

TEST_F(options_test, the_last_required_keys_scroll_into_view_and_a_zero_there_can_be_mended) {
  // Changed before entering, because the edit copy is taken from config on entry.
  config.key_escape = 0;  // a file that lost its escape key
  enter_and_open(103);
  // More notches than the list needs; the offset stops at its maximum.
  for (int i = 0; i < 60; i++) appmode_options_mousewheel(1);
  EXPECT_EQ(options_keymap_scroll, options_keymap_max_scroll);
  bool shown[3] = {};
  // Looks for the main key button of rows 38 to 40 among the buttons present after scrolling; an
  // action without one could not be given a key.
  for (int32_t i = 0; i < options_keymap_button_count; i++)
    for (int32_t row = 38; row <= 40; row++)
      if (options_keymap_buttons[i].button_id == row * 256 + '2') shown[row - 38] = true;
  EXPECT_TRUE(shown[0] && shown[1] && shown[2]) << "rows 38-40 have key buttons";

  options_do_save(options_save_button_id, false);
  EXPECT_EQ(saved("key_escape"), "<no file>") << "refused while escape has no key";
  // A key button's id is its row times 256 plus a column character, '2' for the main key and '3'
  // for the alternative. Escape's is 40 * 256 + 50 = 10290, and clicking it makes option 47 wait.
  options_keymap_left_click(40 * 256 + '2', false);
  EXPECT_EQ(options_keymap_waiting, 47);
  appmode_options_keydown(27);
  options_do_save(options_save_button_id, false);
  EXPECT_EQ(saved("key_escape"), "27");
  EXPECT_EQ(options_page, options_page_top);
  // Loading replaces the values in memory, so the check below sees what the file holds.
  config_load();
  EXPECT_EQ(config.key_escape, 27) << "read back";
  appmode_options_exit();
}

TEST_F(options_test, keys_and_the_wheel_scroll_only_on_the_key_map_and_a_waiting_column_takes_any_key) {
  appmode_options_init();
  bool overlay = debug_overlay;
  // The wheel and the arrow keys must leave the offset alone while another page is open.
  appmode_options_mousewheel(1);
  appmode_options_keydown(sdl_key_up);
  EXPECT_EQ(options_keymap_scroll, 0) << "top page";
  options_mm_button_left_click(103, false);
  appmode_options_keydown(sdl_key_down);
  EXPECT_EQ(options_keymap_scroll, 0) << "never below 0";
  // Up and a positive wheel step raise the offset, Down and a negative one lower it: 0 + 1 + 1 is
  // 2, and the step back gives 1.
  appmode_options_keydown(sdl_key_up);
  appmode_options_mousewheel(1);
  EXPECT_EQ(options_keymap_scroll, 2);
  appmode_options_mousewheel(-1);
  EXPECT_EQ(options_keymap_scroll, 1);
  options_keymap_left_click(7 * 256 + '2', false);  // jump
  // A waiting column gets the key before its usual meaning is looked at, so even F1 and the arrows
  // can be bound.
  appmode_options_keydown(sdl_key_f1);
  EXPECT_EQ(options_edit_config.key_jump, sdl_key_f1);
  EXPECT_EQ(debug_overlay, overlay) << "F1 was taken as the key";
  options_keymap_left_click(14 * 256 + '3', false);  // hotbar 1's alternative
  appmode_options_keydown(sdl_key_up);
  EXPECT_EQ(options_edit_config.key_hotbar_alt_1, sdl_key_up);
  EXPECT_EQ(options_keymap_scroll, 1) << "Up was taken as the key";
  appmode_options_exit();
}

TEST_F(options_test, the_controller_switch_is_applied_and_saved) {
  // Both flags start off, so a single toggle has to turn both on. The saved xbox_input follows the
  // controller switch but is written as 1 for on and 2 for off.
  config.gamepad = false;
  config.direction_dig = false;
  enter_and_open(103);
  options_controls_toggle_left_click(options_toggle_id, false);
  EXPECT_FALSE(config.gamepad) << "nothing applied before Save";
  options_do_save(options_save_button_id, false);
  EXPECT_EQ(saved("gamepad"), "1");
  EXPECT_EQ(saved("xbox_input"), "1");
  EXPECT_EQ(saved("direction_dig"), "1");
  // Save has returned to the top page, so the key map is opened again before the second toggle.
  options_mm_button_left_click(103, false);
  options_controls_toggle_left_click(options_toggle_id, false);
  options_do_save(options_save_button_id, false);
  EXPECT_EQ(saved("gamepad"), "0");
  EXPECT_EQ(saved("xbox_input"), "2");
  // An id other than the toggle's own is reported by an assert.
  std::string log = logged_asserts([] { options_controls_toggle_left_click('5', false); });
  EXPECT_NE(log.find("id == options_toggle_id"), std::string::npos) << log;
  appmode_options_exit();
}

TEST_F(options_test, graphics_save_writes_the_window_mode_and_reads_it_back) {
  config.fullscreen = false;
  config.borderless = false;
  enter_and_open(100);
  ASSERT_EQ(options_page, options_page_graphics);
  options_gfx_toggle_left_click(200, false);  // windowed -> borderless
  options_gfx_toggle_left_click(205, false);  // lighting quality forward
  EXPECT_FALSE(config.borderless) << "the window mode waits for Save";
  EXPECT_TRUE(options_display_changed);
  // Kept aside because config is wiped before the file is read back.
  int32_t lighting = options_edit_config.quality_lighting;
  options_do_save(options_save_button_id, false);
  EXPECT_FALSE(options_display_changed);
  EXPECT_TRUE(config.borderless);
  EXPECT_EQ(options_page, options_page_top);
  EXPECT_EQ(saved("borderless"), "1");
  // Wiping the settings means that the values checked below can have come only from the file.
  config = config_data{};
  config_load();
  EXPECT_TRUE(config.borderless);
  EXPECT_FALSE(config.fullscreen);
  EXPECT_EQ(config.quality_lighting, lighting);
  appmode_options_exit();
}

TEST_F(options_test, gameplay_and_sound_values_are_saved_and_read_back) {
  enter_and_open(102);
  bool helm = options_edit_config.show_helm;
  options_gm_toggle_left_click(221, false);
  // Starting at the last mode makes the left click wrap forward to 0; the right clicks step
  // backward, wrapping to 3 and then reaching 2.
  options_edit_config.map_mode = 3;
  options_gm_toggle_left_click(224, false);   // 3 -> 0
  options_gm_toggle_right_click(224, false);  // 0 -> 3
  options_gm_toggle_right_click(224, false);  // 3 -> 2
  options_bars[options_bar_map].bar_position = 0.4f;
  options_bar_changed(&options_bars[options_bar_map]);
  options_do_save(options_save_button_id, false);
  // Save has closed the gameplay page, so the sound page is opened from the top page and saved
  // separately. The load at the end then finds the values of both pages.
  options_mm_button_left_click(101, false);
  options_bars[options_bar_sfx].bar_position = 0.3f;
  options_bar_changed(&options_bars[options_bar_sfx]);
  options_do_save(options_save_button_id, false);
  config_load();
  EXPECT_EQ(config.show_helm, !helm);
  EXPECT_EQ(config.map_mode, 2);
  // Bar values pass through a text file, so they are compared within 0.005 and not exactly.
  EXPECT_NEAR(config.map_transparency, 0.4f, 0.005f);
  EXPECT_NEAR(config.sfx_volume, 0.3f, 0.005f);
  appmode_options_exit();
}

TEST_F(options_test, back_restores_the_entry_values_and_back_on_the_top_page_leaves_without_writing) {
  float entry_volume = config.music_volume;
  enter_and_open(101);
  options_bars[options_bar_music].bar_position = 0.1f;
  options_bar_changed(&options_bars[options_bar_music]);
  EXPECT_FLOAT_EQ(config.music_volume, 0.1f) << "heard at once";
  // On a page, Back undoes the edit copy and also the live volume, which the bar had already
  // changed.
  options_do_cancel(options_cancel_button_id, false);
  EXPECT_EQ(options_page, options_page_top);
  EXPECT_FLOAT_EQ(options_edit_config.music_volume, entry_volume);
  EXPECT_FLOAT_EQ(config.music_volume, entry_volume);
  // -1 is no app mode, so a request to switch can be seen. This second Back is pressed on the top
  // page, where it asks for the main menu and writes no file.
  next_app_mode = -1;
  options_do_cancel(options_cancel_button_id, false);
  EXPECT_EQ(next_app_mode, appmode_main_menu);
  EXPECT_EQ(saved("music_volume"), "<no file>");
  next_app_mode = -1;
  // The ids are swapped on purpose: each handler logs an assert for an id that is not its own and
  // requests no mode change.
  std::string log = logged_asserts([] {
    options_do_save(options_cancel_button_id, false);
    options_do_cancel(options_save_button_id, false);
  });
  EXPECT_NE(log.find("id == options_save_button_id"), std::string::npos) << log;
  EXPECT_NE(log.find("id == options_cancel_button_id"), std::string::npos) << log;
  EXPECT_EQ(next_app_mode, -1);
  appmode_options_exit();
}

TEST_F(options_test, a_real_click_through_the_interface_opens_a_page) {
  appmode_options_init();
  // Puts the cursor on the button and refreshes the hover, since the press and release that follow
  // act on whatever is under the cursor.
  ui_core_button_set_controller_pos(&options_top_buttons[1]);
  ui_core_refresh_mouse();
  appmode_options_lbutton(true, 0);
  appmode_options_lbutton(false, 0);
  EXPECT_EQ(options_page, options_page_sound);
  // Opening a page takes the top page's buttons out of the interface, so they no longer report a
  // hover or catch clicks meant for the new page.
  EXPECT_EQ(ui_core_get_button_state(&options_top_buttons[0]), 0) << "the top buttons are gone";
  ui_core_button_set_controller_pos(&options_back_button);
  ui_core_refresh_mouse();
  appmode_options_lbutton(true, 0);
  appmode_options_lbutton(false, 0);
  EXPECT_EQ(options_page, options_page_top);
  appmode_options_exit();
}

}  // namespace
