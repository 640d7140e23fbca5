// Stand-ins for the emitters until the visual effects subsystem provides them: no emitter.
#include "vfx/g_emitters.h"

void emitter_activate(uint32_t) {}
