// The badlands world: cave, surface with a plateau for the start building, tiles by zone, bands
// of rock, the room strips ending in miniboss entrances, the zone-3 ring with its boss rooms,
// and the ore.
#include <cmath>

#include "core/ec_assert.h"
#include "core/ec_random.h"
#include "core/ec_trig.h"
#include "core/kvt_image.h"
#include "world/g_rlg_local.h"

// Builds the badlands grid from noise to finished terrain and records its rooms.
// add_badlands_z3_rooms drives the sequence: the fore layer starts as 0 or 1 cave cells, has a
// surface line cut into it, and is then remapped to zone dirt tiles. Rooms go into the shared room
// list, and fill_room_layouts draws their insides. Ore and rock bands follow the remap because
// both look for the exact dirt tiles it wrote. badlands_surface, one row number per column, and
// start_x and start_y carry the ground's shape to the later steps.
KVT_STATE int32_t badlands_surface[irlg_width];

// clang-format off
const int32_t badlands_fore_dirt[num_badlands_zones] = {117, 123, 128, 142};
const int32_t badlands_back_dirt[num_badlands_zones] = {117, 127, 132, 140};
// clang-format on

namespace {

constexpr int badlands_height = 1312;
constexpr int badlands_end = 1280;
// Surface rows are clamped to 128 or more, so the start row is the one just above the highest
// possible ground.
constexpr int badlands_start_row = 127;
constexpr int tile_underlay = 117;
constexpr int tile_filler = 42;
constexpr int tile_bottom_rock = 24;
constexpr int tile_dungeon_farback = 52;
constexpr int ring_row = 1088;

const int zone0_band_tiles[5] = {122, 119, 121, 120, 118};
const int zone1_band_tiles[3] = {124, 125, 126};
const int zone2_band_tiles[3] = {129, 130, 131};
const int zone3_band_tiles[3] = {143, 144, 117};

room_definition badlands_room(int room_type, int zone, int flags, int x, int y) {
  room_definition room;
  init_room_data(&room, room_type, zone, world_badlands);
  room.flags = flags;
  room.x = x;
  room.y = y;
  return room;
}

void badlands_cave() {
  badlands_random_fill();
  for (int pass = 0; pass < 3; pass++) rlg_smooth_layer(world_badlands, true, 0);
}

// Backs each step in the surface with tile 117, down to the deepest surface row of the column and
// its two neighbours: own row 130 beside 133 and 128 fills rows 130 to 133.
void surface_underlay() {
  rlg_world_data &w = rlg_world(world_badlands);
  for (int x = 0; x < irlg_width; x++) {
    int s = badlands_surface[x];
    int m = s;
    if (badlands_surface[rlg_wrap(x - 1)] > m) m = badlands_surface[rlg_wrap(x - 1)];
    if (badlands_surface[rlg_wrap(x + 1)] > m) m = badlands_surface[rlg_wrap(x + 1)];
    for (int y = s; y <= m; y++) w.fore[y][x] = w.back[y][x] = tile_underlay;
  }
}

// Reads start_x and start_y, so badlands_ground must have run. The room is listed without a
// check_empty test.
void add_building_room() {
  rlg_world_data &w = rlg_world(world_badlands);
  room_definition room =
      badlands_room(room_type_building, 0, rlg_room_flag_no_monsters | rlg_room_flag_building, w.start_x, w.start_y);
  room.blueprint = 14;
  add_to_room_list(&room);
}

void add_zone3_extra_rooms() {
  int counted = 0, attempts = 0;
  for (; attempts < rlg_abort_count && counted < 7; attempts++) {
    int b = KVT_RAND() % 100;
    int x = KVT_RAND() % irlg_width;
    // Top rows run from 960 to 1082, so a room of 32 rows ends by row 1113, above the filler that
    // starts at 1120.
    int y = KVT_RAND() % 123 + 960;
    room_definition room = badlands_room(b < 50 ? room_type_unconnected : room_type_unconnected_dirt, 3, 0, x, y);
    if (!check_empty(&room)) continue;
    place_room(&room);
    add_to_room_list(&room);
    counted++;
  }
  KVT_ASSERT_TEXT(attempts < rlg_abort_count, "abort_count < rlg_abort_count");
}

void badlands_ore_and_bands() {
  constexpr int patches[num_badlands_zones] = {75, 150, 150, 75};
  for (int zone = 0; zone < num_badlands_zones; zone++)
    for (int i = 0; i < patches[zone]; i++) badlands_add_ore_patch(zone);
  // Bands replace the plain dirt tile that the ore search looks for, so they come after the ore
  // patches.
  badlands_add_bands(128, 320, 117, zone0_band_tiles, 5);
  badlands_add_bands(320, 640, 123, zone1_band_tiles, 3);
  badlands_add_bands(640, 960, 128, zone2_band_tiles, 3);
  badlands_add_bands(960, 1280, 142, zone3_band_tiles, 3);
}

// The surface line with its run bookkeeping: the best run of high columns and its marker.
struct ground_runs {
  // marker is the low column just before the current run, or 0 if no low column came first. best
  // and best_marker keep the longest run over all tries.
  int length, marker, best, best_marker;
};

// One try's scan; answers the count of high columns.
int scan_high_columns(const float surface[], ground_runs &runs) {
  int count = 0;
  for (int x = 0; x < irlg_width; x++) {
    if ((double)surface[x] >= (double)0.66f) {
      count++;
      runs.length++;
      continue;
    }
    if (runs.length > runs.best) runs.best = runs.length, runs.best_marker = runs.marker;
    runs.length = 0;
    runs.marker = x;
  }
  if (runs.length > runs.best) runs.best = runs.length, runs.best_marker = runs.marker;
  return count;
}

void badlands_surface_rows() {
  rlg_world_data &w = rlg_world(world_badlands);
  for (int x = 0; x < irlg_width; x++) {
    int row = rlg_surface_row(w.surface[x]);
    badlands_surface[x] = row < 128 ? 128 : row;
  }
  for (int x = 0; x < irlg_width; x++) {
    int l = badlands_surface[rlg_wrap(x - 1)], c = badlands_surface[x], r = badlands_surface[rlg_wrap(x + 1)];
    // A smaller row is higher, so this flattens one-column spikes: rows 134, 130, 133 turn the
    // middle into 133. The pass works in place, so past column 0 the left neighbour may already be
    // changed.
    if (l - c >= 2 && r - c >= 2) badlands_surface[x] = (l + r) / 2;
  }
  for (int x = 0; x < irlg_width; x++) {
    int s = badlands_surface[x];
    for (int y = 0; y < s; y++) w.fore[y][x] = 0;
    // Closes up to 8 open cells from the surface down and stops at the first cell that is already
    // solid.
    for (int y = s; y < s + 8 && w.fore[y][x] == 0; y++) w.fore[y][x] = 1;
  }
}

}  // namespace

void badlands_random_fill() {
  rlg_world_data &w = rlg_world(world_badlands);
  for (int y = 0; y < badlands_height; y++)
    for (int x = 0; x < irlg_width; x++) w.fore[y][x] = kvt_rand() % 100 < 49 ? 1 : 0;
}

// Draws surfaces until one has more than 63 high columns or a run of more than 24, or the tenth
// try is reached. The best run then gives the start column, and the heights become rows.
void badlands_ground() {
  rlg_world_data &w = rlg_world(world_badlands);
  ground_runs runs = {0, 0, 0, 0};
  for (int t = 0;; t++) {
    midpoint_size = irlg_width;
    // The mask stands in for a modulo, which works only while irlg_width is a power of two.
    midpoint_mask = irlg_width - 1;
    for (float &v : w.surface) v = 0.0f;
    w.surface[0] = 0.6f;
    w.surface[256] = 0.6f;
    dungeon_midpoint_displace(w.surface, 4.0f);
    int count = scan_high_columns(w.surface, runs);
    if (t == 9) {
      KVT_ASSERT_TEXT(false, "attempts < 10");
      break;
    }
    if (count > 63) break;
    if (runs.best > 24) break;
  }
  int offset = 0;
  // A run of 25 would make the modulo zero, hence the test. A run of 40 gives an offset of 0 to
  // 14, so at least 25 of its columns remain from the start column on.
  if (runs.best != 25) offset = KVT_RAND() % abs(runs.best - 25);
  // The best run may span the end of one try and the start of the next: the column wraps.
  w.start_x = rlg_wrap(runs.best_marker + offset);
  w.start_y = badlands_start_row;
  badlands_surface_rows();
}

// Turns the 0 and 1 cells into tiles, going down each column so that everything above its first
// solid cell counts as sky and loses back and farback.
void badlands_cell_remap() {
  rlg_world_data &w = rlg_world(world_badlands);
  for (int z = 0; z < num_badlands_zones; z++) {
    if (!KVT_ASSERT_TEXT(badlands_fore_dirt[z] != rlg_tile_empty, "fore_dirt != rlg_tile_empty")) return;
    if (!KVT_ASSERT_TEXT(badlands_back_dirt[z] != rlg_tile_empty, "back_dirt != rlg_tile_empty")) return;
  }
  for (int x = 0; x < irlg_width; x++) {
    bool ground_seen = false;
    for (int y = 0; y < badlands_end; y++) {
      int z = y / zone_height, f = badlands_fore_dirt[z], k = badlands_back_dirt[z];
      if (w.fore[y][x] != 0) {
        w.fore[y][x] = f;
        ground_seen = true;
      }
      if (!ground_seen) {
        w.back[y][x] = 0;
        w.farback[y][x] = 0;
        continue;
      }
      // Holes that are already in back stay open, while farback is filled from the first solid
      // cell down.
      w.back[y][x] = w.back[y][x] != 0 ? k : 0;
      w.farback[y][x] = y < zone_height ? k : tile_dungeon_farback;
    }
  }
}

void add_badlands_z3_rooms(int difficulty) {
  if (!KVT_ASSERT(world_rlg)) return;
  rlg_world_data &w = rlg_world(world_badlands);
  badlands_cave();
  badlands_ground();
  rlg_build_background(world_badlands);
  badlands_cell_remap();
  surface_underlay();
  add_building_room();
  // Map difficulties get no rooms here beyond the building, and no ore or bands.
  if (!rlg_is_map_difficulty(difficulty)) {
    add_badlands_rooms();
    add_badlands_boss_strip();
    add_zone3_extra_rooms();
    badlands_ore_and_bands();
  }
  rlg_add_clouds(world_badlands);
  // The remap stops at badlands_end, so until now the fore layer still held raw 0 and 1 cells in
  // these 32 rows.
  for (int y = badlands_end; y < badlands_height; y++)
    for (int x = 0; x < irlg_width; x++) {
      w.fore[y][x] = w.back[y][x] = w.farback[y][x] = tile_bottom_rock;
      w.prop[y][x] = 0;
    }
}

void add_badlands_rooms() {
  rlg_init_room_mask(world_badlands, true);
  add_all_zone_0_rooms(world_badlands);
  for (int z = 1; z <= 2; z++) {
    // v is the zone's middle row: zone 1 gets one strip in rows 320 to 479 and one in 480 to 639,
    // each growing by up to 3 to 5 rooms.
    int v = z == 1 ? 480 : 800;
    int n = kvt_rand() % 3 + 3;
    add_badlands_room_strip(z, v - 160, v, n);
    n = kvt_rand() % 3 + 3;
    add_badlands_room_strip(z, v, v + 160, n);
    int placed = 0, attempts = 0;
    for (; attempts < rlg_abort_count && placed < 10; attempts++) {
      int c = kvt_rand();
      int type = c % 100 > 49 ? room_type_unconnected_dirt : room_type_unconnected;
      int x = KVT_RAND() % irlg_width;
      int y = KVT_RAND() % 256 + v - 160;
      room_definition room = badlands_room(type, z, 0, x, y);
      if (!check_empty(&room)) continue;
      place_room(&room);
      add_to_room_list(&room);
      placed++;
    }
    KVT_ASSERT_TEXT(attempts < rlg_abort_count, "abort_count < rlg_abort_count");
  }
}

// Places a first room at random, grows the strip to one side only and closes it with a miniboss
// entrance. Returns the entrance's index, or -1 if it was not added.
int add_badlands_room_strip(int zone, int row0, int row1, int count) {
  room_definition start = badlands_room(room_type_horizontal, zone, 0, 0, 0);
  bool found = false;
  for (int tries = 0; tries < rlg_search_limit && !found; tries++) {
    start.x = KVT_RAND() % irlg_width;
    // Keeps at least 8 rows clear above and below a room of 32 rows. For 320 to 480 the top row is
    // 328 to 439. A span of 48 leaves one choice and must avoid a modulo by zero.
    start.y = row0 + 8 + (row1 - row0 == 48 ? 0 : KVT_RAND() % (row1 - row0 - 48));
    found = check_empty(&start);
  }
  if (!KVT_ASSERT_TEXT(found, "strip_tries < rlg_search_limit")) return -1;
  int current = rlg_place_and_add(&start);
  if (current == -1) return -1;
  int side = KVT_RAND() % 100 < 50 ? 3 : 1;
  for (int i = 0; i < count; i++) {
    room_definition room;
    bool fits = false;
    for (int tries = 0; tries < rlg_search_limit && !fits; tries++) {
      // The type is drawn again on each try, so a spot too tight for a wide room can still take a
      // thin one.
      bool thin = KVT_RAND() % 100 < 30;
      room = badlands_room(thin ? room_type_horizontal_dirt : room_type_horizontal, zone, 0, 0, 0);
      calc_ul_connecting_location(current, &room, side);
      fits = check_empty(&room);
    }
    // A strip that cannot grow ends here and gets its entrance.
    if (!KVT_ASSERT_TEXT(fits, "strip_room_tries < rlg_search_limit")) break;
    int index = rlg_place_and_add(&room);
    if (index == -1) return -1;
    attach_rooms(current, index, side);
    attach_rooms(index, current, (side + 2) % num_directions);
    current = index;
  }
  return add_badlands_miniboss_entrance(current, side, zone);
}

int add_badlands_miniboss_entrance(int room_index, int side, int zone) {
  if (!KVT_ASSERT(room_index >= 0)) return -1;
  if (!KVT_ASSERT(room_index < world_rlg->num_rooms)) return -1;
  if (!KVT_ASSERT_TEXT(side >= 0, "attached_side >= 0") ||
      !KVT_ASSERT_TEXT(side < num_directions, "attached_side < num_directions"))
    return -1;
  if (world_rlg->rooms[room_index].attached[side & 3] != -1) return -1;  // side checked above
  int type = side == 3 ? room_type_miniboss_enter_l : room_type_miniboss_enter_r;
  room_definition room = badlands_room(type, zone, rlg_output_room_flag_miniboss, 0, 0);
  calc_ul_connecting_location(room_index, &room, side);
  // The spot is computed once and not searched for, so a blocked one means no entrance.
  if (!KVT_ASSERT_TEXT(check_empty(&room), "check_empty( &new_room )")) return -1;
  int index = rlg_place_and_add(&room);
  if (index == -1) return -1;
  attach_rooms(room_index, index, side);
  attach_rooms(index, room_index, (side + 2) % num_directions);
  return index;
}

// The widths of the ring: 64 first, then 32 or 64 until they sum to 512.
static int ring_widths(int widths[]) {
  int n = 0, total = 64;
  widths[n++] = 64;
  // Totals are multiples of 32, so the sum cannot pass 512: 448 plus 64 ends at 512, and 448 plus
  // 32 stops at 480, which a last 32 fills up. The longest list has 15 entries, within the
  // caller's 16.
  while (total != 480) {
    int w = KVT_RAND() % 100 < 30 ? 32 : 64;
    widths[n++] = w;
    total += w;
    if (total >= 512) break;
  }
  if (total == 480) widths[n++] = 32;
  return n;
}

// The three boss rooms below the ring start; false when one did not fit or the list is full.
static bool add_ring_boss_rooms(int ring_start) {
  constexpr int types[3] = {room_type_badlands_boss, room_type_badlands_boss, room_type_badlands_boss_last};
  constexpr int flags[3] = {0, 0, rlg_output_room_flag_boss};
  int previous = ring_start;
  for (int k = 0; k < 3; k++) {
    const room_definition &p = world_rlg->rooms[previous];
    // Each room hangs directly under the one before it, at the same column, and only the last
    // carries the boss flag.
    room_definition room = badlands_room(types[k], 3, flags[k], p.x, p.y + p.height);
    if (!KVT_ASSERT_TEXT(check_empty(&room), "check_empty( &new_room )")) return false;
    previous = rlg_place_and_add(&room);
    if (previous == -1) return false;
  }
  return true;
}

void add_badlands_boss_strip() {
  room_definition start = badlands_room(room_type_badlands_ring_start, 3, 0, 0, ring_row);
  bool found = false;
  for (int tries = 0; tries < rlg_search_limit && !found; tries++) {
    start.x = KVT_RAND() % irlg_width;
    found = check_empty(&start);
  }
  if (!KVT_ASSERT_TEXT(found, "ring_tries < rlg_search_limit")) return;
  int ring_start = rlg_place_and_add(&start);
  if (ring_start == -1) return;
  int widths[16];
  int n = ring_widths(widths);
  int current = ring_start;
  for (int i = 0; i < n; i++) {
    const room_definition &c = world_rlg->rooms[current];
    room_definition room =
        badlands_room(widths[i] == 64 ? room_type_horizontal : room_type_horizontal_dirt, 3, 0, c.x + c.width, c.y);
    room.width = widths[i];
    // A width that does not fit is dropped, and the next one is tried at the same spot.
    if (c.attached[1] != -1 || !check_empty(&room)) continue;
    int index = rlg_place_and_add(&room);
    if (index == -1) return;
    world_rlg->rooms[current].attached[1] = index;
    world_rlg->rooms[index].attached[3] = current;
    current = index;
  }
  if (!add_ring_boss_rooms(ring_start)) return;
  rlg_world_data &w = rlg_world(world_badlands);
  // Reached only with all three boss rooms in place. Tile 42 is none of the dirt tiles, so the
  // later ore and band steps leave this rock alone.
  for (int y = 1120; y < badlands_end; y++)
    for (int x = 0; x < irlg_width; x++)
      if (w.mask[y][x] == 1) {
        w.fore[y][x] = w.back[y][x] = w.farback[y][x] = tile_filler;
        w.prop[y][x] = 0;
      }
}

void badlands_add_ore_patch(int zone) {
  if (!KVT_ASSERT(zone >= 0 && zone < num_badlands_zones)) return;
  rlg_world_data &w = rlg_world(world_badlands);
  int f = badlands_fore_dirt[zone], top = zone * zone_height;
  for (int tries = 0; tries < rlg_search_limit; tries++) {
    int x = KVT_RAND() % irlg_width;
    int a = top;
    // Zone 0 has open sky, so the search starts at the column's first solid cell. A column without
    // one costs a try.
    if (zone == 0) {
      a = 0;
      while (a < zone_height && w.fore[a][x] == 0) a++;
      if (a == zone_height) continue;
    }
    // The range takes in the row just past the zone. Its cells do not hold this zone's dirt, so
    // the next test rejects them.
    int y = a + KVT_RAND() % (top + zone_height + 1 - a);
    if (w.fore[y][x] != f || w.prop[y][x] != 0) continue;
    if (rlg_point_in_room(world_badlands, x, y)) continue;
    badlands_grow_ore_patch(x, y, f);
    return;
  }
  KVT_ASSERT_TEXT(false, "badlands_ore_tries < rlg_search_limit");
}

void badlands_add_bands(int row0, int row1, int base, const int tiles[], int count) {
  int left = KVT_RAND() % 6 + 1;
  if (row0 >= row1 || !KVT_ASSERT(tiles)) return;
  rlg_world_data &w = rlg_world(world_badlands);
  int cur = base;
  for (int y = row0; y < row1; y++) {
    if (cur != base && y >= 0 && y < irlg_height)
      for (int x = 0; x < irlg_width; x++) {
        if (w.fore[y][x] == base) w.fore[y][x] = cur;
        if (w.back[y][x] == base) w.back[y][x] = cur;
        if (w.farback[y][x] == base) w.farback[y][x] = cur;
      }
    // left counts the rows until the next switch. Starting at 128 with left at 2, rows 128 and 129
    // stay plain, and a drawn length of 3 then makes rows 130 to 132 a band.
    if (--left != 0) continue;
    if (cur == base) {
      cur = count > 0 ? tiles[KVT_RAND() % count] : tiles[0];
      left = KVT_RAND() % 3 + 1;
    } else {
      cur = base;
      left = KVT_RAND() % 6 + 1;
    }
  }
}
