// Items in the world: the active and inactive item lists.
#pragma once
#include <cstdint>

// Counts the members of the active and the inactive item list.
void items_count_lists(int32_t *active, int32_t *inactive);
