// Catmull-Rom spline through 2 to 10 two-dimensional knots (monster paths).
//
// Use: spline_position(knots, n, k, t, &pos);  // pos between knot k and k + 1, t in 0..1
#pragma once
#include "core/ec_matrix.h"

constexpr int min_spline_knots = 2;
constexpr int max_spline_knots = 10;

// The point at t (0..1) between knot current_knot and the next; t = 0 and t = 1 give those
// knots exactly. Bad arguments report an assertion and leave out_pos untouched.
void spline_position(const vector2d *knots, int num_knots, int current_knot, float time_delta, vector2d *out_pos);
