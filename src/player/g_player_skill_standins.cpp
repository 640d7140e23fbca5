// Stand-ins for the class skills the ancients start, until they are built: no skill takes place
// (false).
#include "player/g_player_skills.h"

void player_use_t_firestorm(uint32_t, const uint8_t *) {}
void player_use_jade_skull() {}
void player_use_amulet(int32_t) {}
bool player_use_ice_skull(int32_t) { return false; }
void player_use_scythe(int32_t) {}
void player_use_phial(int32_t) {}
void player_use_ancient_bracers() {}
void do_firestorm_opus(unit *, int32_t, int32_t) {}
void player_use_thunderstorm(int32_t) {}
void player_do_thunderstorm(unit *, int32_t, const uint8_t *, const vector2d *) {}
