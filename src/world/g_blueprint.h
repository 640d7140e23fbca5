// Blueprints and buildings: the decoded 25 x 25 layers of the blueprint in hand and their
// writing onto the world.
#pragma once
#include "core/ec_types.h"

constexpr int blueprint_size = 25;
constexpr int blueprint_cells = blueprint_size * blueprint_size;

extern uint32_t current_blueprint_id;  // the blueprint item whose type is decoded, invalid_id none

// Writes three 25 x 25 layers (codes, -1 untouched) onto a world at the anchor (x, y); highlight
// marks refused cells, build makes a building of the type.
void blueprint_place(uint32_t world_id, int32_t x, int32_t y, const int32_t *foreground, const int32_t *background,
                     const int32_t *farback, bool highlight, bool build, int32_t type);

// Spawns again the NPCs and objects of every placed building blueprint that lost them (returns
// at once when the season hook says no, or an NPC of class 12 exists).
void dungeon_event_respawn_buildings();
