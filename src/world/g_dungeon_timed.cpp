// Timed tiles: the paladin's temporary tiles (72) count down on one list per world and turn back
// into the tile they replaced, with dust falling under the ones in view.
#include "world/g_dungeon_timed.h"

#include "core/ec_assert.h"
#include "core/ec_random.h"
#include "core/gdi_main.h"
#include "player/g_player.h"
#include "units/g_game_globals.h"
#include "vfx/g_particles.h"
#include "world/g_dungeon.h"
#include "world/g_dungeon_query.h"
#include "world/g_dungeon_select.h"
#include "world/world_local.h"

namespace {

// Counts timed tiles down along a singly linked list per world, headed by
// world_list[w].timed_list. timed_tile holds the steps left in its low 16 bits and the replacement
// tile in its high 16. The update lowers the counts and unlinks tiles that are done, the finish
// call ends all of them at once, and the dust pass only reads the tiles in view.
constexpr uint32_t timed_steps_mask = 0xFFFFu;
constexpr uint32_t dust_colours[4] = {0xFFFFF8D5u, 0xFFFFF0A6u, 0xFFFFEC8Du, 0xFFD3B000u};
// A world's list can hold each tile once at most; a longer walk means the links form a loop.
constexpr int32_t max_timed_walk = irlg_width * irlg_height;

// location packs the row in the low 16 bits and the column in the high 16.
int32_t location_row(const dungeon_location &t) { return (int32_t)(t.location & 0xFFFFu); }
int32_t location_column(const dungeon_location &t) { return (int32_t)(t.location >> 16); }

// Puts the tile a timed tile replaced back into its place.
void replace_timed_tile(uint32_t world_id, const dungeon_location &t) {
  const int32_t row = location_row(t);
  if (row >= irlg_height) return;
  int32_t replacement = (int32_t)(t.timed_tile >> 16);
  // Zero means no replacement was stored, so the default dirt of the row's zone is used.
  if (replacement == 0) replacement = zone_default_dirt[row / zone_height];
  dungeon_update_foreground(world_id, location_column(t) & (irlg_width - 1), row, replacement, true);
}

// Maps a draw to 0 up to 0.9999 in steps of 0.0001.
float fraction(int32_t draw) { return (float)(draw % 10000) / 10000.0f; }

void spawn_dust_at(uint32_t world_id, int32_t x, int32_t y) {
  const int32_t d = KVT_RAND();
  // Ten draws in a hundred make dust, and only while the particle pool has room.
  if (d % 100 > 9 || num_effect_particles >= max_effect_particles) return;
  const int32_t d1 = KVT_RAND(), d2 = KVT_RAND(), d3 = KVT_RAND();
  const int32_t d4 = KVT_RAND(), d5 = KVT_RAND(), d6 = KVT_RAND();
  effect_particle_spawn p{};
  p.flags = effect_particle_flag_shrink;
  p.world_id = world_id;
  const float bottom = (float)y + 1.0f;
  p.position = vector2d{(float)((double)x + (double)fraction(d1) * 0.99), bottom - 0.0001f};
  p.velocity = vector2d{(float)((double)fraction(d2) * 0.4 - 0.2), -1.0f};
  p.speed = (float)((double)fraction(d6) * 0.05 + 0.05);
  // Lives 30 to 59 steps.
  p.life = 30 + d5 % 30;
  // Starts at 0.1 to 0.3, always above the end size, in keeping with the shrink flag.
  p.start_size = (float)((double)fraction(d3) * 0.2 + 0.1);
  p.end_size = 0.05f;
  p.colour = dust_colours[d4 % 4];
  effect_particle_add(&p);
}

}  // namespace

void dungeon_update_timed_tiles() {
  num_active_dungeon_locations = 0;
  if (!world_list) return;
  for (uint32_t w = 0; w < (uint32_t)num_worlds; w++) {
    // link points at the pointer leading to the current tile, so the head and later entries are
    // unlinked the same way.
    dungeon_location **link = &world_list[w].timed_list;
    int32_t walked = 0;
    for (dungeon_location *t = *link, *next = nullptr; t; t = next) {
      if (!KVT_ASSERT_TEXT(walked++ < max_timed_walk, "timed list ends")) break;
      // Read now because removal clears timed_next.
      next = t->timed_next;
      num_active_dungeon_locations++;
      const bool timed = t->tile[tile_layer_fore] == tile_timed;
      // A tile with 3 steps left goes to 2, then 1, and is replaced on the third call. One that is
      // no longer tile_timed leaves the list without being replaced.
      if (timed && (t->timed_tile & timed_steps_mask) != 1) {
        t->timed_tile = (t->timed_tile & ~timed_steps_mask) | ((t->timed_tile & timed_steps_mask) - 1);
        link = &t->timed_next;
        continue;
      }
      if (timed) replace_timed_tile(w, *t);
      *link = next;
      // Cleared only after the replacement, which reads the high half.
      t->timed_tile = 0;
      t->timed_next = nullptr;
    }
  }
}

void dungeon_finish_timed_tiles() {
  num_active_dungeon_locations = 0;
  if (!world_list) return;
  for (uint32_t w = 0; w < (uint32_t)num_worlds; w++) {
    int32_t walked = 0;
    for (dungeon_location *t = world_list[w].timed_list, *next = nullptr; t; t = next) {
      if (!KVT_ASSERT_TEXT(walked++ < max_timed_walk, "timed list ends")) break;
      next = t->timed_next;
      if (t->tile[tile_layer_fore] == tile_timed) replace_timed_tile(w, *t);
      t->timed_tile = 0;
      t->timed_next = nullptr;
    }
    // The head is reset even when the walk was cut short.
    world_list[w].timed_list = nullptr;
  }
}

void dungeon_spawn_timed_tile_dust() {
  const uint32_t c = world_current_client();
  const uint32_t world_id = game_globals.client ? player_get_world_id() : 0;
  if (world_id >= (uint32_t)num_worlds || !world_list) return;
  const ibox view = view_tile_boxes[c].box;
  // Matched against alternate_seed % 10 below, which spreads the tiles over ten ticks.
  const int32_t step = (int32_t)(game_tick_count % 10);
  const int32_t bottom = view.lr.y < irlg_height - 1 ? view.lr.y : irlg_height - 1;
  // Starts at row 1 at the earliest because the tile above is read too.
  for (int32_t y = view.ul.y < 1 ? 1 : view.ul.y; y <= bottom; y++)
    for (int32_t x = view.ul.x; x <= view.lr.x && x - view.ul.x < irlg_width; x++) {
      const dungeon_location *t = dungeon_tile(world_id, x, y);
      if (t->tile[tile_layer_fore] != tile_timed || t->alternate_seed % 10 != step) continue;
      if (tile_id_is_block(dungeon_tile(world_id, x, y - 1)->tile[tile_layer_fore])) continue;
      // View columns may run past the seam, so x is wrapped for the particle.
      spawn_dust_at(world_id, x & (irlg_width - 1), y);
    }
}
