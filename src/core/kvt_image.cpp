// Builds the game image: each module's image-init function sets its non-zero initial values and
// binds its handler tables. Keep this a plain list in a fixed order; add one line per module.
#include "core/kvt_image.h"

#include "core/ec_assert.h"
#include "core/ec_strings.h"
#include "core/ec_tables.h"

void KVT_image_init() {
  assert_reset_sites();  // debug-log assertion sites: every slot free (line -1)
  strings_image_init();  // the string table's descriptor
  ec_tables_image_init();  // the 22 data-table descriptors
}
