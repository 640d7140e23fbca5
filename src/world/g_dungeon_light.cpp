// Lighting of the tiles around each client's view, and the unit draw order of a view.
#include "world/g_dungeon_light.h"

#include <cmath>
#include <cstring>

#include "core/ec_assert.h"
#include "core/ec_config.h"
#include "core/ec_controller.h"
#include "core/kvt_image.h"
#include "environment/g_environment.h"
#include "environment/g_objects.h"
#include "monsters/g_monsters_draw.h"
#include "native/native_keys.h"
#include "player/g_player.h"
#include "player/g_player_forms.h"
#include "units/g_client.h"
#include "units/g_collision.h"
#include "units/g_game_globals.h"
#include "units/g_units.h"
#include "world/g_dungeon.h"
#include "world/world_defs.h"
#include "world/world_light_local.h"
#include "world/world_local.h"

// Scratch grid shared by all fast lights, indexed [row][column] from the upper left tile of the
// light's box: 1 means lit, 0 means blocked or outside the disk. Each dungeon_apply_fast_light
// call refills the cells of its own box before reading them, so two lights must not be worked out
// at the same time.
KVT_STATE uint32_t fast_light_grid[fast_light_grid_size][fast_light_grid_size];

namespace {

// A tile's light word holds the level in its low byte and a 24-bit colour in the upper three
// bytes.
constexpr uint32_t level_mask = 0xFFu;
constexpr uint32_t sky_colour_bits = 0xFFFFFF00u;
// Tiles at this level or darker are the ones night vision brightens; level 32 is already left
// alone.
constexpr int32_t nightvision_dark_max = 31;
constexpr int32_t nightvision_rows_below = 8;
constexpr int32_t nightvision_columns = 2;
constexpr int32_t draw_rows_below = 6;
constexpr int32_t draw_columns_left = 4;
constexpr int32_t draw_columns_right = 3;
// Lowest row from which a look tall_object_rows further down still lands on a row of the world.
constexpr int32_t last_tall_object_row = irlg_height - 1 - tall_object_rows;  // 1939
constexpr uint32_t player_light_through_walls = 0x4u;                         // attribute2_flags

// The small helpers of the per-tile loops stay out of the crash trace's function log.
__attribute__((no_instrument_function)) inline dungeon_location &at(uint32_t world_id, int32_t x, int32_t y) {
  // Columns wrap around the world: with a power-of-two width the mask turns -1 into the last
  // column, so callers may run past either side. Rows do not wrap and must be checked or clamped
  // first.
  return world_list[world_id].dungeon[y][x & (irlg_width - 1)];
}
__attribute__((no_instrument_function)) inline bool row_in_world(int32_t y) { return y >= 0 && y < irlg_height; }
__attribute__((no_instrument_function)) inline int32_t max_i(int32_t a, int32_t b) { return a > b ? a : b; }
__attribute__((no_instrument_function)) inline int32_t min_i(int32_t a, int32_t b) { return a < b ? a : b; }

// Whether the world id is valid (asserted) and the world memory exists (left out of the crash
// trace's function log: a failed check reports its function by name).
__attribute__((no_instrument_function)) bool light_world_ok(uint32_t world_id) {
  if (!KVT_ASSERT_TEXT(world_id < num_worlds, "world_id < num_worlds")) return false;
  return KVT_ASSERT(world_list != NULL);
}

// Writes a light when it is brighter than the tile's level byte.
__attribute__((no_instrument_function)) inline void raise_light(dungeon_location &loc, int32_t level,
                                                                uint32_t colour_bits) {
  // The brighter light wins and brings its colour along; colours are not mixed, and on a tie the
  // earlier light stays.
  if ((int32_t)(loc.light & level_mask) < level) loc.light = colour_bits | (uint32_t)level;
}

// Sunlight of the columns x_first..x_last: rows 0 and 1 get the sky light, then it runs down to
// the view's bottom + 9, each row written before its own dimming takes effect. Each column is
// its own computation (it reads only its own tiles' flags and ids); the rows are walked in the
// outer loop for a few dozen columns at a time, so that the tiles are visited in memory order.
void sunlit_columns(uint32_t world_id, int32_t x_first, int32_t x_last, int32_t b, int32_t last_row,
                    int32_t first_dim_row) {
  constexpr int32_t columns_at_once = 64;
  const int32_t end_row = min_i(last_row, irlg_height - 1);
  for (int32_t x0 = x_first; x0 <= x_last; x0 += columns_at_once) {
    // The last block may be narrower: 100 columns run as 64 and then 36.
    const int32_t n = min_i(columns_at_once, x_last - x0 + 1);
    int32_t v[columns_at_once];
    for (int32_t i = 0; i < n; i++) {
      at(world_id, x0 + i, 0).light = sky_colour_bits | (uint32_t)b;
      at(world_id, x0 + i, 1).light = sky_colour_bits | (uint32_t)b;
      v[i] = b;
    }
    for (int32_t y = 2; y <= end_row; y++)
      for (int32_t i = 0; i < n; i++) {
        dungeon_location &loc = at(world_id, x0 + i, y);
        // Written before the dimming below, so a blocking tile still shows the light that reaches
        // it and only the rows under it get darker.
        loc.light = sky_colour_bits | (uint32_t)v[i];
        // A column stays undimmed above first_dim_row and on tiles flagged as building; once it
        // has reached 0 there is nothing left to take away.
        if (y < first_dim_row || v[i] <= 0 || (loc.flags & dbits_building) != 0) continue;
        // The steps are fractions of the sky light b, not of what is left, so the fall is linear.
        // With b = 200 a blocking foreground tile takes 50 (200, 150, 100, ...) and a blocking
        // background tile takes 25. The background counts only when the foreground lets light
        // pass.
        if (world_tile_blocks_ambient(loc.tile[tile_layer_fore]))
          v[i] = max_i(0, v[i] - (b >> 2));
        else if (world_tile_blocks_ambient(loc.tile[tile_layer_back]))
          v[i] = max_i(0, v[i] - (b >> 3));
      }
  }
}

// No light on rows first_row..end_row-1 of the columns x_first..x_last (row by row).
void dark_columns(uint32_t world_id, int32_t x_first, int32_t x_last, int32_t first_row, int32_t end_row) {
  for (int32_t y = max_i(first_row, 0); y < min_i(end_row, irlg_height); y++)
    for (int32_t x = x_first; x <= x_last; x++) at(world_id, x, y).light = 0;
}

// The light centre of a unit: its bottom centre lifted by half its height or by its radius.
vector2d unit_light_centre(const unit *u) {
  // Rows grow downwards, so the lift is subtracted: a rectangle 3 high standing at y = 100 shines
  // from 98.5.
  const float lift = u->collision_shape == unit_collision_shape_rectangle ? u->height * 0.5f : u->radius;
  return vector2d{u->position.x, u->position.y - lift};
}

// The precise light of a player: every disk tile whose segment from the centre is clear, in white.
void precise_player_light(uint32_t world_id, const vector2d &c, float r, float intensity) {
  for (int32_t row = dungeon_floor(c.y - r); row <= dungeon_floor(c.y + r); row++) {
    if (!row_in_world(row)) continue;
    for (int32_t col = dungeon_floor(c.x - r); col <= dungeon_floor(c.x + r); col++) {
      // The disk test comes first, so no segment is traced for tiles that would get no light.
      const int32_t level = dungeon_disk_light_level(col, row, &c, r, intensity);
      if (level <= 0) continue;
      const vector2d end{(float)col + 0.5f, (float)row + 0.5f};
      collision_result cr{};
      dungeon_light_line_collide(world_id, &c, &end, &cr);
      // The column is wrapped here because place_light_ball asserts it lies inside the world,
      // while the segment above needs the unwrapped position. The ball also gives half the level
      // to the eight tiles around, which lights tiles whose own segment is blocked.
      if (cr.result == 0) place_light_ball(world_id, col & (irlg_width - 1), row, level, light_white);
    }
  }
}

// The sign of the radius selects the method: 0 gives no light, and a negative radius shines
// through walls with its absolute value. That test comes before the player cases, so it holds for
// players too. Positive player lights go through walls with the attribute flag, use the fast
// method at low lighting quality, and are traced tile by tile otherwise.
void unit_light(uint32_t world_id, const unit *u) {
  const float r = u->light_radius;
  if (r == 0.0f) return;
  const vector2d c = unit_light_centre(u);
  if (r < 0.0f) {
    dungeon_apply_fast_no_block_light(world_id, &c, -r, u->light_intensity, u->light_color);
  } else if (u->unit_type != unit_type_player) {
    dungeon_apply_fast_light(world_id, &c, r, u->light_intensity, u->light_color);
  } else if (u->stats.attribute2_flags & player_light_through_walls) {
    dungeon_apply_fast_no_block_light(world_id, &c, r, u->light_intensity, 0xFFFFFFFFu);
  } else if (config.quality_lighting < 1) {
    dungeon_apply_fast_light(world_id, &c, r, u->light_intensity, u->light_color);
  } else {
    precise_player_light(world_id, c, r, u->light_intensity);
  }
}

// Only foreground tiles inside the view shine, without the margin that unit_lights adds; each
// reaches one tile around itself.
void tile_lights(uint32_t world_id, const ibox &v) {
  for (int32_t y = v.ul.y; y <= v.lr.y; y++) {
    if (!row_in_world(y)) continue;
    for (int32_t x = v.ul.x; x <= v.lr.x; x++) {
      const int32_t level = world_tile_light(at(world_id, x, y).tile[tile_layer_fore]);
      if (level != 0) place_light_ball(world_id, x & (irlg_width - 1), y, level, light_white);
    }
  }
}

// Searches a margin around the view as well, since a unit outside it can still throw light into
// it. Units are found through the lists hanging on the tiles.
void unit_lights(uint32_t world_id, const ibox &v) {
  for (int32_t y = max_i(v.ul.y - sunlight_margin, 0); y <= min_i(v.lr.y + sunlight_margin, irlg_height - 1); y++)
    for (int32_t x = v.ul.x - sunlight_margin; x <= v.lr.x + sunlight_margin; x++)
      for (const unit *u = at(world_id, x, y).unit_list; u; u = u->dungeon_next) unit_light(world_id, u);
}

// Disk pass of a fast light: cells of tiles in the disk 1, everything else 0.
void fill_disk_cells(const ibox &b, const vector2d *p, float r) {
  // Uses the same tile centres and the same strict comparison as dungeon_disk_light_level, so both
  // agree on which tiles belong to the disk. The caller must have checked that the box fits the
  // grid.
  const float r2 = r * r;
  for (int32_t i = 0; i <= b.lr.y - b.ul.y; i++) {
    const int32_t row = b.ul.y + i;
    for (int32_t j = 0; j <= b.lr.x - b.ul.x; j++) {
      const float dx = (float)(b.ul.x + j) + 0.5f - p->x, dy = (float)row + 0.5f - p->y;
      fast_light_grid[i][j] = row_in_world(row) && dx * dx + dy * dy < r2 ? 1u : 0u;
    }
  }
}

// Rows outside the world count as open; the row test must come first because the tile lookup does
// not check rows.
__attribute__((no_instrument_function)) inline bool tile_solid(uint32_t world_id, int32_t x, int32_t y) {
  return row_in_world(y) && (at(world_id, x, y).flags & dbits_collide) != 0;
}

bool keyboard_alt_down() {
  int count = 0;
  // The key count is compared before each lookup so that a short key array is not read past its
  // end.
  const uint8_t *keys = KVT_native_keyboard_state(&count);
  if (!keys) return false;
  return (count > KVT_SCANCODE_LALT && keys[KVT_SCANCODE_LALT]) ||
         (count > KVT_SCANCODE_RALT && keys[KVT_SCANCODE_RALT]);
}

}  // namespace

// Falls back to client 0 when there is no current client or its id is out of range, so callers can
// use the result directly as an index into view_tile_boxes.
uint32_t world_light_current_client() {
  if (!game_globals.client) return 0;
  if (!KVT_ASSERT_TEXT(game_globals.client->client_id < max_clients, "game_globals.client->client_id < max_clients"))
    return 0;
  return game_globals.client->client_id;
}

// The level falls with the squared distance from the light to the tile's centre and is rounded to
// the nearest whole number. With r = 4, intensity 200 and a tile centre 2 away: (16 - 4) * 200 /
// 16 = 150.
__attribute__((no_instrument_function)) int32_t dungeon_disk_light_level(int32_t col, int32_t row, const vector2d *p,
                                                                         float r, float intensity) {
  const float r2 = r * r;
  const float dx = (float)col + 0.5f - p->x, dy = (float)row + 0.5f - p->y;
  const float d2 = dx * dx + dy * dy;
  // Written as a negation so that NaN is rejected too; a zero radius also ends here, before the
  // division by r2.
  if (!(d2 < r2)) return 0;
  const float level = floorf((r2 - d2) * intensity / r2 + 0.5f);
  // Levels live in one byte of the light word; brighter lights stay at full.
  if (!(level > 0.0f)) return 0;
  // Capping before the conversion keeps a huge float from overflowing the integer.
  return level >= 255.0f ? 255 : (int32_t)level;
}

// Overwrites the light words instead of raising them, so it must run before tile and unit lights
// are added. The ambient light is taken from the zone that holds the view's middle row.
void dungeon_apply_sunlight(uint32_t client_id, uint32_t world_id, int32_t first_dim_row) {
  if (!KVT_ASSERT_TEXT(client_id < max_clients, "client_id < max_clients")) return;
  if (!light_world_ok(world_id)) return;
  const ibox v = view_tile_boxes[client_id].box;
  // The sky light fills one byte of the light word.
  const int32_t b =
      min_i(max_i(environment_get_ambient_light(world_id, (v.ul.y + (v.lr.y - v.ul.y) / 2) / zone_height), 0), 255);
  const int32_t x_first = v.ul.x - sunlight_margin, x_last = v.lr.x + sunlight_margin;
  // Without sky light, or with the whole margin box below the first zone, only the rows around the
  // view are blanked. Otherwise the columns are computed from row 0, because the light at the view
  // depends on everything above it. The end row is exclusive in the first call and inclusive in
  // the second, hence the - 1.
  if (b == 0 || v.ul.y - sunlight_margin >= zone_height)
    dark_columns(world_id, x_first, x_last, v.ul.y - sunlight_margin, v.lr.y + sunlight_margin);
  else
    sunlit_columns(world_id, x_first, x_last, b, v.lr.y + sunlight_margin - 1, first_dim_row);
}

void dungeon_clear_lighting() {
  const uint32_t world_id = player_get_world_id();
  if (!KVT_ASSERT_TEXT(world_id < num_worlds, "world_id < num_worlds")) return;
  const uint32_t c = world_light_current_client();
  // In the badlands, dimming starts only at the world's deepest ground row; elsewhere 0 lets it
  // start at once.
  dungeon_apply_sunlight(c, world_id, world_id == world_badlands ? world_deepest_ground[world_badlands] : 0);
}

// Lights one tile at full level and its eight neighbours at half, so 200 gives 100 around it. The
// column must already be wrapped; neighbours across the world's edge are wrapped by the tile
// lookup.
void place_light_ball(uint32_t world_id, int32_t x, int32_t y, int32_t level, uint32_t colour) {
  if (!light_world_ok(world_id)) return;
  if (!KVT_ASSERT_TEXT((x >= 0) && (x < irlg_width), "( dx >= 0 ) && ( dx < irlg_width )")) return;
  if (!KVT_ASSERT_TEXT((y >= 0) && (y < irlg_height), "( dy >= 0 ) && ( dy < irlg_height )")) return;
  if (level > 255) level = 255;  // a level lives in one byte of the light word
  const int32_t half = level >> 1;
  // The shift drops the top byte of the colour and leaves the low byte free for the level.
  const uint32_t bits = colour << 8;
  for (int32_t row = y - 1; row <= y + 1; row++) {
    if (!row_in_world(row)) continue;
    for (int32_t col = x - 1; col <= x + 1; col++) raise_light(at(world_id, col, row), half, bits);
  }
  raise_light(at(world_id, x, y), level, bits);
}

// Walks a Bresenham line from the light's tile to a target tile, moving through the world (x, y)
// and the grid (gx, gy) in step. Each cell passed is rewritten: 1 until the first solid tile, 0
// from that tile on. Lines share cells, so the last line through a cell decides it.
void fast_light_line(uint32_t world_id, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t gx, int32_t gy) {
  auto cell = [](int32_t gx, int32_t gy) __attribute__((no_instrument_function))->uint32_t * {
    if (gx < 0 || gy < 0 || gx >= fast_light_grid_size || gy >= fast_light_grid_size) return nullptr;
    return &fast_light_grid[gy][gx];
  };
  // When the light's own tile is solid only its cell is cleared; the line is not walked and the
  // other cells keep their disk value.
  if (tile_solid(world_id, x0, y0)) {
    if (uint32_t *c = cell(gx, gy)) *c = 0;
    return;
  }
  const int32_t dx = x1 > x0 ? x1 - x0 : x0 - x1, dy = y1 > y0 ? y1 - y0 : y0 - y1;
  const int32_t sx = x1 < x0 ? -1 : 1, sy = y1 < y0 ? -1 : 1;
  const bool x_major = dx >= dy;
  const int32_t major = x_major ? dx : dy, minor = x_major ? dy : dx;
  uint32_t lit = 1;
  // e decides when to step sideways as well. From (0,0) to (3,1) it starts at 2 * 1 - 3 = -1,
  // becomes 1 after the first step and triggers the sideways step on the second, so the tiles are
  // (0,0), (1,0), (2,1), (3,1).
  int32_t e = 2 * minor - major;
  int32_t x = x0, y = y0;
  for (int32_t i = 0; i <= major; i++) {
    if (lit && tile_solid(world_id, x, y)) lit = 0;
    if (uint32_t *c = cell(gx, gy)) *c = lit;
    if (x_major) {
      x += sx, gx += sx;
    } else {
      y += sy, gy += sy;
    }
    if (e > 0) {
      if (x_major) {
        y += sy, gy += sy;
      } else {
        x += sx, gx += sx;
      }
      e += 2 * minor - 2 * major;
    } else {
      e += 2 * minor;
    }
  }
}

// Works in three passes: mark the disk, walk lines from the centre to clear what is hidden, then
// place light on the cells still set. Solid tiles end up cleared, yet they receive the half level
// from lit neighbours.
void dungeon_apply_fast_light(uint32_t world_id, const vector2d *p, float r, float intensity, uint32_t colour) {
  if (!light_world_ok(world_id) || !KVT_ASSERT(p != NULL)) return;
  const ibox b{{dungeon_floor(p->x - r), dungeon_floor(p->y - r)}, {dungeon_floor(p->x + r), dungeon_floor(p->y + r)}};
  if (b.lr.y < b.ul.y) {
    KVT_ASSERT_TEXT(false, "ox >= 0");
    return;
  }
  // A light that does not fit the grid, or whose centre lies outside the world, is skipped.
  if (!KVT_ASSERT_TEXT(b.lr.x - b.ul.x < fast_light_grid_size && b.lr.y - b.ul.y < fast_light_grid_size,
                       "light box fits fast_light_grid"))
    return;
  const int32_t cx = dungeon_floor(p->x), cy = dungeon_floor(p->y);
  if (!row_in_world(cy)) return;
  // The centre's position in the grid, where each line starts.
  const int32_t ox = cx - b.ul.x, oy = cy - b.ul.y;
  if (!KVT_ASSERT_TEXT(ox >= 0, "ox >= 0") || !KVT_ASSERT_TEXT(oy >= 0, "oy >= 0")) return;
  fill_disk_cells(b, p, r);
  const int32_t first_row = max_i(b.ul.y, 0), last_row = min_i(b.lr.y, irlg_height - 1);
  // Cells that an earlier line has cleared are not used as targets, though a later line passing
  // through may set them again. Placing light therefore has to wait until all lines are done.
  for (int32_t row = first_row; row <= last_row; row++)
    for (int32_t col = b.ul.x; col <= b.lr.x; col++)
      if (fast_light_grid[row - b.ul.y][col - b.ul.x]) fast_light_line(world_id, cx, cy, col, row, ox, oy);
  for (int32_t row = first_row; row <= last_row; row++)
    for (int32_t col = b.ul.x; col <= b.lr.x; col++) {
      if (!fast_light_grid[row - b.ul.y][col - b.ul.x]) continue;
      const int32_t level = dungeon_disk_light_level(col, row, p, r, intensity);
      place_light_ball(world_id, col & (irlg_width - 1), row, level, colour);
    }
}

// Lights every tile of the disk whatever stands between, at its own level only: there is no
// half-level ring as in place_light_ball.
void dungeon_apply_fast_no_block_light(uint32_t world_id, const vector2d *p, float r, float intensity,
                                       uint32_t colour) {
  if (!light_world_ok(world_id) || !KVT_ASSERT(p != NULL)) return;
  const uint32_t bits = (colour & 0xFFFFFFu) << 8;
  for (int32_t row = max_i(dungeon_floor(p->y - r), 0); row <= min_i(dungeon_floor(p->y + r), irlg_height - 1); row++)
    for (int32_t col = dungeon_floor(p->x - r); col <= dungeon_floor(p->x + r); col++) {
      const int32_t level = dungeon_disk_light_level(col, row, p, r, intensity);
      if (level > 0) raise_light(at(world_id, col, row), level, bits);
    }
}

// Must run after the other lights, because it picks tiles by their final level. Dark tiles are
// flagged and lifted to the night vision level while keeping their colour bits.
void dungeon_nightvision(uint32_t world_id) {
  if (!light_world_ok(world_id)) return;
  const ibox v = view_tile_boxes[world_light_current_client()].box;
  for (int32_t y = max_i(v.ul.y, 0); y <= min_i(v.lr.y + nightvision_rows_below, irlg_height - 1); y++)
    for (int32_t x = v.ul.x - nightvision_columns; x <= v.lr.x + nightvision_columns; x++) {
      dungeon_location &loc = at(world_id, x, y);
      if ((int32_t)(loc.light & level_mask) > nightvision_dark_max) continue;
      loc.flags |= dbits_night_vision;
      loc.light = (loc.light & ~level_mask) | (uint32_t)nightvision_level;
    }
}

// Clears only the flag and leaves the light word as it is. The box is one tile wider on each side
// than the one dungeon_nightvision marks, so flags left by a view that has moved by one tile are
// removed too.
void dungeon_clear_nightvision(uint32_t client_id) {
  if (!KVT_ASSERT_TEXT(client_id < max_clients, "client_id < max_clients")) return;
  if (!KVT_ASSERT_TEXT(client[client_id].player_id != invalid_id, "client[ client_id ].player_id != invalid_id"))
    return;
  const unit *player = unit_from_id(client[client_id].player_id);
  if (!KVT_ASSERT_TEXT(player != NULL, "player")) return;
  const uint32_t world_id = player->world_id;
  if (!light_world_ok(world_id)) return;
  const ibox v = view_tile_boxes[client_id].box;
  for (int32_t y = max_i(v.ul.y - 1, 0); y <= min_i(v.lr.y + nightvision_rows_below + 1, irlg_height - 1); y++)
    for (int32_t x = v.ul.x - nightvision_columns - 1; x <= v.lr.x + nightvision_columns + 1; x++)
      at(world_id, x, y).flags &= ~dbits_night_vision;
}

void dungeon_lighting() {
  const uint32_t world_id = player_get_world_id();
  if (!KVT_ASSERT_TEXT(world_id < num_worlds, "world_id < num_worlds")) return;
  if (!KVT_ASSERT(world_list != NULL)) return;
  const uint32_t c = world_light_current_client();
  const ibox v = view_tile_boxes[c].box;
  // Tile and unit lights can only raise a level, so light from an earlier pass stays until
  // dungeon_apply_sunlight has rewritten the tiles.
  tile_lights(world_id, v);
  unit_lights(world_id, v);
  if (player_has_nightvision()) {
    // Old flags go first, so a tile that has since become bright does not keep its mark.
    dungeon_clear_nightvision(c);
    dungeon_nightvision(world_id);
    view_tile_boxes[c].night_vision_applied = 1;
  } else if (view_tile_boxes[c].night_vision_applied) {
    dungeon_clear_nightvision(c);
    view_tile_boxes[c].night_vision_applied = 0;
  }
}

// Draws the tall objects whose unit list hangs tall_object_rows below the given tile. The caller
// must keep y at or above last_tall_object_row so that this row exists.
void object_draw_tall_obj(uint32_t world_id, int32_t x, int32_t y) {
  for (unit *u = at(world_id, x, y + tall_object_rows).unit_list; u; u = u->dungeon_next) {
    if (u->world_id != world_id || u->unit_type != unit_type_object || !object_is_tall_object(u)) continue;
    // The object's flag word is the first word of its custom data.
    uint32_t flags;
    std::memcpy(&flags, u->custom_data, sizeof flags);
    // The skip flag is off only during this one draw call and is set again right after it.
    flags &= ~object_flag_skip_draw;
    std::memcpy(u->custom_data, &flags, sizeof flags);
    object_draw(u);
    // Read again after drawing, so that changes object_draw may have made to the word are not
    // overwritten by the old copy.
    std::memcpy(&flags, u->custom_data, sizeof flags);
    flags |= object_flag_skip_draw;
    std::memcpy(u->custom_data, &flags, sizeof flags);
  }
}

// Visits tiles row by row from the top, left to right, so units further down are drawn later and
// cover those above. The box reaches past the view on the left, right and bottom for units that
// stand outside but extend into it. A blind player gets no units at all.
void dungeon_draw_units() {
  const uint32_t world_id = player_get_world_id();
  if (!KVT_ASSERT_TEXT(world_id < num_worlds, "world_id < num_worlds")) return;
  if (!KVT_ASSERT(world_list != NULL)) return;
  if (player_is_blind()) return;
  const bool infrared = player_can_see_infrared();
  const bool labels = keyboard_alt_down() || config.always_show_item_names || controller_is_active();
  const ibox v = view_tile_boxes[world_light_current_client()].box;
  for (int32_t y = max_i(v.ul.y, 0); y <= min_i(v.lr.y + draw_rows_below, irlg_height - 1); y++)
    for (int32_t x = v.ul.x - draw_columns_left; x <= v.lr.x + draw_columns_right; x++) {
      dungeon_location &loc = at(world_id, x, y);
      player_draw(world_id, x, y, loc.unit_list, infrared, labels);
      if ((loc.flags & dbits_tall_obj) && y <= last_tall_object_row) object_draw_tall_obj(world_id, x, y);
    }
  // Runs after the tile loop, so the forced monsters come last in the draw order.
  monsters_draw_force_draw_list(world_id, infrared);
}

// Tile rows are read only for ids 1..149 that the loaded table holds.
__attribute__((no_instrument_function)) int32_t world_tile_light(int32_t tile_id) {
  if (tile_id <= 0 || tile_id >= num_rlg_tiles || tile_id >= num_tile_definitions || !tile_definitions) return 0;
  return tile_definitions[tile_id].light;
}

__attribute__((no_instrument_function)) bool world_tile_blocks_ambient(int32_t tile_id) {
  // Ids outside the table count as not blocking, so sunlight passes them undimmed.
  if (tile_id <= 0 || tile_id >= num_rlg_tiles || tile_id >= num_tile_definitions || !tile_definitions) return false;
  return tile_definitions[tile_id].blocks_ambient != 0;
}
