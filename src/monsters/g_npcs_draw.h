// NPC drawing: every town character of a view is a quad of the NPC sheet, lit by its tile, with a
// yellow or red outline while the current client's cursor selects it and the watcher's turning head
// in front. The quads of all NPCs of a view collect in one list that the frame hands to the NPC
// sheet's model.
//
// Use: per view: npcs_reset_vertices(); npc_draw(npc) per unit; npcs_vertices_to_model().
#pragma once
#include <cstdint>

#include "monsters/g_monsters_draw.h"  // monster_vertex

struct unit;

// The NPC quads of the view being drawn (same vertex, at most 192; more are dropped).
constexpr int max_npc_verts = 192;
extern monster_vertex npc_vertices[max_npc_verts];
extern int32_t num_npc_verts;

// Draws an NPC unit for the current client.
void npc_draw(unit *npc);
// Empties the NPC model and its vertex count before a view is drawn.
void npcs_reset_vertices();
// Hands the view's NPC vertices to the NPC model.
void npcs_vertices_to_model();
