// Stand-ins for the object graphics until the environment subsystem provides them.
#include "core/ec_matrix.h"
#include "core/kvt_image.h"
#include "environment/g_objects.h"

// Gives callers empty actions and fixed answers so they can run with no objects at all. Nothing is
// created, listed, saved or drawn, and lookups report failure. Only the homestone id and the
// season tile mapping do real work.
void objects_update_seasons_gfx() {}
void calc_object_uvs() {}

void objects_count_lists(int32_t *active, int32_t *inactive) { *active = *inactive = 0; }

void object_remove_inactive_list(unit *) {}
void object_add_active_list(unit *) {}
void object_delete(unit *) {}
void object_draw(unit *) {}

// Returns an id with all bits set, so callers must be ready for a creation that fails.
uint32_t object_create(uint32_t, const vector2d *, int32_t, int32_t) { return 0xFFFFFFFFu; }
void object_fall(unit *, bool) {}
void object_wall_torch_fall(unit *) {}
#include "core/kvt_image.h"

KVT_STATE uint32_t placed_homestone_id;

unit *object_new(int32_t, uint32_t) { return nullptr; }
void object_place_in_world(unit *) {}
void object_story_stand_set_page(uint32_t, int32_t) {}
void destroy_objects() {}
// Without this the id would start at zero, which could pass for a real unit.
void objects_image_init() { placed_homestone_id = invalid_id; }
bool object_is_floor_placing(const unit *) { return false; }
bool object_is_tall_object(const unit *) { return false; }
float object_get_depth(const unit *) { return 0.0f; }

bool object_checks_nearby(const unit *) { return false; }
void object_set_nearby_state(unit *, uint32_t) {}
bool object_is_crop(const unit *) { return false; }
bool object_test_mound_interact(unit *, bool) { return false; }

// Both list heads start null, so a walk over either ends at once.
KVT_STATE unit *object_active_list;
KVT_STATE unit *object_inactive_list;
bool object_is_torch(const unit *) { return false; }
bool object_is_door(const unit *) { return false; }
void object_change_torch_type(unit *, int32_t) {}
bool object_is_building_save(const unit *) { return false; }
void object_in_building_deactivate(unit *, uint32_t, int32_t, int32_t) {}
bool object_at_building_location_activate(uint32_t, int32_t, int32_t, ivector2d) { return false; }
// Codes 196 to 199 become -1 and the rest pass through: 197 gives -1, 200 stays 200.
int32_t KVT_mod_season_building_tile(int32_t code) { return code >= 196 && code <= 199 ? -1 : code; }
void check_map_drawing(unit *) {}
bool KVT_mod_season_buildings_no_respawn() { return true; }

// Zero bytes written matches the loader below, which refuses every record.
int32_t object_save(uint8_t *, const unit *) { return 0; }
bool object_load(const uint8_t *, int32_t, unit *) { return false; }
bool object_should_town_save(const unit *) { return false; }
void object_do_id_remap(unit *) {}
void objects_finish_load() {}
