// Stand-in for the missiles until the unit subsystem provides them.
#include "units/g_missiles.h"

void missiles_delete_flagged() {}

uint32_t missile_add(unit *, const unit_stats *, const vector2d *, const vector2d *, int32_t) { return invalid_id; }
bool missile_try_reflect(uint32_t, unit *) { return false; }
bool missile_try_block_reflect(uint32_t, unit *) { return false; }
bool missile_try_krampus_reflect(uint32_t, unit *) { return false; }
bool missile_try_mogravain_reflect(uint32_t, unit *) { return false; }
void missiles_remove_source_id(uint32_t) {}
