// Stand-in for the save module's conversion of old one-file saves until it provides it: nothing.
#include "game/g_save_load.h"

void game_split_saves(int32_t) {}
