// Configuration file: see ec_config.h.
#include "core/ec_config.h"

#include <math.h>
#include <stddef.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include "core/ec_assert.h"
#include "core/ec_fileio.h"
#include "core/ec_game_hooks.h"
#include "core/ec_memory.h"
#include "core/kvt_image.h"
#include "native_platform.h"

// Moves the player's settings between the config record and a text file by walking one table,
// whose rows give each setting's type, place in the record and default; a second array with the
// same index gives the names. Loading fills the record from the defaults, sends each known line of
// the file through config_decode to config_set_value, which stores and clamps it, and upgrades old
// versions last. Saving walks the same table over whichever record it is handed and gathers the
// lines in a shared buffer. That buffer exists only while a save runs, so saves cannot be nested.
KVT_STATE config_data config;
// Null whenever no save is running: config_file_save refuses to start otherwise, and
// config_file_add_line refuses to write while it is null.
KVT_STATE char (*config_file_save_data)[config_file_line_size];
KVT_STATE int32_t num_config_file_lines;

namespace {

// The kind decides both how many bytes a cast writes into the record and how the value is printed.
// kind_int_saved_as_bool is a 4-byte integer in memory but goes to the file as 0 or 1, so a 5 read
// from the file stays 5 in the record and is saved as 1.
enum config_kind { kind_bool, kind_int, kind_float, kind_int_saved_as_bool };

// The offset is relative to the start of a config_data, so one row serves the global record and an
// edited copy alike. A double holds every int32 exactly, so key codes such as 0x400000E1 survive
// the trip through default_value.
struct config_key_definition {
  config_kind kind;
  size_t offset;
  double default_value;
};

// The kind must match the field's C++ type, because the compiler does not check it: kind_int on a
// bool field would write four bytes over its neighbours.
#define KEY(field, kind, value) \
  { kind, offsetof(config_data, field), (double)(value) }
// Row order is shared with config_key_names, config_key_index and first_key_code. A list that is
// too short still compiles and leaves zeroed rows at the end, so a new key needs its row here and
// its name there at the same position.
constexpr config_key_definition config_keys[num_config_keys] = {
    KEY(version, kind_int, config_current_version),
    KEY(fullscreen, kind_bool, 0),
    KEY(borderless, kind_bool, 0),
    KEY(vsync, kind_bool, 1),
    KEY(window_width, kind_int, 1920),
    KEY(window_height, kind_int, 1080),
    KEY(camera_dist, kind_float, 30.0),
    KEY(gamma, kind_float, 1.0),
    KEY(screen_shake, kind_bool, 1),
    KEY(quality_lighting, kind_int, 2),
    KEY(bloom, kind_bool, 1),
    KEY(music_volume, kind_float, 1.0),
    KEY(combat_volume, kind_float, 1.0),
    KEY(sfx_volume, kind_float, 1.0),
    KEY(show_helm, kind_bool, 1),
    KEY(auto_walk_up_one, kind_bool, 1),
    KEY(always_show_item_names, kind_bool, 0),
    KEY(default_style, kind_int, 0),
    KEY(hp_bar, kind_bool, 0),
    KEY(map_mode, kind_int, 0),
    KEY(map_transparency, kind_float, 0.7),
    KEY(latest_news, kind_int, 0),
    KEY(first_tips, kind_bool, 0),
    KEY(rain, kind_bool, 1),
    KEY(pickup_seeds, kind_bool, 1),
    KEY(gamepad, kind_bool, 0),
    KEY(xbox_input, kind_int, 0),
    KEY(direction_dig, kind_bool, 0),
    KEY(cloud_saves, kind_bool, 1),
    KEY(verbose_loading, kind_bool, 0),
    KEY(damage_numbers, kind_int_saved_as_bool, 0),
    KEY(key_move_left, kind_int, 'a'),
    KEY(key_move_right, kind_int, 'd'),
    KEY(key_move_up, kind_int, 'w'),
    KEY(key_crouch, kind_int, 's'),
    KEY(key_jump, kind_int, ' '),
    KEY(key_interact, kind_int, 'e'),
    KEY(key_recharge, kind_int, 'r'),
    KEY(key_sleep, kind_int, 'z'),
    KEY(key_shift, kind_int, 0x400000E1),
    KEY(key_ctrl, kind_int, 0x400000E0),
    KEY(key_hotbar_1, kind_int, '1'),
    KEY(key_hotbar_alt_1, kind_int, 0),
    KEY(key_hotbar_2, kind_int, '2'),
    KEY(key_hotbar_alt_2, kind_int, 0),
    KEY(key_hotbar_3, kind_int, '3'),
    KEY(key_hotbar_alt_3, kind_int, 0),
    KEY(key_hotbar_4, kind_int, '4'),
    KEY(key_hotbar_alt_4, kind_int, 0),
    KEY(key_hotbar_5, kind_int, '5'),
    KEY(key_hotbar_alt_5, kind_int, 0),
    KEY(key_hotbar_6, kind_int, '6'),
    KEY(key_hotbar_alt_6, kind_int, 'f'),
    KEY(key_hotbar_7, kind_int, '7'),
    KEY(key_hotbar_alt_7, kind_int, 0),
    KEY(key_hotbar_8, kind_int, '8'),
    KEY(key_hotbar_alt_8, kind_int, 0),
    KEY(key_hotbar_9, kind_int, '9'),
    KEY(key_hotbar_alt_9, kind_int, 'h'),
    KEY(key_hotbar_10, kind_int, '0'),
    KEY(key_hotbar_alt_10, kind_int, 'g'),
    KEY(key_hotbar_11, kind_int, '-'),
    KEY(key_hotbar_alt_11, kind_int, 'w'),
    KEY(key_hotbar_12, kind_int, '='),
    KEY(key_hotbar_alt_12, kind_int, 'q'),
    KEY(key_inventory, kind_int, 'i'),
    KEY(key_inventory_alt, kind_int, 'b'),
    KEY(key_crafting, kind_int, 'p'),
    KEY(key_crafting_alt, kind_int, 0),
    KEY(key_minimap, kind_int, 'm'),
    KEY(key_minimap_alt, kind_int, 9),
    KEY(key_minimap_up, kind_int, 0x40000052),
    KEY(key_minimap_down, kind_int, 0x40000051),
    KEY(key_survival, kind_int, 'v'),
    KEY(key_enter, kind_int, 13),
    KEY(key_escape, kind_int, 27),
    KEY(key_recall, kind_int, 't'),
    KEY(key_story_log, kind_int, 'l'),
    KEY(key_achievement_panel, kind_int, 'c'),
    KEY(key_directional_dig, kind_int, 'x'),
    KEY(key_quest_log, kind_int, 'k'),
};
#undef KEY

constexpr int first_key_code = 31;  // keys 31..80 are the key bindings

// Hand-written positions in config_keys: window_width is the fifth row, hence 4. Inserting a row
// before one of these shifts it, and the clamps would then act on the wrong setting.
enum config_key_index {
  key_version = 0,
  key_window_width = 4,
  key_window_height = 5,
  key_camera_dist = 6,
  key_gamma = 7,
  key_quality_lighting = 9,
  key_music_volume = 11,
  key_combat_volume = 12,
  key_sfx_volume = 13,
  key_default_style = 17,
  key_map_mode = 19,
  key_map_transparency = 20,
  key_latest_news = 21,
};

// Decimal value as atoi reads it, saturated to the int32 range.
int32_t text_to_int(const char *text) {
  // Text without leading digits gives 0, so a key whose value is missing is stored as 0 and then
  // clamped; strtoll itself saturates, so 3000000000 ends as 2147483647 rather than wrapping.
  long long value = strtoll(text, nullptr, 10);
  return value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : (int32_t)value;
}

// Writes the table's default without applying a clamp, so defaults must already lie in range. It
// takes the record as a parameter, unlike config_set_value, which always writes the global one.
void set_key_default(config_data *record, int index) {
  char *field = (char *)record + config_keys[index].offset;
  switch (config_keys[index].kind) {
    case kind_bool:
      *(bool *)field = config_keys[index].default_value != 0;
      break;
    case kind_float:
      *(float *)field = (float)config_keys[index].default_value;
      break;
    default:
      *(int32_t *)field = (int32_t)config_keys[index].default_value;
      break;
  }
}

// The camera distance follows the window: wide windows see further.
void camera_follows_window() { config.camera_dist = home_camera_dist(config.window_width, config.window_height); }

// What a loaded value of a key becomes: below min it gives min (a float that is not a number
// too), above max it gives above_max; the rest stays as read. After the window size the camera
// distance follows the window. Keys without a row keep what was read.
struct config_clamp {
  // Index into config_keys. The row's key must be an int or float setting, since apply_clamp
  // treats everything that is not a float as a 4-byte integer.
  int key;
  // above_max differs from max where an excessive value should fall back rather than stick to the
  // limit: quality_lighting accepts 3 as read, but 7 becomes 2.
  double min, max, above_max;
  bool camera_follows;
};

// clang-format off
constexpr config_clamp config_clamps[] = {
    {key_window_width,     1024, INT32_MAX, INT32_MAX, true},
    {key_window_height,    720,  INT32_MAX, INT32_MAX, true},
    {key_camera_dist,      20.0, 41.5,      41.5,      false},
    {key_gamma,            0.1,  2.0,       2.0,       false},
    {key_quality_lighting, 0,    3,         2,         false},
    {key_music_volume,     0.0,  1.0,       1.0,       false},
    {key_combat_volume,    0.0,  1.0,       1.0,       false},
    {key_sfx_volume,       0.0,  1.0,       1.0,       false},
    {key_default_style,    0,    4,         4,         false},
    {key_map_mode,         0,    3,         3,         false},
    {key_map_transparency, 0.0,  1.0,       1.0,       false},
    {key_latest_news,      0,    245,       245,       false},
};
// clang-format on

const config_clamp *clamp_of(int key) {
  // A linear search is enough for a dozen rows; null means that the key has no range and its value
  // is kept as read.
  for (const config_clamp &clamp : config_clamps)
    if (clamp.key == key) return &clamp;
  return nullptr;
}

// Applies a key's clamp to its field (compared in the field's own type).
void apply_clamp(const config_clamp &clamp, char *field, config_kind kind) {
  if (kind == kind_float) {
    float &value = *(float *)field;
    const float lo = (float)clamp.min, hi = (float)clamp.max;
    // Written as a negated comparison because every comparison with NaN is false: value < lo would
    // let a NaN through, while this form turns it into the minimum.
    if (!(value >= lo))
      value = lo;
    else if (value > hi)
      value = (float)clamp.above_max;
  } else {
    int32_t &value = *(int32_t *)field;
    if (value < (int32_t)clamp.min)
      value = (int32_t)clamp.min;
    else if (value > (int32_t)clamp.max)
      value = (int32_t)clamp.above_max;
  }
  // Runs after the clamp so that the distance is computed from the corrected size. It reads and
  // writes the global record, so the field passed in has to belong to config.
  if (clamp.camera_follows) camera_follows_window();
}

}  // namespace

// The width is divided by 32 as an integer before the float arithmetic. A 1920x1080 view has
// aspect 1.78, so 60 / 40 * 20 gives 30; 2560x1080 has aspect 2.37, so 80 / 53 * 20 gives about
// 30.2; 1024x720 gives 16 and is raised to 20.
float home_camera_dist(int32_t view_width, int32_t view_height) {
  const float aspect = view_height > 0 ? (float)view_width / (float)view_height : 0.0f;
  const float divisor = aspect < 2.0f ? 40.0f : 53.0f;
  const float distance = (float)(view_width / 32) / divisor * 20.0f;
  return distance < home_camera_dist_min ? home_camera_dist_min
                                         : (distance > home_camera_dist_max ? home_camera_dist_max : distance);
}

// Position i names row i of config_keys; nothing ties the two together but their order. A name
// must stay under 64 characters, both to fit here and because get_next_word empties longer words,
// which could then never match.
const char config_key_names[num_config_keys][64] = {
    "version",
    "fullscreen",
    "borderless",
    "vsync",
    "window_width",
    "window_height",
    "camera_dist",
    "gamma",
    "screen_shake",
    "quality_lighting",
    "bloom",
    "music_volume",
    "combat_volume",
    "sfx_volume",
    "show_helm",
    "auto_walk_up_one",
    "always_show_item_names",
    "default_style",
    "hp_bar",
    "map_mode",
    "map_transparency",
    "latest_news",
    "first_tips",
    "rain",
    "pickup_seeds",
    "gamepad",
    "xbox_input",
    "direction_dig",
    "cloud_saves",
    "verbose_loading",
    "damage_numbers",
    "key_move_left",
    "key_move_right",
    "key_move_up",
    "key_crouch",
    "key_jump",
    "key_interact",
    "key_recharge",
    "key_sleep",
    "key_shift",
    "key_ctrl",
    "key_hotbar_1",
    "key_hotbar_alt_1",
    "key_hotbar_2",
    "key_hotbar_alt_2",
    "key_hotbar_3",
    "key_hotbar_alt_3",
    "key_hotbar_4",
    "key_hotbar_alt_4",
    "key_hotbar_5",
    "key_hotbar_alt_5",
    "key_hotbar_6",
    "key_hotbar_alt_6",
    "key_hotbar_7",
    "key_hotbar_alt_7",
    "key_hotbar_8",
    "key_hotbar_alt_8",
    "key_hotbar_9",
    "key_hotbar_alt_9",
    "key_hotbar_10",
    "key_hotbar_alt_10",
    "key_hotbar_11",
    "key_hotbar_alt_11",
    "key_hotbar_12",
    "key_hotbar_alt_12",
    "key_inventory",
    "key_inventory_alt",
    "key_crafting",
    "key_crafting_alt",
    "key_minimap",
    "key_minimap_alt",
    "key_minimap_up",
    "key_minimap_down",
    "key_survival",
    "key_enter",
    "key_escape",
    "key_recall",
    "key_story_log",
    "key_achievement_panel",
    "key_directional_dig",
    "key_quest_log",
};

// Relies on the bindings being the last block of the table: everything from first_key_code to the
// end is reset, so a setting appended after them would be reset too.
void config_reset_key_bindings() {
  for (int i = first_key_code; i < num_config_keys; i++) set_key_default(&config, i);
}

// The index is a row of config_keys, not a key code. The raw value is stored first and corrected
// in place by the clamp, so setting a window dimension also replaces camera_dist.
void config_set_value(int index, const char *text) {
  if (!KVT_ASSERT(index >= 0 && index < num_config_keys)) return;
  if (!KVT_ASSERT(text)) return;
  char *field = (char *)&config + config_keys[index].offset;
  switch (config_keys[index].kind) {
    case kind_bool:
      *(bool *)field = text_to_int(text) != 0;
      break;
    case kind_float:
      *(float *)field = (float)atof(text);
      break;
    default:
      *(int32_t *)field = text_to_int(text);
      break;
  }
  if (const config_clamp *clamp = clamp_of(index)) apply_clamp(*clamp, field, config_keys[index].kind);
}

// The answer covers the leading blanks as well as the word, so the next call can start at source
// plus the answer: "  gamma 1.5" gives "gamma" and 7. A zero byte ends a word too. An overlong
// word is still consumed in full, which keeps the following word in step although dest is empty.
int get_next_word(const char *source, const char *source_end, char *dest) {
  const char *position = source;
  while (position < source_end && (*position == ' ' || *position == '\t')) position++;
  const char *start = position;
  while (position < source_end && *position != ' ' && *position != '\t' && *position != 0) position++;
  size_t length = (size_t)(position - start);
  // 63 characters is the longest word that leaves room for the terminator in the 64-byte buffers.
  if (length >= 64) length = 0;
  memcpy(dest, start, length);
  dest[length] = 0;
  return (int)(position - source);
}

// Lines are applied in file order, so a repeated key takes its last value. Order also matters for
// camera_dist: the window lines recompute it, and the saved camera_dist line comes after them and
// so wins.
void config_decode(const char *file_data, uint32_t file_size) {
  if (!KVT_ASSERT(file_data)) return;
  if (!KVT_ASSERT(file_size > 0)) return;
  const char *end = file_data + file_size;
  const char *line = file_data;
  while (line < end) {
    // A line runs to its carriage return; the byte after it (the line feed) is skipped.
    const char *line_end = line;
    while (line_end < end && *line_end != '\r') line_end++;
    // Lines of 1024 bytes or more are skipped whole; words after the second on a line are ignored.
    if (line_end - line < config_file_line_size) {
      char key[64], value[64];
      int used = get_next_word(line, line_end, key);
      get_next_word(line + used, line_end, value);
      // An empty key, from a blank line or an overlong first word, matches nothing and skips the
      // search. Names compare without regard to case, and unknown keys are dropped.
      for (int i = 0; key[0] && i < num_config_keys; i++) {
        if (strcasecmp(key, config_key_names[i]) == 0) {
          config_set_value(i, value);
          break;
        }
      }
    }
    // Compares the remaining length instead of adding 2 first, so line never points beyond the
    // end. A final CR LF leaves exactly 2 bytes and finishes the loop.
    line = end - line_end > 2 ? line_end + 2 : end;
  }
}

// Works only between the allocation and the release in config_file_save. The 81 keys fit well
// within the 128 lines; further lines are refused with a report.
void config_file_add_line(const char *line) {
  if (!KVT_ASSERT(config_file_save_data != NULL)) return;
  if (!KVT_ASSERT(num_config_file_lines >= 0)) return;
  if (!KVT_ASSERT(num_config_file_lines < max_config_file_lines)) return;
  KVT_sprintf(config_file_save_data[num_config_file_lines], config_file_line_size, "%s\r\n", line);
  num_config_file_lines++;
}

void config_file_add_bool_line(const char *key, bool value) {
  char line[config_file_line_size];
  KVT_sprintf(line, sizeof(line), "%s %s", key, value ? "1" : "0");
  config_file_add_line(line);
}

void config_file_save(const config_data *record) {
  if (!KVT_ASSERT(record)) return;
  // A buffer that is already there means another save is under way; going on would lose its memory
  // and mix the lines.
  if (!KVT_ASSERT(config_file_save_data == NULL)) return;
  config_file_save_data =
      (char(*)[config_file_line_size])KUV_MALLOC(max_config_file_lines * config_file_line_size, "config file save");
  if (!KVT_ASSERT(config_file_save_data != NULL)) return;
  num_config_file_lines = 0;
  for (int i = 0; i < num_config_keys; i++) {
    const char *field = (const char *)record + config_keys[i].offset;
    char line[config_file_line_size];
    switch (config_keys[i].kind) {
      case kind_bool:
        config_file_add_bool_line(config_key_names[i], *(const bool *)field);
        break;
      case kind_int_saved_as_bool:
        config_file_add_bool_line(config_key_names[i], *(const int32_t *)field != 0);
        break;
      case kind_float:
        // Floats keep two decimals, so a camera distance of 30.1887 comes back as 30.19 on the
        // next load.
        KVT_sprintf(line, sizeof(line), "%s %0.2f", config_key_names[i], (double)*(const float *)field);
        config_file_add_line(line);
        break;
      case kind_int:
        KVT_sprintf(line, sizeof(line), "%s %i", config_key_names[i], *(const int32_t *)field);
        config_file_add_line(line);
        break;
    }
  }
  appdata_file_text_save(u"kvt_config.txt", config_file_save_data, num_config_file_lines);
  if (!KVT_ASSERT(config_file_save_data != NULL)) return;
  kuv_free(config_file_save_data);
  // Clearing the pointer is what lets the next save pass its check at the top.
  config_file_save_data = nullptr;
  num_config_file_lines = 0;
}

// Defaults come first so that keys absent from the file, or a file that cannot be loaded, still
// leave a complete record.
void config_load() {
  for (int i = 0; i < num_config_keys; i++) set_key_default(&config, i);
  // These fields have no row in config_keys, so the loop above does not reach them.
  config.map_zoom = config.map_offset_x = config.map_offset_y = 0.0f;
  config_reset_key_bindings();
  game_hooks.set_interface_scale(1920, 1080);
  if (!appdata_file_exist(u"kvt_config.txt")) {
    // On a first run the defaults become the file. The interface scale needs no second call, since
    // 1920x1080 is also the default window size.
    config_file_save(&config);
    return;
  }
  uint32_t file_size = 0;
  char *file_data = (char *)appdata_file_load(u"kvt_config.txt", &file_size);
  if (file_data) {
    config_decode(file_data, file_size);
    // The loaded bytes belong to this function, and config_decode keeps no pointer into them.
    kuv_free(file_data);
  }
  // Kept apart because the upgrade overwrites config.version, while the test for saving needs the
  // old number. A file without a version line keeps the default 4 and is not upgraded.
  int32_t version_read = config.version;
  // Older versions fall through the steps they lack: 0 runs the steps of 1 and 3 as well. Version
  // 2 stands alone because it needs the camera reset but must leave the crafting key untouched.
  // Versions above 4 stay as read.
  switch (version_read) {
    case 0:
      config_reset_key_bindings();
      [[fallthrough]];
    case 1:
      // 'c' is also the default of key_achievement_panel, so the alternative crafting key gives
      // way; any other choice of the player is kept.
      if (config.key_crafting_alt == 'c') config.key_crafting_alt = 0;
      config.camera_dist = 30.0f;
      [[fallthrough]];
    case 3:
      config.quality_lighting = 2;
      config.version = config_current_version;
      break;
    case 2:
      config.camera_dist = 30.0f;
      config.quality_lighting = 2;
      config.version = config_current_version;
      break;
    default:
      break;
  }
  if (version_read <= 3) config_file_save(&config);
  game_hooks.set_interface_scale(config.window_width, config.window_height);
}
