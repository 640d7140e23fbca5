// The data tables of the records of monsters/ (see monster_defs.h).
#include "monsters/monster_defs.h"

#include "core/ec_assert.h"
#include "core/ec_tables.h"
#include "core/kvt_image.h"
#include "monsters/g_monsters_gfx.h"

// Tells the data-table loader where to put the three monster tables, by passing the addresses of
// these pointers and row counts. The sprite table also passes a function that sets its run-time
// fields, and the scaling table one that checks its length. Class rows are then read through a
// lookup that checks the index.
KVT_STATE monster_sprite_definition_data *monster_sprite_sheet_definitions;
KVT_STATE int32_t num_monster_sprite_sheet_definitions;
KVT_STATE monster_definition_data *monster_definitions;
KVT_STATE int32_t num_monster_definitions;
KVT_STATE monster_scaling_definition_data *scaling_definitions;
KVT_STATE int32_t num_scaling_definitions;

namespace {

void derive_monster_sprites() {
  for (int32_t i = 0; i < num_monster_sprite_sheet_definitions; i++) {
    monster_sprite_definition_data &m = monster_sprite_sheet_definitions[i];
    // The file holds zero in these fields, so the ids are set to invalid_id to mark them as unset.
    m.texture_id = invalid_id;
    m.material_id = invalid_id;
    m.model_id = invalid_id;
    m.loaded = 0;
  }
  monster_unique_gfx_reset();
}

// Row i holds level i + 1, so exactly 110 rows cover levels 1 to 110.
void init_monster_definitions() { KVT_ASSERT(num_scaling_definitions == max_monster_level); }

}  // namespace

void monster_defs_image_init() {
  data_table_describe(table_monster_sprites, "xls\\monster_sprites.zdt", &monster_sprite_sheet_definitions,
                      &num_monster_sprite_sheet_definitions, derive_monster_sprites);
  data_table_describe(table_monsters, "xls\\monsters.zdt", &monster_definitions, &num_monster_definitions);
  data_table_describe(table_monster_scaling, "xls\\monster_scaling.zdt", &scaling_definitions, &num_scaling_definitions,
                      init_monster_definitions);
}

const monster_definition_data *monster_definition_get(int32_t monster_class) {
  return DATA_TABLE_ROW(monster_definitions, num_monster_definitions, monster_class,
                        "monster_class < num_monster_definitions");
}
