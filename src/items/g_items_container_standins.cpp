// Stand-ins for the services the player's containers use before their owners exist: closed storage
// panels, no socketing from the cursor, no operating, planting or ancient use.
// panels, no quests, no consumption, no ancient use.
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

bool ui_banker_is_active() { return false; }
bool ui_altar_panel_is_open() { return false; }
bool ui_refrigerator_is_active() { return false; }
bool ui_vault_is_active() { return false; }
int32_t ui_banker_get_page() { return 0; }
