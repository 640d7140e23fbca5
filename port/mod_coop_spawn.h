// Co-op spawn placement: places the joining player of a network session once after each load.
//
// Use: KVT_mod_coop_spawn_loading() in the loading mode, before the game starts.
#pragma once

// Marks that a load happened, so that the co-op spawn placement runs once after it.
void KVT_mod_coop_spawn_loading();
