// Stand-ins for the NPCs until the monster subsystem provides them: nothing drawn or deleted.
#include "core/ec_types.h"
#include "monsters/g_npcs.h"

void npc_draw(unit *) {}
void npc_delete(uint32_t) {}
void npcs_delete_flagged() {}

#include "core/ec_types.h"
#include "core/kvt_image.h"

KVT_STATE unit *npc_list;

uint32_t npc_spawn(uint32_t, const vector2d *, int32_t) { return 0xFFFFFFFFu; }
bool npc_is_building_pickup(const unit *) { return false; }
int32_t npc_get_building_type(const unit *) { return -1; }
KVT_STATE uint32_t npc_texture_id;
void npcs_image_init() { npc_texture_id = invalid_id; }
void npcs_start_invasion(int32_t) {}
void npcs_end_invasion() {}

int32_t npc_save(uint8_t *, unit *) { return 0; }
bool npc_load(const uint8_t *, unit *) { return false; }
void npc_finish_load() {}
bool npc_should_town_save(const unit *) { return false; }

void process_npcs() {}
void npcs_reset_vertices() {}
void npcs_vertices_to_model() {}
KVT_STATE int32_t num_npcs;
void npcs_free() {}
