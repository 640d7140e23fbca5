// Level generator: room placement, chains, the secret world and the badlands.
#include <gtest/gtest.h>

#include "rlg_test_util.h"
#include "support/assert_log.h"

namespace {

const room_definition &room_at(int i) { return world_rlg->rooms[i]; }

// A room's mask cells are all taken (0).
bool room_taken(const room_definition &r) {
  // Columns wrap through & 511 because chains store x unwrapped: a room at -5 starts in column
  // 507. Rows don't wrap. One free cell is enough to return false.
  for (int y = r.y; y < r.y + r.height; y++)
    for (int i = 0; i < r.width; i++)
      if (world_rlg->worlds[r.world].mask[y][(r.x + i) & 511] != 0) return false;
  return true;
}

// Builds a complete world from the seed parameter before each test, so the tests below check rules
// that must hold for any world, not fixed positions.
struct created_world : ::testing::TestWithParam<uint32_t> {
  void SetUp() override {
    rlg_test_start(GetParam());
    rlg_create(&rlg_data);
  }
};

TEST_P(created_world, ChainsStayWithinTheirColumnsAndEndInABossEntrance) {
  int entrances = 0;
  for (int i = 0; i < world_rlg->num_rooms; i++) {
    const room_definition &main = room_at(i);
    // Keeps just the rooms a chain can start from: type 0 in a main world zone below the surface.
    // Rooms already inside a chain carry the chained flag and would otherwise be walked again from
    // the middle.
    if (main.world != 0 || main.zone == 0 || main.room_type != 0 || (main.flags & rlg_room_flag_chained)) continue;
    // For zone 1 the limit is 320 + 249 = 569. Extra rooms of type 0 higher up in the zone are
    // skipped.
    if (main.y < main.zone * 320 + 249) continue;  // an extra room, not the zone's main room
    // Walk the chain from the main room on the side it grew.
    int side = main.attached[1] != -1 ? 1 : 3;
    // The main room's own width is not part of the sum, and last starts at the main room so that
    // the first link back can be checked too.
    int covered = 0, current = main.attached[side], last = i;
    while (current != -1 && (room_at(current).flags & rlg_room_flag_chained)) {
      const room_definition &r = room_at(current);
      // Sides are numbered so that (side + 2) % 4 is the opposite one: 1 is right, 3 is left.
      // Every link must be set in both rooms.
      EXPECT_EQ(r.attached[(side + 2) % 4], last);
      EXPECT_EQ(r.y, main.y);
      covered += r.width;
      last = current;
      current = r.attached[side];
    }
    EXPECT_GT(covered, 0);
    EXPECT_LT(covered, 384);
    EXPECT_GE(covered, 384 - 64);  // it stops only when the next thin room would pass 384
    // A chain can end with no entrance, as add_boss_entrance returns -1 when the place is
    // occupied. That is why the final check is a lower bound and not one entrance per zone.
    if (current != -1) {
      const room_definition &e = room_at(current);
      EXPECT_EQ(e.flags, rlg_room_flag_boss_entrance);
      // A chain that grew left ends in the type with _r, one that grew right in the type with _l.
      EXPECT_EQ(e.room_type, side == 3 ? room_type_boss_enter_r : room_type_boss_enter_l);
      entrances++;
    }
  }
  EXPECT_GE(entrances, 4);
}

// Below means the same x and y in world 1, not a larger row. The two rooms are paired by position
// alone, since no link between them is stored.
TEST_P(created_world, EveryBossEntranceHasASecretBossRoomBelowIt) {
  for (int i = 0; i < world_rlg->num_rooms; i++) {
    const room_definition &e = room_at(i);
    if (!(e.flags & rlg_room_flag_boss_entrance)) continue;
    bool found = false;
    for (int j = 0; j < world_rlg->num_rooms; j++) {
      const room_definition &b = room_at(j);
      if (b.world == 1 && b.room_type == room_type_boss && b.x == e.x && b.y == e.y) {
        EXPECT_EQ(b.flags, rlg_output_room_flag_boss);
        EXPECT_EQ(b.zone, e.zone);
        found = true;
      }
    }
    EXPECT_TRUE(found) << i;
  }
}

TEST_P(created_world, ExtraRoomsAndSecretPortals) {
  // Zone 0 is left out, as it is the surface. The counters start again for each zone.
  for (int z = 1; z < num_zones; z++) {
    int thin = 0, portals = 0, first_extra = -1;
    for (int i = 0; i < world_rlg->num_rooms; i++) {
      const room_definition &r = room_at(i);
      if (r.world != 0 || r.zone != z) continue;
      if (r.room_type == room_type_unconnected_dirt) thin++;
      // Rooms are listed in the order they are made, so the lowest index is the first extra room.
      // The portal room's own type has to be among these numbers, or the comparison with i below
      // could not hold.
      if ((r.room_type == 2 || r.room_type == 3 || r.room_type == 16) && first_extra == -1) first_extra = i;
      if (r.room_type == room_type_main_secret_portal) {
        portals++;
        EXPECT_EQ(i, first_extra);  // made at the first successful extra-room attempt
        EXPECT_EQ(placed_secret_area[z], i);
      }
    }
    EXPECT_LE(thin, 10);
    // A flagged zone must have exactly one portal room, and an unflagged zone none.
    EXPECT_EQ(portals, secret_area_zones[z] ? 1 : 0);
  }
  // Secret portal rooms lie under their main-world rooms; type 7 chains run left and end in 10.
  for (int z = 0; z < num_zones; z++) {
    if (!secret_area_zones[z]) continue;
    const room_definition &main = room_at(placed_secret_area[z]);
    for (int i = 0; i < world_rlg->num_rooms; i++) {
      const room_definition &p = room_at(i);
      if (p.world != 1 || (p.room_type != 7 && p.room_type != 8) || p.zone != z) continue;
      EXPECT_EQ(p.x, main.x);
      EXPECT_EQ(p.y, main.y);
      // Type 7 grows left and type 8 right. The count leaves out the portal room but includes the
      // end room, so 3 means two rooms and then the end.
      int side = p.room_type == 7 ? 3 : 1, current = i, count = 0;
      while (room_at(current).attached[side] != -1) current = room_at(current).attached[side], count++;
      EXPECT_TRUE(count == 3 || count == 4);
      EXPECT_EQ(room_at(current).room_type, p.room_type == 7 ? 10 : 9);
    }
  }
}

// Tests the mask and the room list against each other: the mask could be right while two listed
// rooms share cells, or the other way round.
TEST_P(created_world, RoomsTakeTheirMaskAndNeverOverlap) {
  for (int i = 0; i < world_rlg->num_rooms; i++) {
    const room_definition &r = room_at(i);
    if (r.room_type == room_type_building) continue;  // its cells stay free in the mask
    EXPECT_TRUE(room_taken(r)) << i;
    // Starting at i + 1 compares each pair once.
    for (int j = i + 1; j < world_rlg->num_rooms; j++) {
      const room_definition &o = room_at(j);
      if (o.world != r.world || o.room_type == room_type_building) continue;
      // The ends are exclusive, so a room ending at row 632 doesn't collide with one that starts
      // there.
      bool rows = r.y < o.y + o.height && o.y < r.y + r.height;
      bool cols = false;
      for (int k = 0; k < o.width && !cols; k++) {
        // The distance is taken modulo 512 so that overlaps across column 0 are found. With r at
        // 500 and o at 4 it is (4 - 500) & 511 = 16, which lies inside a room 32 wide.
        int x = (o.x + k - r.x) & 511;
        cols = x < r.width;
      }
      EXPECT_FALSE(rows && cols) << i << " " << j;
    }
  }
}

TEST_P(created_world, BadlandsRingBossRoomsAndStrips) {
  int first_badlands = -1, ring_start = -1;
  for (int i = 0; i < world_rlg->num_rooms; i++) {
    const room_definition &r = room_at(i);
    if (r.world != 2) continue;
    // The building has to be the first room listed for the badlands; the checks below rely on that
    // index.
    if (first_badlands == -1) first_badlands = i;
    if (r.room_type == room_type_badlands_ring_start) ring_start = i;
  }
  const room_definition &building = room_at(first_badlands);
  EXPECT_EQ(building.room_type, room_type_building);
  EXPECT_EQ(building.width, 25);
  EXPECT_EQ(building.flags, 0xA0);
  EXPECT_EQ(building.blueprint, 14);
  EXPECT_EQ(building.x, world_rlg->worlds[2].start_x);
  // Row 127 is just above 128, the highest row the badlands surface can reach.
  EXPECT_EQ(building.y, 127);
  EXPECT_GE(building.x, 0);
  EXPECT_LT(building.x, 512);
  // An ASSERT, because ring_start is used as an index next and -1 would read outside the list.
  ASSERT_NE(ring_start, -1);
  // The ring covers all 512 columns of rows 1088..1119; the first room right of the start is wide.
  const room_definition &start = room_at(ring_start);
  EXPECT_EQ(start.y, 1088);
  EXPECT_EQ(room_at(start.attached[1]).width, 64);
  int covered = start.width, current = start.attached[1];
  // Follows the right-hand links until they return to the start room or break off. The start's
  // width was added first, so a complete ring adds up to 512.
  while (current != -1 && current != ring_start) {
    covered += room_at(current).width;
    current = room_at(current).attached[1];
  }
  EXPECT_EQ(covered, 512);
  for (int x = 0; x < 512; x++) EXPECT_EQ(world_rlg->worlds[2].mask[1100][x], 0);
  // Boss rooms 18, 18, 19 below the ring start, only the last flagged.
  int boss_index = 0;
  // Starting at ring_start is enough because the boss rooms are listed after the ring. Their rows
  // are 1120, 1152 and 1184, directly under the ring's 1088 to 1119.
  for (int i = ring_start; i < world_rlg->num_rooms; i++) {
    const room_definition &b = room_at(i);
    if (b.room_type != 18 && b.room_type != 19) continue;
    EXPECT_EQ(b.x, start.x);
    EXPECT_EQ(b.y, 1120 + 32 * boss_index);
    EXPECT_EQ(b.room_type, boss_index == 2 ? 19 : 18);
    EXPECT_EQ(b.flags, boss_index == 2 ? rlg_output_room_flag_boss : 0);
    boss_index++;
  }
  EXPECT_EQ(boss_index, 3);
  // Filler 42 around the boss rooms.
  const rlg_world_data &w = world_rlg->worlds[2];
  for (int x = 0; x < 512; x++) {
    // Boss rooms are 64 wide and may cross column 0. With the start at 480, column 5 gives (5 -
    // 480) & 511 = 37 and counts as inside.
    bool in_boss = ((x - start.x) & 511) < 64;
    if (!in_boss) {
      EXPECT_EQ(w.fore[1200][x], 42);
      EXPECT_EQ(w.farback[1200][x], 42);
    }
    EXPECT_EQ(w.fore[1300][x], 24);
  }
  // Strips end in miniboss entrances in their rows: 13 at the right end, 14 at the left.
  int entrances = 0;
  for (int i = 0; i < world_rlg->num_rooms; i++) {
    const room_definition &e = room_at(i);
    if (!(e.flags & rlg_output_room_flag_miniboss)) continue;
    entrances++;
    // The side that points back into the strip: type 13 closes the right end, so its neighbour is
    // on the left, and for type 14 it is the other way round.
    int side_back = e.room_type == 13 ? 3 : 1;
    ASSERT_NE(e.attached[side_back], -1);
    EXPECT_EQ(room_at(e.attached[side_back]).y, e.y);
    EXPECT_TRUE(e.zone == 1 || e.zone == 2);
  }
  EXPECT_GE(entrances, 3);
  for (int x = 0; x < 512; x++) {
    EXPECT_GE(badlands_surface[x], 128);
    EXPECT_LE(badlands_surface[x], 192);
  }
}

// Runs each test of the fixture on two separate worlds.
INSTANTIATE_TEST_SUITE_P(Seeds, created_world, ::testing::Values(11u, 2024u));

TEST(RlgRooms, RoomSizesByType) {
  struct {
    int type, w, h;
  } cases[] = {{0, 64, 32}, {1, 32, 32}, {2, 64, 32},  {3, 32, 32},  {6, 64, 32},  {7, 32, 32},  {10, 32, 32},
               {11, 16, 8}, {12, 8, 8},  {15, 25, 25}, {16, 32, 32}, {17, 64, 32}, {19, 64, 32}, {20, 32, 32}};
  for (auto &c : cases) {
    room_definition r;
    // Zone 2 and world 1 are the same for all types, so the size can come from nothing but the
    // type.
    init_room_data(&r, c.type, 2, 1);
    EXPECT_EQ(r.width, c.w) << c.type;
    EXPECT_EQ(r.height, c.h) << c.type;
    // The AND of four ints is -1 only if every one is -1, so a single comparison proves that all
    // sides start free.
    EXPECT_EQ(r.attached[0] & r.attached[1] & r.attached[2] & r.attached[3], -1);
    EXPECT_EQ(r.world, 1);
  }
}

// A hand-made main room in an empty main world's lowest band of zone 1.
int start_room(int x) {
  // The mask must be set up before place_room takes the room's cells, since setting it up
  // afterwards would free them again.
  rlg_init_room_mask(0, false);
  room_definition r;
  init_room_data(&r, 0, 1, 0);
  r.x = x;
  r.y = 600;
  place_room(&r);
  return add_to_room_list(&r);
}

TEST(RlgRooms, ChainFromAStartOf320AllowsOnlyAThinRoomAndGrowsLeftAcrossColumnZero) {
  rlg_test_start(31);
  int main_room = start_room(10);
  // Side 3 grows the chain to the left. The return value is the index of its last room, and the
  // rooms between lie one after another in the list.
  int last = chain_rooms_across(main_room, 3, 1);
  ASSERT_GT(last, main_room);
  int covered = 0;
  for (int i = main_room + 1; i <= last; i++) {
    covered += room_at(i).width;
    EXPECT_EQ(room_at(i).x, room_at(i - 1).x - room_at(i).width);  // may go below 0
  }
  // From column 10 at least 320 columns to the left end at 10 - 320 = -310 or lower. Stored x
  // values stay unwrapped, so code that indexes tiles with them has to wrap first.
  EXPECT_LT(room_at(last).x, 0);
  EXPECT_GE(covered, 320);
  EXPECT_LT(covered, 384);
  // The mask is taken modulo 512.
  EXPECT_EQ(world_rlg->worlds[0].mask[600][(room_at(last).x + 512) & 511], 0);
}

TEST(RlgRooms, BlockedSecretChainEndsWithoutSpinning) {
  rlg_test_start(3);
  rlg_init_room_mask(1, false);
  room_definition r;
  init_room_data(&r, 7, 2, 1);
  r.x = 100;
  r.y = 700;
  place_room(&r);
  int portal = add_to_room_list(&r);
  // Block the first chain room's place on the left.
  for (int x = 36; x < 100; x++) world_rlg->worlds[1].mask[710][x] = 0;
  // The blocked strip covers the 64 columns left of the portal room, but a single row of it. That
  // suffices, because every cell of a new room must be free.
  int draws = 0, result = 0;
  std::string log =
      logged_asserts([&] { draws = rlg_count_draws([&] { result = chain_secret_rooms_across(portal, 3, 3, 2); }); });
  // Getting the portal's own index back means that no room was added.
  EXPECT_EQ(result, portal);
  // The fit is tested before any random choice, so a blocked chain must not disturb the draws of
  // later steps.
  EXPECT_EQ(draws, 0);
  EXPECT_EQ(world_rlg->num_rooms, 1);
  EXPECT_NE(log.find("secret_chain_room_fits"), std::string::npos);
}

TEST(RlgRooms, SecretZoneWithoutItsPortalRoomIsSkipped) {
  rlg_test_start(3);
  // Difficulty 4 flags no zone and resets the placed rooms to -1, which gives the next line a
  // clean start.
  init_secret_areas(4);         // none
  secret_area_zones[3] = true;  // flagged, but its extra rooms never made the portal room
  std::string log = logged_asserts([] { rlg_create_secret_world(0); });
  EXPECT_NE(log.find("placed_secret_area[s] != NULL"), std::string::npos);
  // The zone is skipped, but the rest of the secret world is still made: the filler tile and the
  // start row are there.
  EXPECT_EQ(world_rlg->num_rooms, 0);
  EXPECT_EQ(world_rlg->worlds[1].fore[1000][0], 42);
  EXPECT_EQ(world_rlg->worlds[1].start_y, 319);
}

TEST(RlgRooms, BossEntranceOnATakenSideOrOccupiedPlace) {
  rlg_test_start(3);
  int main_room = start_room(200);
  // Linking the room to itself is enough to mark side 1 as taken, since any value other than -1
  // counts.
  world_rlg->rooms[main_room].attached[1] = main_room;
  std::string log = logged_asserts([&] { EXPECT_EQ(add_boss_entrance(main_room, 1, 1), -1); });
  EXPECT_EQ(log, "");  // a taken side: -1 silently
  // Blocks row 610 left of the main room, where an entrance on side 3 would have to go. This
  // failure is logged, unlike the taken side.
  for (int x = 100; x < 200; x++) world_rlg->worlds[0].mask[610][x] = 0;
  log = logged_asserts([&] { EXPECT_EQ(add_boss_entrance(main_room, 3, 1), -1); });
  EXPECT_NE(log.find("check_empty( &new_room )"), std::string::npos);
  // Sides run from 0 to 3, so 4 must be refused before it is used as an index into attached.
  log = logged_asserts([&] { EXPECT_EQ(add_boss_entrance(main_room, 4, 1), -1); });
  EXPECT_NE(log.find("attached_side < num_directions"), std::string::npos);
}

TEST(RlgRooms, BadlandsBandsChangeOnlyTheBaseTile) {
  rlg_test_start(17);
  rlg_world_data &w = world_rlg->worlds[2];
  // Column 7 gets 42 in all three layers, while the rest holds the base tile 123. The bands must
  // replace 123 and pass over column 7.
  for (int y = 320; y < 640; y++)
    for (int x = 0; x < 512; x++) w.fore[y][x] = w.back[y][x] = w.farback[y][x] = x == 7 ? 42 : 123;
  static const int tiles[3] = {124, 125, 126};
  badlands_add_bands(320, 640, 123, tiles, 3);
  int first_changed = -1, changed_rows = 0;
  for (int y = 320; y < 640; y++) {
    EXPECT_EQ(w.fore[y][7], 42);
    int v = w.fore[y][0];
    EXPECT_TRUE(v == 123 || v == 124 || v == 125 || v == 126);
    // Compares the back layer at column 100 with the front at column 0, so a band has to span the
    // row and reach both layers.
    EXPECT_EQ(w.back[y][100], v);
    if (v != 123 && first_changed == -1) first_changed = y;
    changed_rows += v != 123;
  }
  EXPECT_GE(first_changed, 321);  // 1..6 untouched rows first
  EXPECT_LE(first_changed, 326);
  EXPECT_GT(changed_rows, 0);
  // An empty range still draws its first length.
  EXPECT_EQ(rlg_count_draws([] { badlands_add_bands(10, 10, 117, tiles, 3); }), 1);
}

TEST(RlgRooms, BadlandsStartColumnWraps) {
  // Seeds 10 and 102: the best run of high columns spans the end of one try's line and the start
  // of the next, so the marker plus the offset passes the last column (515 and 569).
  struct {
    uint32_t seed;
    int start_x;
  } cases[] = {{10u, 3}, {102u, 57}, {142u, 3}};
  // The stored column must be wrapped: 515 - 512 = 3 and 569 - 512 = 57. Unwrapped values would
  // place the start beyond the last column.
  for (auto &c : cases) {
    rlg_test_start(c.seed);
    badlands_ground();
    EXPECT_EQ(world_rlg->worlds[2].start_x, c.start_x) << c.seed;
    EXPECT_EQ(world_rlg->worlds[2].start_y, 127);
  }
  // Every surface row lies in 128..192.
  const int *s = badlands_surface;
  for (int x = 0; x < 512; x++) {
    EXPECT_GE(s[x], 128);
    EXPECT_LE(s[x], 192);
  }
}

TEST(RlgRooms, BadlandsOnAMapDifficultyHoldOnlyTheBuilding) {
  rlg_test_start(23);
  // On difficulty 6 the badlands keep their ground and the building, but get no ring, strips, boss
  // rooms or props.
  add_badlands_z3_rooms(6);
  ASSERT_EQ(world_rlg->num_rooms, 1);
  EXPECT_EQ(room_at(0).room_type, room_type_building);
  const rlg_world_data &w = world_rlg->worlds[2];
  // Looks at each of the 1312 rows but only every third column, to keep the scan short.
  for (int y = 0; y < 1312; y++)
    for (int x = 0; x < 512; x += 3) ASSERT_EQ(w.prop[y][x], 0);
  // Cloud tile 46 at the top and rock 24 at the bottom show that the ground itself was still
  // built.
  EXPECT_EQ(w.fore[0][0], 46);
  EXPECT_EQ(w.fore[1290][0], 24);
}

}  // namespace
