// World objects: the object sprite sheet of the current season and its animation rectangles.
#pragma once

// Loads the object sheet of the current season into object_texture_id with the seasonal art.
void objects_update_seasons_gfx();
// Fills the texture rectangles of the object animation frames.
void calc_object_uvs();
