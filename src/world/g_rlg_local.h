// Private declarations shared by the level generator's files (g_rlg*.cpp): the work state that
// carries over between runs, the tile tables by zone, and the steps that one file runs for
// another. Nothing outside src/world/g_rlg* includes this.
#pragma once
#include "world/g_rlg.h"

constexpr int rlg_room_wide = 64;  // rlg_wide_room_width
constexpr int rlg_room_thin = 32;
constexpr int rlg_room_high = 32;  // rlg_thin_room_height

// Bound of the searches that draw until they succeed: a search that reaches it asserts and
// takes its fallback instead of spinning until the random source's runaway guard.
constexpr int rlg_search_limit = 1000000;

#include "environment/g_environment.h"  // num_seasons, the day clock's seasons

// ---- tables (index = zone) ----
extern const int32_t zone_dirt[num_zones];
extern const int32_t zone_blob_tile[num_zones];
extern const int32_t zone_room_fill[num_zones];
extern const int32_t zone_room_back[num_zones];
extern const int32_t badlands_fore_dirt[num_badlands_zones];
extern const int32_t badlands_back_dirt[num_badlands_zones];

// ---- work state (game image) ----
extern bool secret_area_zones[num_zones];
extern int32_t placed_secret_area[num_zones];  // room index of the zone's secret portal room, -1 none
extern int32_t midpoint_size;
extern int32_t midpoint_mask;
extern int32_t badlands_surface[irlg_width];
extern int32_t last_64x32_layout;

// ---- cells ----
// Layer 0 fore, 1 back, 2 far-back, 3 mask (scratch) of a world; null for another index.
int32_t (*rlg_layer(int world, int layer))[irlg_width];
inline rlg_world_data &rlg_world(int world) { return world_rlg->worlds[world]; }
// Left out of the crash trace's function log: it runs for every cell of the per-cell passes.
__attribute__((no_instrument_function)) inline int rlg_wrap(int x) { return x & (irlg_width - 1); }

// ---- caves, surface and background ----
void init_secret_areas(int difficulty);
void dungeon_midpoint_displace(float line[], float roughness);
void rlg_random_fill(int world);
int rlg_count_wall_neighbours(int world, int x, int y, int layer);
void rlg_smooth_layer(int world, bool from_top, int layer);
void world_tiles_copy_layer(int world, int y_start, int layer_dest, int layer_src);
void rlg_build_background(int world);
void cell_remap(int world);
void complete_surface();
void change_dirt_layer(int zone, int difficulty);
void rlg_init_room_mask(int world, bool use_ground);
bool rlg_point_in_room(int world, int x, int y);
void rlg_add_clouds(int world);
void rlg_fill_bottom_rows(int world, int difficulty);
// The surface row (96..192) of a surface value.
int rlg_surface_row(float value);

// ---- rooms ----
void init_room_data(room_definition *room, int room_type, int zone, unsigned world);
void calc_ul_connecting_location(int room_index, room_definition *new_room, int side);
bool check_empty(room_definition *room);
void place_room(room_definition *room);
int add_to_room_list(room_definition *room);
void attach_rooms(int r1, int r2, int side);
// The connect check: a valid room index and side (asserted), and that side still free.
bool check_room_index_side(int room_index, int side);
int chain_rooms_across(int room_index, int side, int zone);
int add_boss_entrance(int room_index, int side, int zone);
void add_all_zone_0_rooms(int world);
void add_all_dungeon_rooms(int difficulty);
void add_all_story_rooms(int difficulty);
int chain_secret_rooms_across(int room_index, int side, int count, int zone);
void rlg_create_secret_world(int difficulty);
// Places and lists a set-up room; its index, or -1 (asserted) when the list is full.
int rlg_place_and_add(room_definition *room);

// ---- ore, blobs, veins, back holes ----
void get_ore_patch_types(int world, int difficulty, int zone, int *common, int *rare);
int rlg_grow_prop_patch(int world, int x, int y, int prop, int match);
int rlg_grow_tile_blob(int match, int x, int y, int tile);
int rlg_grow_back_hole(int world, int match, int x, int y);
int rlg_grow_vein(int x, int y, int prop, int match);
int badlands_grow_ore_patch(int x, int y, int match);
void rlg_add_zone_ore_patch(int prop, int match, int zone);
void rlg_add_dungeon_ore_patches(bool zone0_patches, int difficulty, int map_dirt);
void rlg_add_zone_blob(int zone, int tile);
void rlg_add_zone_veins(int prop, int match, int zone);
void rlg_add_dungeon_veins(int difficulty, int map_dirt);
void room_add_ore_patch(const room_definition *room, int common, int rare);
void room_add_back_holes(const room_definition *room);
void add_cobblestone_near_surface();

// ---- badlands ----
// Rows 0..1311 of the badlands' fore: 1 with 49 % (one untraced draw per cell), else 0.
void badlands_random_fill();
void badlands_ground();
void badlands_cell_remap();
void add_badlands_rooms();
int add_badlands_room_strip(int zone, int row0, int row1, int count);
int add_badlands_miniboss_entrance(int room_index, int side, int zone);
void add_badlands_boss_strip();
void badlands_add_ore_patch(int zone);
void badlands_add_bands(int row0, int row1, int base, const int tiles[], int count);

// ---- room layouts ----
constexpr int layout_64x32_width = 64, layout_64x32_height = 32;
constexpr int layout_32x32_width = 32, layout_32x32_height = 32;
constexpr int layout_16x8_width = 16, layout_16x8_height = 8;
constexpr int layout_8x8_width = 8, layout_8x8_height = 8;
constexpr int max_64x32_layouts = 32;
constexpr int num_boss_rooms = 13;
constexpr int num_layout_flags = 5;
constexpr int layout_special_portal = 1;  // layout type of the secret portal record
constexpr int layout_flooded = 7;         // layout type of the flooded record

// A 64 x 32 layout: rows of characters, each NUL-terminated.
struct layout_64x32_data {
  int32_t min_level;
  char rows[layout_64x32_height][layout_64x32_width + 1];
};
struct layout_32x32_data {
  int32_t layout_type;
  int32_t min_zone;
  uint8_t flag;
  char rows[layout_32x32_height][layout_32x32_width + 1];
};
struct layout_16x8_data {
  char rows[layout_16x8_height][layout_16x8_width + 1];
};
struct layout_8x8_data {
  char rows[layout_8x8_height][layout_8x8_width + 1];
};
// A special layout (boss entrances, badlands rooms) and a secret-world layout: rows only.
struct layout_64x32_rows {
  char rows[layout_64x32_height][layout_64x32_width + 1];
};
struct layout_32x32_rows {
  char rows[layout_32x32_height][layout_32x32_width + 1];
};

// The layout tables (initial data). Each table with an end record holds capacity entries at
// most, the end record included; the counts are taken by init_rlg_layout_room_data.
constexpr int horizontal_64x32_capacity = 9;
constexpr int unconnected_64x32_capacity = 9;
constexpr int horizontal_32x32_capacity = 2;
constexpr int unconnected_32x32_capacity = 13;
constexpr int water_16x8_capacity = 2;
constexpr int story_8x8_capacity = 2;
constexpr int num_special_layouts = 7;
constexpr int num_secret_layouts = 4;
extern const layout_64x32_data horizontal_64x32_layouts[horizontal_64x32_capacity];
extern const layout_64x32_data unconnected_64x32_layouts[unconnected_64x32_capacity];
extern const layout_64x32_data boss_64x32_layouts[num_boss_rooms];
extern const layout_64x32_rows special_64x32_layouts[num_special_layouts];  // types 4, 5, 13, 14, 17, 18, 19
extern const layout_32x32_data horizontal_32x32_layouts[horizontal_32x32_capacity];
extern const layout_32x32_data unconnected_32x32_layouts[unconnected_32x32_capacity];
extern const layout_32x32_rows secret_32x32_layouts[num_secret_layouts];  // types 7, 8, 9, 10
extern const layout_16x8_data water_16x8_layouts[water_16x8_capacity];
extern const layout_8x8_data story_8x8_layouts[story_8x8_capacity];

// Layout work state (game image).
extern int32_t layout_64x32[layout_64x32_height][layout_64x32_width];
extern int32_t layout_32x32[layout_32x32_height][layout_32x32_width];
extern int32_t layout_16x8[layout_16x8_height][layout_16x8_width];
extern int32_t layout_8x8[layout_8x8_height][layout_8x8_width];
extern int32_t current_layout_type;
extern int32_t prefill_buffer[layout_32x32_height][layout_32x32_width];
extern bool layout_flags[num_layout_flags];

void init_rlg_layout_room_data();
void tile_place(int rx, int ry, int value);
void layout_char_place(int rx, int ry, char ch, int fill, int alt);
void fill_64x32_horizontal_layout(int fill, int alt, int level);
void fill_layout_cave_normal(const layout_32x32_data *layout, int fill, int alt);
void fill_layout_cave_from_prefill(int alt);
void layout_place_wide_objects(int alt);
void fill_32x32_unconnected_dirt_room(int fill, int alt, int zone, int *layout_type);
bool fill_64x32_special_roomtype(int room_type, int fill, int alt);
void clear_room(const room_definition *room, int room_back, int alt);
void fill_horizontal_room(room_definition *room, int fill, int alt, int common, int rare, int level);
void fill_dirt_room(room_definition *room, int fill, int alt, int common, int rare);
void fill_secret_enter_room(room_definition *room, int fill, int alt, int common, int rare);
void fill_boss_entrance(room_definition *room, int fill, int alt);
void fill_secret_room(room_definition *room, int fill, int alt);
void fill_boss_room(room_definition *room, int fill, int alt, int boss_room_type);
void fill_badlands_special_room(room_definition *room, int fill, int alt);
void fill_water_room(room_definition *room, int alt);
void fill_story_room(room_definition *room, int alt);
int get_boss_room_type(int difficulty, int zone, const rlg_input *in);
// Layout counts taken by init_rlg_layout_room_data.
extern int32_t num_64x32_rooms, num_64x32_unconnected, num_32x32_horizontal, num_32x32_unconnected;
extern int32_t num_16x8_rooms, num_8x8_rooms;
