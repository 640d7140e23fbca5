// World population: the handlers of the generator's spawn codes, bosses, unique monsters, room
// buildings and the zone and surface plantings.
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
// Periodic surface growth: spawns missing grass, wheat, sticks, rocks, cabbages and carrots.
void surface_grow_plants();
// Scatters a cluster of props of a class around a tile of the main world (draws further random
// numbers).
void dungeon_spawn_prop_cluster(int32_t x, int32_t y, int32_t prop_class);
