// The world grid: three tile worlds of 512 columns by 1952 rows (`world_list`), the tile record
// and its flag word, tile initialisation from the level generator's result, the derived per-tile
// data (hit points, dirt overlay, corner occlusion, room ids), the per-tile unit lists through
// which every unit is found by position, the box and point tests of collision and placing, and
// the per-client view focus that sets the camera and wakes the units near a view.
//
// Columns wrap (x & 511: column 511 borders column 0); rows do not (0 is the sky, 1951 the
// bottom; a row outside 0..1951 lies outside the world). A unit's position is its bottom centre
// in tiles; its tile is (floor(x), floor(y)).
//
// Use: world_allocate_memory() when app mode 0 starts (zero-filled, freed by app mode 12);
//      dungeon_init_location / dungeon_init_world_tile_data write tiles; units move only through
//      dungeon_place_unit / dungeon_remove_unit / dungeon_move_unit / dungeon_warp_unit /
//      dungeon_unit_transfer_worlds, so every unit in a world is on exactly one tile list.
#pragma once
#include "core/ec_matrix.h"
#include "core/ec_types.h"
#include "units/g_units.h"  // num_worlds and the world ids
#include "world/world_defs.h"

struct rlg_output;

// ---- shape of the worlds ------------------------------------------------------------------------

constexpr int num_tile_layers = 3;  // 0 foreground, 1 background, 2 farback
constexpr float dungeon_width_f = 512.0f;
constexpr float dungeon_height_f = static_cast<float>(irlg_height);  // 1952.0f

constexpr int max_tile_alt_seeds = 800;
constexpr int max_view_clients = 4;

// The seam: x brought across the column wrap to the side where toward_x lies, so that their
// difference is the short way round. When one of the two lies in the first quarter of the columns
// (x < 128) and the other in the last (x > 384), x moves by one world width (+512 or -512);
// otherwise it is returned unchanged.
constexpr float dungeon_wrap_toward(float x, float toward_x) {
  if (x < 128.0f && toward_x > 384.0f) return x + dungeon_width_f;
  if (x > 384.0f && toward_x < 128.0f) return x - dungeon_width_f;
  return x;
}

constexpr int tile_layer_fore = 0;
constexpr int tile_layer_back = 1;
constexpr int tile_layer_farback = 2;

// Tile ids with a meaning of their own.
constexpr int32_t tile_flesh = 91;       // flesh on open ground (raises a flesh prop above)
constexpr int32_t tile_flesh_deep = 92;  // flesh under ground
constexpr int32_t tile_lava = 25;
constexpr int32_t first_spawn_code = 150;  // ids 150 and above are generator spawn codes

// ---- flag word of a tile ------------------------------------------------------------------------

constexpr uint32_t dbits_ao_back = 0x0000000Fu;   // background corner occlusion (TL, TR, BL, BR)
constexpr uint32_t dbits_ao_fore = 0x000000F0u;   // foreground corner occlusion
constexpr uint32_t dbits_building = 0x00003F00u;  // blueprint type + 1 of the building on the tile
constexpr int dbits_building_shift = 8;
constexpr uint32_t dbits_flesh_prop = 0x00004000u;
constexpr uint32_t dbits_grass_prop = 0x00008000u;
constexpr uint32_t dbits_props = dbits_flesh_prop | dbits_grass_prop;
constexpr uint32_t dbits_mapped = 0x00010000u;
constexpr uint32_t dbits_map_icon = 0x00040000u;
constexpr uint32_t dbits_tall_obj = 0x00200000u;
constexpr uint32_t dbits_platform = 0x00400000u;
constexpr uint32_t dbits_platform_2 = 0x00800000u;
constexpr uint32_t dbits_platforms = dbits_platform | dbits_platform_2;
constexpr uint32_t dbits_night_vision = 0x01000000u;
constexpr uint32_t dbits_select_farback = 0x02000000u;
constexpr uint32_t dbits_vendor = 0x04000000u;
constexpr uint32_t dbits_select_back = 0x08000000u;
constexpr uint32_t dbits_select_refused = 0x10000000u;
constexpr uint32_t dbits_select_fore = 0x20000000u;
constexpr uint32_t dbits_flesh_tile = 0x40000000u;
constexpr uint32_t dbits_collide = 0x80000000u;
constexpr uint32_t dbits_collide_or_platform = dbits_collide | dbits_platforms;
// Bits that live only for a frame or a selection and are never saved.
constexpr uint32_t dbits_transient = dbits_night_vision | dbits_select_farback | dbits_select_back | dbits_select_fore;

// ---- the tile record ----------------------------------------------------------------------------

// One tile. Invariants: `location` and `box` name the tile's own coordinates once it has been
// initialised; `flags & dbits_collide` is set exactly when tile[0] lies in 1..149 unless doors or
// digging changed it since; `unit_list` heads the units whose floor(position) is this tile in
// this world (linked through unit.dungeon_next; only the unit-list operations below change it);
// `timed_next` links the world's timed tiles (only the timed-tile code changes it). Light,
// occlusion, dirt overlay and alternate seed are derived and never saved.
struct dungeon_location {
  uint32_t flags;
  int32_t dirt_overlay;         // 0 none, else 12 + neighbour mask (13..27)
  uint32_t dirt_overlay_color;  // ARGB dirt colour of the neighbour that caused it
  int32_t tile[num_tile_layers];
  int32_t max_hp[num_tile_layers];
  int32_t hp[num_tile_layers];
  int32_t prop;            // prop row; 0 or -1 none
  int32_t alternate_seed;  // 0..999
  uint32_t light;          // bits 0-7 level, bits 8-31 colour 0xRRGGBB
  float box[4];            // x, y, x + 1, y + 1
  uint32_t room_id;        // index into dungeon_rooms, invalid_id none
  uint32_t location;       // row in bits 0-15, column in bits 16-31
  uint32_t liquid_level;   // bits 0-7
  uint32_t timed_tile;     // bits 0-15 steps left, bits 16-31 the tile that replaces it
  dungeon_location *timed_next;
  unit *unit_list;
};

// One world: its tiles in row order, then the head of its timed-tile list.
struct world_data {
  dungeon_location dungeon[irlg_height][irlg_width];
  dungeon_location *timed_list;
};

// Per-client view record: camera target, visible tile box (columns unwrapped) and whether night
// vision was applied this frame.
struct view_tile_box_data {
  vector2d focus;
  ibox box;  // ul = (left column, top row), lr = (right column, bottom row)
  uint8_t night_vision_applied;
  uint8_t reserved[3];
};

// Per-client, per-column drawing record: identity 1 when the column is drawn at its own x.
struct view_column_data {
  uint8_t identity;
  uint8_t reserved[3];
  float view_x;
};

extern world_data *world_list;  // the three worlds (tracked allocation), null when not allocated
extern int32_t tile_alt_seeds[max_tile_alt_seeds];
extern int32_t tile_alt_seed_next;
extern int32_t world_deepest_ground[num_worlds];
extern float world_average_depth[num_worlds];
extern view_tile_box_data view_tile_boxes[max_view_clients];
extern view_column_data view_columns[max_view_clients][irlg_width];
extern int32_t num_active_dungeon_locations;  // timed-tile list entries visited by the last update

// Default dirt tile of each zone.
extern const int32_t zone_default_dirt[num_zones];

// ---- memory -------------------------------------------------------------------------------------

// Allocates the three worlds zero-filled (world_list must be null before); false on failure.
bool world_allocate_memory();

// ---- tile initialisation and derived data -------------------------------------------------------

// Sets up tile (x, y) (no wrapping) from its three layer ids; drops any unit list it held.
void dungeon_init_location(uint32_t world_id, int32_t x, int32_t y, int32_t fore, int32_t back, int32_t farback,
                           bool keep_neighbours);
// Both hit-point fields of one layer from the tile table (halved in game style 1).
void tile_set_hps(uint32_t world_id, int32_t x, int32_t y, int32_t layer);
// True for the grass tile kinds 2, 68..71 and 73.
bool tile_is_grass(int32_t tile_id);
// Sets the flesh prop bit of tile (x, y); a negative y does nothing.
void place_flesh_prop(uint32_t world_id, int32_t x, int32_t y);
// Recomputes one tile's corner-occlusion nibble for a layer (0 foreground, 1 and 2 background).
void calculate_surround_flags(uint32_t world_id, int32_t x, int32_t y, int32_t layer);
// calculate_surround_flags for the 3 x 3 tiles around (x, y); layer 2 does nothing.
void dungeon_calc_surrounding_ao(uint32_t world_id, int32_t x, int32_t y, int32_t layer);
// Recomputes the dirt overlay and its colour of one tile.
void dungeon_calc_dirt_overlay(uint32_t world_id, int32_t x, int32_t y);
// dungeon_calc_dirt_overlay for the 3 x 3 tiles around (x, y); rows outside the world skipped.
void dungeon_calc_surrounding_dirt(uint32_t world_id, int32_t x, int32_t y);
// True when the layer's id is 0 or a spawn code, and for rows outside the world or layers > 2.
bool dungeon_layered_tile_is_empty(uint32_t world_id, int32_t x, int32_t y, int32_t layer);
// Writes room_id into the tiles ul.y <= y < lr.y, ul.x <= x < lr.x (columns wrap).
void dungeon_set_room_id(uint32_t world_id, ibox bounds, uint32_t room_id);
// The row just above the first filled tile of column x from row 2 down (1 when row 2 is filled).
int32_t dungeon_get_column_ground(uint32_t world_id, int32_t x, int32_t layer);
// world_deepest_ground and world_average_depth of a world from its foreground ground rows.
void calculate_average_depth(uint32_t world_id);
// world_average_depth[world]; 128 with an assertion for a bad world.
float dungeon_get_average_depth(uint32_t world_id);
// Writes a world from the generator's result from row start_y (0 or 320) down, then recomputes
// dirt overlays and occlusion of the whole world.
void dungeon_init_world_tile_data(uint32_t world_id, const rlg_output *rlg, int32_t start_y);

// ---- single-tile access -------------------------------------------------------------------------

// The tile at (x & 511, y) of a world, or null (no assertion) for a bad world, a row outside the
// world or no world memory.
dungeon_location *dungeon_tile(uint32_t world_id, int32_t x, int32_t y);
// Head of the unit list of a tile; null for a row outside the world ("world_id < num_worlds").
unit *dungeon_get_unit_list(uint32_t world_id, int32_t x, int32_t y);

// ---- per-tile unit lists ------------------------------------------------------------------------

// Links the unit at the front of its tile's list; false when it had to assert (a unit on a
// solid tile is linked all the same).
bool dungeon_place_unit(unit *u);
// Unlinks the unit from the list of the tile under its position.
void dungeon_remove_unit(unit *u);
// Applies the step displacement, relinking when the tile changes; clears the displacement.
void dungeon_move_unit(unit *u);
// Moves the unit at once to a position of its world.
void dungeon_warp_unit(unit *u, const vector2d *position);
// Moves the unit at once to a position of another world (0..2).
void dungeon_unit_transfer_worlds(unit *u, const vector2d *position, uint32_t world_id);

// ---- box and point tests ------------------------------------------------------------------------

constexpr uint32_t boxcollide_hit_none = 0;
constexpr uint32_t boxcollide_hit_left = 1;
constexpr uint32_t boxcollide_hit_right = 2;
constexpr uint32_t boxcollide_hit_top = 4;
constexpr uint32_t boxcollide_hit_bottom = 8;

// 0, or where the first tile under the box (bottom centre position) with a flag of mask lies:
// 1 left of the centre column, 2 in or right of it; 4 above row 0; 8 below the last row.
uint32_t dungeon_test_box_area(uint32_t world_id, const vector2d *position, float width, float height, uint32_t mask);
// True when every tile under the box has a non-zero id in the layer (and the box stays in rows).
bool dungeon_test_layered_box_area(uint32_t world_id, const vector2d *position, float width, float height,
                                   int32_t layer);
// True when the tile under the point is not solid; a point above or below the world is solid.
bool dungeon_quick_test_collision(uint32_t world_id, const vector2d *position);
// True when no tile of the square of half size r around centre is solid and it stays in rows.
bool dungeon_square_is_open(uint32_t world_id, float r, const vector2d *centre);

// ---- view ---------------------------------------------------------------------------------------

// Sets the current client's camera on centre and its view tile box; unless camera_only, also
// marks the old view's columns and wakes the units on the rows around the new view.
void dungeon_set_view_focus(uint32_t world_id, const vector2d *centre, bool camera_only);
// The client's visible tile box (set by the last view focus); a zero box for a bad client.
ibox dungeon_get_client_view_index(uint32_t client_id);
// The x at which the current client's view shows a world x (across the 512-column wrap).
float dungeon_wrap_view_x(float x);

// The standing position of an open tile at or near position (scan of growing squares).
vector2d *dungeon_find_open_location(vector2d *out, uint32_t world_id, const vector2d *position);

// ---- play-time tile services (tile queries, digging, tilling, dig and till selection) ----------
// The solid flag of tile (x, y); a row outside the world counts as solid.
bool dungeon_location_is_solid(uint32_t world_id, int32_t x, int32_t y);
// The liquid level byte (0 none, 64 a full tile) of tile (floor x, floor y).
uint32_t dungeon_get_liquid_level(uint32_t world_id, float x, float y);
// ARGB colour of a vertex lit at level light (0..255) on tile (x, y).
uint32_t dungeon_get_light_color(uint32_t world_id, int32_t x, int32_t y, int32_t light);
// Digs tile (x mod 512, y) of a layer; true when the dig struck something.
bool dungeon_dig(uint32_t world_id, int32_t x, int32_t y, int32_t min_damage, int32_t max_damage, int32_t bonus,
                 int32_t double_drop_chance, bool survival_exp, int32_t collect, bool dig_flesh, int32_t layer);
// Tills a grass or open dirt tile; true when done.
bool dungeon_till(uint32_t world_id, int32_t x, int32_t y);
// Chooses the player's dig target under its cursor within reach and whether it may be dug.
void dungeon_block_select_dig(uint32_t player_id, int32_t layer, bool area, bool dig_flesh);
// Digs the current client's dig selection; false when it is not active.
bool dungeon_block_dig_selected(uint32_t world_id, int32_t min_damage, int32_t max_damage, int32_t bonus, bool area,
                                int32_t collect, bool dig_flesh, uint32_t survival_flags);
// Chooses the player's till target; true when it may be tilled.
bool dungeon_block_select_till(uint32_t player_id);
// Tills the current client's till selection when it is active; false otherwise.
bool dungeon_block_till_selected(uint32_t world_id);
// Previews of the held block, blueprint or object under the player's cursor.
void dungeon_block_select_place(uint32_t player_id, uint32_t item_id, int32_t layer);
void dungeon_blueprint_select_place(uint32_t player_id, uint32_t item_id);
void dungeon_object_select_place(uint32_t player_id, uint32_t item_id, bool lift);
// Places the previewed block of the current client (the player's place action); true when placed.
bool dungeon_block_place_selected(uint32_t world_id, uint32_t player_id, uint32_t item_id);
// Builds the previewed blueprint; places the previewed object.
void dungeon_blueprint_place_selected(uint32_t item_id);
void dungeon_object_place_selected(uint32_t unused);
// ---- Services the player uses ---------------------------------------------------------------------
// Clears the selection marks of every tile.
void dungeon_clear_all_selected();
// Clears the night vision of a client.
void dungeon_clear_nightvision(uint32_t client_id);
// Spawns the map boss of a map run; its monster class, or -1.
int32_t dungeon_spawn_map_boss(int32_t map_start_level);

// ---- World objects and spawns of the game start -------------------------------------------------
// Respawns the surface objects of the shared town's world.
void respawn_surface_objects();
// Places the main world's fixed objects (a world without the shared town).
void spawn_main_world_objects();
