// Terrain mesh: the terrain is drawn as textured blocks seen from the front by the perspective
// camera. Every frame, for the client being drawn, the geometry of each tile row inside its view
// box is rebuilt: per visible column a foreground block (z 0), a background block one unit back,
// a farback block two back, black blocks for tiles in complete darkness, cloud blocks above the
// world, and flat overlays (props, grass and flesh decorations, platforms, cracks, selection
// marks, dirt borders) on a second sheet. Vertex colours come from the light of the surrounding
// tiles (corner averages, occlusion, coloured light, night vision, selection tint). A row's
// geometry goes into the row's two models (dungeon_row_models), drawn with block_material
// (layer 9) and overlay_material (layer 16).
//
// Use: env_one_calculate_uvs() once when the game graphics load;
//      dungeon_create_row_models() when a world is made or loaded (dungeon_free_row_models ends it);
//      each frame, for the client being drawn: dungeon_draw_rows(), then the layers are drawn.
// Drawing also maps the lit tiles (the mapped flag) and fills the client's column table.
#pragma once
#include <cstdint>

#include "world/world_defs.h"

constexpr int max_rows = 64;
constexpr int max_verts_per_row = 4096;
constexpr int max_indicies_per_row = 4096;
constexpr int max_overlay_verts_per_row = 2048;
constexpr int max_overlay_indicies_per_row = 2048;
constexpr int block_rendering_layer = 9;
constexpr int overlay_rendering_layer = 16;
constexpr int32_t cloud_tile = 46;

// Face bits of a block.
constexpr uint32_t face_top = 0x1;
constexpr uint32_t face_bottom = 0x2;
constexpr uint32_t face_left = 0x4;
constexpr uint32_t face_front = 0x8;
constexpr uint32_t face_right = 0x10;

// Prop rows with a meaning of their own.
constexpr int32_t prop_platform = 8;
constexpr int32_t prop_flesh_first = 9;
constexpr int32_t prop_select_fore_ok = 36, prop_select_fore_refused = 37;
constexpr int32_t prop_select_back_ok = 38, prop_select_back_refused = 39;
constexpr int32_t prop_select_farback_ok = 66, prop_select_farback_refused = 67;

// The 24-byte vertex of the block material type.
struct block_vertex {
  float x, y, z, u, v;
  uint32_t colour;  // 0xAARRGGBB
};
static_assert(sizeof(block_vertex) == 24);

// The 28-byte vertex of the overlay material type.
struct overlay_vertex {
  float x, y, z, u, v, weight;
  uint32_t colour;
};
static_assert(sizeof(overlay_vertex) == 28);

// Lighting of the tile being built (written by calculate_block_colors). Corners are ordered
// top-left, top-right, bottom-left, bottom-right; levels and colours 0..3 are the front plane,
// 4..7 the back plane.
struct block_light_scratch {
  int32_t levels[8];
  uint32_t colours[8];          // 0xAARRGGBB
  uint32_t overlay_colours[4];  // the front colours before a selection tint
  uint32_t corner_colours[4];   // 0xRRGGBB of the coloured light
  int32_t seed;                 // the tile's alternate seed
  int32_t pattern2;             // (x + y) & 1
  int32_t pattern4;             // (x & 1) | ((y & 1) << 1)
};

extern uint32_t block_texture_id, overlay_texture_id;
extern uint32_t block_material, overlay_material;
extern float block_texture_uvs[num_block_textures][max_alternates_per_block][4];  // u0, v0, u1, v1
extern float terrain_row_y[max_rows][2];                                          // y top, y bottom of each row record
extern block_light_scratch block_light;
extern block_vertex block_row_verts[max_verts_per_row];
extern uint16_t block_row_indicies[max_indicies_per_row];
extern int32_t block_row_num_verts, block_row_num_indicies;
extern overlay_vertex overlay_row_verts[max_overlay_verts_per_row];
extern uint16_t overlay_row_indicies[max_overlay_indicies_per_row];
extern int32_t overlay_row_num_verts, overlay_row_num_indicies;
extern int32_t terrain_rows_high_water;  // largest row index reported as "too many rows"

// Image set-up: no sheet, no material, no row reported.
void dungeon_geo_image_init();
// Makes both sheets' textures and materials, fills block_texture_uvs and the prop fields, and
// marks the 64 row records unused (loading step at 10 %).
void env_one_calculate_uvs();
// Lays the alternates of the loaded block textures (at most 166) over the sheet's cells in reading
// order; a texture with fewer than 0 or more than 16 alternates stops the fill.
void dungeon_fill_block_texture_uvs();
// Zeroes the current client's view box and makes the 64 row records' models.
void dungeon_create_row_models();
// Rebuilds the terrain of the current client's view and its column table.
void dungeon_draw_rows();
// The geometry of world row y into row record row_index.
void create_row_geometry(uint32_t world_id, int32_t row_index, int32_t y);
// The lighting scratch of tile (x, y); answers the sum of the nine light levels around it.
int32_t calculate_block_colors(uint32_t world_id, int32_t x, int32_t y);
// Moves the scratch from one depth to the next, darkened by the tile's background occlusion.
void calculate_back_layer_colors(uint32_t world_id, int32_t x, int32_t y);
// Appends the faces (bit set) of a block of a tile id (1..149) at depth z.
void create_block(int32_t tile, uint32_t faces, float x, float y_top, float y_bottom, float z);
// A layer's block with the side faces towards its empty neighbours (front when asked).
void create_layered_block(uint32_t world_id, int32_t cx, int32_t y, int32_t tile, int32_t layer, float x, float y_top,
                          float y_bottom, float z, bool with_front);
// An untextured black block whose sides reach back to z = -2.
void create_dark_block(uint32_t faces, float x, float y_top, float y_bottom, float z);
// A white cloud square of tile 46's front texture at z 0.5.
void create_cloud_block(float x, float y_top, float y_bottom);
// One overlay quad of a prop row (tint 0: the scratch's overlay colours).
void overlay_block(uint32_t tint, int32_t prop, float x, float y, float z);
// 0xFF000000 | the level in each channel; 0xFFFFFFFF (reported) outside 0..255.
uint32_t convert_light_to_color(int32_t light);
// 0xFF000000 | the level in green; 0xFFFFFFFF (reported) outside 0..255.
uint32_t convert_light_to_nightvision_color(int32_t light);
// 0xFF000000 | each byte of colour (0xRRGGBB) scaled by light / 255; 0xFFFFFFFF (reported) for a
// light outside 0..255.
uint32_t convert_colored_light_to_color(int32_t light, uint32_t colour);
// Appends one block vertex / triangle to the row's staging lists (dropped when full).
void add_block_vert(float x, float y, float z, float u, float v, uint32_t colour);
void add_block_indexed_tri(int32_t a, int32_t b, int32_t c);
// Appends one overlay vertex / triangle to the row's staging lists (dropped when full).
void add_overlay_vert(float x, float y, float z, float u, float v, uint32_t colour);
void add_overlay_indexed_tri(int32_t a, int32_t b, int32_t c);
