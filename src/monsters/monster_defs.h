// Data-table rows of the monster subsystem, as they stand in xls\monster_sprites.zdt,
// xls\monsters.zdt and xls\monster_scaling.zdt. The tail of a sprite-sheet row and the last
// word of a class row are run-time fields: zero in the file, written by the game.
#pragma once
#include <cstddef>
#include <cstdint>

#include "generated/kvt_ids.h"

constexpr int max_monster_level = 110;  // the scaling table has exactly this many rows
constexpr int max_unique_monsters = 19;

struct monster_sprite_definition_data {
  char monster_sprite_sheet[64];
  uint8_t active;
  char filename[64];  // loaded as "units\monsters\%s.rz6"
  uint8_t reserved_129[960];
  char palette_file[64];  // a name beginning with "." means none
  uint8_t reserved_1153[963];
  uint32_t palettes[256];  // run time: 32 x 8 ARGB palette image
  uint8_t loaded;          // run time
  uint8_t reserved_3141[3];
  uint32_t texture_id;   // run time
  uint32_t material_id;  // run time
  uint32_t model_id;     // run time
  int32_t height;
};
static_assert(sizeof(monster_sprite_definition_data) == 3160);
static_assert(offsetof(monster_sprite_definition_data, active) == 64);
static_assert(offsetof(monster_sprite_definition_data, filename) == 65);
static_assert(offsetof(monster_sprite_definition_data, palette_file) == 1089);
static_assert(offsetof(monster_sprite_definition_data, palettes) == 2116);
static_assert(offsetof(monster_sprite_definition_data, loaded) == 3140);
static_assert(offsetof(monster_sprite_definition_data, texture_id) == 3144);
static_assert(offsetof(monster_sprite_definition_data, model_id) == 3152);
static_assert(offsetof(monster_sprite_definition_data, height) == 3156);

struct monster_definition_data {
  char code_name[64];
  int32_t display_string;
  int32_t ultra_string;
  int32_t reserved_72;
  uint8_t title;
  uint8_t can_deactivate;
  uint8_t reserved_78[2];
  int32_t sprite_sheet;  // -1 none
  int32_t idle_sound;
  int32_t attack_sound;
  uint8_t ultra_100;
  uint8_t can_be_unique;
  uint8_t is_demon;
  uint8_t is_undead;
  uint8_t flies;
  uint8_t fly_bob;
  uint8_t waller;
  uint8_t gives_exp;
  int32_t hp;
  int32_t ultra_hp;
  int32_t regen_per_sec;
  float world_width;
  float world_height;
  int32_t damage_type;
  int32_t min_damage;
  int32_t max_damage;
  int32_t atk_rate;
  float atk_range;
  uint8_t ranged_atk;
  uint8_t fast_atk_anim;
  uint8_t reserved_142[2];
  float speed;
  float jump_speed;
  float anim_speed;
  uint8_t has_wand;
  uint8_t reserved_157[3];
  float rotate_x;
  float rotate_y;
  float wand_end_x;
  float wand_end_y;
  int32_t zone;
  uint8_t surface_respawn;
  uint8_t nightmare;
  uint8_t reserved_182[2];
  int32_t badlands_zone;
  uint8_t gold_drop;
  uint8_t survival_drop;
  uint8_t reserved_190[2];
  int32_t drop_rate;
  int32_t treasure;
  int32_t nightmare_kind;  // run time
};
static_assert(sizeof(monster_definition_data) == 204);
static_assert(offsetof(monster_definition_data, display_string) == 64);
static_assert(offsetof(monster_definition_data, title) == 76);
static_assert(offsetof(monster_definition_data, sprite_sheet) == 80);
static_assert(offsetof(monster_definition_data, ultra_100) == 92);
static_assert(offsetof(monster_definition_data, gives_exp) == 99);
static_assert(offsetof(monster_definition_data, hp) == 100);
static_assert(offsetof(monster_definition_data, world_width) == 112);
static_assert(offsetof(monster_definition_data, damage_type) == 120);
static_assert(offsetof(monster_definition_data, atk_range) == 136);
static_assert(offsetof(monster_definition_data, ranged_atk) == 140);
static_assert(offsetof(monster_definition_data, speed) == 144);
static_assert(offsetof(monster_definition_data, has_wand) == 156);
static_assert(offsetof(monster_definition_data, rotate_x) == 160);
static_assert(offsetof(monster_definition_data, zone) == 176);
static_assert(offsetof(monster_definition_data, surface_respawn) == 180);
static_assert(offsetof(monster_definition_data, badlands_zone) == 184);
static_assert(offsetof(monster_definition_data, gold_drop) == 188);
static_assert(offsetof(monster_definition_data, drop_rate) == 192);
static_assert(offsetof(monster_definition_data, treasure) == 196);
static_assert(offsetof(monster_definition_data, nightmare_kind) == 200);

struct monster_scaling_definition_data {
  int32_t level;  // row i holds level i + 1
  float monster_hp_scale;
  float monster_dmg_scale;
  int32_t armor;
  float monster_hp_creative;
  float monster_dmg_creative;
  int32_t expected_plr_armor;
  int32_t reserved_28;
  int64_t xp_per_mob;
};
static_assert(sizeof(monster_scaling_definition_data) == 40);
static_assert(offsetof(monster_scaling_definition_data, armor) == 12);
static_assert(offsetof(monster_scaling_definition_data, expected_plr_armor) == 24);
static_assert(offsetof(monster_scaling_definition_data, xp_per_mob) == 32);

constexpr int32_t monster_type_badlands_boss = monster_class_badlands_pharaoh;  // monster class of the badlands boss

// ---- the data tables of these records (loaded by core/ec_tables.h) --------------------

extern monster_sprite_definition_data *monster_sprite_sheet_definitions;
extern int32_t num_monster_sprite_sheet_definitions;
extern monster_definition_data *monster_definitions;
extern int32_t num_monster_definitions;
extern monster_scaling_definition_data *scaling_definitions;
extern int32_t num_scaling_definitions;

// Checked row access: the row, or null with an assertion when the index lies outside the table
// actually loaded.
const monster_definition_data *monster_definition_get(int32_t monster_class);
// Describes these tables to the data-table loader with their derived fields (image-init).
void monster_defs_image_init();
