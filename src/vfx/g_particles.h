// Render particles: sprites, lightning and beams drawn in the world.
#pragma once
#include <cstdint>

extern int32_t num_particles;  // live render particles

#include "core/ec_matrix.h"

constexpr int max_particles = 2048;

// Render particles anchored at a position the caller owns and moves; each add answers the
// particle id or invalid_id (2048 in use, or refused).
// A plain square of colour, width by height.
uint32_t particle_plain_add(uint32_t world_id, const vector2d *position, uint32_t colour, float width, float height);
// A sprite of the particle sheet (frame texture), 2.0 by 2.0, tinted by colour (0xFFFFFFFF none).
uint32_t particle_textured_add(uint32_t world_id, const vector2d *position, uint32_t colour, int32_t texture);
// A straight beam from start towards end of the given thickness.
uint32_t particle_beam_add(uint32_t world_id, const vector2d *start, const vector2d *end, uint32_t colour, float width);
// A lightning bolt from start to end.
uint32_t particle_lightning_add(uint32_t world_id, const vector2d *start, const vector2d *end, uint32_t colour);
// Re-aims a beam or bolt at a new end point.
void particle_update_beam_end(uint32_t particle_id, const vector2d *end);
// Frees the particle (an id of 2048 or more is reported).
void particle_remove(uint32_t particle_id);
// Field setters (an id of 2048 or more is reported).
void particle_set_xyangle(uint32_t particle_id, float angle);
void particle_set_width_height(uint32_t particle_id, float width, float height);
void particle_set_texture(uint32_t particle_id, int32_t texture);
void particle_set_depth(uint32_t particle_id, float depth);
