// Stand-ins for the controller services the player's containers use before they are built: the
// cursor is not centred and no key flag is set.
#include "core/ec_assert.h"
#include "game/g_game_controller.h"
#include "items/g_items.h"
#include "items/g_items_ancient.h"
#include "items/g_items_socket.h"
#include "items/g_items_use.h"
#include "items/items_local.h"
#include "menus/g_account.h"
#include "player/g_player_inventory.h"
#include "ui/g_ui.h"

void game_controller_center_cursor() {}
void game_set_planting_keyflag() {}
void game_set_rapid_harvest_keyflag() {}
