// Stand-ins for the world's object and blueprint previews until the world grid provides them:
// nothing is previewed or placed.
#include "world/g_dungeon.h"

void dungeon_blueprint_select_place(uint32_t, uint32_t) {}
void dungeon_object_select_place(uint32_t, uint32_t, bool) {}
void dungeon_blueprint_place_selected(uint32_t) {}
void dungeon_object_place_selected(uint32_t) {}
