// Declarations shared by the player's container modules.
#pragma once
#include <cstdint>

#include "player/g_player_inventory.h"

struct unit;
struct pcd_data;

// The current client's player and record after the checks every container operation makes
// ("player", "game_globals.client", "player->id == game_globals.client->player_id", "pcd"); null
// (reported) when one fails.
pcd_data *inventory_checked_pcd(unit *player);
// The current client's player unit and record; false (reported) when either is missing.
bool inventory_current(unit **player, pcd_data **pcd);
// Slot count of a container for the player (the bank only its opened slots); 0 for no container.
int32_t container_size(const pcd_data *pcd, int32_t location);
// Whether a storage container's panel is shown for the current client (always for the others).
bool container_panel_open(int32_t location);
// Writes a slot (vault slots with their marks).
void container_set(pcd_data *pcd, int32_t location, int32_t slot, uint32_t item_id);
uint32_t container_get(const pcd_data *pcd, int32_t location, int32_t slot);
// A refusal the player sees: the red message line and the error sound.
void inventory_refuse(int32_t string_id);
// Sound 1, the click of a completed move, or sound 2, the error.
void inventory_click_sound();
void inventory_error_sound();
