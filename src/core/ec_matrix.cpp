// Matrix arithmetic in single precision, each sum in a fixed order so results are identical
// on every machine (no contraction: the game code is built with -ffp-contract=off).
#include "core/ec_matrix.h"

#include "core/ec_assert.h"
#include "core/ec_trig.h"

namespace {

// Builds camera matrices from small vector helpers and turns screen points back into world points
// by inverting the combined view and projection. The matrices follow the row-vector convention, so
// a product a x b applies a first. Arguments are checked by assertions that make a function return
// early, leaving the result untouched. The product and the inverse work in a local matrix and
// store it last.
vector3d sub(const vector3d &a, const vector3d &b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
vector3d cross(const vector3d &a, const vector3d &b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float dot(const vector3d &a, const vector3d &b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Unit length: vectors already of unit length (squared length within 0.9999..1.0001) are kept
// without a square root; a vector of length 1e-4 or less becomes (0, 0, 1).
vector3d normalise(const vector3d &v) {
  // Compares the squared length, so a vector that is already a unit keeps its exact bits instead
  // of picking up rounding from a division.
  float sq = dot(v, v);
  if (sq >= 0.9999f && sq <= 1.0001f) return v;
  float length = (float)kvt_sqrt(sq);
  // Avoids a division by almost zero; an eye placed exactly at its target therefore looks along
  // +z.
  if (length <= 1e-4f) return {0.0f, 0.0f, 1.0f};
  return {v.x / length, v.y / length, v.z / length};
}

}  // namespace

bool matrix_lookat_lh(matrix *result, const vector3d *eye, const vector3d *at, const vector3d *up) {
  if (!KVT_ASSERT(result)) return false;
  if (!KVT_ASSERT(eye && at && up)) return false;
  // The order matters: z is the view direction, x is perpendicular to up and z, and y needs no
  // normalising because z and x are then perpendicular units. up must not be parallel to the view
  // direction, or x falls back to (0, 0, 1).
  vector3d z = normalise(sub(*at, *eye));
  vector3d x = normalise(cross(*up, z));
  vector3d y = cross(z, x);
  *result = {{{x.x, y.x, z.x, 0.0f},
              {x.y, y.y, z.y, 0.0f},
              {x.z, y.z, z.z, 0.0f},
              {-dot(x, *eye), -dot(y, *eye), -dot(z, *eye), 1.0f}}};
  return true;
}

bool matrix_perspective_fov_lh(matrix *result, float fov, int width, int height, float znear, float zfar) {
  if (!KVT_ASSERT(result)) return false;
  if (!KVT_ASSERT(width > 0)) return false;
  if (!KVT_ASSERT(height > 0)) return false;
  if (!KVT_ASSERT(fov > 0.0f)) return false;
  // The cotangent of half the angle: a field of view of 90 degrees gives 1. At 1920 x 1080, xs is
  // then 0.5625, which keeps shapes undistorted.
  float ys = (float)kvt_cos(fov / 2.0f) / (float)kvt_sin(fov / 2.0f);
  float xs = (float)height / (float)width * ys;
  *result = matrix{};
  result->m[0][0] = xs;
  result->m[1][1] = ys;
  // Together with m[3][2] this maps znear to depth 0 and znear's counterpart zfar to 1 after the
  // division by w. With 1 and 101 the terms are 1.01 and -1.01: z = 101 gives 101, divided by w =
  // 101. The two distances must differ.
  result->m[2][2] = zfar / (zfar - znear);
  // Copies the view-space z into w, which the later perspective division uses.
  result->m[2][3] = 1.0f;
  result->m[3][2] = -znear * zfar / (zfar - znear);
  return true;
}

void matrix_multiply(matrix *result, const matrix *a, const matrix *b) {
  if (!KVT_ASSERT(result && a && b)) return;
  // Writing straight into result would overwrite inputs still needed when it aliases a or b.
  matrix r;
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) {
      float sum = a->m[i][0] * b->m[0][j];
      for (int k = 1; k < 4; k++) sum += a->m[i][k] * b->m[k][j];
      r.m[i][j] = sum;
    }
  *result = r;
}

void matrix_inverse(matrix *result, const matrix *m) {
  if (!KVT_ASSERT(result && m)) return;
  const float(*a)[4] = m->m;
  // 2x2 sub-determinants of the upper two rows (s) and the lower two rows (c).
  float s0 = a[0][0] * a[1][1] - a[1][0] * a[0][1];
  float s1 = a[0][0] * a[1][2] - a[1][0] * a[0][2];
  float s2 = a[0][0] * a[1][3] - a[1][0] * a[0][3];
  float s3 = a[0][1] * a[1][2] - a[1][1] * a[0][2];
  float s4 = a[0][1] * a[1][3] - a[1][1] * a[0][3];
  float s5 = a[0][2] * a[1][3] - a[1][2] * a[0][3];
  float c5 = a[2][2] * a[3][3] - a[3][2] * a[2][3];
  float c4 = a[2][1] * a[3][3] - a[3][1] * a[2][3];
  float c3 = a[2][1] * a[3][2] - a[3][1] * a[2][2];
  float c2 = a[2][0] * a[3][3] - a[3][0] * a[2][3];
  float c1 = a[2][0] * a[3][2] - a[3][0] * a[2][2];
  float c0 = a[2][0] * a[3][1] - a[3][0] * a[2][1];
  // Equal numbers in s and c mean the same column pair (0 is columns 0 and 1, 5 is columns 2 and
  // 3), so each product joins complementary columns of the upper and lower rows.
  float det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
  float inv = 1.0f / det;
  matrix r;
  r.m[0][0] = (a[1][1] * c5 - a[1][2] * c4 + a[1][3] * c3) * inv;
  r.m[0][1] = (-a[0][1] * c5 + a[0][2] * c4 - a[0][3] * c3) * inv;
  r.m[0][2] = (a[3][1] * s5 - a[3][2] * s4 + a[3][3] * s3) * inv;
  r.m[0][3] = (-a[2][1] * s5 + a[2][2] * s4 - a[2][3] * s3) * inv;
  r.m[1][0] = (-a[1][0] * c5 + a[1][2] * c2 - a[1][3] * c1) * inv;
  r.m[1][1] = (a[0][0] * c5 - a[0][2] * c2 + a[0][3] * c1) * inv;
  r.m[1][2] = (-a[3][0] * s5 + a[3][2] * s2 - a[3][3] * s1) * inv;
  r.m[1][3] = (a[2][0] * s5 - a[2][2] * s2 + a[2][3] * s1) * inv;
  r.m[2][0] = (a[1][0] * c4 - a[1][1] * c2 + a[1][3] * c0) * inv;
  r.m[2][1] = (-a[0][0] * c4 + a[0][1] * c2 - a[0][3] * c0) * inv;
  r.m[2][2] = (a[3][0] * s4 - a[3][1] * s2 + a[3][3] * s0) * inv;
  r.m[2][3] = (-a[2][0] * s4 + a[2][1] * s2 - a[2][3] * s0) * inv;
  r.m[3][0] = (-a[1][0] * c3 + a[1][1] * c1 - a[1][2] * c0) * inv;
  r.m[3][1] = (a[0][0] * c3 - a[0][1] * c1 + a[0][2] * c0) * inv;
  r.m[3][2] = (-a[3][0] * s3 + a[3][1] * s1 - a[3][2] * s0) * inv;
  r.m[3][3] = (a[2][0] * s3 - a[2][1] * s1 + a[2][2] * s0) * inv;
  *result = r;
}

bool matrix_unproject(vector3d *out, const vector3d *point, const matrix_viewport *viewport, const matrix *view,
                      const matrix *projection) {
  if (!KVT_ASSERT(out && point && viewport && view && projection)) return false;
  matrix mv, inv;
  // View comes before projection because points are row vectors; the inverse then undoes both in
  // one step.
  matrix_multiply(&mv, view, projection);
  matrix_inverse(&inv, &mv);
  // Pixels become -1..1: x = 600 in a viewport 800 wide starting at 0 gives 0.5. The y line is
  // flipped because pixel rows grow downwards. Width and height must not be zero.
  float nx = (point->x - viewport->x) / viewport->width * 2.0f - 1.0f;
  float ny = 1.0f - (point->y - viewport->y) / viewport->height * 2.0f;
  float nz = point->z;
  float v[4] = {nx, ny, nz, 1.0f};
  float r[4];
  // The point is multiplied as a row vector; dividing by r[3] afterwards removes the perspective
  // scale.
  for (int j = 0; j < 4; j++) r[j] = v[0] * inv.m[0][j] + v[1] * inv.m[1][j] + v[2] * inv.m[2][j] + v[3] * inv.m[3][j];
  *out = {r[0] / r[3], r[1] / r[3], r[2] / r[3]};
  return true;
}
