// Stand-ins for the services the item uses call before their owners exist: no food particles on
// the farm animals after the feed recipe is learnt.
#include "monsters/g_npcs.h"

void npcs_update_food_particles() {}
