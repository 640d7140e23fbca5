// The level generator's working record, allocated once when app mode 0 starts.
#pragma once
#include "core/ec_types.h"

struct rlg_work_data;

extern rlg_work_data *world_rlg;  // the generator's working record (tracked allocation), or null

// Allocates the working record (world_rlg must be null before); false on failure.
bool rlg_init_memory();
