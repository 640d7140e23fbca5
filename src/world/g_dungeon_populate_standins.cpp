// Stand-ins for the world population until it is built: nothing is spawned.
#include "world/g_dungeon.h"
#include "world/g_dungeon_populate.h"

// Each body is empty or returns a constant, so a call draws no random number and touches no tile:
// a generator code handed to one of the handlers stays in its tile. Callers that need a value get
// 0 as the boss class and -1 from dungeon_spawn_map_boss.
void spawn_torch(uint32_t, int32_t, int32_t) {}
void spawn_door(uint32_t, int32_t, int32_t) {}
void spawn_secret_enter(uint32_t, int32_t, int32_t) {}
void spawn_secret_exit(uint32_t, int32_t, int32_t) {}
void spawn_mushroom(uint32_t, int32_t, int32_t) {}
void spawn_left_object(uint32_t, int32_t, int32_t, int32_t, int32_t) {}
void spawn_centered_object(uint32_t, int32_t, int32_t, int32_t, int32_t) {}
int32_t get_boss_type(uint32_t, int32_t) { return 0; }
void rooms_spawn_unique_monsters(uint32_t, int32_t) {}
void dungeon_spawn_room_buildings() {}
void dungeon_spawn_zone_mushrooms() {}
void dungeon_spawn_zone_plants() {}
void spawn_surface_vegetation() {}
int32_t dungeon_spawn_map_boss(int32_t) { return -1; }

void surface_grow_plants() {}
void dungeon_spawn_prop_cluster(int32_t, int32_t, int32_t) {}
void respawn_surface_objects() {}
void spawn_main_world_objects() {}
