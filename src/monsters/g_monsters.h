// Monsters: the monster sprite sheets.
#pragma once

// Loads every active monster sheet and the unique-monster slots (loading step at 20 %).
void monster_load_gfx();
// Frees the monster graphics (app mode 12).
void monster_free_gfx();
