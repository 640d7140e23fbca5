// Stand-ins for the seasonal bosses' own modules until the monster subsystem's later modules
// provide them.
#include "monsters/g_monsters.h"
#include "units/g_units.h"

void mogravain_init_vars(unit *) {}
void krampus_minion_die(unit *) {}
void mogravain_minion_die(unit *) {}
