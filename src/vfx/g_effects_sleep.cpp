// The sleep mark: a white "z" sprite rising from a sleeper, growing as it fades.
#include "vfx/g_effects.h"
#include "vfx/g_particles.h"

// Takes the next slot of the shared effect particle array for a white sprite that starts at half
// size, moves upward with a small sideways drift and grows to size 2, doing nothing when the array
// is full.
void effect_sleep_mark(uint32_t world_id, vector2d position, float speed_x, int32_t life) {
  if (num_effect_particles >= max_effect_particles) return;
  constexpr uint32_t white = 0xFFFFFFFFu;
  constexpr int32_t texture_sleep_mark = 2;
  effect_particle_data *e = &effect_particles[num_effect_particles];
  e->flags = effect_flag_resize;
  e->world_id = world_id;
  e->position = position;
  e->direction = vector2d{speed_x, -1.0f};
  e->speed = 0.01f;
  e->life_total = e->life_left = life;
  e->size_start = 0.5f;
  e->size_end = 2.0f;
  e->color_start = e->color_end = white;
  e->unit_id = invalid_id;
  e->special = nullptr;
  e->particle_id = particle_textured_add(world_id, &e->position, white, texture_sleep_mark);
  // The count rises only once the sprite exists, so a failed add leaves the slot to the next
  // effect.
  if (e->particle_id == invalid_id) return;
  num_effect_particles++;
}
