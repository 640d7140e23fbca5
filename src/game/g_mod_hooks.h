// The hooks the game calls at fixed points into add-on modules that sit above it (in the
// composition root, src/app/): declared here so that the game names no header above its own
// folders; the add-on module defines them.
//
// Use: KVT_mod_coop_spawn_loading();   the loading mode, before a game starts
//      KVT_mod_coop_spawn();           the NPC step, every step (second of its three hooks)
#pragma once

// Marks that a game was loaded (the next KVT_mod_coop_spawn places the players).
void KVT_mod_coop_spawn_loading();
// Places the players once after a load; nothing otherwise.
void KVT_mod_coop_spawn();
