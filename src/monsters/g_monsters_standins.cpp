// Stand-ins for the bosses' own modules, the digging monsters and the monster save until the
// monster subsystem's later modules provide them.
#include "monsters/g_bosses.h"
#include "monsters/g_monsters.h"
#include "monsters/g_monsters_ai.h"
#include "units/g_units.h"

void mogravain_init_vars(unit *) {}
void krampus_minion_die(unit *) {}
void mogravain_minion_die(unit *) {}
void monster_try_dig(unit *) {}

// The walking monsters' spray attack: no spray starts until their module provides it.
bool monster_attempt_spray_attack(unit *, unit *) { return false; }
// The spray pose (cell 16, held).
const anim_data monster_anim_spray = {1, 1, 1000, {16}, {0.0f, 0.0f}};
