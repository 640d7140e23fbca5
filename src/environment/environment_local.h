// Shared by the environment's modules only.
#pragma once
#include <cstdint>

constexpr uint32_t random_fraction_range = 10000;

// f(r) = (r mod 10000) / 10000 of one tagged draw, as a float.
#define ENV_FRACTION() ((float)(KVT_RAND() % 10000) / 10000.0f)

// The first row from row 2 down whose tile of the layer in the main world is not empty (the
// world's height when there is none, or no world); column wraps at 512.
int32_t environment_surface_row(int32_t column, int32_t layer);
// v mod 512 in 0..511 (also for negative v).
inline int32_t environment_wrap_column(int32_t v) { return ((v % 512) + 512) % 512; }
