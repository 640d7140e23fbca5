// Stand-in for the network menu's background step until network play provides it.
#include "mod_net_menu.h"

void KVT_mod_net_menu_background() {}
bool KVT_mod_net_menu_character(int32_t) { return false; }
int KVT_mod_net_menu_play(int) { return 0; }
