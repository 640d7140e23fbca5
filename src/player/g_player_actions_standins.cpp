// Stand-ins for the player services of later player modules (ranged attacks, spraying, layers):
// nothing happens.
#include "player/player_actions_local.h"

bool player_is_recharging(unit *) { return false; }
void player_shoot(unit *, bool) {}
void player_update_spray(unit *) {}
int32_t player_get_layer_state() { return 0; }
