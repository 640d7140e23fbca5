// The level generator: makes the three worlds of a game in its own working record from the
// shared random source and publishes the outcome in rlg_data. It never touches the tile grid;
// world creation turns rlg_data into tiles, rooms and objects.
//
// Use: rlg_clear(); rlg_create(&rlg_data);            // a new world
//      rlg_clear(); rlg_recreate(&request);           // the redo below the town at a difficulty
#pragma once
#include "core/ec_types.h"
#include "units/g_units.h"  // num_worlds
#include "world/world_defs.h"

constexpr int max_rooms = 512;
constexpr int rlg_town_rows = 320;  // rows 0..319 of the main world: the town zone

// Room flags set by the generator that world creation reads.
constexpr int32_t rlg_output_room_flag_boss = 0x1;
constexpr int32_t rlg_output_room_flag_miniboss = 0x100;

struct rlg_work_data;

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

// Allocates the working record (world_rlg must be null before); false on failure.
bool rlg_init_memory();
// Fills the working record with zeros.
void rlg_clear();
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
