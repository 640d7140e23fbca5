// Stand-ins for the world text until the visual effects subsystem provides it: nothing drawn.
#include "core/kvt_image.h"
#include "vfx/g_effects.h"

void worldtext_draw_string(uint32_t, const safestring *, float, float, float) {}

void block_explode(uint32_t, const vector2d *) {}
void no_block_effect(uint32_t, const vector2d *, uint32_t) {}
void bullet_explode(uint32_t, const vector2d *, int32_t, uint32_t, uint32_t) {}
void screen_shake(float, int32_t, float) {}
uint32_t floating_damage_number_get_color(int32_t) { return 0xFFFFFFFFu; }
void floating_damage_number_add(uint32_t, float, float, float, uint32_t, int32_t, int32_t, int32_t) {}
void dust(uint32_t, const vector2d *, int32_t, uint32_t, bool, int32_t) {}
KVT_STATE vector2d screen_shake_offset;

void floating_damage_number(uint32_t, vector2d, int32_t, uint32_t, int32_t) {}
void effect_shrinking_sprite(uint32_t, vector2d) {}
void screen_shake(uint32_t, float, int32_t) {}
int32_t worldtext_pixel_strlen(const safestring *, float) { return 0; }
