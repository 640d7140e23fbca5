// World objects: the object sprite sheet of the current season and its animation rectangles.
#pragma once
#include "core/ec_types.h"

// Loads the object sheet of the current season into object_texture_id with the seasonal art.
void objects_update_seasons_gfx();
// Fills the texture rectangles of the object animation frames.
void calc_object_uvs();

// Counts the members of the active and the inactive object list.
void objects_count_lists(int32_t *active, int32_t *inactive);

struct unit;
// Unlinks an object from the inactive object list.
void object_remove_inactive_list(unit *object);
// Pushes an object on the active object list and sets unit_flag_active_list.
void object_add_active_list(unit *object);
// Flags an object for deletion and takes it off its list; freed by destroy_objects.
void object_delete(unit *object);
// Draws an object unit for the current client.
void object_draw(unit *object);
// Creates an object of the class in the world (not yet placed), or null ("ocd").
unit *object_new(int32_t object_class, uint32_t world_id);
// Puts a created object into its world at its position (tile list, in-world flag).
void object_place_in_world(unit *object);
// Sets the page 1..13 a story stand shows.
void object_story_stand_set_page(uint32_t object_id, int32_t page);
// Frees every object flagged for deletion.
void destroy_objects();
extern uint32_t placed_homestone_id;  // unit id of the placed homestone, invalid_id none
// Image set-up of the object globals (no homestone).
void objects_image_init();
// Whether the object is placed on the floor (the box query's tile-object search skips it).
bool object_is_floor_placing(const unit *object);
// Chops an object with a damage range raised by attack power; true when the object broke.
bool object_chop(uint32_t object_id, int32_t min_damage, int32_t max_damage, int32_t attack_power);

// ---- Object queries the player uses --------------------------------------------------------------
// Whether the object checks for players near it (object flags checks_nearby and in_world).
bool object_checks_nearby(const unit *object);
// Marks the object near the client's player (bit 0x01 of its per-client word).
void object_set_nearby_state(unit *object, uint32_t client_id);
// Whether the object is a crop the current client may harvest.
bool object_is_crop(const unit *object);
// Whether the mound interaction allows the object's use.
bool object_test_mound_interact(unit *object, bool show_messages);
