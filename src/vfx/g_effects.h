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
// Up to count dust particles at a position in a colour.
void dust(uint32_t world_id, const vector2d *position, int32_t count, uint32_t colour, bool flag, int32_t value);
// Count drops of a splash at a liquid surface.
void splash(uint32_t world_id, const vector2d *position, int32_t count);
// Dust thrown off a wall that was hit, along a direction.
void hit_wall_dust(uint32_t world_id, const vector2d *position, const vector2d *direction);
// A rising sleep mark (effect particle kind 4 drawn with sprite frame 2) at a position, with its
// horizontal speed and its life in steps.
void effect_sleep_mark(uint32_t world_id, vector2d position, float speed_x, int32_t life);
