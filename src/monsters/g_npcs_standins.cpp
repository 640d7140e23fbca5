// Stand-ins for the NPCs until the monster subsystem provides them: nothing drawn or deleted.
#include "monsters/g_npcs.h"

void npc_draw(unit *) {}
void npc_delete(uint32_t) {}
void npcs_delete_flagged() {}

#include "core/kvt_image.h"

KVT_STATE unit *npc_list;

uint32_t npc_spawn(uint32_t, const vector2d *, int32_t) { return 0xFFFFFFFFu; }
void npcs_start_invasion(int32_t) {}
void npcs_end_invasion() {}
