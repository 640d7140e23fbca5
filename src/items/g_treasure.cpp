// Treasure tables: up to five weighted outcomes per table, each an item class or another table;
// table 16 first rolls for a unique against the player's magic find.
#include "items/g_treasure.h"

#include "core/ec_assert.h"
#include "items/g_items_create.h"
#include "items/item_defs.h"
#include "items/items_local.h"

namespace {

constexpr int32_t treasure_table_unique = 16;
constexpr int32_t treasure_table_ordinary = 13;
constexpr int32_t treasure_table_badlands = 82;
// A chain longer than this has met a table it already visited: the table data holds a cycle.
constexpr int32_t max_treasure_hops = 64;

struct treasure_outcome {
  int32_t weight, item, table;
};
static_assert(sizeof(treasure_outcome) == 12);

const treasure_outcome *outcomes_of(const treasure_definition_data *row) {
  return reinterpret_cast<const treasure_outcome *>(&row->weight_0);
}

}  // namespace

int32_t do_treasure_pick(int32_t table) {
  for (int32_t hop = 0;; hop++) {
    if (!KVT_ASSERT_TEXT(hop < max_treasure_hops, "hops < max_treasure_hops")) return -1;
    if (!KVT_ASSERT(table >= 0 && table < num_treasure_definitions && treasure_definitions)) return -1;
    const treasure_outcome *out = outcomes_of(&treasure_definitions[table]);
    picker_size = 0;
    for (int32_t k = 0; k < num_treasure_outcomes; k++)
      for (int32_t w = 0; w < out[k].weight; w++) picker_add(k);
    if (!KVT_ASSERT_TEXT(picker_size > 0, "picker_current_size() > 0")) return -1;
    const treasure_outcome &chosen = out[ITEM_PICK()];
    if (chosen.item != -1) return chosen.item;
    table = chosen.table;
  }
}

int32_t treasure_roll_quality() {
  const int32_t m = item_magic_find();
  const int32_t r = ITEM_DRAW_MOD(10000);
  if (r < 200 + m / 5) return 3;
  if (r < 700 + 7 * m / 10) return 2;
  return 1;
}

int32_t treasure_pick(uint32_t world_id, int32_t table) {
  if (!KVT_ASSERT(table >= 0 && table < num_treasure_definitions)) return -1;
  if (table != treasure_table_unique) return do_treasure_pick(table);
  const int32_t m = item_magic_find();
  const int32_t r = ITEM_DRAW_MOD(20000);
  if (r < 200 + m / 5) return item_do_unique_pick(world_id, 3, 0);
  if (r < 700 + 7 * m / 10) return item_do_unique_pick(world_id, 2, 0);
  if (r < 1500 + 3 * m / 2) return item_do_unique_pick(world_id, 1, 0);
  return do_treasure_pick(world_id == world_badlands ? treasure_table_badlands : treasure_table_ordinary);
}
