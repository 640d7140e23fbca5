// The level generator's working record, the caves, surface and background of the main world,
// the two entry points and the published result.
#include "world/g_rlg.h"

#include <cmath>
#include <cstring>

#include "core/ec_assert.h"
#include "core/ec_memory.h"
#include "core/ec_random.h"
#include "core/ec_trig.h"
#include "core/kvt_image.h"
#include "environment/g_environment.h"
#include "world/g_rlg_local.h"

// Grows caves from random 0/1 cells smoothed by neighbour counts, cuts a surface line through the
// top, derives the background from a widened copy of the fore layer, and only then turns cells
// into tile numbers. rlg_create does this for the whole main world, while rlg_recreate keeps the
// caller's top 320 rows and redoes what lies below. Both go on to rooms, ores, veins and the other
// two worlds, and end in fill_rlg_results. They share world_rlg, which must be allocated by
// rlg_init_memory and zeroed by rlg_clear before a run. The mask layer serves first as smoothing
// scratch and then as the room-placement map, so smoothing of a world must be finished before
// rlg_init_room_mask.
KVT_STATE rlg_work_data *world_rlg;
KVT_STATE rlg_output rlg_data;
// Redrawn by init_secret_areas at the start of rlg_create and rlg_recreate, indexed by zone.
KVT_STATE bool secret_area_zones[num_zones];
KVT_STATE int32_t placed_secret_area[num_zones];
// dungeon_midpoint_displace reads its line length from here, so a caller sets both values first.
// The size must be a power of two and the mask size - 1, because indices are wrapped with a
// bitwise and.
KVT_STATE int32_t midpoint_size;
KVT_STATE int32_t midpoint_mask;

// clang-format off
const int32_t zone_dirt[num_zones]      = {1, 26, 28, 30, 31, 58};
const int32_t zone_blob_tile[num_zones] = {3, 32, 47, 48, 33, 56};
const int32_t zone_room_fill[num_zones] = {1, 36, 38, 40, 57, 59};
const int32_t zone_room_back[num_zones] = {1, 37, 41, 41, 53, 43};
// clang-format on

namespace {

constexpr int tile_grass_a = 68, tile_grass_b = 69, tile_grass_c = 2, tile_grass_d = 70;
// These two are not in the seasonal table but still count as grass in is_grass.
constexpr int tile_grass_e = 71, tile_grass_f = 73;
constexpr int tile_dirt = 1;
constexpr int tile_bottom_rock = 24;
constexpr int tile_cloud = 46;
constexpr int tile_dungeon_farback = 52;
constexpr int surface_top_row = 192;  // the surface row of a surface value 0
constexpr int surface_rows = 96;

// Rows outside a world count as wall in the neighbour counts.
const int32_t wall_row[irlg_width] = {
#define KVT_RLG_ONES8 1, 1, 1, 1, 1, 1, 1, 1
#define KVT_RLG_ONES64 \
  KVT_RLG_ONES8, KVT_RLG_ONES8, KVT_RLG_ONES8, KVT_RLG_ONES8, KVT_RLG_ONES8, KVT_RLG_ONES8, KVT_RLG_ONES8, KVT_RLG_ONES8
    KVT_RLG_ONES64, KVT_RLG_ONES64, KVT_RLG_ONES64, KVT_RLG_ONES64,
    KVT_RLG_ONES64, KVT_RLG_ONES64, KVT_RLG_ONES64, KVT_RLG_ONES64,
#undef KVT_RLG_ONES64
#undef KVT_RLG_ONES8
};

// The dirt of a main-world row's zone (zone 0 for the bottom rows 1920 and lower).
int row_zone_dirt(int y) {
  int zone = y / zone_height;
  return zone < num_zones ? zone_dirt[zone] : zone_dirt[0];
}

bool is_grass(int tile) {
  return tile == tile_grass_a || tile == tile_grass_b || tile == tile_grass_d || tile == tile_grass_e ||
         tile == tile_grass_f || tile == tile_grass_c;
}

// A value clamped to 0..1.
float clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

// The random offset of one midpoint: r × (d / 10000 × 2 − 1), d = draw mod 10000.
float midpoint_offset(float r) {
  // d runs from 0 to 9999, so the factor runs from -1 to 0.9998: with r = 0.75, d = 0 gives -0.75
  // and d = 5000 gives 0.
  float d = (float)(KVT_RAND() % 10000);
  return r * (d / 10000.0f * 2.0f - 1.0f);
}

}  // namespace

void g_rlg_image_init() {
  for (int32_t &room : placed_secret_area) room = -1;
  last_64x32_layout = -1;
}

static_assert(sizeof(rlg_work_data) < (size_t)INT32_MAX, "the tracked allocation takes an int size");

bool rlg_init_memory() {
  if (!KVT_ASSERT(world_rlg == NULL)) return false;
  // The record is too large for a plain stack or per-run allocation to be practical, so one block
  // is kept and reused between runs; the first assertion stops a second call from losing it.
  world_rlg = (rlg_work_data *)KUV_MALLOC((int)sizeof(rlg_work_data), "world_rlg");
  return KVT_ASSERT(world_rlg != NULL);
}

// Zeroes the record page by page, writing only pages that hold something, so pages a run never
// touched stay untouched (and not resident).
void rlg_clear() {
  if (!KVT_ASSERT(world_rlg)) return;
  constexpr size_t chunk = 4096 / sizeof(uint64_t);
  uint64_t *words = (uint64_t *)world_rlg;
  size_t total = sizeof(rlg_work_data) / sizeof(uint64_t);
  for (size_t at = 0; at < total; at += chunk) {
    // The last chunk may be shorter than 512 words, and this keeps both the scan and the memset
    // inside the record.
    size_t n = total - at < chunk ? total - at : chunk;
    uint64_t any = 0;
    for (size_t i = 0; i < n; i++) any |= words[at + i];
    if (any) memset(words + at, 0, n * sizeof(uint64_t));
  }
  // The loop counts whole 8-byte words, so a size that is no multiple of 8 would leave its last
  // bytes uncleared.
  static_assert(sizeof(rlg_work_data) % sizeof(uint64_t) == 0);
}

void rlg_release() {
  // world_rlg keeps its address, so the next run needs no new rlg_init_memory. Pointers published
  // in rlg_data still lead into this record, so their cells must be copied out first.
  if (world_rlg) memory_release_pages(world_rlg, sizeof(rlg_work_data));
}

// Gives the rows of a layer as a pointer to arrays of irlg_width cells, so callers can index it
// [y][x]. A bad world asserts, but a layer outside 0..3 returns null silently, and callers have to
// test for it. world_rlg itself is not checked here.
int32_t (*rlg_layer(int world, int layer))[irlg_width] {
  if (!KVT_ASSERT(world >= 0 && world < num_worlds)) return nullptr;
  rlg_world_data &w = world_rlg->worlds[world];
  switch (layer) {
    case 0:
      return w.fore;
    case 1:
      return w.back;
    case 2:
      return w.farback;
    case 3:
      return w.mask;
    default:
      return nullptr;
  }
}

// The 0 for an unknown world doubles as a stop signal: the fill, smoothing, background and
// room-mask functions do nothing when they get it.
int world_get_height(int world) {
  if (world == world_main || world == world_secret) return irlg_height;
  if (world == world_badlands) return 1312;
  KVT_ASSERT_TEXT(false, "world_height != 0");
  return 0;
}

bool rlg_is_map_difficulty(int difficulty) { return difficulty >= 4 && difficulty <= 11; }

int world_get_end_zones(int world, int difficulty) {
  // Only the main and secret worlds shrink on map difficulties; the badlands end at row 1280 at
  // any difficulty. In full-size worlds 32 rows remain below the end, which rlg_fill_bottom_rows
  // covers with rock.
  if (world == world_main || world == world_secret) return rlg_is_map_difficulty(difficulty) ? 640 : 1920;
  if (world == world_badlands) return 1280;
  KVT_ASSERT_TEXT(false, "world_ez != 0");
  return 0;
}

int get_seasonal_grass() {
  if (!KVT_ASSERT_TEXT(current_season >= 0, "season >= 0")) return 0;
  if (!KVT_ASSERT_TEXT(current_season < num_seasons, "season < num_seasons")) return 0;
  constexpr int grass[num_seasons] = {tile_grass_a, tile_grass_b, tile_grass_c, tile_grass_d};
  return grass[current_season];
}

bool get_world_grass_dirt(int world, int *grass, int *dirt) {
  (void)world;
  if (!KVT_ASSERT(grass)) return false;
  if (!KVT_ASSERT(dirt)) return false;
  *grass = get_seasonal_grass();
  *dirt = tile_dirt;
  return true;
}

int rlg_surface_row(float value) {
  // Adding 0.5 before the floor rounds to the nearest row. Values 0..1 map to rows 192 down to 96,
  // so a larger value means higher ground: 0.25 gives 24 and row 168.
  float h = floorf(value * (float)surface_rows + 0.5f);
  return surface_top_row - kvt_ftol((double)h);
}

// ---- secret areas ----

void init_secret_areas(int difficulty) {
  for (int s = 0; s < num_zones; s++) {
    secret_area_zones[s] = false;
    placed_secret_area[s] = -1;
  }
  // Difficulty 4 matches no branch and keeps 0, so it gets no secret area and makes no draw here.
  int count = 0;
  if (difficulty == 0)
    count = KVT_RAND() % 2;
  else if (difficulty == 1)
    count = KVT_RAND() % 2 + 1;
  else if (difficulty == 2 || difficulty == 3)
    count = 2;
  else if (difficulty >= 5 && difficulty <= 11)
    count = 1;
  // Draws until count different zones are marked; a repeated zone costs a draw but does not count.
  // The loop can end because count never exceeds the zones on offer: at most 2 of zones 1..4, 1 of
  // zones 2..4, or 1 of the single zone 1.
  for (int chosen = 0; chosen < count;) {
    int zone;
    if (difficulty >= 1 && difficulty <= 3)
      zone = KVT_RAND() % 4 + 1;
    else if (difficulty == 0)
      zone = KVT_RAND() % 3 + 2;
    else
      zone = 1;
    if (secret_area_zones[zone]) continue;
    secret_area_zones[zone] = true;
    chosen++;
  }
}

// ---- caves ----

void dungeon_midpoint_displace(float line[], float roughness) {
  if (!KVT_ASSERT(line)) return;
  const int size = midpoint_size, mask = midpoint_mask;
  float r = roughness;
  // Each level halves the spacing and the roughness, from step 512 to step 2, where half is 1 and
  // the last gaps are filled. The line is closed: at step 512 both ends of the span are line[0],
  // so the surface meets itself where the world wraps.
  for (int step = 512;; step /= 2) {
    const int half = step / 2;
    for (int i = 0; i < size; i += step) {
      float a = line[i & mask], b = line[(i + step) & mask];
      line[(i + half) & mask] = clamp01((a + b) * 0.5f + midpoint_offset(r));
    }
    // A second pass redraws each midpoint with double weight on its current value, then shifts the
    // left end of the span toward its two neighbours. It works in place, so later spans read
    // values already changed by earlier ones, and the order of i is part of the result.
    for (int i = 0; i < size; i += step) {
      float a = line[i & mask], b = line[(i + step) & mask], c = line[(i + half) & mask];
      float m = clamp01((a + b + c + c) * 0.25f + midpoint_offset(r));
      line[(i + half) & mask] = m;
      // For i = 0 the index is negative, and the mask wraps it: (0 - 256) & 511 is 256.
      float e = line[(i - half) & mask], g = line[i & mask];
      line[i & mask] = clamp01((m + e + g + g) * 0.25f + midpoint_offset(r));
    }
    r *= 0.5f;
    // Stops after step 2; another halving would give a half of 0 and no new points.
    if (step <= 3) break;
  }
}

// 49 of the 100 remainders (0..48) make a cell solid, slightly under half, and the smoothing
// passes then pull this noise together into caves.
void rlg_random_fill(int world) {
  int h = world_get_height(world);
  if (h == 0) return;
  int32_t(*fore)[irlg_width] = world_rlg->worlds[world].fore;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < irlg_width; x++) fore[y][x] = KVT_RAND() % 100 <= 48 ? 1 : 0;
}

// Adds up the cell values themselves, so the result is a count only while the layer holds 0 and 1;
// after tile numbers are written the sum means nothing. Columns wrap around, while rows outside
// the world count as solid.
int rlg_count_wall_neighbours(int world, int x, int y, int layer) {
  int h = world_get_height(world);
  int32_t(*cells)[irlg_width] = rlg_layer(world, layer);
  if (!cells) return 0;
  constexpr int offsets[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
  int n = 0;
  for (const auto &o : offsets) {
    int yy = y + o[1];
    n += (yy < 0 || yy >= h) ? 1 : cells[yy][rlg_wrap(x + o[0])];
  }
  return n;
}

// One smoothing pass over one row: the new values of row y go into out.
static void smooth_row(const int32_t *up, const int32_t *mid, const int32_t *down, int32_t *out) {
  for (int x = 0; x < irlg_width; x++) {
    int l = rlg_wrap(x - 1), r = rlg_wrap(x + 1);
    int n = up[l] + up[x] + up[r] + mid[l] + mid[r] + down[l] + down[x] + down[r];
    // Five or more solid neighbours make the cell solid, three or fewer open it, and exactly four
    // leave it as it was. Like any sum of cells, this needs a layer of 0 and 1.
    out[x] = n >= 5 ? 1 : (n == 4 ? mid[x] : 0);
  }
}

// Writes the new rows to the mask layer and copies them back at the end, so no cell sees a
// neighbour's new value within the same pass. That is why layer 3 is refused as the target. With
// from_top false, rows 0..319 stay untouched, though row 319 is still read as the neighbour above
// row 320.
void rlg_smooth_layer(int world, bool from_top, int layer) {
  int h = world_get_height(world);
  int32_t(*cells)[irlg_width] = rlg_layer(world, layer);
  if (h == 0 || !KVT_ASSERT(cells) || !KVT_ASSERT(layer != 3)) return;
  int32_t(*mask)[irlg_width] = world_rlg->worlds[world].mask;
  int y0 = from_top ? 0 : zone_height;
  for (int y = y0; y < h; y++) {
    const int32_t *up = y > 0 ? cells[y - 1] : wall_row;
    const int32_t *down = y + 1 < h ? cells[y + 1] : wall_row;
    smooth_row(up, cells[y], down, mask[y]);
  }
  world_tiles_copy_layer(world, y0, layer, 3);
}

void world_tiles_copy_layer(int world, int y_start, int layer_dest, int layer_src) {
  if (!KVT_ASSERT(y_start >= 0)) return;
  if (!KVT_ASSERT(y_start < irlg_height)) return;
  if (!KVT_ASSERT(layer_dest >= 0)) return;
  if (!KVT_ASSERT(layer_dest <= num_dungeon_layers)) return;
  int h = world_get_height(world);
  int32_t(*dest)[irlg_width] = rlg_layer(world, layer_dest);
  int32_t(*src)[irlg_width] = rlg_layer(world, layer_src);
  if (!dest || !KVT_ASSERT(src) || y_start >= h) return;
  // The rows of a layer are contiguous, so one move covers y_start to the end. memmove also copes
  // with the same layer given as source and destination.
  memmove(dest[y_start], src[y_start], sizeof(int32_t) * irlg_width * (size_t)(h - y_start));
}

// ---- background ----

static bool solid_or_outside(int32_t (*cells)[irlg_width], int h, int x, int y) {
  return y < 0 || y >= h || cells[y][rlg_wrap(x)] != 0;
}

static void background_widen(rlg_world_data &w, int h) {
  // The eight neighbours plus the cells two steps away in the four straight directions. The cell
  // itself is not listed, so an isolated solid cell with none of these around it gets no
  // background.
  constexpr int offsets[12][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {-1, -1}, {1, -1},
                                  {-1, 1}, {1, 1}, {0, -2}, {0, 2}, {-2, 0},  {2, 0}};
  for (int y = 0; y < h; y++) {
    // The first two and last two rows would reach outside the array, so they take the checked
    // path. Since outside counts as solid, these rows always come out as 1.
    bool edge = y < 2 || y >= h - 2;
    for (int x = 0; x < irlg_width; x++) {
      int v = 0;
      if (edge) {
        for (const auto &o : offsets)
          if (solid_or_outside(w.fore, h, x + o[0], y + o[1])) v = 1;
      } else {
        const int32_t *u = w.fore[y - 1], *m = w.fore[y], *d = w.fore[y + 1];
        int l = rlg_wrap(x - 1), r = rlg_wrap(x + 1);
        // Same 12 cells as the table, read without bounds checks since y - 2 and y + 2 are inside
        // here; a change to the table must be repeated in this expression.
        v = (m[l] | m[r] | u[x] | d[x] | u[l] | u[r] | d[l] | d[r] | w.fore[y - 2][x] | w.fore[y + 2][x] |
             m[rlg_wrap(x - 2)] | m[rlg_wrap(x + 2)]) != 0;
      }
      w.back[y][x] = v;
    }
  }
}

static void background_rough_edges(rlg_world_data &w, int h) {
  for (int y = 0; y < h; y++)
    for (int x = 0; x < irlg_width; x++) {
      if (w.back[y][x] != 0) continue;
      int k = solid_or_outside(w.back, h, x - 1, y) + solid_or_outside(w.back, h, x + 1, y) +
              solid_or_outside(w.back, h, x, y - 1) + solid_or_outside(w.back, h, x, y + 1);
      // The chance is 20% per solid side, from 20% for one to 80% for four. Cells with no solid
      // side make no draw, so the number of draws depends on the shape. Reading back and writing
      // mask keeps fresh cells from influencing their neighbours.
      if (k > 0 && KVT_RAND() % 100 < 20 * k) w.mask[y][x] = 1;
    }
}

static bool open_in(int32_t (*cells)[irlg_width], int h, int x, int y) {
  return y >= 0 && y < h && cells[y][rlg_wrap(x)] == 0;
}

static void background_holes_and_blobs(rlg_world_data &w, int h) {
  for (int y = 0; y < h; y++)
    for (int x = 0; x < irlg_width; x++) {
      if (w.mask[y][x] == 0) {
        // open_in treats rows outside the world as not open, so a cell in the first or last row
        // can never reach 4.
        int open = open_in(w.mask, h, x - 1, y) + open_in(w.mask, h, x + 1, y) + open_in(w.mask, h, x, y - 1) +
                   open_in(w.mask, h, x, y + 1);
        if (open == 0) {
          // Closes a one-cell hole, whose four sides are all solid.
          w.mask[y][x] = 1;
        } else if (open == 4 && KVT_RAND() % 100 < 20) {
          // In open space, one cell in five grows a solid 3×3 block, wrapped sideways and cut off
          // at the top and bottom. The mask is changed in place, so the cells scanned next see the
          // block and count it.
          for (int dy = -1; dy <= 1; dy++)
            for (int dx = -1; dx <= 1; dx++)
              if (y + dy >= 0 && y + dy < h) w.mask[y + dy][rlg_wrap(x + dx)] = 1;
        }
      }
      // Copied cell by cell as the scan moves on, so the part of a block above or to the left of
      // its centre was normally copied before and stays in the mask only.
      w.back[y][x] = w.mask[y][x];
    }
}

void rlg_build_background(int world) {
  int h = world_get_height(world);
  if (h == 0) return;
  rlg_world_data &w = rlg_world(world);
  background_widen(w, h);
  // The mask still holds scratch from smoothing the fore layer; both following steps need it to
  // start as a copy of the widened background.
  memcpy(w.mask, w.back, sizeof(int32_t) * irlg_width * (size_t)h);
  background_rough_edges(w, h);
  background_holes_and_blobs(w, h);
  for (int pass = 0; pass < 3; pass++) rlg_smooth_layer(world, true, 1);
}

// ---- surface and tiles of the main world ----

static void remap_column(rlg_world_data &w, int x, int grass) {
  // Walks one column from the top down. The first solid cell becomes grass if it lies at most 3
  // rows below the surface row, and other solid cells become dirt. With a surface row of 150, a
  // first solid cell at 153 turns to grass, but one at 154 turns to dirt and leaves the column for
  // complete_surface to finish.
  int s = rlg_surface_row(w.surface[x]);
  bool first = true;
  for (int y = 0; y < irlg_height; y++) {
    int32_t &f = w.fore[y][x];
    if (f != 0) {
      f = first && y <= s + 3 ? grass : tile_dirt;
      first = false;
    }
    if (y < s) {
      w.back[y][x] = 0;
      w.farback[y][x] = 0;
      continue;
    }
    if (y == s) {
      // The background gets grass at the surface row even where the cell was open, so its top edge
      // has no gaps.
      w.back[y][x] = grass;
    } else if (w.back[y][x] != 0) {
      w.back[y][x] = row_zone_dirt(y);
    }
    w.farback[y][x] = y < zone_height ? tile_dirt : tile_dungeon_farback;
  }
}

void cell_remap(int world) {
  if (!KVT_ASSERT(world == world_main)) return;
  // Tested before any cell changes, so a failure leaves the layers as they were.
  for (int z = 0; z < num_zones; z++)
    if (!KVT_ASSERT_TEXT(zone_dirt[z] != rlg_tile_empty, "zone_dirt != rlg_tile_empty")) return;
  rlg_world_data &w = rlg_world(world);
  int grass = get_seasonal_grass();
  for (int x = 0; x < irlg_width; x++) remap_column(w, x, grass);
}

// Gives a column without grass in the town rows a grass cell at its surface row and dirt beneath
// it. Must follow cell_remap, which writes the grass tiles this looks for.
void complete_surface() {
  rlg_world_data &w = rlg_world(world_main);
  int grass = get_seasonal_grass();
  for (int x = 0; x < irlg_width; x++) {
    bool has_grass = false;
    for (int y = 0; y < zone_height && !has_grass; y++) has_grass = is_grass(w.fore[y][x]);
    if (has_grass) continue;
    int s = rlg_surface_row(w.surface[x]);
    w.fore[s][x] = grass;
    w.fore[s + 1][x] = tile_dirt;
  }
}

void change_dirt_layer(int zone, int difficulty) {
  if (!KVT_ASSERT_TEXT(zone > 0, "zone_num > 0")) return;
  if (!KVT_ASSERT_TEXT(zone < num_zones, "zone_num < num_zones")) return;
  int end = rlg_is_map_difficulty(difficulty) ? 640 : 1920;
  // Cuts the zone off at the end of the usable rows: on a map, zone 2 would start at 640, which is
  // already the end, so nothing is changed.
  int last = zone * zone_height + zone_height < end ? zone * zone_height + zone_height : end;
  rlg_world_data &w = rlg_world(world_main);
  for (int y = zone * zone_height; y < last; y++)
    for (int x = 0; x < irlg_width; x++)
      if (w.fore[y][x] == 1) w.fore[y][x] = zone_dirt[zone];
}

// Marks a town column as free from its first solid cell downward, open pockets below it included,
// and the rest of the world below row 320 as free throughout. Without use_ground the town rows
// stay 0 and take no rooms. Fore must be final in the town rows by now.
void rlg_init_room_mask(int world, bool use_ground) {
  int h = world_get_height(world);
  if (h == 0) return;
  rlg_world_data &w = rlg_world(world);
  for (int x = 0; x < irlg_width; x++) {
    bool ground = false;
    for (int y = 0; y < zone_height; y++) {
      if (use_ground && w.fore[y][x] != 0) ground = true;
      w.mask[y][x] = ground ? 1 : 0;
    }
  }
  for (int y = zone_height; y < h; y++)
    for (int x = 0; x < irlg_width; x++) w.mask[y][x] = 1;
}

bool rlg_point_in_room(int world, int x, int y) {
  // The right and bottom edges are exclusive, and x is compared as given, without wrapping: a room
  // at x = 10 with width 4 covers columns 10..13.
  for (int i = 0; i < world_rlg->num_rooms && i < max_rooms; i++) {
    const room_definition &r = world_rlg->rooms[i];
    if (r.world == world && x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height) return true;
  }
  return false;
}

void rlg_add_clouds(int world) {
  if (!KVT_ASSERT(world >= 0 && world < num_worlds)) return;
  rlg_world_data &w = rlg_world(world);
  for (int x = 0; x < irlg_width; x++) {
    w.fore[0][x] = tile_cloud;
    w.prop[0][x] = 0;
  }
  for (int x = 0; x < irlg_width; x++) {
    // Thins out the second cloud row to about half its columns, with one draw for each column.
    if (KVT_RAND() % 1000 < 500) {
      w.fore[1][x] = tile_cloud;
      w.prop[1][x] = 0;
    }
  }
}

void rlg_fill_bottom_rows(int world, int difficulty) {
  int end = world_get_end_zones(world, difficulty);
  if (end == 0) return;
  rlg_world_data &w = rlg_world(world);
  // Overwrites whatever earlier steps left in these 32 rows: 1920..1951 in a full main world,
  // 640..671 on a map, 1280..1311 in the badlands.
  for (int y = end; y < end + 32 && y < irlg_height; y++)
    for (int x = 0; x < irlg_width; x++) {
      w.fore[y][x] = tile_bottom_rock;
      w.back[y][x] = tile_bottom_rock;
      w.farback[y][x] = tile_bottom_rock;
      w.prop[y][x] = 0;
    }
}

// ---- rlg_create ----

static void main_world_surface() {
  rlg_world_data &w = rlg_world(world_main);
  midpoint_size = irlg_width;
  midpoint_mask = irlg_width - 1;
  for (float &v : w.surface) v = 0.0f;
  // A seed far above the 0..1 range: the first level averages it with its neighbours and clamps,
  // so both line[0] and line[256] leave that level at 1, whatever the draws.
  w.surface[0] = 96.0f;
  dungeon_midpoint_displace(w.surface, 0.75f);
  for (int x = 0; x < irlg_width; x++) {
    int s = rlg_surface_row(w.surface[x]);
    for (int y = 0; y < s; y++) w.fore[y][x] = 0;
    // Lays solid ground from the surface row down to the first solid cell, 8 rows at most. With
    // the surface at 150 and rock from 153, rows 150..152 are filled; with no rock before 158,
    // rows 150..157 are filled and the cave below stays open.
    for (int y = s; y < s + 8 && y < irlg_height && w.fore[y][x] == 0; y++) w.fore[y][x] = 1;
  }
}

static void main_world_zone_dirt() {
  rlg_world_data &w = rlg_world(world_main);
  // Zone 0 is left out because its dirt is already 1. Only cells still holding 1 change, so other
  // tile numbers written earlier survive.
  for (int zone = 1; zone < num_zones; zone++)
    for (int y = zone * zone_height; y < zone * zone_height + zone_height; y++)
      for (int x = 0; x < irlg_width; x++)
        if (w.fore[y][x] == 1) w.fore[y][x] = zone_dirt[zone];
}

void rlg_create(rlg_output *out) {
  if (!KVT_ASSERT(world_rlg)) return;
  if (!KVT_ASSERT(out)) return;
  rlg_world_data &w = rlg_world(world_main);
  init_secret_areas(0);
  rlg_random_fill(world_main);
  for (int pass = 0; pass < 4; pass++) rlg_smooth_layer(world_main, true, 0);
  main_world_surface();
  // One more pass blends the freshly cut surface into the caves. It must come before cell_remap,
  // since smoothing needs cells of 0 and 1.
  rlg_smooth_layer(world_main, true, 0);
  rlg_build_background(world_main);
  cell_remap(world_main);
  complete_surface();
  int c = KVT_RAND() % irlg_width;
  world_rlg->corruption_column = c;
  // Puts the start half a world away from the corruption, the greatest distance on a ring of 512
  // columns: c = 300 gives (300 + 256) % 512 = 44.
  w.start_x = (c + 256) % irlg_width;
  w.start_y = 5;
  // From here on the mask belongs to room placement; another smoothing pass over this world would
  // overwrite it.
  rlg_init_room_mask(world_main, true);
  world_rlg->num_rooms = 0;
  add_all_zone_0_rooms(world_main);
  add_all_dungeon_rooms(0);
  add_all_story_rooms(0);
  // Runs after the rooms, so that up to then plain ground in the dungeon zones can still be told
  // by the value 1.
  main_world_zone_dirt();
  rlg_add_dungeon_ore_patches(true, 0, 0);
  add_cobblestone_near_surface();
  rlg_add_dungeon_veins(0, 0);
  for (int zone = 0; zone < num_zones; zone++)
    for (int i = 0; i < 32; i++) rlg_add_zone_blob(zone, zone_blob_tile[zone]);
  rlg_add_clouds(world_main);
  rlg_fill_bottom_rows(world_main, 0);
  rlg_create_secret_world(0);
  add_badlands_z3_rooms(0);
  fill_room_layouts(0, nullptr);
  fill_rlg_results(out, -1);
}

// ---- rlg_recreate ----

// clang-format off
static const int32_t map_dirts[12]      = {26, 28, 30, 31, 58, 117, 123, 128, 142, 127, 132, 140};
// Paired by index with map_room_backs: one draw picks an entry from both, so the two tables must
// keep the same length and order.
static const int32_t map_fills[8]       = {36, 38, 40, 57, 59, 136, 137, 138};
static const int32_t map_room_backs[8]  = {37, 41, 41, 53, 43, 35, 133, 139};
static const int32_t map_boss_classes[4] = {15, 21, 28, 39};
// clang-format on

// The map's tiles and boss, each choice one draw, into the request.
static void choose_map_tiles(rlg_input *in, int d) {
  // The number of draws depends on the difficulty: five for 4, four for 7 and two for the other
  // maps. The 0 set here for difficulty 4 is replaced by the last draw of the function.
  if (d == 4 || d == 7) {
    in->map_fore_dirt = map_dirts[KVT_RAND() % 12];
    in->map_back_dirt = map_dirts[KVT_RAND() % 12];
    in->map_boss_class = d == 7 ? 76 : 0;
  } else if (d == 5 || d == 6) {
    in->map_fore_dirt = 28, in->map_back_dirt = 140, in->map_boss_class = 73;
  } else if (d == 8 || d == 9) {
    in->map_fore_dirt = 148, in->map_back_dirt = 149, in->map_boss_class = 77;
  } else {
    in->map_fore_dirt = 148, in->map_back_dirt = 149, in->map_boss_class = 78;
  }
  in->map_blob_tile = zone_blob_tile[KVT_RAND() % 6];
  int k = KVT_RAND() % 8;
  in->map_fill = map_fills[k];
  in->map_room_back = map_room_backs[k];
  if (d == 4) in->map_boss_class = map_boss_classes[KVT_RAND() % 4];
}

static void recreate_dungeon_tiles(rlg_input *in, int d) {
  rlg_world_data &w = rlg_world(world_main);
  bool map = rlg_is_map_difficulty(d);
  if (map) choose_map_tiles(in, d);
  for (int z = 0; z < num_zones && !map; z++)
    if (!KVT_ASSERT_TEXT(zone_dirt[z] != rlg_tile_empty, "zone_dirt != rlg_tile_empty")) return;
  // On maps only rows 320..639 get tile numbers.
  int end = map ? 640 : irlg_height;
  for (int y = zone_height; y < end; y++)
    for (int x = 0; x < irlg_width; x++) {
      // Each layer keeps its own solid cells: fore as 1, back as the dirt of the row.
      w.fore[y][x] = w.fore[y][x] != 0 ? 1 : 0;
      w.back[y][x] = w.back[y][x] != 0 ? (map ? in->map_back_dirt : row_zone_dirt(y)) : 0;
      w.farback[y][x] = tile_dungeon_farback;
    }
}

void rlg_recreate(rlg_input *in) {
  if (!KVT_ASSERT(world_rlg)) return;
  if (!KVT_ASSERT_TEXT(in, "in_data")) return;
  int d = in->difficulty;
  bool map = rlg_is_map_difficulty(d);
  rlg_world_data &w = rlg_world(world_main);
  init_secret_areas(d);
  // Covers exactly rows 0..319, the size of the request's array; the rows below are filled with
  // fresh noise next.
  memcpy(w.fore, in->fore, sizeof(in->fore));
  for (int y = zone_height; y < irlg_height; y++)
    for (int x = 0; x < irlg_width; x++) w.fore[y][x] = KVT_RAND() % 100 <= 48 ? 1 : 0;
  // Starting at row 320 keeps the town as the caller sent it, while its last row still shapes the
  // caves right below.
  for (int pass = 0; pass < 4; pass++) rlg_smooth_layer(world_main, false, 0);
  rlg_build_background(world_main);
  recreate_dungeon_tiles(in, d);
  rlg_init_room_mask(world_main, true);
  world_rlg->num_rooms = 0;
  add_all_dungeon_rooms(d);
  add_all_story_rooms(d);
  if (map) {
    // A map has a single dirt for its one dungeon zone, so it is written here rather than by zone.
    // As in a new world, this waits until the rooms are placed.
    for (int y = zone_height; y < 640; y++)
      for (int x = 0; x < irlg_width; x++)
        if (w.fore[y][x] == 1) w.fore[y][x] = in->map_fore_dirt;
  } else {
    for (int zone = 1; zone < num_zones; zone++) change_dirt_layer(zone, d);
  }
  rlg_add_dungeon_ore_patches(false, d, in->map_fore_dirt);
  rlg_add_dungeon_veins(d, in->map_fore_dirt);
  for (int zone = 1; zone < num_zones && !map; zone++)
    for (int i = 0; i < 32; i++) rlg_add_zone_blob(zone, zone_blob_tile[zone]);
  rlg_fill_bottom_rows(world_main, d);
  rlg_create_secret_world(d);
  add_badlands_z3_rooms(d);
  fill_room_layouts(d, in);
  // Outside map difficulties choose_map_tiles is not run, so the boss class goes out just as the
  // caller set it in the request.
  fill_rlg_results(&rlg_data, in->map_boss_class);
}

// ---- result ----

void fill_rlg_results(rlg_output *out, int map_boss_class) {
  if (!KVT_ASSERT_TEXT(out, "rlg_data")) return;
  if (!KVT_ASSERT(world_rlg)) return;
  for (int world = 0; world < num_worlds; world++) {
    rlg_world_data &w = rlg_world(world);
    // Hands out addresses rather than copies, so the result changes with the record and is usable
    // only until the next clear or release.
    out->worlds[world] = {&w.fore[0][0], &w.back[0][0], &w.farback[0][0], &w.prop[0][0], w.start_x, w.start_y};
  }
  out->corruption_column = world_rlg->corruption_column;
  int n = world_rlg->num_rooms;
  // After a failed check the count is forced into 0..max_rooms, so the loop stays inside both room
  // arrays.
  if (!KVT_ASSERT(n >= 0 && n <= max_rooms)) n = n < 0 ? 0 : max_rooms;
  for (int i = 0; i < n; i++) {
    const room_definition &r = world_rlg->rooms[i];
    // The second corner is exclusive, and columns are not wrapped: x = 500 with width 20 gives 500
    // and 520.
    world_rlg->room_boxes[i] = {{r.x, r.y}, {r.x + r.width, r.y + r.height}};
    // An unconnected dirt room gets the id -1 but keeps its slot, so index i still matches the
    // same room in room_boxes.
    out->rooms[i] = {r.room_type == room_type_unconnected_dirt ? -1 : i, r.zone, r.flags, r.blueprint, r.world};
  }
  out->num_rooms = n;
  out->room_boxes = world_rlg->room_boxes;
  out->map_boss_class = map_boss_class;
}
