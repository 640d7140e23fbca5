// Stand-ins for the render particles until the visual effects subsystem provides them.
#include "core/kvt_image.h"
#include "vfx/g_particles.h"

KVT_STATE int32_t num_particles;

KVT_STATE int32_t num_effect_particles;

bool effect_particle_add(const effect_particle_spawn *) { return false; }
