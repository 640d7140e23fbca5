// Per-class item rules: food and the refrigerator.
#include "items/g_items_cosmetic.h"

#include "core/ec_assert.h"
#include "items/items_local.h"

bool item_class_is_food(int32_t item_class) {
  const item_definition_data *row = item_class_row(item_class);
  if (!row) return false;
  return row->is_mushroom || item_class == 81 || item_class == 481 || row->feed > 0;
}

bool item_id_can_fridge(uint32_t item_id) {
  const int32_t c = item_get_class(item_id);
  const item_definition_data *row = c >= 0 ? item_class_row(c) : nullptr;
  if (!row) return false;
  if (row->is_mushroom || row->is_crop > 0 || item_class_is_seed(c) || item_class_is_food(c)) return true;
  return c == 81 || c == 82 || c == 481 || c == 482;
}
