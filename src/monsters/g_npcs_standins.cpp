// Stand-ins for the NPCs until the monster subsystem provides them: nothing drawn or deleted.
#include "monsters/g_npcs.h"

void npc_draw(unit *) {}
void npc_delete(uint32_t) {}
void npcs_delete_flagged() {}
