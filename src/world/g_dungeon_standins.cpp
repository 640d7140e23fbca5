// Stand-in for the terrain drawing's column table until the terrain mesh provides it: every
// column is drawn at its own x.
#include "world/g_dungeon.h"

float dungeon_wrap_view_x(float x) { return x; }

vector2d *dungeon_find_open_location(vector2d *out, uint32_t, const vector2d *position) {
  *out = *position;
  return out;
}

void dungeon_clear_all_selected() {}
void dungeon_clear_nightvision(uint32_t) {}
int32_t dungeon_spawn_map_boss(int32_t) { return -1; }
