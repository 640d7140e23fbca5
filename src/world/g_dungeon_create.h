// World creation and regeneration: turns the level generator's result into the three worlds
// (tiles, the room table, the corruption start, spawn codes, room monsters), finds the players'
// start, and rebuilds worlds later: the redo below the town at a new difficulty, the badlands
// for a world made without them, and the shift of the surface 40 rows down.
//
// Use (new world): dungeon_clear_world(0, irlg_height); dungeon_create(true, false);
//      ... dungeon_populate_new_world(false);
// Every random draw comes from the shared random source in the order the operations give.
#pragma once
#include "core/ec_matrix.h"
#include "core/ec_types.h"
#include "world/g_dungeon.h"

struct rlg_output;

constexpr int max_dungeon_rooms = 512;
constexpr int max_monster_locations = 8;
constexpr int num_portal_worlds = 2;
constexpr int max_row_models = 64;
constexpr int32_t corruption_start_timer = 7200;

// Room flag bits read by world creation (the generator sets them).
constexpr uint32_t room_flag_boss = 0x1;
constexpr uint32_t room_flag_all_class_17 = 0x4;  // every monster class 17, their number doubled
constexpr uint32_t room_flag_half_monsters = 0x8;
constexpr uint32_t room_flag_no_monsters = 0x20;
constexpr uint32_t room_flag_story = 0x40;
constexpr uint32_t room_flag_building = 0x80;
constexpr uint32_t room_flag_miniboss = 0x100;

// One generated room. Valid up to rlg_data.num_rooms; `monsters` counts the room's living
// monsters (creation and bosses add, deaths subtract).
struct dungeon_room {
  int32_t zone;
  uint32_t flags;
  ibox bounds;  // ul = (x0, y0), lr = (x1, y1) from the generator's rectangle
  int32_t monsters;
  ivector2d chest_location;  // (0, 0) none
  ivector2d boss_exit;       // x starts as the generator's room value (a building's blueprint type)
  ivector2d monster_locations[max_monster_locations];
  int32_t num_monster_locations;
  int32_t level;  // monster level offset of the room
  uint32_t world;
};

// A terrain row model record: row -1 when unused.
struct dungeon_row_model {
  int32_t row;
  uint32_t model_ids[2];
};

extern dungeon_room dungeon_rooms[max_dungeon_rooms];
extern int32_t first_story_room;  // first room flagged 0x40, -1 none
extern int32_t zone_torch_classes[num_zones];
extern uint8_t corruption_columns[irlg_width];
extern int32_t corruption_left, corruption_right, corruption_state, corruption_timer;
extern ivector2d corruption_centre;
extern ivector2d corruption_spawn_location;
extern ivector2d portal_locations[num_portal_worlds][num_zones];  // (-1, -1) unset
extern int32_t invaders_left;
extern ivector2d map_boss_location;
extern int32_t map_boss_room_id;
extern int32_t map_boss_class;
extern dungeon_row_model dungeon_row_models[max_row_models];

// Image set-up: portals and row models unset, no story room.
void dungeon_create_image_init();

// Clears the unit and timed links of the main world's rows first..end-1 and of the other worlds,
// refills the alternate seeds, clears the portals and marks every view column as its own: the
// world reset before a world is made and before a saved world (or town) is read in.
void dungeon_clear_world(int32_t first_row, int32_t end_row);
// Sets every portal location to (-1, -1).
void dungeon_clear_portal_locations();
// Makes all three worlds from a fresh generator run (the town's rows 0..319 kept when asked).
void dungeon_create(bool set_up_corruption, bool keep_town);
// Fills the room table from the generator's result and writes the rooms' tile ids.
void dungeon_setup_rooms(const rlg_output *rlg);
// Turns one column of the main world's surface into flesh.
void dungeon_corrupt_column(int32_t x);
// Spawn codes, room monsters and uniques of all worlds, then the room buildings.
void dungeon_populate_worlds(int32_t first_unique_zone, int32_t difficulty);
// Fills a world just made by dungeon_create: under a kept (shared) town the town's surface objects
// again plus the zone mushrooms, plants and roaming monsters of every zone, else a new main
// world's surface objects; then the badlands planting and dungeon_populate_worlds(0, 0).
void dungeon_populate_new_world(bool town_kept);
// Turns one world's spawn codes into objects, spots and flags.
void dungeon_process_spawn_codes(uint32_t world_id, int32_t difficulty);
// Creates the monsters of one world's rooms.
void dungeon_rooms_spawn_monsters(uint32_t world_id, int32_t difficulty);
// Monster class 42 at random open spots of the main world's zones first..end-1.
void dungeon_spawn_roaming_monsters(int32_t first_zone, int32_t end_zone);
// The players' start position (the client is not used); false (reported) when no spot was found.
bool dungeon_get_start(vector2d *start, uint32_t client);
// Regenerates everything below the town at the new difficulty.
void dungeon_redo(int32_t old_difficulty, int32_t new_difficulty);
// Builds the badlands into a world that has none.
void dungeon_create_badlands();
// Moves the upper 320 rows of every world 40 rows down.
void dungeon_shift_down();
// Frees the terrain row models and marks every record unused.
void dungeon_free_row_models();
// True for the map difficulties 4..11.
bool dungeon_difficulty_is_map(int32_t difficulty);
// Clears a spawn code from a tile (it must hold the code and not be solid).
void clear_spawn_tile(uint32_t world_id, int32_t x, int32_t y, int32_t code);
