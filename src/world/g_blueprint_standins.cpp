// Stand-ins for the blueprints until they are built: nothing is written.
#include "core/kvt_image.h"
#include "world/g_blueprint.h"

KVT_STATE uint32_t current_blueprint_id;

void blueprint_place(uint32_t, int32_t, int32_t, const int32_t *, const int32_t *, const int32_t *, bool, bool,
                     int32_t) {}

void dungeon_event_respawn_buildings() {}
