// Stand-ins for the object graphics until the environment subsystem provides them.
#include "environment/g_objects.h"

void objects_update_seasons_gfx() {}
void calc_object_uvs() {}

void objects_count_lists(int32_t *active, int32_t *inactive) { *active = *inactive = 0; }

void object_remove_inactive_list(unit *) {}
void object_add_active_list(unit *) {}
void object_delete(unit *) {}
void object_draw(unit *) {}
#include "core/kvt_image.h"

KVT_STATE uint32_t placed_homestone_id;

unit *object_new(int32_t, uint32_t) { return nullptr; }
void object_place_in_world(unit *) {}
void object_story_stand_set_page(uint32_t, int32_t) {}
void destroy_objects() {}
void objects_image_init() { placed_homestone_id = invalid_id; }
bool object_is_floor_placing(const unit *) { return false; }
bool object_chop(uint32_t, int32_t, int32_t, int32_t) { return false; }

bool object_checks_nearby(const unit *) { return false; }
void object_set_nearby_state(unit *, uint32_t) {}
bool object_is_crop(const unit *) { return false; }
bool object_test_mound_interact(unit *, bool) { return false; }
