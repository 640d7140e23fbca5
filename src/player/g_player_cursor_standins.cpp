// Stand-ins for the item uses the targeting cursors apply before they are built: the identify
// scroll, the enchantment book and the unbind key take no effect.
#include "items/g_items_pickup.h"

bool item_use_unbind_key(uint32_t) { return false; }
bool item_use_identify_scroll(uint32_t) { return false; }
bool item_use_enchantment_book(uint32_t) { return false; }
