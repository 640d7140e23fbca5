// Stand-ins for the item services the player uses, until the item subsystem provides them: no
// item has a look, stats, charges or a class.
#include "core/ec_random.h"
#include "items/g_items_ancient.h"
#include "items/g_items_world.h"
#include "player/player_defs.h"

bool item_is_staff(unit *) { return false; }
int32_t item_get_damage_type(unit *) { return 0; }
int32_t item_get_ambient_pet_type(uint32_t) { return 0; }
bool item_is_in_world(uint32_t) { return false; }
