// Stand-in for the terrain sheet's texture coordinates until the world subsystem provides it.
#include "world/g_dungeon_geo.h"

void env_one_calculate_uvs() {}

uint32_t convert_colored_light_to_color(int32_t, uint32_t) { return 0xFFFFFFFFu; }

void dungeon_create_row_models() {}
