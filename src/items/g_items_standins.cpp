// Stand-ins for the item services not built yet: pick-up, containers, names and ancients.
#include "core/ec_types.h"
#include "items/g_items.h"

safestring *item_get_name(uint32_t) { return nullptr; }
void item_remove_vault(unit *) {}
void do_ancient_reset(unit *, bool) {}
void item_quartz_pickup(unit *) {}
void item_reveal_recipe_group(int32_t) {}
bool player_has_inventory_space(int32_t, int32_t) { return false; }
bool player_add_inventory_item(uint32_t, bool, bool) { return false; }
void player_use_hotbar_selected() {}
