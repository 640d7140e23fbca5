// Stand-ins for the item services not built yet: pick-up, containers, names and ancients.
#include "core/ec_types.h"
#include "core/kvt_image.h"
#include "items/g_items_ancient.h"
#include "items/g_items_create.h"
#include "items/g_items_use.h"

int32_t item_ore_class_for_depth(uint32_t, int32_t) { return -1; }
bool unique_item_can_operate(unit *) { return false; }

bool item_operate(uint32_t) { return false; }
