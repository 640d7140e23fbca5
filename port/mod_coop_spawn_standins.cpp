// Stand-in for the co-op spawn module until network play provides it.
#include "port/mod_coop_spawn.h"

void KVT_mod_coop_spawn_loading() {}
