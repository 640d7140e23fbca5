// Monsters: the monster sprite sheets and the recoloured texture slots of unique monsters.
#pragma once
#include "core/ec_types.h"
#include "monsters/monster_defs.h"  // max_unique_monsters

// One unique monster's recoloured sheet: 128 x 256 ARGB pixels from the tracked allocator and
// the graphics made over them.
struct unique_monster_gfx_data {
  uint32_t *texture_data;
  uint32_t texture_id;
  uint32_t material_id;
  uint32_t model_id;
  int32_t height;
};

extern unique_monster_gfx_data unique_gfx[max_unique_monsters];

// Sets every unique slot to no data, unset ids and height 0 (the table loader calls it).
void monster_unique_gfx_reset();

// Loads every active monster sheet and the unique-monster slots (loading step at 20 %).
void monster_load_gfx();
// Frees the monster graphics (app mode 12).
void monster_free_gfx();

// Counts the members of the active and the inactive monster list.
void monsters_count_lists(int32_t *active, int32_t *inactive);
