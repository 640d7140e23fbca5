// Stand-ins for the unit table's memory until the units subsystem provides it: small tracked
// blocks, so start-up and quit keep their allocate/free pairing.
#include "core/ec_assert.h"
#include "core/ec_memory.h"
#include "core/kvt_image.h"
#include "units/g_units.h"

KVT_STATE unit *unit_hash_table;
KVT_STATE uint32_t *unit_id_remap;

bool units_get_memory() {
  if (!KVT_ASSERT(unit_hash_table == NULL)) return false;
  unit_hash_table = (unit *)KUV_MALLOC(64, "unit_hash_table");
  if (!KVT_ASSERT(unit_hash_table != NULL)) return false;
  if (!KVT_ASSERT(unit_id_remap == NULL)) return false;
  unit_id_remap = (uint32_t *)KUV_MALLOC(64, "unit_id_remap");
  return KVT_ASSERT(unit_id_remap != NULL);
}

KVT_STATE int32_t num_units;
