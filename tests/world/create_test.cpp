// World creation from a hand-made generator result: tiles, rooms, ground statistics and the
// corruption start; spawn codes; room monsters; the start position; the shift down; clearing;
// the redo below the town; the badlands added later.
#include <algorithm>
#include <set>

#include "create_fixture.h"
#include "environment/g_objects.h"
#include "items/item_defs.h"
#include "monsters/g_monsters_spawn.h"
#include "monsters/monster_defs.h"
#include "support/assert_log.h"
#include "units/g_game_globals.h"
#include "world/g_dungeon_rooms.h"

namespace {

// Builds small worlds from a fake generator result and checks the tiles, rooms, units and globals
// that world creation leaves behind. The usual path is to edit the generator's grids and rooms,
// clear the world, then run dungeon_create, or publish and call the single steps directly when
// only one of them is under test. Edits must come before the step that imports them. Random draws
// are checked by ranges or sets of allowed values, and expected assertions are caught as log text,
// so a test can go on after them.
constexpr int32_t surface_row = 192;  // the fake main world: air above, creep-kill ground below
constexpr int32_t ground_tile = test_tile_creep;

// Base world: ground from row 192 down in world 0 and from row 400 down in world 2, with world 1
// left empty. Tests that need their own room numbering clear gen.rooms and gen.boxes together,
// because the two are parallel lists.
class world_create_test : public create_test {
 protected:
  void SetUp() override {
    create_test::SetUp();
    gen.fill(0, 0, surface_row, irlg_height, ground_tile);
    gen.fill(0, 1, surface_row, irlg_height, ground_tile);
    gen.fill(2, 0, 400, irlg_height, 9);
    gen.cell(0, 3, 7, 500) = 12;  // a prop
    // The lower right corner is exclusive: this room covers columns 100 to 163 and rows 400 to
    // 431.
    gen.add_room(0, 1, 0, ibox{{100, 400}, {164, 432}});
    gen.add_room(0, 1, 0, ibox{{200, 400}, {232, 432}}, -1);  // an unconnected dirt room: no tiles
    // The base SetUp does not reset this table, and the kept-town test relies on column 300
    // starting at zero.
    std::memset(corruption_columns, 0, sizeof(corruption_columns));
  }
  // Opens a rectangle of the fake main world (foreground and background).
  void open(uint32_t world, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    // Both layers are emptied, so neither foreground nor background ground remains in the
    // rectangle. The end column and end row are exclusive.
    for (int32_t y = y0; y < y1; y++)
      for (int32_t x = x0; x < x1; x++) gen.cell(world, 0, x, y) = gen.cell(world, 1, x, y) = 0;
  }
};

// Runs a full creation without a kept town and follows the flat surface at row 192 through every
// derived value. The generator's corruption column is 300, so the eight columns 300 to 307 turn to
// flesh.
TEST_F(world_create_test, a_new_world_gets_tiles_rooms_ground_and_the_corruption_start) {
  dungeon_clear_world(0, irlg_height);
  dungeon_create(true, false);
  EXPECT_EQ(gen.calls, 1);
  EXPECT_NE(tile(0, 0, surface_row).flags & dbits_collide, 0u);
  EXPECT_EQ(tile(0, 0, surface_row - 1).flags & dbits_collide, 0u);
  EXPECT_EQ(tile(0, 7, 500).prop, 12);
  EXPECT_EQ(tile(0, 100, 400).room_id, 0u);
  EXPECT_EQ(tile(0, 163, 431).room_id, 0u);
  // Column 164 is the exclusive right edge of room 0, one past its last tile.
  EXPECT_EQ(tile(0, 164, 431).room_id, invalid_id);
  EXPECT_EQ(tile(0, 210, 410).room_id, invalid_id);  // room id -1: its tiles get no room
  EXPECT_EQ(dungeon_rooms[1].bounds.lr.x, 232);
  EXPECT_EQ(dungeon_rooms[0].zone, 1);
  // Ground: a flat main world stands one row above its surface; the badlands average is
  // derived from its deepest ground.
  EXPECT_EQ(world_deepest_ground[0], surface_row - 1);
  EXPECT_EQ(dungeon_get_average_depth(0), 191.0f);
  EXPECT_EQ(world_deepest_ground[2], 399);
  EXPECT_EQ(world_average_depth[2], 195.0f);  // (399 - 128) / 4 + 128 in integers
  // Corruption: columns 300..307, five to seven rows of flesh under the surface.
  EXPECT_EQ(corruption_left, 300);
  EXPECT_EQ(corruption_right, 307);
  // The centre is the integer middle of the two edges: (300 + 307) / 2 = 303.
  EXPECT_EQ(corruption_centre.x, 303);
  EXPECT_EQ(corruption_centre.y, surface_row - 1);
  EXPECT_EQ(corruption_spawn_location.x, 304);
  EXPECT_EQ(corruption_timer, corruption_start_timer);
  EXPECT_EQ(corruption_state, 0);
  for (int32_t x = 300; x < 308; x++) {
    SCOPED_TRACE(x);
    EXPECT_EQ(corruption_columns[x], 1);
    EXPECT_EQ(tile(0, x, surface_row).tile[0], tile_flesh);  // open air above
    EXPECT_NE(tile(0, x, surface_row - 1).flags & dbits_flesh_prop, 0u);
    EXPECT_NE(tile(0, x, surface_row).flags & dbits_flesh_tile, 0u);
    // The depth varies per column. Row 192 is flesh and rows 193 to 196 are deep flesh in any
    // case, rows 197 and 198 may be either and stay unchecked, and row 199 lies beyond the largest
    // depth of seven.
    for (int32_t y = surface_row + 1; y < surface_row + 5; y++) EXPECT_EQ(tile(0, x, y).tile[0], tile_flesh_deep);
    EXPECT_EQ(tile(0, x, surface_row + 7).tile[0], ground_tile);
    EXPECT_EQ(tile(0, x, surface_row).tile[1], tile_flesh);  // background: the foreground above is empty
    EXPECT_EQ(tile(0, x, surface_row + 1).tile[1], tile_flesh_deep);
  }
  EXPECT_EQ(corruption_columns[308], 0);
  // Creation clears the foreground pointer once it has taken the layer over but leaves the prop
  // pointer set, so a later import needs a fresh publish.
  EXPECT_EQ(rlg_data.worlds[0].fore, nullptr);  // the layers were handed over
  EXPECT_NE(rlg_data.worlds[0].prop, nullptr);
}

// With the second argument true, the import starts at row 320. Tile 77 at row 10 and the empty row
// 192 show that the town was left alone, although the generator has ground there. No column is
// corrupted, yet the timer is still restarted from 5.
TEST_F(world_create_test, a_kept_town_keeps_rows_above_320_and_its_corruption) {
  clear_rows(0, 0, zone_height);
  dungeon_clear_world(0, irlg_height);
  dungeon_init_location(0, 5, 10, 77, 0, 0, false);
  corruption_timer = 5;
  dungeon_create(true, true);
  EXPECT_EQ(tile(0, 5, 10).tile[0], 77);
  EXPECT_EQ(tile(0, 5, surface_row).tile[0], 0);  // the town rows were not rewritten
  EXPECT_EQ(tile(0, 5, 320).tile[0], ground_tile);
  EXPECT_EQ(corruption_columns[300], 0);
  EXPECT_EQ(corruption_timer, corruption_start_timer);
}

// A surface tile carrying building bits is passed over, so the search settles one row lower, at
// 193. That row becomes deep flesh instead of surface flesh because the tile above it is not open
// air.
TEST_F(world_create_test, corruption_skips_building_tiles_when_finding_the_surface) {
  dungeon_clear_world(0, irlg_height);
  dungeon_create(false, false);
  tile(0, 40, surface_row).flags |= 3u << dbits_building_shift;
  // 40 + 512 = 552 wraps around the world back to column 40.
  dungeon_corrupt_column(40 + irlg_width);
  EXPECT_EQ(tile(0, 40, surface_row).tile[0], ground_tile);
  EXPECT_EQ(tile(0, 40, surface_row + 1).tile[0], tile_flesh_deep);  // the building above is ground
  EXPECT_EQ(corruption_columns[40], 1);
}

// Places codes by hand and runs only the steps needed to process them: publish, clear, import
// tiles, set up rooms. The rooms must exist first, since spots and chest locations are stored in
// the room that holds the code.
TEST_F(world_create_test, spawn_codes_become_spots_flags_and_objects) {
  open(0, 100, 400, 164, 432);
  open(0, 120, 600, 140, 601);
  open(0, 120, 700, 140, 701);
  // Nine spots for a room that stores eight: columns 101 to 108 are kept, and the ninth at 109 is
  // dropped, though its code is cleared from the tile like the others.
  for (int32_t k = 0; k < 9; k++) gen.cell(0, 0, 101 + k, 430) = 151;
  gen.cell(0, 0, 120, 420) = 155;
  gen.cell(0, 0, 121, 430) = 156;
  gen.cell(0, 0, 122, 430) = 163;
  gen.cell(0, 0, 123, 430) = 213;  // no story room
  gen.cell(0, 0, 124, 430) = 250;  // nobody's code
  gen.cell(0, 0, 125, 430) = 152;  // a boss spot in a room that is no boss room
  gen.cell(0, 0, 10, 100) = 151;   // a monster spot outside every room
  gen.cell(0, 0, 130, 600) = 155;
  gen.cell(0, 0, 130, 700) = 155;
  gen.publish();
  dungeon_clear_world(0, irlg_height);
  dungeon_init_world_tile_data(0, &rlg_data, 0);
  dungeon_setup_rooms(&rlg_data);
  // With no story room known, code 213 must clear its tile without making a stand.
  first_story_room = -1;
  // The asserts are expected here, from the boss spot in a plain room and from the monster spot
  // outside every room, so they are collected and checked below.
  std::string log = logged_asserts([] { dungeon_process_spawn_codes(0, 6); });  // a map difficulty
  const dungeon_room &room = dungeon_rooms[0];
  EXPECT_EQ(room.num_monster_locations, 8);
  EXPECT_EQ(room.monster_locations[7].x, 108);
  for (int32_t k = 0; k < 9; k++) EXPECT_EQ(tile(0, 101 + k, 430).tile[0], 0) << k;
  EXPECT_NE(tile(0, 120, 420).flags & dbits_platform, 0u);
  EXPECT_EQ(room.chest_location.x, 121);
  EXPECT_EQ(room.chest_location.y, 430);
  ASSERT_EQ(created_objects.size(), 1u);  // the shrine; the story stand makes nothing
  EXPECT_EQ(created_objects[0]->unit_class, 84);
  EXPECT_FLOAT_EQ(created_objects[0]->position.x, 122.5f);
  // The shrine's feet are a hair above the bottom edge of row 430, which keeps it listed in the
  // tile that held the code.
  EXPECT_FLOAT_EQ(created_objects[0]->position.y, 431.0f - 0.0001f);
  EXPECT_EQ(listed(0, 122, 430), (std::vector<unit *>{created_objects[0]}));
  EXPECT_EQ(tile(0, 123, 430).tile[0], 0);
  // A code that nobody handles stays in the foreground as an ordinary tile.
  EXPECT_EQ(tile(0, 124, 430).tile[0], 250);
  EXPECT_NE(log.find("dungeon_rooms[room_id].flags & rlg_output_room_flag_boss"), std::string::npos);
  EXPECT_NE(log.find("room_id != invalid_id"), std::string::npos);
  EXPECT_EQ(tile(0, 10, 100).tile[0], 0);                   // cleared all the same
  EXPECT_NE(tile(0, 130, 600).flags & dbits_platform, 0u);  // above row 640: processed
  EXPECT_EQ(tile(0, 130, 700).tile[0], 155);                // below it on a map: left in place
  // The second pass uses difficulty 0, which has no limit at row 640, so the code left at row 700
  // is now turned into a platform.
  dungeon_process_spawn_codes(0, 0);
  EXPECT_NE(tile(0, 130, 700).flags & dbits_platform, 0u);
}

// Rooms 1 and 2 carry the 0x40 flag and room 0 does not, so the first story room is 1 and the
// stands in rooms 1 and 2 get pages 1 and 2. The 0x20 flag keeps ordinary room monsters out.
TEST_F(world_create_test, population_finds_the_story_room_draws_torches_and_places_story_stands) {
  // The base rooms are removed so that the new ones are numbered from 0.
  gen.rooms.clear();
  gen.boxes.clear();
  gen.add_room(0, 1, 0x20, ibox{{100, 400}, {164, 432}});
  gen.add_room(0, 1, 0x20 | 0x40, ibox{{200, 400}, {208, 408}});
  gen.add_room(0, 1, 0x20 | 0x40, ibox{{220, 400}, {228, 408}});
  open(0, 200, 400, 230, 408);
  // Row 407 is the last row of the room, directly above solid ground at row 408.
  gen.cell(0, 0, 201, 407) = 213;
  gen.cell(0, 0, 221, 407) = 213;
  dungeon_clear_world(0, irlg_height);
  dungeon_create(false, false);
  dungeon_populate_worlds(0, 0);
  EXPECT_EQ(first_story_room, 1);
  // The torch class is a random draw, so any of the four classes is accepted.
  for (int32_t torch : zone_torch_classes) EXPECT_TRUE(torch == 179 || torch == 180 || torch == 181 || torch == 182);
  ASSERT_EQ(created_objects.size(), 2u);
  ASSERT_EQ(story_pages.size(), 2u);
  EXPECT_EQ(created_objects[0]->unit_class, 154);
  EXPECT_EQ(created_objects[0]->position.x, 201.0f);  // the left standing position
  EXPECT_EQ(story_pages[0], std::make_pair(created_objects[0]->id, 1));
  EXPECT_EQ(story_pages[1], std::make_pair(created_objects[1]->id, 2));
  // The stand leaves its mark in the background, while the code itself is gone from the
  // foreground.
  EXPECT_EQ(tile(0, 201, 407).tile[1], 115);
  EXPECT_EQ(tile(0, 201, 407).tile[0], 0);
}

// Puts a chest code in every second column from 0 to 398, which gives 200 draws per style. That is
// enough for the common class 74 and several others to turn up, while classes 102 and 103 are
// allowed in style 0 only.
TEST_F(world_create_test, supply_chests_draw_their_class_from_the_style_table) {
  open(0, 0, 400, irlg_width, 402);
  for (int32_t x = 0; x < 400; x += 2) gen.cell(0, 0, x, 401) = 157;
  gen.publish();
  for (int32_t style : {0, 3, 4}) {
    SCOPED_TRACE(style);
    dungeon_clear_world(0, irlg_height);
    // Each round imports the codes again from the generator's grid, so every style starts from the
    // same 200 spots.
    dungeon_init_world_tile_data(0, &rlg_data, 0);
    game_style = style;
    created_objects.clear();
    dungeon_process_spawn_codes(0, 0);
    ASSERT_EQ(created_objects.size(), 200u);
    std::set<int32_t> classes;
    for (unit *u : created_objects) classes.insert(u->unit_class);
    const std::set<int32_t> allowed =
        style == 0 ? std::set<int32_t>{74, 105, 100, 102, 103, 97, 98} : std::set<int32_t>{74, 105, 100, 97, 98};
    for (int32_t c : classes) EXPECT_TRUE(allowed.count(c)) << c;
    EXPECT_TRUE(classes.count(74));
    EXPECT_GT(classes.size(), 3u);
    // These are real units from unit_new, so they are released before the next round makes 200
    // more. The pointers left in the list must not be used after this.
    for (unit *u : created_objects) unit_free(u);
  }
}

// Tests room monsters in world 1, whose flat floor at row 132 fits rooms ending at that row. Tests
// add their rooms first and then call build, because rooms added later would not reach the room
// table.
class room_monster_test : public world_create_test {
 protected:
  void SetUp() override {
    world_create_test::SetUp();
    gen.rooms.clear();
    gen.boxes.clear();
    gen.fill(1, 0, 132, irlg_height, 9);  // the secret world: open rows 0..131, ground from 132
    // This count is a global shared with other tests, so the old value is kept here and put back
    // in TearDown.
    saved_monster_definitions = num_monster_definitions;
    num_monster_definitions = 10;
    // Only classes 5 and 6 are in the group, so any other class in a plain room is an error.
    monster_spawn_groups[0][1] = monster_spawn_group{2, {5, 6}};
  }
  void TearDown() override {
    num_monster_definitions = saved_monster_definitions;
    world_create_test::TearDown();
  }
  // Publishes and loads world 1 alone. The room table is set up last, after the tiles have been
  // cleared and imported.
  void build() {
    gen.publish();
    dungeon_clear_world(0, irlg_height);
    dungeon_init_world_tile_data(1, &rlg_data, 0);
    dungeon_setup_rooms(&rlg_data);
  }
  std::vector<created_monster> of_room(int32_t room) const {
    std::vector<created_monster> out;
    for (const created_monster &m : created_monsters)
      if (m.room == room) out.push_back(m);
    return out;
  }
  int32_t saved_monster_definitions = 0;
};

// Checks how width and flags scale the number of monsters. A 32-wide room gets 11 to 13; flag 0x4
// doubles that to 22 to 26, and 0x8 halves it with integer division to 5 to 6. With both flags the
// doubling comes first, so 11 * 2 / 2 is 11 again.
TEST_F(room_monster_test, monster_counts_by_width_and_flags) {
  struct room_case {
    const char *name;
    int32_t x0, width, flags;
    int32_t min, max;
    bool class_17;
  };
  const room_case cases[] = {
      {"64 wide", 0, 64, 0, 21, 26, false},
      {"32 wide", 70, 32, 0, 11, 13, false},
      {"0x4 doubles, class 17", 110, 32, 0x4, 22, 26, true},
      {"0x8 halves", 150, 32, 0x8, 5, 6, false},
      {"0x4 and 0x8: doubled, then halved", 190, 32, 0x4 | 0x8, 11, 13, true},
      {"0x20: none, even in a boss room", 230, 64, 0x20 | 0x1, 0, 0, false},
      {"across the seam", 500, 32, 0, 11, 13, false},
  };
  // Rooms are added in table order, so a case's index is also its room id, which of_room relies on
  // below.
  for (const room_case &c : cases) gen.add_room(1, 1, c.flags, ibox{{c.x0, 100}, {c.x0 + c.width, 132}});
  build();
  dungeon_rooms_spawn_monsters(1, 0);
  for (size_t i = 0; i < std::size(cases); i++) {
    const room_case &c = cases[i];
    SCOPED_TRACE(c.name);
    const std::vector<created_monster> made = of_room((int32_t)i);
    EXPECT_GE((int32_t)made.size(), c.min);
    EXPECT_LE((int32_t)made.size(), c.max);
    EXPECT_EQ(dungeon_rooms[i].monsters, (int32_t)made.size());
    for (const created_monster &m : made) {
      EXPECT_EQ(m.world, world_secret);
      EXPECT_TRUE(c.class_17 ? m.monster_class == 17 : (m.monster_class == 5 || m.monster_class == 6));
      EXPECT_NEAR(m.position.y, 131.9999f, 0.00005f);  // standing on the ground row 132
      const int32_t column = (int32_t)m.position.x;
      EXPECT_EQ(m.position.x, column + 0.5f);
      // Measures the distance from the left edge modulo the world width. For the seam room
      // starting at 500, column 5 gives (5 - 500) & 511 = 17, which is inside its 32 columns.
      EXPECT_TRUE(((column - c.x0) & (irlg_width - 1)) < c.width) << column;
    }
  }
}

// Fills all eight class slots of a group, which must not raise an assert, and gives the room a
// negative left edge. Column -20 wraps to 492, so the room covers 492 to 511 and 0 to 11, and
// column 12 is the first one outside.
TEST_F(room_monster_test, a_full_group_of_eight_classes_spawns_and_a_room_left_of_the_seam_is_marked) {
  monster_spawn_groups[0][1] = monster_spawn_group{8, {1, 2, 3, 4, 5, 6, 7, 8}};
  gen.add_room(1, 1, 0, ibox{{-20, 100}, {12, 132}});  // the generator's box of a room across the seam
  build();
  for (int32_t x : {492, 511, 0, 11}) EXPECT_EQ(dungeon_get_room_id(1, x, 110), 0u) << x;
  EXPECT_EQ(dungeon_get_room_id(1, 12, 110), invalid_id);
  std::string log = logged_asserts([] { dungeon_rooms_spawn_monsters(1, 0); });
  EXPECT_EQ(log, "");
  EXPECT_GE(created_monsters.size(), 11u);
  for (const created_monster &m : created_monsters) EXPECT_TRUE(m.monster_class >= 1 && m.monster_class <= 8);
}

// On difficulty 0 a boss room creates its monster at the stored spot. On difficulty 6 it creates
// nothing and only records the room and location for the map boss.
TEST_F(room_monster_test, boss_rooms_make_their_boss_or_remember_the_map_boss) {
  gen.add_room(1, 2, 0x1, ibox{{300, 100}, {364, 132}});
  build();
  // No spawn codes are processed in this test, so the spot is written straight into the room.
  dungeon_rooms[0].monster_locations[0] = ivector2d{310, 120};
  dungeon_rooms[0].num_monster_locations = 1;
  dungeon_rooms_spawn_monsters(1, 0);
  ASSERT_EQ(created_monsters.size(), 1u);
  EXPECT_EQ(created_monsters[0].position.x, 310.0f);
  EXPECT_EQ(created_monsters[0].position.y, 120.0f);
  EXPECT_EQ(dungeon_rooms[0].monsters, 1);
  created_monsters.clear();
  // Room 0 is the expected answer, so the variable starts at -1 to show that it was really
  // written.
  map_boss_room_id = -1;
  dungeon_rooms_spawn_monsters(1, 6);
  EXPECT_TRUE(created_monsters.empty());
  EXPECT_EQ(map_boss_room_id, 0);
  EXPECT_EQ(map_boss_location.x, 310);
  EXPECT_EQ(map_boss_class, -1);
}

// Flag 0x100 in world 2 yields one monster and one object of class 177. The spot at row 130 puts
// the monster's feet just above row 131, unlike the plain boss room, which uses the spot's
// coordinates unchanged.
TEST_F(room_monster_test, a_badlands_miniboss_room_makes_its_boss_and_a_marker_facing_right) {
  gen.fill(2, 0, 132, irlg_height, 9);
  gen.add_room(2, 2, 0x100, ibox{{40, 100}, {104, 132}});
  // The steps of build are repeated here because build loads world 1, and this room lies in world
  // 2.
  gen.publish();
  dungeon_clear_world(0, irlg_height);
  dungeon_init_world_tile_data(2, &rlg_data, 0);
  dungeon_setup_rooms(&rlg_data);
  dungeon_rooms[0].monster_locations[0] = ivector2d{50, 130};
  dungeon_rooms[0].num_monster_locations = 1;
  dungeon_rooms_spawn_monsters(2, 0);
  ASSERT_EQ(created_monsters.size(), 1u);
  EXPECT_EQ(created_monsters[0].position.x, 50.0f);
  EXPECT_FLOAT_EQ(created_monsters[0].position.y, 131.0f - 0.0001f);
  EXPECT_EQ(created_monsters[0].room, 0);
  ASSERT_EQ(created_objects.size(), 1u);
  EXPECT_EQ(created_objects[0]->unit_class, 177);
  EXPECT_EQ(created_objects[0]->forces.x, 1.0f);
  EXPECT_EQ(dungeon_rooms[0].monsters, 1);
}

// Follows one world through the sources of a start position: a drawn column, a stored column that
// is blocked, and a homestone with two local players. The order matters, since each part works on
// the start tile left by the one before.
TEST_F(world_create_test, the_start_position_search) {
  dungeon_clear_world(0, irlg_height);
  dungeon_create(false, false);
  vector2d start{};
  ASSERT_TRUE(dungeon_get_start(&start, 0));  // a fresh world: a drawn column at row 10
  const int32_t column = rlg_data.worlds[0].start_x;
  EXPECT_EQ(rlg_data.worlds[0].start_y, 10);
  EXPECT_EQ(start.x, column + 0.5f);
  // The search begins at row 10 but the result is dropped to the ground: the feet end near
  // 191.9999, just above surface row 192.
  EXPECT_NEAR(start.y, surface_row - 1 + 0.9999f, 0.0002f);

  rlg_data.worlds[0].start_x = 50;
  // The nearest free column after 50 to 52 is 53, so the start lands on its middle, 53.5.
  tile(0, 51, 8).flags |= dbits_platform;  // blocks the columns 50..52 at row 10
  ASSERT_TRUE(dungeon_get_start(&start, 0));
  EXPECT_EQ(start.x, 53.5f);
  EXPECT_EQ(rlg_data.worlds[0].start_x, 50);  // the search does not move the stored column

  num_local_players = 2;
  unit *homestone = make_unit(unit_type_object, 0, 300.5f, 150.9999f);
  placed_homestone_id = homestone->id;
  ASSERT_TRUE(dungeon_get_start(&start, 0));
  EXPECT_EQ(start.x, 300.5f);
  // Unlike the sideways search, a homestone start does replace the stored tile.
  EXPECT_EQ(rlg_data.worlds[0].start_x, 300);
  EXPECT_EQ(rlg_data.worlds[0].start_y, 150);
  placed_homestone_id = homestone->id + 1;  // names no unit
  // A homestone id without a unit makes the call fail with an assert, and the caller's position
  // must stay as it was.
  const vector2d before = start;
  std::string log = logged_asserts([&] { EXPECT_FALSE(dungeon_get_start(&start, 0)); });
  EXPECT_NE(log.find("homestone"), std::string::npos);
  EXPECT_EQ(start.x, before.x);
}

// The whole foreground is solid, so no column of row 10 can serve. The search has to stop after
// going round once, return false and log an assert, yet it still writes the stored start tile to
// the output, unlike the failed homestone lookup.
TEST_F(world_create_test, the_start_search_ends_after_one_turn_of_a_blocked_row) {
  gen.fill(0, 0, 0, irlg_height, ground_tile);
  gen.start_x = 77;
  gen.start_y = 10;
  dungeon_clear_world(0, irlg_height);
  dungeon_create(false, false);
  vector2d start{};
  std::string log = logged_asserts([&] { EXPECT_FALSE(dungeon_get_start(&start, 0)); });
  EXPECT_NE(log.find("start spot found"), std::string::npos);
  EXPECT_EQ(start.x, 77.5f);  // the start tile itself
  EXPECT_FLOAT_EQ(start.y, 10.0f - 0.0001f);
}

// Shifts the upper part of world 0 down by 40 rows and checks tiles, units and the stored rows
// that must follow. Row 279 is the lowest tested row that moves and lands on 319, just above row
// 320; units at rows 0, 2, 300 and 400 stay put.
TEST_F(world_create_test, shifting_down_moves_rows_and_units_and_lists_each_unit_once) {
  dungeon_clear_world(0, irlg_height);
  dungeon_create(false, false);
  dungeon_init_location(0, 70, 50, 77, 0, 0, true);
  dungeon_init_location(0, 70, 41, 78, 0, 0, true);
  dungeon_init_location(0, 70, 1, 79, 0, 0, true);
  rlg_data.worlds[0].start_y = 10;
  corruption_centre.y = 191;
  struct unit_case {
    float y, expected_y;
  };
  const unit_case cases[] = {{100.5f, 140.5f}, {41.5f, 81.5f}, {400.5f, 400.5f}, {2.5f, 2.5f},
                             {300.5f, 300.5f}, {0.5f, 0.5f},   {279.5f, 319.5f}};
  std::vector<unit *> units;
  for (size_t i = 0; i < std::size(cases); i++) {
    // Each unit has its own column, 60 to 66, so it must be the head of its tile's list; column 70
    // is left for the marked tiles.
    units.push_back(make_unit(unit_type_monster, 0, 60.5f + (float)i, cases[i].y));
    dungeon_place_unit(units.back());
  }
  dungeon_shift_down();
  for (size_t i = 0; i < units.size(); i++) {
    SCOPED_TRACE(cases[i].y);
    EXPECT_EQ(units[i]->position.y, cases[i].expected_y);
    // Counting over rows 0 to 419 finds a link left behind at the old row, as could happen at row
    // 41, whose tile content is kept as well as copied.
    EXPECT_EQ(times_listed(units[i], 0, 0, 420), 1);
    EXPECT_EQ(tile(0, 60 + (int32_t)i, (int32_t)cases[i].expected_y).unit_list, units[i]);
  }
  EXPECT_EQ(tile(0, 70, 90).tile[0], 77);
  EXPECT_EQ(tile(0, 70, 81).tile[0], 78);
  EXPECT_EQ(tile(0, 70, 41).tile[0], 78);  // rows 40..42 keep their content
  EXPECT_EQ(tile(0, 70, 50).tile[0], 0);   // row 10 came down
  EXPECT_EQ(tile(0, 70, 30).tile[0], 0);   // rows 2..39 are air
  EXPECT_EQ(tile(0, 70, 1).tile[0], 79);
  EXPECT_EQ(tile(0, 70, 232).tile[0], ground_tile);
  EXPECT_EQ(tile(0, 70, 231).tile[0], 0);
  // The surface moves from row 192 to 232, so the deepest ground goes from 191 to 231.
  EXPECT_EQ(world_deepest_ground[0], surface_row + 39);
  EXPECT_EQ(rlg_data.worlds[0].start_y, 50);
  EXPECT_EQ(corruption_centre.y, 231);
}

// The row limit applies to world 0 only: with 10, the unit at row 5 loses its link and the one at
// row 50 keeps it, while world 1 is cleared at row 50 too.
TEST_F(world_create_test, clearing_drops_links_of_the_given_rows_and_refills_the_seeds) {
  dungeon_clear_world(0, irlg_height);
  dungeon_create(false, false);
  unit *top = make_unit(unit_type_monster, 0, 5.5f, 5.5f);
  unit *lower = make_unit(unit_type_monster, 0, 5.5f, 50.5f);
  unit *secret = make_unit(unit_type_monster, 1, 5.5f, 50.5f);
  for (unit *u : {top, lower, secret}) dungeon_place_unit(u);
  // These globals are first set to values that clearing must replace, so the checks cannot pass on
  // leftovers.
  portal_locations[1][3] = ivector2d{4, 5};
  view_columns[2][9].identity = 0;
  for (int32_t &seed : tile_alt_seeds) seed = -1;
  dungeon_clear_world(0, 10);
  EXPECT_EQ(tile(0, 5, 5).unit_list, nullptr);
  EXPECT_EQ(tile(0, 5, 50).unit_list, lower);
  EXPECT_EQ(tile(1, 5, 50).unit_list, nullptr);
  EXPECT_EQ(portal_locations[1][3].x, -1);
  EXPECT_EQ(view_columns[2][9].identity, 1);
  for (int32_t seed : tile_alt_seeds) {
    EXPECT_GE(seed, 0);
    EXPECT_LT(seed, 1000);
  }
}

// Redoes a world with difficulty 6 and checks what goes and what stays. In world 0 the unit at row
// 100 is kept and the one at row 500 is deleted; world 1 loses its unit at row 50; in world 2 row
// 1000 is cleared, but the unit at row 1290 survives. Items go to the reset call, not to plain
// deletion.
TEST_F(world_create_test, the_redo_remakes_everything_below_the_town) {
  gen.rooms.clear();
  gen.boxes.clear();
  gen.add_room(0, 0, 0x20, ibox{{0, 100}, {64, 132}});
  gen.add_room(0, 0, 0x20, ibox{{20, 150}, {30, 160}});  // a town room: its tiles come back
  open(0, 0, 400, irlg_width, 432);                      // room for the roaming monsters
  dungeon_clear_world(0, irlg_height);
  dungeon_create(false, false);
  dungeon_init_location(0, 25, 155, 77, 0, 0, false);
  // Column 31 lies just outside the town room, which ends before column 30, so this tile is the
  // counterpart to the one at column 25.
  dungeon_init_location(0, 31, 155, 77, 0, 0, false);
  unit *town = make_unit(unit_type_monster, 0, 10.5f, 100.5f);
  unit *deep = make_unit(unit_type_monster, 0, 10.5f, 500.5f);
  unit *item = make_unit(unit_type_item, 0, 11.5f, 500.5f);
  unit *secret = make_unit(unit_type_monster, 1, 10.5f, 50.5f);
  unit *badlands_deep = make_unit(unit_type_monster, 2, 10.5f, 1000.5f);
  unit *badlands_bottom = make_unit(unit_type_monster, 2, 10.5f, 1290.5f);
  for (unit *u : {town, deep, item, secret, badlands_deep, badlands_bottom}) dungeon_place_unit(u);
  // Changed after the first creation, so finding 88 in the world later proves that the redo
  // imported the new result.
  gen.cell(0, 0, 3, 1000) = 88;
  dungeon_redo(0, 6);
  // The order is part of the check: deletions run through world 0, then world 1, then world 2.
  EXPECT_EQ(deleted_units, (std::vector<unit *>{deep, secret, badlands_deep}));
  EXPECT_EQ(reset_items, (std::vector<unit *>{item}));
  const rlg_input &request = gen.last_request;
  EXPECT_EQ(request.difficulty, 6);
  EXPECT_EQ(request.room0_bounds.lr.x, 64);
  // The request describes the old foreground as open or solid, not by tile number: row 191 gives 0
  // and the ground at row 192 gives 1.
  EXPECT_EQ(request.fore[surface_row - 1][9], 0);
  EXPECT_EQ(request.fore[surface_row][9], 1);
  EXPECT_EQ(request.fore[1][9], 0);
  EXPECT_EQ(tile(0, 3, 1000).tile[0], 88);
  EXPECT_EQ(tile(0, 25, 155).tile[0], 0);   // in the town room: taken from the new result
  EXPECT_EQ(tile(0, 31, 155).tile[0], 77);  // outside it: kept
  EXPECT_EQ(tile(0, 10, 100).unit_list, town);
  int32_t roaming = 0;
  for (const created_monster &m : created_monsters)
    if (m.monster_class == 42) {
      roaming++;
      // Rows 400 to 431 are the band opened at the top of the test, and the rest of that zone is
      // solid, so the roaming monsters can only stand there.
      EXPECT_GE(m.position.y, 400.0f);
      EXPECT_LT(m.position.y, 432.0f);
    }
  EXPECT_EQ(roaming, 16);  // a map difficulty: zone 1 only
}

// A result with a single room fails the check that more than one exists. The assert is logged and
// that step is skipped, but the redo must still reach the population and make its 16 roaming
// monsters.
TEST_F(world_create_test, a_redo_with_one_room_skips_the_respawn_rooms_and_goes_on) {
  gen.rooms.clear();
  gen.boxes.clear();
  gen.add_room(0, 0, 0x20, ibox{{0, 100}, {64, 132}});
  open(0, 0, 400, irlg_width, 432);
  dungeon_clear_world(0, irlg_height);
  dungeon_create(false, false);
  const std::string log = logged_asserts([] { dungeon_redo(0, 6); });
  EXPECT_NE(log.find("rlg_data->num_rooms > 1"), std::string::npos) << log;
  int32_t roaming = 0;
  for (const created_monster &m : created_monsters) roaming += m.monster_class == 42;
  EXPECT_EQ(roaming, 16);  // the population after it still runs
}

TEST_F(world_create_test, a_roaming_monster_never_stands_on_a_door_code) {
  // Zone 1: solid but for rows 340..401 standing on row 402, whose feet row holds door codes
  // everywhere except columns 40..47. The codes are not solid yet; the doors made of them will be.
  fill(0, 0, 320, irlg_width, 640, ground_tile);
  fill(0, 0, 340, irlg_width, 401, 0);
  fill(0, 0, 401, irlg_width, 402, 160);
  fill(0, 40, 401, 48, 402, 0);
  created_monsters.clear();
  dungeon_spawn_roaming_monsters(1, 2);
  int32_t roaming = 0;
  for (const created_monster &m : created_monsters) {
    if (m.monster_class != 42) continue;
    roaming++;
    // The feet tile must be empty, which leaves columns 40 to 47 as the only valid places; a code
    // tile would show 160 here.
    EXPECT_EQ(tile(0, (int32_t)m.position.x, (int32_t)m.position.y).tile[0], 0) << m.position.x;
    EXPECT_GE(m.position.x, 40.0f);
    EXPECT_LT(m.position.x, 48.0f);
    EXPECT_FLOAT_EQ(m.position.y, 401.9999f);
  }
  EXPECT_EQ(roaming, 16);
}

// The fake result numbers its rooms from 0, but they must be added behind the two existing ones.
// New rooms 0 and 1 therefore become 2 and 3, both in the room table and in the ids stored on the
// tiles.
TEST_F(world_create_test, the_badlands_rooms_are_appended_to_the_room_table) {
  dungeon_clear_world(0, irlg_height);
  dungeon_create(false, false);
  gen.rooms.clear();
  gen.boxes.clear();
  gen.add_room(2, 1, 0x20, ibox{{10, 500}, {74, 532}});
  gen.add_room(2, 2, 0x20, ibox{{100, 800}, {132, 832}});
  gen.fill(2, 0, 300, irlg_height, 9);
  // Read before the call, because publishing overwrites the room count in rlg_data with the new
  // result's own count.
  const int32_t before = rlg_data.num_rooms;
  dungeon_create_badlands();
  EXPECT_EQ(rlg_data.num_rooms, before + 2);
  EXPECT_EQ(dungeon_rooms[before].world, world_badlands);
  EXPECT_EQ(dungeon_rooms[before + 1].bounds.ul.y, 800);
  EXPECT_EQ(tile(2, 10, 500).room_id, (uint32_t)before);
  EXPECT_EQ(tile(2, 131, 831).room_id, (uint32_t)before + 1);
  EXPECT_EQ(dungeon_rooms[0].world, world_main);  // the old rooms stay
  EXPECT_EQ(world_deepest_ground[2], 299);
  EXPECT_EQ(world_average_depth[2], 170.0f);  // (299 - 128) / 4 + 128
}

}  // namespace
