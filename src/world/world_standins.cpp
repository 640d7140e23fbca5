// Stand-in for the view wrap until the terrain drawing provides it: every column at its own x.
#include "world/g_dungeon.h"

float dungeon_wrap_view_x(float x) { return x; }
