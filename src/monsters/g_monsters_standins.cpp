// Stand-ins for the bosses' own modules, the digging monsters and the monster save until the
// monster subsystem's later modules provide them.
#include "monsters/g_monsters.h"
#include "monsters/g_monsters_ai.h"

void mogravain_init_vars(unit *) {}
void krampus_minion_die(unit *) {}
void mogravain_minion_die(unit *) {}
void monster_try_dig(unit *) {}

uint32_t monster_get_custom_save_size(unit *) { return 0; }
int32_t monster_save(uint8_t *, unit *) { return 0; }
bool monster_load(const uint8_t *, unit *, int32_t *) { return false; }
void monster_remap_ids(unit *) {}
void check_load_monster() {}
