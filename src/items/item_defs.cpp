// The data tables of the records of items/ (see item_defs.h).
#include "items/item_defs.h"

#include "core/ec_assert.h"
#include "core/ec_tables.h"
#include "core/kvt_image.h"

KVT_STATE equipment_slot_definition_data *equipment_slot_definitions;
KVT_STATE int32_t num_equipment_slot_definitions;
KVT_STATE item_definition_data *item_definitions;
KVT_STATE int32_t num_item_definitions;
KVT_STATE treasure_definition_data *treasure_definitions;
KVT_STATE int32_t num_treasure_definitions;
KVT_STATE recipe_definition_data *recipe_definitions;
KVT_STATE int32_t num_recipe_definitions;
KVT_STATE runeword_definition_data *runeword_definitions;
KVT_STATE int32_t num_runeword_definitions;
KVT_STATE int32_t recipe_order[num_recipes];

namespace {

// Named after the item code's own check so the report shows where the limit belongs. Tables
// indexed by item class hold max_item_defs entries, so a longer table is cut to the classes they
// can hold: a class the pack adds past them is refused by every class check instead of indexing
// past those tables.
void init_item_definitions() {
  if (!KVT_ASSERT(num_item_definitions < max_item_defs)) num_item_definitions = max_item_defs - 1;
}

// The crafting list order: position sort_order of each of the 284 rows gets that row. A table of
// another length, or whose sort_order column is not a permutation of 0..283, is refused with one
// report: no row is left (num_recipe_definitions 0) and every position stays -1, so no recipe is
// ever listed or looked up from it.
void derive_recipe_order() {
  for (int32_t &entry : recipe_order) entry = invalid_index;
  bool whole = recipe_definitions && num_recipe_definitions == num_recipes;
  for (int32_t r = 0; whole && r < num_recipes; r++) {
    const int32_t position = recipe_definitions[r].sort_order;
    if (position < 0 || position >= num_recipes || recipe_order[position] != invalid_index)
      whole = false;
    else
      recipe_order[position] = r;
  }
  if (KVT_ASSERT_TEXT(whole, "num_recipe_definitions == num_recipes && sort_order is a permutation")) return;
  for (int32_t &entry : recipe_order) entry = invalid_index;
  num_recipe_definitions = 0;
}

// The altar's rules name runeword rows up to row 88 by number: a shorter table is refused with
// one report and left empty, so no combination ever reads a row past it. A missing table is
// already empty.
void check_runeword_definitions() {
  constexpr int32_t hardwired_rows = 89;
  if (!runeword_definitions ||
      KVT_ASSERT_TEXT(num_runeword_definitions >= hardwired_rows, "num_runeword_definitions > 88"))
    return;
  num_runeword_definitions = 0;
}

}  // namespace

void item_defs_image_init() {
  data_table_describe(table_equipment_slots, "xls\\equipment_slots.zdt", &equipment_slot_definitions,
                      &num_equipment_slot_definitions);
  data_table_describe(table_items, "xls\\items.zdt", &item_definitions, &num_item_definitions, init_item_definitions);
  data_table_describe(table_treasure, "xls\\treasure.zdt", &treasure_definitions, &num_treasure_definitions);
  data_table_describe(table_recipes, "xls\\recipes.zdt", &recipe_definitions, &num_recipe_definitions,
                      derive_recipe_order);
  data_table_describe(table_runewords, "xls\\runewords.zdt", &runeword_definitions, &num_runeword_definitions,
                      check_runeword_definitions);
}

const item_definition_data *item_definition_get(int32_t item_class) {
  return DATA_TABLE_ROW(item_definitions, num_item_definitions, item_class, "item_class < num_item_definitions");
}

const recipe_definition_data *recipe_definition_get(int32_t row) {
  return DATA_TABLE_ROW(recipe_definitions, num_recipe_definitions, row, "row < num_recipe_definitions");
}
