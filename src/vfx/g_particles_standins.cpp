// Stand-ins for the render particles until the visual effects subsystem provides them.
#include "vfx/g_particles.h"

#include "core/kvt_image.h"

KVT_STATE int32_t num_particles;
