// The world grids: three tile-grid worlds allocated once when app mode 0 starts.
#pragma once
#include "core/ec_types.h"

struct dungeon_location;

extern dungeon_location *world_list;  // the three world grids (tracked allocation), or null

// Allocates the world grids (world_list must be null before); false on failure.
bool world_allocate_memory();

// The x at which the current client's view shows a world x (across the 512-column wrap).
float dungeon_wrap_view_x(float x);

extern int32_t num_active_dungeon_locations;  // timed-tile list entries visited by the last update
