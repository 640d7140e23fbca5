// Network menu: the background step run whenever the event queue is empty.
#pragma once

// The network menu's background step (may set the pending mode and freeze the picture).
void KVT_mod_net_menu_background();
// The main menu's Play click offered to the network menu: 1 when it took it (it opens app mode 16
// itself), else 0.
int KVT_mod_net_menu_play(int button_id);
#include <cstdint>
// Offers a character slot choice (button id 100 + slot) to the network menu; true when it took it.
bool KVT_mod_net_menu_character(int32_t id);
