// Stand-ins for the monster graphics until the monster subsystem provides them.
#include "monsters/g_monsters.h"

void monster_load_gfx() {}
void monster_free_gfx() {}
