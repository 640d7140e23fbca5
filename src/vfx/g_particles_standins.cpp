// Stand-ins for the render particles until the visual effects subsystem provides them.
#include "core/kvt_image.h"
#include "vfx/g_particles.h"

KVT_STATE int32_t num_particles;

KVT_STATE int32_t num_effect_particles;
uint32_t particle_plain_add(vector2d *, uint32_t, float, uint32_t, float) { return 0xFFFFFFFFu; }
void particle_remove(uint32_t) {}
void particle_anchor_move(uint32_t, bool, bool) {}
void particle_set_unlit(uint32_t) {}
void particle_set_depth(uint32_t, float) {}
bool particle_is_plain(uint32_t) { return false; }
void particle_set_width_height(uint32_t, float, float) {}
