// Stand-ins for the enchantments and the unique and special cooldowns, not built yet: no
// cooldown and no enchantment lines.
#include "items/g_items_enchant.h"
