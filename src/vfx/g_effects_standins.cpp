// Stand-ins for effects the effects module does not make yet.
#include "vfx/g_effects.h"

void effect_sleep_mark(uint32_t, vector2d, float, int32_t) {}
void muzzle_flash(uint32_t) {}
