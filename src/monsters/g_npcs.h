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
extern unit *npc_list;  // living NPCs, linked through type_next
// Creates an NPC of a class 0..23 standing at a position; its id, or invalid_id when 64 exist.
uint32_t npc_spawn(uint32_t world_id, const vector2d *position, int32_t npc_class);
// Whether an NPC is the character of a building a player may pick up.
bool npc_is_building_pickup(const unit *npc);
// The blueprint type of an NPC's building, -1 (reported) for none.
int32_t npc_get_building_type(const unit *npc);

// Texture of the NPC sheet ("units\npcs\npcs.rz6", 512 x 256), invalid_id before the graphics load.
extern uint32_t npc_texture_id;
// Image set-up of the NPC globals (no NPC sheet).
void npcs_image_init();
// The town NPCs hide from an invasion of count invaders, and come back when it ends.
void npcs_start_invasion(int32_t count);
void npcs_end_invasion();
// ---- Save records (after the unit header: the 200-byte NPC part) ----
int32_t npc_save(uint8_t *dest, unit *npc);
// Reads the 200-byte part; false when refused.
bool npc_load(const uint8_t *data, unit *npc);
// Upgrades every NPC's custom data after a load.
void npc_finish_load();
// Whether an NPC of world 0 belongs to the town save (rows 0..319).
bool npc_should_town_save(const unit *npc);

// One step of every town character (once per world step, after the items).
void process_npcs();
// Empties the NPC model and its vertex count before a view is drawn.
void npcs_reset_vertices();
// Hands the view's NPC vertices to the NPC model.
void npcs_vertices_to_model();
extern int32_t num_npcs;  // living NPCs
// Frees every NPC (the game's end).
void npcs_free();
