// Character classes: lookups in the class rows and their leveling ancient items.
#include "units/g_character_class.h"

#include "core/ec_assert.h"
#include "units/unit_defs.h"

// The row of a class, or null (asserted) when the class lies outside the table.
static const character_class_definition_data *character_class_row(int32_t char_class) {
  if (!KVT_ASSERT(char_class >= 0)) return nullptr;
  if (!KVT_ASSERT(char_class < num_character_class_definitions)) return nullptr;
  if (!character_class_definitions) return nullptr;
  return &character_class_definitions[char_class];
}

// The row's ancient item classes by rank 0..4.
static int32_t character_class_row_ancient(const character_class_definition_data *row, int32_t rank) {
  const int32_t ancients[num_leveling_ancient_items] = {row->ancient_1, row->ancient_5, row->ancient_10,
                                                        row->ancient_15, row->ancient_20};
  return ancients[rank];
}

static int32_t character_class_rank_level(int32_t rank) { return rank == 0 ? 1 : 5 * rank; }

bool character_class_uses_int(int32_t char_class) {
  const character_class_definition_data *row = character_class_row(char_class);
  return row ? row->uses_int != 0 : false;
}

int32_t character_class_get_name_id(int32_t char_class) {
  const character_class_definition_data *row = character_class_row(char_class);
  return row ? row->char_class_string : -1;
}

int32_t character_class_get_desc_id(int32_t char_class) {
  const character_class_definition_data *row = character_class_row(char_class);
  return row ? row->char_class_desc : -1;
}

int32_t character_class_get_ancient(int32_t char_class, int32_t rank) {
  const character_class_definition_data *row = character_class_row(char_class);
  if (!row) return -1;
  if (!KVT_ASSERT(rank >= 0)) return -1;
  if (!KVT_ASSERT(rank < num_leveling_ancient_items)) return -1;
  return character_class_row_ancient(row, rank);
}

int32_t character_class_get_ancient_item_level(int32_t char_class, int32_t ancient_item_class) {
  const character_class_definition_data *row = character_class_row(char_class);
  if (!row) return -1;
  for (int32_t rank = 0; rank < num_leveling_ancient_items; rank++)
    if (character_class_row_ancient(row, rank) == ancient_item_class) return character_class_rank_level(rank);
  KVT_ASSERT(ancient_item_class == -1);  // listed by no rank
  return 1;
}

int32_t character_class_get_ancient_level_requirement(int32_t ancient_item_class) {
  // Only the rows the table really has: a short table must not be read past its end.
  int32_t rows =
      num_character_class_definitions < num_character_classes ? num_character_class_definitions : num_character_classes;
  for (int32_t rank = 0; character_class_definitions && rank < num_leveling_ancient_items; rank++)
    for (int32_t c = 0; c < rows; c++)
      if (character_class_row_ancient(&character_class_definitions[c], rank) == ancient_item_class)
        return character_class_rank_level(rank);
  KVT_ASSERT(ancient_item_class == -1);  // listed by no rank
  return 1;
}
