// Stand-in for the split of the old one-file save until it is built: nothing to split.
#include "game/g_save_load.h"

void game_split_saves(int32_t) {}
