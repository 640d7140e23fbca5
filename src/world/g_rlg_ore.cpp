// Ore patches, tile blobs, veins and back holes: randomized flood growth from one start cell,
// with the random picker as frontier, and the searches that choose the start cells.
#include "core/ec_assert.h"
#include "core/ec_random.h"
#include "player/g_player.h"
#include "world/g_rlg_local.h"

namespace {

// Grows irregular patches of props, tiles or cleared back cells outward from one start cell, and
// finds those start cells by random probing. The public grow functions are thin wrappers that pass
// a grow_kind to grow, which draws cells from the shared picker list, tests them, writes them and
// queues their neighbours. The zone and room functions choose a cell that holds the expected dirt
// and then call one of these wrappers. The picker is global and grow empties it on entry, so a
// caller that uses it must take its choice out before starting a growth.
constexpr int prop_surface_ore = 72;
constexpr int tile_cobblestone = 3;

enum grow_kind { grow_prop, grow_blob, grow_back_hole, grow_vein, grow_badlands_ore };

// The wrapped column goes in the upper 16 bits and the row in the lower 16: column 513, row 10
// wraps to column 1 and packs to 65546. The row must not be negative, or its sign bits would
// overwrite the column.
int pack_cell(int x, int y) { return rlg_wrap(x) << 16 | y; }

// Whether the cell passes the member's test.
bool grow_test(grow_kind kind, rlg_world_data &w, int x, int y, int match) {
  switch (kind) {
    case grow_blob:
      return w.fore[y][x] == match;
    case grow_back_hole:
      return w.back[y][x] == match;
    default:
      // Writing a nonzero prop makes the cell fail this test, so a cell queued again by a later
      // neighbour is not counted twice.
      return w.fore[y][x] == match && w.prop[y][x] == 0;
  }
}

// The badlands ore prop of one cell (one draw).
int badlands_ore_prop() {
  // Out of 1000 values, 91 gets 500, 92 gets 200, 93 gets 150, 94 gets 100 and 95 gets 50; 949
  // still gives 94, while 950 gives 95.
  int d = KVT_RAND() % 1000;
  if (d < 500) return 91;
  if (d < 700) return 92;
  if (d < 850) return 93;
  if (d >= 950) return 95;
  return 94;
}

void grow_write(grow_kind kind, rlg_world_data &w, int x, int y, int value) {
  switch (kind) {
    case grow_blob:
      w.fore[y][x] = value;
      break;
    case grow_back_hole:
      w.back[y][x] = 0;
      break;
    case grow_badlands_ore:
      w.prop[y][x] = badlands_ore_prop();
      break;
    default:
      w.prop[y][x] = value;
      break;
  }
}

void grow_add(int x, int y) {
  // Only columns wrap. A neighbour above the first row or below the last is dropped here, before
  // it could index outside the layers.
  if (y < 0 || y >= irlg_height) return;
  picker_add(pack_cell(x, y));
}

void grow_add_neighbours(grow_kind kind, int x, int y) {
  // Veins spread through the four edge neighbours only; the other kinds also spread diagonally.
  if (kind == grow_vein) {
    grow_add(x, y - 1), grow_add(x + 1, y), grow_add(x - 1, y), grow_add(x, y + 1);
    return;
  }
  grow_add(x - 1, y - 1), grow_add(x, y - 1), grow_add(x + 1, y - 1), grow_add(x + 1, y);
  grow_add(x - 1, y), grow_add(x - 1, y + 1), grow_add(x, y + 1), grow_add(x + 1, y + 1);
}

// The common growth: returns the number of cells it did not place.
int grow(grow_kind kind, int world, int x, int y, int match, int value) {
  if (!KVT_ASSERT(world >= 0 && world < num_worlds)) return 0;
  rlg_world_data &w = rlg_world(world);
  // A growth that stops on its count leaves entries behind, so the picker must be emptied before
  // the new start cell goes in.
  picker_size = 0;
  if (y >= 0 && y <= irlg_height - 1) picker_add(pack_cell(x, y));
  // Blobs and back holes aim for 32..128 cells, the prop kinds for 4..8. A draw of 100 gives 100 %
  // 97 + 32 = 35 for a blob and 100 % 5 + 4 = 4 for a patch.
  int n = kind == grow_blob || kind == grow_back_hole ? KVT_RAND() % 97 + 32 : KVT_RAND() % 5 + 4;
  while (picker_size > 0 && n > 0) {
    int e = picker_entries[kvt_rand() % picker_size];
    // The entry leaves the picker before it is tested, so rejected cells shrink the frontier and
    // the loop is sure to end.
    picker_remove_value(e);
    int cx = e >> 16, cy = e & 0xFFFF;
    // A rejected cell does not use up the count. A pocket of 3 matching cells with n = 6 therefore
    // runs the picker dry and returns 3.
    if (!grow_test(kind, w, cx, cy, match)) continue;
    grow_write(kind, w, cx, cy, value);
    grow_add_neighbours(kind, cx, cy);
    n--;
  }
  return n;
}

// The first row from `from` down whose back cell is not 0 in a main-world column (1952: none).
int first_back_row(int x, int from) {
  rlg_world_data &w = rlg_world(world_main);
  int y = from;
  while (y < irlg_height && w.back[y][x] == 0) y++;
  return y;
}

// clang-format off
const int32_t ore_table[4][num_zones][2] = {
    {{72, -1}, {73, -1}, {74, -1}, {75, 76}, {77, 78}, {77, 78}},
    {{72, -1}, {79, 80}, {81, 82}, {81, 82}, {84, 83}, {84, 83}},
    {{72, -1}, {85, 86}, {85, 86}, {85, 86}, {87, 88}, {87, 88}},
    {{72, -1}, {87, 88}, {89, 90}, {89, 90}, {89, 90}, {89, 90}},
};
// Map ore by map start level + 7: below each limit the pair beside it.
const int32_t map_ore_limits[9] = {13, 18, 25, 30, 42, 53, 64, 78, 94};
const int32_t map_ore[10][2] = {{73, -1}, {74, -1}, {75, 76}, {77, 78}, {79, 80},
                                {81, 82}, {84, 83}, {85, 86}, {87, 88}, {89, 90}};
// clang-format on

}  // namespace

// Both outputs are cleared first, so the badlands or a bad zone leaves common at 0, which means no
// ore. A rare value of -1 means there is no rare prop.
void get_ore_patch_types(int world, int difficulty, int zone, int *common, int *rare) {
  if (!KVT_ASSERT(common)) return;
  if (!KVT_ASSERT(rare)) return;
  *common = 0, *rare = 0;
  if (world == world_badlands) return;
  if (!KVT_ASSERT(zone >= 0 && zone < num_zones)) return;
  if (difficulty >= 0 && difficulty <= 3) {
    *common = ore_table[difficulty][zone][0];
    *rare = ore_table[difficulty][zone][1];
    // The draw is made only for zone 5 at difficulty 0, where 700 values in 1000 swap in the pair
    // 79 and 80.
    if (difficulty == 0 && zone == 5 && KVT_RAND() % 1000 <= 699) *common = 79, *rare = 80;
    KVT_ASSERT_TEXT(*common != -1, "common_patch_type != -1");
    return;
  }
  // A start level of 20 gives 27, which passes the limits 13, 18 and 25 and stops at 30: row 3,
  // props 77 and 78. From 94 up the last row applies.
  int level = player_get_map_start_level() + 7, row = 0;
  while (row < 9 && level >= map_ore_limits[row]) row++;
  *common = map_ore[row][0];
  *rare = map_ore[row][1];
}

int rlg_grow_prop_patch(int world, int x, int y, int prop, int match) {
  return grow(grow_prop, world, x, y, match, prop);
}
int rlg_grow_tile_blob(int match, int x, int y, int tile) { return grow(grow_blob, world_main, x, y, match, tile); }
int rlg_grow_back_hole(int world, int match, int x, int y) { return grow(grow_back_hole, world, x, y, match, 0); }
int rlg_grow_vein(int x, int y, int prop, int match) { return grow(grow_vein, world_main, x, y, match, prop); }
int badlands_grow_ore_patch(int x, int y, int match) { return grow(grow_badlands_ore, world_badlands, x, y, match, 0); }

void rlg_add_zone_ore_patch(int prop, int match, int zone) {
  rlg_world_data &w = rlg_world(world_main);
  int top = zone * zone_height;
  for (int tries = 0; tries < rlg_search_limit; tries++) {
    int x = KVT_RAND() % irlg_width;
    int a = zone == 0 ? first_back_row(x, 0) : top;
    // Skips a column with no back cell inside the zone, which also keeps the modulus on the next
    // line positive.
    if (a >= top + zone_height) continue;
    // The range includes the row just below the zone: zone 1 draws from rows 320..640.
    int y = a + KVT_RAND() % (top + zone_height + 1 - a);
    if (w.fore[y][x] != match || w.prop[y][x] != 0) continue;
    if (rlg_point_in_room(world_main, x, y)) continue;
    rlg_grow_prop_patch(world_main, x, y, prop, match);
    return;
  }
  KVT_ASSERT_TEXT(false, "ore_patch_tries < rlg_search_limit");
}

void rlg_add_dungeon_ore_patches(bool zone0_patches, int difficulty, int map_dirt) {
  bool map = rlg_is_map_difficulty(difficulty);
  if (zone0_patches)
    for (int i = 0; i < 60; i++) rlg_add_zone_ore_patch(prop_surface_ore, 1, 0);
  for (int zone = 1; zone <= (map ? 1 : num_zones - 1); zone++) {
    int dirt = map ? map_dirt : zone_dirt[zone];
    int common, rare;
    // Zone 1 is looked up as difficulty 0 whatever the real one is, so it gets prop 73 and no rare
    // prop.
    get_ore_patch_types(world_main, zone == 1 ? 0 : difficulty, zone, &common, &rare);
    if (common == 0) continue;
    for (int i = 0; i < 150; i++) {
      int prop = common;
      // Decided once for each patch, so a patch never mixes common and rare props.
      if (rare != -1 && KVT_RAND() % 100 < 15) prop = rare;
      rlg_add_zone_ore_patch(prop, dirt, zone);
    }
  }
}

void rlg_add_zone_blob(int zone, int tile) {
  rlg_world_data &w = rlg_world(world_main);
  // The column is drawn once and only the row is redrawn, so an unsuitable column yields no blob.
  int x = KVT_RAND() % irlg_width;
  int top = zone * zone_height;
  int a = zone == 0 ? first_back_row(x, 0) : top;
  if (top + zone_height - a <= 0) return;
  for (int count = 1;; count++) {
    int y = a + KVT_RAND() % (top + zone_height + 1 - a);
    // The count is tested before the row is used, so at most 19 rows are really tried.
    if (count >= 20) return;
    if (y < irlg_height && w.fore[y][x] == zone_dirt[zone]) {
      rlg_grow_tile_blob(zone_dirt[zone], x, y, tile);
      return;
    }
  }
}

// One vein start cell in rows top..top + 320 of the main world: false (asserted) when none found.
static bool find_vein_start(int top, int match, int *x, int *y) {
  rlg_world_data &w = rlg_world(world_main);
  for (int tries = 0; tries < rlg_search_limit; tries++) {
    *x = KVT_RAND() % irlg_width;
    *y = top + KVT_RAND() % (zone_height + 1);
    if (w.fore[*y][*x] == match && w.prop[*y][*x] == 0) return true;
  }
  return KVT_ASSERT_TEXT(false, "vein_tries < rlg_search_limit");
}

void rlg_add_zone_veins(int prop, int match, int zone) {
  int count = KVT_RAND() % 21 + 30;
  for (int i = 0; i < count; i++) {
    int x, y;
    // One failed search ends the loop, so a zone without matching cells costs a single full
    // search.
    if (!find_vein_start(zone * zone_height, match, &x, &y)) return;
    rlg_grow_vein(x, y, prop, match);
  }
}

void rlg_add_dungeon_veins(int difficulty, int map_dirt) {
  if (rlg_is_map_difficulty(difficulty)) {
    int level = player_get_map_start_level() + 7;
    // Levels below 30 give 96, 30..59 give 97, 60..84 give 98 and 85 up give 99. A start level of
    // 55 becomes 62 and so gives 98.
    int prop = level < 30 ? 96 : (level < 60 ? 97 : (level >= 85 ? 99 : 98));
    int count = KVT_RAND() % 21 + 30;
    for (int i = 0; i < count; i++) {
      int x, y;
      if (!find_vein_start(zone_height, map_dirt, &x, &y)) return;
      rlg_grow_vein(x, y, prop, map_dirt);
    }
    return;
  }
  if (difficulty < 0 || difficulty > 3) return;
  // Difficulty 0 has veins only from zone 3 down, the others from zone 1. Difficulty 2 uses prop
  // 98.
  for (int zone = difficulty == 0 ? 3 : 1; zone < num_zones; zone++)
    rlg_add_zone_veins(96 + difficulty, zone_dirt[zone], zone);
}

// Collects the room's free dirt cells and draws one of them, so a single pass finds a start cell
// whenever the room has one.
void room_add_ore_patch(const room_definition *room, int common, int rare) {
  if (!KVT_ASSERT(room) || room->world == world_badlands) return;
  if (!KVT_ASSERT(room->world >= 0 && room->world < num_worlds && room->zone >= 0 && room->zone < num_zones)) return;
  rlg_world_data &w = rlg_world(room->world);
  int match = zone_dirt[room->zone];
  picker_size = 0;
  for (int y = room->y; y < room->y + room->height; y++) {
    if (!KVT_ASSERT_TEXT(y >= 0, "y >= 0")) return;
    if (!KVT_ASSERT_TEXT(y < irlg_height, "y < irlg_height")) return;
    for (int i = 0; i < room->width; i++) {
      int x = rlg_wrap(room->x + i);
      if (w.fore[y][x] == match && w.prop[y][x] == 0) picker_add(pack_cell(x, y));
    }
  }
  if (picker_size == 0) return;
  // Must be read before the growth below, which empties the picker.
  int e = picker_entries[KVT_RAND() % picker_size];
  int prop = common;
  if (rare != -1 && KVT_RAND() % 100 < 15) prop = rare;
  rlg_grow_prop_patch(room->world, e >> 16, e & 0xFFFF, prop, match);
}

void room_add_back_holes(const room_definition *room) {
  if (!KVT_ASSERT(room)) return;
  if (!KVT_ASSERT(room->zone >= 0 && room->zone < num_zones)) return;
  int k = KVT_RAND() % 2 + 2;
  for (int i = 0; i < k; i++) {
    int dx = room->width > 0 ? KVT_RAND() % room->width : 0;
    int dy = room->height > 0 ? KVT_RAND() % room->height : 0;
    // The start cell is not tested here: if its back cell is not the zone's dirt, grow places
    // nothing and this hole is absent.
    rlg_grow_back_hole(room->world, zone_dirt[room->zone], rlg_wrap(room->x + dx), room->y + dy);
  }
}

// A column near the surface whose first back cell from row 4 holds dirt (1) in fore; false when
// the chosen column has no back cell (asserted) or no such column turns up.
static bool find_surface_dirt(int *x, int *y) {
  rlg_world_data &w = rlg_world(world_main);
  for (int tries = 0; tries < rlg_search_limit; tries++) {
    *x = KVT_RAND() % irlg_width;
    *y = first_back_row(*x, 4);
    // first_back_row returns irlg_height for an empty column, so this check has to precede the
    // lookup in fore.
    if (!KVT_ASSERT_TEXT(*y < irlg_height, "y < irlg_height")) return false;
    if (w.fore[*y][*x] == 1) return true;
  }
  return KVT_ASSERT_TEXT(false, "cobblestone_tries < rlg_search_limit");
}

void add_cobblestone_near_surface() {
  int x, y;
  if (!find_surface_dirt(&x, &y)) return;
  rlg_grow_tile_blob(1, x, y, tile_cobblestone);
  // Searches again after the blob is written, so the ore starts on a cell that is still dirt.
  if (!find_surface_dirt(&x, &y)) return;
  rlg_grow_prop_patch(world_main, x, y, prop_surface_ore, 1);
}
