// World population of the surfaces and zones: the starting surface of a new main world and its
// lighter re-population, the zone mushrooms of the main world and the badlands, the badlands
// surface and the regrowth of the main world's surface plants.
#include <initializer_list>

#include "core/ec_assert.h"
#include "core/ec_random.h"
#include "environment/g_environment.h"
#include "environment/g_objects.h"
#include "items/item_defs.h"
#include "monsters/g_npcs.h"
#include "player/g_player_recipes.h"
#include "units/g_game_globals.h"
#include "world/g_dungeon.h"
#include "world/g_dungeon_create.h"
#include "world/g_dungeon_populate.h"
#include "world/g_dungeon_populate_local.h"
#include "world/world_defs.h"

namespace {

constexpr int32_t min_surface_spots = 64;
// Last row of the topmost zone; the grass and flesh searches of this file end here.
constexpr int32_t max_spot_row = 319;
constexpr int32_t max_snack_mushrooms = 6;
constexpr int32_t max_snack_attempts = 1000;
constexpr int32_t max_rock_failures = 1000;
constexpr int32_t spawn_code_first = 150;
constexpr uint32_t building_number_bits = 0x3F00u;  // flag bits 8-13
constexpr int32_t npc_class_surface_creature = 1;
// Searches that draw until they find a place give up after this many draws of a place, so a
// world without one ends the pass instead of the program.
constexpr int32_t max_search_tries = 20000;

// clang-format off
constexpr int32_t wheat_table[3]         = {41, 42, 43};
// Drawn by index with equal chance, so the repeated 9 comes up in 2 of 20 draws and every other
// class in 1 of 20.
constexpr int32_t surface_mix_table[20]  = {14, 22, 11, 19, 9, 10, 9, 18, 27, 26, 25, 46, 47, 44, 45, 28, 29, 41, 42, 43};
constexpr int32_t badlands_plants[4]     = {164, 165, 168, 165};
// Runs parallel to wanted[] in surface_grow_plants: entry i is the class spawned when wanted[i]
// holds, so both must change together.
constexpr int32_t regrowth_order[6]      = {46, 44, 28, 29, 6, 41};
// clang-format on

dungeon_location &tile_at(uint32_t world_id, int32_t x, int32_t y) { return world_list[world_id].dungeon[y][x & 511]; }

// The first row of first..last in column x with the prop bit set and no solid tile; -1 none.
int32_t prop_spot(int32_t x, int32_t first, int32_t last, uint32_t prop) {
  // Scans downwards; a tile that has the prop but is solid is passed over and does not end the
  // search.
  for (int32_t y = first; y <= last; y++) {
    const dungeon_location &loc = tile_at(world_main, x, y);
    if ((loc.flags & prop) && !(loc.flags & dbits_collide)) return y;
  }
  return -1;
}

int32_t grass_spot(int32_t x, int32_t first) { return prop_spot(x, first, max_spot_row, dbits_grass_prop); }

bool grass_open(int32_t x, int32_t y) {
  // x may be one column off either end, since tile_at masks it: -1 becomes 511 and 512 becomes 0.
  const dungeon_location &loc = tile_at(world_main, x, y);
  return (loc.flags & dbits_grass_prop) && !(loc.flags & dbits_collide);
}

// Surface spot collection: grass spots with grass on both sides, three columns apart.
void collect_surface_spots() {
  picker_size = 0;
  for (int32_t x = 0; x < irlg_width;) {
    const int32_t y = grass_spot(x, 7);
    if (y >= 0 && grass_open(x - 1, y) && grass_open(x + 1, y)) {
      // A spot is packed as column in the high half and row in the low 16 bits: column 5, row 40
      // gives 327720. The users unpack it with v >> 16 and v & 0xFFFF.
      picker_add(x << 16 | y);
      x += 3;
    } else {
      x++;
    }
  }
}

bool tile_free(uint32_t world_id, int32_t x, int32_t y) { return tile_at(world_id, x, y).unit_list == nullptr; }

void place_at_spot(uint32_t world_id, int32_t object_class, int32_t x, int32_t y) {
  // -1 is the "none" answer of the row searches, so it is reported and dropped here before it can
  // become a position.
  if (!KVT_ASSERT(x != -1) || !KVT_ASSERT(y != -1)) return;
  populate_place_object(world_id, object_class, standing_position(x, y));
}

// Rocks on free grass spots of rows 32..319 until target stand; with a failure bound (-1 none).
void spawn_rocks(int32_t target, int32_t failure_bound, bool tagged) {
  int32_t placed = 0, failures = 0;
  // failures is never reset by a success, so the bound limits the misses of the whole pass, not
  // those in a row.
  while (placed < target && (failure_bound < 0 || failures < failure_bound)) {
    const int32_t x = (tagged ? KVT_RAND() : kvt_rand()) % irlg_width;
    const int32_t y = grass_spot(x, 32);
    if (y < 0 || !tile_free(world_main, x, y)) {
      failures++;
      continue;
    }
    const vector2d p = standing_position(x, y);
    // No draw is made here for the kind of object; the tile's own alternate_seed is handed over
    // instead.
    spawn_surface_object_kind((uint32_t)tile_at(world_main, x, y).alternate_seed, &p);
    placed++;
  }
}

void spawn_snack_mushrooms(bool tagged) {
  if (game_style != 0 && game_style != 2) return;
  // Asked once before the loop, so the mushrooms of one pass all share a class.
  const int32_t mushroom_class = mushroom_first + player_get_mushroom_snack_effect_index();
  int32_t placed = 0;
  // Hits and misses both use up an attempt, so the pass ends after 1000 draws even if fewer than
  // six mushrooms found a free grass spot.
  for (int32_t attempt = 0; attempt < max_snack_attempts && placed < max_snack_mushrooms; attempt++) {
    const int32_t x = (tagged ? KVT_RAND() : kvt_rand()) % irlg_width;
    const int32_t y = grass_spot(x, 7);
    if (y < 0 || !tile_free(world_main, x, y)) continue;
    place_at_spot(world_main, mushroom_class, x, y);
    placed++;
  }
}

void thin_grass() {
  for (int32_t x = 0; x < irlg_width; x++) {
    const int32_t y = grass_spot(x, 7);
    if (y < 0) continue;
    // Rolls 0..34 clear the prop, which is 35 of 100 columns on average. Only the topmost open
    // grass tile of a column is rolled for.
    if (KVT_RAND() % 100 <= 34) tile_at(world_main, x, y).flags &= ~dbits_grass_prop;
  }
}

void spawn_surface_creatures() {
  for (int32_t x = 0; x < irlg_width; x++) {
    const int32_t y = prop_spot(x, 7, max_spot_row, dbits_flesh_prop);
    // Rolls 0..24 spawn, a chance of 25 in 100; on a higher roll the prop stays in the tile.
    if (y < 0 || kvt_rand() % 100 >= 25) continue;
    const vector2d p = standing_position(x, y);
    npc_spawn(world_main, &p, npc_class_surface_creature);
    // The prop marks where a creature may appear, and clearing it keeps the same mark from
    // producing a second one.
    tile_at(world_main, x, y).flags &= ~dbits_flesh_prop;
  }
}

void spawn_first_surface_plants() {
  // Each spawn below takes one spot out of the picker, and an empty picker turns the remaining
  // calls into no-ops. The order of the classes is therefore their priority when spots are short.
  if (game_style <= 2)
    for (int32_t object_class : {26, 45, 47})
      for (int32_t n = KVT_RAND() % 3 + 6; n > 0; n--) obj_picker_spawn(world_main, object_class);
  // Classes 29 and 28 scale with the local players: two players ask for 36 and 28 spots, while the
  // counts further down stay fixed.
  for (int32_t n = 18 * num_local_players; n > 0; n--) obj_picker_spawn(world_main, 29);
  for (int32_t n = 14 * num_local_players; n > 0; n--) obj_picker_spawn(world_main, 28);
  for (int32_t n = 0; n < 12; n++) obj_picker_spawn(world_main, wheat_table[KVT_RAND() % 3]);
  for (int32_t n = 0; n < 7; n++) obj_picker_spawn(world_main, KVT_RAND() % 100 >= 50 ? 22 : 14);
  for (int32_t n = 0; n < 16; n++)
    if (picker_size > 0) obj_picker_spawn(world_main, surface_mix_table[KVT_RAND() % 20]);
}

// A zone spot: an open tile moved down onto ground that is a tile (no spawn code), no unit on it.
bool zone_spot(uint32_t world_id, int32_t x, int32_t *y) {
  // The drawn tile itself must be empty; then *y sinks while the tile below is empty too. From row
  // 330 with ground at row 335 it ends at 334. The fall is not held to the zone, and *y may have
  // moved even when the answer is false, so callers draw a new row after a failure.
  if (tile_at(world_id, x, *y).tile[tile_layer_fore] != 0) return false;
  while (*y + 1 < irlg_height && tile_at(world_id, x, *y + 1).tile[tile_layer_fore] == 0) (*y)++;
  // Refuses a fall that reached the last row without ground, and ground that is a spawn code,
  // because the code's handler clears it and the object would lose its footing.
  if (*y + 1 >= irlg_height || tile_at(world_id, x, *y + 1).tile[tile_layer_fore] >= spawn_code_first) return false;
  return tile_free(world_id, x, *y);
}

// This is the row an object stands in, one above the ground tile; spawn_surface_vegetation adds 1
// to reach the ground itself.
int32_t badlands_surface_row(int32_t x) { return dungeon_get_column_ground(world_badlands, x, tile_layer_fore); }

bool is_object_of(const unit *u, int32_t first, int32_t last) {
  return u->unit_type == unit_type_object && u->unit_class >= first && u->unit_class <= last;
}

}  // namespace

void picker_fill_mushroom_types() {
  picker_size = 0;
  for (int32_t i = 0; i < 8; i++) {
    const int32_t t = player_get_mushroom_type_info(i);
    // The number of entries is the weight. If one colour answers 7 and the other seven fall under
    // the default of 5, the picker holds 45 entries and the first colour has 10 of them, about 22
    // percent.
    const int32_t times = t == 4 ? 1 : t == 6 ? 2 : t == 7 ? 10 : 5;
    for (int32_t k = 0; k < times; k++) picker_add(i);
  }
}

void picker_fill_mushroom_colors() {
  picker_size = 0;
  for (int32_t i = 0; i < 8; i++) picker_add(i);
}

void obj_picker_spawn(uint32_t world_id, int32_t object_class) {
  // Returns before drawing, so an empty picker uses up no random number here.
  if (picker_size == 0) return;
  const int32_t v = picker_entries[KVT_RAND() % picker_size];
  // Taking the value out keeps a later call from using the same spot. The picker is shared, so it
  // must still hold packed spots of the world passed in, not classes or colours.
  picker_remove_value(v);
  populate_place_object(world_id, object_class, standing_position(v >> 16, v & 0xFFFF));
}

void obj_picker_or_surface_spawn(uint32_t, int32_t object_class) {
  if (picker_size > 0) {
    const int32_t v = picker_entries[KVT_RAND() % picker_size];
    picker_remove_value(v);
    place_at_spot(world_main, object_class, v >> 16, v & 0xFFFF);
    return;
  }
  // With the spots used up, random columns are tried until one has no building number on the tile
  // below its surface row. After max_search_tries draws the object is silently left out.
  for (int32_t tries = 0; tries < max_search_tries; tries++) {
    const int32_t x = KVT_RAND() % irlg_width;
    const int32_t y = dungeon_get_column_ground(world_main, x, tile_layer_fore);  // the surface row
    if (y + 1 < 0 || y + 1 >= irlg_height || (tile_at(world_main, x, y + 1).flags & building_number_bits)) continue;
    place_at_spot(world_main, object_class, x, y);
    return;
  }
}

void spawn_main_world_objects() {
  collect_surface_spots();
  // Too few spots end the whole population here, including the zone mushrooms and the roaming
  // monsters further down.
  if (!KVT_ASSERT_TEXT(picker_size >= min_surface_spots,
                       "num_locations > ( num_sticks_needed + num_reeds_needed + num_food_needed + num_trees_needed )"))
    return;
  // Must directly follow the collection: it uses the collected spots, and the zone passes below
  // refill the same picker with mushroom colours.
  spawn_first_surface_plants();
  // 14 to 20 rocks per local player: a draw giving 3 with two players asks for 34. They go in
  // before thin_grass, while every grass spot still counts.
  spawn_rocks(num_local_players * (KVT_RAND() % 7 + 14), max_search_tries, false);
  thin_grass();
  spawn_surface_creatures();
  spawn_snack_mushrooms(true);
  dungeon_spawn_zone_mushrooms();
  dungeon_spawn_zone_plants();
  dungeon_spawn_roaming_monsters(0, num_zones);
}

void respawn_surface_objects() {
  // There is no minimum here: once the picker runs dry, the calls below fall back to random
  // surface columns. The counts do not grow with the number of players.
  collect_surface_spots();
  if (game_style <= 2)
    for (int32_t object_class : {45, 47})
      for (int32_t n = KVT_RAND() % 3 + 6; n > 0; n--) obj_picker_or_surface_spawn(world_main, object_class);
  for (int32_t n = 0; n < 18; n++) obj_picker_or_surface_spawn(world_main, 29);
  for (int32_t n = 0; n < 14; n++) obj_picker_or_surface_spawn(world_main, 28);
  for (int32_t n = 0; n < 12; n++) obj_picker_or_surface_spawn(world_main, wheat_table[KVT_RAND() % 3]);
  spawn_rocks(KVT_RAND() % 7 + 14, max_rock_failures, false);
  spawn_snack_mushrooms(false);
}

void dungeon_spawn_zone_mushrooms() {
  if (game_style != 0 && game_style != 2) return;
  picker_fill_mushroom_types();
  // Zone 0 is left out, as the surface has its own mushroom pass.
  for (int32_t zone = 1; zone < num_zones; zone++)
    for (int32_t n = 0; n < 32; n++) {
      int32_t x = 0, y = 0;
      int32_t tries = 0;
      // tries is raised only after a failed spot, so it equals max_search_tries only if the last
      // draw failed too. The break then leaves this zone alone and the next one is still filled.
      do {
        x = KVT_RAND() % irlg_width;
        y = zone_height * zone + KVT_RAND() % zone_height;
      } while (!zone_spot(world_main, x, &y) && ++tries < max_search_tries);
      if (tries == max_search_tries) break;  // the zone has no place left
      place_at_spot(world_main, mushroom_first + picker_choose(), x, y);
    }
}

void dungeon_spawn_zone_plants() {
  if (game_style != 0 && game_style != 2) return;
  picker_fill_mushroom_colors();
  for (int32_t zone = 0; zone < 4; zone++)
    for (int32_t n = 0; n < 32; n++) {
      int32_t x = 0, y = 0;
      int32_t tries = 0;
      do {
        x = KVT_RAND() % irlg_width;
        // Zone 0 starts at row 2, which keeps the top two rows out of the draw; the other zones
        // start at their first row.
        y = (zone == 0 ? 2 : zone_height * zone) + KVT_RAND() % zone_height;
      } while (!zone_spot(world_badlands, x, &y) && ++tries < max_search_tries);
      if (tries == max_search_tries) break;  // the zone has no place left
      place_at_spot(world_badlands, badlands_mushroom_first + picker_choose(), x, y);
    }
}

void spawn_badlands_surface_object(int32_t object_class) {
  const int32_t x = KVT_RAND() % irlg_width;
  const int32_t y = badlands_surface_row(x);
  // One column is drawn and never redrawn: a row outside the world or an object already standing
  // there means no spawn. The counts in spawn_surface_vegetation are therefore upper limits. Units
  // of other types do not block the spot.
  if (y < 0 || y >= irlg_height) return;
  for (const unit *u = tile_at(world_badlands, x, y).unit_list; u; u = u->dungeon_next)
    if (u->unit_type == unit_type_object) return;
  place_at_spot(world_badlands, object_class, x, y);
}

void spawn_surface_vegetation() {
  picker_size = 0;
  for (int32_t x = 0; x < irlg_width;) {
    const int32_t h = badlands_surface_row(x);
    // Accepts only level ground, where both neighbours have the same surface row. The neighbour
    // columns are wrapped by hand: x + 511 masked is x - 1, so column 0 looks at 511.
    if (h <= max_spot_row && badlands_surface_row((x + 511) & 511) == h && badlands_surface_row((x + 1) & 511) == h) {
      picker_add(x << 16 | h);
      x += 3;
    } else {
      x++;
    }
  }
  // 10 to 15 plants on the level spots; 165 stands twice in the table and so makes up half of the
  // draws.
  for (int32_t n = KVT_RAND() % 6 + 10; n > 0; n--) obj_picker_spawn(world_badlands, badlands_plants[KVT_RAND() % 4]);
  for (int32_t n = KVT_RAND() % 11 + 10; n > 0; n--) spawn_badlands_surface_object(KVT_RAND() % 100 < 50 ? 163 : 162);
  for (int32_t n = KVT_RAND() % 7 + 14; n > 0; n--) spawn_badlands_surface_object(6 + KVT_RAND() % 3);
  for (int32_t n = 0; n < 18; n++) spawn_badlands_surface_object(166);
  for (int32_t n = 0; n < 14; n++) spawn_badlands_surface_object(28);
  for (int32_t x = 0; x < irlg_width; x++) {
    const int32_t g = badlands_surface_row(x) + 1;  // the ground row
    if (g < 2 || g >= irlg_height) continue;
    dungeon_location &ground = tile_at(world_badlands, x, g);
    // Only ground tile 117 is turned into 135, in both layers; 70 of 100 such columns then get the
    // grass prop in the row above.
    if (ground.tile[tile_layer_fore] != 117) continue;
    ground.tile[tile_layer_fore] = 135;
    ground.tile[tile_layer_back] = 135;
    if (KVT_RAND() % 100 <= 69) tile_at(world_badlands, x, g - 1).flags |= dbits_grass_prop;
  }
}

void surface_grow_plants() {
  if (!world_list) return;  // no world made yet
  int32_t grass = 0, wheat = 0, sticks = 0, rocks = 0, cabbages = 0, carrots = 0;
  picker_size = 0;
  for (int32_t x = 0; x < irlg_width; x++) {
    const int32_t y = grass_spot(x, 7);
    if (y < 0) continue;
    const unit *list = tile_at(world_main, x, y).unit_list;
    // A free grass column becomes a candidate spot, and only occupied ones are counted. Objects
    // standing anywhere but on a column's first open grass tile do not enter the totals.
    if (!list) {
      picker_add(x << 16 | y);
      continue;
    }
    for (const unit *u = list; u; u = u->dungeon_next) {
      grass += is_object_of(u, 29, 29);
      wheat += is_object_of(u, 41, 43);
      sticks += is_object_of(u, 28, 28);
      rocks += is_object_of(u, 6, 8);
      cabbages += is_object_of(u, 46, 47);
      carrots += is_object_of(u, 44, 45);
    }
  }
  // Nothing grows unless at least 128 grass columns are free, so a crowded surface keeps its open
  // ground.
  if (picker_size < 128) return;
  // The spot has to be chosen now, because the picker is emptied below and reused for the classes.
  const int32_t spot = picker_choose();
  const bool winter = current_season == 3;
  // At most one object grows per call, picked among the classes below their limit. In winter with
  // 15 sticks, 19 grass and 10 rocks, only the rock entry is left and class 6 is placed.
  const bool wanted[6] = {!winter && cabbages < 7, !winter && carrots < 7, sticks < 15, grass <= 18, rocks < 15,
                          !winter && wheat < 13};
  picker_size = 0;
  for (int32_t i = 0; i < 6; i++)
    if (wanted[i]) picker_add(regrowth_order[i]);
  if (picker_size == 0) return;
  place_at_spot(world_main, picker_choose(), spot >> 16, spot & 0xFFFF);
}

void dungeon_spawn_prop_cluster(int32_t x, int32_t y, int32_t prop) {
  picker_size = 0;
  if (y >= 0 && y <= irlg_height - 1) picker_add((x & 511) << 16 | y);
  // n counts tiles that received the prop, 4 to 8 of them. Rejected tiles do not lower it, so the
  // loop also ends when no candidate is left.
  for (int32_t n = KVT_RAND() % 5 + 4; picker_size > 0 && n > 0;) {
    // The picker holds the open edge of the cluster; taking a random entry rather than the oldest
    // gives it an irregular shape.
    const int32_t v = picker_entries[kvt_rand() % picker_size];
    picker_remove_value(v);
    const int32_t cx = v >> 16, cy = v & 0xFFFF;
    if (cy > irlg_height - 1) continue;
    dungeon_location &loc = tile_at(world_main, cx, cy);
    const int32_t fore = loc.tile[tile_layer_fore];
    if (!tile_definitions || fore < 0 || fore >= num_tile_definitions || !tile_definitions[fore].is_dirt) continue;
    // A tile that already has a prop is neither overwritten nor grown from, which also drops tiles
    // reached again from another side.
    if (loc.prop != 0) continue;
    loc.prop = prop;
    // Columns wrap round the world but rows do not, so the upper and lower neighbours are added
    // only if they exist.
    if (cy >= 1) picker_add(cx << 16 | (cy - 1));
    picker_add(((cx + 1) & 511) << 16 | cy);
    picker_add(((cx + 511) & 511) << 16 | cy);
    if (cy <= irlg_height - 2) picker_add(cx << 16 | (cy + 1));
    n--;
  }
}

void dungeon_remove_obsolete_objects() {
  if (!world_list) return;
  for (int32_t y = 0; y <= max_spot_row; y++)
    for (int32_t x = 0; x < irlg_width; x++)
      for (unit *u = tile_at(world_secret, x, y).unit_list; u;) {
        // Read before the deletion, since u's link cannot be relied on afterwards.
        unit *next = u->dungeon_next;
        const int32_t c = u->unit_class;
        if (u->unit_type == unit_type_object && (c == 141 || c == 142 || c == 143 || c == 145)) object_delete(u);
        u = next;
      }
}
