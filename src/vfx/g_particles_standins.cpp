// Stand-ins for the render particles until the visual effects subsystem provides them.
#include "core/kvt_image.h"
#include "vfx/g_particles.h"

KVT_STATE int32_t num_particles;

KVT_STATE int32_t num_effect_particles;

bool effect_particle_add(const effect_particle_spawn *) { return false; }

uint32_t particle_plain_add(uint32_t, const vector2d *, uint32_t, float, float) { return invalid_id; }
uint32_t particle_textured_add(uint32_t, const vector2d *, uint32_t, int32_t) { return invalid_id; }
void particle_set_color(uint32_t, uint32_t) {}
void particle_set_depth(uint32_t, float) {}
void particle_set_unlit(uint32_t) {}
void particle_set_texture(uint32_t, int32_t) {}
void particle_set_width_height(uint32_t, float, float) {}
void particle_remove(uint32_t) {}
