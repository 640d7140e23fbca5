// Helpers shared by the world folder's own source files (not for other folders).
#pragma once
#include "world/g_dungeon.h"

// floor(v) as an int, clamped far outside the world so the conversion stays defined.
int32_t dungeon_floor(float v);
// Whether the world id is valid and the world memory exists (asserting otherwise).
bool dungeon_world_ok(uint32_t world_id);
// Whether a tile id is solid ground (1..149).
bool tile_is_solid_id(int32_t id);
