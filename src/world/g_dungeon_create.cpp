// World creation and regeneration: clearing, creation from the generator's result, the room
// table, the corruption start, the start position, the redo, the badlands and the shift down.
#include "world/g_dungeon_create.h"

#include <cmath>
#include <cstring>

#include "core/ec_assert.h"
#include "core/ec_random.h"
#include "core/kvt_image.h"
#include "environment/g_objects.h"
#include "gfx/vro_model.h"
#include "items/g_items_create.h"
#include "items/g_items_world.h"
#include "items/item_defs.h"
#include "monsters/g_monsters.h"
#include "monsters/g_monsters_ai_dispatch.h"
#include "monsters/g_npcs.h"
#include "player/g_player_buildings.h"
#include "ui/g_ui_map.h"
#include "units/g_game_globals.h"
#include "units/g_missiles.h"
#include "units/g_units.h"
#include "world/g_dungeon_populate.h"
#include "world/g_dungeon_timed.h"
#include "world/g_rlg.h"
#include "world/world_defs.h"
#include "world/world_local.h"

// Copies a generator run into the tile grids and the room table, and later rebuilds parts of those
// worlds in place. Creation, redo and the badlands build share one path: rlg_clear, a generator
// call that fills rlg_data, dungeon_init_world_tile_data, the room table, then
// release_layer_pointers, after which the layers can no longer be copied. Tiles come before rooms
// because rooms stamp their ids on tiles, and spawning comes last because it works on finished
// tiles. The room count and start tile in rlg_data outlive the run: dungeon_create_badlands
// appends to the first, dungeon_get_start reads the second and dungeon_shift_down moves it. Rows
// grow downwards, and row 320 (zone_height) separates the town from the levels below.
KVT_STATE dungeon_room dungeon_rooms[max_dungeon_rooms];
KVT_STATE int32_t first_story_room;
KVT_STATE int32_t zone_torch_classes[num_zones];
// One byte per column, 1 once dungeon_corrupt_column has run on it; set_up_corruption zeroes the
// array before it makes the first strip.
KVT_STATE uint8_t corruption_columns[irlg_width];
// The two edges are wrapped columns, so left is greater than right when the strip crosses the seam
// of the world.
KVT_STATE int32_t corruption_left, corruption_right, corruption_state, corruption_timer;
KVT_STATE ivector2d corruption_centre;
KVT_STATE ivector2d corruption_spawn_location;
KVT_STATE ivector2d portal_locations[num_portal_worlds][num_zones];
KVT_STATE int32_t invaders_left;
KVT_STATE ivector2d map_boss_location;
KVT_STATE int32_t map_boss_room_id;
KVT_STATE int32_t map_boss_class;
KVT_STATE dungeon_row_model dungeon_row_models[max_row_models];

namespace {

// The generator request of a redo (rows 0..319 of the main world and the new difficulty).
KVT_STATE rlg_input redo_request;

// The first strip covers columns s to s + 7.
constexpr int32_t corruption_columns_made = 8;
constexpr int32_t shift_rows = 40;
constexpr int32_t shift_first_row = 2;           // rows 0 and 1 keep their content
constexpr int32_t shift_end_row = 320;           // rows from here down stay where they are
constexpr int32_t max_timed_passes = 0x10000;    // a timed tile counts down from at most 0xFFFF steps
constexpr int32_t max_start_tries = irlg_width;  // one try per column of the start row

// The remainder keeps the sign of x in C++, so the width is added and a second remainder taken: -1
// gives irlg_width - 1, and irlg_width gives 0.
int32_t wrap_column(int32_t x) { return ((x % irlg_width) + irlg_width) % irlg_width; }

}  // namespace

void dungeon_create_image_init() {
  dungeon_clear_portal_locations();
  // Room 0 and class 0 are valid values, so -1 has to stand for none here and below.
  first_story_room = -1;
  map_boss_room_id = -1;
  map_boss_class = -1;
  for (dungeon_row_model &m : dungeon_row_models) m = dungeon_row_model{-1, {invalid_id, invalid_id}};
  for (auto &client_columns : view_columns)
    for (view_column_data &column : client_columns) column.identity = 1;
}

bool dungeon_difficulty_is_map(int32_t difficulty) { return difficulty >= 4 && difficulty <= 11; }

void dungeon_clear_portal_locations() {
  for (auto &world_portals : portal_locations)
    for (ivector2d &p : world_portals) p = ivector2d{-1, -1};
}

// ---- clearing -----------------------------------------------------------------------------------

static void clear_row_links(uint32_t world_id, int32_t first_row, int32_t end_row) {
  // Clamping lets a caller pass a range that overshoots the grid; an empty or reversed range
  // clears nothing.
  if (first_row < 0) first_row = 0;
  if (end_row > irlg_height) end_row = irlg_height;
  for (int32_t y = first_row; y < end_row; y++)
    for (dungeon_location &loc : world_list[world_id].dungeon[y]) {
      // This drops the links and deletes no unit, so units that should go must be deleted by other
      // means.
      loc.unit_list = nullptr;
      loc.timed_next = nullptr;
    }
}

void dungeon_clear_world(int32_t first_row, int32_t end_row) {
  if (!KVT_ASSERT(world_list != NULL)) return;
  // The row range applies to the main world alone; the other two are cleared from top to bottom
  // whatever the caller passes.
  clear_row_links(world_main, first_row, end_row);
  clear_row_links(world_secret, 0, irlg_height);
  clear_row_links(world_badlands, 0, irlg_height);
  // The heads go together with the tiles' timed_next links, otherwise a head would lead into a
  // chain that has just been cut.
  for (uint32_t w = 0; w < num_worlds; w++) world_list[w].timed_list = nullptr;
  // Seeds lie in 0..999. These draws are part of the shared random sequence, so moving them
  // changes what is generated afterwards.
  for (int32_t &seed : tile_alt_seeds) seed = KVT_RAND() % 1000;
  dungeon_clear_portal_locations();
  for (auto &client_columns : view_columns)
    for (view_column_data &column : client_columns) column.identity = 1;
}

// ---- tiles from the generator's result ----------------------------------------------------------

void dungeon_init_world_tile_data(uint32_t world_id, const rlg_output *rlg, int32_t start_y) {
  if (!dungeon_world_ok(world_id)) return;
  if (!KVT_ASSERT_TEXT(rlg, "rlg_data")) return;
  // Row 0 rewrites the whole world, row 320 leaves the town above it as it stands; no other start
  // is accepted.
  if (!KVT_ASSERT_TEXT((start_y == 0) || (start_y == zone_height), "( start_y == 0 ) || ( start_y == zone_height )"))
    return;
  const rlg_output_world &grids = rlg->worlds[world_id];
  // A result whose layers were already handed over (cleared pointers) has nothing to write.
  if (!KVT_ASSERT(grids.fore && grids.back && grids.farback && grids.prop)) return;
  for (int32_t y = start_y; y < irlg_height; y++)
    for (int32_t x = 0; x < irlg_width; x++) {
      // The layers are flat arrays stored row by row: row 320, column 5 is at 320 * irlg_width +
      // 5.
      const int32_t i = y * irlg_width + x;
      dungeon_init_location(world_id, x, y, grids.fore[i], grids.back[i], grids.farback[i], false);
      world_list[world_id].dungeon[y][x].prop = grids.prop[i];
    }
  // A second pass, because overlays and surround flags should see the finished grid. It starts at
  // row 0 even when the town is kept, since row 319 then borders a newly written row 320.
  for (int32_t y = 0; y < irlg_height; y++)
    for (int32_t x = 0; x < irlg_width; x++) {
      dungeon_calc_dirt_overlay(world_id, x, y);
      calculate_surround_flags(world_id, x, y, tile_layer_fore);
      calculate_surround_flags(world_id, x, y, tile_layer_back);
    }
}

// Room i of the result into table slot `slot`, its tiles getting `tile_room_id`.
static void setup_room(const rlg_output *rlg, int32_t i, int32_t slot, uint32_t tile_room_id) {
  const rlg_output_room &src = rlg->rooms[i];
  dungeon_room &room = dungeon_rooms[slot];
  // Resetting the whole record first drops the monster count, chest and monster spots of a room
  // that used this slot before.
  room = dungeon_room{};
  room.zone = src.zone;
  room.flags = (uint32_t)src.flags;
  room.world = (uint32_t)src.world;
  room.bounds = rlg->room_boxes[i];
  room.boss_exit = ivector2d{src.blueprint, 0};
  // A negative world from the generator turns into a huge unsigned value and fails this check; the
  // record stays filled, but no tile gets the room id.
  if (KVT_ASSERT(room.world < num_worlds)) dungeon_set_room_id(room.world, room.bounds, tile_room_id);
}

void dungeon_setup_rooms(const rlg_output *rlg) {
  if (!KVT_ASSERT_TEXT(rlg, "rlg_data")) return;
  if (!KVT_ASSERT(rlg->num_rooms >= 0 && rlg->num_rooms <= max_dungeon_rooms)) return;
  // A null box array is accepted for a result without rooms, as the loop then reads nothing.
  if (rlg->num_rooms > 0 && !KVT_ASSERT(rlg->room_boxes)) return;
  // The slot is the index i while the tiles get the generator's own room_id;
  // dungeon_create_badlands uses one number for both.
  for (int32_t i = 0; i < rlg->num_rooms; i++) setup_room(rlg, i, i, (uint32_t)rlg->rooms[i].room_id);
}

// The run's grids are in the worlds now: the working record is not read again before the next run
// clears it, so its memory goes back until then.
static void release_layer_pointers() {
  // With these null, a later dungeon_init_world_tile_data on the same result reports and returns
  // instead of reading memory that was given back.
  for (rlg_output_world &grids : rlg_data.worlds) grids.fore = grids.back = grids.farback = nullptr;
  rlg_release();
}

// Badlands ground: the deepest ground row, and an average depth derived from it.
static void badlands_ground_statistics() {
  int32_t deepest = 0;
  for (int32_t x = 0; x < irlg_width; x++) {
    const int32_t ground = dungeon_get_column_ground(world_badlands, x, tile_layer_fore);
    // A greater row is deeper, so the maximum is the lowest ground found; it stays 0 if no column
    // reports a ground below row 0.
    if (ground > deepest) deepest = ground;
  }
  world_deepest_ground[world_badlands] = deepest;
  // The average lies a quarter of the way from row 128 to the deepest ground, in whole rows:
  // deepest 530 gives 402 / 4 = 100, plus 128 = 228.
  world_average_depth[world_badlands] = (float)((deepest - 128) / 4 + 128);
}

static void set_up_corruption(int32_t s) {
  std::memset(corruption_columns, 0, sizeof(corruption_columns));
  // s + k may run past the last column, as dungeon_corrupt_column wraps its argument.
  for (int32_t k = 0; k < corruption_columns_made; k++) dungeon_corrupt_column(s + k);
  corruption_left = wrap_column(s);
  corruption_right = wrap_column(s + corruption_columns_made - 1);
  // The fourth and fifth columns of the strip: with s = 100 the strip is 100..107, the centre 103
  // and the spawn column 104.
  const int32_t centre = wrap_column(s + 3), spawn = wrap_column(s + 4);
  corruption_centre = ivector2d{centre, dungeon_get_column_ground(world_main, centre, tile_layer_fore)};
  corruption_spawn_location = ivector2d{spawn, dungeon_get_column_ground(world_main, spawn, tile_layer_fore)};
}

void dungeon_create(bool set_up_corruption_flag, bool keep_town) {
  if (!KVT_ASSERT(world_rlg != NULL)) return;
  if (!KVT_ASSERT(world_list != NULL)) return;
  rlg_clear();
  rlg_create(&rlg_data);
  // A kept town passes row 320 as the start, so the tiles above are not written; the other two
  // worlds are always made whole.
  dungeon_init_world_tile_data(world_main, &rlg_data, keep_town ? zone_height : 0);
  dungeon_init_world_tile_data(world_secret, &rlg_data, 0);
  dungeon_init_world_tile_data(world_badlands, &rlg_data, 0);
  dungeon_setup_rooms(&rlg_data);
  // Depths are measured on the world's tiles, so this has to follow the tile initialisation.
  calculate_average_depth(world_main);
  badlands_ground_statistics();
  if (set_up_corruption_flag) {
    // Under a kept town the surface was not rewritten and its corrupted columns still stand, so
    // only the timer and state start over.
    if (!keep_town) set_up_corruption(rlg_data.corruption_column);
    corruption_timer = corruption_start_timer;
    corruption_state = 0;
  }
  invaders_left = 0;
  // This comes last because the tile and room steps above read the layers and room boxes.
  release_layer_pointers();
}

// ---- corruption ---------------------------------------------------------------------------------

// Deletes the watchers (NPC class 1) standing on a tile.
static void delete_watchers(dungeon_location &loc) {
  for (unit *u = loc.unit_list; u; u = u->dungeon_next)
    if (u->unit_type == unit_type_npc && u->unit_class == 1) npc_delete(u->id);
}

static bool creep_kills(int32_t tile_id) {
  // Ids outside the tile range, such as leftover generator codes, count as not killable, and
  // corrupt_layer leaves them alone.
  if (tile_id < 0 || tile_id >= num_rlg_tiles) return false;
  const tile_definition_data *row = tile_definition_get(tile_id);
  return row && row->creep_kill;
}

static void corrupt_layer(int32_t x, int32_t layer) {
  world_data &w = world_list[world_main];
  // If the search finds no ground, the conversion starts at row 320.
  int32_t r = zone_height;
  for (int32_t y = 2; y < zone_height; y++) {
    const dungeon_location &loc = w.dungeon[y][x];
    // Building tiles are passed over, so the strip starts at the natural ground beneath a building
    // instead of on its roof.
    if (loc.tile[layer] != rlg_tile_empty && (loc.flags & dbits_building) == 0) {
      r = y;
      break;
    }
  }
  // The strip is 5 to 7 rows deep: ground at row 100 and a draw of 1 give end 106, so rows
  // 100..105 are visited.
  const int32_t end = r + KVT_RAND() % 3 + 5;
  for (int32_t y = r; y < end; y++) {
    dungeon_location &loc = w.dungeon[y][x];
    // A row that cannot be corrupted is skipped but still counts towards the depth.
    if (!creep_kills(loc.tile[layer])) continue;
    dungeon_location &above = w.dungeon[y - 1][x];
    // The foreground above decides for the back layer too, so both layers agree on which row is
    // the exposed top.
    const bool above_filled = !dungeon_layered_tile_is_empty(world_main, x, y - 1, tile_layer_fore);
    if (layer == tile_layer_fore) {
      loc.flags &= ~dbits_props;
      delete_watchers(loc);
      if (!above_filled) {
        above.flags &= ~dbits_props;
        delete_watchers(above);
        // An exposed flesh tile carries its growth on the tile above. That row exists, as y is at
        // least 2 here.
        above.flags |= dbits_flesh_prop;
      }
    }
    loc.tile[layer] = above_filled ? tile_flesh_deep : tile_flesh;
    // The new id is stored first, so that the hit points set here belong to the flesh and not to
    // the tile it replaced.
    tile_set_hps(world_main, x, y, layer);
  }
}

void dungeon_corrupt_column(int32_t x) {
  if (!KVT_ASSERT(world_list != NULL)) return;
  x = wrap_column(x);
  corruption_columns[x] = 1;
  // Foreground before back: the back pass tests the foreground above, and each pass takes one
  // random draw, so swapping them changes the result.
  corrupt_layer(x, tile_layer_fore);
  corrupt_layer(x, tile_layer_back);
  for (int32_t y = 0; y < irlg_height; y++)
    for (int32_t dx = -1; dx <= 1; dx++) dungeon_calc_dirt_overlay(world_main, x + dx, y);
}

// ---- start position -----------------------------------------------------------------------------

// The start tile from the homestone when several players share it; false (reported) when the
// homestone names no unit.
static bool start_tile(int32_t *c, int32_t *r) {
  // The tile is written back into rlg_data, so a random start drawn once is found again by later
  // calls.
  rlg_output_world &main = rlg_data.worlds[world_main];
  const bool shared = game_globals.uses_shared_town || num_local_players > 1;
  if (shared && placed_homestone_id != invalid_id) {
    const unit *homestone = unit_from_id(placed_homestone_id);
    if (!KVT_ASSERT_TEXT(homestone, "homestone")) return false;
    main.start_x = dungeon_floor(homestone->position.x);
    main.start_y = dungeon_floor(homestone->position.y);
  } else if (main.start_x == 0 && main.start_y == 0) {
    // A start of (0, 0) counts as not set; a random column on row 10 replaces it.
    main.start_x = KVT_RAND() % irlg_width;
    main.start_y = 10;
  }
  *c = main.start_x;
  *r = main.start_y;
  return true;
}

bool dungeon_get_start(vector2d *start, uint32_t) {
  if (!KVT_ASSERT(start)) return false;
  if (!dungeon_world_ok(world_main)) return false;
  int32_t c = 0, r = 0;
  if (!start_tile(&c, &r)) return false;
  // The small offset puts the spot just inside the row above: r = 10 gives 9.9999, which floors to
  // row 9.
  const float y = (float)r - 0.0001f;
  // One try per column of the start row: after a full turn every column has been seen.
  for (int32_t tries = 0; tries < max_start_tries; tries++) {
    const vector2d spot{(float)wrap_column(c) + 0.5f, y};
    // The column advances before the test, so the continue below already moves on to the next one.
    c = wrap_column(c + 1);
    if (dungeon_test_box_area(world_main, &spot, 2.0f, 2.0f, dbits_collide_or_platform) != boxcollide_hit_none)
      continue;
    *start = spot;
    // Drops the open spot a row at a time until the box hits something, then steps back one: open
    // at 9.9999 to 12.9999 and blocked at 13.9999 yields 12.9999.
    while (dungeon_test_box_area(world_main, start, 2.0f, 2.0f, dbits_collide_or_platform) == boxcollide_hit_none)
      start->y += 1.0f;
    start->y -= 1.0f;
    return true;
  }
  // No open spot in the whole row: the start tile itself, as it stands.
  KVT_ASSERT_TEXT(false, "start spot found");
  *start = vector2d{(float)wrap_column(c) + 0.5f, y};
  // After a full turn c is back at the first column, so *start holds the original start tile
  // although the result is false.
  return false;
}

// ---- shift down ---------------------------------------------------------------------------------

static void finish_timed_tiles_of(uint32_t world_id) {
  // Runs the countdowns out by normal updates, with a pass limit so that a list which never
  // empties cannot hang the shift; the forced finish below is the fallback.
  for (int32_t pass = 0; world_list[world_id].timed_list && pass < max_timed_passes; pass++)
    dungeon_update_timed_tiles();
  if (KVT_ASSERT_TEXT(world_list[world_id].timed_list == NULL, "timed tiles finished")) return;
  dungeon_finish_timed_tiles();
}

// Takes every unit listed on rows first..end-1 off its tile, chained through dungeon_next in
// reverse order (so that relinking restores each tile's order).
static unit *detach_units(world_data &w, int32_t first, int32_t end) {
  unit *chain = nullptr;
  for (int32_t y = first; y < end; y++)
    for (dungeon_location &loc : w.dungeon[y]) {
      for (unit *u = loc.unit_list; u;) {
        // Saved first because dungeon_next is reused for the chain. A tile listing A, B, C yields
        // C, B, A, and pushing those to the front one by one restores A, B, C.
        unit *next = u->dungeon_next;
        u->dungeon_next = chain;
        chain = u;
        u = next;
      }
      loc.unit_list = nullptr;
    }
  return chain;
}

// Relinks the detached units; those whose row moved down go 40 rows down with it.
static void relink_shifted_units(world_data &w, unit *chain) {
  while (chain) {
    unit *u = chain;
    chain = u->dungeon_next;
    const int32_t row = dungeon_floor(u->position.y);
    // Matches the tile copy, which takes rows 3..279 to 43..319: a unit at 100.5 goes to 140.5,
    // one at 300.5 stays where it is.
    if (row >= shift_first_row + 1 && row < shift_end_row - shift_rows) u->position.y += (float)shift_rows;
    // The tile is found from the position after the move, and the mask wraps a column beyond the
    // world's edge.
    dungeon_location &loc = w.dungeon[dungeon_floor(u->position.y)][dungeon_floor(u->position.x) & (irlg_width - 1)];
    u->dungeon_next = loc.unit_list;
    loc.unit_list = u;
    dungeon_mark_unit_tile((uint32_t)(&w - world_list), &loc);
  }
}

static void shift_world_down(uint32_t world_id) {
  world_data &w = world_list[world_id];
  // Timed tiles are finished first because timed_next is not carried along by the copy below.
  finish_timed_tiles_of(world_id);
  unit *moved = detach_units(w, shift_first_row, shift_end_row);
  // Runs from the bottom up because each source lies 40 rows above its target; top down, rows
  // would be overwritten before they were read.
  for (int32_t y = shift_end_row - 1; y >= shift_rows + 3; y--)
    for (int32_t x = 0; x < irlg_width; x++) {
      dungeon_location &dst = w.dungeon[y][x];
      const dungeon_location &src = w.dungeon[y - shift_rows][x];
      // Fields are copied one by one so that unit_list is left out; the detached units are linked
      // again afterwards.
      dst.flags = src.flags;
      std::memcpy(dst.tile, src.tile, sizeof(dst.tile));
      std::memcpy(dst.max_hp, src.max_hp, sizeof(dst.max_hp));
      std::memcpy(dst.hp, src.hp, sizeof(dst.hp));
      dst.dirt_overlay = src.dirt_overlay;
      dst.dirt_overlay_color = src.dirt_overlay_color;
      dst.room_id = src.room_id;
    }
  for (int32_t y = shift_first_row; y < shift_rows; y++)
    for (int32_t x = 0; x < irlg_width; x++) dungeon_init_location(world_id, x, y, 0, 0, 0, true);
  // Units return after the tiles are in place, as each is linked to and marked on its final tile.
  relink_shifted_units(w, moved);
  calculate_average_depth(world_id);
  ui_map_clear_texture(world_id);
}

void dungeon_shift_down() {
  if (!KVT_ASSERT(world_list != NULL)) return;
  for (uint32_t w = 0; w < num_worlds; w++) shift_world_down(w);
  // These rows are stored outside the grids, so they must follow the shift by hand.
  rlg_data.worlds[world_main].start_y += shift_rows;
  corruption_centre.y += shift_rows;
  corruption_spawn_location.y += shift_rows;
}

// ---- badlands -----------------------------------------------------------------------------------

void dungeon_create_badlands() {
  if (!KVT_ASSERT(world_rlg != NULL)) return;
  if (!KVT_ASSERT(world_list != NULL)) return;
  // Taken before the run, because fill_rlg_results replaces num_rooms with the count of the new
  // badlands rooms.
  const int32_t n = rlg_data.num_rooms;
  rlg_clear();
  add_badlands_z3_rooms(game_globals.difficulty);
  fill_room_layouts(game_globals.difficulty, nullptr);
  fill_rlg_results(&rlg_data, -1);
  dungeon_init_world_tile_data(world_badlands, &rlg_data, 0);
  int32_t added = rlg_data.num_rooms;
  // If the table cannot hold the new rooms, none are added: the badlands keep their tiles and the
  // existing rooms stay untouched.
  if (!KVT_ASSERT(n >= 0 && added >= 0 && n + added <= max_dungeon_rooms)) added = 0;
  if (added > 0 && !KVT_ASSERT(rlg_data.room_boxes)) added = 0;
  // New rooms go behind the old ones, with slot and tile id equal: with n = 40, the first new room
  // is slot 40 and its tiles hold 40.
  for (int32_t i = 0; i < added; i++) setup_room(&rlg_data, i, n + i, (uint32_t)(n + i));
  rlg_data.num_rooms = n + added;
  badlands_ground_statistics();
  release_layer_pointers();
  dungeon_process_spawn_codes(world_badlands, game_globals.difficulty);
  dungeon_rooms_spawn_monsters(world_badlands, game_globals.difficulty);
}

// ---- redo ---------------------------------------------------------------------------------------

namespace {

struct row_range {
  int32_t first, end;
};
// Indexed by world id, with the end row excluded. The first entry starts below the town, so units
// in it survive a redo.
constexpr row_range redo_rows[num_worlds] = {{zone_height, irlg_height}, {0, irlg_height}, {0, 1280}};
constexpr row_range remake_redo_rows = {280, 1712};

void delete_units_of_rows(uint32_t world_id, row_range rows) {
  for (int32_t y = rows.first; y < rows.end; y++)
    for (dungeon_location &loc : world_list[world_id].dungeon[y])
      for (unit *u = loc.unit_list; u;) {
        unit *next = u->dungeon_next;  // the owner may unlink u
        if (u->unit_type == unit_type_item)
          item_attempt_reset_delete(u);
        else
          unit_delete(u);
        u = next;
      }
}

void rescale_monsters(unit *list, int32_t old_difficulty, int32_t new_difficulty) {
  // Monsters that outlived the deletion, such as those in the town, are brought to the new
  // difficulty here.
  for (unit *m = list; m; m = m->type_next) monster_do_rescale(m, old_difficulty, new_difficulty);
}

void build_redo_request(int32_t difficulty) {
  std::memset(&redo_request, 0, sizeof(redo_request));
  // Rows 0 and 1 stay zero from the memset; the rest of the town becomes a filled or empty mask
  // for the generator.
  for (int32_t y = 2; y < zone_height; y++)
    for (int32_t x = 0; x < irlg_width; x++)
      redo_request.fore[y][x] = world_list[world_main].dungeon[y][x].tile[tile_layer_fore] != rlg_tile_empty;
  // Read before dungeon_setup_rooms overwrites the table with the new result.
  redo_request.room0_bounds = dungeon_rooms[0].bounds;
  redo_request.difficulty = difficulty;
}

// The town's rooms take their tiles from the new result again (rows inclusive of both ends).
void init_respawn_rooms() {
  if (!KVT_ASSERT_TEXT(rlg_data.num_rooms > 1, "rlg_data->num_rooms > 1")) return;
  if (!KVT_ASSERT(rlg_data.room_boxes)) return;
  const rlg_output_world &grids = rlg_data.worlds[world_main];
  if (!KVT_ASSERT(grids.fore && grids.back && grids.farback)) return;
  // Starts at room 1 and stops at the first room whose top is at row 320 or below, so it relies on
  // the town's rooms coming first in the result.
  for (int32_t i = 1; i < rlg_data.num_rooms && rlg_data.room_boxes[i].ul.y < zone_height; i++) {
    const ibox &b = rlg_data.room_boxes[i];
    const uint32_t world_id = (uint32_t)rlg_data.rooms[i].world;
    if (!KVT_ASSERT(world_id < num_worlds)) continue;
    for (int32_t y = b.ul.y; y <= b.lr.y; y++) {
      if (!KVT_ASSERT_TEXT(y >= 0, "dy >= 0")) break;
      if (!KVT_ASSERT_TEXT(y < irlg_height, "dy < irlg_height")) break;
      // The second condition ends the row after one full turn, so a very wide box does not write a
      // column twice.
      for (int32_t x = b.ul.x; x <= b.lr.x && x - b.ul.x < irlg_width; x++) {
        const int32_t column = wrap_column(x), k = y * irlg_width + column;
        dungeon_init_location(world_id, column, y, grids.fore[k], grids.back[k], grids.farback[k], false);
      }
    }
  }
}

}  // namespace

void dungeon_redo(int32_t old_difficulty, int32_t new_difficulty) {
  if (!KVT_ASSERT(world_rlg != NULL)) return;
  if (!KVT_ASSERT(world_list != NULL)) return;
  // Units go before the tiles they are linked to are made again.
  for (uint32_t w = 0; w < num_worlds; w++)
    delete_units_of_rows(w, version_upgrade_flags.remake_world ? remake_redo_rows : redo_rows[w]);
  missiles_delete_flagged();
  destroy_monsters();
  destroy_objects();
  destroy_items();
  npcs_delete_flagged();
  get_nightmare_buff();
  // Both lists are needed, as inactive monsters have to match the new difficulty when they wake.
  rescale_monsters(monster_active_list, old_difficulty, new_difficulty);
  rescale_monsters(monster_inactive_list, old_difficulty, new_difficulty);
  dungeon_clear_portal_locations();
  // Pending timed tiles are settled while the old tiles still exist, and before the town mask is
  // read from them.
  dungeon_finish_timed_tiles();
  player_update_buildings();
  rlg_clear();
  build_redo_request(new_difficulty);
  rlg_recreate(&redo_request);
  dungeon_init_world_tile_data(world_main, &rlg_data, zone_height);
  dungeon_init_world_tile_data(world_secret, &rlg_data, 0);
  dungeon_init_world_tile_data(world_badlands, &rlg_data, 0);
  // Must run while the layers are still held, so before release_layer_pointers.
  init_respawn_rooms();
  dungeon_setup_rooms(&rlg_data);
  release_layer_pointers();
  dungeon_populate_worlds(1, new_difficulty);
  dungeon_spawn_zone_mushrooms();
  dungeon_spawn_zone_plants();
  // The end zone is excluded: a map difficulty fills zone 1 alone, others fill zones 1 to
  // num_zones - 1.
  dungeon_spawn_roaming_monsters(1, dungeon_difficulty_is_map(new_difficulty) ? 2 : num_zones);
  spawn_surface_vegetation();
}

void dungeon_populate_new_world(bool town_kept) {
  if (town_kept) {
    respawn_surface_objects();
    dungeon_spawn_zone_mushrooms();
    dungeon_spawn_zone_plants();
    // Starts at zone 0, unlike a redo, which leaves that zone out.
    dungeon_spawn_roaming_monsters(0, num_zones);
  } else {
    spawn_main_world_objects();
  }
  spawn_surface_vegetation();
  dungeon_populate_worlds(0, 0);
}

// ---- terrain row models -------------------------------------------------------------------------

void dungeon_free_row_models() {
  for (dungeon_row_model &m : dungeon_row_models) {
    for (uint32_t &id : m.model_ids) {
      // Ids are reset after being freed, so a second call finds nothing to free.
      if (id != invalid_id) vro_model_free(id);
      id = invalid_id;
    }
    m.row = -1;
  }
}
