// The data tables of the records of vfx/ (see vfx_defs.h).
#include "vfx/vfx_defs.h"

#include "core/ec_assert.h"
#include "core/ec_tables.h"
#include "core/kvt_image.h"

KVT_STATE emitter_definition_data *emitter_definitions;
KVT_STATE int32_t num_emitter_definitions;

void vfx_defs_image_init() {
  data_table_describe(table_emitters, "xls\\emitters.zdt", &emitter_definitions, &num_emitter_definitions);
}
