// Stand-in for the familiar's area effect until the familiar's module is built: no effect starts.
#include "monsters/g_monsters.h"

void monster_familiar_start_aoe(uint32_t, const uint8_t *, const uint8_t *) {}
