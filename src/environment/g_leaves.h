// Leaves and fireworks: two small decorations of the surface. Up to 128 leaves (petals in
// spring, butterflies in summer, leaves in autumn, none in winter) drift along the main world's
// average ground height, fade in, live 600..1199 steps and fade out; each step tops them up to 32.
// Up to eight fireworks rise from the ground in the current client's view, leave a trail, slow
// down and burst into 16..47 sparks. Both are drawn through the visual effects' particles.
//
// Use: spawn_leaf(true) x 64..95 at a game start; every world step leaf_effect_update() and then
//      fireworks_update(); firework_launch() from the player step.
#pragma once
#include <cstdint>

#include "core/ec_matrix.h"
#include "generated/kvt_ids.h"

constexpr int max_leaves = 128;
constexpr int leaves_wanted = 32;
constexpr int max_fireworks = 8;
constexpr uint32_t firework_launch_sound = sound_heal;
constexpr uint32_t firework_burst_sound = sound_mana_restore;

enum leaf_mode_id : int32_t { leaf_mode_free = -1, leaf_mode_fade_in = 0, leaf_mode_shown = 1, leaf_mode_fade_out = 2 };
enum firework_mode_id : int32_t { firework_mode_idle = -1, firework_mode_rising = 0, firework_mode_explode = 1 };

struct leaf_record {
  int32_t mode;  // leaf_mode_id
  bool flutter;  // butterflies wander and flap
  uint8_t reserved[3];
  vector2d position;  // x world column 0..512 (wraps), y row; the leaf's particle is anchored here
  float wander_x, wander_y;
  float speed;
  uint32_t particle;  // render particle, invalid_id none
  float base_y;
  float phase;
  float amplitude;
  float phase_speed;
  int32_t alpha;    // 0..255
  uint32_t colour;  // RGB; the alpha comes from the alpha field
  int32_t fade_counter;
  int32_t life;
};

struct firework_record {
  int32_t mode;  // firework_mode_id
  float x, y;
  float direction_x, direction_y;
  float speed;
  int32_t trail_counter;
};

extern leaf_record leaves[max_leaves];
extern firework_record fireworks[max_fireworks];

// Frees every leaf record and sets the fireworks idle (environment start).
void leaves_and_fireworks_reset();
// Starts one leaf in the first free record (shown: at full alpha in mode 1); nothing in winter.
void spawn_leaf(bool shown);
// One step of all leaves.
void leaf_effect_update();
// Starts one firework in the current client's view; nothing while eight fly.
void firework_launch();
// One step of a rising firework i.
void firework_shooting(int32_t i);
// Bursts firework i (in mode firework_mode_explode) into sparks and sets it idle.
void firework_explode(int32_t i);
// The world step's pass over the eight fireworks: rising ones move, bursting ones burst.
void fireworks_update();
