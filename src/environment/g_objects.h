// World objects: the object sprite sheet of the current season and its animation rectangles.
#pragma once
#include <cstdint>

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
