// Co-op spawn placement: after a game with several local players has loaded, every additional
// player is placed beside the Homestone (or at the world's start), so players who saved in
// different places begin together; in a two-machine session the joiner is greeted by name.
//
// Use: the loading mode calls KVT_mod_coop_spawn_loading() when it starts the game; the NPC
// update calls KVT_mod_coop_spawn() once per step, which acts once after each load. The game
// declares both in game/g_mod_hooks.h, which this header brings in.
#pragma once
#include "game/g_mod_hooks.h"

// The joiner's greeting for a name (any length): at most 99 characters and a terminator in line,
// which must hold 100 bytes.
void mod_coop_spawn_greeting(const char *name, char *line);
