// Data-table rows of the world grid: block textures, props and tiles, as they stand in
// xls\block_textures.zdt, xls\props.zdt and xls\tiles.zdt. Fields marked "written by the
// loader" or "written by the terrain" are zero in the file and filled at run time.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/ec_types.h"

// Shape of every world: 512 columns (wrapping) by 1952 rows; a zone is 320 rows.
constexpr int irlg_width = 512;
constexpr int irlg_height = 1952;
constexpr int zone_height = 320;
constexpr int num_zones = 6;  // zone = row / 320; 0 the surface and town, 1..5 the dungeon
constexpr int num_rlg_tiles = 150;
constexpr int rlg_tile_empty = 0;

// An integer box: upper left and lower right (inclusive), e.g. room bounds and view boxes.
struct ibox {
  ivector2d ul;
  ivector2d lr;
};

constexpr int num_block_textures = 166;  // the terrain sheet walks rows 0..165
constexpr int max_alternates_per_block = 16;
constexpr int num_tile_types = 150;  // generated cells 1..149 are tile rows
constexpr int num_prop_types = 100;

struct block_texture_definition_data {
  char block_texture[64];
  int32_t alternates;  // 0..16 alternate images on the terrain sheet
  int32_t tech;
};
static_assert(sizeof(block_texture_definition_data) == 72);
static_assert(offsetof(block_texture_definition_data, alternates) == 64);
static_assert(offsetof(block_texture_definition_data, tech) == 68);

struct prop_definition_data {
  char prop_type[64];
  int32_t pixel_x;
  int32_t pixel_y;
  int32_t pixel_width;
  int32_t pixel_height;
  float size_in_tiles[2];  // written by the terrain: pixel size / 8
  float world_z;
  uint8_t can_flip;
  uint8_t reserved_93[3];
  float tex_coords[4];  // written by the terrain: u0, v0, u1, v1
  int32_t dig_item;     // item class, -1 none
  int32_t map_red;
  int32_t map_green;
  int32_t map_blue;
  uint32_t map_color;  // written by the loader
};
static_assert(sizeof(prop_definition_data) == 132);
static_assert(offsetof(prop_definition_data, pixel_x) == 64);
static_assert(offsetof(prop_definition_data, size_in_tiles) == 80);
static_assert(offsetof(prop_definition_data, world_z) == 88);
static_assert(offsetof(prop_definition_data, can_flip) == 92);
static_assert(offsetof(prop_definition_data, tex_coords) == 96);
static_assert(offsetof(prop_definition_data, dig_item) == 112);
static_assert(offsetof(prop_definition_data, map_red) == 116);
static_assert(offsetof(prop_definition_data, map_color) == 128);

struct tile_definition_data {
  char rlg_tile[64];
  int32_t dig_sound;
  int32_t hp;
  int32_t item;  // item class dropped when dug
  uint8_t dirt_overlay;
  uint8_t creep_kill;
  uint8_t paladin_replace;
  uint8_t blocks_ambient;
  uint8_t is_stone;
  uint8_t is_dirt;
  uint8_t is_ore;
  uint8_t reserved_83;
  int32_t light;
  int32_t dig_prop;  // -1 never converted
  int32_t dirt_zone;
  int32_t dirt_red;
  int32_t dirt_green;
  int32_t dirt_blue;
  uint32_t dirt_color;  // written by the loader
  int32_t texture_top;
  int32_t texture_front;
  int32_t texture_side;
  int32_t texture_bottom;
  int32_t map_red;
  int32_t map_green;
  int32_t map_blue;
  uint32_t map_color;          // written by the loader
  uint32_t map_color_half;     // written by the loader: each channel / 2
  uint32_t map_color_quarter;  // written by the loader: each channel / 4
};
static_assert(sizeof(tile_definition_data) == 152);
static_assert(offsetof(tile_definition_data, dig_sound) == 64);
static_assert(offsetof(tile_definition_data, dirt_overlay) == 76);
static_assert(offsetof(tile_definition_data, is_ore) == 82);
static_assert(offsetof(tile_definition_data, light) == 84);
static_assert(offsetof(tile_definition_data, dig_prop) == 88);
static_assert(offsetof(tile_definition_data, dirt_zone) == 92);
static_assert(offsetof(tile_definition_data, dirt_red) == 96);
static_assert(offsetof(tile_definition_data, dirt_color) == 108);
static_assert(offsetof(tile_definition_data, texture_top) == 112);
static_assert(offsetof(tile_definition_data, map_red) == 128);
static_assert(offsetof(tile_definition_data, map_color) == 140);
static_assert(offsetof(tile_definition_data, map_color_half) == 144);
static_assert(offsetof(tile_definition_data, map_color_quarter) == 148);

// ---- the data tables of these records (loaded by core/ec_tables.h) --------------------

extern block_texture_definition_data *block_texture_definitions;
extern int32_t num_block_texture_definitions;
extern prop_definition_data *prop_definitions;
extern int32_t num_prop_definitions;
extern tile_definition_data *tile_definitions;
extern int32_t num_tile_definitions;

// Checked row access: the row, or null with an assertion when the index lies outside the table
// actually loaded.
const block_texture_definition_data *block_texture_definition_get(int32_t id);
const prop_definition_data *prop_definition_get(int32_t id);
const tile_definition_data *tile_definition_get(int32_t id);
// Describes these tables to the data-table loader with their derived fields (image-init).
void world_defs_image_init();
