// Stand-ins for the world text until the visual effects subsystem provides it: nothing drawn.
#include "core/ec_types.h"
#include "core/kvt_image.h"
#include "vfx/g_effects.h"

void worldtext_draw_string(uint32_t, const safestring *, float, float, float) {}

KVT_STATE vector2d screen_shake_offset;

void floating_damage_number(uint32_t, vector2d, int32_t, uint32_t, int32_t) {}
void effect_shrinking_sprite(uint32_t, vector2d) {}
void screen_shake(uint32_t, float, int32_t) {}

void hit_wall_dust(uint32_t, const vector2d *, const vector2d *) {}
void bullet_explode(uint32_t, const vector2d *, int32_t, uint32_t, uint32_t) {}
void explosion_particle(const vector2d *, uint32_t, float) {}
uint32_t emitter_particle(uint32_t, uint32_t, const vector2d *, const vector2d *, float, int32_t, float, float,
                          uint32_t, uint32_t) {
  return invalid_id;
}
