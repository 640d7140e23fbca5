// Stand-ins for the item services not built yet: pick-up, containers, names and ancients.
#include "core/ec_types.h"
#include "items/g_items.h"

void item_draw(unit *, bool) {}
void item_delete(unit *) {}
uint32_t item_create(uint32_t, int32_t, int32_t, int32_t, int32_t) { return invalid_id; }
int32_t item_get_drop_ilevel(uint32_t, int32_t) { return 1; }
bool item_place_in_dungeon(uint32_t, const vector2d *, bool) { return false; }
void item_fall(unit *, bool) {}
void item_attempt_reset_delete(unit *) {}
void destroy_items() {}
uint32_t item_new(uint32_t, int32_t, int32_t, int32_t, int32_t, int32_t) { return invalid_id; }

safestring *item_get_name(uint32_t) { return nullptr; }
void item_remove_vault(unit *) {}
void do_ancient_reset(unit *, bool) {}
void item_quartz_pickup(unit *) {}
void item_reveal_recipe_group(int32_t) {}
bool player_has_inventory_space(int32_t, int32_t) { return false; }
bool player_add_inventory_item(uint32_t, bool, bool) { return false; }
void player_use_hotbar_selected() {}
