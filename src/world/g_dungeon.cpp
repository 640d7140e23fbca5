// The world grid: tile initialisation, derived per-tile data and the box and point tests.
#include "world/g_dungeon.h"

#include <climits>
#include <cmath>

#include "core/ec_assert.h"
#include "core/ec_memory.h"
#include "core/kvt_image.h"
#include "items/item_defs.h"
#include "units/g_game_globals.h"
#include "world/world_defs.h"
#include "world/world_local.h"

// Holds the tile grid's shared state and the routines that fill and query it.
// dungeon_init_location writes one tile's ids, flags and hit points; the occlusion and dirt passes
// then read neighbouring tiles, so they belong after those neighbours are written. The box and
// point tests only read the stored flags and ids and change nothing. Columns are brought into
// range by masking with irlg_width - 1, while rows are checked, and each routine decides what a
// row outside the world means.
KVT_STATE world_data *world_list;
KVT_STATE int32_t tile_alt_seeds[max_tile_alt_seeds];
KVT_STATE int32_t tile_alt_seed_next;
KVT_STATE int32_t world_deepest_ground[num_worlds];
KVT_STATE float world_average_depth[num_worlds];
KVT_STATE view_tile_box_data view_tile_boxes[max_view_clients];
KVT_STATE view_column_data view_columns[max_view_clients][irlg_width];
KVT_STATE int32_t num_active_dungeon_locations;

const int32_t zone_default_dirt[num_zones] = {1, 26, 28, 30, 31, 58};

// The three worlds must stay addressable by the tracked allocator's int size.
static_assert(sizeof(world_data) * num_worlds < (size_t)INT_MAX);

bool world_allocate_memory() {
  // Refuses a second allocation, which would overwrite the only pointer to the first worlds and
  // every tile link inside them.
  if (!KVT_ASSERT(world_list == NULL)) return false;
  // Zero-filled: pages the game never touches (sky, unused badlands rows) stay unbacked.
  world_list = (world_data *)KUV_MALLOC((int)(sizeof(world_data) * num_worlds), "world_list");
  return KVT_ASSERT(world_list != NULL);
}

// ---- helpers ------------------------------------------------------------------------------------

// Left out of the crash trace's function log (called for every tile and light of a step).
__attribute__((no_instrument_function)) int32_t dungeon_floor(float v) {
  // Positions far outside the world only ever need to compare as "outside": clamp before the
  // conversion so it stays defined.
  float f = floorf(v);
  // Comparisons with NaN are false, so the negated test catches it here. Flooring before the cast
  // matters for negatives: -0.25 becomes -1, where the cast alone would give 0.
  if (!(f > -1048576.0f)) return -1048576;  // also NaN
  if (f > 1048576.0f) return 1048576;
  return (int32_t)f;
}

// This, dungeon_tile and dungeon_get_unit_list stay out of the crash trace's function log too (a
// failed check reports its function by name).
__attribute__((no_instrument_function)) bool dungeon_world_ok(uint32_t world_id) {
  if (!KVT_ASSERT(world_id < num_worlds)) return false;
  return KVT_ASSERT(world_list != NULL);
}

// Left out of the crash trace's function log: the per-tile loops of the step call it most of all.
__attribute__((no_instrument_function)) dungeon_location *dungeon_tile(uint32_t world_id, int32_t x, int32_t y) {
  if (world_id >= (uint32_t)num_worlds || !world_list || y < 0 || y >= irlg_height) return nullptr;
  // The mask wraps negatives too: column -1 becomes 511 and 512 becomes 0. It works only while
  // irlg_width is a power of two.
  return &world_list[world_id].dungeon[y][x & (irlg_width - 1)];
}

__attribute__((no_instrument_function)) unit *dungeon_get_unit_list(uint32_t world_id, int32_t x, int32_t y) {
  // Reports a bad world, which dungeon_tile would pass over silently; a row outside the world
  // still gives a quiet null.
  if (!dungeon_world_ok(world_id)) return nullptr;
  dungeon_location *loc = dungeon_tile(world_id, x, y);
  return loc ? loc->unit_list : nullptr;
}

// Both bounds are exclusive of non-solid ids: 0 is empty, and ids from num_rlg_tiles up never
// collide.
bool tile_is_solid_id(int32_t id) { return id > 0 && id < num_rlg_tiles; }

// The tile row of an id, or null (no report) when the id lies outside the table loaded.
static const tile_definition_data *tile_row_quiet(int32_t id) {
  if (id < 0 || id >= num_tile_definitions || !tile_definitions) return nullptr;
  return &tile_definitions[id];
}

// ---- tile initialisation ------------------------------------------------------------------------

bool tile_is_grass(int32_t tile_id) {
  switch (tile_id) {
    case 2:
    case 68:
    case 69:
    case 70:
    case 71:
    case 73:
      return true;
    default:
      return false;
  }
}

void tile_set_hps(uint32_t world_id, int32_t x, int32_t y, int32_t layer) {
  if (!dungeon_world_ok(world_id)) return;
  // No wrapping here, unlike dungeon_tile: the caller must pass a column already within 0..511.
  if (!KVT_ASSERT_TEXT(x >= 0, "dx >= 0")) return;
  if (!KVT_ASSERT_TEXT(x < irlg_width, "dx < irlg_width")) return;
  if (!KVT_ASSERT_TEXT(y >= 0, "dy >= 0")) return;
  if (!KVT_ASSERT_TEXT(y < irlg_height, "dy < irlg_height")) return;
  if (!KVT_ASSERT(layer >= 0 && layer < num_tile_layers)) return;
  dungeon_location &loc = world_list[world_id].dungeon[y][x];
  int32_t id = loc.tile[layer];
  int32_t hp = 0;
  // Spawn codes are not looked up in the tile table; they keep 0 hit points.
  if (id < first_spawn_code) {
    const tile_definition_data *row = tile_definition_get(id);
    hp = row ? row->hp : 0;
    // The lower bound keeps a tile of 1 hit point from being halved to 0; 5 becomes 2 by integer
    // division.
    if (hp >= 2 && game_style == 1) hp /= 2;
  }
  loc.max_hp[layer] = loc.hp[layer] = hp;
  // Flesh in any of the three layers marks the tile. The bit is only set here, never cleared;
  // dungeon_init_location clears it by rewriting the flag word first.
  if (id == tile_flesh || id == tile_flesh_deep) loc.flags |= dbits_flesh_tile;
}

void place_flesh_prop(uint32_t world_id, int32_t x, int32_t y) {
  if (!dungeon_world_ok(world_id)) return;
  // A quiet return, because dungeon_init_location passes y - 1, which is -1 for a tile in the top
  // row.
  if (y < 0) return;
  if (!KVT_ASSERT_TEXT(x >= 0 && y < irlg_height, "( dx >= 0 ) && ( dx < irlg_width )")) return;
  world_list[world_id].dungeon[y][x & (irlg_width - 1)].flags |= dbits_flesh_prop;
}

static bool location_args_ok(uint32_t world_id, int32_t x, int32_t y) {
  if (!dungeon_world_ok(world_id)) return false;
  if (!KVT_ASSERT_TEXT(x >= 0 && x < irlg_width, "( dx >= 0 ) && ( dx < irlg_width )")) return false;
  return KVT_ASSERT_TEXT(y >= 0 && y < irlg_height, "( dy >= 0 ) && ( dy < irlg_height )");
}

void dungeon_init_location(uint32_t world_id, int32_t x, int32_t y, int32_t fore, int32_t back, int32_t farback,
                           bool keep_neighbours) {
  if (!location_args_ok(world_id, x, y)) return;
  dungeon_location &loc = world_list[world_id].dungeon[y][x];
  // Assigns the whole word, so prop bits raised earlier by the tile below are lost. A pass over
  // many tiles must therefore write upper rows before lower ones. It also has to precede
  // tile_set_hps, which adds the flesh bit.
  loc.flags = tile_is_solid_id(fore) ? dbits_collide : 0;
  loc.tile[0] = fore;
  loc.tile[1] = back;
  loc.tile[2] = farback;
  loc.prop = 0;
  loc.dirt_overlay = 0;
  loc.dirt_overlay_color = 0;
  // The seeds are dealt out in a ring: after index 799 comes 0, so tiles initialised 800 calls
  // apart share a value.
  loc.alternate_seed = tile_alt_seeds[tile_alt_seed_next];
  if (++tile_alt_seed_next >= max_tile_alt_seeds) tile_alt_seed_next = 0;
  loc.light = 0xFFFFFFFFu;
  // Reads the ids back from loc.tile, so it must follow their assignment.
  for (int32_t layer = 0; layer < num_tile_layers; layer++) tile_set_hps(world_id, x, y, layer);
  loc.room_id = invalid_id;
  loc.box[0] = (float)x;
  loc.box[1] = (float)y;
  loc.box[2] = (float)(x + 1);
  loc.box[3] = (float)(y + 1);
  // Column 3, row 5 packs to 0x00030005; the largest row, 1951, fits the low 16 bits.
  loc.location = (uint32_t)x << 16 | (uint32_t)y;
  loc.liquid_level = 0;
  loc.timed_tile = 0;
  // The links are dropped, not unlinked. A tile still on the timed list would cut off the entries
  // behind it, and units still listed here could no longer be found by position.
  loc.timed_next = nullptr;
  loc.unit_list = nullptr;
  // From here on the tile above is modified, which a caller replacing a single tile can prevent.
  if (keep_neighbours) return;
  if (tile_is_grass(fore) && y - 1 >= 0) world_list[world_id].dungeon[y - 1][x].flags |= dbits_grass_prop;
  if (fore == tile_flesh) place_flesh_prop(world_id, x, y - 1);
}

// ---- derived per-tile data ----------------------------------------------------------------------

// A neighbour offset and the bits it contributes.
struct neighbour_bits {
  // The two tables below give the bits different meanings: corners for occlusion (1 top left, 2
  // top right, 4 bottom left, 8 bottom right), sides for dirt.
  int8_t dx, dy;
  uint8_t bits;
};
// Occlusion: the corners each neighbour touches, in the order they are examined.
constexpr neighbour_bits occlusion_neighbours[8] = {{-1, -1, 1},    {1, -1, 2},     {-1, 1, 4},    {1, 1, 8},
                                                    {0, -1, 1 | 2}, {-1, 0, 1 | 4}, {1, 0, 2 | 8}, {0, 1, 4 | 8}};
// Dirt overlay: right, below, left, above; the first dirt neighbour gives the colour.
constexpr neighbour_bits dirt_neighbours[4] = {{1, 0, 1}, {0, 1, 2}, {-1, 0, 4}, {0, -1, 8}};

void calculate_surround_flags(uint32_t world_id, int32_t x, int32_t y, int32_t layer) {
  if (!dungeon_world_ok(world_id)) return;
  if (!KVT_ASSERT(layer >= 0 && layer < num_tile_layers)) return;
  dungeon_location *loc = dungeon_tile(world_id, x, y);
  if (!loc) return;
  // Layers 1 and 2 share the low nibble, so computing one overwrites the other's result.
  const int shift = layer == 0 ? 4 : 0;
  // Cleared before the solid test, so a tile that has become solid loses its old corners.
  loc->flags &= ~(0xFu << shift);
  if (tile_is_solid_id(loc->tile[layer])) return;
  uint32_t m = 0;
  for (const neighbour_bits &n : occlusion_neighbours) {
    const dungeon_location *other = dungeon_tile(world_id, x + n.dx, y + n.dy);
    // Rows outside the world contribute nothing. A single solid tile directly above gives 1 | 2 =
    // 3, stored as 0x30 for the foreground.
    if (other && tile_is_solid_id(other->tile[layer])) m |= n.bits;
  }
  loc->flags |= m << shift;
}

void dungeon_calc_surrounding_ao(uint32_t world_id, int32_t x, int32_t y, int32_t layer) {
  // Farback would overwrite the background's nibble in all nine tiles.
  if (layer == tile_layer_farback) return;
  // A changed tile affects the corners of its eight neighbours as well as its own. Rows outside
  // the world are dropped inside calculate_surround_flags.
  for (int32_t dy = -1; dy <= 1; dy++)
    for (int32_t dx = -1; dx <= 1; dx++) calculate_surround_flags(world_id, x + dx, y + dy, layer);
}

void dungeon_calc_dirt_overlay(uint32_t world_id, int32_t x, int32_t y) {
  if (!dungeon_world_ok(world_id)) return;
  if (!KVT_ASSERT_TEXT(y >= 0 && y < irlg_height, "( dy >= 0 ) && ( dy < irlg_height )")) return;
  dungeon_location &loc = world_list[world_id].dungeon[y][x & (irlg_width - 1)];
  // Reset first, so each early return below leaves the tile without an overlay.
  loc.dirt_overlay = 0;
  loc.dirt_overlay_color = 0;
  const tile_definition_data *own = tile_row_quiet(loc.tile[0]);
  if (loc.tile[0] >= first_spawn_code || !own || !own->dirt_overlay) return;
  int32_t mask = 0;
  uint32_t color = 0;
  for (const neighbour_bits &n : dirt_neighbours) {
    const dungeon_location *other = dungeon_tile(world_id, x + n.dx, y + n.dy);
    if (!other) continue;
    const tile_definition_data *row = tile_row_quiet(other->tile[0]);
    if (!row || !row->is_dirt) continue;
    // An empty mask identifies the first dirt neighbour; later ones add their bit but keep its
    // colour.
    if (mask == 0) color = row->dirt_color;
    mask |= n.bits;
  }
  if (mask == 0) return;
  // Dirt to the right and below gives mask 1 | 2 = 3 and overlay 15.
  loc.dirt_overlay = 12 + mask;
  loc.dirt_overlay_color = color;
}

void dungeon_calc_surrounding_dirt(uint32_t world_id, int32_t x, int32_t y) {
  for (int32_t dy = -1; dy <= 1; dy++) {
    // Skipped here because dungeon_calc_dirt_overlay asserts on such rows; columns need no check
    // since they wrap.
    if (y + dy < 0 || y + dy >= irlg_height) continue;
    for (int32_t dx = -1; dx <= 1; dx++) dungeon_calc_dirt_overlay(world_id, x + dx, y + dy);
  }
}

bool dungeon_layered_tile_is_empty(uint32_t world_id, int32_t x, int32_t y, int32_t layer) {
  // Invalid arguments count as empty, so a true result does not prove that the tile exists.
  if (!dungeon_world_ok(world_id)) return true;
  if (layer < 0 || layer >= num_tile_layers) return true;
  const dungeon_location *loc = dungeon_tile(world_id, x, y);
  if (!loc) return true;
  return loc->tile[layer] == rlg_tile_empty || loc->tile[layer] >= first_spawn_code;
}

void dungeon_set_room_id(uint32_t world_id, ibox bounds, uint32_t room_id) {
  if (!dungeon_world_ok(world_id)) return;
  // Columns wrap: a room across the seam starts left of column 0 (the generator gives it a
  // negative left edge) and still marks its tiles on both sides. A span wider than the world
  // revisits the same columns, so it is cut to one turn.
  const int64_t x0 = bounds.ul.x;
  int64_t x1 = bounds.lr.x;
  // With edges -3 and 5 the loop marks columns 509..511 and 0..4. The 64-bit values keep the
  // subtraction from overflowing.
  if (x1 - x0 > irlg_width) x1 = x0 + irlg_width;
  // Rows are compared unsigned: a negative top with a non-negative bottom turns into a huge start,
  // and nothing is marked.
  for (uint32_t j = (uint32_t)bounds.ul.y; j < (uint32_t)bounds.lr.y; j++) {
    if (!KVT_ASSERT_TEXT(j < (uint32_t)irlg_height, "j < irlg_height")) return;
    for (int64_t i = x0; i < x1; i++) world_list[world_id].dungeon[j][(uint32_t)i & (irlg_width - 1)].room_id = room_id;
  }
}

int32_t dungeon_get_column_ground(uint32_t world_id, int32_t x, int32_t layer) {
  if (!dungeon_world_ok(world_id)) return 0;
  if (!KVT_ASSERT(layer >= 0 && layer < num_tile_layers)) return 0;
  // Spawn codes also end the scan, as any non-zero id does. A first filled tile in row 300 gives
  // 299. Real results are at least 1, so 0 only comes from bad arguments.
  for (int32_t y = 2; y < irlg_height; y++)
    if (world_list[world_id].dungeon[y][x & (irlg_width - 1)].tile[layer] != rlg_tile_empty) return y - 1;
  return irlg_height - 1;  // a column without any tile: its last row
}

void calculate_average_depth(uint32_t world_id) {
  if (!dungeon_world_ok(world_id)) return;
  int32_t deepest = 0, sum = 0;
  for (int32_t x = 0; x < irlg_width; x++) {
    int32_t ground = dungeon_get_column_ground(world_id, x, tile_layer_fore);
    // Row numbers grow downwards, so the largest ground row is the deepest.
    if (ground > deepest) deepest = ground;
    sum += ground;
  }
  world_deepest_ground[world_id] = deepest;
  // The factor is 1/512, one over the column count: a sum of 153600 gives 300. It must change
  // together with irlg_width.
  world_average_depth[world_id] = (float)sum * 0.001953125f;
}

float dungeon_get_average_depth(uint32_t world_id) {
  // Needs no world memory, only the stored result, which stays as it was until
  // calculate_average_depth runs again.
  if (!KVT_ASSERT(world_id < num_worlds)) return 128.0f;
  return world_average_depth[world_id];
}

// ---- box and point tests ------------------------------------------------------------------------

uint32_t dungeon_test_box_area(uint32_t world_id, const vector2d *position, float width, float height, uint32_t mask) {
  if (!dungeon_world_ok(world_id)) return boxcollide_hit_none;
  if (!KVT_ASSERT(position)) return boxcollide_hit_none;
  const int32_t centre = dungeon_floor(position->x);
  // Both edges are inclusive: x 10.5 with width 1 covers columns 10 and 11, although the box only
  // touches the edge of column 11.
  const int32_t left = dungeon_floor(position->x - width / 2), right = dungeon_floor(position->x + width / 2);
  const int32_t top = dungeon_floor(position->y - height), bottom = dungeon_floor(position->y);
  for (int32_t y = top; y <= bottom; y++) {
    // Rows run from the top, so a box reaching above the world reports this before any tile is
    // tested, while the bottom is reported only when the rows inside were clear.
    if (y < 0) return boxcollide_hit_top;
    if (y >= irlg_height) return boxcollide_hit_bottom;
    const dungeon_location *row = world_list[world_id].dungeon[y];
    // x stays unwrapped and only the index is masked, so a box across the seam still compares
    // correctly with its centre: column -1 lies left of column 0.
    for (int32_t x = left; x <= right; x++)
      if (row[x & (irlg_width - 1)].flags & mask) return x < centre ? boxcollide_hit_left : boxcollide_hit_right;
  }
  return boxcollide_hit_none;
}

bool dungeon_test_layered_box_area(uint32_t world_id, const vector2d *position, float width, float height,
                                   int32_t layer) {
  if (!dungeon_world_ok(world_id)) return false;
  if (!KVT_ASSERT(position)) return false;
  if (!KVT_ASSERT(layer >= 0 && layer < num_tile_layers)) return false;
  const int32_t left = dungeon_floor(position->x - width / 2), right = dungeon_floor(position->x + width / 2);
  const int32_t top = dungeon_floor(position->y - height), bottom = dungeon_floor(position->y);
  for (int32_t y = top; y <= bottom; y++) {
    if (y < 0 || y >= irlg_height) return false;
    const dungeon_location *row = world_list[world_id].dungeon[y];
    // Only id 0 fails, so a spawn code counts as filled here, although
    // dungeon_layered_tile_is_empty calls it empty.
    for (int32_t x = left; x <= right; x++)
      if (row[x & (irlg_width - 1)].tile[layer] == rlg_tile_empty) return false;
  }
  return true;
}

bool dungeon_quick_test_collision(uint32_t world_id, const vector2d *position) {
  if (!dungeon_world_ok(world_id)) return false;
  if (!KVT_ASSERT(position)) return false;
  const dungeon_location *loc = dungeon_tile(world_id, dungeon_floor(position->x), dungeon_floor(position->y));
  if (!loc) return false;  // above or below the world counts as solid
  // Only the solid bit counts; a platform tile without it is reported as free.
  return (loc->flags & dbits_collide) == 0;
}

bool dungeon_square_is_open(uint32_t world_id, float r, const vector2d *centre) {
  if (!dungeon_world_ok(world_id)) return false;
  if (!KVT_ASSERT(centre)) return false;
  const int32_t left = dungeon_floor(centre->x - r), right = dungeon_floor(centre->x + r);
  // The centre is the middle of the square in both directions, not the bottom centre used by the
  // box tests. Centre (10.5, 20.5) with r 1 covers columns 9..11 and rows 19..21.
  const int32_t top = dungeon_floor(centre->y - r), bottom = dungeon_floor(centre->y + r);
  for (int32_t y = top; y <= bottom; y++) {
    if (y < 0 || y >= irlg_height) return false;
    const dungeon_location *row = world_list[world_id].dungeon[y];
    for (int32_t x = left; x <= right; x++)
      if (row[x & (irlg_width - 1)].flags & dbits_collide) return false;
  }
  return true;
}

ibox dungeon_get_client_view_index(uint32_t client_id) {
  if (!KVT_ASSERT_TEXT(client_id < max_view_clients, "client_id < max_clients")) return ibox{};
  // The columns in the box are unwrapped and may lie outside 0..511, so mask them before indexing
  // the grid.
  return view_tile_boxes[client_id].box;
}
