// Helpers shared by the world folder's own source files (not for other folders).
#pragma once
#include "world/g_dungeon.h"

// floor(v) as an int, clamped far outside the world so the conversion stays defined.
int32_t dungeon_floor(float v);
// Whether the world id is valid and the world memory exists (asserting otherwise).
bool dungeon_world_ok(uint32_t world_id);
// Whether a tile id is solid ground (1..149).
bool tile_is_solid_id(int32_t id);

// ---- play-time modules (digging, selection, rooms and queries) ----------------------------------

// The current client's index: game_globals.client's id, 0 without one; an id above 3 is
// reported ("game_globals.client->client_id < max_clients") and answers 0.
uint32_t world_current_client();
// The tile at (x & 511, y) after checking the world (reported) and the row (quiet); null when
// either fails.
dungeon_location *world_tile_checked(uint32_t world_id, int32_t x, int32_t y);
// The tile table row of a block id 1..149 that the loaded table holds, else null (no report).
const tile_definition_data *world_tile_row(int32_t tile_id);
// The prop table row of a prop id 1.. that the loaded table holds, else null (no report).
const prop_definition_data *world_prop_row(int32_t prop_id);
