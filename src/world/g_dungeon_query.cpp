// Single-tile queries of play time and the helpers the world's play-time modules share.
#include "world/g_dungeon_query.h"

#include <cmath>

#include "core/ec_assert.h"
#include "core/ec_config.h"
#include "items/item_defs.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"
#include "units/g_units.h"
#include "world/g_dungeon_geo.h"
#include "world/world_defs.h"
#include "world/world_local.h"

// ---- shared helpers -----------------------------------------------------------------------------

uint32_t world_current_client() {
  // Falls back to client 0 both without a client and for an id out of range, so the result can
  // index per-client tables such as view_columns directly.
  if (!game_globals.client) return 0;
  const uint32_t id = game_globals.client->client_id;
  if (!KVT_ASSERT_TEXT(id < (uint32_t)max_clients, "game_globals.client->client_id < max_clients")) return 0;
  return id;
}

// Left out of the crash trace's function log, as dungeon_location_is_solid (a failed check reports
// its function by name).
__attribute__((no_instrument_function)) dungeon_location *world_tile_checked(uint32_t world_id, int32_t x, int32_t y) {
  // Callers have to test for null, which stands for a bad world or a row outside it.
  if (!dungeon_world_ok(world_id)) return nullptr;
  return dungeon_tile(world_id, x, y);
}

const tile_definition_data *world_tile_row(int32_t tile_id) {
  // Tests the id before the table, so spawn codes, empty tiles and a table not yet loaded all give
  // null instead of a stray row.
  if (!tile_id_is_block(tile_id) || tile_id >= num_tile_definitions || !tile_definitions) return nullptr;
  return &tile_definitions[tile_id];
}

const prop_definition_data *world_prop_row(int32_t prop_id) {
  if (prop_id <= 0 || prop_id >= num_prop_definitions || !prop_definitions) return nullptr;
  return &prop_definitions[prop_id];
}

bool tile_id_is_block(int32_t tile_id) { return tile_id > 0 && tile_id < num_rlg_tiles; }

vector2d dungeon_standing_position(int32_t x, int32_t y) {
  // The small step up keeps the point inside row y, so flooring it gives the same tile: (10, 20)
  // becomes (10.5, 20.9999). It still works in row 1951, where neighbouring floats are about
  // 0.00012 apart and the result rounds to just under 1952.
  const float bottom = (float)y + 1.0f;
  return vector2d{(float)x + 0.5f, bottom - 0.0001f};
}

// ---- layer ids and solidity ---------------------------------------------------------------------

int32_t dungeon_get_layered_tile(uint32_t world_id, int32_t x, int32_t y, int32_t layer) {
  if (layer < 0 || layer >= num_tile_layers) return rlg_tile_empty;
  const dungeon_location *loc = world_tile_checked(world_id, x, y);
  return loc ? loc->tile[layer] : rlg_tile_empty;
}

int32_t dungeon_get_foreground_tile(uint32_t world_id, int32_t x, int32_t y) {
  return dungeon_get_layered_tile(world_id, x, y, tile_layer_fore);
}

int32_t dungeon_get_background_tile(uint32_t world_id, int32_t x, int32_t y) {
  return dungeon_get_layered_tile(world_id, x, y, tile_layer_back);
}

// A missing tile counts as solid here, while dungeon_get_layered_tile calls the same tile empty.
// Code that looks for open space must ask this function rather than compare the id with 0.
__attribute__((no_instrument_function)) bool dungeon_location_is_solid(uint32_t world_id, int32_t x, int32_t y) {
  if (!dungeon_world_ok(world_id)) return true;
  const dungeon_location *loc = dungeon_tile(world_id, x, y);
  return !loc || (loc->flags & dbits_collide) != 0;
}

// ---- tile queries -------------------------------------------------------------------------------

uint32_t dungeon_get_liquid_level(uint32_t world_id, float x, float y) {
  const dungeon_location *loc = world_tile_checked(world_id, dungeon_floor(x), dungeon_floor(y));
  return loc ? loc->liquid_level & 0xFFu : 0;
}

int32_t dungeon_get_tile_hp_percent(uint32_t world_id, int32_t x, int32_t y, int32_t layer) {
  if (!dungeon_world_ok(world_id)) return -1;
  // The row is checked before the lookup because the location is used below without a null test.
  if (!KVT_ASSERT_TEXT(y >= 0, "dy >= 0")) return -1;
  if (!KVT_ASSERT_TEXT(y < irlg_height, "dy < irlg_height")) return -1;
  if (!KVT_ASSERT(layer >= 0 && layer < num_tile_layers)) return -1;
  const dungeon_location *loc = dungeon_tile(world_id, x, y);
  if (loc->max_hp[layer] == 0) return 100;
  // Widened to 64 bits so that hp * 100 cannot overflow. The division drops the fraction: 1 of 3
  // gives 33, and 1 of 200 gives 0 although the tile still has a hit point.
  return (int32_t)((int64_t)loc->hp[layer] * 100 / loc->max_hp[layer]);
}

bool dungeon_location_has_platform(uint32_t world_id, int32_t x, int32_t y) {
  if (!dungeon_world_ok(world_id)) return false;
  // The unsigned cast turns -1 into 4294967295, so one comparison covers rows on both sides and
  // guards the dereference below.
  if ((uint32_t)y >= (uint32_t)irlg_height) return true;  // below the world (negative rows too)
  return (dungeon_tile(world_id, x, y)->flags & dbits_platforms) != 0;
}

bool dungeon_location_is_lava(uint32_t world_id, int32_t x, int32_t y) {
  const dungeon_location *loc = world_tile_checked(world_id, x, y);
  return loc && loc->tile[tile_layer_fore] == tile_lava;
}

static void set_door_collision(uint32_t world_id, int32_t x, int32_t y, int32_t height, bool solid) {
  // Does nothing while rebuild_world is set, for placing and removing alike.
  if (version_upgrade_flags.rebuild_world) return;
  if (!dungeon_world_ok(world_id)) return;
  for (int32_t i = 0; i < height; i++) {
    const int32_t yy = y - i;
    // Rows are handled from the bottom up; if the door reaches past the top of the world, the rows
    // already done keep their new flag.
    if (!KVT_ASSERT_TEXT(yy >= 0, "yy >= 0")) return;
    if (!KVT_ASSERT_TEXT(yy < irlg_height, "yy < irlg_height")) return;
    dungeon_location *loc = dungeon_tile(world_id, x, yy);
    loc->flags = solid ? loc->flags | dbits_collide : loc->flags & ~dbits_collide;
  }
}

void dungeon_place_door_collision(uint32_t world_id, int32_t x, int32_t y, int32_t height) {
  set_door_collision(world_id, x, y, height, true);
}

void dungeon_remove_door_collision(uint32_t world_id, int32_t x, int32_t y, int32_t height) {
  set_door_collision(world_id, x, y, height, false);
}

// The grey of a light level; 0xFFFFFFFF (reported as the light conversion) outside 0..255.
static uint32_t grey_light(int32_t light) {
  if (!KVT_ASSERT_TEXT(light >= 0, "light >= 0")) return 0xFFFFFFFFu;
  if (!KVT_ASSERT_TEXT(light < 256, "light < 256")) return 0xFFFFFFFFu;
  const uint32_t l = (uint32_t)light;
  // Opaque, with the level repeated in all three channels: 128 gives 0xFF808080.
  return 0xFF000000u | l << 16 | l << 8 | l;
}

uint32_t dungeon_get_light_color(uint32_t world_id, int32_t x, int32_t y, int32_t light) {
  // The order of the tests matters: a bad world or a row above the top gives white, a row below
  // the bottom gives opaque black, and only then does the quality setting count. Outside quality 2
  // the tile is not read at all.
  if (world_id >= (uint32_t)num_worlds || y < 0) return 0xFFFFFFFFu;
  if (y >= irlg_height) return 0xFF000000u;
  if (config.quality_lighting != 2) return grey_light(light);
  const dungeon_location *loc = world_tile_checked(world_id, x, y);
  if (!loc) return 0xFFFFFFFFu;
  // The bits above the lowest byte of the tile's light are passed on as its colour.
  return convert_colored_light_to_color(light, loc->light >> 8);
}

// The first open tile of the square ring scan of half size r around (tx, ty); false when none.
static bool open_tile_in_square(uint32_t world_id, int32_t tx, int32_t ty, int32_t r, vector2d *out) {
  // Columns repeat once the square is wider than the world; the first 512 of a row cover them.
  const int32_t last_dx = r < irlg_width / 2 ? r : -r + irlg_width - 1;
  // The whole square is scanned, not just its rim. As the caller grows r by one, the inner tiles
  // are already known to be solid, so a hit lies on the new rim. Among several, the topmost row
  // wins and then the leftmost column, which need not be the closest tile.
  for (int32_t dy = -r; dy <= r; dy++) {
    const int32_t y = ty + dy;
    if (y < 0 || y >= irlg_height) continue;
    for (int32_t dx = -r; dx <= last_dx; dx++) {
      const int32_t x = (tx + dx) & (irlg_width - 1);
      if (dungeon_tile(world_id, x, y)->flags & dbits_collide) continue;
      *out = dungeon_standing_position(x, y);
      return true;
    }
  }
  return false;
}

vector2d *dungeon_find_open_location(vector2d *out, uint32_t world_id, const vector2d *position) {
  if (!KVT_ASSERT(out) || !KVT_ASSERT(position)) return out;
  *out = *position;
  if (!dungeon_world_ok(world_id)) return out;
  const int32_t tx = dungeon_floor(position->x), ty = dungeon_floor(position->y);
  const dungeon_location *here = dungeon_tile(world_id, tx, ty);
  // here is null when the position lies in a row outside the world; the growing squares then look
  // for the nearest rows inside it.
  if (here && (here->flags & dbits_collide) == 0) {
    // An open start tile keeps the caller's unwrapped column: x = 515.3 gives 515.5. A result of
    // the search below has its x wrapped into 0..511 instead.
    const float bottom = truncf(position->y) + 1.0f;
    *out = vector2d{truncf(position->x) + 0.5f, bottom - 0.0001f};
    return out;
  }
  // A square of half size irlg_height covers every row of the world from any start row.
  for (int32_t r = 1; r <= irlg_height; r++)
    if (open_tile_in_square(world_id, tx, ty, r, out)) return out;
  // Reached only when every tile of the world is solid; out then still holds the unchanged
  // position.
  KVT_ASSERT_TEXT(false, "open location found");
  return out;
}

unit *dungeon_get_dirt_mound(uint32_t world_id, int32_t x, int32_t y) {
  if (!dungeon_world_ok(world_id)) return nullptr;
  // Unlike most queries here, x is not wrapped: a column outside 0..511 is reported and gives
  // null.
  if (!KVT_ASSERT_TEXT(x >= 0, "dx >= 0")) return nullptr;
  if (!KVT_ASSERT_TEXT(x < irlg_width, "dx < irlg_width")) return nullptr;
  if (!KVT_ASSERT_TEXT(y >= 0, "dy >= 0")) return nullptr;
  if (!KVT_ASSERT_TEXT(y < irlg_height, "dy < irlg_height")) return nullptr;
  for (unit *u = dungeon_tile(world_id, x, y)->unit_list; u; u = u->dungeon_next) {
    // A mound already marked for deletion is skipped, so callers do not get a unit that is about
    // to go.
    if (u->unit_type != unit_type_object || (u->flags & unit_flag_delete)) continue;
    for (uint32_t cls : dirt_mound_classes)
      if ((uint32_t)u->unit_class == cls) return u;
  }
  return nullptr;
}

int32_t dungeon_get_surface_row(int32_t x, int32_t layer) {
  if (!dungeon_world_ok(world_main)) return zone_height;
  if (!KVT_ASSERT(layer >= 0 && layer < num_tile_layers)) return zone_height;
  for (int32_t y = 2; y < zone_height; y++) {
    const dungeon_location *loc = dungeon_tile(world_main, x, y);
    // A tile that belongs to a building does not count as surface, so the scan goes on down
    // through a house to the ground below it.
    if (loc->tile[layer] != rlg_tile_empty && (loc->flags & dbits_building) == 0) return y;
  }
  return zone_height;
}

float dungeon_wrap_view_x(float x) {
  const uint32_t c = world_current_client();
  const int32_t k = dungeon_floor(x) & (irlg_width - 1);
  const view_column_data &column = view_columns[c][k];
  if (column.identity) return x;
  // Keeps the fraction of x and replaces its whole part by the column's view position: x = 515.25
  // looks up column 3, and a view_x of 3 gives 3.25.
  return x - truncf(x) + column.view_x;
}
