// Game start and exit: the exit slot of the game mode and the reset of every unit list before
// units are created or loaded afresh.
//
// Use: game_unit_lists_reset();   before a game's units are made or loaded
#pragma once

// Empties every unit list of the game (buffs, items, missiles, monsters, objects, NPCs, pets, the
// good team) before units are created or loaded afresh.
void game_unit_lists_reset();
// Exit slot of app mode 11: saves when every local player may, then frees the game.
void appmode_game_exit();
