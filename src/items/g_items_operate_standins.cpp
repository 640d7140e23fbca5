// Stand-ins for the services operating an item calls before their owners exist: no scroll is
// read (the refusal 0), no ancient is ranked, no special item has a use of its own, and the egg
// and the maize are never turned.
#include "core/ec_types.h"
#include "items/g_items_ancient.h"
#include "items/g_items_use.h"
#include "player/g_player_scrolls.h"

bool player_attempt_upgrade_mysterious_egg(int32_t) { return false; }
bool player_attempt_maize_twine(int32_t) { return false; }
