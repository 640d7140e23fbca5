// Stand-in for the player's position until the player subsystem provides it: no current player.
#include "player/g_player.h"

int32_t player_get_position(vector2d *) { return 0; }
