// Character classes: the rows of "xls\character_classes.zdt" (character_class_definitions, see
// core/ec_tables.h) read by a player's unit_class, and the lookups of each class's leveling
// ancient items (one per rank 0..4, for levels 1, 5, 10, 15 and 20).
//
// Use: if (character_class_uses_int(u->unit_class)) ...;
//      int32_t item_class = character_class_get_ancient(character_class_rogue, 2);
#pragma once
#include "core/ec_types.h"
#include "units/unit_defs.h"

enum character_class_id : int32_t {
  character_class_bard = 0,
  character_class_cleric = 1,
  character_class_enchanter = 2,
  character_class_necromancer = 3,
  character_class_paladin = 4,
  character_class_rogue = 5,
  character_class_warrior = 6,
  character_class_wizard = 7,
};

// The row's uses_int (attacks scale with intelligence); false (asserted) for a class outside the table.
bool character_class_uses_int(int32_t char_class);
// String ids of the class's name and description; -1 (asserted) for a class outside the table.
int32_t character_class_get_name_id(int32_t char_class);
int32_t character_class_get_desc_id(int32_t char_class);
// The class's ancient item class for rank 0..4; -1 (asserted) for a class or rank out of range.
int32_t character_class_get_ancient(int32_t char_class, int32_t rank);
// The level of the class's ancient item class: 1 for rank 0, 5 x rank otherwise; 1 for an item
// class the row does not list (asserted unless it is -1); -1 (asserted) for a class out of range.
int32_t character_class_get_ancient_item_level(int32_t char_class, int32_t ancient_item_class);
// The level at which any of the 8 classes first lists the item class (rank by rank); 1 when none
// does (asserted unless it is -1).
int32_t character_class_get_ancient_level_requirement(int32_t ancient_item_class);
