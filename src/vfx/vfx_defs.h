// Emitter table rows (xls\emitters.zdt), indexed by emitter type.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int num_emitter_types = 54;  // emit functions exist for types 0..53

struct emitter_definition_data {
  char emitter_type[64];
  int32_t rate;         // steps added to every pause
  uint8_t attach_unit;  // the emit position follows the unit
  uint8_t reserved_69[3];
};
static_assert(sizeof(emitter_definition_data) == 72);
static_assert(offsetof(emitter_definition_data, rate) == 64);
static_assert(offsetof(emitter_definition_data, attach_unit) == 68);

// ---- the data tables of these records (loaded by core/ec_tables.h) --------------------

extern emitter_definition_data *emitter_definitions;
extern int32_t num_emitter_definitions;
// Describes these tables to the data-table loader with their derived fields (image-init).
void vfx_defs_image_init();
