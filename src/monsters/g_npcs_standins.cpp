// Stand-ins for the NPC drawing, the vendors' stock and the farm produce until the monster
// subsystem's later modules provide them: nothing drawn, restocked or produced.
#include "monsters/g_npcs.h"

void npc_draw(unit *) {}

#include "core/ec_types.h"
#include "core/kvt_image.h"

void npcs_reset_vertices() {}
void npcs_vertices_to_model() {}
void force_refresh_vendor(unit *) {}
void npc_update_food_particle(unit *, float, int32_t) {}
void npc_arm_produce_timer(unit *) {}
