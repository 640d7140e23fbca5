// World creation: the generator's spawn codes, the room monsters, the population of all worlds
// and the roaming monsters.
#include "core/ec_assert.h"
#include "core/ec_random.h"
#include "environment/g_objects.h"
#include "generated/kvt_ids.h"
#include "items/item_defs.h"
#include "monsters/g_monsters_create.h"
#include "monsters/g_monsters_spawn.h"
#include "monsters/monster_defs.h"
#include "units/g_game_globals.h"
#include "units/g_units.h"
#include "world/g_dungeon_create.h"
#include "world/g_dungeon_populate.h"
#include "world/g_rlg.h"
#include "world/world_local.h"

namespace {

// Turns the generator's output into the starting contents of the worlds. For each world,
// dungeon_populate_worlds first scans the tiles, where every handled spawn code becomes an object,
// a tile change or a location noted in dungeon_rooms. It then walks the rooms and creates
// monsters, using the locations the scan collected, so the scan must come first. Roaming monsters
// have their own entry point, which belongs before the scan because it looks for door codes still
// standing in the tiles.
constexpr int32_t max_monster_attempts = 1000;
constexpr int32_t max_roaming_tries = 100000;  // random spots tried for one roaming monster
constexpr int32_t room_monster_class_17 = monster_class_ghoul;
constexpr int32_t roaming_monster_class = monster_class_bone_dragon;
constexpr int32_t door_spawn_code = 160;  // becomes a closed door, solid, once the codes are spawned
constexpr int32_t supply_chest_class = object_class_chest;
constexpr int32_t miniboss_marker_class = object_class_object_177;
constexpr int32_t story_stand_class = object_class_object_154;
constexpr int32_t story_stand_background = 115;
constexpr int32_t supply_chest_classes[6] = {105, 100, 102, 103, 97, 98};
// The list above without 102 and 103, used for game styles 3 and 4.
constexpr int32_t survival_supply_chest_classes[4] = {105, 100, 97, 98};
constexpr int32_t torch_classes[4] = {179, 181, 180, 182};

// The standing positions of a tile: centred and at the left edge.
vector2d centred_spot(int32_t x, int32_t y) { return vector2d{(float)x + 0.5f, (float)y + 1.0f - 0.0001f}; }
// Taking 0.0001 off the lower edge keeps the point inside its own tile: row 10 gives about
// 10.9999, which still floors to 10.
vector2d left_spot(int32_t x, int32_t y) { return vector2d{(float)x, (float)y + 1.0f - 0.0001f}; }

// Creates and places an object; null (reported) when it cannot be made.
unit *place_object(uint32_t world_id, int32_t object_class, vector2d position, float facing = 0.0f) {
  unit *object = object_new(object_class, world_id);
  if (!KVT_ASSERT(object)) return nullptr;
  object->position = position;
  // A facing of 0 leaves forces.x as object_new set it.
  if (facing != 0.0f) object->forces.x = facing;
  if (!KVT_ASSERT(object->position.x < (float)irlg_width)) return nullptr;
  if (!KVT_ASSERT(object->position.x >= 0.0f)) return nullptr;
  object_place_in_world(object);
  return object;
}

// The room of a tile, or null (reported) when the tile has none.
dungeon_room *tile_room(uint32_t world_id, int32_t x, int32_t y) {
  const uint32_t room_id = world_list[world_id].dungeon[y][x].room_id;
  // invalid_id is tested apart from the range checks, so a tile without a room is reported as
  // such.
  if (!KVT_ASSERT(room_id != invalid_id)) return nullptr;
  if (!KVT_ASSERT(room_id < (uint32_t)rlg_data.num_rooms)) return nullptr;
  // The generator's room count is not taken as proof of the array's size, so the id is held
  // against both limits before it indexes dungeon_rooms.
  if (!KVT_ASSERT_TEXT(room_id < (uint32_t)max_dungeon_rooms, "room_id < max_rooms")) return nullptr;
  return &dungeon_rooms[room_id];
}

// ---- the spawn-code handlers, by code -----------------------------------------------------------

using spawn_handler = void (*)(uint32_t world_id, int32_t x, int32_t y, int32_t code, int32_t object_class);

void spawn_monster_spot(uint32_t w, int32_t x, int32_t y, int32_t, int32_t) {
  dungeon_room *room = tile_room(w, x, y);
  // Spots beyond max_monster_locations are dropped without a report; the room just has fewer saved
  // spots to draw from.
  if (room && room->num_monster_locations < max_monster_locations)
    room->monster_locations[room->num_monster_locations++] = ivector2d{x, y};
}

void spawn_boss_spot(uint32_t w, int32_t x, int32_t y, int32_t, int32_t) {
  dungeon_room *room = tile_room(w, x, y);
  if (!room) return;
  if (!KVT_ASSERT_TEXT(room->flags & rlg_output_room_flag_boss,
                       "dungeon_rooms[room_id].flags & rlg_output_room_flag_boss"))
    return;
  // The boss spot takes slot 0 and sets the count to 1, which discards ordinary spots collected
  // earlier in the scan. spawn_boss_room reads slot 0, so the boss must stay there.
  room->monster_locations[0] = ivector2d{x, y};
  room->num_monster_locations = 1;
}

void spawn_boss_exit(uint32_t w, int32_t x, int32_t y, int32_t, int32_t) {
  dungeon_room *room = tile_room(w, x, y);
  if (!room) return;
  if (!KVT_ASSERT_TEXT(room->flags & rlg_output_room_flag_boss,
                       "dungeon_rooms[room_id].flags & rlg_output_room_flag_boss"))
    return;
  room->boss_exit = ivector2d{x, y};
}

void spawn_miniboss_spot(uint32_t w, int32_t x, int32_t y, int32_t, int32_t) {
  dungeon_room *room = tile_room(w, x, y);
  if (!room) return;
  if (!KVT_ASSERT_TEXT(room->flags & rlg_output_room_flag_miniboss,
                       "dungeon_rooms[ room_id ].flags & rlg_output_room_flag_miniboss"))
    return;
  // As for the boss, slot 0 is the one spawn_miniboss_room reads, and earlier spots of the room
  // are given up.
  room->monster_locations[0] = ivector2d{x, y};
  room->num_monster_locations = 1;
}

void spawn_chest_spot(uint32_t w, int32_t x, int32_t y, int32_t, int32_t) {
  dungeon_room *room = tile_room(w, x, y);
  // A room keeps one chest location: with several codes, the last one in scan order wins.
  if (room) room->chest_location = ivector2d{x, y};
}

void spawn_platform(uint32_t w, int32_t x, int32_t y, int32_t, int32_t) {
  // The code has already been cleared from the foreground, so this flag is all that marks the
  // platform here.
  world_list[w].dungeon[y][x].flags |= dbits_platform;
}

void spawn_supply_chest(uint32_t w, int32_t x, int32_t y, int32_t, int32_t) {
  int32_t object_class = supply_chest_class;
  // Draws 0 to 24 out of 0 to 99, a quarter of the cases, swap the plain chest for one of the
  // listed classes.
  if (KVT_RAND() % 100 <= 24) {
    if (game_style == 3 || game_style == 4)
      object_class = survival_supply_chest_classes[KVT_RAND() % 4];
    else
      object_class = supply_chest_classes[KVT_RAND() % 6];
  }
  place_object(w, object_class, centred_spot(x, y));
}

void spawn_placed_object(uint32_t w, int32_t x, int32_t y, int32_t, int32_t object_class) {
  place_object(w, object_class, centred_spot(x, y));
}

void spawn_story_stand(uint32_t w, int32_t x, int32_t y, int32_t, int32_t) {
  // With no story room in the dungeon there is no page to number from. The code is already cleared
  // by now, so the tile simply stays empty.
  if (first_story_room == -1) return;
  unit *stand = place_object(w, story_stand_class, left_spot(x, y));
  if (!stand) return;
  const int32_t room_id = (int32_t)world_list[w].dungeon[y][x].room_id;
  // Pages start at 1 and follow room ids: with first_story_room 12, a stand in room 14 shows page
  // 3. Story rooms therefore need consecutive ids for their pages to run without gaps.
  object_story_stand_set_page(stand->id, room_id - first_story_room + 1);
  world_list[w].dungeon[y][x].tile[tile_layer_back] = story_stand_background;
}

// The handlers that clear their code themselves (world population) take only the tile.
template <void (*handler)(uint32_t, int32_t, int32_t)>
void by_population(uint32_t w, int32_t x, int32_t y, int32_t, int32_t) {
  // Adapts a three-argument handler to the table's signature by dropping the code and the object
  // class.
  handler(w, x, y);
}

void left_object(uint32_t w, int32_t x, int32_t y, int32_t code, int32_t object_class) {
  spawn_left_object(w, x, y, code, object_class);
}

void centred_object(uint32_t w, int32_t x, int32_t y, int32_t code, int32_t object_class) {
  spawn_centered_object(w, x, y, code, object_class);
}

// clears_itself has to match what the handler does. clear_spawn_tile reports a tile that no longer
// holds its code, so clearing in both places would trip its assertion.
struct spawn_code_row {
  int32_t code;
  spawn_handler handler;
  int32_t object_class;  // for the object handlers
  bool clears_itself;    // the handler clears the code (world population); else it is cleared first
};

// clang-format off
constexpr spawn_code_row spawn_code_rows[] = {
  {151, spawn_monster_spot,                  0, false},
  {152, spawn_boss_spot,                     0, false},
  {153, spawn_boss_exit,                     0, false},
  {154, by_population<spawn_torch>,          0, true},
  {155, spawn_platform,                      0, false},
  {156, spawn_chest_spot,                    0, false},
  {157, spawn_supply_chest,                  0, false},
  {158, left_object,                        74, true},
  {159, left_object,                        76, true},
  {160, by_population<spawn_door>,           0, true},
  {163, spawn_placed_object,                84, false},
  {172, by_population<spawn_secret_enter>,   0, true},
  {173, by_population<spawn_secret_exit>,    0, true},
  {174, spawn_placed_object,                86, false},
  {175, left_object,                        97, true},
  {176, left_object,                        98, true},
  {177, left_object,                        99, true},
  {178, left_object,                       101, true},
  {179, left_object,                       100, true},
  {181, left_object,                       102, true},
  {182, left_object,                       103, true},
  {183, left_object,                       105, true},
  {184, left_object,                       104, true},
  {185, centred_object,                    106, true},
  {189, by_population<spawn_mushroom>,       0, true},
  {192, centred_object,                    136, true},
  {213, spawn_story_stand,                   0, false},
  {219, spawn_miniboss_spot,                 0, false},
};
// clang-format on

const spawn_code_row *find_spawn_code(int32_t code) {
  // A linear search is enough for this short table; the codes in it are unique, so row order does
  // not matter.
  for (const spawn_code_row &row : spawn_code_rows)
    if (row.code == code) return &row;
  return nullptr;
}

// ---- room monsters ------------------------------------------------------------------------------

int32_t room_monster_count(const dungeon_room &room, int32_t w) {
  // A room exactly 64 tiles wide gets 21 to 26 monsters, other widths 11 to 13.
  int32_t n = w == 64 ? KVT_RAND() % 6 + 21 : KVT_RAND() % 3 + 11;
  if (room.flags & room_flag_all_class_17) n *= 2;
  // Halving comes after doubling and rounds down: 13 becomes 6 with this flag alone, and stays 13
  // when both flags are set.
  if (room.flags & room_flag_half_monsters) n /= 2;
  return n;
}

// One attempt's spot: a saved monster location (taken out of the room) or a random tile.
ivector2d draw_monster_spot(dungeon_room &room, int32_t attempt, int32_t w, int32_t h) {
  const int32_t r = KVT_RAND();
  // The first ten attempts use a saved location about one time in ten and otherwise try a random
  // tile. From attempt 10 on, saved locations are used for as long as any remain.
  if (room.num_monster_locations > 0 && (attempt >= 10 || r % 100 < 10)) {
    const int32_t k = KVT_RAND() % room.num_monster_locations;
    const ivector2d spot = room.monster_locations[k];
    // The last entry fills the gap, so order is not kept: taking slot 1 of 5 moves slot 4 there
    // and leaves 4. The spot is used up even if the caller then rejects it, which stops a bad
    // location from being drawn again.
    room.monster_locations[k] = room.monster_locations[--room.num_monster_locations];
    return spot;
  }
  // The test for zero width avoids a remainder by zero; such a room uses its left column.
  const int32_t dx = w > 0 ? KVT_RAND() % w : 0;
  // Columns wrap around the world: with 512 columns, 500 + 20 gives 8. Adding the width before the
  // second remainder also brings a negative start into range, so -3 gives 509.
  const int32_t x = ((room.bounds.ul.x + dx) % irlg_width + irlg_width) % irlg_width;
  // Rows do not wrap. The caller skips a spot for which dungeon_tile returns null.
  const int32_t y = room.bounds.ul.y + (h > 0 ? KVT_RAND() % h : 0);
  return ivector2d{x, y};
}

// The room's group class for a random room monster, or -1 (reported) when the group is unusable.
int32_t random_room_monster_class(uint32_t world_id, const dungeon_room &room) {
  if (!KVT_ASSERT(room.zone >= 0)) return -1;
  if (!KVT_ASSERT(room.zone < num_zones)) return -1;
  const monster_spawn_group &group = monster_spawn_groups[world_id][room.zone];
  // An empty group would make the draw below a remainder by zero.
  if (!KVT_ASSERT_TEXT(group.num_monster_types > 0, "num_monster_types > 0")) return -1;
  // A zone holds up to eight classes; a full group is as usable as a shorter one.
  if (!KVT_ASSERT_TEXT(group.num_monster_types <= max_monster_types_per_zone,
                       "num_monster_types <= max_monster_types_per_zone"))
    return -1;
  // Each slot is equally likely, so a class listed twice comes up twice as often.
  const int32_t monster_type = group.monster_types[KVT_RAND() % group.num_monster_types];
  if (!KVT_ASSERT(monster_type >= 0)) return -1;
  if (!KVT_ASSERT(monster_type < num_monster_definitions)) return -1;
  return monster_type;
}

// Places one room monster; false when every attempt failed.
bool spawn_room_monster(uint32_t world_id, int32_t room_index, int32_t w, int32_t h) {
  dungeon_room &room = dungeon_rooms[room_index];
  // The bound lets a room with no usable spot give up instead of searching forever.
  for (int32_t attempt = 0; attempt < max_monster_attempts; attempt++) {
    const ivector2d spot = draw_monster_spot(room, attempt, w, h);
    const dungeon_location *loc = dungeon_tile(world_id, spot.x, spot.y);
    if (!loc || loc->tile[tile_layer_fore] != rlg_tile_empty) continue;
    vector2d p = centred_spot(spot.x, spot.y);
    // The monster needs a free 2 by 3 box at the start, with platforms counting as obstacles.
    if (dungeon_test_box_area(world_id, &p, 2.0f, 3.0f, dbits_collide_or_platform) != boxcollide_hit_none) continue;
    // Drops the box one tile at a time until it hits something, so p ends one tile below the last
    // free position. Starting at 10.9999 with the first hit at 14.9999, the floor row is 14 and
    // the monster stands at 13.9999.
    while (dungeon_test_box_area(world_id, &p, 2.0f, 3.0f, dbits_collide_or_platform) == boxcollide_hit_none)
      p.y += 1.0f;
    // Only the tile under the middle of the box is tested for lava; a floor outside the grid does
    // not reject the spot.
    const dungeon_location *floor_tile = dungeon_tile(world_id, spot.x, dungeon_floor(p.y));
    if (floor_tile && floor_tile->tile[tile_layer_fore] == tile_lava) continue;
    const vector2d position{p.x, p.y - 1.0f};
    // Rooms with the class 17 flag never consult the zone's group, so an unusable group does not
    // matter to them.
    const int32_t monster_class =
        (room.flags & room_flag_all_class_17) ? room_monster_class_17 : random_room_monster_class(world_id, room);
    // A bad class or a failed creation is not retried: the spot was good, so the search ends and
    // the room gets one monster fewer.
    if (monster_class >= 0 && monster_create(monster_class, world_id, &position, room_index, room.level) != invalid_id)
      room.monsters++;  // only monsters made count, so the room can empty
    return true;
  }
  return false;
}

void spawn_miniboss_room(uint32_t world_id, int32_t i) {
  dungeon_room &room = dungeon_rooms[i];
  // Only reports a wrong world; the miniboss is still created.
  KVT_ASSERT(world_id == world_badlands);
  // Relies on the tile scan having stored the miniboss spot in slot 0.
  const ivector2d spot = room.monster_locations[0];
  const vector2d p{(float)spot.x, (float)spot.y + 1.0f - 0.0001f};
  if (monster_create(get_boss_type(world_id, room.zone), world_id, &p, i, room.level) != invalid_id) room.monsters++;
  // The marker goes to the same point even if the monster could not be created; 1.0f is its
  // facing.
  place_object(world_id, miniboss_marker_class, p, 1.0f);
}

void spawn_boss_room(uint32_t world_id, int32_t i, int32_t difficulty) {
  dungeon_room &room = dungeon_rooms[i];
  // On map difficulties no boss is created here. Its place, room and class are stored in globals
  // instead, and room.monsters does not count it.
  if (dungeon_difficulty_is_map(difficulty)) {
    map_boss_location = room.monster_locations[0];
    map_boss_room_id = i;
    map_boss_class = rlg_data.map_boss_class;
    return;
  }
  const vector2d p{(float)room.monster_locations[0].x, (float)room.monster_locations[0].y};
  if (monster_create(get_boss_type(world_id, room.zone), world_id, &p, i, room.level) != invalid_id) room.monsters++;
}

void spawn_ordinary_room(uint32_t world_id, int32_t i) {
  const dungeon_room &room = dungeon_rooms[i];
  int32_t w = room.bounds.lr.x - room.bounds.ul.x;
  // A room across the seam has its right edge at a smaller column than its left: from 500 to 20 is
  // -480, which becomes 32 with 512 columns.
  if (w < 0) w += irlg_width;
  const int32_t h = room.bounds.lr.y - room.bounds.ul.y;
  const int32_t n = room_monster_count(room, w);
  // A failed placement is ignored, so n is an upper limit rather than a promise.
  for (int32_t k = 0; k < n; k++) spawn_room_monster(world_id, i, w, h);
}

}  // namespace

void clear_spawn_tile(uint32_t world_id, int32_t x, int32_t y, int32_t code) {
  if (!KVT_ASSERT(world_id < num_worlds)) return;
  if (!KVT_ASSERT(y >= 0)) return;
  if (!KVT_ASSERT(y < irlg_height)) return;
  if (!KVT_ASSERT(x >= 0)) return;
  if (!KVT_ASSERT(x < irlg_width)) return;
  if (!KVT_ASSERT(world_list != NULL)) return;
  dungeon_location &loc = world_list[world_id].dungeon[y][x];
  // Guards against wiping a tile that something else has changed since the code was read.
  if (!KVT_ASSERT_TEXT(loc.tile[tile_layer_fore] == code,
                       "world_list[ world_id ].dungeon[y][x].tile[layer_foreground] == tile"))
    return;
  // A spawn code is expected in open space; a colliding tile is reported and keeps its code.
  if (!KVT_ASSERT_TEXT((loc.flags & dbits_collide) == 0,
                       "( world_list[ world_id ].dungeon[y][x].flags & dbits_collide ) == 0"))
    return;
  loc.tile[tile_layer_fore] = rlg_tile_empty;
}

void dungeon_process_spawn_codes(uint32_t world_id, int32_t difficulty) {
  if (!dungeon_world_ok(world_id)) return;
  int32_t end = world_get_end_zones((int)world_id, difficulty);
  // The result is used as a row limit, so it is cut to the grid's height before it indexes the
  // tiles.
  if (end > irlg_height) end = irlg_height;
  for (int32_t y = 0; y < end; y++)
    for (int32_t x = 0; x < irlg_width; x++) {
      const int32_t code = world_list[world_id].dungeon[y][x].tile[tile_layer_fore];
      // Skips ordinary tiles cheaply, before the table search.
      if (code < first_spawn_code) continue;
      const spawn_code_row *row = find_spawn_code(code);
      if (!row) continue;  // codes nobody handles stay in the tile
      // Clearing comes before the handler so that it works on an empty tile. Code 163 is cleared
      // here and then placed as class 84, while 158 reaches its handler with the code still in the
      // tile.
      if (!row->clears_itself) clear_spawn_tile(world_id, x, y, code);
      row->handler(world_id, x, y, code, row->object_class);
    }
}

void dungeon_rooms_spawn_monsters(uint32_t world_id, int32_t difficulty) {
  if (!dungeon_world_ok(world_id)) return;
  create_main_spawn_groups(difficulty);
  // The secret world shares the main world's groups, so the copy has to follow
  // create_main_spawn_groups.
  for (int32_t z = 0; z < num_spawn_group_zones; z++)
    monster_spawn_groups[world_secret][z] = monster_spawn_groups[world_main][z];
  create_badlands_spawn_groups(difficulty);
  int32_t num_rooms = rlg_data.num_rooms;
  // A count that is too large is reported and cut, so the loop stays inside dungeon_rooms.
  if (!KVT_ASSERT(num_rooms <= max_dungeon_rooms)) num_rooms = max_dungeon_rooms;
  for (int32_t i = 0; i < num_rooms; i++) {
    const dungeon_room &room = dungeon_rooms[i];
    if (room.world != world_id || (room.flags & room_flag_no_monsters)) continue;
    // The miniboss flag is tested first and wins if a room carries both flags.
    if (room.flags & room_flag_miniboss)
      spawn_miniboss_room(world_id, i);
    else if (room.flags & room_flag_boss)
      spawn_boss_room(world_id, i, difficulty);
    else
      spawn_ordinary_room(world_id, i);
  }
}

void dungeon_populate_worlds(int32_t first_unique_zone, int32_t difficulty) {
  if (!KVT_ASSERT(world_list != NULL)) return;
  // Must be settled before the tile scan, because the story stands count their pages from it. It
  // stays -1 when no room has the story flag.
  first_story_room = -1;
  for (int32_t i = 0; i < max_dungeon_rooms && first_story_room == -1; i++)
    if (dungeon_rooms[i].flags & room_flag_story) first_story_room = i;
  // Empties the shared picker first, so entries left from an earlier use cannot be chosen as
  // torches.
  picker_size = 0;
  for (int32_t object_class : torch_classes) picker_add(object_class);
  for (int32_t &torch : zone_torch_classes) torch = picker_choose();
  // Within a world the order matters: the scan fills the monster locations that the room pass then
  // draws from.
  for (uint32_t w = 0; w < num_worlds; w++) {
    dungeon_process_spawn_codes(w, difficulty);
    dungeon_rooms_spawn_monsters(w, difficulty);
    rooms_spawn_unique_monsters(w, first_unique_zone);
  }
  dungeon_spawn_room_buildings();
}

// A random open spot of a zone for a roaming monster, standing on the ground; false when none
// was found within the bound.
static bool roaming_spot(int32_t zone, vector2d *p) {
  for (int32_t tries = 0; tries < max_roaming_tries; tries++) {
    p->x = (float)(KVT_RAND() % irlg_width) + 0.5f;
    // Picks a row inside the zone and stands at its lower edge: draw 0 gives the zone's first row,
    // draw zone_height - 1 its last.
    p->y = (float)(KVT_RAND() % zone_height + zone_height * zone + 1) - 0.0001f;
    // Unlike the room monsters, this test looks at dbits_collide alone, so platforms neither block
    // the spot nor stop the fall.
    if (dungeon_test_box_area(world_main, p, 1.9f, 1.0f, dbits_collide) != boxcollide_hit_none) continue;
    while (dungeon_test_box_area(world_main, p, 1.9f, 1.0f, dbits_collide) == boxcollide_hit_none) p->y += 1.0f;
    // The roaming monsters come before the spawn codes: a spot on a door's code would be shut in
    // the door's solid tile.
    const int32_t feet = dungeon_floor(p->y - 1.0f);
    // p is on the first colliding position, so the feet are one row higher. The mask wraps the
    // column and relies on irlg_width being a power of two.
    if (feet >= 0 && feet < irlg_height &&
        world_list[world_main].dungeon[feet][dungeon_floor(p->x) & (irlg_width - 1)].tile[tile_layer_fore] ==
            door_spawn_code)
      continue;
    return true;
  }
  // Reports the failure and returns the assertion's false as the result.
  return KVT_ASSERT_TEXT(false, "roaming monster spot found");
}

void dungeon_spawn_roaming_monsters(int32_t first_zone, int32_t end_zone) {
  if (!KVT_ASSERT(world_list != NULL)) return;
  if (!KVT_ASSERT(first_zone >= 0)) return;
  if (!KVT_ASSERT(end_zone <= num_zones)) return;
  for (int32_t z = first_zone; z < end_zone; z++) {
    // Zone 0 gets at most 6 roaming monsters, every other zone at most 16.
    const int32_t count = z == 0 ? 6 : 16;
    for (int32_t k = 0; k < count; k++) {
      vector2d p{};
      if (!roaming_spot(z, &p)) break;  // a zone without room gets no more roaming monsters
      // roaming_spot leaves p one tile into the ground, so the monster is put one higher.
      const vector2d position{p.x, p.y - 1.0f};
      // Room index -1 ties the monster to no room, so no room's monster count changes.
      monster_create(roaming_monster_class, world_main, &position, -1, 0);
    }
  }
}
