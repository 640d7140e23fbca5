// Level generator: room layouts, layout characters and room fills.
#include <gtest/gtest.h>

#include <cstring>

#include "rlg_test_util.h"
#include "support/assert_log.h"
#include "units/g_game_globals.h"

namespace {

// Renders the first horizontal layout into the 64 x 32 buffer with the given switches.
void render_first_layout(const bool flags[5], int fill, int alt) {
  // layout_char_place writes to the buffer that current_layout_type selects. Type 0 lands in
  // layout_64x32, while the character table test sets 3 and reads layout_8x8.
  current_layout_type = 0;
  // The buffer has to be zeroed first, because a chance character that loses its draw and a digit
  // whose switch is off write nothing. Without this, a second render would show cells left over
  // from the one before.
  memset(layout_64x32, 0, sizeof(layout_64x32));
  for (int k = 0; k < 5; k++) layout_flags[k] = flags[k];
  for (int y = 0; y < 32; y++)
    for (int x = 0; x < 64; x++) layout_char_place(x, y, horizontal_64x32_layouts[0].rows[y][x], fill, alt);
}

// The draw count is checked before the cells: it comes from the layout text itself, so a decoder
// that draws once too often or too rarely fails even if the picture looks right.
TEST(RlgLayout, TheFirstHorizontalLayoutDecoded) {
  rlg_test_start(5);
  init_rlg_layout_room_data();
  // Counts the cells that should cost a draw. Among the chance characters only '*' and 'm' are
  // searched for, so an edit of this layout that brings in another one, such as 'd' or 't', has to
  // extend the search string.
  int chance_cells = 0;
  for (int y = 0; y < 32; y++)
    for (int x = 0; x < 64; x++) chance_cells += strchr("*m", horizontal_64x32_layouts[0].rows[y][x]) != nullptr;
  // Entry n is the switch for digit n, so here the cells marked '1' and '3' become wall and those
  // marked '0' and '2' stay empty.
  const bool flags[5] = {false, true, false, true, false};
  // Zone 2 of the main world: walls 38, dirt 28; every '*' and 'm' makes one draw.
  EXPECT_EQ(rlg_count_draws([&] { render_first_layout(flags, 38, 28); }), chance_cells);
  // Coordinates are written x first, while the buffer is indexed [y][x]. The two 160s, three 154s,
  // one 156 and two 151s in this list are the eight fixed spots that the full scan below counts
  // again.
  struct {
    int x, y, value;
  } cells[] = {
      {0, 0, 38},    {63, 31, 38},  {5, 24, 28},   {20, 28, 28},  {0, 23, 160},  {63, 23, 160}, {11, 15, 154},
      {31, 15, 154}, {52, 15, 154}, {24, 22, 156}, {38, 21, 151}, {15, 23, 151}, {10, 12, 0},   {0, 20, 0},
      {24, 18, 0},   {29, 18, 0},   {34, 18, 38},  {37, 18, 38},  {14, 19, 0},   {13, 20, 0},   {44, 22, 28},
  };
  for (auto &c : cells) EXPECT_EQ(layout_64x32[c.y][c.x], c.value) << c.x << "," << c.y;
  // The whole example: walls 38, dirt 28, doors, torches, the chest and monster spots; the
  // switch blocks 1 and 3 on, 0 and 2 off; chance cells hold their value or nothing.
  int walls = 0, dirt = 0, spots = 0;
  for (int y = 0; y < 32; y++)
    for (int x = 0; x < 64; x++) {
      // Each cell's expectation follows from its layout character, so the scan covers all 2048
      // cells without a second copy of the picture.
      char ch = horizontal_64x32_layouts[0].rows[y][x];
      int v = layout_64x32[y][x];
      switch (ch) {
        case '#':
        case '1':
        case '3':
          // ASSERT ends the test at the first wrong cell; with EXPECT one wrong tile value could
          // print hundreds of failures.
          ASSERT_EQ(v, 38) << x << "," << y;
          walls++;
          break;
        case 'D':
          ASSERT_EQ(v, 28) << x << "," << y;
          dirt++;
          break;
        case '.':
        case '0':
        case '2':
          ASSERT_EQ(v, 0) << x << "," << y;
          break;
        case '*':
          ASSERT_TRUE(v == 38 || v == 0);
          break;
        case 'm':
          ASSERT_TRUE(v == 151 || v == 0);
          break;
        default:
          // Anything not handled above must be one of the four fixed spot values. An 'm' that won
          // its draw also gives 151 but has its own case, which keeps the spot count independent
          // of the seed.
          ASSERT_TRUE(v == 151 || v == 154 || v == 156 || v == 160) << ch;
          spots++;
          break;
      }
    }
  EXPECT_EQ(spots, 8);  // 2 doors, 3 torches, 1 chest spot, 2 monster spots
  // These lower bounds guard against a layout that has lost most of its text. Cells marked '*' are
  // left out of the wall count, so it doesn't depend on the draws.
  EXPECT_GT(walls, 900);
  EXPECT_GT(dirt, 150);
  // Each '*' is a wall or nothing, each 'm' a monster spot or nothing.
  EXPECT_TRUE(layout_64x32[8][5] == 38 || layout_64x32[8][5] == 0);
  EXPECT_TRUE(layout_64x32[17][6] == 151 || layout_64x32[17][6] == 0);
  // With switch 2 on, its block becomes wall; switches 0 and 3 off/on as given.
  const bool all_on[5] = {true, true, true, true, true};
  // The second render changes nothing but the switches. Row 18, columns 24 to 29, and cell (14,
  // 19) were empty in the first one, so finding wall there shows that the digits follow
  // layout_flags.
  render_first_layout(all_on, 38, 28);
  for (int x = 24; x <= 29; x++) EXPECT_EQ(layout_64x32[18][x], 38);
  EXPECT_EQ(layout_64x32[19][14], 38);
}

// An empty main-world room of a type at (x, 600), zone 1, listed.
room_definition *listed_room(int type, int x, int y = 600, int zone = 1, int world = 0) {
  // The room is listed without going through place_room, so the fills can be tried at any position
  // without a prepared mask.
  room_definition r;
  init_room_data(&r, type, zone, (unsigned)world);
  r.x = x;
  r.y = y;
  int i = add_to_room_list(&r);
  // The pointer goes to the entry in world_rlg->rooms, not to the local r, which ends with this
  // function. The tests read the flags a fill has set through this pointer.
  return &world_rlg->rooms[i];
}

// Whether a room is mirrored depends on a draw, so the test runs twelve seeds and demands at the
// end that both forms came up.
TEST(RlgLayout, HorizontalRoomsCopyDirectlyAndMirrored) {
  int mirrored_seen = 0, plain_seen = 0;
  for (uint32_t seed = 1; seed <= 12; seed++) {
    rlg_test_start(seed);
    init_rlg_layout_room_data();
    room_definition *room = listed_room(room_type_horizontal, 480);  // wraps over column 0
    // The props get a nonzero value over the full width, since the room covers columns 480 to 511
    // and then 0 to 31. The later check for 0 then proves that the fill clears them.
    for (int y = 600; y < 632; y++)
      for (int x = 0; x < 512; x++) world_rlg->worlds[0].prop[y][x] = 9;
    // Predicts the mirroring: seed, take one draw, then seed again so that the fill sees the same
    // sequence. This holds as long as the mirror choice is the first draw in fill_horizontal_room;
    // a new draw before it breaks the prediction.
    KVT_native_set_seed(seed);
    bool mirrored = KVT_RAND() % 100 <= 49;
    KVT_native_set_seed(seed);
    fill_horizontal_room(room, 36, 26, 0, -1, 0);
    mirrored_seen += mirrored;
    plain_seen += !mirrored;
    const rlg_world_data &w = world_rlg->worlds[0];
    for (int j = 0; j < 32; j++)
      for (int i = 0; i < 64; i++) {
        // Maps a layout column to a world column. For i = 0 a mirrored room gives 480 + 63 = 543,
        // which wraps to 31; for i = 40 a plain one gives 520, which wraps to 8.
        int x = (480 + (mirrored ? 63 - i : i)) & 511;
        ASSERT_EQ(w.fore[600 + j][x], layout_64x32[j][i]) << seed << " " << i << "," << j;
        ASSERT_EQ(w.prop[600 + j][x], 0);
      }
  }
  EXPECT_GT(mirrored_seen, 0);
  EXPECT_GT(plain_seen, 0);
}

// Two rules are tested together: a layout is not picked twice in a row, and a layout is not picked
// below its min_level.
TEST(RlgLayout, ConsecutiveHorizontalLayoutsNeverRepeat) {
  rlg_test_start(9);
  init_rlg_layout_room_data();
  EXPECT_EQ(num_64x32_rooms, 8);
  int used[8] = {};
  for (int i = 0; i < 200; i++) {
    // The previous choice lives in the global last_64x32_layout, so it has to be saved before the
    // call overwrites it.
    int before = last_64x32_layout;
    // The level alternates between 0 and 1. At level 1 all eight layouts are open, so the choice
    // after it must avoid a repeat even when the range shrinks back to four.
    fill_64x32_horizontal_layout(1, 1, i % 2);
    ASSERT_NE(last_64x32_layout, before);
    if (i % 2 == 0) {
      ASSERT_LT(last_64x32_layout, 4);
    }  // level 0: only the first four
    used[last_64x32_layout]++;
  }
  // Layouts 4 to 7 can come up only in the 100 calls at level 1, yet each of the eight must appear
  // at least once.
  for (int n : used) EXPECT_GT(n, 0);
}

// This type has a single layout (num_32x32_horizontal is 1), so the characters at the checked
// cells are known whatever the seed.
TEST(RlgLayout, DirtRoomKeepsTheCaveAndClearsPlusCells) {
  rlg_test_start(12);
  init_rlg_layout_room_data();
  room_definition *room = listed_room(room_type_horizontal_dirt, 100, 660, 2);
  rlg_world_data &w = world_rlg->worlds[0];
  // The cave is solid with 1 apart from column 110, which holds 5. The same '.' can then be seen
  // turning a 1 into zone dirt and leaving another tile alone.
  for (int y = 660; y < 692; y++)
    for (int x = 100; x < 132; x++) w.fore[y][x] = x == 110 ? 5 : 1;
  fill_dirt_room(room, 38, 28, 0, -1);
  EXPECT_EQ(w.fore[665][101], 28);  // '.' over a cave cell of 1: the zone's dirt
  EXPECT_EQ(w.fore[665][110], 5);   // other cave cells stay
  // In the character table '+' decodes to 164, but that number must not reach the world: the fill
  // takes it as an order to empty the cell. The layout row here is 681 - 660 = 21.
  EXPECT_EQ(w.fore[681][105], 0);   // '+': cleared
  EXPECT_EQ(w.fore[684][105], 38);  // '#': the fill tile
  EXPECT_EQ(room->flags, 0);
}

// When no layout record fits, the fill must leave the cave as it was, set no flag and log no
// assert.
TEST(RlgLayout, AnUnconnectedDirtRoomOutsideSurvivalKeepsItsCaveQuietly) {
  rlg_test_start(12);
  init_rlg_layout_room_data();
  game_style = 0;  // no record qualifies: the ordinary case, not a fault
  room_definition *room = listed_room(room_type_unconnected_dirt, 40, 400, 1);
  rlg_world_data &w = world_rlg->worlds[0];
  // The cave is filled with 26, the same dirt tile that is handed to the fill, so an untouched
  // cell still reads 26 afterwards.
  for (int y = 400; y < 432; y++)
    for (int x = 40; x < 72; x++) w.fore[y][x] = 26;
  std::string log = logged_asserts([&] { fill_dirt_room(room, 36, 26, 0, -1); });
  EXPECT_EQ(log, "");
  EXPECT_EQ(w.fore[416][45], 26);
  EXPECT_EQ(room->flags, 0);
}

// fill_horizontal_room also serves the unconnected type. Here '.' has to carve the cell out,
// unlike in a dirt room, where it keeps the cave.
TEST(RlgLayout, HorizontalRoomDotEmptiesSolidCells) {
  rlg_test_start(12);
  init_rlg_layout_room_data();
  room_definition *room = listed_room(room_type_unconnected, 0, 700, 3);
  rlg_world_data &w = world_rlg->worlds[0];
  // Every cell starts solid, so each 0 counted later was written by the fill.
  for (int y = 700; y < 732; y++)
    for (int x = 0; x < 64; x++) w.fore[y][x] = 1;
  fill_horizontal_room(room, 40, 30, 0, -1, 0);
  int empty = 0;
  for (int y = 700; y < 732; y++)
    for (int x = 0; x < 64; x++) empty += w.fore[y][x] == 0;
  // The room has 64 * 32 = 2048 cells. The bound is loose because the layout and its chance cells
  // depend on the draws.
  EXPECT_GT(empty, 500);
}

TEST(RlgLayout, FloodedDirtRoomOnAMapDifficulty) {
  rlg_test_start(12);
  init_rlg_layout_room_data();
  game_globals.difficulty = 6;  // on maps only the flooded record qualifies
  room_definition *room = listed_room(room_type_unconnected_dirt, 40, 400, 1);
  rlg_world_data &w = world_rlg->worlds[0];
  // Front and back both start as dirt, so the 49 found later in either layer must come from the
  // flooding.
  for (int y = 400; y < 432; y++)
    for (int x = 40; x < 72; x++) w.fore[y][x] = w.back[y][x] = 26;
  // Prop 73 is passed as an ore on purpose: the flooded room must still end up with no props at
  // all.
  fill_dirt_room(room, 36, 26, 73, -1);
  // The global is put back before the checks, because a failing ASSERT leaves the test at once and
  // later tests would then run on difficulty 6.
  game_globals.difficulty = 0;
  EXPECT_EQ(room->flags, rlg_room_flag_flooded);
  for (int y = 400; y < 432; y++)
    for (int x = 40; x < 72; x++) {
      ASSERT_EQ(w.back[y][x], 49);
      ASSERT_EQ(w.prop[y][x], 0);  // no ore patches, no back holes
    }
  EXPECT_EQ(w.fore[416][45], 49);
}

// Front and back are checked separately: the top left cell is empty in front with 115 behind it,
// while the bottom row has 116 in front of the same 115.
TEST(RlgLayout, StoryRoomCells) {
  rlg_test_start(2);
  init_rlg_layout_room_data();
  room_definition *room = listed_room(room_type_story, 300, 900, 2);
  rlg_world_data &w = world_rlg->worlds[0];
  for (int y = 900; y < 908; y++)
    for (int x = 300; x < 308; x++) w.fore[y][x] = 1;
  fill_story_room(room, 28);
  EXPECT_EQ(w.fore[900][300], 0);
  EXPECT_EQ(w.back[900][300], 115);
  EXPECT_EQ(w.fore[907][304], 116);
  EXPECT_EQ(w.back[907][304], 115);
  EXPECT_EQ(w.fore[906][303], 213);
}

TEST(RlgLayout, BossRoomOfZoneFiveAndSecretRooms) {
  rlg_test_start(2);
  init_rlg_layout_room_data();
  room_definition *boss = listed_room(room_type_boss, 64, 1800, 5, 1);
  // The layout index comes from get_boss_room_type, which gives 4 for zone 5 at difficulty 0, so
  // the lookup and the fill are tested together.
  fill_boss_room(boss, 45, 27, get_boss_room_type(0, 5, nullptr));
  int bosses = 0, exits = 0;
  for (int y = 1800; y < 1832; y++)
    for (int x = 64; x < 128; x++) {
      // The back layer must be 109 in the whole 64 by 32 area, including behind the boss and exit
      // spots.
      ASSERT_EQ(world_rlg->worlds[1].back[y][x], 109);
      bosses += world_rlg->worlds[1].fore[y][x] == 152;
      exits += world_rlg->worlds[1].fore[y][x] == 153;
    }
  EXPECT_EQ(bosses, 1);
  EXPECT_EQ(exits, 1);
  // Types 7 to 10 are the secret world's rooms, set side by side at x = 32 * t, so from 224 to 320
  // without touching. Only 7 and 8 get the portal flag.
  for (int t = 7; t <= 10; t++) {
    room_definition *room = listed_room(t, 32 * t, 1000, 2, 1);
    fill_secret_room(room, 45, 27);
    EXPECT_EQ(room->flags, t <= 8 ? rlg_room_flag_portal : 0) << t;
  }
}

TEST(RlgLayout, BossRoomTypes) {
  rlg_input in{};
  struct {
    // On a map difficulty the layout depends on map_boss_class, not on the zone. Classes 15 and 76
    // share type 5, while the others listed each have their own.
    int boss_class, type;
  } map_cases[] = {{21, 6}, {28, 7}, {39, 8}, {73, 10}, {77, 11}, {78, 12}, {15, 5}, {76, 5}};
  for (auto &c : map_cases) {
    in.map_boss_class = c.boss_class;
    EXPECT_EQ(get_boss_room_type(7, 1, &in), c.type) << c.boss_class;
  }
  EXPECT_EQ(get_boss_room_type(0, 1, nullptr), 0);
  // Below the map difficulties no request is needed. Zone 5 gives 4 at difficulty 0 but 9 at
  // difficulty 3, so both arguments count.
  EXPECT_EQ(get_boss_room_type(0, 5, nullptr), 4);
  EXPECT_EQ(get_boss_room_type(3, 5, nullptr), 9);
  // Zone 0 has no boss room. The assert is logged and the call still returns 0, so a caller must
  // not take 0 as proof of a valid zone.
  std::string log = logged_asserts([] { EXPECT_EQ(get_boss_room_type(1, 0, nullptr), 0); });
  EXPECT_NE(log.find("( ( zone >= 1 ) && ( zone < num_zones ) )"), std::string::npos);
}

TEST(RlgLayout, TablesAndTheirRecords) {
  init_rlg_layout_room_data();
  EXPECT_EQ(num_64x32_rooms, 8);
  EXPECT_EQ(num_64x32_unconnected, 8);
  EXPECT_EQ(num_32x32_horizontal, 1);
  EXPECT_EQ(num_32x32_unconnected, 12);
  EXPECT_EQ(num_16x8_rooms, 1);
  EXPECT_EQ(num_8x8_rooms, 1);
  for (int i = 0; i < 8; i++) {
    // These are the levels the layout picker depends on: horizontal layouts 4 to 7 need level 1,
    // and of the unconnected ones just the last does.
    EXPECT_EQ(horizontal_64x32_layouts[i].min_level, i < 4 ? 0 : 1);
    EXPECT_EQ(unconnected_64x32_layouts[i].min_level, i < 7 ? 0 : 1);
  }
  // Each entry is layout_type, min_zone and flag. The index is not the type: entry 9 holds type 8
  // and entry 10 holds type 7.
  int expected[12][3] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {1, 2, 1}, {2, 1, 1}, {3, 0, 1},
                         {4, 0, 0}, {5, 0, 1}, {6, 1, 1}, {8, 2, 1}, {7, 2, 1}, {9, 0, 0}};
  for (int i = 0; i < 12; i++) {
    const layout_32x32_data &r = unconnected_32x32_layouts[i];
    EXPECT_EQ(r.layout_type, expected[i][0]) << i;
    EXPECT_EQ(r.min_zone, expected[i][1]) << i;
    EXPECT_EQ(r.flag, expected[i][2]) << i;
    // Types from 2 up, except 7, must consist of dots alone, so they bring no walls or spots of
    // their own through their text.
    bool cave = r.layout_type >= 2 && r.layout_type != 7;
    for (int y = 0; y < 32 && cave; y++) EXPECT_STREQ(r.rows[y], "................................");
  }
  // Every row has its full length; the boss and badlands boss layouts hold one boss spot.
  auto count = [](const char(*rows)[65], char ch) {
    // Counts a character and checks the row lengths on the way. EXPECT is needed here because
    // ASSERT returns without a value, which a lambda returning int can't do.
    int n = 0;
    for (int y = 0; y < 32; y++) {
      // A row has 65 chars, the last for the terminator. A shorter literal would compile and fill
      // up with zeros, so the length has to be tested.
      EXPECT_EQ(strlen(rows[y]), 64u);
      for (int x = 0; x < 64; x++) n += rows[y][x] == ch;
    }
    return n;
  };
  for (int b = 0; b < num_boss_rooms; b++) {
    EXPECT_EQ(count(boss_64x32_layouts[b].rows, 'B'), 1);
    EXPECT_EQ(count(boss_64x32_layouts[b].rows, '}'), 1);
  }
  // The count is thrown away; the call is made for its check of the row lengths.
  for (int i = 0; i < 8; i++) count(horizontal_64x32_layouts[i].rows, '#');
  EXPECT_EQ(count(special_64x32_layouts[0].rows, 'S'), 1);
  EXPECT_EQ(count(special_64x32_layouts[1].rows, 'S'), 1);
  EXPECT_EQ(count(special_64x32_layouts[2].rows, 'n'), 1);
  EXPECT_EQ(count(special_64x32_layouts[3].rows, 'n'), 1);
  EXPECT_EQ(count(special_64x32_layouts[6].rows, 'B'), 1);
  EXPECT_EQ(count(special_64x32_layouts[5].rows, 'B'), 0);
}

TEST(RlgLayout, CharacterTable) {
  rlg_test_start(1);
  current_layout_type = 3;
  // With all switches on, digits count as fixed characters, so '0' and '4' can stand in the table
  // below.
  for (bool &f : layout_flags) f = true;
  struct {
    char ch;
    int value;
  } fixed[] = {{'#', 7},   {'D', 8},   {'0', 7},   {'4', 8},   {'(', 115}, {')', 116}, {'+', 164},
               {'s', 49},  {'<', 44},  {'F', 42},  {'I', 108}, {'L', 25},  {'b', 60},  {'M', 151},
               {'B', 152}, {'}', 153}, {'T', 154}, {'P', 155}, {'C', 156}, {'[', 160}, {'S', 163},
               {'E', 172}, {'e', 173}, {'A', 174}, {'r', 185}, {'{', 192}, {'~', 193}, {'a', 213},
               {'n', 219}, {'.', 0},   {' ', 0},   {'Z', 0},   {'\0', 0},  {'\x7f', 0}};
  for (auto &c : fixed) {
    // The value -5 appears nowhere in the table, so it tells a character that writes 0, such as
    // '.', from one that writes nothing.
    layout_8x8[0][0] = -5;
    // Walls are passed as 7 and dirt as 8. An expected 7 or 8 thus marks a character that uses its
    // arguments, and the other numbers are fixed.
    EXPECT_EQ(rlg_count_draws([&] { layout_char_place(0, 0, c.ch, 7, 8); }), 0) << c.ch;
    EXPECT_EQ(layout_8x8[0][0], c.value) << c.ch;
  }
  // Chance characters: one draw each; the value or nothing.
  struct {
    char ch;
    int value;
  } chance[] = {{'*', 7}, {'d', 8}, {'-', 49}, {'f', 42}, {'i', 108}, {'m', 151}, {'t', 154}, {'c', 157}, {']', 160}};
  for (auto &c : chance) {
    int placed = 0;
    // Forty tries must give 6 to 34 hits. That shows both outcomes happen without tying the test
    // to exact odds.
    for (int k = 0; k < 40; k++) {
      layout_8x8[0][0] = -5;
      EXPECT_EQ(rlg_count_draws([&] { layout_char_place(0, 0, c.ch, 7, 8); }), 1) << c.ch;
      EXPECT_TRUE(layout_8x8[0][0] == -5 || layout_8x8[0][0] == c.value) << c.ch;
      placed += layout_8x8[0][0] == c.value;
    }
    EXPECT_GT(placed, 5) << c.ch;
    EXPECT_LT(placed, 35) << c.ch;
  }
  // Switch digits off place nothing.
  layout_flags[1] = false;
  layout_8x8[0][0] = -5;
  layout_char_place(0, 0, '1', 7, 8);
  // A digit that is switched off leaves the cell alone and doesn't clear it, which is why a render
  // needs an emptied buffer.
  EXPECT_EQ(layout_8x8[0][0], -5);
  // The buffer is 8 wide, so valid columns are 0 to 7. The two calls step just past each end, and
  // each must trip its own bound.
  std::string log = logged_asserts([] {
    tile_place(-1, 0, 1);
    tile_place(8, 0, 1);
  });
  EXPECT_NE(log.find("rx >= 0"), std::string::npos);
  EXPECT_NE(log.find("rx < layout_8x8_width"), std::string::npos);
}

TEST(RlgLayout, WrongRoomForAFillWritesNothing) {
  rlg_test_start(1);
  init_rlg_layout_room_data();
  room_definition *room = listed_room(room_type_boss, 0, 500);
  // The marker lies inside the room, which spans columns 0 to 63 and rows 500 to 531, so a fill
  // that went on after its assert could be noticed here.
  world_rlg->worlds[0].fore[510][10] = 77;
  std::string log = logged_asserts([&] {
    fill_horizontal_room(room, 1, 1, 0, -1, 0);
    fill_dirt_room(room, 1, 1, 0, -1);
    fill_secret_room(room, 1, 1);
  });
  EXPECT_NE(log.find("room_type_horizontal"), std::string::npos);
  EXPECT_NE(log.find("mbd"), std::string::npos);
  EXPECT_EQ(world_rlg->worlds[0].fore[510][10], 77);
  // On a map difficulty the fills need the request record, so a null one must be reported.
  log = logged_asserts([] { fill_room_layouts(6, nullptr); });
  EXPECT_NE(log.find("rlg_in"), std::string::npos);
}

}  // namespace

namespace {

// Covers the fixed pairs, which must cost no draw, and then the one case that picks between two
// pairs at random.
TEST(RlgOre, PropTablesByWorldDifficultyAndZone) {
  rlg_test_start(1);
  struct {
    int world, difficulty, zone, common, rare;
  } cases[] = {{0, 0, 0, 72, -1}, {0, 0, 3, 75, 76}, {0, 1, 1, 79, 80}, {1, 2, 4, 87, 88},
               {0, 3, 2, 89, 90}, {2, 0, 1, 0, 0},   {2, 7, 3, 0, 0}};
  for (auto &c : cases) {
    // Both outputs start at -7 to show that the function writes them even where there is no ore: a
    // missing rare ore is -1, and world 2 gives 0 for both.
    int common = -7, rare = -7;
    EXPECT_EQ(rlg_count_draws([&] { get_ore_patch_types(c.world, c.difficulty, c.zone, &common, &rare); }), 0);
    EXPECT_EQ(common, c.common) << c.world << " " << c.difficulty << " " << c.zone;
    EXPECT_EQ(rare, c.rare);
  }
  // Zone 5 at difficulty 0 draws once: 79, 80 with 70 %, else 77, 78.
  int richer = 0;
  for (int i = 0; i < 200; i++) {
    int common, rare;
    EXPECT_EQ(rlg_count_draws([&] { get_ore_patch_types(0, 0, 5, &common, &rare); }), 1);
    EXPECT_TRUE((common == 79 && rare == 80) || (common == 77 && rare == 78));
    richer += common == 79;
  }
  // With 70 % the expected number is 140 of 200. The bounds leave 30 on each side, more than four
  // standard deviations.
  EXPECT_GT(richer, 110);
  EXPECT_LT(richer, 170);
}

TEST(RlgOre, PatchesStayOnTheirTileAndOffOtherProps) {
  rlg_test_start(4);
  rlg_world_data &w = world_rlg->worlds[0];
  // A lone dirt cell: the patch stays one cell.
  w.fore[500][100] = 26;
  // Arguments run world, column, row, prop, ground tile. With no other 26 around it the patch has
  // nowhere to grow.
  rlg_grow_prop_patch(0, 100, 500, 73, 26);
  EXPECT_EQ(w.prop[500][100], 73);
  EXPECT_EQ(w.prop[500][101] | w.prop[499][100], 0);
  // A block of dirt with one cell already carrying a prop.
  for (int y = 600; y < 610; y++)
    for (int x = 0; x < 10; x++) w.fore[y][x] = 26;
  // The foreign prop sits directly below the start cell (5, 604), right where a growing patch
  // would want to go.
  w.prop[605][5] = 99;
  for (int k = 0; k < 20; k++) rlg_grow_prop_patch(0, 5, 604, 74, 26);
  int placed = 0;
  // The search reaches ten cells beyond the block on each side, so a patch that leaks out is
  // found. Column -10 wraps to 502.
  for (int y = 590; y < 620; y++)
    for (int x = -10; x < 20; x++) {
      int p = w.prop[y][x & 511];
      if (p == 74) {
        EXPECT_EQ(w.fore[y][x & 511], 26);
        placed++;
      }
    }
  EXPECT_EQ(w.prop[605][5], 99);
  EXPECT_GE(placed, 4);  // the first patch: 4..8 cells; the later ones start on a prop and place nothing
  EXPECT_LE(placed, 8);
}

TEST(RlgOre, ABlobInAColumnWithoutGroundDrawsOnce) {
  rlg_test_start(4);  // an empty world: no back cell in any column of zone 0
  EXPECT_EQ(rlg_count_draws([] { rlg_add_zone_blob(0, 3); }), 1);
  // In a dungeon zone without its dirt the 20th row draw ends the search.
  EXPECT_EQ(rlg_count_draws([] { rlg_add_zone_blob(2, 47); }), 21);
}

}  // namespace
