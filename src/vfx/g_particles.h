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

// A constant particle (one of 64) that follows an item as its glow in a colour; invalid_id when
// none is free.
uint32_t constant_particle_item_aura(uint32_t item_id, uint32_t colour);
// Frees the constant particle's render particle and marks the slot inactive.
void constant_particle_end(uint32_t constant_particle_id);
