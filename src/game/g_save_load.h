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
// Makes the account file from the town save (or a fresh one without a usable town save); true when
// "account.sav" was written. Needs the tables of account_data_init.
bool game_convert_town_to_account();
// Splits the one-file save of slot index 0..9 ("kvt_%i.sav" of slot index + 1) into its character
// and world files and moves the old file to "kvt_%i.old". Needs the tables of account_data_init.
void game_split_saves(int32_t slot_index);
