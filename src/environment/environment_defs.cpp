// The data tables of the records of environment/ (see environment_defs.h).
#include "environment/environment_defs.h"

#include "core/ec_assert.h"
#include "core/ec_tables.h"
#include "core/kvt_image.h"

// Holds the rows and row counts of the object and pet tables and describes both to the data-table
// loader, which gets the addresses of these variables. The object table also passes a function
// that fills its derived fields.
KVT_STATE object_definition_data *object_definitions;
KVT_STATE int32_t num_object_definitions;
KVT_STATE ambient_definition_data *ambient_definitions;
KVT_STATE int32_t num_ambient_definitions;

namespace {

// Computed from other columns, so whatever the file holds in these three fields is overwritten. A
// pixel_width of 24 gives a drawn_width of 3.0.
void derive_objects() {
  for (int32_t i = 0; i < num_object_definitions; i++) {
    object_definition_data &o = object_definitions[i];
    o.drawn_width = (float)o.pixel_width * 0.125f;
    o.drawn_height = (float)o.pixel_height * 0.125f;
    o.light_color = ec_tables_pack_color(o.light_red, o.light_green, o.light_blue);
  }
}

}  // namespace

void environment_defs_image_init() {
  data_table_describe(table_objects, "xls\\objects.zdt", &object_definitions, &num_object_definitions, derive_objects);
  data_table_describe(table_ambient, "xls\\ambient.zdt", &ambient_definitions, &num_ambient_definitions);
}

const ambient_definition_data *ambient_definition_get(int32_t type) {
  return DATA_TABLE_ROW(ambient_definitions, num_ambient_definitions, type, "type < num_ambient_definitions");
}
