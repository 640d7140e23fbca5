// Stand-ins for the timed tiles until they are built: no timed tile ever exists.
#include "world/g_dungeon_timed.h"

void dungeon_update_timed_tiles() {}
void dungeon_finish_timed_tiles() {}
