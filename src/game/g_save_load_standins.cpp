// Stand-in for the split of the old one-file save until it is built: nothing to split.
// Stand-in for the save module's conversion of old one-file saves until it provides it: nothing.
#include "game/g_save_load.h"

void game_split_saves(int32_t) {}
