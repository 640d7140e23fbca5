// Missiles: creation, reflection and removal of the missiles flagged for deletion.
#pragma once
#include "core/ec_matrix.h"
#include "core/ec_types.h"

// Frees every missile flagged for deletion.
void missiles_delete_flagged();

struct unit;
struct unit_stats;
// Creates a missile of a type at a position flying along a direction with a copy of the stats;
// its id, or invalid_id.
uint32_t missile_add(unit *source, const unit_stats *stats, const vector2d *position, const vector2d *direction,
                     int32_t missile_type);
// Offer a missile hitting the target for reflection; true when a missile now flies back.
bool missile_try_reflect(uint32_t missile_id, unit *target);
bool missile_try_block_reflect(uint32_t missile_id, unit *target);
bool missile_try_krampus_reflect(uint32_t missile_id, unit *target);
bool missile_try_mogravain_reflect(uint32_t missile_id, unit *target);
// Missiles of a source lose it; those anchored to it are deleted.
void missiles_remove_source_id(uint32_t id);
