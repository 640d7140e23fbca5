// The game start and its counterpart, the game mode's exit.
#include "game/g_game.h"

void appmode_game_exit() {}
