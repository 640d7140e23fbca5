// Stand-ins for the player graphics until the player subsystem provides them.
#include "player/g_player.h"

void player_load_gfx() {}
void player_free_gfx() {}
