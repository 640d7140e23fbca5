// Stand-ins for the monster services the buffs use that belong to the monster behaviour, until
// the monster subsystem's behaviour module provides them.
#include "monsters/g_monsters.h"

uint32_t monster_get_fire_emitter(unit *) { return invalid_id; }
void monster_set_fire_emitter(unit *, uint32_t) {}
void monster_end_knockback(unit *) {}
