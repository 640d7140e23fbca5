// Stand-ins for the item services not built yet: pick-up, containers, names and ancients.
#include "core/ec_types.h"
#include "items/g_items.h"

safestring *item_get_name(uint32_t) { return nullptr; }
void do_ancient_reset(unit *, bool) {}

uint32_t item_new(uint32_t, int32_t, int32_t, int32_t, int32_t, bool) { return invalid_id; }
int32_t item_get_object_class(uint32_t) { return -1; }
int32_t item_ore_class_for_depth(uint32_t, int32_t) { return -1; }
bool item_operate(uint32_t) { return false; }
void item_place_in_dungeon(uint32_t, bool, const vector2d *) {}
bool item_is_usable_unique(unit *) { return false; }
bool unique_item_can_operate(unit *) { return false; }
