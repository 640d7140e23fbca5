// The vendors' outfits: the NPC sheet of the season from the "mods" folder.
#include <cstdio>

#include "port/mod_season.h"

namespace {

// Kept outside the game image on purpose (see the header).
int32_t applied = -1;  // the season whose sheet was last tried
uint32_t pixels[mod_season_outfit_pixels];

constexpr const char *sheet_of_season[4] = {"plain", "plain", "halloween", "christmas"};

}  // namespace

void KVT_mod_season_outfits() {
  if (!mod_season_game.game_mode()) return;
  const int32_t s = mod_season_game.season();
  const uint32_t texture = mod_season_game.npc_texture();
  if (s < 0 || s > 3 || s == applied || texture >= 256) return;
  applied = s;
  char path[64];
  snprintf(path, sizeof path, "mods/npcs_%s.raw", sheet_of_season[s]);
  FILE *f = fopen(path, "rb");
  const bool whole = f && fread(pixels, 4, mod_season_outfit_pixels, f) == (size_t)mod_season_outfit_pixels;
  if (f) fclose(f);
  if (!whole) {
    fprintf(stderr,
            "mod season outfits: %s not found or too short; vendors left as they are "
            "(tools/make_season_npcs.py makes it)\n",
            path);
    return;
  }
  mod_season_game.copy_texture(texture, pixels, 512, 256);
  fprintf(stderr, "mod season outfits: season %d, vendors wear %s\n", s, sheet_of_season[s]);
}

void KVT_mod_season_forget() {
  applied = -1;
  KVT_mod_season_forget_buildings();
}
