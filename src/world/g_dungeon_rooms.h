// Rooms and the corruption band during play: a boss room of the secret world opens its exit when
// its boss falls, the last monster of a room drops the room's chest, a scroll reveals an
// unexplored room on the map; the band of flesh columns on the main world's surface starts with a
// quest, grows one column on each side at intervals and brings its monster and a surface NPC.
// Also the room and portal queries.
//
// Use (world step, in this order): dungeon_spawn_timed_tile_dust(); dungeon_update_timed_tiles();
//      dungeon_update_corruption();
#pragma once
#include "core/ec_matrix.h"
#include "core/ec_types.h"
#include "generated/kvt_ids.h"
#include "world/world_defs.h"

struct unit;

// corruption_state: 0 after world creation, 2 once started; saved values 0..corrupt_state_stop
// are accepted on load and every value but 2 behaves like 0.
constexpr int32_t corruption_state_started = 2;
constexpr int32_t corrupt_state_stop = 3;
constexpr int32_t corruption_started_timer = 2700;
constexpr int32_t corruption_max_span = 409;  // (right - left) mod 512 beyond which the band stops
constexpr int32_t monster_class_corruption = monster_class_boar;
constexpr int32_t npc_class_corruption = 6;
constexpr int32_t object_class_boss_exit = object_class_object_136;
constexpr int32_t object_class_closed_chest = object_class_chest;
constexpr int32_t object_class_closed_rare_chest = object_class_object_076;
constexpr int32_t tile_boss_exit_floor = 44;
constexpr uint32_t room_flag_chained = 0x02;

// Whether a loaded corruption_state is one the game accepts (0..corrupt_state_stop).
bool dungeon_corruption_state_valid(int32_t state);

// A boss room of the secret world whose boss fell: seven floor tiles and the exit object.
void dungeon_open_boss_room(uint32_t room_id);
// One monster of a room died; the last one drops the room's chest.
void dungeon_room_monster_killed(uint32_t room_id);
// Reveals a barely mapped room near the position's row on the map; true when one was revealed.
bool dungeon_scroll_room_location(uint32_t world_id, const vector2d *position);
// The room id of tile (x, y); invalid_id for a row outside the world.
uint32_t dungeon_get_room_id(uint32_t world_id, int32_t x, int32_t y);
// The bounds of a room, or null (reported) for an id outside the table.
ibox *dungeon_get_room_bounds(uint32_t room_id);
// The world of a room (reported, 0 for an id outside the table).
uint32_t dungeon_room_get_world_id(uint32_t room_id);
// The portal location of a portal world (0, 1) and zone, or null (reported).
ivector2d *dungeon_get_portal_location(uint32_t world_id, int32_t zone);

// Whether column x of the main world is corrupted (the foreground below its surface is flesh).
bool dungeon_column_is_corrupted(int32_t x);
// Starts the corruption: its quest objective, the started state and the corruption NPC.
void dungeon_start_corruption();
// Makes sure the corruption monster exists: the one found (with two local players) or made; null
// when none was found or made.
unit *dungeon_spawn_corruption_monster();
// One world step of the corruption band.
void dungeon_update_corruption();
