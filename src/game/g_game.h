// Game flow: the client game states (playing, pause menu, open windows) and the game mode's
// services that the engine core calls (quit, pause, return to the menu). The game-wide state
// record (current client, local players, views, style) is units/g_game_globals.h, included here.
//
// Use: a panel calls game_start_ui_state() when it opens and game_end_ui_state() when it closes;
//      the pause menu opens with game_save_state_pre_menu_pause() and ends with game_end_pause_menu().
#pragma once
#include <cstdint>

#include "units/g_game_globals.h"

// Whether the current client's game state is none; asserts "game_globals.client" without one.
bool game_is_inactive();
// Whether the current client's game state is playing; asserts "game_globals.client" without one.
bool game_is_active();
// Quits the program from the game (app mode 12, which saves through the game mode's exit) unless
// a two-machine session takes the request over; asserts "game_globals.client" without a client.
void game_force_shutdown();
// Opens the pause menu of the current client (state 3, the previous state kept); nothing while
// its menu is active; the utility menu on a console-style platform.
void game_save_state_pre_menu_pause();
// Puts the current client into the town transfer: a one-entry menu that returns to the main menu.
void game_start_town_transfer();
// Closes the first open panel of the current client (inventory, crafting, map, ... achievements).
void game_close_any_ui();
// Leaves the game for the main menu (app mode 2) unless a two-machine session takes the request.
void game_return_to_mainmenu();
// The account's barn state, NPC 18's (the barn visitor): 0 none, 1 called by the barn, 2 arrived.
// One value with the account's barn state (account_get_barn_state).
int32_t msogre_state();
void msogre_set_state(int32_t state);
// Use: a panel calls game_start_ui_state() when it opens and game_end_ui_state() when it closes;
//      the pause menu opens with game_save_state_pre_menu_pause() and ends with game_end_pause_menu().
// Binds app modes 10 (loading) and 11 (game) into the app-mode table.
void g_game_image_init();
// True for states 1, 3, 4 and 5 (input goes to the interface); asserts without a client.
bool game_state_process_ui_input();
// True for states 1 and 3 (a window or the pause menu is shown).
bool game_is_ui_state();
// Opens the utility menu (state 3); asserts "ui_menu_is_active() == false" when a menu is open.
void game_start_utility_menu();
// Closes the pause menu and returns to the state before it (state 3 and an open menu required).
void game_end_pause_menu();
// A window opens: states 2 and 3 are kept and become 1; in state 1 nothing (windows stack).
void game_start_ui_state();
// A window closes: states 1 and 3 return to the kept state; in state 2 nothing.
void game_end_ui_state();
