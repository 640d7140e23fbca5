// Visual effects: world text and other effects drawn in the world.
#pragma once
#include <cstdint>

#include "core/ec_matrix.h"

struct safestring;

// Adds world text in colour (0xAARRGGBB) at scale, at world (x, y), to the current client's vertices.
void worldtext_draw_string(uint32_t colour, const safestring *text, float scale, float x, float y);

struct vector2d;
// The burst of debris of a broken block at a position.
void block_explode(uint32_t world_id, const vector2d *position);
// The small puff shown when a broken tile drops nothing, in the tile's map colour.
void no_block_effect(uint32_t world_id, const vector2d *position, uint32_t colour);
// Explosion particles of a size in two colours.
void bullet_explode(uint32_t world_id, const vector2d *position, int32_t size, uint32_t colour, uint32_t colour2);
// A screen shake; the stronger of it and the running one wins.
void screen_shake(float magnitude, int32_t frames, float decay);
// The ARGB colour of a floating number type.
uint32_t floating_damage_number_get_color(int32_t type);
// Adds a floating number (value, text type) at (x, y) with a scale, colour and life in steps;
// nothing when 32 are live.
void floating_damage_number_add(uint32_t world_id, float x, float y, float scale, uint32_t colour, int32_t life,
                                int32_t type, int32_t value);
// Up to count dust particles at a position in a colour.
void dust(uint32_t world_id, const vector2d *position, int32_t count, uint32_t colour, bool flag, int32_t value);
extern vector2d screen_shake_offset;  // current view offset from screen shake, added to the view focus

// Shows a floating number of a type (0..24; its word for the non-damage types) at a world
// position, in colour (0xFFFFFFFF: the type's own); only in the local player's world.
void floating_damage_number(uint32_t world_id, vector2d position, int32_t fdn_type, uint32_t colour, int32_t value);
// A textured ring shrinking over 30 steps at a world position.
void effect_shrinking_sprite(uint32_t world_id, vector2d position);
// Starts a screen shake in the local player's world unless a stronger one runs.
void screen_shake(uint32_t world_id, float magnitude, int32_t length);
// The width in window pixels of a world text at scale.
int32_t worldtext_pixel_strlen(const safestring *text, float scale);
