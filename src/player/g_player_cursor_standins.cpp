// Stand-in for the item use the enchant cursor applies before it is built: the enchantment book
// takes no effect.
#include "items/g_items_pickup.h"

bool item_use_enchantment_book(uint32_t) { return false; }
