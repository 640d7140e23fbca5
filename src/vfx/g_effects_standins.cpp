// Stand-ins for effects the effects module does not make yet.
#include "vfx/g_effects.h"

void muzzle_flash(uint32_t) {}
