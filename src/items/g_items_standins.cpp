// Stand-ins for the item lists until the items subsystem provides them: no items.
#include "core/ec_types.h"
#include "items/g_items.h"

void items_count_lists(int32_t *active, int32_t *inactive) { *active = *inactive = 0; }

void item_draw(unit *, bool) {}
void item_delete(unit *) {}
void item_attempt_reset_delete(unit *) {}
void destroy_items() {}

uint32_t item_new(uint32_t, int32_t, int32_t, int32_t, int32_t, bool) { return invalid_id; }
void item_place_in_dungeon(uint32_t, bool, const vector2d *) {}
