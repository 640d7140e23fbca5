// Stand-ins for the player services of the day clock and the rain, until the player record
// provides them: no player, no invasion, no story flags.
#include "player/g_player.h"

bool player_okay_for_invasions() { return false; }
bool player_has_killed_gatekeeper() { return false; }
void player_set_vendor_refresh(bool) {}
bool player_get_invasion(int32_t *, int32_t *, int32_t *) { return false; }
void player_set_invasion(int32_t, int32_t, int32_t) {}
