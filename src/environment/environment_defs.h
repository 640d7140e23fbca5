// Data-table rows of the environment: world objects (xls\objects.zdt) and pets
// (xls\ambient.zdt). Fields marked "written by the loader" or "written by the graphics load"
// are zero in the file and filled at run time.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int num_object_types = 183;  // classes 0..182 have their own placing rules
constexpr int num_ambient_types = 26;

struct object_definition_data {
  char object_type[64];
  int32_t display_string;
  int32_t use_sound;
  uint8_t can_deactivate;
  uint8_t is_chopable;
  uint8_t can_select;
  uint8_t can_operate;
  uint8_t can_pickup;
  uint8_t shift_pickup;
  uint8_t is_tall_object;
  uint8_t open_crafting;
  int32_t interact_quantity;
  int32_t interact_item;
  int32_t extra_percent;
  int32_t replace;
  int32_t pickup_item;
  int32_t new_world_item;
  uint8_t place_ground;
  uint8_t check_nearby;
  uint8_t reserved_106[2];
  int32_t growth_rate;
  int32_t rot_rate;
  int32_t perennial;
  int32_t season_flags;
  int32_t season_item;
  int32_t hit_points;
  uint8_t light_flicker;
  uint8_t reserved_133[3];
  float light_radius;
  int32_t light_red;
  int32_t light_green;
  int32_t light_blue;
  uint32_t light_color;  // written by the loader
  float world_width;
  float world_height;
  float world_depth;
  uint8_t animates;
  uint8_t reserved_169[3];
  int32_t pixel_x;
  int32_t pixel_y;
  int32_t pixel_width;
  int32_t pixel_height;
  float drawn_width;   // written by the loader: pixel_width * 0.125
  float drawn_height;  // written by the loader: pixel_height * 0.125
  float wrld_width_var;
  float wrld_height_var;
  float tex_coords[4];  // written by the graphics load: u0, v0, u1, v1
};
static_assert(sizeof(object_definition_data) == 220);
static_assert(offsetof(object_definition_data, display_string) == 64);
static_assert(offsetof(object_definition_data, can_deactivate) == 72);
static_assert(offsetof(object_definition_data, open_crafting) == 79);
static_assert(offsetof(object_definition_data, interact_quantity) == 80);
static_assert(offsetof(object_definition_data, new_world_item) == 100);
static_assert(offsetof(object_definition_data, place_ground) == 104);
static_assert(offsetof(object_definition_data, growth_rate) == 108);
static_assert(offsetof(object_definition_data, hit_points) == 128);
static_assert(offsetof(object_definition_data, light_flicker) == 132);
static_assert(offsetof(object_definition_data, light_radius) == 136);
static_assert(offsetof(object_definition_data, light_red) == 140);
static_assert(offsetof(object_definition_data, light_color) == 152);
static_assert(offsetof(object_definition_data, world_width) == 156);
static_assert(offsetof(object_definition_data, world_depth) == 164);
static_assert(offsetof(object_definition_data, animates) == 168);
static_assert(offsetof(object_definition_data, pixel_x) == 172);
static_assert(offsetof(object_definition_data, pixel_height) == 184);
static_assert(offsetof(object_definition_data, drawn_width) == 188);
static_assert(offsetof(object_definition_data, wrld_width_var) == 196);
static_assert(offsetof(object_definition_data, tex_coords) == 204);

struct ambient_definition_data {
  char code_name[64];
  int32_t reserved_64;
  char sprite_filename[64];  // the sheet is "units\pets\<sprite_filename>.rz6"
  uint8_t reserved_132[960];
  uint8_t is_flying;
  uint8_t reserved_1093[3];
};
static_assert(sizeof(ambient_definition_data) == 1096);
static_assert(offsetof(ambient_definition_data, sprite_filename) == 68);
static_assert(offsetof(ambient_definition_data, is_flying) == 1092);

// ---- the data tables of these records (loaded by core/ec_tables.h) --------------------

extern object_definition_data *object_definitions;
extern int32_t num_object_definitions;
extern ambient_definition_data *ambient_definitions;
extern int32_t num_ambient_definitions;

// Checked row access: the row, or null with an assertion when the index lies outside the table
// actually loaded.
const ambient_definition_data *ambient_definition_get(int32_t type);
// Describes these tables to the data-table loader with their derived fields (image-init).
void environment_defs_image_init();
