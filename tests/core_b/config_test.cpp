// Configuration file: defaults written when missing, clamps, the camera distance that follows
// the window, version upgrades and the write-back of older files.
#include <cmath>
#include <sstream>

#include "core/ec_config.h"
#include "core_b_support.h"
#include "ui/g_ui.h"

namespace {

// Drives the configuration code through its real file: a test writes text to this path, loads it,
// and then looks at the global config or at the file as it was saved again. The path is relative,
// so it lands in the scratch folder that the fixture makes the working folder. Loading writes the
// file back by itself when it was missing or of an older version; the tests of clamped values
// therefore save explicitly before they read the file.
const std::string config_path = "native_appdata/Mirrowdel Games/Cinderdeep/kvt_config.txt";

// Splits the saved file at CR LF. After the last pair, start must equal the text size; a rest
// without a line end fails the check. A missing file reads as empty and gives no lines.
std::vector<std::string> saved_lines() {
  std::vector<uint8_t> bytes = read_whole_file(config_path);
  std::string text(bytes.begin(), bytes.end());
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  EXPECT_EQ(start, text.size()) << "every line ends with CR LF";
  return lines;
}

// Looks for the key plus a space at the very start of a line, so "key_hotbar_1" does not match the
// line of "key_hotbar_10". The first match wins.
std::string saved_value(const std::string &key) {
  for (const std::string &line : saved_lines())
    if (line.rfind(key + " ", 0) == 0) return line.substr(key.size() + 1);
  return "<missing>";
}

class core_b_config : public scratch_folder_test {
 protected:
  void load_file(const std::string &text) {
    write_text_file(config_path, text);
    config_load();
  }
};

}  // namespace

TEST_F(core_b_config, missing_file_gets_the_defaults) {
  // The scratch folder is empty, so this load also has to create the file that is read next; no
  // save is called.
  config_load();
  std::vector<std::string> lines = saved_lines();
  ASSERT_EQ(lines.size(), 81u);
  EXPECT_EQ(lines[0], "version 4");
  EXPECT_EQ(lines[6], "camera_dist 30.00");
  EXPECT_EQ(lines[20], "map_transparency 0.70");
  // 1073742049 is 0x400000E1: key codes with the 0x40000000 bit, like key_minimap_up below, are
  // saved in decimal.
  EXPECT_EQ(lines[39], "key_shift 1073742049");
  EXPECT_EQ(lines[80], "key_quest_log 107");
  EXPECT_EQ(saved_value("vsync"), "1");
  EXPECT_EQ(saved_value("key_hotbar_alt_6"), "102");
  EXPECT_EQ(saved_value("key_hotbar_10"), "48");
  EXPECT_EQ(config.window_width, 1920);
  EXPECT_EQ(config.key_jump, 32);
  EXPECT_EQ(config.key_minimap_up, 0x40000052);
}

TEST_F(core_b_config, values_are_clamped) {
  struct clamp_case {
    const char *line;
    std::string key;
    // The text expected in the file after load and save. Not each case is a plain clamp to the
    // nearest bound: quality_lighting keeps 3 but turns 7 into 2, and a gamma of nan or a
    // camera_dist that is no number ends at the lower bound. The upper-case MUSIC_VOLUME shows
    // that keys match in any letter case, and key_jump saturates at the largest 32-bit int.
    std::string saved;
  } cases[] = {
      {"window_width 800", "window_width", "1024"},
      {"window_height 500", "window_height", "720"},
      {"MUSIC_VOLUME 3", "music_volume", "1.00"},
      {"sfx_volume -2", "sfx_volume", "0.00"},
      {"gamma nan", "gamma", "0.10"},
      {"gamma 5", "gamma", "2.00"},
      {"camera_dist abc", "camera_dist", "20.00"},
      {"camera_dist 50", "camera_dist", "41.50"},
      {"quality_lighting 7", "quality_lighting", "2"},
      {"quality_lighting -3", "quality_lighting", "0"},
      {"default_style 9", "default_style", "4"},
      {"map_mode 4", "map_mode", "3"},
      {"latest_news 300", "latest_news", "245"},
      {"map_transparency -1", "map_transparency", "0.00"},
      {"map_transparency 2", "map_transparency", "1.00"},
      {"combat_volume 1.5", "combat_volume", "1.00"},
      {"gamma 0.05", "gamma", "0.10"},
      {"camera_dist 19", "camera_dist", "20.00"},
      {"quality_lighting 3", "quality_lighting", "3"},
      {"map_mode -1", "map_mode", "0"},
      {"default_style -4", "default_style", "0"},
      {"default_style 4", "default_style", "4"},
      {"latest_news -1", "latest_news", "0"},
      {"latest_news 245", "latest_news", "245"},
      {"damage_numbers 2", "damage_numbers", "1"},
      {"bloom 0", "bloom", "0"},
      {"xbox_input -7", "xbox_input", "-7"},
      {"key_jump 99999999999", "key_jump", "2147483647"},
  };
  for (const clamp_case &c : cases) {
    load_file(std::string(c.line) + "\r\n");  // no version line: version 4, so saved by hand
    config_file_save(&config);
    EXPECT_EQ(saved_value(c.key), c.saved) << c.line;
  }
  // Loading leaves this value at 2; the 1 expected in the table above appears only in the saved
  // file.
  load_file("damage_numbers 2\r\n");
  EXPECT_EQ(config.damage_numbers, 2);
}

TEST_F(core_b_config, camera_distance_follows_the_window) {
  struct window_case {
    const char *text;
    // Without a camera_dist line the distance comes from the window size. The fourth case has the
    // same window as the first, but its explicit 25 wins.
    float camera;
  } cases[] = {
      {"window_width 2560\r\nwindow_height 1080\r\n", 80.0f / 53.0f * 20.0f},
      {"window_width 2560\r\nwindow_height 1440\r\n", 31.0f},
      {"window_width 1024\r\nwindow_height 768\r\n", 20.0f},
      {"window_width 2560\r\nwindow_height 1080\r\ncamera_dist 25\r\n", 25.0f},
  };
  for (const window_case &c : cases) {
    load_file(c.text);
    EXPECT_FLOAT_EQ(config.camera_dist, c.camera) << c.text;
  }
  load_file("window_width 2560\r\nwindow_height 1080\r\n");
  config_file_save(&config);
  // 80 / 53 * 20 is 30.1887, saved with two decimals.
  EXPECT_EQ(saved_value("camera_dist"), "30.19");

  // The interface scale follows the loaded window size, not the 1920 x 1080 of the defaults.
  load_file("window_width 2560\r\nwindow_height 1440\r\n");
  float loaded_scale = ui_scale;
  // Moves the scale away from the loaded one first; otherwise the final comparison could pass
  // without the second call having done anything.
  ui_set_scale_from_resolution(1920, 1080);
  ASSERT_NE(ui_scale, loaded_scale);
  ui_set_scale_from_resolution(2560, 1440);
  EXPECT_EQ(ui_scale, loaded_scale);
}

TEST_F(core_b_config, older_versions_are_upgraded_and_written_back) {
  load_file("version 2\r\n");
  EXPECT_EQ(config.version, 4);
  EXPECT_EQ(config.camera_dist, 30.0f);
  EXPECT_EQ(config.quality_lighting, 2);
  // The one-line file has grown to the full set of lines without a save call, so the load itself
  // wrote it back.
  EXPECT_EQ(saved_lines().size(), 81u);
  EXPECT_EQ(saved_value("version"), "4");

  // The upgrades add up from the file's version onwards. Version 3 only has its lighting raised to
  // 2 and keeps jump 5 and camera 40. Version 1 also gets camera 30 and loses a key_crafting_alt
  // of 99, while 100 stays. Version 0 has its keys reset as well, so jump 5 becomes 32.
  struct upgrade_case {
    const char *text;
    int crafting_alt;
    int jump;
    float camera;
  } cases[] = {
      {"version 1\r\nkey_crafting_alt 99\r\ncamera_dist 40\r\n", 0, 32, 30.0f},
      {"version 1\r\nkey_crafting_alt 100\r\n", 100, 32, 30.0f},
      {"version 0\r\nkey_crafting_alt 99\r\nkey_jump 5\r\n", 0, 32, 30.0f},  // keys reset first
      {"version 3\r\nkey_jump 5\r\ncamera_dist 40\r\nquality_lighting 1\r\n", 0, 5, 40.0f},
  };
  for (const upgrade_case &c : cases) {
    load_file(c.text);
    EXPECT_EQ(config.version, 4) << c.text;
    EXPECT_EQ(config.quality_lighting, 2) << c.text;
    EXPECT_EQ(config.key_crafting_alt, c.crafting_alt) << c.text;
    EXPECT_EQ(config.key_jump, c.jump) << c.text;
    EXPECT_EQ(config.camera_dist, c.camera) << c.text;
    EXPECT_EQ(saved_lines().size(), 81u) << c.text;
  }
  // A current file is read as it stands and not rewritten.
  load_file("version 4\r\nquality_lighting 1\r\n");
  EXPECT_EQ(config.quality_lighting, 1);
  // A rewrite would have produced all 81 lines.
  EXPECT_EQ(saved_lines().size(), 2u);
}

TEST_F(core_b_config, lines_and_words) {
  // This line is 1108 characters long and the key below has 70; both must be passed over without
  // disturbing the lines after them.
  std::string long_line = "bloom 0 " + std::string(1100, 'x');
  std::string long_key = std::string(70, 'k') + " 1";
  load_file("version 4\r\n\r\n  rain\t0  \r\nunknown_key 5\r\n" + long_line + "\r\n" + long_key +
            "\r\nfullscreen 1\nvsync 0\r\nshow_helm 0\rxhp_bar 1");
  EXPECT_FALSE(config.rain);
  EXPECT_TRUE(config.bloom);  // its line was too long to be read
  // Only a carriage return ends a line: "1\nvsync" is the value of fullscreen, and vsync keeps
  // its default.
  EXPECT_TRUE(config.fullscreen);
  EXPECT_TRUE(config.vsync);
  // The byte after a carriage return is skipped whatever it is: "hp_bar 1" is read.
  EXPECT_FALSE(config.show_helm);
  EXPECT_TRUE(config.hp_bar);
  char word[64];
  const char text[] = "\t  key   value";
  // The result counts the skipped blanks as well as the word: one tab, two spaces and three
  // letters make 6, the offset at which the next word's search can start.
  EXPECT_EQ(get_next_word(text, text + sizeof(text) - 1, word), 6);
  EXPECT_STREQ(word, "key");
}
