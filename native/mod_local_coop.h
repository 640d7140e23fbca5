// Local two-player set-up: the key hook that opens it from the main menu.
#pragma once

// 1 when the hook takes the key (F5 on the main menu; pressed makes app mode 8 pending), else 0.
int KVT_mod_local_coop_key(unsigned key, bool pressed);
