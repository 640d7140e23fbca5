// World population: the handlers of the generator's spawn codes, the zone boss classes, the
// unique monsters of the dungeon zones, the map boss, the buildings of building rooms, and the
// surface and zone plantings. Every choice draws from the shared random source and the picker.
//
// Use: a new main world: spawn_main_world_objects() (or respawn_surface_objects() and the zone
//      passes under a kept town), spawn_surface_vegetation(), then the spawn codes through the
//      handlers, rooms_spawn_unique_monsters(world_main, 0), dungeon_spawn_room_buildings().
// A room's monster count grows only by the monsters actually made.
#pragma once
#include "core/ec_types.h"

// Spawn-code handlers (each first clears its code from the tile).
void spawn_torch(uint32_t world_id, int32_t x, int32_t y);
void spawn_door(uint32_t world_id, int32_t x, int32_t y);
void spawn_secret_enter(uint32_t world_id, int32_t x, int32_t y);
void spawn_secret_exit(uint32_t world_id, int32_t x, int32_t y);
void spawn_mushroom(uint32_t world_id, int32_t x, int32_t y);
// An object of the class at the left (x, y + 1 - 0.0001) or centred standing position.
void spawn_left_object(uint32_t world_id, int32_t x, int32_t y, int32_t code, int32_t object_class);
void spawn_centered_object(uint32_t world_id, int32_t x, int32_t y, int32_t code, int32_t object_class);
// The boss monster class of a world's zone (0 reported for a bad zone).
int32_t get_boss_type(uint32_t world_id, int32_t zone);
// Three unique monsters per zone of the main world from first_zone on.
void rooms_spawn_unique_monsters(uint32_t world_id, int32_t first_zone);
// The building of every building room.
void dungeon_spawn_room_buildings();
// 32 mushrooms in each main-world dungeon zone.
void dungeon_spawn_zone_mushrooms();
// 32 badlands mushrooms in each of the badlands' zones 0..3.
void dungeon_spawn_zone_plants();
// The badlands surface planting.
void spawn_surface_vegetation();
// One object of the class on a random badlands surface column without an object.
void spawn_badlands_surface_object(int32_t object_class);
// Periodic surface growth: spawns missing grass, wheat, sticks, rocks, cabbages and carrots.
void surface_grow_plants();
// Scatters a cluster of props of a class around a tile of the main world (draws further random
// numbers).
void dungeon_spawn_prop_cluster(int32_t x, int32_t y, int32_t prop_class);
// The starting surface of a new main world (nothing when it has fewer than 64 grass spots).
void spawn_main_world_objects();
// The surface objects of a new world under a kept town.
void respawn_surface_objects();
// Picker fills: mushroom colours 0..7 weighted by the current player's knowledge, or once each.
void picker_fill_mushroom_types();
void picker_fill_mushroom_colors();
// An object of the class at a spot value taken out of the picker (nothing when it is empty).
void obj_picker_spawn(uint32_t world_id, int32_t object_class);
// As obj_picker_spawn in the main world; with an empty picker a surface column without a building.
void obj_picker_or_surface_spawn(uint32_t ignored, int32_t object_class);
// Puts a prop on 4..8 connected dirt tiles of the main world from (x, y) on.
void dungeon_spawn_prop_cluster(int32_t x, int32_t y, int32_t prop);
// Deletes the objects of classes 141, 142, 143 and 145 from rows 0..319 of the secret world.
void dungeon_remove_obsolete_objects();
// Rebuilds rows 0..319 of the secret world empty (one draw: its start column).
void dungeon_create_secret_surface();
