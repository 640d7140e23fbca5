// World save streams: row compression, the world and town blocks, the older blocks, and blocks
// from outside that must be refused before anything changes.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <functional>
#include <vector>

#include "core/ec_random.h"
#include "core/gdi_main.h"
#include "items/item_defs.h"
#include "support/assert_log.h"
#include "units/g_game_globals.h"
#include "world/g_dungeon_create.h"
#include "world/g_dungeon_save.h"
#include "world/g_rlg.h"
#include "world/world_defs.h"
#include "world_fixture.h"

namespace {

using words = std::vector<uint16_t>;
using bytes = std::vector<uint8_t>;

// Sizes the prop table that SetUp installs. make_world derives props as x % test_props, so they
// stay in 0 to 9 and pass the loader's range check until a test shrinks num_prop_definitions.
constexpr int32_t test_props = 10;
constexpr int32_t tile_timed_id = 72;

// Goes through the shared dungeon_save_row, which compress_dungeon_data takes as its input. The
// copy takes sizeof dungeon_save_row bytes, so row must hold a full row of values.
words compress_row(const std::vector<uint16_t> &row) {
  std::memcpy(dungeon_save_row, row.data(), sizeof dungeon_save_row);
  uint8_t out[max_out_data_size_words * 2];
  uint32_t size = compress_dungeon_data(out, sizeof out);
  EXPECT_NE(size, invalid_id);
  words w(size / 2);
  std::memcpy(w.data(), out, size);
  return w;
}

// Pads head with zeros to a full row, so {5, 5, 7} becomes those three values and 509 zeros. head
// must not be longer than irlg_width.
std::vector<uint16_t> row_of(std::initializer_list<uint16_t> head) {
  std::vector<uint16_t> row(irlg_width, 0);
  std::copy(head.begin(), head.end(), row.begin());
  return row;
}

// Keeps the words in memory order, low byte first on a little-endian machine: 0x41FF becomes FF
// 41. The hostile block cases patch b[0] and b[1] in that same order.
bytes as_bytes(const words &w) {
  bytes b(w.size() * 2);
  std::memcpy(b.data(), w.data(), b.size());
  return b;
}

// A hash of everything a world load restores: each tile's saved and derived fields (the
// transient flag bits left out), the timed list, the world globals and the room table.
struct world_hasher {
  uint64_t h = 1469598103934665603ull;
  // Each step mixes the value into the running state before multiplying, so the result depends on
  // the order of the calls as well as on the values. Fields must be added in one fixed order for
  // two hashes to be comparable.
  void add(uint64_t v) {
    h ^= v;
    h *= 1099511628211ull;
  }
};

// Two hashes are compared either across a save and load, where they must match, or around a
// refused load, where a difference means that the loader changed something before it gave up. A
// field left out here is not covered by those tests.
uint64_t world_hash() {
  world_hasher k;
  for (uint32_t w = 0; w < (uint32_t)num_worlds; w++) {
    for (int32_t y = 0; y < irlg_height; y++)
      for (const dungeon_location &loc : world_list[w].dungeon[y]) {
        // make_world sets transient bits on tile (21, 311) and a load brings them back cleared, so
        // hashing them would make a correct round trip look different.
        k.add(loc.flags & ~dbits_transient);
        for (int32_t l = 0; l < num_tile_layers; l++)
          k.add((uint64_t)(uint32_t)loc.tile[l] << 32 | (uint32_t)loc.hp[l]);
        // The cast to uint32_t keeps a negative value in the low half. Without it a prop of -1
        // would be sign-extended and overwrite the max_hp half of the word.
        k.add((uint64_t)(uint32_t)loc.max_hp[0] << 32 | (uint32_t)loc.prop);
        k.add((uint64_t)(uint32_t)loc.dirt_overlay << 32 | loc.dirt_overlay_color);
        k.add((uint64_t)loc.room_id << 32 | loc.timed_tile);
      }
    // Follows the list from its head, so a timed tile that is missing, added or linked in another
    // order changes the hash even when the tiles themselves are equal.
    for (const dungeon_location *t = world_list[w].timed_list; t; t = t->timed_next) k.add(t->location);
  }
  k.add((uint64_t)(uint32_t)rlg_data.worlds[0].start_x << 32 | (uint32_t)rlg_data.worlds[0].start_y);
  k.add((uint32_t)rlg_data.num_rooms);
  for (uint8_t c : corruption_columns) k.add(c);
  const int32_t globals[] = {corruption_timer,
                             corruption_left,
                             corruption_right,
                             corruption_state,
                             corruption_centre.x,
                             corruption_centre.y,
                             corruption_spawn_location.x,
                             corruption_spawn_location.y,
                             invaders_left,
                             map_boss_location.x,
                             map_boss_location.y,
                             map_boss_class,
                             map_boss_room_id,
                             world_deepest_ground[2]};
  for (int32_t g : globals) k.add((uint32_t)g);
  // Hashes the exact bits of each float, so a depth has to come back unrounded.
  for (float d : world_average_depth) k.add(std::bit_cast<uint32_t>(d));
  for (auto &pw : portal_locations)
    for (ivector2d p : pw) k.add((uint64_t)(uint32_t)p.x << 32 | (uint32_t)p.y);
  // Reads just the first num_rooms entries, and of each room just the monster locations in use.
  // What is left in the unused slots does not count as a difference.
  for (int32_t r = 0; r < rlg_data.num_rooms; r++) {
    const dungeon_room &room = dungeon_rooms[r];
    const int32_t f[] = {(int32_t)room.flags, room.bounds.ul.x, room.bounds.ul.y,           room.bounds.lr.x,
                         room.bounds.lr.y,    room.monsters,    room.chest_location.x,      room.chest_location.y,
                         room.boss_exit.x,    room.boss_exit.y, room.num_monster_locations, (int32_t)room.world};
    for (int32_t v : f) k.add((uint32_t)v);
    for (int32_t i = 0; i < room.num_monster_locations; i++)
      k.add((uint64_t)(uint32_t)room.monster_locations[i].x << 32 | (uint32_t)room.monster_locations[i].y);
  }
  return k.h;
}

class save_test : public world_test {
 protected:
  // Runs after the base fixture is set up and replaces the prop table with blank entries. The
  // upgrade flags are cleared because loads set them and the tests check them afterwards.
  void SetUp() override {
    world_test::SetUp();
    for (int32_t i = 0; i < test_props; i++) props[i] = prop_definition_data{};
    prop_definitions = props;
    num_prop_definitions = test_props;
    version_upgrade_flags = version_upgrade_flags_data{};
    for (tile_definition_data &t : tiles) t.dig_prop = -1;  // no tile converts into dirt
  }
  // Takes the global pointer off the test's own table and resets the tile fields that SetUp and
  // the older block tests change, so that later tests do not inherit them.
  void TearDown() override {
    prop_definitions = nullptr;
    num_prop_definitions = 0;
    for (tile_definition_data &t : tiles) t.dig_prop = t.dirt_zone = 0;
    world_test::TearDown();
  }

  // A small world: varied rows in each world, a timed tile, three rooms and every global set.
  static void make_world() {
    // Starts from cleared rows, with no room ids and an empty timed list in each world. The damage
    // test calls make_world once per case, so nothing may remain from the case before.
    for (uint32_t w = 0; w < (uint32_t)num_worlds; w++) {
      clear_rows(w, 0, irlg_height);
      for (int32_t y = 0; y < irlg_height; y++)
        for (dungeon_location &loc : world_list[w].dungeon[y]) loc.room_id = invalid_id;
      world_list[w].timed_list = nullptr;
    }
    for (int32_t y = 300; y < 340; y++)
      for (int32_t x = 0; x < irlg_width; x++) {
        // Gives ids 25 to 64 with air gaps three columns wide. In row 300, column 0 gives 300 % 40
        // + 25 = 45, while columns 18 to 20 give (6 + 300) % 9 == 0 and stay empty.
        int32_t fore = (x / 3 + y) % 9 == 0 ? 0 : (x * 7 + y) % 40 + 25;  // 23 and 24 are upgraded on load
        dungeon_init_location(world_main, x, y, fore, (x / 50) % 3, y % 2 ? 11 : 0, false);
        // Places a prop in each 17th column, such as prop 7 in column 17, 4 in column 34 and 9 in
        // column 119. The largest is 9, the last entry of the test's table.
        world_list[world_main].dungeon[y][x].prop = x % 17 == 0 ? x % test_props : 0;
      }
    dungeon_location &marked = world_list[world_main].dungeon[310][20];
    // These bits must survive a save. The transient bits go on a different tile below, so that a
    // test can check the kept and the dropped bits separately.
    marked.flags |= dbits_select_refused | dbits_platform | (3u << dbits_building_shift) | dbits_vendor;
    world_list[world_main].dungeon[311][21].flags |= dbits_transient;
    // Rows 100 to 103 are the secret world's surface, which a save can leave out. The dirt from
    // row 900 down is saved either way.
    fill(world_secret, 0, 100, 512, 104, 5, 6);
    fill(world_secret, 100, 900, 200, 910, test_tile_dirt);
    fill(world_badlands, 30, 1300, 90, 1312, test_tile_dirt2, 7);
    // A prop of -1 means none and differs from prop 0, so the saved form has to keep the two
    // apart.
    world_list[world_badlands].dungeon[1305][40].prop = -1;
    // A timed tile in the dungeon: 55 steps left, then tile 30.
    dungeon_init_location(world_main, 10, 500, tile_timed_id, 0, 0, false);
    dungeon_location &timed = world_list[world_main].dungeon[500][10];
    // The word holds the following tile id in its high 16 bits and the steps left in its low 16
    // bits.
    timed.timed_tile = 30u << 16 | 55;
    // The list head is set by hand, so this tile is the whole list. A load must rebuild the same
    // head from the saved timed words.
    world_list[world_main].timed_list = &timed;
    make_globals();
    // Comes after the tiles, props and room ids are in place, so that the flags it computes fit
    // the finished world. Those that are not transient are part of world_hash.
    dungeon_recalc_all_surround_flags(num_worlds);
  }

  static void make_globals() {
    rlg_data.worlds[0].start_x = 77;
    rlg_data.worlds[0].start_y = 301;
    rlg_data.num_rooms = 3;
    for (int32_t r = 0; r < 3; r++) {
      dungeon_room &room = dungeon_rooms[r];
      room = dungeon_room{};
      room.flags = 0x80u + r;
      // Room 0 spans columns 500 to 530 and so runs past the last column, 511. Room 1 starts at
      // column 400 and room 2 at column 300, which the layout and damage tests rely on.
      room.bounds = ibox{{500 - r * 100, 400 + r * 50}, {530 - r * 100, 420 + r * 50}};
      room.monsters = r + 2;
      room.chest_location = ivector2d{r, r + 1};
      room.boss_exit = ivector2d{9 - r, 8};
      // Gives 0, 3 and 6 locations, so an empty list and partly filled ones are saved. A count of
      // 9 is refused on load.
      room.num_monster_locations = r * 3;
      for (int32_t i = 0; i < room.num_monster_locations; i++) room.monster_locations[i] = ivector2d{i, r};
      // Puts one room into each of worlds 0, 1 and 2. World 3 is the first number that a load
      // refuses.
      room.world = (uint32_t)r;
      dungeon_set_room_id(room.world, room.bounds, (uint32_t)r);
    }
    for (int32_t x = 0; x < irlg_width; x++) corruption_columns[x] = x % 5 == 0;
    corruption_timer = 1234;
    // left may be greater than right. The loader refuses values outside columns 0 to 511, not
    // their order.
    corruption_left = 500;
    corruption_right = 7;
    corruption_state = 2;
    corruption_centre = ivector2d{3, 290};
    corruption_spawn_location = ivector2d{4, 291};
    invaders_left = 6;
    world_average_depth[0] = 301.5f;
    world_average_depth[1] = 12.25f;
    world_average_depth[2] = 140.0f;
    world_deepest_ground[2] = 180;
    for (int32_t w = 0; w < 2; w++)
      for (int32_t z = 0; z < num_zones; z++) portal_locations[w][z] = ivector2d{w * 10 + z, z * 320 + 5};
    map_boss_location = ivector2d{44, 1500};
    map_boss_class = 12;
    map_boss_room_id = 2;
  }

  // Saves into a buffer of full size and trims it to the returned length, so block.size() is the
  // exact length of the block. The same two flags have to be passed to dungeon_load_v5 when the
  // block is read back.
  static bytes save(bool town_kept = false, bool secret_surface = true) {
    bytes out(game_file_memory_size);
    uint32_t size = dungeon_save(out.data(), (uint32_t)out.size(), town_kept, secret_surface);
    EXPECT_GT(size, 0u);
    out.resize(size);
    return out;
  }

  // Changes every tile and global so that a load has to restore them.
  static void scramble() {
    // Overwrites rows 320 to 599 in both layers of each world. That takes in the timed tile at
    // (10, 500) and row 330, which later checks expect to be restored.
    for (uint32_t w = 0; w < (uint32_t)num_worlds; w++) fill(w, 0, 320, 512, 600, 13, 13);
    rlg_data.num_rooms = 0;
    corruption_state = 0;
    corruption_timer = 0;
    portal_locations[1][1] = ivector2d{0, 0};
  }

  // Counts back from the end, because the compressed streams at the front vary in length while the
  // tail is fixed. With three rooms the globals start 704 + 3 * 112 = 1040 bytes before the end.
  static uint32_t globals_offset(const bytes &block, int32_t num_rooms) {
    return (uint32_t)(block.size() - sizeof(dungeon_save_globals) - num_rooms * sizeof(dungeon_save_room));
  }

  static prop_definition_data props[test_props];
};

prop_definition_data save_test::props[test_props];

// ---- rows ---------------------------------------------------------------------------------------

TEST(row_compression, writes_the_worked_rows_and_reads_them_back) {
  std::vector<uint16_t> equal(irlg_width, 9);
  // The top bits of a control word choose the record and the low bits hold the count less one.
  // 0x41FF is 512 zeros, 0x81FF with 9 is 512 nines, and 0x0002 is followed by three literal
  // values. The counts of a row add up to 512: in the fourth case 3 + 1 + 508. A pair gains
  // nothing as a repeat, since the control word and its value take two words as well.
  struct row_case {
    const char *name;
    std::vector<uint16_t> row;
    words expected;
  } cases[] = {
      {"512 zeros", row_of({}), {0x41FF}},
      {"512 equal values", equal, {0x81FF, 9}},
      {"5 5 7 then zeros", row_of({5, 5, 7}), {0x0002, 5, 5, 7, 0x41FC}},
      {"3 3 3 4 then zeros", row_of({3, 3, 3, 4}), {0x8002, 3, 0x0000, 4, 0x41FB}},
      {"a pair stays in the literal", row_of({1, 2, 2, 3, 3, 3}), {0x0002, 1, 2, 2, 0x8002, 3, 0x41F9}},
  };
  for (const row_case &c : cases) {
    SCOPED_TRACE(c.name);
    words w = compress_row(c.row);
    EXPECT_EQ(w, c.expected);
    bytes b = as_bytes(w);
    int32_t back[irlg_width];
    // The call returns the offset behind the row it read. Comparing that with the size shows that
    // the row used up its data exactly, with nothing left over.
    EXPECT_EQ(decompress_dungeon_line(0, back, b.data(), (uint32_t)b.size()), b.size());
    for (int32_t x = 0; x < irlg_width; x++) ASSERT_EQ(back[x], c.row[x]) << x;
  }
}

TEST(row_compression, a_row_of_alternating_values_fits) {
  std::vector<uint16_t> row(irlg_width);
  // No two neighbours are equal, so no run can shorten the row. It still has to fit the buffer of
  // max_out_data_size_words that compress_row provides.
  for (int32_t x = 0; x < irlg_width; x++) row[x] = x % 2 ? 0xFFFF : 0;
  words w = compress_row(row);
  bytes b = as_bytes(w);
  int32_t back[irlg_width];
  ASSERT_EQ(decompress_dungeon_line(0, back, b.data(), (uint32_t)b.size()), b.size());
  EXPECT_EQ(back[511], 0xFFFF);  // zero-extended
}

TEST(row_compression, refuses_rows_of_the_wrong_length_and_never_writes_past_the_row) {
  // The counts show why each row fails: 0x41FE gives 511 values, 0x41FE and 0x4001 give 511 + 2 =
  // 513, 0x4200 gives 513 at once, and 0x41FD with 0x8003 gives 510 + 4 = 514. 0x0005 announces
  // six literals where two follow.
  struct bad_row {
    const char *name;
    words w;
    // Text of the failed condition expected in the log, so that a row refused for some other
    // reason does not pass the test.
    const char *report;
  } cases[] = {
      {"jump word", {0xC000, 0x41FF}, "ctrl == control_word_jump"},
      {"511 values, then nothing", {0x41FE}, "src < load_end"},
      {"511 values, then two more", {0x41FE, 0x4001}, "xx == irlg_width"},
      {"513 values in one record", {0x4200}, "xx == irlg_width"},
      {"a repeat past the row", {0x41FD, 0x8003, 7}, "xx == irlg_width"},
      {"a literal past the data", {0x0005, 1, 2}, "src < load_end"},
      {"a repeat without its value", {0x81FF}, "src < load_end"},
  };
  for (const bad_row &c : cases) {
    SCOPED_TRACE(c.name);
    bytes b = as_bytes(c.w);
    int32_t out[irlg_width + 1];
    // A guard value one element behind the row. It has to survive even the records that announce
    // more than 512 values.
    out[irlg_width] = 0x5A5A;
    std::string log =
        logged_asserts([&] { EXPECT_EQ(decompress_dungeon_line(0, out, b.data(), (uint32_t)b.size()), invalid_id); });
    EXPECT_NE(log.find(c.report), std::string::npos) << log;
    EXPECT_EQ(out[irlg_width], 0x5A5A);
  }
}

TEST(row_compression, a_row_too_big_for_the_buffer_writes_nothing) {
  std::vector<uint16_t> row(irlg_width);
  // The values 1 to 512 are all different and none is zero, so nothing can be shortened and the
  // row needs over 1024 bytes.
  for (int32_t x = 0; x < irlg_width; x++) row[x] = (uint16_t)(x + 1);
  std::memcpy(dungeon_save_row, row.data(), sizeof dungeon_save_row);
  uint8_t out[64];
  std::memset(out, 0xAB, sizeof out);
  // The stated capacity is 40 while the array has 64 bytes. The check below covers all 64, so both
  // a partly written row and a write past the capacity are caught.
  logged_asserts([&] { EXPECT_EQ(compress_dungeon_data(out, 40), invalid_id); });
  for (uint8_t b : out) ASSERT_EQ(b, 0xAB);
}

// ---- the world block ----------------------------------------------------------------------------

TEST_F(save_test, a_saved_world_loads_back_to_the_same_hash) {
  make_world();
  const uint64_t before = world_hash();
  bytes block = save();
  scramble();
  // Makes sure that scramble really changed something that is hashed. Otherwise a load that
  // restored nothing could pass the final comparison.
  ASSERT_NE(world_hash(), before);
  ASSERT_TRUE(dungeon_load_v5(block.data(), (uint32_t)block.size(), 8, false, true));
  EXPECT_EQ(world_hash(), before);
  // What remains after the timed words of one world, the globals and the three rooms is the
  // compressed data, and the loader has to have read exactly that much.
  EXPECT_EQ(dungeon_load_stream_bytes, block.size() - irlg_height * timed_row_bytes - 704 - 3 * 112);
  EXPECT_FALSE(version_upgrade_flags.rebuild_world || version_upgrade_flags.remake_world ||
               version_upgrade_flags.create_badlands);
  // The prop saved as none comes back as none.
  EXPECT_EQ(world_list[world_badlands].dungeon[1305][40].prop, -1);
  // Saving the loaded world gives the same bytes.
  EXPECT_EQ(save(), block);
}

TEST_F(save_test, transient_flag_bits_are_not_saved_and_the_refused_mark_is) {
  make_world();
  // make_world avoids foreground ids 23 and 24, so the pair is placed here to see both layers
  // upgraded on load.
  dungeon_init_location(world_main, 5, 305, 23, 24, 0, false);  // the town's old flesh tiles
  bytes block = save();
  ASSERT_TRUE(dungeon_load_v5(block.data(), (uint32_t)block.size(), 8, false, true));
  EXPECT_EQ(world_list[world_main].dungeon[311][21].flags & dbits_transient, 0u);
  const uint32_t kept = dbits_select_refused | dbits_platform | 3u << dbits_building_shift | dbits_vendor;
  EXPECT_EQ(world_list[world_main].dungeon[310][20].flags & kept, kept);
  EXPECT_EQ(world_list[world_main].dungeon[305][5].tile[0], tile_flesh);
  EXPECT_EQ(world_list[world_main].dungeon[305][5].tile[1], tile_flesh_deep);
}

TEST_F(save_test, the_block_has_the_stated_layout) {
  make_world();
  bytes block = save();
  const uint32_t g = globals_offset(block, 3);
  dungeon_save_globals globals;
  std::memcpy(&globals, block.data() + g, sizeof globals);
  // The block runs in the order streams, timed words, globals, rooms. There is one timed word per
  // tile of the main world alone, which gives this distance.
  EXPECT_EQ(globals.stream_bytes, g - irlg_height * timed_row_bytes);
  EXPECT_EQ(globals.num_rooms, 3);
  EXPECT_EQ(globals.corruption_state, 2);
  EXPECT_EQ(globals.reserved_20c | globals.reserved_22c | globals.reserved_234, 0u);
  // The timed word of tile (10, 500).
  uint32_t word;
  // The words are indexed by row, then column: (500 * 512 + 10) * 4 = 1024040 bytes behind the
  // streams.
  std::memcpy(&word, block.data() + globals.stream_bytes + (500 * irlg_width + 10) * 4, 4);
  EXPECT_EQ(word, 30u << 16 | 55);
  dungeon_save_room room;
  // Skips the globals and two room records to reach room 2, whose left edge is 500 - 2 * 100 = 300
  // and which has 2 * 3 = 6 monster locations.
  std::memcpy(&room, block.data() + g + 704 + 112 * 2, sizeof room);
  EXPECT_EQ(room.x0, 300);
  EXPECT_EQ(room.num_monster_locations, 6);
  EXPECT_EQ(room.world, 2u);
}

TEST_F(save_test, the_town_kept_apart_is_neither_saved_nor_loaded_with_the_world) {
  make_world();
  const int32_t row_330 = world_list[world_main].dungeon[330][100].tile[0];
  bytes block = save(true, true);
  dungeon_save_globals g;
  std::memcpy(&g, block.data() + globals_offset(block, 3), sizeof g);
  // With the town kept apart, the timed words are shorter by the town's rows as well. A loader
  // given the wrong town flag would look for the globals in the wrong place.
  EXPECT_EQ(globals_offset(block, 3) - g.stream_bytes, (irlg_height - zone_height) * timed_row_bytes);
  scramble();
  // Tile 33 stands for a town that was loaded earlier from its own file. The world load has to
  // leave it alone and still restore row 330 below it.
  fill(world_main, 0, 0, 512, 2, 33);  // the town rows as the town file left them
  ASSERT_TRUE(dungeon_load_v5(block.data(), (uint32_t)block.size(), 8, true, true));
  EXPECT_EQ(world_list[world_main].dungeon[1][200].tile[0], 33);
  EXPECT_EQ(world_list[world_main].dungeon[330][100].tile[0], row_330);
  EXPECT_EQ(world_list[world_main].dungeon[500][10].tile[0], tile_timed_id);
  EXPECT_EQ(rlg_data.num_rooms, 3);
}

TEST_F(save_test, a_secret_world_without_its_surface_loads_its_surface_as_air) {
  make_world();
  bytes block = save(false, false);
  scramble();
  // Puts solid tiles on the surface first, so the check shows that the loader writes air there and
  // does not merely skip the rows.
  fill(world_secret, 0, 100, 512, 101, 9);
  ASSERT_TRUE(dungeon_load_v5(block.data(), (uint32_t)block.size(), 8, false, false));
  EXPECT_EQ(world_list[world_secret].dungeon[100][3].tile[0], 0);
  EXPECT_EQ(world_list[world_secret].dungeon[100][3].tile[1], 0);
  EXPECT_EQ(world_list[world_secret].dungeon[905][150].tile[0], test_tile_dirt);
}

TEST_F(save_test, a_timed_word_without_steps_turns_the_timed_tile_into_the_zones_dirt) {
  make_world();
  // timed_tile stays 0, so the saved word has no steps and names no following tile. The load then
  // has to settle the tile and keep it out of the timed list, which still starts at (10, 500).
  dungeon_init_location(world_main, 40, 700, tile_timed_id, 0, 0, false);  // zone 2, no timed word
  bytes block = save();
  ASSERT_TRUE(dungeon_load_v5(block.data(), (uint32_t)block.size(), 8, false, true));
  EXPECT_EQ(world_list[world_main].dungeon[700][40].tile[0], zone_default_dirt[2]);
  EXPECT_EQ(world_list[world_main].dungeon[700][40].timed_tile, 0u);
  EXPECT_EQ(world_list[world_main].timed_list, &world_list[world_main].dungeon[500][10]);
}

TEST_F(save_test, the_save_stops_at_the_buffers_capacity) {
  make_world();
  bytes block = save();
  const uint32_t n = (uint32_t)block.size();
  // The limits fall into different parts of the block: 10 and 4000 near the front, n - 1000 in the
  // globals, 40 bytes after their start, and n - 1 in the last room.
  for (uint32_t capacity : {10u, 4000u, n - 1000, n - 1}) {
    SCOPED_TRACE(capacity);
    // The 64 extra bytes and the 0xAB pattern reveal writes at or past the stated capacity, which
    // is less than the real size of the buffer.
    bytes out(n + 64, 0xAB);
    logged_asserts([&] { EXPECT_EQ(dungeon_save(out.data(), capacity, false, true), 0u); });
    for (uint32_t i = capacity; i < out.size(); i++) ASSERT_EQ(out[i], 0xAB) << i;
  }
  bytes exact(n);
  // A buffer with exactly the needed size must be enough, so the capacity check may not ask for a
  // spare byte.
  EXPECT_EQ(dungeon_save(exact.data(), n, false, true), n);
}

// ---- hostile blocks -----------------------------------------------------------------------------

TEST_F(save_test, a_damaged_block_is_refused_before_anything_changes) {
  make_world();
  const bytes good = save();
  const uint32_t g = globals_offset(good, 3);
  const uint32_t rooms = g + 704;
  auto put32 = [](bytes &b, uint32_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); };
  // The offsets follow the saved records. In a room the left, top, right and bottom edges are at
  // bytes 4, 8, 12 and 16, the monster location count at 104 and the world at 108. So rooms + 112
  // + 12 is the right edge of room 1, and 400 + 513 makes that room one column wider than the
  // world.
  struct damage {
    const char *name;
    std::function<void(bytes &)> apply;
    // Shrinks a definition table instead of damaging the block, so ids that were valid when saved
    // are out of range on load. Cases that do not need it keep the empty default.
    std::function<void()> tables = [] {};
  } cases[] = {
      {"one byte", [](bytes &b) { b.resize(1); }},
      {"cut in the streams", [](bytes &b) { b.resize(b.size() / 100); }},
      {"cut in the timed words", [&](bytes &b) { b.resize(g - 1000); }},
      {"cut in the globals", [&](bytes &b) { b.resize(g + 100); }},
      {"cut in the rooms", [&](bytes &b) { b.resize(rooms + 112 + 50); }},
      {"jump word", [](bytes &b) { b[0] = 0x00, b[1] = 0xC0; }},
      {"a row of 511 values", [](bytes &b) { b[0] = 0xFE, b[1] = 0x41; }},
      {"a row of 513 values", [](bytes &b) { b[0] = 0x00, b[1] = 0x42; }},
      {"tile id past the tile table", [](bytes &) {}, [] { num_tile_definitions = 30; }},
      {"prop past the prop table", [](bytes &) {}, [] { num_prop_definitions = 5; }},
      {"timed tile past the tile table", [&](bytes &b) { put32(b, g - 4, 140u << 16 | 3); },
       [] { num_tile_definitions = 41; }},
      {"stream length", [&](bytes &b) { put32(b, g + 0x2A4, 12); }},
      {"512 rooms", [&](bytes &b) { put32(b, g + 8, 512); }},
      {"negative rooms", [&](bytes &b) { put32(b, g + 8, (uint32_t)-1); }},
      {"corruption state 4", [&](bytes &b) { put32(b, g + 0x230, 4); }},
      {"corruption left 512", [&](bytes &b) { put32(b, g + 0x214, 512); }},
      {"corruption right -1", [&](bytes &b) { put32(b, g + 0x218, (uint32_t)-1); }},
      {"9 monster locations", [&](bytes &b) { put32(b, rooms + 104, 9); }},
      {"room 513 columns wide", [&](bytes &b) { put32(b, rooms + 112 + 12, 400 + 513); }},
      {"room left of column 0", [&](bytes &b) { put32(b, rooms + 4, (uint32_t)-3); }},
      {"room right before left", [&](bytes &b) { put32(b, rooms + 12, 10); }},
      {"room row 1952", [&](bytes &b) { put32(b, rooms + 16, 1952); }},
      {"room row -1", [&](bytes &b) { put32(b, rooms + 8, (uint32_t)-1); }},
      {"room world 3", [&](bytes &b) { put32(b, rooms + 108, 3); }},
  };
  for (const damage &c : cases) {
    SCOPED_TRACE(c.name);
    make_world();
    bytes block = good;
    c.apply(block);
    // The tables shrink after make_world has built its tiles and before the hash is taken, so the
    // hash describes the state that the refused load must leave.
    c.tables();
    const uint64_t before = world_hash();
    // A refused load may not draw random numbers or reseed the tile variants either. world_hash
    // covers neither, so the random state and a marker of -7 are checked on their own.
    const uint32_t rand_state = KVT_native_rand_state();
    const dungeon_location *timed_head = world_list[world_main].timed_list;
    tile_alt_seeds[5] = -7;
    std::string log =
        logged_asserts([&] { EXPECT_FALSE(dungeon_load_v5(block.data(), (uint32_t)block.size(), 8, false, true)); });
    EXPECT_FALSE(log.empty());
    // Restores the table sizes before the next case builds its world. The load check above does
    // not end the test when it fails, so this still runs.
    num_tile_definitions = num_rlg_tiles;
    num_prop_definitions = test_props;
    EXPECT_EQ(world_hash(), before);
    EXPECT_EQ(KVT_native_rand_state(), rand_state);
    EXPECT_EQ(world_list[world_main].timed_list, timed_head);
    EXPECT_EQ(tile_alt_seeds[5], -7);
  }
}

TEST_F(save_test, corruption_state_3_of_older_saves_loads) {
  make_world();
  bytes block = save();
  int32_t three = 3;
  // Patches the state in the finished block. 3 is the highest value accepted here, as the damage
  // test has 4 refused.
  std::memcpy(block.data() + globals_offset(block, 3) + 0x230, &three, 4);
  ASSERT_TRUE(dungeon_load_v5(block.data(), (uint32_t)block.size(), 8, false, true));
  EXPECT_EQ(corruption_state, 3);
}

TEST_F(save_test, the_loaders_refuse_a_missing_block) {
  std::string log = logged_asserts([&] {
    EXPECT_FALSE(dungeon_load_v5(nullptr, 0, 8, false, false));
    EXPECT_FALSE(dungeon_town_load(nullptr, 0));
    EXPECT_EQ(dungeon_save(nullptr, 100, false, false), 0u);
  });
  EXPECT_NE(log.find("load_data"), std::string::npos);
  EXPECT_NE(log.find("save_memory"), std::string::npos);
}

// ---- older blocks ------------------------------------------------------------------------------

// An old block of 12-byte tile records (worlds 0 and 1, rows 0..rows-1), the timed words, the
// globals and one room.
bytes old_block(int32_t rows, int32_t room_x0 = 20, int32_t room_x1 = 30) {
  const size_t tiles = (size_t)2 * rows * irlg_width;
  // Zero-filled, so tiles that are not set below are air without flags or timed words. The tile
  // records are not compressed, so the size follows from rows alone.
  bytes b(tiles * old_tile_record_bytes + (size_t)rows * timed_row_bytes + 704 + 112, 0);
  auto tile = [&](uint32_t w, int32_t x, int32_t y, uint32_t flags, uint16_t fg, uint16_t bg) {
    dungeon_old_tile t{flags, fg, bg, 0, 0};
    // Records are ordered by world, row and column. Tile (5, 10) of world 0 is record 10 * 512 + 5
    // = 5125, at byte 5125 * 12 = 61500.
    std::memcpy(b.data() + (((size_t)w * rows + y) * irlg_width + x) * old_tile_record_bytes, &t, sizeof t);
  };
  tile(0, 5, 10, dbits_collide | dbits_night_vision | dbits_select_farback | dbits_mapped, 40, 2);
  tile(0, 6, 10, dbits_collide, 45, 0);  // a tile that became plain dirt
  tile(1, 7, 900, 0, 0, 8);
  dungeon_save_globals g{};
  g.num_rooms = 1;
  g.corruption_state = 2;
  g.corruption_left = 3;
  g.corruption_right = 9;
  // These blocks have no compressed streams, so the number is arbitrary and the load must succeed
  // in spite of it.
  g.stream_bytes = 777;
  g.map_boss_class = 5;
  const size_t at = tiles * old_tile_record_bytes + (size_t)rows * timed_row_bytes;
  std::memcpy(b.data() + at, &g, sizeof g);
  dungeon_save_room room{};
  room.x0 = room_x0, room.y0 = 600, room.x1 = room_x1, room.y1 = 610, room.world = 0;
  std::memcpy(b.data() + at + 704, &room, sizeof room);
  return b;
}

TEST_F(save_test, each_older_block_is_read_with_its_upgrade_flags) {
  // Makes id 45 a converted tile: on load it becomes the default dirt of zone 2 and carries prop
  // 7. Other tests keep dig_prop at -1, so their tiles 45 stay as they are.
  tiles[45].dig_prop = 7;
  tiles[45].dirt_zone = 2;
  struct old_case {
    int32_t version;
    bool rebuild, remake, badlands;
    // The two masks differ in bit 24, the night vision bit, which version 4 drops and version 7
    // keeps. The farback bit is cleared for both.
    uint32_t flags_kept;  // of tile (5, 10): 0xD4FFFFFF or 0xD5FFFFFF of what was stored
  } cases[] = {
      {4, false, true, false, dbits_collide | dbits_mapped},
      {7, false, false, true, dbits_collide | dbits_mapped | dbits_night_vision},
  };
  for (const old_case &c : cases) {
    SCOPED_TRACE(c.version);
    make_world();
    // A marker that differs from the 5 in the block, so the last check can tell a field that was
    // read from one that was left alone.
    map_boss_class = -1;
    bytes b = old_block(c.version == 4 ? old_rows_v4 : irlg_height);
    ASSERT_TRUE(dungeon_load_v5(b.data(), (uint32_t)b.size(), c.version, false, false));
    EXPECT_EQ(version_upgrade_flags.rebuild_world, c.rebuild);
    EXPECT_EQ(version_upgrade_flags.remake_world, c.remake);
    EXPECT_EQ(version_upgrade_flags.create_badlands, c.badlands);
    const dungeon_location &t = world_list[world_main].dungeon[10][5];
    EXPECT_EQ(t.tile[0], 40);
    EXPECT_EQ(t.flags & 0xFFFFFF00u, c.flags_kept);
    const dungeon_location &dirt = world_list[world_main].dungeon[10][6];
    EXPECT_EQ(dirt.tile[0], zone_default_dirt[2]);
    EXPECT_EQ(dirt.prop, 7);
    EXPECT_EQ(world_list[world_secret].dungeon[900][7].tile[1], 8);
    EXPECT_EQ(rlg_data.num_rooms, 1);
    EXPECT_EQ(world_list[world_main].dungeon[605][25].room_id, 0u);
    EXPECT_EQ(corruption_right, 9);
    // Fields from 0x2A4 on are read from data version 5 on.
    EXPECT_EQ(map_boss_class, c.version == 4 ? -1 : 5);
  }
}

// The generator places rooms past the last column (columns wrap): such a room loads and marks the
// wrapped columns; only a room wider than the world is refused.
TEST_F(save_test, a_room_past_the_last_column_loads_and_marks_the_wrapped_columns) {
  make_world();
  // Columns 538 to 569 wrap to 538 - 512 = 26 up to 569 - 512 = 57. The second block spans 10 to
  // 523, a width of 513, which would cover a column twice.
  bytes b = old_block(irlg_height, 538, 570);
  ASSERT_TRUE(dungeon_load_v5(b.data(), (uint32_t)b.size(), 7, false, false));
  EXPECT_EQ(world_list[world_main].dungeon[605][538 - irlg_width].room_id, 0u);
  EXPECT_EQ(world_list[world_main].dungeon[605][569 - irlg_width].room_id, 0u);
  make_world();
  bytes wide = old_block(irlg_height, 10, 10 + irlg_width + 1);
  logged_asserts([&] { EXPECT_FALSE(dungeon_load_v5(wide.data(), (uint32_t)wide.size(), 7, false, false)); });
}

TEST_F(save_test, version_4_refuses_generator_codes_and_version_7_reads_them_as_empty) {
  make_world();
  bytes v4 = old_block(old_rows_v4);
  // Foreground id 160 is not below num_rlg_tiles. It replaces the first record, tile (0, 0) of
  // world 0, in both blocks.
  dungeon_old_tile t{0, 160, 0, 0, 0};
  std::memcpy(v4.data(), &t, sizeof t);
  const uint64_t before = world_hash();
  logged_asserts([&] { EXPECT_FALSE(dungeon_load_v5(v4.data(), (uint32_t)v4.size(), 3, false, false)); });
  EXPECT_EQ(world_hash(), before);
  bytes v7 = old_block(irlg_height);
  std::memcpy(v7.data(), &t, sizeof t);
  std::string log =
      logged_asserts([&] { ASSERT_TRUE(dungeon_load_v5(v7.data(), (uint32_t)v7.size(), 6, false, false)); });
  // The bad id is still reported although the load succeeds, and the tile ends up empty.
  EXPECT_NE(log.find("dload->foreground_tile < num_rlg_tiles"), std::string::npos);
  EXPECT_EQ(world_list[world_main].dungeon[0][0].tile[0], 0);
}

TEST_F(save_test, the_oldest_blocks_ask_for_a_rebuild) {
  make_world();
  // The tile area is filled with junk because its content must not matter: the main world comes
  // out as air. No room records follow the globals, yet the room count of 5 is taken over.
  bytes b(old_tile_area_bytes + 704, 0x77);
  dungeon_save_globals g{};
  g.num_rooms = 5;
  g.corruption_state = 2;
  std::memcpy(b.data() + old_tile_area_bytes, &g, sizeof g);
  ASSERT_TRUE(dungeon_load_v5(b.data(), (uint32_t)b.size(), 2, false, false));
  EXPECT_TRUE(version_upgrade_flags.rebuild_world);
  EXPECT_FALSE(version_upgrade_flags.remake_world || version_upgrade_flags.create_badlands);
  EXPECT_EQ(rlg_data.num_rooms, 5);
  EXPECT_EQ(corruption_state, 2);
  EXPECT_EQ(world_list[world_main].dungeon[330][100].tile[0], 0);  // the main world is air
  EXPECT_EQ(world_list[world_main].timed_list, nullptr);
  // Leaves 100 of the 704 bytes of globals, so even a block whose tiles are ignored is refused
  // when its globals are cut short.
  b.resize(old_tile_area_bytes + 100);
  logged_asserts([&] { EXPECT_FALSE(dungeon_load_v5(b.data(), (uint32_t)b.size(), 1, false, false)); });
}

// ---- the town block -----------------------------------------------------------------------------

TEST_F(save_test, the_town_block_round_trips_and_settles_its_timed_tiles) {
  make_world();
  fill(world_main, 0, 200, 512, 210, test_tile_dirt, 4);
  dungeon_init_location(world_main, 60, 209, tile_timed_id, 4, 0, false);
  world_list[world_main].dungeon[209][60].timed_tile = 40u << 16 | 9;
  bytes block(town_file_memory_size);
  // The save runs with the full buffer size before resize trims the block to the returned length.
  // A failed save returns 0 and leaves an empty block, which the next check catches.
  block.resize(dungeon_town_save(block.data(), (uint32_t)block.size()));
  ASSERT_FALSE(block.empty());
  dungeon_save_globals g;
  std::memcpy(&g, block.data() + block.size() - 704, sizeof g);
  // A town block ends with its globals and has no room records. Its timed words cover the town's
  // zone_height rows and no others.
  EXPECT_EQ(block.size(), g.stream_bytes + zone_height * timed_row_bytes + 704u);
  EXPECT_EQ(g.num_rooms, 0);
  EXPECT_EQ(g.corruption_left, 500);
  EXPECT_EQ(g.corruption_state, 0);  // not part of the town
  fill(world_main, 0, 200, 512, 210, 0);
  // Marks a row below the town, to show that loading the town leaves the rest of the main world as
  // it is.
  fill(world_main, 0, 400, 512, 401, 9);
  ASSERT_TRUE(dungeon_town_load(block.data(), (uint32_t)block.size()));
  EXPECT_EQ(world_list[world_main].dungeon[205][100].tile[0], test_tile_dirt);
  EXPECT_EQ(world_list[world_main].dungeon[205][100].tile[1], 4);
  EXPECT_EQ(world_list[world_main].dungeon[400][100].tile[0], 9);  // below the town: untouched
  // The tile had 9 steps left before turning into tile 40, but a town load does not resume the
  // countdown: it comes back at once as solid tile 1.
  const dungeon_location &settled = world_list[world_main].dungeon[209][60];
  EXPECT_EQ(settled.tile[0], 1);
  EXPECT_EQ(settled.flags & dbits_collide, dbits_collide);
}

}  // namespace
