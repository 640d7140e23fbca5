// Stand-ins for the game flow's services built later.
#include "core/kvt_image.h"
#include "game/g_game.h"
#include "game/g_game_controller.h"
#include "items/item_defs.h"

KVT_STATE int32_t msogre_state;
