// Player drawing: every time a player unit is drawn its model is rebuilt from up to eight quads
// cut from the client's composed player texture (the cells of player_cell_uvs), placed around the
// unit's position, mirrored by its facing, turned where an arm or a weapon swings, and tinted by
// the light of its tile and by its status. Also the copy of the weapon end (tip, aim, angle) that
// the player's per-frame weapon geometry stored.
//
// Use: player_create_geometry(player) from the unit draw dispatch;
//      player_copy_wand_end(player, &tip, &aim, &angle) for the beams and shots.
#pragma once
#include <cstdint>

#include "core/ec_matrix.h"

struct unit;

constexpr int max_player_verts = 48;  // eight quads of six vertices

// One vertex of the player sprite material (28 bytes).
struct player_vertex {
  float x, y, z;
  float u, v;
  float blend;      // 0: the flat colour wherever the texture is not transparent
  uint32_t colour;  // 0xAARRGGBB
};
static_assert(sizeof(player_vertex) == 28);

// The vertex buffer shared by all players; each model copies it when built.
extern player_vertex player_verts[max_player_verts];
extern int32_t num_player_verts;

// Rebuilds the player unit's model from scratch.
void player_create_geometry(unit *player);
// Adds one axis-aligned quad of a cell over (x0, y0)..(x1, y1), mirrored when facing left.
void player_draw_layer(int32_t cell, unit *player, float x0, float y0, float x1, float y1, float z, uint32_t colour,
                       float blend);
// Adds one quad of a cell turned by swing_angle + wand_angle about its hand point, which sits on
// the body point (pixels of the 32 x 32 cells).
void player_draw_rotate_layer(int32_t cell, unit *player, float view_x, float z, uint32_t colour, float blend,
                              float body_x, float body_y, float hand_x, float hand_y);
// The back arm's angle and cell (94 or 95) for a two-handed attack frame (88..93).
float get_back_arm_angle(unit *player, vector2d shoulder, vector2d hand, int32_t *out_cell);

// ---- the weapon end -----------------------------------------------------------------------------
struct vector2d;
// Copies the weapon end position, direction and angle the player update stored in the player's
// record; false when there is none to copy.
bool player_copy_wand_end(const unit *player, vector2d *position, vector2d *direction, float *angle);
