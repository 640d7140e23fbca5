// Stand-ins for the item services not built yet: names and ancients.
#include "core/ec_types.h"
#include "core/kvt_image.h"
#include "items/g_items_ancient.h"
#include "items/g_items_names.h"

safestring *item_get_name(uint32_t) { return nullptr; }
void do_ancient_reset(unit *, bool) {}
