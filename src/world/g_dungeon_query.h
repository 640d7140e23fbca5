// Queries of single tiles that the rest of the game asks during play: the layer tile ids and
// solidity, liquid level, hit-point percentage, platforms, lava, door collision, the light colour
// of a lit vertex, the open-spot search, dirt mounds, the surface row of a main-world column and
// the wrap of a world x into the current client's view.
//
// Columns wrap (x & 511) unless a function says otherwise; rows outside 0..1951 give the neutral
// answer each line names. A tile id of 150 or more (a generator code left in the world) is never
// looked up in the tile table and counts as no tile.
//
// Use: if (dungeon_location_is_solid(world, x, y)) ...;
//      vector2d spot; dungeon_find_open_location(&spot, world, &where);
#pragma once
#include "core/ec_matrix.h"
#include "core/ec_types.h"

struct unit;

constexpr int32_t tile_timed = 72;  // the paladin's temporary tile
constexpr int32_t tile_dirt = 1;    // plain dirt of the main world and the surface
constexpr uint32_t dirt_mound_classes[4] = {72, 73, 152, 153};

// Whether a tile id is a row of the tile table (1..149); 0, codes and negatives are no tile.
bool tile_id_is_block(int32_t tile_id);

// Foreground id of tile (x, y); 0 for a row outside the world ("world_id < num_worlds": 0).
int32_t dungeon_get_foreground_tile(uint32_t world_id, int32_t x, int32_t y);
// Background id of tile (x, y); 0 for a row outside the world.
int32_t dungeon_get_background_tile(uint32_t world_id, int32_t x, int32_t y);
// The id of a layer 0..2; 0 for a row outside the world or a layer above 2.
int32_t dungeon_get_layered_tile(uint32_t world_id, int32_t x, int32_t y, int32_t layer);
// The solid flag of tile (x, y); a row outside the world and a bad world count as solid.
bool dungeon_location_is_solid(uint32_t world_id, int32_t x, int32_t y);

// The liquid level byte of tile (floor x, floor y); 0 for a row outside the world.
uint32_t dungeon_get_liquid_level(uint32_t world_id, float x, float y);
// hp * 100 / max hp of a layer; 100 when max hp is 0; -1 (reported) for a bad world or row.
int32_t dungeon_get_tile_hp_percent(uint32_t world_id, int32_t x, int32_t y, int32_t layer);
// Either platform bit of tile (x, y); true below the last row (negative rows count as below).
bool dungeon_location_has_platform(uint32_t world_id, int32_t x, int32_t y);
// Whether the foreground is lava (25); false outside the rows.
bool dungeon_location_is_lava(uint32_t world_id, int32_t x, int32_t y);
// Sets the solid flag on (x, y), (x, y - 1), ... for height tiles (a door's column).
void dungeon_place_door_collision(uint32_t world_id, int32_t x, int32_t y, int32_t height);
// Clears the solid flag on the same tiles.
void dungeon_remove_door_collision(uint32_t world_id, int32_t x, int32_t y, int32_t height);
// ARGB colour of a vertex lit at level light (0..255) on tile (x, y): grey, or coloured by the
// tile's light colour in coloured-light quality.
uint32_t dungeon_get_light_color(uint32_t world_id, int32_t x, int32_t y, int32_t light);
// The standing position of an open tile at or near position (squares of growing size, scanned
// row by row); the position unchanged for a bad world or when no tile is open.
vector2d *dungeon_find_open_location(vector2d *out, uint32_t world_id, const vector2d *position);
// The dirt-mound object (classes 72, 73, 152, 153, not being removed) on tile (x, y), or null.
unit *dungeon_get_dirt_mound(uint32_t world_id, int32_t x, int32_t y);
// Main world: the first row 2..319 of column x whose layer id is not 0 and which carries no
// building; 320 when there is none.
int32_t dungeon_get_surface_row(int32_t x, int32_t layer);

// The standing position of tile (x, y): (x + 0.5, y + 1 - 0.0001) in single precision.
vector2d dungeon_standing_position(int32_t x, int32_t y);
