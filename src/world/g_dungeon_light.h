// Lighting and unit draw order: every frame, for each client, the light word of the tiles around
// its view is rebuilt from nothing: sunlight falls down each column and is dimmed by the tiles it
// passes, tiles and units give off disks of light that walls shadow, and night vision lifts dark
// tiles to a minimum (marking them with dbits_night_vision). The same module draws the units of a
// client's view tile by tile, tall objects from the tiles above them, then the forced monsters.
//
// Light word of a tile: bits 0-7 the level (0 dark, 255 full), bits 8-31 the colour 0xRRGGBB.
// Every light writer compares its level with the stored level byte alone and, when higher,
// replaces the whole word: the brightest light of a tile wins and brings its colour. Sunlight and
// darkness assign the word outright.
//
// Use (each frame): for every client in order: player_set_view_focus(false);
//      dungeon_clear_lighting();  then for every client again: dungeon_lighting();
//      while drawing a client's view: dungeon_draw_units().
// A tile id of 150 or more left in a world gives no light and dims no sunlight.
#pragma once
#include "core/ec_matrix.h"
#include "core/ec_types.h"

constexpr int fast_light_grid_size = 64;  // a fast light's box fits 64 x 64 tiles (radius <= 31.5)
constexpr int32_t sunlight_margin = 10;   // columns and rows lit around a view
constexpr uint32_t light_white = 0xFFFFFFu;
constexpr int32_t nightvision_level = 32;              // the level night vision lifts dark tiles to
constexpr int32_t tall_object_rows = 12;               // a tall object's upper part covers the tile 12 above
constexpr uint32_t object_flag_skip_draw = 0x200000u;  // ocd.object_flags: skip the next draw

// Shared scratch of the fast light: cell [i][j] is the tile at row top + i, column left + j of
// the light's box, 1 while lit. Meaningful only inside one dungeon_apply_fast_light.
extern uint32_t fast_light_grid[fast_light_grid_size][fast_light_grid_size];

// Sunlight of the current client's view in its player's world (world 2 dims only below its
// deepest ground row).
void dungeon_clear_lighting();
// Writes sky light down the columns of the client's view box with a margin of 10.
void dungeon_apply_sunlight(uint32_t client_id, uint32_t world_id, int32_t first_dim_row);
// Tile lights, unit lights and night vision around the current client's view.
void dungeon_lighting();
// Lights tile (x, y) (x 0..511, y 0..1951) to level and its eight neighbours to level / 2.
void place_light_ball(uint32_t world_id, int32_t x, int32_t y, int32_t level, uint32_t colour);
// Marks the grid cells of the tile line (x0, y0) -> (x1, y1), starting at cell [gy][gx]: 1 until
// the first solid tile, 0 from it on.
void fast_light_line(uint32_t world_id, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t gx, int32_t gy);
// A disk of light shadowed by solid tiles (colour 0xAARRGGBB, alpha dropped).
void dungeon_apply_fast_light(uint32_t world_id, const vector2d *position, float radius, float intensity,
                              uint32_t colour);
// A disk of light through walls: no shadows, no half-level ring.
void dungeon_apply_fast_no_block_light(uint32_t world_id, const vector2d *position, float radius, float intensity,
                                       uint32_t colour);
// The level of tile (col, row) in a disk at position, or 0 when the tile's centre lies outside.
int32_t dungeon_disk_light_level(int32_t col, int32_t row, const vector2d *position, float radius, float intensity);
// Lifts the dark tiles (level 31 or less) around the current client's view to 32 and marks them.
void dungeon_nightvision(uint32_t world_id);
// Clears the night-vision marks around the client's view in its player's world.
void dungeon_clear_nightvision(uint32_t client_id);
// Draws the units around the current client's view (nothing for a blind player).
void dungeon_draw_units();
// Draws the tall objects standing 12 rows below tile (x, y) (the pass is on their upper tile).
void object_draw_tall_obj(uint32_t world_id, int32_t x, int32_t y);
