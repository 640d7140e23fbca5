// Tile queries, timed tiles, rooms and the corruption band.
#include "core/ec_config.h"
#include "core/gdi_main.h"
#include "edit_fixture.h"
#include "items/item_defs.h"
#include "monsters/g_monsters.h"
#include "support/assert_log.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"
#include "world/g_dungeon_create.h"
#include "world/g_dungeon_dig.h"
#include "world/g_dungeon_query.h"
#include "world/g_dungeon_rooms.h"
#include "world/g_dungeon_select.h"
#include "world/g_dungeon_timed.h"
#include "world/g_rlg.h"

namespace {

// Fills a few tiles by hand, makes a dungeon call and reads back the tiles, the lists or the calls
// recorded in edit. The worlds, rooms and corruption values are globals shared between tests, so
// rooms_test empties the rows, timed lists and room count that the tests rely on. room_test adds a
// player and two blank rooms to that, and corruption_test adds solid ground with its surface at
// row 10. Where random draws matter, draws_since() is called once to start the count and again to
// read it.
class rooms_test : public edit_test {
 protected:
  void SetUp() override {
    edit_test::SetUp();
    for (uint32_t w = 0; w < num_worlds; w++) {
      clear_rows(w, 0, 400);
      // The list's nodes are the tiles themselves, so dropping the head is enough and nothing has
      // to be freed.
      world_list[w].timed_list = nullptr;
    }
    // The row 700 test needs this deeper strip in world 0; the loop above stops at row 399.
    clear_rows(0, 640, 720);
    clear_rows(0, irlg_height - 4, irlg_height);
    rlg_data.num_rooms = 0;
    invaders_left = 0;
  }
  void TearDown() override {
    for (uint32_t w = 0; w < num_worlds; w++) world_list[w].timed_list = nullptr;
    rlg_data.num_rooms = 0;
    edit_test::TearDown();
  }
  // A timed tile of replacement `replace` with steps left, put at the head of its world's list.
  static void make_timed(uint32_t w, int32_t x, int32_t y, uint32_t replace, uint32_t steps) {
    dungeon_init_location(w, x, y, tile_timed, 0, 0, true);
    // The replacement sits in the upper 16 bits and the remaining steps in the lower 16, so steps
    // must stay below 65536. Replacement 9 with 50 steps is 9 * 65536 + 50 = 589874.
    tile(w, x, y).timed_tile = replace << 16 | steps;
    // The new tile goes in front, so the list runs from the tile made last to the one made first.
    tile(w, x, y).timed_next = world_list[w].timed_list;
    world_list[w].timed_list = &tile(w, x, y);
  }
};

// ---- queries ------------------------------------------------------------------------------------

TEST_F(rooms_test, single_tile_queries) {
  fill(0, 3, 10, 4, 11, tile_lava);
  tile(0, 3, 10).max_hp[0] = 40;
  // 10 of 40 hit points is 25 %. Layer 1 keeps a maximum of 0, which must answer 100 instead of
  // dividing by it.
  tile(0, 3, 10).hp[0] = 10;
  tile(0, 3, 10).liquid_level = 0x1234;
  EXPECT_EQ(dungeon_get_tile_hp_percent(0, 3, 10, 0), 25);
  EXPECT_EQ(dungeon_get_tile_hp_percent(0, 3, 10, 1), 100);  // max hp 0
  // The position is cut down to tile (3, 10), and only the low byte 0x34 of the stored 0x1234
  // comes back.
  EXPECT_EQ(dungeon_get_liquid_level(0, 3.7f, 10.2f), 0x34u);
  EXPECT_TRUE(dungeon_location_is_lava(0, 3 + irlg_width, 10));  // the column wraps
  EXPECT_FALSE(dungeon_location_is_lava(0, 3, irlg_height));
  // Rows above and below the world count as having a platform, although the tile at (3, 10) has
  // none.
  EXPECT_TRUE(dungeon_location_has_platform(0, 3, irlg_height));
  EXPECT_TRUE(dungeon_location_has_platform(0, 3, -1));
  EXPECT_FALSE(dungeon_location_has_platform(0, 3, 10));
  tile(0, 3, 9).flags |= dbits_platform_2;
  EXPECT_TRUE(dungeon_location_has_platform(0, 3, 9));
  EXPECT_TRUE(dungeon_location_is_solid(0, 3, 10));
  EXPECT_TRUE(dungeon_location_is_solid(0, 3, -1));
  EXPECT_FALSE(dungeon_location_is_solid(0, 3, 9));
  EXPECT_EQ(dungeon_get_foreground_tile(0, 3, irlg_height), 0);
  EXPECT_EQ(dungeon_get_layered_tile(0, 3, 10, 3), 0);
  // Bad input gets a fixed answer besides the assert: a world index out of range is solid, and a
  // row above the world has -1 percent.
  std::string log = logged_asserts([&] {
    EXPECT_TRUE(dungeon_location_is_solid(3, 3, 10));
    EXPECT_EQ(dungeon_get_tile_hp_percent(0, 3, -1, 0), -1);
  });
  EXPECT_NE(log.find("world_id < num_worlds"), std::string::npos);
  EXPECT_NE(log.find("dy >= 0"), std::string::npos);
  // A generator code is no ground: not solid, no platform, never a table row.
  dungeon_init_location(0, 5, 10, 200, 0, 0, false);
  EXPECT_FALSE(dungeon_location_is_solid(0, 5, 10));
  EXPECT_EQ(dungeon_get_tile_hp_percent(0, 5, 10, 0), 100);
}

TEST_F(rooms_test, door_collision_stops_at_the_top_of_the_world) {
  // The door grows upwards from row 1, so a height of 3 reaches rows 1, 0 and -1. The two real
  // rows are still marked; only the third asserts.
  std::string log = logged_asserts([&] { dungeon_place_door_collision(0, 7, 1, 3); });
  EXPECT_NE(tile(0, 7, 1).flags & dbits_collide, 0u);
  EXPECT_NE(tile(0, 7, 0).flags & dbits_collide, 0u);
  EXPECT_NE(log.find("yy >= 0"), std::string::npos);
  dungeon_remove_door_collision(0, 7, 1, 2);
  EXPECT_EQ(tile(0, 7, 1).flags & dbits_collide, 0u);
  EXPECT_EQ(tile(0, 7, 0).flags & dbits_collide, 0u);
  version_upgrade_flags.rebuild_world = true;
  dungeon_place_door_collision(0, 7, 5, 1);  // skipped while a world is rebuilt
  EXPECT_EQ(tile(0, 7, 5).flags & dbits_collide, 0u);
  // The flag is global and would switch off door collision in later tests if it stayed set.
  version_upgrade_flags.rebuild_world = false;
}

TEST_F(rooms_test, open_location_search) {
  fill(0, 0, 100, irlg_width, 110, 9);
  vector2d out{};
  const vector2d open{20.3f, 99.2f};  // the upper half of an open tile
  // The result is the middle of the column and a hair above the tile's lower edge: 20.3 becomes
  // 20.5 and 99.2 becomes 99.9999.
  dungeon_find_open_location(&out, 0, &open);
  EXPECT_FLOAT_EQ(out.x, 20.5f);
  EXPECT_FLOAT_EQ(out.y, 100.0f - 0.0001f);
  // Inside the ground: the first open tile of the growing squares, scanned row by row.
  const vector2d buried{20.5f, 101.5f};
  // The search starts in tile (20, 101). The square of r = 2 begins at row 101 - 2 = 99 and column
  // 20 - 2 = 18, and row 99 is the first one above the ground.
  dungeon_find_open_location(&out, 0, &buried);  // r = 1: rows 100..102 all solid
  EXPECT_FLOAT_EQ(out.x, 18.5f);                 // r = 2: row 99, the leftmost column first
  EXPECT_FLOAT_EQ(out.y, 100.0f - 0.0001f);
  std::string log = logged_asserts([&] { dungeon_find_open_location(&out, 5, &buried); });
  EXPECT_NE(log.find("world_id < num_worlds"), std::string::npos);
  EXPECT_FLOAT_EQ(out.x, 20.5f);  // the position unchanged
}

TEST_F(rooms_test, light_colour_and_the_surface_row) {
  config.quality_lighting = 1;
  // The level is repeated in the three colour bytes under a full alpha byte. Outside the world it
  // is ignored: white above the top row and for a bad world index, black below the bottom.
  EXPECT_EQ(dungeon_get_light_color(0, 1, 10, 0x40), 0xFF404040u);
  EXPECT_EQ(dungeon_get_light_color(0, 1, -1, 0x40), 0xFFFFFFFFu);
  EXPECT_EQ(dungeon_get_light_color(0, 1, irlg_height, 0x40), 0xFF000000u);
  EXPECT_EQ(dungeon_get_light_color(3, 1, 10, 0x40), 0xFFFFFFFFu);
  fill(0, 9, 30, 10, 31, 9);
  // Row 12 lies above row 30 and would be found first if the building bits set next didn't rule it
  // out.
  fill(0, 9, 12, 10, 13, 9);
  tile(0, 9, 12).flags |= 1u << dbits_building_shift;  // a building part is passed over
  EXPECT_EQ(dungeon_get_surface_row(9, 0), 30);
  // Column 10 has no ground at all, and the search then answers zone_height.
  EXPECT_EQ(dungeon_get_surface_row(10, 0), zone_height);
  config.quality_lighting = 0;
}

// ---- timed tiles --------------------------------------------------------------------------------

TEST_F(rooms_test, a_timed_tile_in_row_700_becomes_the_default_dirt_of_zone_2) {
  // Replacement 0 stands for the default dirt of the tile's zone; a non-zero value, as in the next
  // call, is used as it is.
  make_timed(0, 40, 700, 0, 1);
  make_timed(0, 41, 20, test_tile_paladin, 3);
  dungeon_update_timed_tiles();
  EXPECT_EQ(tile(0, 40, 700).tile[0], 28);
  EXPECT_EQ(tile(0, 40, 700).timed_tile, 0u);
  // A tile that expires in this step is still counted, so the number is 2 although one tile stays
  // in the list.
  EXPECT_EQ(num_active_dungeon_locations, 2);
  EXPECT_EQ(world_list[0].timed_list, &tile(0, 41, 20));
  EXPECT_EQ(tile(0, 41, 20).timed_next, nullptr);
  EXPECT_EQ(tile(0, 41, 20).timed_tile, (uint32_t)test_tile_paladin << 16 | 2u);
  // Of the three steps one is gone, so two more updates bring the paladin tile back and empty the
  // list.
  dungeon_update_timed_tiles();
  dungeon_update_timed_tiles();
  EXPECT_EQ(tile(0, 41, 20).tile[0], test_tile_paladin);
  EXPECT_EQ(world_list[0].timed_list, nullptr);
}

TEST_F(rooms_test, a_dug_timed_tile_drops_out_unreplaced_and_still_counts) {
  // The list now runs 52, 51, 50, which puts the tile dug out below between two neighbours that
  // must be joined.
  make_timed(1, 50, 30, 0, 5);
  make_timed(1, 51, 30, 9, 5);
  make_timed(1, 52, 30, 9, 5);
  tile(1, 51, 30).tile[0] = 0;  // dug out in the middle of the list
  dungeon_update_timed_tiles();
  EXPECT_EQ(num_active_dungeon_locations, 3);
  EXPECT_EQ(tile(1, 51, 30).tile[0], 0);
  EXPECT_EQ(tile(1, 51, 30).timed_tile, 0u);
  EXPECT_EQ(world_list[1].timed_list, &tile(1, 52, 30));
  EXPECT_EQ(tile(1, 52, 30).timed_next, &tile(1, 50, 30));
  // Finishing turns every timed tile into its replacement at once (the dirt under a roof, so it
  // does not turn into grass).
  fill(1, 50, 29, 51, 30, 9);
  // Four steps are still left on both tiles, so their change here can't come from the normal
  // countdown.
  dungeon_finish_timed_tiles();
  EXPECT_EQ(tile(1, 52, 30).tile[0], 9);
  EXPECT_EQ(tile(1, 50, 30).tile[0], zone_default_dirt[0]);
  EXPECT_EQ(world_list[1].timed_list, nullptr);
  EXPECT_EQ(num_active_dungeon_locations, 0);
}

TEST_F(rooms_test, the_paladins_tile_counts_down_600_steps) {
  fill(0, 60, 21, 61, 22, 9);
  fill(0, 60, 20, 61, 21, test_tile_paladin);
  ASSERT_TRUE(dungeon_try_place_paladin(0, 60, 20));
  // 599 updates must leave the tile timed; the next one is the 600th and restores it, collision
  // bit included.
  for (int32_t step = 0; step < 599; step++) dungeon_update_timed_tiles();
  EXPECT_EQ(tile(0, 60, 20).tile[0], tile_timed);
  dungeon_update_timed_tiles();
  EXPECT_EQ(tile(0, 60, 20).tile[0], test_tile_paladin);
  EXPECT_NE(tile(0, 60, 20).flags & dbits_collide, 0u);
}

// ---- rooms --------------------------------------------------------------------------------------

class room_test : public rooms_test {
 protected:
  void SetUp() override {
    rooms_test::SetUp();
    player = make_unit(unit_type_player, 0, 1.5f, 5.0f);
    edit->player = player;
    // The base SetUp sets the room count to 0, so it has to run before this line.
    rlg_data.num_rooms = 2;
    for (int32_t i = 0; i < 2; i++) dungeon_rooms[i] = dungeon_room{};
  }
  unit *player = nullptr;
};

TEST_F(room_test, the_last_monster_of_a_room_drops_its_chest) {
  dungeon_room &room = dungeon_rooms[1];
  room.world = 0;
  room.monsters = 3;
  room.chest_location = ivector2d{30, 50};
  fill(0, 29, 51, 32, 52, 9);  // ground under the chest
  // Starts the count, so the first two kills can be shown to draw nothing and the third to draw
  // once for the kind of chest.
  draws_since();
  dungeon_room_monster_killed(1);
  dungeon_room_monster_killed(1);
  EXPECT_TRUE(edit->of("object_create").empty());
  EXPECT_EQ(draws_since(), 0);
  dungeon_room_monster_killed(1);
  EXPECT_EQ(draws_since(), 1);
  ASSERT_EQ(edit->of("object_create").size(), 1u);
  const int32_t chest_class = edit->of("object_create")[0].b;
  // That draw comes from the generator, so either kind of chest is accepted.
  EXPECT_TRUE(chest_class == object_class_closed_chest || chest_class == object_class_closed_rare_chest);
  EXPECT_FLOAT_EQ(edit->of("object_create")[0].position.x, 30.5f);
  // The chest stands at the lower edge of tile row 50, directly on the ground filled in row 51.
  EXPECT_FLOAT_EQ(edit->of("object_create")[0].position.y, 51.0f - 0.0001f);
  ASSERT_EQ(edit->of("ui_message_add_id").size(), 1u);
  EXPECT_EQ(edit->of("ui_message_add_id")[0].a, 126);
  EXPECT_EQ(edit->of("channel_play").back().a, 22);
  EXPECT_TRUE(edit->of("object_fall").empty());
  // The room's count is 0 by now, and a further kill has to assert instead of going below it.
  std::string log = logged_asserts([&] { dungeon_room_monster_killed(1); });
  EXPECT_NE(log.find("num_monsters > 0"), std::string::npos);
}

TEST_F(room_test, chests_without_a_spot_or_floor) {
  dungeon_rooms[0].monsters = 1;  // chest location (0, 0): no chest
  dungeon_room_monster_killed(0);
  EXPECT_TRUE(edit->of("object_create").empty());
  dungeon_rooms[1].monsters = 1;
  dungeon_rooms[1].chest_location = ivector2d{40, 50};
  dungeon_room_monster_killed(1);  // nothing under the three tiles below: it falls apart
  ASSERT_EQ(edit->of("object_fall").size(), 1u);
  EXPECT_EQ(edit->of("object_fall")[0].a, 1);
  // Two rooms exist, so index 2 is the first one out of range.
  std::string log = logged_asserts([&] { dungeon_room_monster_killed(2); });
  EXPECT_NE(log.find("room_id < (dword)rlg_data.num_rooms"), std::string::npos);
}

TEST_F(room_test, a_secret_boss_room_opens_its_exit) {
  for (uint32_t w : {world_main, world_secret}) {
    SCOPED_TRACE(w);
    // The recorded calls of the main world pass are dropped, so the count below belongs to one
    // world only.
    edit->calls.clear();
    dungeon_room &room = dungeon_rooms[0];
    room.world = w;
    room.flags = room_flag_boss;
    room.boss_exit = ivector2d{100, 60};
    dungeon_open_boss_room(0);
    const bool opens = w == world_secret;
    // The floor covers three columns on both sides of the exit, 100 - 3 to 100 + 3, one row below
    // it. Column 96 is the first that must stay empty.
    for (int32_t x = 97; x <= 103; x++) EXPECT_EQ(tile(w, x, 61).tile[0], opens ? tile_boss_exit_floor : 0) << x;
    EXPECT_EQ(tile(w, 96, 61).tile[0], 0);
    EXPECT_EQ(edit->of("object_create").size(), opens ? 1u : 0u);
    if (opens) {
      EXPECT_EQ(edit->of("object_create")[0].b, object_class_boss_exit);
    }
  }
}

TEST_F(room_test, a_scroll_reveals_a_barely_mapped_room_near_the_row) {
  dungeon_rooms[0].bounds = ibox{{10, 100}, {14, 104}};  // 16 tiles, centre row 102
  dungeon_rooms[1].bounds = ibox{{20, 100}, {24, 104}};
  // Four of 16 tiles are 25 %, too many for the scroll to choose this room; one of 16, about 6 %,
  // still qualifies in the other room.
  for (int32_t x = 20; x < 24; x++) tile(0, x, 100).flags |= dbits_mapped;  // 25 % mapped
  tile(0, 10, 100).flags |= dbits_mapped;                                   // 6 % mapped
  const vector2d far{5.0f, 300.0f}, near{5.0f, 160.0f};
  // Row 300 is 300 - 102 = 198 rows from the rooms' centre, which is too far, so nothing is
  // revealed.
  EXPECT_FALSE(dungeon_scroll_room_location(0, &far));
  draws_since();
  EXPECT_TRUE(dungeon_scroll_room_location(0, &near));  // 160 - 102 = 58 rows away
  EXPECT_EQ(draws_since(), 1);
  EXPECT_EQ(edit->of("ui_map_plot").size(), 16u);
  // The first plotted column is 10, which shows that room 0 was revealed and not its better mapped
  // neighbour.
  EXPECT_EQ(edit->of("ui_map_plot")[0].b, 10);
  dungeon_rooms[0].flags = room_flag_chained;
  EXPECT_FALSE(dungeon_scroll_room_location(0, &near));
}

// ---- corruption ---------------------------------------------------------------------------------

class corruption_test : public rooms_test {
 protected:
  void SetUp() override {
    rooms_test::SetUp();
    fill(0, 0, 10, irlg_width, 40, test_tile_creep);  // surface at row 10
    std::memset(corruption_columns, 0, sizeof(corruption_columns));
    corruption_state = 0;
    // With one step left, the next update that counts down reaches the point where the band can
    // spread.
    corruption_timer = 1;
  }
  static std::vector<int32_t> corrupted() {
    std::vector<int32_t> out;
    // Columns are listed in rising order, so a band across the seam would show its low columns
    // first and not run from left to right.
    for (int32_t x = 0; x < irlg_width; x++)
      if (dungeon_column_is_corrupted(x)) out.push_back(x);
    return out;
  }
  static void corrupt_by_hand(int32_t first, int32_t count) {
    for (int32_t i = 0; i < count; i++) tile(0, first + i, 11).tile[0] = tile_flesh_deep;
  }
};

TEST_F(corruption_test, a_started_band_grows_from_an_uncorrupted_centre) {
  corruption_state = corruption_state_started;
  corruption_centre = ivector2d{100, 9};
  invaders_left = 0;
  dungeon_update_corruption();  // no night invasion: nothing grows and the timer stands
  EXPECT_EQ(corruption_timer, 1);
  EXPECT_TRUE(corrupted().empty());
  invaders_left = 1;
  dungeon_update_corruption();
  // A centre that isn't corrupted yet yields four columns in one update: one to its left, itself
  // and two to its right.
  EXPECT_EQ(corrupted(), (std::vector<int32_t>{99, 100, 101, 102}));
  EXPECT_EQ(corruption_left, 99);
  EXPECT_EQ(corruption_right, 102);
  EXPECT_EQ(corruption_timer, corruption_started_timer);
  // Later spreads rescan the band from the centre and add one column on each side.
  corruption_timer = 1;
  dungeon_update_corruption();
  EXPECT_EQ(corrupted(), (std::vector<int32_t>{98, 99, 100, 101, 102, 103}));
  corruption_timer = 5000;  // a started band's timer never waits longer than 2700 steps
  // The waiting time is first cut to corruption_started_timer and then counted down in the same
  // call, which explains the minus one.
  dungeon_update_corruption();
  EXPECT_EQ(corruption_timer, corruption_started_timer - 1);
}

TEST_F(corruption_test, the_band_stops_at_412_columns) {
  struct width_case {
    int32_t right;  // the band runs from column 300 across the seam to this column
    bool grows;
  };
  // From column 300 to 300 + 409 the band is 410 columns wide, so one more on both sides gives
  // exactly 412. With 410 it is 411 wide and would reach 413, so it stays. Subtracting irlg_width
  // places the right end past the seam.
  for (const width_case &c : {width_case{300 + 409 - irlg_width, true}, width_case{300 + 410 - irlg_width, false}}) {
    SCOPED_TRACE(c.right);
    // The ground is laid again because the first case turns two columns into corrupted ones, which
    // the second would count.
    fill(0, 0, 10, irlg_width, 40, test_tile_creep);
    corruption_left = 300;
    corruption_right = c.right;
    corruption_timer = 1;
    corruption_state = corrupt_state_stop;  // behaves like the waiting state
    dungeon_update_corruption();
    // The timer is set again in both cases, so a band at its limit keeps waiting instead of trying
    // on every step.
    EXPECT_EQ(corruption_timer, corruption_start_timer);
    EXPECT_EQ(corruption_left, c.grows ? 299 : 300);
    EXPECT_EQ(corruption_right, c.grows ? (c.right + 1) & 511 : c.right);
    EXPECT_EQ(corrupted().size(), c.grows ? 2u : 0u);  // the two new columns (the band was stored only)
  }
}

TEST_F(corruption_test, saved_states_up_to_the_stop_value_load) {
  for (int32_t s : {0, 1, 2, 3}) EXPECT_TRUE(dungeon_corruption_state_valid(s)) << s;
  for (int32_t s : {-1, 4}) EXPECT_FALSE(dungeon_corruption_state_valid(s)) << s;
}

TEST_F(corruption_test, starting_the_corruption) {
  edit->player = make_unit(unit_type_player, 0, 1.5f, 5.0f);
  // Grass props on open ground: column 200 stands open over solid ground in rows 8..9.
  clear_rows(0, 0, 10);
  // Three neighbouring columns qualify and one of them is drawn, so the check on x below accepts
  // their three centres.
  for (int32_t x = 199; x <= 201; x++) tile(0, x, 9).flags |= dbits_grass_prop;
  dungeon_start_corruption();
  EXPECT_EQ(corruption_state, corruption_state_started);
  ASSERT_EQ(edit->of("mark_objective").size(), 1u);
  EXPECT_EQ(edit->of("mark_objective")[0].a, 8);
  ASSERT_EQ(edit->of("npc_spawn").size(), 1u);
  EXPECT_EQ(edit->of("npc_spawn")[0].b, npc_class_corruption);
  const float x = edit->of("npc_spawn")[0].position.x;
  EXPECT_TRUE(x == 199.5f || x == 200.5f || x == 201.5f);
  EXPECT_FLOAT_EQ(edit->of("npc_spawn")[0].position.y, 10.0f - 0.0001f);
}

TEST_F(corruption_test, the_corruption_monster_appears_at_its_column_or_in_the_band) {
  // The row given here is not the one used: the monster ends up at the surface of the column, just
  // above row 10.
  corruption_spawn_location = ivector2d{150, 0};
  dungeon_spawn_corruption_monster();
  ASSERT_EQ(edit->of("monster_create").size(), 1u);
  EXPECT_EQ(edit->of("monster_create")[0].a, monster_class_corruption);
  EXPECT_FLOAT_EQ(edit->of("monster_create")[0].position.x, 150.0f);  // the column itself
  EXPECT_FLOAT_EQ(edit->of("monster_create")[0].position.y, 10.0f - 0.0001f);
  EXPECT_EQ(edit->of("monster_create")[0].c, 3);
  // A column closed above: a column of the band (plus two on each side) is drawn instead.
  fill(0, 151, 8, 152, 9, 9);  // a solid tile in the box above column 150
  corruption_left = 300;
  corruption_right = 301;
  edit->calls.clear();
  dungeon_spawn_corruption_monster();
  ASSERT_EQ(edit->of("monster_create").size(), 1u);
  const float x = edit->of("monster_create")[0].position.x;
  EXPECT_GE(x, 298.5f);
  EXPECT_LE(x, 302.5f);
  // With two local players an existing corruption monster is kept.
  unit *existing = make_unit(unit_type_monster, 0, 10.5f, 9.0f);
  existing->unit_class = monster_class_corruption;
  // The existing monster is looked up through this list by its class, so the class has to be set
  // before the spawn call.
  monster_inactive_list = existing;
  num_local_players = 2;
  edit->calls.clear();
  EXPECT_EQ(dungeon_spawn_corruption_monster(), existing);
  EXPECT_TRUE(edit->of("monster_create").empty());
  // The list head points to a unit of this test and is cleared, so later code can't follow it.
  monster_inactive_list = nullptr;
  num_local_players = 1;
}

}  // namespace

namespace {

TEST_F(rooms_test, dust_under_timed_tiles_in_view) {
  view_tile_boxes[0].box = ibox{{30, 10}, {40, 20}};
  make_timed(0, 35, 15, 9, 50);
  // Seed 123 selects tick 3 of the ten, as 123 % 10 = 3. The covered tile and the one outside the
  // view share the seed, so either would add its draws on that same tick if it weren't left out.
  tile(0, 35, 15).alternate_seed = 123;
  make_timed(0, 36, 15, 9, 50);  // covered: no dust
  tile(0, 36, 15).alternate_seed = 123;
  // A solid tile directly above is what covers a timed tile.
  tile(0, 36, 14).tile[0] = 9;
  make_timed(0, 50, 15, 9, 50);  // outside the view
  tile(0, 50, 15).alternate_seed = 123;
  for (uint32_t tick = 0; tick < 10; tick++) {
    game_tick_count = tick;
    draws_since();
    dungeon_spawn_timed_tile_dust();
    const int32_t draws = draws_since();
    if (tick == 3) {
      EXPECT_TRUE(draws == 1 || draws == 7) << draws;  // the chance, then six for the particle
    } else {
      EXPECT_EQ(draws, 0) << tick;
    }
  }
  game_tick_count = 0;
}

TEST_F(rooms_test, views_across_the_seam_and_dirt_mounds) {
  game_globals.client = &client[1];
  view_columns[1][5].identity = 0;
  // 517 is column 5 seen one world width of 512 further right. The fraction is kept, so 5.25
  // becomes 517.25, while a column marked as identity returns its input.
  view_columns[1][5].view_x = 517.0f;
  EXPECT_FLOAT_EQ(dungeon_wrap_view_x(5.25f), 517.25f);
  view_columns[1][5].identity = 1;
  EXPECT_FLOAT_EQ(dungeon_wrap_view_x(5.25f), 5.25f);
  game_globals.client = &client[0];
  unit *mound = make_unit(unit_type_object, 0, 12.5f, 30.5f);
  mound->unit_class = 73;
  unit *other = make_unit(unit_type_object, 0, 12.5f, 30.5f);
  other->unit_class = 5;
  dungeon_place_unit(mound);
  // The second unit shares the tile, so the lookup has to go by class and not just take a unit
  // from the list.
  dungeon_place_unit(other);
  EXPECT_EQ(dungeon_get_dirt_mound(0, 12, 30), mound);
  mound->flags |= unit_flag_delete;
  EXPECT_EQ(dungeon_get_dirt_mound(0, 12, 30), nullptr);
  mound->flags &= ~unit_flag_delete;
  // Both units leave the tile before the test ends, so its unit list doesn't keep pointers to
  // them.
  dungeon_remove_unit(mound);
  dungeon_remove_unit(other);
}

}  // namespace
