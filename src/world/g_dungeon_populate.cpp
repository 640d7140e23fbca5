// World population: the spawn-code handlers, the zone boss classes, the unique monsters of the
// dungeon zones, the map boss and the buildings of building rooms.
#include "world/g_dungeon_populate.h"

#include <initializer_list>

#include "core/ec_assert.h"
#include "core/ec_random.h"
#include "environment/g_objects.h"
#include "generated/kvt_ids.h"
#include "items/item_defs.h"
#include "monsters/g_monsters_create.h"
#include "monsters/g_monsters_spawn.h"
#include "units/g_game_globals.h"
#include "world/g_blueprint.h"
#include "world/g_dungeon.h"
#include "world/g_dungeon_create.h"
#include "world/g_dungeon_populate_local.h"
#include "world/g_dungeon_select.h"
#include "world/g_rlg.h"

namespace {

// The code_ values are foreground tile ids that mark where an object belongs. A spawn function
// removes the code and puts the object in its place.
constexpr int32_t code_torch = 154;
constexpr int32_t code_door = 160;
constexpr int32_t code_secret_enter = 172;
constexpr int32_t code_secret_exit = 173;
constexpr int32_t code_mushroom = 189;
constexpr int32_t object_door = object_class_door_wood;
constexpr int32_t object_secret_portal = object_class_object_088;
constexpr int32_t tile_lava_id = 25;
constexpr int32_t tile_building_floor = 117;
constexpr uint32_t room_flag_chain = 0x02;
constexpr int32_t unique_slots_per_zone = 3;
constexpr int32_t max_unique_attempts = 1000;
constexpr int32_t max_unique_redraws = 20000;
constexpr int32_t map_boss_twin_class = monster_class_pig;
// Blueprints are 25 x 25 cells, so the centre column is 12 to the right of the left edge.
constexpr int32_t blueprint_width = 25;

// clang-format off
constexpr int32_t zone_boss_classes[num_zones]        = {0, 15, 21, 28, 39, 50};
// Indexed by zone. Entry 0 is a filler, as get_boss_type refuses zone 0.
constexpr int32_t badlands_boss_classes[4]            = {0, 71, 64, 70};
// clang-format on

// Registers a portal of a zone once; a second portal of the zone keeps the first location.
void record_portal(int32_t portal_world, int32_t x, int32_t y) {
  // Rows below the last zone register no portal.
  const int32_t zone = y / zone_height;
  if (zone < 0 || zone >= num_zones) return;
  ivector2d &at = portal_locations[portal_world][zone];
  // -1 in both coordinates means not yet recorded, so the table has to be reset to -1 before a
  // world is populated.
  if (!KVT_ASSERT_TEXT(at.x == -1, "portal_locations[ world_id ][ zone ].x == -1")) return;
  if (!KVT_ASSERT_TEXT(at.y == -1, "portal_locations[ world_id ][ zone ].y == -1")) return;
  at = ivector2d{x, y};
}

// Whether the 3-wide box of rows top..bottom around column x is inside the world and open.
bool box_open(int32_t x, int32_t top, int32_t bottom) {
  // Rows outside the world count as closed, which also stops the downward search in place_unique
  // at the bottom. Columns wrap.
  if (top < 0 || bottom > irlg_height - 1) return false;
  for (int32_t y = top; y <= bottom; y++)
    for (int32_t dx = -1; dx <= 1; dx++)
      if (world_list[world_main].dungeon[y][(x + dx) & 511].flags & dbits_collide) return false;
  return true;
}

// One unique of a slot in its room: the standing spot found by up to 1000 counted attempts.
bool place_unique(int32_t room_index, int32_t unique_index) {
  dungeon_room &room = dungeon_rooms[room_index];
  int32_t w = room.bounds.lr.x - room.bounds.ul.x;
  // A room may cross the world's side seam. With ul.x = 500 and lr.x = 20 the difference is -480,
  // and adding 512 gives the true width of 32.
  if (w < 0) w += irlg_width;
  const int32_t h = room.bounds.lr.y - room.bounds.ul.y;
  // Two counters bound the search: attempt counts open tiles whose surroundings failed, redraws
  // counts draws that hit a filled tile. Whichever limit is reached first leaves the slot empty.
  for (int32_t attempt = 0, redraws = 0; attempt < max_unique_attempts && redraws < max_unique_redraws;) {
    // The test of w avoids a remainder by zero in a room one column wide. The last column is never
    // drawn: 500 + 31 wraps to 19 in a room that ends at 20.
    const int32_t x = (room.bounds.ul.x + (w ? KVT_RAND() % w : 0)) & 511;
    int32_t y = room.bounds.ul.y + (h ? KVT_RAND() % h : 0);
    const dungeon_location *loc = dungeon_tile(world_main, x, y);
    if (!loc || loc->tile[tile_layer_fore] != 0) {
      redraws++;  // not an attempt; bounded so a solid room ends the slot instead of the program
      continue;
    }
    // Asks for open space 3 columns wide and 4 rows high, with the drawn tile at the bottom
    // centre.
    if (!box_open(x, y - 3, y)) {
      attempt++;
      continue;
    }
    while (box_open(x, y - 2, y + 1)) y++;
    // y has been lowered until the box would hit something. With a solid row 105 and a start at y
    // = 100 it stops at 104, and ground is 105. Ground may also be one past the last row, hence
    // the range test before the lava lookup.
    const int32_t ground = y + 1;
    if (ground <= irlg_height - 1 && world_list[world_main].dungeon[ground][x].tile[tile_layer_fore] == tile_lava_id) {
      attempt++;
      continue;
    }
    const vector2d p = standing_position(x, y);
    int32_t minions = 0;
    const uint32_t id =
        monster_create_unique_in_room(unique_index, room.zone, &p, (uint32_t)room_index, room.level, &minions);
    // Returns true even when no monster was made: finding a spot uses up the slot, and the room's
    // count grows only by what exists.
    if (id != invalid_id) room.monsters += 1 + minions;  // only the monsters made
    return true;
  }
  return false;
}

// Refills the shared picker with room indices. Ordinary rooms must lie in the zone and carry no
// flags; a chain room is offered for every zone. The two conditions exclude each other, so no room
// is added twice.
void fill_unique_rooms(int32_t zone) {
  picker_size = 0;
  for (int32_t r = 0; r < rlg_data.num_rooms && r < max_dungeon_rooms; r++) {
    const dungeon_room &room = dungeon_rooms[r];
    if (room.world == world_main && room.zone == zone && room.flags == 0) picker_add(r);
    if (room.flags & room_flag_chain) picker_add(r);
  }
}

}  // namespace

// Bottom centre of a tile, where a unit stands: (10, 20) gives (10.5, 20.9999). Without the small
// offset the feet would floor to row 21.
vector2d standing_position(int32_t x, int32_t y) {
  const float bottom = (float)y + 1.0f;
  return vector2d{(float)x + 0.5f, bottom - 0.0001f};
}

bool populate_place_object(uint32_t world_id, int32_t object_class, vector2d position) {
  unit *object = object_new(object_class, world_id);
  if (!KVT_ASSERT_TEXT(object, "object")) return false;
  // The position is set first, because object_place_in_world enters the object where it stands.
  object->position = position;
  object_place_in_world(object);
  return true;
}

// True only when the foreground is empty afterwards, so a handler places nothing on a tile that
// still holds something. The range test on x matters because callers go on with the unwrapped
// column.
bool spawn_code_cleared(uint32_t world_id, int32_t x, int32_t y, int32_t code) {
  clear_spawn_tile(world_id, x, y, code);
  const dungeon_location *loc = dungeon_tile(world_id, x, y);
  return loc && x >= 0 && x < irlg_width && loc->tile[tile_layer_fore] == 0;
}

void spawn_torch(uint32_t world_id, int32_t x, int32_t y) {
  if (!spawn_code_cleared(world_id, x, y, code_torch)) return;
  const int32_t zone = y / zone_height;
  // The code is already gone here, so a row outside the zones ends as an empty tile without a
  // torch.
  if (!KVT_ASSERT_TEXT(zone >= 0, "torch_zone >= 0") || !KVT_ASSERT_TEXT(zone < num_zones, "torch_zone < num_zones"))
    return;
  populate_place_object(world_id, zone_torch_classes[zone], standing_position(x, y));
}

void spawn_door(uint32_t world_id, int32_t x, int32_t y) {
  if (!spawn_code_cleared(world_id, x, y, code_door)) return;
  // Codes directly left and right belong to the same door. Clearing them keeps a group of three,
  // visited at its middle, from producing more doors later. The neighbour of column 511 is column
  // 0.
  for (int32_t side : {x + 1, x - 1}) {
    const int32_t column = side & 511;
    if (world_list[world_id].dungeon[y][column].tile[tile_layer_fore] == code_door)
      clear_spawn_tile(world_id, column, y, code_door);
  }
  populate_place_object(world_id, object_door, standing_position(x, y));
}

void spawn_secret_enter(uint32_t world_id, int32_t x, int32_t y) {
  if (!spawn_code_cleared(world_id, x, y, code_secret_enter)) return;
  if (!KVT_ASSERT(world_id == world_main)) return;
  populate_place_object(world_main, object_secret_portal, standing_position(x, y));
  // portal_locations has the main world's portals at index 0 and the secret world's at index 1.
  // The object is placed before this call, so a second portal in a zone still appears but is not
  // recorded.
  record_portal(0, x, y);
}

void spawn_secret_exit(uint32_t world_id, int32_t x, int32_t y) {
  if (!spawn_code_cleared(world_id, x, y, code_secret_exit)) return;
  if (!KVT_ASSERT(world_id == world_secret)) return;
  populate_place_object(world_secret, object_secret_portal, standing_position(x, y));
  record_portal(1, x, y);
}

void spawn_mushroom(uint32_t world_id, int32_t x, int32_t y) {
  if (!spawn_code_cleared(world_id, x, y, code_mushroom)) return;
  int32_t mushroom_class = -1;
  // The picker yields an offset from the first mushroom class of the group. It is shared by other
  // choices, so it is filled directly before each draw.
  if (world_id == world_badlands) {
    picker_fill_mushroom_colors();
    mushroom_class = badlands_mushroom_first + picker_choose();
  } else {
    picker_fill_mushroom_types();
    mushroom_class = mushroom_first + picker_choose();
  }
  if (!KVT_ASSERT_TEXT(mushroom_class != -1, "mushroom_obj_type != -1")) return;
  populate_place_object(world_id, mushroom_class, standing_position(x, y));
}

void spawn_left_object(uint32_t world_id, int32_t x, int32_t y, int32_t code, int32_t object_class) {
  if (!spawn_code_cleared(world_id, x, y, code)) return;
  const vector2d centred = standing_position(x, y);
  // Centred on the tile's left edge instead of its middle: for x = 10 an object 2 wide covers
  // columns 9 and 10 exactly.
  populate_place_object(world_id, object_class, vector2d{(float)x, centred.y});
}

void spawn_centered_object(uint32_t world_id, int32_t x, int32_t y, int32_t code, int32_t object_class) {
  if (!spawn_code_cleared(world_id, x, y, code)) return;
  populate_place_object(world_id, object_class, standing_position(x, y));
}

int32_t get_boss_type(uint32_t world_id, int32_t zone) {
  if (!KVT_ASSERT(world_id != invalid_id) || !KVT_ASSERT(zone >= 1)) return 0;
  if (world_id == world_badlands) {
    if (!KVT_ASSERT(zone < num_badlands_zones)) return 0;
    return badlands_boss_classes[zone];
  }
  if (!KVT_ASSERT(zone < num_zones)) return 0;
  return zone_boss_classes[zone];
}

// Works on the main world only, from first_zone down to the last zone. The rooms of a zone are all
// drawn before its first monster is made.
void rooms_spawn_unique_monsters(uint32_t world_id, int32_t first_zone) {
  if (world_id != world_main || first_zone > num_zones - 1) return;
  for (int32_t zone = first_zone; zone < num_zones; zone++) {
    fill_unique_rooms(zone);
    int32_t rooms[unique_slots_per_zone];
    for (int32_t &room : rooms) {
      // Ends the whole run, not just this zone. A zone with two rooms fails on the third draw and
      // gets no uniques, while earlier zones keep theirs.
      if (!KVT_ASSERT(picker_current_size() > 0)) return;
      room = picker_choose();
      picker_remove_value(room);
    }
    // Each zone owns three consecutive unique indices: zone 2 uses 6, 7 and 8. A slot that finds
    // no spot is skipped.
    for (int32_t s = 0; s < unique_slots_per_zone; s++) place_unique(rooms[s], unique_slots_per_zone * zone + s);
  }
}

int32_t dungeon_spawn_map_boss(int32_t level) {
  if (!KVT_ASSERT_TEXT(level >= 18, "map_start_level >= maps_start_level - map_level_start_delta")) return invalid_id;
  if (!KVT_ASSERT_TEXT(level <= 103, "map_start_level <= max_monster_level - map_level_start_delta")) return invalid_id;
  if (!KVT_ASSERT(dungeon_difficulty_is_map(game_globals.difficulty))) return invalid_id;
  if (!KVT_ASSERT(map_boss_location.x >= 0) || !KVT_ASSERT(map_boss_location.x < irlg_width)) return invalid_id;
  if (!KVT_ASSERT(map_boss_location.y >= zone_height)) return invalid_id;
  if (!KVT_ASSERT_TEXT(map_boss_location.y < 2 * zone_height, "map_boss_location.y < irlg_maps_end_zones"))
    return invalid_id;
  if (!KVT_ASSERT_TEXT(map_boss_room_id >= 0 && map_boss_room_id < rlg_data.num_rooms,
                       "map_boss_room_id < ( dword )rlg_data.num_rooms"))
    return invalid_id;
  const vector2d p = standing_position(map_boss_location.x, map_boss_location.y);
  dungeon_room &room = dungeon_rooms[map_boss_room_id];
  // The accepted start levels 18 to 103 give bosses of level 25 to 110.
  const int32_t level_made = level + 7;
  if (map_boss_class == map_boss_twin_class) {
    // The twin class is made twice, 20 columns to the left and 21 to the right of the boss
    // location, and each one that succeeds is counted in the room.
    const vector2d left{p.x - 20.0f, p.y}, right{p.x + 21.0f, p.y};
    for (const vector2d &at : {left, right})
      if (monster_create(map_boss_twin_class, world_secret, &at, map_boss_room_id, level_made) != invalid_id)
        room.monsters++;
  } else if (monster_create(map_boss_class, world_secret, &p, map_boss_room_id, level_made) != invalid_id) {
    room.monsters++;
  }
  // invalid_id reports a failed precondition only; the class is returned even if monster_create
  // made nothing.
  return map_boss_class;
}

void dungeon_spawn_room_buildings() {
  for (int32_t r = 0; r < rlg_data.num_rooms && r < max_dungeon_rooms; r++) {
    dungeon_room &room = dungeon_rooms[r];
    if (!(room.flags & room_flag_building)) continue;
    // In a building room boss_exit.x holds the blueprint type, not a column.
    const int32_t type = room.boss_exit.x, x0 = room.bounds.ul.x, y0 = room.bounds.ul.y;
    const uint32_t w = room.world;
    // Fills the shared blueprint_layers that b refers to, so it must run again for each room
    // before b is read.
    blueprint_fill_arrays(type);
    const blueprint_layers_data &b = blueprint_layers;
    clear_rlg_blueprint_area(w, x0 + 12, y0, b.foreground, b.background, b.farback);
    blueprint_place(w, x0 + 12, y0, b.foreground, b.background, b.farback, false, true, type);
    // Looks at the blueprint's bottom row, cells 600 to 624. Under each cell other than -1 the
    // ground tile in row y0 + 1 becomes building floor; columns marked -1 keep their ground.
    for (int32_t i = 0; i < blueprint_width; i++) {
      if (b.foreground[blueprint_width * (blueprint_width - 1) + i] == -1) continue;
      const int32_t column = (x0 + i) & 511;
      const dungeon_location *ground = dungeon_tile(w, column, y0 + 1);
      // The lookup can be null below the world, and tiles that are building floor already need no
      // update.
      if (ground && ground->tile[tile_layer_fore] != tile_building_floor)
        dungeon_update_layered_tile(w, column, y0 + 1, tile_building_floor, tile_layer_fore, true);
    }
    dungeon_spawn_blueprint(w, x0 + 12, y0, invalid_id, b.spawns);
    room.level = 0;
  }
}

void dungeon_create_secret_surface() {
  if (!KVT_ASSERT_TEXT(world_rlg != nullptr, "world_rlg != NULL") || !world_list) return;
  rlg_clear();  // the generator's grids of the secret world's rows 0..319 are zero with it
  rlg_data.worlds[world_secret].start_x = KVT_RAND() % irlg_width;
  rlg_data.worlds[world_secret].start_y = 5;
  // Only the first zone's rows are emptied here. The loops after it cover the full height and run
  // once all these tiles are set, because surround flags depend on neighbouring tiles.
  for (int32_t y = 0; y < zone_height; y++)
    for (int32_t x = 0; x < irlg_width; x++) dungeon_init_location(world_secret, x, y, 0, 0, 0, false);
  for (int32_t y = 0; y < irlg_height; y++)
    for (int32_t x = 0; x < irlg_width; x++) {
      calculate_surround_flags(world_secret, x, y, 0);
      calculate_surround_flags(world_secret, x, y, 1);
    }
  calculate_average_depth(world_secret);
  // The grid pointers of every world are dropped, not just the secret one's, so nothing may use
  // them through rlg_data after this call. Nothing is freed here.
  for (rlg_output_world &w : rlg_data.worlds) w.fore = w.back = w.farback = w.prop = nullptr;
}
