// Town characters (NPCs): their drawing and deletion.
#pragma once
#include <cstdint>

struct unit;

// Draws an NPC unit for the current client.
void npc_draw(unit *npc);
// Flags the NPC of that id for deletion and deactivates its emitters.
void npc_delete(uint32_t npc_id);
// Frees every NPC flagged for deletion.
void npcs_delete_flagged();
