// Boss set-up at creation: the per-kind start values of the bosses, their eyes and hearts made as
// monsters of their own and chained by unit ids, and the snake boss's path along a spline of five
// knots through fixed markers of its room.
//
// Use: monster creation calls the *_init_vars of the boss's class once; the snake boss's step
//      calls boss3_update_position(m) to move its head along the spline.
#pragma once
#include <cstdint>

#include "core/ec_matrix.h"

struct unit;

// The snake boss's five spline knots (room positions of the markers it heads for).
extern vector2d boss3_knots[5];

// The start values of the snake boss, the beam boss (with its two eye rings), boss5, a badlands
// miniboss and the badlands boss (with their hearts).
void boss3_init_vars(unit *monster);
void boss4_init_vars(unit *monster);
void boss5_init_vars(unit *monster);
void miniboss_init_vars(unit *monster);
void badlands_boss_init_vars(unit *monster);

// ---- The snake boss's path -------------------------------------------------------------------------
// Records a head position in the snake list (a ring of 128) that the segments follow.
void boss3_add_to_snake_list(unit *monster, vector2d position);
// The knots from first_knot on at the markers the boss chose, in its room.
void boss3_calculate_knot_locations(unit *monster, int32_t first_knot);
// The step length along the current segment of the spline.
void boss3_init_knot_movement(unit *monster);
// Moves the head one step along the spline; at the end of the knots it chooses three new markers.
void boss3_update_position(unit *monster);

// A new wiggle of boss5's eye: its offset from the orbit drifts at 0.04 a step towards a random
// point of [-1, 1] x [-1, 1] (two draws).
void boss5eye_wiggle_dest(unit *eye);
