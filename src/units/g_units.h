// The unit table: every game object lives in one of 16384 unit slots, found by its id.
//
// Use: units_get_memory() when app mode 0 starts; the table is freed by app mode 12.
#pragma once
#include "core/ec_types.h"

struct unit;

extern unit *unit_hash_table;    // 16384 unit records (tracked allocation), null when not allocated
extern uint32_t *unit_id_remap;  // 16384 ids (tracked allocation), null when not allocated

// Allocates the unit table and the id remap table (each must be null before); false on failure.
bool units_get_memory();

extern int32_t num_units;  // live units
