// Stand-ins for the game flow's services built later: controller input.
#include "core/kvt_image.h"
#include "game/g_game.h"
#include "game/g_game_controller.h"
#include "items/item_defs.h"

void process_controller_axis() {}
