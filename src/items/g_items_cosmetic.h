// Small per-class item rules the player and the containers ask: food, what the refrigerator
// takes.
//
// Use: if (!item_id_can_fridge(held)) refuse(1504);
#pragma once
#include <cstdint>

// A mushroom row, class 81 or 481, or a row with a feed value.
bool item_class_is_food(int32_t item_class);
// Mushrooms, crops, seeds, food and the meat classes 81, 82, 481, 482 may go into the refrigerator.
bool item_id_can_fridge(uint32_t item_id);
