// Stand-ins for the ancient item services until the items subsystem provides them: no tree.
#include "items/g_items_ancient.h"

const uint8_t *item_get_ancient_tree__g_items(uint32_t) { return nullptr; }
