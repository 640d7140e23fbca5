// Stand-ins for the render particles until the visual effects subsystem provides them.
#include "core/ec_types.h"
#include "core/kvt_image.h"
#include "vfx/g_particles.h"

KVT_STATE int32_t num_particles;

KVT_STATE int32_t num_effect_particles;

bool effect_particle_add(const effect_particle_spawn *) { return false; }

uint32_t constant_particle_item_aura(uint32_t, uint32_t) { return invalid_id; }
void constant_particle_end(uint32_t) {}
