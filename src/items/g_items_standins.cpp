// Stand-ins for the item lists until the items subsystem provides them: no items.
#include "items/g_items.h"

void items_count_lists(int32_t *active, int32_t *inactive) { *active = *inactive = 0; }

void item_draw(unit *, bool) {}
void item_delete(unit *) {}
