// Stand-in for the split of the older one-file saves until the save module provides it: the slot
// keeps its old file.
#include "game/g_save_load.h"

void game_split_saves(int32_t) {}
