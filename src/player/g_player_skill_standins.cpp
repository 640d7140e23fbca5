// Stand-ins for the class skills the ancients start, until they are built: no skill takes place
// (false) and the common skill test refuses.
#include "player/g_player_skills.h"

bool player_can_ancient_item(unit *) { return false; }
bool player_t_translocate(uint32_t, const uint8_t *) { return false; }
bool player_translocate() { return false; }
bool player_dash(int32_t, int32_t) { return false; }
bool player_start_t_whirlwind(uint32_t, const uint8_t *) { return false; }
bool player_start_whirlwind(int32_t) { return false; }
void paladin_finish_dash(unit *) {}
