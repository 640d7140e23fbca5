// Stand-ins for the world text until the visual effects subsystem provides it: nothing drawn.
#include "core/kvt_image.h"
#include "vfx/g_effects.h"

void worldtext_draw_string(uint32_t, const safestring *, float, float, float) {}

KVT_STATE vector2d screen_shake_offset;

void floating_damage_number(uint32_t, vector2d, int32_t, uint32_t, int32_t) {}
void effect_shrinking_sprite(uint32_t, vector2d) {}
void screen_shake(uint32_t, float, int32_t) {}
void dust(uint32_t, const vector2d *, int32_t, uint32_t, bool, int32_t) {}
void splash(uint32_t, const vector2d *, int32_t) {}
void hit_wall_dust(uint32_t, const vector2d *, const vector2d *) {}
void effect_sleep_mark(uint32_t, vector2d, float, int32_t) {}
