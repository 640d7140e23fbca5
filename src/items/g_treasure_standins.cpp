// Stand-in for the treasure tables until the item subsystem provides them: no item.
#include "items/g_items.h"

int32_t treasure_pick(uint32_t, int32_t) { return -1; }
