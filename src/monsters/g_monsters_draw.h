// Monster drawing: wakes a monster the first time a view draws it, then builds its sprite quads
// (light, status tints, hit flash, darkness and infrared), its name label, the rotating wand with
// the wand tip it records for ranged shots, the boss music, and the compositions of the bosses that
// draw themselves. The vertices go to the monster's model.
//
// Use: per frame and client: monsters_reset_vertices(); monster_draw(world, m, infrared) per unit;
//      monsters_draw_force_draw_list(world, infrared) for the monsters of the forced-draw list.
#pragma once
#include <cstdint>

struct unit;
struct vector2d;

constexpr int max_monster_verts = 768;
// One sprite vertex of the monster models.
struct monster_vertex {
  float x, y, z, u, v, blendweight;
  uint32_t colour;
};
static_assert(sizeof(monster_vertex) == 28);
extern monster_vertex monster_vertices[max_monster_verts];
extern int32_t num_monster_verts;

// Draws a monster unit for the current client (infrared sight changes how it is shown).
void monster_draw(uint32_t world_id, unit *monster, bool infrared);
// Draws the monsters of the forced-draw list for the current client.
void monsters_draw_force_draw_list(uint32_t world_id, bool infrared);
// Empties every monster sheet's and unique slot's model (start of a client's frame).
void monsters_reset_vertices();

// Appends one vertex; at 768 it reports and drops it.
void add_monster_vert(float x, float y, float z, uint32_t colour, float u, float v, float blendweight);
// The body quad of the monster with a given cell and depth, in a colour and blend weight.
void monster_draw_normal_frame(unit *monster, int32_t cell, float z, uint32_t colour, float blendweight);
// A layer cell turned by the weapon angle about a pivot pixel (pixel positions inside the cell).
void monster_draw_rotate_layer(unit *monster, int32_t cell, vector2d pivot_pixel, vector2d layer_pixel, float z,
                               uint32_t colour, float blendweight);
