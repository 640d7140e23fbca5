// The composition root's answers to the engine's calls into the game: binds every slot of
// game_hooks (core/ec_game_hooks.h) to the game functions and state that answer it.
//
// Use: KVT_image_init() calls app_hooks_image_init() first, before any engine code can call a hook.
#pragma once

// Binds every slot of game_hooks.
void app_hooks_image_init();
