// World population's private declarations: standing positions, object placing and the pickers
// shared by the handler and surface files.
#pragma once
#include "core/ec_matrix.h"
#include "core/ec_types.h"

constexpr int32_t mushroom_first = 89;            // mushroom of colour 0 (main and secret world)
constexpr int32_t badlands_mushroom_first = 169;  // badlands mushroom 0

// The bottom centre of tile (x, y): (x + 0.5, y + 1 - 0.0001) in single precision.
vector2d standing_position(int32_t x, int32_t y);
// An object of the class at a position (object_new + object_place_in_world); false ("object").
bool populate_place_object(uint32_t world_id, int32_t object_class, vector2d position);
// clear_spawn_tile, answering whether the code is gone (false when a check refused it).
bool spawn_code_cleared(uint32_t world_id, int32_t x, int32_t y, int32_t code);
