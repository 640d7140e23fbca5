// Stand-ins for the enchantments and the unique and special cooldowns, not built yet: no
// cooldown and no enchantment lines.
#include "items/g_items_enchant.h"

int32_t unique_get_max_cooldown(unit *) { return 0; }
int32_t special_item_get_max_cooldown(unit *) { return 0; }
void item_popup_enchant_info(unit *, bool) {}
