// Render particles: sprites, lightning and beams drawn in the world.
#pragma once
#include <cstdint>

extern int32_t num_particles;  // live render particles

struct vector2d;
constexpr int32_t max_effect_particles = 2048;
extern int32_t num_effect_particles;  // live effect particles
// A plain render particle following the anchor; its id, or invalid_id when the slots are full.
uint32_t particle_plain_add(vector2d *anchor, uint32_t texture, float width, uint32_t colour, float height);
void particle_remove(uint32_t particle_id);
// Clears the particle's follow flags.
void particle_anchor_move(uint32_t particle_id, bool follow_x, bool follow_y);
void particle_set_unlit(uint32_t particle_id);
void particle_set_depth(uint32_t particle_id, float depth);
// Whether the particle's slot holds a plain particle.
bool particle_is_plain(uint32_t particle_id);
void particle_set_width_height(uint32_t particle_id, float width, float height);
