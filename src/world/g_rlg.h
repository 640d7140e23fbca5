// The level generator: makes the three worlds of a game (the main world with its town zone and
// five dungeon zones, the secret world, the badlands) in its own working record, cell for cell
// from the shared random source, and publishes the outcome in rlg_data. It never touches the
// tile grid; world creation turns rlg_data into tiles, rooms and objects.
//
// Every draw is made in a fixed order: two machines that start from the same random state build
// the same worlds, and the order is part of every save.
//
// Use: rlg_clear(); rlg_create(&rlg_data);            // a new world
//      rlg_clear(); rlg_recreate(&request);           // the redo below the town at a difficulty
//      rlg_clear(); add_badlands_z3_rooms(d); fill_room_layouts(d, nullptr);
//      fill_rlg_results(&rlg_data, -1);               // the badlands alone
#pragma once
#include "core/ec_types.h"
#include "units/g_units.h"  // num_worlds and the world ids
#include "world/world_defs.h"

constexpr int num_badlands_zones = 4;
constexpr int max_rooms = 512;
constexpr int num_directions = 4;  // sides: 0 up, 1 right, 2 down, 3 left
constexpr int rlg_abort_count = 100;
constexpr int num_dungeon_layers = 3;  // layer indices 0 fore, 1 back, 2 far-back, 3 scratch
constexpr int rlg_town_rows = 320;     // rows 0..319 of the main world: the town zone

// Room flags set by the generator.
constexpr int32_t rlg_output_room_flag_boss = 0x1;
constexpr int32_t rlg_room_flag_chained = 0x2;
constexpr int32_t rlg_room_flag_flooded = 0x4;
constexpr int32_t rlg_room_flag_portal = 0x8;
constexpr int32_t rlg_room_flag_boss_entrance = 0x10;
constexpr int32_t rlg_room_flag_no_monsters = 0x20;
constexpr int32_t rlg_room_flag_story = 0x40;
constexpr int32_t rlg_room_flag_building = 0x80;
constexpr int32_t rlg_output_room_flag_miniboss = 0x100;

// Room types.
enum : int32_t {
  room_type_horizontal = 0,
  room_type_horizontal_dirt = 1,
  room_type_unconnected = 2,
  room_type_unconnected_dirt = 3,
  room_type_boss_enter_l = 4,
  room_type_boss_enter_r = 5,
  room_type_boss = 6,
  room_type_secret_portal_l = 7,
  room_type_secret_portal_r = 8,
  room_type_secret_end_r = 9,
  room_type_secret_end_l = 10,
  room_type_water = 11,
  room_type_story = 12,
  room_type_miniboss_enter_r = 13,
  room_type_miniboss_enter_l = 14,
  room_type_building = 15,
  room_type_main_secret_portal = 16,
  room_type_badlands_ring_start = 17,
  room_type_badlands_boss = 18,
  room_type_badlands_boss_last = 19,
};

// One generated room. attached[side] is the neighbour's index on that side, -1 none.
struct room_definition {
  int32_t flags;
  int32_t world;
  int32_t x, y;  // upper-left column (not wrapped: may lie outside 0..511) and row
  int32_t width, height;
  int32_t room_type;
  int32_t attached[num_directions];
  int32_t zone;
  int32_t blueprint;
};

// The layers of one world. mask is the scratch target of smoothing, then the room-placement
// mask (1 free, 0 taken or above the ground).
struct rlg_world_data {
  int32_t fore[irlg_height][irlg_width];
  int32_t back[irlg_height][irlg_width];
  int32_t farback[irlg_height][irlg_width];
  int32_t mask[irlg_height][irlg_width];
  int32_t prop[irlg_height][irlg_width];
  float surface[irlg_width];
  int32_t start_x, start_y;
};

// The working record (about 60 MB, allocated zero-filled once). Cleared by rlg_clear before
// every run; valid from the end of a run to the next clear.
struct rlg_work_data {
  rlg_world_data worlds[num_worlds];
  room_definition rooms[max_rooms];
  ibox room_boxes[max_rooms];
  int32_t num_rooms;
  int32_t corruption_column;
};

// The published result of a run (pointers into the working record).
struct rlg_output_world {
  int32_t *fore;  // [irlg_height][irlg_width] each
  int32_t *back;
  int32_t *farback;
  int32_t *prop;
  int32_t start_x, start_y;
};
struct rlg_output_room {
  int32_t room_id;  // the room's index, -1 for rooms of type 3
  int32_t zone;
  int32_t flags;
  int32_t blueprint;
  int32_t world;
};
struct rlg_output {
  rlg_output_world worlds[num_worlds];
  int32_t corruption_column;
  rlg_output_room rooms[max_rooms];
  int32_t num_rooms;
  ibox *room_boxes;
  int32_t map_boss_class;  // -1 none
};

// The request of a redo below the town.
struct rlg_input {
  int32_t fore[rlg_town_rows][irlg_width];  // rows 0..319 of the main world, 0 open / 1 solid
  ibox room0_bounds;
  int32_t difficulty;  // 0..11, 4..11 the map difficulties
  int32_t map_fore_dirt;
  int32_t map_back_dirt;
  int32_t map_blob_tile;
  int32_t map_fill;
  int32_t map_room_back;
  int32_t map_boss_class;
};

extern rlg_work_data *world_rlg;  // the generator's working record (tracked allocation), or null
extern rlg_output rlg_data;       // the published result of the last run

// Image set-up: no secret portal rooms placed, no horizontal layout used last.
void g_rlg_image_init();
// Allocates the working record zero-filled (world_rlg must be null before); false on failure.
bool rlg_init_memory();
// Fills the working record with zeros.
void rlg_clear();
// Fills the working record with zeros and gives its memory back until the next run writes it: the
// record is dead once a run's result has been copied into the worlds.
void rlg_release();
// Makes all three worlds from scratch into the (cleared) working record and publishes them.
void rlg_create(rlg_output *out);
// Remakes the main world from row 320 down, the secret world and the badlands for in->difficulty.
void rlg_recreate(rlg_input *in);
// Publishes the working record into out.
void fill_rlg_results(rlg_output *out, int map_boss_class);
// Builds the badlands world and appends its rooms.
void add_badlands_z3_rooms(int difficulty);
// Fills every listed room with its layout; in may be null except on map difficulties.
void fill_room_layouts(int difficulty, rlg_input *in);

// The first row below the usable part of a world (1920, 1920, 1280; 640 for worlds 0, 1 on maps).
int world_get_end_zones(int world, int difficulty);
// Rows of a world: 1952, 1952, 1312 (0 and an assertion for another world).
int world_get_height(int world);
// Whether the difficulty is a map difficulty (4..11).
bool rlg_is_map_difficulty(int difficulty);
// The grass tile of the current season (0 and an assertion for a bad season).
int get_seasonal_grass();
// Grass and dirt tiles of a world's surface; false on a null pointer.
bool get_world_grass_dirt(int world, int *grass, int *dirt);
