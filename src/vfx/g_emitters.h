// Effect emitters: a pool of 4096 emitters attached to units or places.
#pragma once
#include <cstdint>

constexpr int max_emitters = 4096;

// Clears the emitter's paused flag; asserts "emitter_id < max_emitters" and that the slot holds it.
void emitter_activate(uint32_t emitter_id);
