// Render particles: sprites, lightning and beams drawn in the world.
#pragma once
#include <cstdint>

extern int32_t num_particles;  // live render particles

#include "core/ec_matrix.h"

constexpr int max_effect_particles = 2048;
constexpr uint32_t effect_particle_flag_shrink = 4;  // the size shrinks over the life

extern int32_t num_effect_particles;  // live effect particles, at most max_effect_particles

// The fields a caller gives a new effect particle; every other field starts at 0.
struct effect_particle_spawn {
  uint32_t flags;
  uint32_t world_id;
  vector2d position;
  vector2d velocity;
  float speed;
  int32_t life;  // steps; the life left starts equal
  float start_size, end_size;
  uint32_t colour;  // both colours
};
// Adds an effect particle with a plain render particle at its position in its size and colour;
// false (nothing counted) when no render particle or effect particle slot is free.
bool effect_particle_add(const effect_particle_spawn *spawn);

// ---- render particles (invalid_id when the 2048 slots are full) ---------------------------------
constexpr int max_particles = 2048;
// A plain particle anchored at position (the caller keeps it alive) in colour and size.
uint32_t particle_plain_add(uint32_t world_id, const vector2d *position, uint32_t color, float width, float height);
// A textured particle (a frame of particle sheet 0) anchored at position.
uint32_t particle_textured_add(uint32_t world_id, const vector2d *position, uint32_t color, int32_t texture);
void particle_set_color(uint32_t particle_id, uint32_t color);
void particle_set_depth(uint32_t particle_id, float depth);
void particle_set_unlit(uint32_t particle_id);
void particle_set_texture(uint32_t particle_id, int32_t texture);
void particle_set_width_height(uint32_t particle_id, float width, float height);
void particle_remove(uint32_t particle_id);
