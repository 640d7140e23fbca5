// Two-triangle quads: the one corner order in which every screen rectangle is drawn.
//
// A rectangle (x0, y0)-(x1, y1) with the texture rectangle (u0, v0)-(u1, v1) becomes six corners,
// two triangles: top-left, bottom-left, bottom-right, then top-left, bottom-right, top-right.
//
// Use: vro_quad_corners(x0, y0, x1, y1, [&](float x, float y, float u, float v) { my_add_vert(...); });
// the callback appends one vertex in the caller's own vertex format (with its own capacity check);
// without a texture rectangle the corners carry 0..1.
#pragma once

// Calls corner(x, y, u, v) for the six corners of the rectangle's two triangles, in order.
template <typename Corner>
inline void vro_quad_corners(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
                             Corner &&corner) {
  corner(x0, y0, u0, v0);
  corner(x0, y1, u0, v1);
  corner(x1, y1, u1, v1);
  corner(x0, y0, u0, v0);
  corner(x1, y1, u1, v1);
  corner(x1, y0, u1, v0);
}

// The same with the whole texture, (0, 0)-(1, 1).
template <typename Corner>
inline void vro_quad_corners(float x0, float y0, float x1, float y1, Corner &&corner) {
  vro_quad_corners(x0, y0, x1, y1, 0.0f, 0.0f, 1.0f, 1.0f, corner);
}
