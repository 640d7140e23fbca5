// Local two-player set-up: the key hook that opens it from the main menu. The event pump offers it
// every key event first (through the platform layer's table native_app).
//
// Use: if (KVT_mod_local_coop_key(key, pressed)) drop the event;
#pragma once

// 1 when the hook takes the key (F5 on the main menu; pressed makes appmode_local_input pending),
// else 0.
int KVT_mod_local_coop_key(unsigned key, bool pressed);
