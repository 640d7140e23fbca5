// World objects: the object sprite sheet of the current season and its animation rectangles.
#pragma once
#include <cstdint>

// Loads the object sheet of the current season into object_texture_id with the seasonal art.
void objects_update_seasons_gfx();
// Fills the texture rectangles of the object animation frames.
void calc_object_uvs();

// Counts the members of the active and the inactive object list.
void objects_count_lists(int32_t *active, int32_t *inactive);
