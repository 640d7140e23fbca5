// Stand-ins for the emitters until the visual effects subsystem provides them: no emitter.
#include "core/ec_types.h"
#include "vfx/g_emitters.h"

void emitter_activate(uint32_t) {}
uint32_t emitter_create(uint32_t, int32_t, float, float, int32_t) { return invalid_id; }
void emitter_set_param(uint32_t, uint32_t) {}
void emitter_remove(uint32_t) {}
void emitter_remove_all_from_unit(unit *) {}
void emitter_pause(uint32_t, bool) {}
