// Stand-ins for the bosses' own modules until the monster subsystem's later modules provide them.
#include "monsters/g_monsters.h"
#include "monsters/g_monsters_ai.h"

void mogravain_init_vars(unit *) {}
void krampus_minion_die(unit *) {}
void mogravain_minion_die(unit *) {}
