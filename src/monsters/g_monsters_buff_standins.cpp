// Stand-ins for the monster services the buffs use, until the monster subsystem provides them.
#include "monsters/g_monsters.h"

void monster_calc_stats(unit *) {}
void monster_set_velocity(unit *, float) {}
float monster_get_base_velocity(unit *) { return 0.0f; }
uint32_t monster_get_fire_emitter(unit *) { return invalid_id; }
void monster_set_fire_emitter(unit *, uint32_t) {}
void monster_set_custom_flags(unit *, uint32_t) {}
void monster_end_knockback(unit *) {}
void monster_end_yanked(unit *) {}
void monsters_clear_target(uint32_t) {}
