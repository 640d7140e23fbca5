// The data tables of the records of units/ (see unit_defs.h).
#include "units/unit_defs.h"

#include "core/ec_assert.h"
#include "core/ec_tables.h"
#include "core/kvt_image.h"

// Holds the row pointers and counts of three data tables and tells the table loader where to store
// them; missile rows also get a colour packed from their red, green and blue fields by a callback
// handed over with their description.
KVT_STATE damage_type_definition_data *damage_type_definitions;
KVT_STATE int32_t num_damage_type_definitions;
KVT_STATE missile_definition_data *missile_definitions;
KVT_STATE int32_t num_missile_definitions;
KVT_STATE character_class_definition_data *character_class_definitions;
KVT_STATE int32_t num_character_class_definitions;

namespace {

// Walks the rows by the loaded count, so an empty table is left alone; any color already in a row
// is overwritten.
void derive_missiles() {
  for (int32_t i = 0; i < num_missile_definitions; i++) {
    missile_definition_data &m = missile_definitions[i];
    m.color = ec_tables_pack_color(m.red, m.green, m.blue);
  }
}

}  // namespace

void unit_defs_image_init() {
  data_table_describe(table_damage_types, "xls\\damage_types.zdt", &damage_type_definitions,
                      &num_damage_type_definitions);
  data_table_describe(table_missiles, "xls\\missiles.zdt", &missile_definitions, &num_missile_definitions,
                      derive_missiles);
  data_table_describe(table_character_classes, "xls\\character_classes.zdt", &character_class_definitions,
                      &num_character_class_definitions);
}
