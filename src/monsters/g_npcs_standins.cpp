// Stand-ins for the vendors' stock and the farm produce until the monster
// subsystem's later modules provide them: nothing restocked or produced.
#include "core/ec_types.h"
#include "core/kvt_image.h"
#include "monsters/g_npcs.h"

void force_refresh_vendor(unit *) {}
void npc_update_food_particle(unit *, float, int32_t) {}
void npc_arm_produce_timer(unit *) {}
