// Basic types shared by all game code: fixed-width integers, the UTF-16 text unit, and the
// "none" id. Include this (directly or through another core header) instead of repeating them.
#pragma once
#include <cstddef>
#include <cstdint>

typedef char16_t wchar16;  // one UTF-16 code unit of visible text (never wchar_t: 4 bytes here)

constexpr uint32_t invalid_id = 0xFFFFFFFFu;  // "no such id"; compares equal to (int32_t)-1 after conversion
constexpr int32_t invalid_index = -1;

constexpr int max_clients = 4;  // player slots of one game: one per player, local or over the network

// An integer point or size (tiles, pixels).
struct ivector2d {
  int32_t x, y;
};
