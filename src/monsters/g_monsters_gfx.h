// Monster graphics: each sprite sheet's texture, material and model, the difficulty palettes of the
// palette sheets, the 19 recoloured slots of unique monsters with their hue shift, and the two cell
// tables of the monster drawing.
//
// Use: monster_load_gfx() in the loading step, monster_free_gfx() when the graphics go;
//      create_unique_texture(slot, monster_class) when a unique monster takes a slot.
#pragma once
#include <cstdint>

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

// Cell boxes (u0, v0, u1, v1) of the 4 x 4 and the 4 x 8 sheets.
struct monster_cell_uv {
  float u0, v0, u1, v1;
};
extern monster_cell_uv monster_cell_uvs[16];
extern monster_cell_uv monster_tall_cell_uvs[32];

// Fills the monster cell tables (image set-up; the graphics load fills them again).
void monster_gfx_image_init();
// Sets every unique slot to no data, unset ids and height 0 (the table loader calls it).
void monster_unique_gfx_reset();
// Loads every active monster sheet and the unique-monster slots (loading step at 20 %).
void monster_load_gfx();
// Frees the monster graphics (app mode 12).
void monster_free_gfx();
// Picks the monster sheets' textures for the current difficulty.
void monsters_set_difficulty_textures();
// Recolours the class's sheet into unique slot unique_index (one hue-shift draw).
void create_unique_texture(int32_t unique_index, int32_t monster_type);
void unique_recolor_texture(int32_t unique_index);
// The colour's hue turned by degrees (HSV), alpha kept.
uint32_t color_shift_hue(uint32_t argb, float degrees);
