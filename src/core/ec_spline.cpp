// Catmull-Rom evaluation with the end knots repeated past the ends of the path.
#include "core/ec_spline.h"

#include "core/ec_assert.h"

namespace {

// Evaluates one coordinate: t = 0 gives p1, t = 1 gives p2, and p0 and p3 only shape the slopes
// there. With 0, 0, 1, 1 and t = 0.5 it gives 0.5 * (0.5 + 0.75 - 0.25) = 0.5.
float catmull_rom(float p0, float p1, float p2, float p3, float t) {
  float t2 = t * t;
  float t3 = t2 * t;
  return 0.5f * (2.0f * p1 + (p2 - p0) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                 (3.0f * p1 - p0 - 3.0f * p2 + p3) * t3);
}

}  // namespace

void spline_position(const vector2d *knots, int num_knots, int current_knot, float time_delta, vector2d *out_pos) {
  if (!KVT_ASSERT(knots)) return;
  if (!KVT_ASSERT(num_knots >= min_spline_knots && num_knots <= max_spline_knots)) return;
  if (!KVT_ASSERT(current_knot >= 0 && current_knot < num_knots)) return;
  if (!KVT_ASSERT(time_delta >= 0.0f && time_delta <= 1.0f)) return;
  if (!KVT_ASSERT(out_pos)) return;
  // Neighbours past either end are clamped to the end knot. With two knots and current_knot 0, p0
  // and p1 are knot 0, p2 and p3 knot 1.
  const vector2d &p0 = knots[current_knot > 0 ? current_knot - 1 : 0];
  const vector2d &p1 = knots[current_knot];
  const vector2d &p2 = knots[current_knot + 1 < num_knots ? current_knot + 1 : num_knots - 1];
  const vector2d &p3 = knots[current_knot + 2 < num_knots ? current_knot + 2 : num_knots - 1];
  // The ends bypass the polynomial, so no rounding can move them off the knots.
  if (time_delta == 0.0f) {
    *out_pos = p1;
  } else if (time_delta == 1.0f) {
    *out_pos = p2;
  } else {
    out_pos->x = catmull_rom(p0.x, p1.x, p2.x, p3.x, time_delta);
    out_pos->y = catmull_rom(p0.y, p1.y, p2.y, p3.y, time_delta);
  }
}
