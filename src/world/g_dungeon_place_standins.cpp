// Stand-ins for object placing until it is built: no preview stands on a tile list.
#include "world/g_dungeon_place.h"

void dungeon_remove_placing_object(const ivector2d *, unit *) {}
