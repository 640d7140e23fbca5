// Stand-ins for the world text until the visual effects subsystem provides it: nothing drawn.
#include "vfx/g_effects.h"

void worldtext_draw_string(uint32_t, const safestring *, float, float, float) {}
