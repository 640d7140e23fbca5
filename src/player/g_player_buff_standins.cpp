// Stand-ins for the player's familiars that the buffs use, until the class skills are built.
#include "player/g_player_skills.h"

void player_create_familiar(int32_t) {}
void player_create_t_familiar(unit *, const uint8_t *) {}
void player_remove_familiar(unit *) {}
void player_familiar_res(unit *) {}
