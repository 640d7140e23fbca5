// Stand-ins for the world text until the visual effects subsystem provides it: nothing drawn.
#include "core/kvt_image.h"
#include "vfx/g_effects.h"

void worldtext_draw_string(uint32_t, const safestring *, float, float, float) {}

KVT_STATE vector2d screen_shake_offset;
