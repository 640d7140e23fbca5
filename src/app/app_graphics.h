// Loading and freeing of every game graphic and sound, in one fixed order: the splash's loading
// step (through game_hooks.load_all_graphics) creates the shared sprite sheets (item icons,
// objects, town characters, pets, effects, buff icons; their ids are kept in core/ec_splash.h) and
// calls each subsystem's loader, redrawing the splash's progress bar between the steps; app mode
// 12 frees all of it again (game_hooks.free_all_graphics).
#pragma once

// Loads every game graphic and sound once (nothing when already loaded).
void game_load_all_graphics();
// Frees what game_load_all_graphics made, in the fixed order.
void game_free_all_graphics();
