// Effect emitters: lasting sources of effect particles bound to a unit (the flames of a burning
// monster, chimney smoke, a potion's sparkle, the lights orbiting a shield buff, a missile's
// trail). Each has a type 0..53 that selects an emit function and a row of the emitter table
// (the pause between emissions and whether the emit point rides with the unit). A unit keeps the
// ids of up to 16 emitters and removes them all before it is freed.
//
// Use: emitters_init() at game start (allocates the pool), emitters_free() at game end;
//      uint32_t e = emitter_create(unit_id, 9, vector2d{0, -0.8f}, -1);   (life -1: endless)
//      emitter_set_param(e, 0xFFFF0000); emitter_deactivate(e) / emitter_activate(e);
//      process_emitters() as the last part of the world step; emitter_remove_all_from_unit(id).
#pragma once
#include <cstdint>

#include "core/ec_matrix.h"
#include "core/ec_types.h"

constexpr int max_emitters = 4096;
constexpr int max_emitters_per_unit = 16;

// One emitter. A slot is free when id is -1; a used slot is linked (previous, next: slot
// indexes, -1 at the ends) into the active list, newest first. timer counts down to the next
// emission, which happens on the step that takes it from 1 to 0.
struct emitter_data {
  int32_t id;  // its own slot index, -1 free
  bool paused;
  int32_t emitter_type;
  int32_t timer;
  uint32_t unit_id;
  vector2d offset;  // relative to the unit, or the world position when the row does not attach
  int32_t life;     // steps left; 0 or less at creation: endless
  int32_t emissions;
  uint32_t parameter;  // per-type value (a colour, a radius, a variant)
  int32_t previous, next;
};

struct unit;
// An emit function: spawns one emission at position and answers an extra delay in steps.
typedef int32_t (*emitter_function)(emitter_data *emitter, unit *owner, uint32_t world_id, const vector2d *position);

extern emitter_data *emitters;  // the pool (tracked allocation), null outside a game
extern int32_t emitter_cursor;
extern int32_t active_emitter_list;  // first slot of the active list, -1 empty
extern emitter_function emitter_functions[];

// Binds the 54 emit functions (called by KVT_image_init).
void emitters_image_init();
// Allocates and clears the pool; reported when a pool exists.
void emitters_init();
// Frees the pool; reported without one.
void emitters_free();
// A new emitter of the unit (it emits on the next step); invalid_id for bad arguments, a full
// pool or a unit that already has 16.
uint32_t emitter_create(uint32_t unit_id, int32_t emitter_type, vector2d offset, int32_t life);
// The same with the offset as two numbers (the form the buff and item code use).
uint32_t emitter_create(uint32_t unit_id, int32_t emitter_type, float x_offset, float y_offset, int32_t life);
// Removes the emitter from its unit and the active list; invalid_id does nothing.
void emitter_remove(uint32_t emitter_id);
// Removes the unit's 16 emitters.
void emitter_remove_all_from_unit(uint32_t unit_id);
// Sets the type-specific parameter; invalid_id does nothing.
void emitter_set_param(uint32_t emitter_id, uint32_t value);
// Clears the emitter's paused flag; asserts "emitter_id < max_emitters" and that the slot holds it.
void emitter_activate(uint32_t emitter_id);
// Sets the paused flag (a paused emitter neither ages nor emits).
void emitter_deactivate(uint32_t emitter_id);
// The per-step run over the active list.
void process_emitters();
