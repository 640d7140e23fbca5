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
struct vector2d;
// Creates a town character of the class standing at position; its id, or invalid_id.
uint32_t npc_spawn(uint32_t world_id, const vector2d *position, int32_t npc_class);
