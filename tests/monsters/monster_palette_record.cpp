// Records the palette of every monster sheet refill instead of refilling a texture.
#include "monsters/monster_records.h"

extern "C++" void wrapped_palette_refill(uint32_t, const char *, const uint32_t *) asm(
    "__wrap__Z47vro_texture_update_monster_texture_with_palettejPKcPKj");
void wrapped_palette_refill(uint32_t, const char *, const uint32_t *palette) {
  sheet_palettes.emplace_back(palette, palette + 32);
}
