// Items in the world: the active and inactive item lists.
#pragma once
#include <cstdint>

// Counts the members of the active and the inactive item list.
void items_count_lists(int32_t *active, int32_t *inactive);

struct unit;
// Builds the item's vertices in the world (icon, glow, stack number; labels when asked).
void item_draw(unit *item, bool labels);
// Flags an item for deletion and takes it off its list and the clients' references.
void item_delete(unit *item);
