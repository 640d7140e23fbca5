// Visual effects: world text and other effects drawn in the world.
#pragma once
#include <cstdint>

#include "core/ec_matrix.h"

struct safestring;

// Adds world text in colour (0xAARRGGBB) at scale, at world (x, y), to the current client's vertices.
void worldtext_draw_string(uint32_t colour, const safestring *text, float scale, float x, float y);

extern vector2d screen_shake_offset;  // current view offset from screen shake, added to the view focus

// Shows a floating number of a type (0..24; its word for the non-damage types) at a world
// position, in colour (0xFFFFFFFF: the type's own); only in the local player's world.
void floating_damage_number(uint32_t world_id, vector2d position, int32_t fdn_type, uint32_t colour, int32_t value);
// A textured ring shrinking over 30 steps at a world position.
void effect_shrinking_sprite(uint32_t world_id, vector2d position);
// Starts a screen shake in the local player's world unless a stronger one runs.
void screen_shake(uint32_t world_id, float magnitude, int32_t length);

// Dust thrown back along a direction where a shot meets a wall.
void hit_wall_dust(uint32_t world_id, const vector2d *position, const vector2d *direction);
// A burst of count sparks (0..127) fading from colour_start to colour_end.
void bullet_explode(uint32_t world_id, const vector2d *position, int32_t count, uint32_t colour_start,
                    uint32_t colour_end);
// An animated explosion flash of a size with smoke.
void explosion_particle(const vector2d *position, uint32_t world_id, float size);
// A general effect particle with a plain render particle of side size_start; its index, or
// invalid_id when 2048 live or no render particle is free.
uint32_t emitter_particle(uint32_t flags, uint32_t world_id, const vector2d *position, const vector2d *direction,
                          float speed, int32_t life, float size_start, float size_end, uint32_t colour_start,
                          uint32_t colour_end);
