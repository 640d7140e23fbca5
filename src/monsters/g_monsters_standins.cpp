// Stand-ins for the beholder's and the seasonal bosses' own modules until the monster subsystem's
// later modules provide them: no set-up, no step, nothing on a minion's death.
#include "monsters/g_monsters.h"
#include "units/g_units.h"

void mogravain_init_vars(unit *) {}
void krampus_minion_die(unit *) {}
void mogravain_minion_die(unit *) {}
void beholder_fly(unit *) {}
void monster_do_krampus(unit *) {}
void monster_do_mogravain(unit *) {}
void monster_do_mogravain_orb(unit *) {}
