// Item classes as the panels name them: the block type a class places and its display name.
#include "core/ec_assert.h"
#include "items/g_items.h"
#include "items/item_defs.h"
#include "items/items_local.h"
#include "player/player_defs.h"

int32_t item_class_get_block_type(int32_t item_class) {
  const item_definition_data *row = item_class_row(item_class);
  if (!row || row->block_class < 0 || row->block_class >= max_inventory_block_types) return -1;
  return row->block_class;
}

int32_t item_get_class_name_id(int32_t item_class) {
  if (!KVT_ASSERT(item_class >= 0) || !KVT_ASSERT(item_class < num_item_definitions)) return 0;
  const item_definition_data *row = item_class_row(item_class);
  return row ? row->display_string : 0;
}
