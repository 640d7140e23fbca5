// Configuration file: the player's settings, one "key value" line each in "kvt_config.txt" in
// the application-data folder. The config record holds them; every subsystem reads it.
// config_load() sets the defaults, reads the file, upgrades one written by an older version
// (and writes it back), clamping values that are out of range; config_file_save() writes all
// 81 keys of a record (CR LF lines, in key-table order).
//
// Use: config_load();  ... if (config.bloom) ...;  edited.bloom = false; config_file_save(&edited);
#pragma once
#include "core/ec_types.h"

constexpr int num_config_keys = 81;
constexpr int max_config_file_lines = 128;
constexpr int config_file_line_size = 1024;
constexpr int config_current_version = 4;

struct config_data {
  int32_t version;
  bool fullscreen, borderless, vsync;
  uint8_t padding_0;  // explicit padding: the record lives in the game image, so no byte of it
                      // may be left to chance when it is copied (the options screens' edit copy)
  int32_t window_width, window_height;
  float gamma;
  int32_t quality_lighting;
  bool screen_shake, bloom;
  uint8_t padding_1[2];
  float music_volume, combat_volume, sfx_volume;
  bool show_helm, auto_walk_up_one, always_show_item_names;
  uint8_t padding_2;
  int32_t latest_news;
  bool first_tips, rain, pickup_seeds, gamepad;
  int32_t xbox_input;
  bool direction_dig, cloud_saves, verbose_loading;
  uint8_t padding_3;
  int32_t damage_numbers;  // used as on/off; saved as 0 or 1
  bool hp_bar;
  uint8_t padding_4[3];
  int32_t default_style, map_mode;
  float map_transparency;
  float map_zoom, map_offset_x, map_offset_y;  // the map view's own; not in the file
  float camera_dist;
  // Key codes (SDL key codes, 0 for none), in key-table order.
  int32_t key_move_left, key_move_right, key_move_up, key_crouch, key_jump, key_interact, key_recharge, key_sleep,
      key_shift, key_ctrl;
  int32_t key_hotbar_1, key_hotbar_alt_1, key_hotbar_2, key_hotbar_alt_2, key_hotbar_3, key_hotbar_alt_3, key_hotbar_4,
      key_hotbar_alt_4, key_hotbar_5, key_hotbar_alt_5, key_hotbar_6, key_hotbar_alt_6, key_hotbar_7, key_hotbar_alt_7,
      key_hotbar_8, key_hotbar_alt_8, key_hotbar_9, key_hotbar_alt_9, key_hotbar_10, key_hotbar_alt_10, key_hotbar_11,
      key_hotbar_alt_11, key_hotbar_12, key_hotbar_alt_12;
  int32_t key_inventory, key_inventory_alt, key_crafting, key_crafting_alt, key_minimap, key_minimap_alt,
      key_minimap_up, key_minimap_down, key_survival, key_enter, key_escape, key_recall, key_story_log,
      key_achievement_panel, key_directional_dig, key_quest_log;
};
static_assert(sizeof(bool) == 1 && sizeof(config_data) == 296, "config_data has no hidden padding");

extern config_data config;
// The save buffer: max_config_file_lines lines, allocated for one save only.
extern char (*config_file_save_data)[config_file_line_size];
extern int32_t num_config_file_lines;
// The key names in table order (lookup order and saved line order).
extern const char config_key_names[num_config_keys][64];

// The camera distance that suits a view of the given size, the one the Home key restores and a
// newly chosen window size sets: view width / 32 / 40 * 20 (wide views of aspect 2 or more divide
// by 53 and see further), clamped to 20..31. A height of 0 or less counts as a narrow view.
constexpr float home_camera_dist_min = 20.0f, home_camera_dist_max = 31.0f;
float home_camera_dist(int32_t view_width, int32_t view_height);

// Defaults, read, upgrade, and write back when upgraded.
void config_load();
// Writes every key of the record to "kvt_config.txt" (the file is left as it was on failure).
void config_file_save(const config_data *record);
// Stores one value by key index with the key's clamp rule.
void config_set_value(int index, const char *text);
// Splits file bytes into lines and sets each known key.
void config_decode(const char *file_data, uint32_t file_size);
// Puts the default key codes into the config record.
void config_reset_key_bindings();
// Reads one word (blanks and tabs separate) into dest (64 bytes; a word of 64 or more characters
// gives an empty dest); answers the bytes consumed.
int get_next_word(const char *source, const char *source_end, char *dest);
// Appends one line and CR LF to the save buffer.
void config_file_add_line(const char *line);
// Appends "key 1" or "key 0".
void config_file_add_bool_line(const char *key, bool value);
