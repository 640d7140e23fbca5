// Stand-ins for the item services not built yet: names and ancients.
#include "core/ec_types.h"
#include "core/kvt_image.h"
#include "items/g_items_ancient.h"
#include "items/g_items_create.h"
#include "items/g_items_names.h"
#include "items/g_items_use.h"
