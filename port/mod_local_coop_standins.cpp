// Stand-in for the local two-player key hook until network play provides it: takes no key.
#include "mod_local_coop.h"

int KVT_mod_local_coop_key(unsigned, bool) { return 0; }
