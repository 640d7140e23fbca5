// Stand-in for the network menu's background step until network play provides it.
#include "mod_net_menu.h"

void KVT_mod_net_menu_background() {}
int KVT_mod_net_menu_play(int) { return 0; }
