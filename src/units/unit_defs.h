// Data-table rows of the unit subsystem: damage types, missiles and character classes, as they
// stand in xls\damage_types.zdt, xls\missiles.zdt and xls\character_classes.zdt. Fields marked
// "written by the loader" are zero in the file and filled when the tables are loaded.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int num_damage_types = 6;
constexpr int num_missile_types = 63;
constexpr int num_character_classes = 8;
constexpr int num_leveling_ancient_items = 5;

// A damage type row is only its name.
struct damage_type_definition_data {
  char damage_type[64];
};
static_assert(sizeof(damage_type_definition_data) == 64);

struct missile_definition_data {
  char missile_type[64];
  float velocity;  // tiles per step
  float collision_radius;
  float drawn_diameter;
  uint32_t color;  // written by the loader: 0xFF000000 | red << 16 | green << 8 | blue
  int32_t red;
  int32_t green;
  int32_t blue;
  int32_t emitter;  // emitter type, -1 none
  uint8_t inaccurate;
  uint8_t hits_units;
  uint8_t gravity;
  uint8_t is_beam;
  int32_t damage_type;
  int32_t texture_index;  // <= 0 plain particle, 14 animated 14..17
  uint8_t texture_rotate;
  uint8_t reserved_109[3];
};
static_assert(sizeof(missile_definition_data) == 112);
static_assert(offsetof(missile_definition_data, velocity) == 64);
static_assert(offsetof(missile_definition_data, color) == 76);
static_assert(offsetof(missile_definition_data, red) == 80);
static_assert(offsetof(missile_definition_data, emitter) == 92);
static_assert(offsetof(missile_definition_data, inaccurate) == 96);
static_assert(offsetof(missile_definition_data, is_beam) == 99);
static_assert(offsetof(missile_definition_data, damage_type) == 100);
static_assert(offsetof(missile_definition_data, texture_index) == 104);
static_assert(offsetof(missile_definition_data, texture_rotate) == 108);

struct character_class_definition_data {
  char object_type[64];
  int32_t char_class_string;  // string id of the name
  int32_t char_class_desc;    // string id of the description
  uint8_t is_locked;
  uint8_t uses_int;
  uint8_t reserved_74[2];
  int32_t weapon_flags;
  int32_t ancient_1;  // ancient item classes for levels 1, 5, 10, 15, 20
  int32_t ancient_5;
  int32_t ancient_10;
  int32_t ancient_15;
  int32_t ancient_20;
};
static_assert(sizeof(character_class_definition_data) == 100);
static_assert(offsetof(character_class_definition_data, char_class_string) == 64);
static_assert(offsetof(character_class_definition_data, is_locked) == 72);
static_assert(offsetof(character_class_definition_data, uses_int) == 73);
static_assert(offsetof(character_class_definition_data, weapon_flags) == 76);
static_assert(offsetof(character_class_definition_data, ancient_1) == 80);
static_assert(offsetof(character_class_definition_data, ancient_20) == 96);

// ---- the data tables of these records (loaded by core/ec_tables.h) --------------------

extern damage_type_definition_data *damage_type_definitions;
extern int32_t num_damage_type_definitions;
extern missile_definition_data *missile_definitions;
extern int32_t num_missile_definitions;
extern character_class_definition_data *character_class_definitions;
extern int32_t num_character_class_definitions;

// Describes these tables to the data-table loader with their derived fields (image-init).
void unit_defs_image_init();
