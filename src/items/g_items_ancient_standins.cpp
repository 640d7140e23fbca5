// Stand-ins for the ancient item services until the items subsystem provides them: no tree.
#include "items/g_items_ancient.h"

const uint8_t *item_get_ancient_tree__g_items(uint32_t) { return nullptr; }
int32_t ancient_get_cooldown_max(unit *) { return 0; }
void ancient_item_get_rank_cost(unit *, int32_t *, int32_t *) {}
