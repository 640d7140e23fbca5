// Helpers shared by the world folder's own source files (not for other folders).
#pragma once
#include "world/g_dungeon.h"

// floor(v) as an int, clamped far outside the world so the conversion stays defined.
int32_t dungeon_floor(float v);
// Whether the world id is valid and the world memory exists (asserting otherwise).
bool dungeon_world_ok(uint32_t world_id);
// Whether a tile id is solid ground (1..149).
bool tile_is_solid_id(int32_t id);

// ---- columns that may hold units ----------------------------------------------------------------

// Per world and row, one bit per column (bit x % 64 of word x / 64), set whenever a unit is linked
// on that tile: a clear bit means the tile's unit list is empty. A set bit may outlive the list (a
// removal leaves it); the waking scan of the view clears it when it finds the list empty. Every
// place that links a unit on a tile marks the tile with dungeon_mark_unit_tile.
constexpr int32_t unit_column_words = irlg_width / 64;
extern uint64_t dungeon_unit_columns[num_worlds][irlg_height][unit_column_words];
// Marks the tile loc of the world as one that may hold units (loc lies in that world's grid).
__attribute__((no_instrument_function)) inline void dungeon_mark_unit_tile(uint32_t world_id,
                                                                           const dungeon_location *loc) {
  const ptrdiff_t at = loc - &world_list[world_id].dungeon[0][0];
  dungeon_unit_columns[world_id][at / irlg_width][(at % irlg_width) / 64] |= uint64_t{1} << (at % 64);
}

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
