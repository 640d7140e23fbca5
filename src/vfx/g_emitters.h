// Effect emitters: a pool of 4096 emitters attached to units or places.
#pragma once
#include <cstdint>

constexpr int max_emitters = 4096;

// Clears the emitter's paused flag; asserts "emitter_id < max_emitters" and that the slot holds it.
void emitter_activate(uint32_t emitter_id);
// A new emitter of type following the unit at the offset, with parameter (-1 none); invalid_id
// when none is free.
uint32_t emitter_create(uint32_t unit_id, int32_t emitter_type, float x_offset, float y_offset, int32_t parameter);
// Sets the emitter's parameter (a colour for the buff emitters).
void emitter_set_param(uint32_t emitter_id, uint32_t parameter);
// Removes the emitter from the list and from its unit.
void emitter_remove(uint32_t emitter_id);
struct unit;
// Removes every emitter of a unit.
void emitter_remove_all_from_unit(unit *u);
// Pauses or resumes an emitter.
void emitter_pause(uint32_t emitter_id, bool paused);
