// Matrices: the camera's left-handed look-at and perspective matrices, product, general
// inverse and the unprojection of a view point into the world. Row-major floats; points are
// row vectors multiplied on the left (p' = p x M), the translation lies in row 3.
//
// Use: matrix view, proj; matrix_lookat_lh(&view, &eye, &at, &up);
//      matrix_perspective_fov_lh(&proj, fov, w, h, znear, zfar);
#pragma once
#include "core/ec_types.h"

struct vector2d {
  float x, y;
};
// An axis-aligned box in world units: (x0, y0) upper left, (x1, y1) lower right.
struct box {
  float x0, y0, x1, y1;
};
struct vector3d {
  float x, y, z;
};
struct matrix {
  float m[4][4];
};
// The view's rectangle in pixels: top-left corner and size.
struct matrix_viewport {
  float x, y, width, height;
};

// Left-handed look-at; false (with an assertion) when result is null.
bool matrix_lookat_lh(matrix *result, const vector3d *eye, const vector3d *at, const vector3d *up);
// Left-handed perspective from a vertical field of view (radians) and the drawing size.
bool matrix_perspective_fov_lh(matrix *result, float fov, int width, int height, float znear, float zfar);
// result = a x b (result may alias a or b).
void matrix_multiply(matrix *result, const matrix *a, const matrix *b);
// General inverse by cofactors; a singular matrix gives infinities (not detected).
void matrix_inverse(matrix *result, const matrix *m);
// The world point under a view point (x, y in pixels of the viewport, z the depth 0..1).
bool matrix_unproject(vector3d *out, const vector3d *point, const matrix_viewport *viewport, const matrix *view,
                      const matrix *projection);
