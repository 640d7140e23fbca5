// Render particles: sprites, lightning and beams drawn in the world.
#pragma once
#include <cstdint>

extern int32_t num_particles;  // live render particles
