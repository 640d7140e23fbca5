// Room placement: the surface rooms, the dungeon zones' main rooms, chains, boss entrances and
// extra rooms, the story rooms, and the secret world below the secret portal rooms.
#include <cstring>

#include "core/ec_assert.h"
#include "core/ec_random.h"
#include "world/g_rlg_local.h"

namespace {

// Places rooms in the main and secret worlds by drawing or deriving a position, testing the mask
// there and recording the room. A mask cell of 1 is free and place_room sets it to 0, so
// check_empty must run before rlg_place_and_add to detect an overlap. Placed rooms sit in
// world_rlg->rooms and refer to each other by index, with -1 for a free side.
// rlg_create_secret_world reads the portal and boss entrance rooms left by add_all_dungeon_rooms,
// so the dungeon has to be built first.
constexpr int tile_secret_filler = 42;
constexpr int tile_dungeon_farback = 52;
constexpr int farback_cleared = 212;
constexpr int chain_limit = 384;  // a chain ends before it would pass this many columns

// Sets up a room at (x, y) with the size of its type.
room_definition make_room(int room_type, int zone, int world, int flags, int x, int y) {
  room_definition room;
  // This clears the whole record, so the flags and position must be set after it.
  init_room_data(&room, room_type, zone, (unsigned)world);
  room.flags = flags;
  room.x = x;
  room.y = y;
  return room;
}

// Places, lists and attaches a room to the existing one on the side (both ways); its index or -1.
int place_attached(room_definition *room, int existing, int side) {
  // The room has to be in the list before it is attached, because attach_rooms rejects an index at
  // or above num_rooms.
  int index = rlg_place_and_add(room);
  if (index == -1) return -1;
  attach_rooms(existing, index, side);
  // Two steps on is the opposite side: a room attached on side 1, the right, refers back through
  // side 3, the left.
  attach_rooms(index, existing, (side + 2) % num_directions);
  return index;
}

// Ends a loop of up to rlg_abort_count attempts: asserts when the attempts ran out.
void check_attempts(int attempts) { KVT_ASSERT_TEXT(attempts < rlg_abort_count, "abort_count < rlg_abort_count"); }

}  // namespace

void init_room_data(room_definition *room, int room_type, int zone, unsigned world) {
  if (!KVT_ASSERT(room)) return;
  memset(room, 0, sizeof(*room));
  room->world = (int32_t)world;
  room->room_type = room_type;
  room->zone = zone;
  switch (room_type) {
    case room_type_horizontal_dirt:
    case room_type_unconnected_dirt:
    case 7:
    case 8:
    case 9:
    case 10:
    case room_type_main_secret_portal:
      room->width = 32, room->height = 32;
      break;
    case room_type_water:
      room->width = 16, room->height = 8;
      break;
    case room_type_story:
      room->width = 8, room->height = 8;
      break;
    case room_type_building:
      room->width = 25, room->height = 25;
      break;
    default:
      // Types above 19 without a case of their own are 32 columns wide, the remaining ones 64.
      // Both are 32 rows high.
      if (room_type > 19)
        room->width = 32, room->height = 32;
      else
        room->width = 64, room->height = 32;
  }
  // The memset leaves 0 here, which is a valid room index, so free sides need -1 explicitly.
  for (int32_t &a : room->attached) a = -1;
}

static bool valid_index_side(int room_index, int side) {
  if (!KVT_ASSERT(room_index >= 0)) return false;
  if (!KVT_ASSERT(room_index < world_rlg->num_rooms)) return false;
  if (!KVT_ASSERT_TEXT(side >= 0, "attached_side >= 0")) return false;
  return KVT_ASSERT_TEXT(side < num_directions, "attached_side < num_directions");
}

// Sets the new room flush against the given side, with the upper left corners aligned on the other
// axis. The new room's size must already be set, since sides 0 and 3 subtract it: a 32-row room
// above one at row 400 starts at row 368.
void calc_ul_connecting_location(int room_index, room_definition *new_room, int side) {
  if (!valid_index_side(room_index, side) || !KVT_ASSERT(new_room)) return;
  const room_definition &r = world_rlg->rooms[room_index];
  switch (side) {
    case 0:
      new_room->x = r.x, new_room->y = r.y - new_room->height;
      break;
    case 1:
      new_room->x = r.x + r.width, new_room->y = r.y;
      break;
    case 2:
      new_room->x = r.x, new_room->y = r.y + r.height;
      break;
    default:
      // The column may go negative and is stored that way; check_empty and place_room wrap each
      // column themselves. A 32-column room left of column 10 starts at -22, which is column 490.
      new_room->x = r.x - new_room->width, new_room->y = r.y;
      break;
  }
}

// False has two meanings: a bad index or side, which also asserts, or a side already taken, which
// does not.
bool check_room_index_side(int room_index, int side) {
  return valid_index_side(room_index, side) && world_rlg->rooms[room_index].attached[side] == -1;
}

bool check_empty(room_definition *room) {
  if (!KVT_ASSERT_TEXT(room, "new_room")) return false;
  // A room without rows counts as empty, even before its world and position are looked at.
  if (room->height == 0) return true;
  if (room->world < 0 || room->world >= num_worlds) return false;
  int h = world_get_height(room->world);
  // Rows do not wrap, so the whole height must lie inside the world before the mask is indexed.
  if (room->y < 0 || room->y + room->height > h) return false;
  int32_t(*mask)[irlg_width] = world_rlg->worlds[room->world].mask;
  for (int y = room->y; y < room->y + room->height; y++)
    for (int i = 0; i < room->width; i++)
      if (mask[y][rlg_wrap(room->x + i)] != 1) return false;
  return true;
}

void place_room(room_definition *room) {
  if (!KVT_ASSERT(room)) return;
  if (!KVT_ASSERT(room->world >= 0 && room->world < num_worlds)) return;
  int32_t(*mask)[irlg_width] = world_rlg->worlds[room->world].mask;
  for (int y = room->y; y < room->y + room->height; y++) {
    // A row outside the grid is skipped, while the room's other rows are still marked.
    if (!KVT_ASSERT_TEXT(y >= 0, "yy >= 0")) continue;
    if (!KVT_ASSERT_TEXT(y < irlg_height, "yy < irlg_height")) continue;
    for (int i = 0; i < room->width; i++) mask[y][rlg_wrap(room->x + i)] = 0;
  }
}

int add_to_room_list(room_definition *room) {
  if (!KVT_ASSERT(room)) return -1;
  int n = world_rlg->num_rooms;
  if (!KVT_ASSERT_TEXT(n < max_rooms, "world_rlg->num_rooms < max_rooms")) return -1;
  if (!KVT_ASSERT_TEXT(n >= 0, "world_rlg->num_rooms >= 0")) return -1;
  // The list holds a copy, so later changes to the caller's room do not reach it. The old count
  // becomes the new room's index.
  world_rlg->rooms[n] = *room;
  world_rlg->num_rooms = n + 1;
  return n;
}

// Writes one direction only; a two-way link takes a second call with the rooms swapped and the
// opposite side.
void attach_rooms(int r1, int r2, int side) {
  if (!KVT_ASSERT(r1 >= 0)) return;
  if (!KVT_ASSERT(r1 < world_rlg->num_rooms)) return;
  if (!KVT_ASSERT(r2 >= 0)) return;
  if (!KVT_ASSERT(r2 < world_rlg->num_rooms)) return;
  if (!KVT_ASSERT(side >= 0)) return;
  if (!KVT_ASSERT(side < num_directions)) return;
  world_rlg->rooms[r1].attached[side] = r2;
}

int rlg_place_and_add(room_definition *room) {
  // Nothing is tested for overlap here. The mask is marked before the list is tried, so the area
  // stays taken even when -1 comes back.
  place_room(room);
  int index = add_to_room_list(room);
  KVT_ASSERT_TEXT(index != -1, "new_room_index != invalid_id");
  return index;
}

// ---- surface and dungeon zones ----

void add_all_zone_0_rooms(int world) {
  int placed = 0, attempts = 0;
  for (; attempts < rlg_abort_count && placed < 14; attempts++) {
    int x = KVT_RAND() % irlg_width;
    // Rows 160..287, so a 32-row room reaches row 318 at the latest and stays inside zone 0.
    int y = KVT_RAND() % 128 + 160;
    room_definition room = make_room(room_type_unconnected_dirt, 0, world, 0, x, y);
    if (!check_empty(&room)) continue;
    rlg_place_and_add(&room);
    placed++;
  }
  check_attempts(attempts);
}

int chain_rooms_across(int room_index, int side, int zone) {
  int last = room_index, covered = 0;
  for (int tries = 0;; tries++) {
    // A chain whose next room can never fit ends where it is.
    if (!KVT_ASSERT_TEXT(tries < rlg_search_limit, "chain_tries < rlg_search_limit")) return last;
    bool thin = KVT_RAND() % 100 < 20;
    int width;
    // One draw in five asks for a thin room. A wide room that would reach chain_limit is replaced
    // by a thin one, and if that would not stay below the limit either, the chain ends.
    if (!thin && covered + rlg_room_wide < chain_limit)
      width = rlg_room_wide;
    else if (covered + rlg_room_thin <= chain_limit - 1)
      width = rlg_room_thin;
    else
      return last;
    int type = width == rlg_room_wide ? room_type_horizontal : room_type_horizontal_dirt;
    room_definition room = make_room(type, zone, world_main, rlg_room_flag_chained, 0, 0);
    if (!valid_index_side(last, side)) return last;
    if (!check_room_index_side(last, side)) continue;
    calc_ul_connecting_location(last, &room, side);
    // The next try draws the width again, so a thin room can still fit where a wide one did not.
    // The covered width grows only when a room is placed.
    if (!check_empty(&room)) continue;
    int index = place_attached(&room, last, side);
    if (index == -1) return -1;
    covered += width;
    last = index;
    if (covered > chain_limit - 1) return last;
  }
}

int add_boss_entrance(int room_index, int side, int zone) {
  if (!valid_index_side(room_index, side)) return -1;
  if (!check_room_index_side(room_index, side)) return -1;
  int type = side == 3 ? room_type_boss_enter_r : room_type_boss_enter_l;
  // add_secret_boss_rooms later finds the entrances by this flag.
  room_definition room = make_room(type, zone, world_main, rlg_room_flag_boss_entrance, 0, 0);
  calc_ul_connecting_location(room_index, &room, side);
  // The end of the chain fixes the position, so there is nothing to redraw and one failed test
  // ends the attempt.
  if (!KVT_ASSERT_TEXT(check_empty(&room), "check_empty( &new_room )")) return -1;
  return place_attached(&room, room_index, side);
}

// The zone's main room in the lowest band; its index, or -1 (asserted) when no spot was found.
static int add_zone_main_room(int zone) {
  int top = zone * zone_height;
  for (int tries = 0; tries < rlg_search_limit; tries++) {
    int x = kvt_rand() % irlg_width;
    // Gives rows top + 249 to top + 288. In zone 1 that is 569..608, so the 32-row room ends at
    // row 639 at the latest, the zone's last row.
    int y = top + 288 - kvt_rand() % 40;
    room_definition room = make_room(room_type_horizontal, zone, world_main, 0, x, y);
    if (check_empty(&room)) return rlg_place_and_add(&room);
  }
  KVT_ASSERT_TEXT(false, "main_room_tries < rlg_search_limit");
  return -1;
}

static void add_zone_extra_rooms(int zone) {
  int top = zone * zone_height, placed = 0, dirt_rooms = 0, attempts = 0;
  for (; attempts < rlg_abort_count && placed < 20; attempts++) {
    // Half of the draws ask for a dirt room until ten are placed; after that the plain unconnected
    // type is used.
    int type = KVT_RAND() % 100 >= 50 && dirt_rooms < 10 ? room_type_unconnected_dirt : room_type_unconnected;
    // Overrides the draw until the zone has its portal room, so that room is placed before the
    // other extra rooms. The zone's entry must be -1 beforehand for this to happen.
    if (secret_area_zones[zone] && placed_secret_area[zone] == -1) type = room_type_main_secret_portal;
    int x = KVT_RAND() % irlg_width;
    int y = top + KVT_RAND() % 256;
    room_definition room = make_room(type, zone, world_main, 0, x, y);
    if (!check_empty(&room)) continue;
    int index = rlg_place_and_add(&room);
    placed++;
    if (type == room_type_unconnected_dirt) dirt_rooms++;
    // Stops the override above and tells create_portal_areas which room to copy.
    if (type == room_type_main_secret_portal) placed_secret_area[zone] = index;
  }
  check_attempts(attempts);
}

void add_all_dungeon_rooms(int difficulty) {
  int last_zone = rlg_is_map_difficulty(difficulty) ? 1 : num_zones - 1;
  for (int zone = 1; zone <= last_zone; zone++) {
    // The main room and its chain come before the extra rooms, which could otherwise block the
    // space the chain needs.
    int main_room = add_zone_main_room(zone);
    if (main_room != -1) {
      int side = kvt_rand() % 100 < 50 ? 3 : 1;
      int last = chain_rooms_across(main_room, side, zone);
      // If no chain room fitted, last is still the main room and the entrance attaches directly to
      // it.
      if (last != -1) add_boss_entrance(last, side, zone);
    }
    add_zone_extra_rooms(zone);
  }
}

void add_all_story_rooms(int difficulty) {
  if (rlg_is_map_difficulty(difficulty)) return;
  for (int zone = 0; zone < num_zones; zone++) {
    // Three rooms in zone 5 and two in each other zone, 13 in all when every one finds a place.
    int wanted = zone == 5 ? 3 : 2, placed = 0, attempts = 0;
    for (; attempts < rlg_abort_count && placed < wanted; attempts++) {
      int x = KVT_RAND() % irlg_width;
      int c = KVT_RAND();
      // One draw serves both cases: 300 gives row 44 + 160 = 204 in zone 0 and row 640 + 44 = 684
      // in zone 2.
      int y = zone == 0 ? c % 128 + 160 : zone * zone_height + c % 256;
      room_definition room =
          make_room(room_type_story, zone, world_main, rlg_room_flag_no_monsters | rlg_room_flag_story, x, y);
      if (!check_empty(&room)) continue;
      rlg_place_and_add(&room);
      placed++;
    }
    check_attempts(attempts);
  }
}

// ---- the secret world ----

int chain_secret_rooms_across(int room_index, int side, int count, int zone) {
  int last = room_index;
  for (int i = 1; i <= count; i++) {
    // The end room is part of count, so a count of 3 gives two horizontal rooms and one end room.
    int type = i < count ? room_type_horizontal : (side == 3 ? room_type_secret_end_l : room_type_secret_end_r);
    room_definition room = make_room(type, zone, world_secret, 0, 0, 0);
    if (!valid_index_side(last, side)) return last;
    // Retrying the same room changes nothing (no draw in between): a room that does not fit
    // ends the chain at the last room placed.
    bool fits = check_room_index_side(last, side);
    if (fits) {
      calc_ul_connecting_location(last, &room, side);
      fits = check_empty(&room);
    }
    if (!KVT_ASSERT_TEXT(fits, "secret_chain_room_fits")) return last;
    int index = place_attached(&room, last, side);
    if (index == -1) return -1;
    last = index;
  }
  return last;
}

static void create_portal_areas() {
  for (int s = 0; s < num_zones; s++) {
    if (!secret_area_zones[s]) continue;
    // A zone whose extra rooms all failed has no portal room to copy: skip it.
    int source = placed_secret_area[s];
    if (!KVT_ASSERT_TEXT(source >= 0 && source < world_rlg->num_rooms, "placed_secret_area[s] != NULL")) continue;
    int d1 = KVT_RAND();
    const room_definition &main_room = world_rlg->rooms[source];
    if (!KVT_ASSERT_TEXT(s == main_room.zone, "s == placed_secret_area[s]->zone")) return;
    bool left = d1 % 100 < 50;
    // The portal room takes the position of its main-world counterpart, so the two share the same
    // coordinates.
    room_definition room = make_room(left ? room_type_secret_portal_l : room_type_secret_portal_r, s, world_secret, 0,
                                     main_room.x, main_room.y);
    if (!KVT_ASSERT_TEXT(check_empty(&room), "check_empty( &new_room )")) return;
    int portal = rlg_place_and_add(&room);
    // Three or four rooms, chained on the side that matches the portal type: 3 for the left one, 1
    // for the right.
    int count = KVT_RAND() % 2 + 3;
    if (portal != -1) chain_secret_rooms_across(portal, left ? 3 : 1, count, s);
  }
}

static void add_secret_boss_rooms() {
  // The count is read again on each pass, so boss rooms added here are visited too. Their flag
  // must not contain the entrance bit, or the loop would keep adding rooms.
  for (int i = 0; i < world_rlg->num_rooms; i++) {
    const room_definition &entrance = world_rlg->rooms[i];
    if (!(entrance.flags & rlg_room_flag_boss_entrance)) continue;
    room_definition room =
        make_room(room_type_boss, entrance.zone, world_secret, rlg_output_room_flag_boss, entrance.x, entrance.y);
    KVT_ASSERT_TEXT(check_empty(&room), "check_empty( &boss_room )");
    rlg_place_and_add(&room);
  }
}

void rlg_create_secret_world(int difficulty) {
  rlg_world_data &w = rlg_world(world_secret);
  for (int y = 0; y < irlg_height; y++)
    for (int x = 0; x < irlg_width; x++) {
      // Closes the first 320 rows to rooms and opens everything below. This has to be done before
      // any secret room is tested.
      w.mask[y][x] = y < zone_height ? 0 : 1;
      w.fore[y][x] = 0;
      w.back[y][x] = 0;
    }
  create_portal_areas();
  add_secret_boss_rooms();
  for (int y = 0; y < irlg_height; y++)
    for (int x = 0; x < irlg_width; x++) {
      // Cells still at 1 were claimed by no room and become solid filler. Room cells and the top
      // band keep the 0 written above.
      if (w.mask[y][x] == 1) w.fore[y][x] = w.back[y][x] = tile_secret_filler;
      // The cleared marker is tested first and the two cases exclude each other; otherwise a cell
      // just set to 0 would at once receive the default farback.
      if (w.farback[y][x] == farback_cleared)
        w.farback[y][x] = 0;
      else if (w.farback[y][x] == 0)
        w.farback[y][x] = tile_dungeon_farback;
    }
  rlg_add_clouds(world_secret);
  rlg_fill_bottom_rows(world_secret, difficulty);
  w.start_x = KVT_RAND() % irlg_width;
  // The last row of the band that was closed to rooms.
  w.start_y = 319;
}
