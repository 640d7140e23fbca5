// Stand-ins for the ancient services the player uses, until the ancient items are built: no
// cooldown starts and no respec happens.
#include "core/ec_random.h"
#include "items/g_items_ancient.h"
#include "items/g_items_world.h"
#include "player/player_defs.h"
