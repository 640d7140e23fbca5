// Stand-ins for the unit services built later.
#include "units/g_units.h"

void units_new_world_version() {}
