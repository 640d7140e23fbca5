// Stand-ins for the class skills the ancients start, until they are built: no skill takes place
// (false) and the common skill test refuses.
#include "player/g_player_skills.h"

bool player_can_ancient_item(unit *) { return false; }
bool player_t_translocate(uint32_t, const uint8_t *) { return false; }
bool player_translocate() { return false; }
bool player_dash(int32_t, int32_t) { return false; }
void player_use_jade_skull() {}
void player_use_amulet(int32_t) {}
bool player_use_ice_skull(int32_t) { return false; }
void player_use_scythe(int32_t) {}
void player_use_phial(int32_t) {}
bool player_start_t_whirlwind(uint32_t, const uint8_t *) { return false; }
bool player_start_whirlwind(int32_t) { return false; }
void player_use_ancient_bracers() {}
void do_firestorm_opus(unit *, int32_t, int32_t) {}
void player_use_thunderstorm(int32_t) {}
void player_do_thunderstorm(unit *, int32_t, const uint8_t *, const vector2d *) {}
void do_t_firestorm_opus(unit *, const vector2d *, uint32_t, const uint8_t *, int32_t) {}
void player_finish_dash(unit *) {}
