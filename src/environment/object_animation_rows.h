// The animated objects' frame strips on the object sheet: the game steps through them and the
// pack's asset generator draws each frame there, so both read this one table.
#pragma once
#include <cstdint>

constexpr int num_object_animation_rows = 12;

// The animation rows: class, frame count, rate, first frame x, frame x step, frame y (pixels of
// the 512 x 512 object sheet; each frame is the object's pixel width and height).
struct object_animation_row {
  int32_t object_type, frames, rate;
  float x0, dx, y;
};
// clang-format off
constexpr object_animation_row object_animation_rows[num_object_animation_rows] = {
  {5,   8, 4,   0.0f, 16.0f, 280.0f}, {0,   8, 4,   0.0f,  8.0f, 312.0f}, {1,   8, 4,   0.0f,  8.0f, 312.0f},
  {4,   8, 4,   0.0f,  8.0f, 312.0f}, {2,   8, 4,   0.0f, 10.0f, 329.0f}, {3,   8, 4,   0.0f, 10.0f, 345.0f},
  {179, 8, 4,   0.0f,  8.0f, 312.0f}, {181, 8, 4,   0.0f,  8.0f, 312.0f}, {180, 8, 4,   0.0f,  8.0f, 312.0f},
  {182, 8, 4,   0.0f,  8.0f, 312.0f}, {148, 4, 15, 288.0f,  8.0f, 211.0f}, {147, 4, 15, 288.0f, 10.0f, 200.0f},
};
// clang-format on
