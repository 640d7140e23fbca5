// Saves and loads: the character, world, town and account files.
//
// Use: the game start loads with game_load(slot) (or game_load_account() for a new character);
//      the game's end saves with game_save(true, true).
#pragma once
#include <cstdint>

struct client_data;

// Loads the character and world of a save slot; the loaded player's client, or null on failure
// (player_may_save[0] cleared for a damaged file).
client_data *game_load(int32_t slot);
// Loads a further local player's character of a save slot into the running world; null on failure.
client_data *game_load_player(int32_t slot, bool first_player);
// Loads the account file.
void game_load_account();
// Loads the shared town; false when it cannot be used.
bool game_load_town();
