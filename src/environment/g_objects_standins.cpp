// Stand-ins for the object graphics until the environment subsystem provides them.
#include "environment/g_objects.h"

void objects_update_seasons_gfx() {}
void calc_object_uvs() {}

void objects_count_lists(int32_t *active, int32_t *inactive) { *active = *inactive = 0; }

void object_remove_inactive_list(unit *) {}
void object_add_active_list(unit *) {}
void object_delete(unit *) {}
void object_draw(unit *) {}

uint32_t object_create(uint32_t, const vector2d *, int32_t, int32_t) { return 0xFFFFFFFFu; }
void object_fall(unit *, bool) {}
void object_wall_torch_fall(unit *) {}
