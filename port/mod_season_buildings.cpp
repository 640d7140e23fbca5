// The winter decorations of the town's buildings and the autumn art of the furniture sheet.
#include <cstdio>

#include "port/mod_season.h"

namespace {

// Kept outside the game image on purpose (see the header).
uint8_t loaded = 0;       // the switch has run since the last game load
int32_t applied = -1;     // the season last applied
int32_t have_patch = -1;  // -1 not yet tried, 0 missing or short, 1 loaded
uint32_t patch[mod_season_art_pixels];

constexpr const char *art_file = "mods/objects_halloween.raw";
constexpr int32_t sheet_side = 512;

// Counts the decoration units over the whole unit table and, with remove, flags each for deletion
// as it goes; the returned count includes those just flagged.
int32_t christmas_units(bool remove) {
  int32_t count = 0;
  const int32_t slots = mod_season_game.num_unit_slots();
  for (int32_t slot = 0; slot < slots; slot++) {
    if (!mod_season_game.unit_is_decoration(slot)) continue;
    count++;
    if (remove) mod_season_game.unit_delete(slot);
  }
  return count;
}

// Leaves have_patch at 0 or 1, so the file is tried once until KVT_mod_season_forget_buildings
// puts back -1. A short read can leave part of patch filled; have_patch 0 keeps that from being
// used.
void read_patch() {
  FILE *f = fopen(art_file, "rb");
  have_patch = f && fread(patch, 4, mod_season_art_pixels, f) == (size_t)mod_season_art_pixels ? 1 : 0;
  if (f) fclose(f);
  if (have_patch == 0)
    fprintf(stderr,
            "mod season buildings: %s not found or too short; no pumpkins on the furniture in Autumn "
            "(tools/make_season_npcs.py makes it)\n",
            art_file);
}

}  // namespace

// applied stays as it is: clearing loaded alone makes the next call of the switch run even when
// the new game has the same season.
void KVT_mod_season_buildings_loading() { loaded = 0; }

int32_t KVT_mod_season_building_tile(int32_t entry) {
  if (entry >= mod_season_first_decoration && entry <= mod_season_last_decoration &&
      mod_season_game.season() != mod_season_winter)
    return -1;
  return entry;
}

bool KVT_mod_season_buildings_no_respawn() { return mod_season_game.season() != mod_season_winter; }

void KVT_mod_season_buildings() {
  const int32_t s = mod_season_game.season();
  // A season outside 0..3 returns before any state changes, so the next valid season is still
  // applied.
  if (s < 0 || s > 3 || (loaded == 1 && s == applied)) return;
  loaded = 1;
  applied = s;
  if (s == mod_season_winter) {
    const int32_t before = christmas_units(false);
    mod_season_game.respawn_buildings();
    const int32_t after = christmas_units(false);
    fprintf(stderr, "mod season buildings: Winter, Christmas decorations %d -> %d\n", before, after);
  } else {
    const int32_t put_away = christmas_units(true);
    fprintf(stderr, "mod season buildings: season %d, %d Christmas decorations put away\n", s, put_away);
  }
}

void KVT_mod_season_buildings_art() {
  if (have_patch == -1) read_patch();
  const uint32_t texture = mod_season_game.object_texture();
  if (have_patch == 0 || texture >= 256) return;
  int32_t width = 0, height = 0;
  // The layers go bottom up: the base sheet on a cleared buffer, the patch over its first 131072 /
  // 512 = 256 rows, then the autumn sheet decoded without clearing, since clearing would wipe the
  // two layers below.
  uint32_t *buffer = mod_season_game.decode_sheet("units\\objects_base.rz6", true, &width, &height);
  if (!buffer || width != sheet_side || height != sheet_side) return;
  for (int i = 0; i < mod_season_art_pixels; i++) buffer[i] = patch[i];
  if (!mod_season_game.decode_sheet("units\\objects_autumn.rz6", false, &width, &height)) return;
  mod_season_game.copy_texture(texture, buffer, sheet_side, sheet_side);
}

void KVT_mod_season_forget_buildings() {
  loaded = 0;
  applied = -1;
  have_patch = -1;
}
