// Room layouts and room fills: a layout is rendered character by character into a layout
// buffer, then copied into the room's cells, over everything or over the room's own cave.
#include <cstring>

#include "core/ec_assert.h"
#include "core/ec_random.h"
#include "core/kvt_image.h"
#include "items/item_defs.h"
#include "units/g_game_globals.h"
#include "world/g_rlg_local.h"

// Turns the recorded rooms into tiles. fill_room_layouts loads the layout counts and then takes
// the rooms one at a time: fill_one_room chooses tiles and ore, and the fill function for the type
// picks a character layout, renders it into a layout buffer and copies that into the world's
// layers. The copy either replaces the room's cells or merges with the cave already there. The
// buffers, current_layout_type, layout_flags and the picker are shared and hold one room's work at
// a time, so a buffer must be selected before rendering and copied out before the next room.
KVT_STATE int32_t layout_64x32[layout_64x32_height][layout_64x32_width];
KVT_STATE int32_t layout_32x32[layout_32x32_height][layout_32x32_width];
KVT_STATE int32_t layout_16x8[layout_16x8_height][layout_16x8_width];
KVT_STATE int32_t layout_8x8[layout_8x8_height][layout_8x8_width];
// Chooses the buffer that tile_place writes to: 0 is 64x32, 1 is 32x32, 2 is 16x8 and 3 is 8x8.
KVT_STATE int32_t current_layout_type;
// A 0 or 1 picture of the room's cave, taken before the fill changes it.
KVT_STATE int32_t prefill_buffer[layout_32x32_height][layout_32x32_width];
// Drawn together for a layout, so all cells with the same flag character appear or stay away as
// one.
KVT_STATE bool layout_flags[num_layout_flags];
// Index of the last horizontal layout used; the next horizontal room tries to avoid it.
KVT_STATE int32_t last_64x32_layout;
// This and the counts below are set by init_rlg_layout_room_data, which must run before a layout
// is picked.
KVT_STATE int32_t num_64x32_rooms;
KVT_STATE int32_t num_64x32_unconnected;
KVT_STATE int32_t num_32x32_horizontal;
KVT_STATE int32_t num_32x32_unconnected;
KVT_STATE int32_t num_16x8_rooms;
KVT_STATE int32_t num_8x8_rooms;

namespace {

// Buffer code for a cell to be emptied. It has to differ from 0, which tells copy_over_cave to
// keep the cave.
constexpr int code_cleared = 164;
constexpr int tile_story_back = 115;
constexpr int tile_story_floor = 116;
constexpr int tile_flooded = 49;
constexpr int tile_boss_back_zone5 = 109;
constexpr int tile_cave_rock = 63;

// clang-format off
const int32_t secret_tiles[3] = {45, 29, 27};  // fill, room back, alt of the secret world
const int32_t badlands_fill_unconnected[num_badlands_zones] = {1, 136, 137, 138};
const int32_t badlands_fill_other[num_badlands_zones]       = {1, 39, 134, 145};
const int32_t badlands_room_back[num_badlands_zones]        = {1, 35, 133, 139};
// Same tiles as badlands_fore_dirt, so a room's alt cells blend into the zone's ground.
const int32_t badlands_alt[num_badlands_zones]              = {117, 123, 128, 142};
// clang-format on

bool fifty() { return KVT_RAND() % 100 >= 50; }

void draw_layout_flags() {
  for (bool &flag : layout_flags) flag = KVT_RAND() % 100 < 50;
}

// Selects a buffer and zeroes it. Characters that lose their draw write nothing, so without this,
// cells of the last room would show through.
void clear_buffer(int type) {
  current_layout_type = type;
  switch (type) {
    case 0:
      memset(layout_64x32, 0, sizeof(layout_64x32));
      break;
    case 1:
      memset(layout_32x32, 0, sizeof(layout_32x32));
      break;
    case 2:
      memset(layout_16x8, 0, sizeof(layout_16x8));
      break;
    default:
      memset(layout_8x8, 0, sizeof(layout_8x8));
      break;
  }
}

// Renders rows of characters row by row, left to right.
template <int W, int H>
void render_rows(const char (&rows)[H][W + 1], int fill, int alt) {
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++) layout_char_place(x, y, rows[y][x], fill, alt);
}

// The room must lie in the grid's rows; asserts and answers false otherwise.
bool room_rows_ok(const room_definition *room) {
  // Only rows are checked, since columns wrap round the world through rlg_wrap.
  return KVT_ASSERT_TEXT(room->y >= 0, "yy >= 0") &&
         KVT_ASSERT_TEXT(room->y + room->height <= irlg_height, "yy < irlg_height");
}

// Direct copy of a buffer into the room (mirrored: buffer column i to room column w - 1 - i).
void copy_direct(const room_definition *room, const int32_t *buffer, int width, int height, bool mirrored) {
  if (!room_rows_ok(room)) return;
  rlg_world_data &w = rlg_world(room->world);
  for (int j = 0; j < height; j++)
    for (int i = 0; i < width; i++) {
      int x = rlg_wrap(room->x + (mirrored ? width - 1 - i : i)), y = room->y + j;
      // Zeros are copied too, so a blank in the layout empties the cell.
      w.fore[y][x] = buffer[j * width + i];
      w.prop[y][x] = 0;
    }
}

// Copy over the cave: 164 empties, other values replace, 0 turns a fore 1 into alt.
void copy_over_cave(const room_definition *room, const int32_t *buffer, int width, int height, int alt) {
  if (!room_rows_ok(room)) return;
  rlg_world_data &w = rlg_world(room->world);
  for (int j = 0; j < height; j++)
    for (int i = 0; i < width; i++) {
      int x = rlg_wrap(room->x + i), y = room->y + j, v = buffer[j * width + i];
      if (v == code_cleared) {
        w.fore[y][x] = 0;
        w.prop[y][x] = 0;
      } else if (v != 0) {
        w.fore[y][x] = v;
        w.prop[y][x] = 0;
      } else if (w.fore[y][x] == 1) {
        // A raw solid cave cell takes the room's dirt. Other tiles, such as the zone dirt from
        // badlands_cell_remap, stay as they are.
        w.fore[y][x] = alt;
      }
    }
}

void set_room_back(const room_definition *room, int tile) {
  if (!room_rows_ok(room)) return;
  rlg_world_data &w = rlg_world(room->world);
  for (int j = 0; j < room->height; j++)
    for (int i = 0; i < room->width; i++) w.back[room->y + j][rlg_wrap(room->x + i)] = tile;
}

// Must run while the room still holds its cave. A room smaller than 32x32 fills just the upper
// left corner, and the rest stays 0.
void prefill_from_room(const room_definition *room) {
  memset(prefill_buffer, 0, sizeof(prefill_buffer));
  if (!room_rows_ok(room)) return;
  rlg_world_data &w = rlg_world(room->world);
  for (int j = 0; j < room->height && j < layout_32x32_height; j++)
    for (int i = 0; i < room->width && i < layout_32x32_width; i++)
      prefill_buffer[j][i] = w.fore[room->y + j][rlg_wrap(room->x + i)] != 0 ? 1 : 0;
}

// Takes floor spots from the picker: `count` times while spots remain, one spot chosen (traced
// draw, or untraced when asked) and removed, then value_of() decides the code placed there.
template <typename Value>
void place_floor_objects(int count, bool untraced, Value value_of) {
  for (int k = 0; k < count && picker_size > 0; k++) {
    // A spot packs its place as row * 256 + column: row 5, column 12 is 1292, and 1292 & 0xFF
    // gives back 12 while 1292 >> 8 gives 5.
    int spot = picker_entries[(untraced ? kvt_rand() : KVT_RAND()) % picker_size];
    // Removed before value_of runs, which may take out neighbouring spots as well. The loop
    // therefore tests picker_size each time.
    picker_remove_value(spot);
    int code = value_of(spot);
    tile_place(spot & 0xFF, spot >> 8, code);
  }
}

// Removes the floor spots directly left (not at column 0) and right of a spot.
void remove_side_spots(int spot) {
  // A spot stands for its own cell and the one to its left, so taking out both neighbours keeps
  // two such pairs apart. At column 0, spot - 1 would name column 255 of the row above.
  if ((spot & 0xFF) != 0) picker_remove_value(spot - 1);
  picker_remove_value(spot + 1);
}

// Counts a table up to its end record, never past its capacity.
template <typename Record, typename IsEnd>
int count_layouts(const Record *table, int capacity, IsEnd is_end) {
  int n = 0;
  while (n < capacity && !is_end(table[n])) n++;
  return n;
}

// The copies run over the layout's size and not the room's, so a room of another size could get
// tiles outside its bounds.
bool room_shape_ok(const room_definition *room, int width, int height) {
  return KVT_ASSERT_TEXT(room->width == width, "room->width == rlg_wide_room_width") &&
         KVT_ASSERT_TEXT(room->height == height, "room->height == rlg_thin_room_height") &&
         KVT_ASSERT(room->zone >= 0) && KVT_ASSERT(room->zone < num_zones) &&
         KVT_ASSERT(room->world >= 0 && room->world < num_worlds);
}

}  // namespace

// Counts each layout table up to its end record. The counts later bound the search loops and serve
// as moduli for picks.
void init_rlg_layout_room_data() {
  auto row_end = [](const auto &r) { return r.rows[0][0] == '\0'; };
  num_64x32_rooms = count_layouts(horizontal_64x32_layouts, horizontal_64x32_capacity, row_end);
  KVT_ASSERT(num_64x32_rooms <= max_64x32_layouts);
  // This table ends at a min_level of -1. The count must stop there, since -1 would pass the
  // min_level <= level test for each level from 0 up.
  num_64x32_unconnected = count_layouts(unconnected_64x32_layouts, unconnected_64x32_capacity,
                                        [](const layout_64x32_data &r) { return r.min_level == -1; });
  num_32x32_horizontal = count_layouts(horizontal_32x32_layouts, horizontal_32x32_capacity, row_end);
  num_32x32_unconnected = count_layouts(unconnected_32x32_layouts, unconnected_32x32_capacity, row_end);
  num_16x8_rooms = count_layouts(water_16x8_layouts, water_16x8_capacity, row_end);
  num_8x8_rooms = count_layouts(story_8x8_layouts, story_8x8_capacity, row_end);
}

// Writes into the buffer chosen by current_layout_type and checks the position against that
// buffer's size. A position outside is reported and dropped, and an unknown type writes nothing.
void tile_place(int rx, int ry, int value) {
  if (!KVT_ASSERT(rx >= 0)) return;
  if (!KVT_ASSERT(ry >= 0)) return;
  switch (current_layout_type) {
    case 0:
      if (!KVT_ASSERT(rx < layout_64x32_width)) return;
      if (!KVT_ASSERT(ry < layout_64x32_height)) return;
      layout_64x32[ry][rx] = value;
      break;
    case 1:
      if (!KVT_ASSERT(rx < layout_32x32_width)) return;
      if (!KVT_ASSERT(ry < layout_32x32_height)) return;
      layout_32x32[ry][rx] = value;
      break;
    case 2:
      if (!KVT_ASSERT(rx < layout_16x8_width)) return;
      if (!KVT_ASSERT(ry < layout_16x8_height)) return;
      layout_16x8[ry][rx] = value;
      break;
    case 3:
      if (!KVT_ASSERT(rx < layout_8x8_width)) return;
      if (!KVT_ASSERT(ry < layout_8x8_height)) return;
      layout_8x8[ry][rx] = value;
      break;
    default:
      break;
  }
}

namespace {

// What one layout character places (the room's fill, its alt tile or a code of its own) and when.
enum layout_value : uint8_t { value_code, value_fill, value_alt };
enum layout_when : uint8_t {
  when_always,
  when_fifty,        // a draw mod 100 of 50 or more
  when_below_fifty,  // a draw mod 100 of 49 or less
  when_flag,         // the layout flag `flag` of this layout's draw
};

// code counts only with value_code and flag only with when_flag; the other rows leave them at 0.
struct layout_char {
  char ch;
  layout_value value;
  int32_t code;
  layout_when when;
  int32_t flag;
};

// clang-format off
constexpr layout_char layout_chars[] = {
    {'#', value_fill, 0,            when_always,      0},
    {'*', value_fill, 0,            when_fifty,       0},
    {'D', value_alt,  0,            when_always,      0},
    {'d', value_alt,  0,            when_fifty,       0},
    {'0', value_fill, 0,            when_flag,        0},
    {'1', value_fill, 0,            when_flag,        1},
    {'2', value_fill, 0,            when_flag,        2},
    {'3', value_fill, 0,            when_flag,        3},
    {'4', value_alt,  0,            when_flag,        4},
    {'(', value_code, 115,          when_always,      0},
    {')', value_code, 116,          when_always,      0},
    {'+', value_code, code_cleared, when_always,      0},
    {'-', value_code, 49,           when_fifty,       0},
    {'s', value_code, 49,           when_always,      0},
    {'<', value_code, 44,           when_always,      0},
    {'F', value_code, 42,           when_always,      0},
    {'f', value_code, 42,           when_fifty,       0},
    {'I', value_code, 108,          when_always,      0},
    {'i', value_code, 108,          when_fifty,       0},
    {'L', value_code, 25,           when_always,      0},
    {'b', value_code, 60,           when_always,      0},
    {'M', value_code, 151,          when_always,      0},
    {'m', value_code, 151,          when_fifty,       0},
    {'B', value_code, 152,          when_always,      0},
    {'}', value_code, 153,          when_always,      0},
    {'T', value_code, 154,          when_always,      0},
    {'t', value_code, 154,          when_fifty,       0},
    {'P', value_code, 155,          when_always,      0},
    {'C', value_code, 156,          when_always,      0},
    {'c', value_code, 157,          when_below_fifty, 0},
    {'[', value_code, 160,          when_always,      0},
    {']', value_code, 160,          when_fifty,       0},
    {'S', value_code, 163,          when_always,      0},
    {'E', value_code, 172,          when_always,      0},
    {'e', value_code, 173,          when_always,      0},
    {'A', value_code, 174,          when_always,      0},
    {'r', value_code, 185,          when_always,      0},
    {'{', value_code, 192,          when_always,      0},
    {'~', value_code, 193,          when_always,      0},
    {'a', value_code, 213,          when_always,      0},
    {'n', value_code, 219,          when_always,      0},
};
// clang-format on

const layout_char *layout_char_of(char ch) {
  for (const layout_char &row : layout_chars)
    if (row.ch == ch) return &row;
  return nullptr;
}

// Whether the character places its value this time (the chance rows draw once).
bool layout_char_allowed(const layout_char &row) {
  switch (row.when) {
    case when_always:
      return true;
    case when_fifty:
      return fifty();
    case when_below_fifty:
      return KVT_RAND() % 100 <= 49;
    case when_flag:
      return layout_flags[row.flag];
  }
  return true;
}

}  // namespace

// Any character without a row (a blank, '.') places 0.
void layout_char_place(int rx, int ry, char ch, int fill, int alt) {
  int value = 0;
  if (const layout_char *row = layout_char_of(ch)) {
    // A lost chance leaves the buffer cell untouched, whereas a character without a row overwrites
    // it with 0. With fill 39, '*' and a draw of 70 places 39, and a draw of 30 places nothing.
    if (!layout_char_allowed(*row)) return;
    value = row->value == value_fill ? fill : row->value == value_alt ? alt : row->code;
  }
  tile_place(rx, ry, value);
}

// Picks among the layouts whose min_level the level reaches; fill_one_room passes the difficulty
// as the level.
void fill_64x32_horizontal_layout(int fill, int alt, int level) {
  clear_buffer(0);
  draw_layout_flags();
  picker_size = 0;
  for (int i = 0; i < num_64x32_rooms && i < horizontal_64x32_capacity; i++)
    if (horizontal_64x32_layouts[i].min_level <= level) picker_add(i);
  // With nothing to pick the buffer stays at 0, and copy_direct then empties the room.
  if (!KVT_ASSERT(picker_size > 0)) return;
  int pick = picker_entries[KVT_RAND() % picker_size];
  // With one qualifying layout the repeat cannot be avoided: it is taken after the bound.
  for (int tries = 0; pick == last_64x32_layout && tries < rlg_search_limit; tries++)
    pick = picker_entries[kvt_rand() % picker_size];
  KVT_ASSERT_TEXT(pick != last_64x32_layout, "pick != last_64x32_layout");
  // Kept from room to room, so the order of the room list decides which layouts are compared.
  last_64x32_layout = pick;
  render_rows<layout_64x32_width, layout_64x32_height>(horizontal_64x32_layouts[pick].rows, fill, alt);
}

void fill_layout_cave_normal(const layout_32x32_data *layout, int fill, int alt) {
  // A null layout leaves the buffer as it was, so fill_secret_enter_room then copies just the
  // cave.
  if (!KVT_ASSERT_TEXT(layout, "mbd")) return;
  render_rows<layout_32x32_width, layout_32x32_height>(layout->rows, fill, alt);
}

// Repaints the cave snapshot as rock that thins out into alt toward the room's edges, then lists
// the floor spots where objects can stand. prefill_from_room must have run.
void fill_layout_cave_from_prefill(int alt) {
  for (int j = 0; j < layout_32x32_height; j++)
    for (int i = 0; i < layout_32x32_width; i++) {
      if (prefill_buffer[j][i] == 0) {
        tile_place(i, j, 0);
        continue;
      }
      int p = 100;
      // Columns are tested before rows, so the corner cell at 0, 0 gets 20 and not 25. A solid
      // cell at column 5 in row 0 becomes rock in 25 of 100 draws and alt in the others.
      if (i == 0 || i == 31)
        p = 20;
      else if (i == 1 || i == 30)
        p = 50;
      else if (j == 0 || j == 31)
        p = 25;
      else if (j == 1 || j == 30)
        p = 50;
      if (p == 100)
        tile_place(i, j, tile_cave_rock);
      else
        tile_place(i, j, KVT_RAND() % 100 < p ? tile_cave_rock : alt);
    }
  picker_size = 0;
  // A floor spot is an empty cell with an empty one to its left and solid cells under both. The
  // bounds keep i - 1 and j + 1 inside the buffer.
  for (int j = 2; j <= 30; j++)
    for (int i = 1; i <= 31; i++)
      if (layout_32x32[j][i] == 0 && layout_32x32[j][i - 1] == 0 && layout_32x32[j + 1][i] != 0 &&
          layout_32x32[j + 1][i - 1] != 0)
        picker_add(j * 256 + i);
}

void layout_place_wide_objects(int alt) {
  fill_layout_cave_from_prefill(alt);
  for (int k = 0; k < 6 && picker_size > 0; k++) {
    int spot = picker_entries[KVT_RAND() % picker_size];
    picker_remove_value(spot);
    int code = KVT_RAND() % 100 < 50 ? 182 : 181;
    tile_place(spot & 0xFF, spot >> 8, code);
    // Only 181 takes its neighbours out of the picker; a 182 can have another object right beside
    // it.
    if (code == 181) remove_side_spots(spot);
  }
}

// The unconnected dirt records that may fill a room of the zone; answers the picker's size.
static int load_dirt_candidates(int zone) {
  picker_size = 0;
  bool map = rlg_is_map_difficulty(game_globals.difficulty);
  bool survival = game_is_survival_style();
  for (int i = 0; i < num_32x32_unconnected && i < unconnected_32x32_capacity; i++) {
    const layout_32x32_data &r = unconnected_32x32_layouts[i];
    // Map difficulties admit flooded layouts whatever their zone. Survival styles ask for the
    // record's flag and a min_zone the room has reached, and leave the portal layout to
    // fill_secret_enter_room.
    bool ok = (map && r.layout_type == layout_flooded) ||
              (survival && r.flag && r.layout_type != layout_special_portal && r.min_zone <= zone);
    if (!ok) continue;
    // Copies act as weights: with one record each of types 0, 6 and 3 the picker holds 6 entries,
    // so the odds are 3, 2 and 1 in 6.
    int copies = r.layout_type == 0 ? 3 : (r.layout_type == 6 ? 2 : 1);
    for (int c = 0; c < copies; c++) picker_add(i);
  }
  return picker_size;
}

// The layout type decides whether the record's rows are drawn or the cave snapshot is dressed with
// floor objects, so prefill_from_room must come first. The type goes back through layout_type,
// which may be null.
void fill_32x32_unconnected_dirt_room(int fill, int alt, int zone, int *layout_type) {
  clear_buffer(1);
  draw_layout_flags();
  const layout_32x32_data *layout = nullptr;
  // Outside the survival styles and maps no record qualifies: the ordinary case, not a fault,
  // so the room keeps its cave without a report. Where records should qualify, none is a fault.
  const bool expect_candidates = rlg_is_map_difficulty(game_globals.difficulty) || game_is_survival_style();
  if (load_dirt_candidates(zone) > 0)
    layout = &unconnected_32x32_layouts[picker_entries[KVT_RAND() % picker_size]];
  else if (expect_candidates)
    KVT_ASSERT_TEXT(picker_size > 0, "picker_size > 0");
  int t = layout ? layout->layout_type : 0;
  if (layout_type) *layout_type = t;
  if (!layout) return;  // the empty record: the room keeps its cave
  switch (t) {
    case 0:
      fill_layout_cave_normal(layout, fill, alt);
      break;
    case 1:
      KVT_ASSERT(layout->layout_type != layout_special_portal);
      break;
    case 2:
      fill_layout_cave_from_prefill(alt);
      place_floor_objects(10, false, [](int) {
        int d = KVT_RAND() % 100;
        // Draws 0 to 4 give 177, 5 to 16 give 176, and the other 83 in 100 give 175.
        return d < 5 ? 177 : (d < 17 ? 176 : 175);
      });
      break;
    case 3:
      fill_layout_cave_from_prefill(alt);
      place_floor_objects(10, false, [](int) { return KVT_RAND() % 100 < 25 ? 179 : 178; });
      break;
    case 4:
      layout_place_wide_objects(alt);
      break;
    case 5:
      fill_layout_cave_from_prefill(alt);
      place_floor_objects(10, true, [](int spot) {
        int code = KVT_RAND() % 100 < 10 ? 159 : 158;
        // The side spots go as well, so the picker can run out before 10 objects are placed.
        remove_side_spots(spot);
        return code;
      });
      break;
    case 6:
      fill_layout_cave_from_prefill(alt);
      place_floor_objects(10, false, [](int) { return KVT_RAND() % 100 < 25 ? 184 : 183; });
      break;
    case 7:
      // Fill and alt characters alike become the flooded tile, in place of the room's own tiles.
      fill_layout_cave_normal(layout, tile_flooded, tile_flooded);
      break;
    case 8:
      fill_layout_cave_from_prefill(alt);
      place_floor_objects(4, false, [](int) { return 185; });
      break;
    case 9:
      fill_layout_cave_from_prefill(alt);
      place_floor_objects(12, false, [](int) { return 189; });
      break;
    default:
      break;
  }
}

// Index of a special layout by room type, -1 none.
static int special_layout_index(int room_type) {
  // The position in this list is the index into special_64x32_layouts, so the two must keep the
  // same order: type 17 is layout 4.
  constexpr int types[num_special_layouts] = {4, 5, 13, 14, 17, 18, 19};
  for (int i = 0; i < num_special_layouts; i++)
    if (types[i] == room_type) return i;
  return -1;
}

bool fill_64x32_special_roomtype(int room_type, int fill, int alt) {
  int index = special_layout_index(room_type);
  if (!KVT_ASSERT_TEXT(index != -1, "mbd != NULL")) return false;
  clear_buffer(0);
  draw_layout_flags();
  render_rows<layout_64x32_width, layout_64x32_height>(special_64x32_layouts[index].rows, fill, alt);
  return true;
}

// Empties fore, except in room_type_horizontal_dirt, and sets back by type: types 1 to 3, 11 and
// 15 get alt, and the others up to 19 get room_back. fill_one_room does not call it for types
// whose fill builds on the cave.
void clear_room(const room_definition *room, int room_back, int alt) {
  if (!KVT_ASSERT(room)) return;
  if (!KVT_ASSERT(room->world >= 0 && room->world < num_worlds)) return;
  int t = room->room_type;
  bool keep_fore = t == room_type_horizontal_dirt;
  int back = -1;
  if (t == 0 || (t >= 4 && t <= 10) || (t >= 12 && t <= 14) || (t >= 16 && t <= 19))
    back = room_back;
  else if ((t >= 1 && t <= 3) || t == 11 || t == 15)
    back = alt;
  rlg_world_data &w = rlg_world(room->world);
  for (int j = 0; j < room->height; j++) {
    int y = room->y + j;
    if (!KVT_ASSERT_TEXT(y >= 0, "yy >= 0")) return;
    if (!KVT_ASSERT_TEXT(y < irlg_height, "yy < irlg_height")) return;
    for (int i = 0; i < room->width; i++) {
      int x = rlg_wrap(room->x + i);
      if (!keep_fore) w.fore[y][x] = 0;
      if (back != -1) w.back[y][x] = back;
    }
  }
}

// Replaces the whole room with a layout, mirrored in half of the cases, and adds ore last so that
// the copy cannot wipe it out.
void fill_horizontal_room(room_definition *room, int fill, int alt, int common, int rare, int level) {
  if (!KVT_ASSERT(room)) return;
  if (!KVT_ASSERT_TEXT(room->room_type == room_type_horizontal || room->room_type == room_type_unconnected,
                       "( room->room_type == room_type_horizontal ) || ( room->room_type == room_type_unconnected )") ||
      !room_shape_ok(room, rlg_room_wide, rlg_room_high))
    return;
  bool mirrored = KVT_RAND() % 100 <= 49;
  if (room->room_type == room_type_horizontal) {
    fill_64x32_horizontal_layout(fill, alt, level);
  } else {
    clear_buffer(0);
    draw_layout_flags();
    // Unlike horizontal rooms, unconnected ones may use the same layout twice in a row.
    picker_size = 0;
    for (int i = 0; i < num_64x32_unconnected && i < unconnected_64x32_capacity; i++)
      if (unconnected_64x32_layouts[i].min_level <= level) picker_add(i);
    if (KVT_ASSERT(picker_size > 0)) {
      int pick = picker_entries[KVT_RAND() % picker_size];
      render_rows<layout_64x32_width, layout_64x32_height>(unconnected_64x32_layouts[pick].rows, fill, alt);
    }
  }
  copy_direct(room, &layout_64x32[0][0], layout_64x32_width, layout_64x32_height, mirrored);
  if (common != 0) room_add_ore_patch(room, common, rare);
}

// Merges a layout with the cave, which is why fill_one_room does not call clear_room first.
void fill_dirt_room(room_definition *room, int fill, int alt, int common, int rare) {
  if (!KVT_ASSERT(room)) return;
  if (!KVT_ASSERT_TEXT(
          room->room_type == room_type_horizontal_dirt || room->room_type == room_type_unconnected_dirt,
          "( room->room_type == room_type_horizontal_dirt ) || ( room->room_type == room_type_unconnected_dirt )") ||
      !room_shape_ok(room, rlg_room_thin, rlg_room_high))
    return;
  // Stays -1 for horizontal dirt rooms, so they do not take the flooded branch.
  int t = -1;
  if (room->room_type == room_type_unconnected_dirt) {
    prefill_from_room(room);
    fill_32x32_unconnected_dirt_room(fill, alt, room->zone, &t);
  } else {
    clear_buffer(1);
    draw_layout_flags();
    // An empty table gives record 0 and avoids a modulo by zero.
    int pick = num_32x32_horizontal > 0 ? KVT_RAND() % num_32x32_horizontal : 0;
    render_rows<layout_32x32_width, layout_32x32_height>(horizontal_32x32_layouts[pick].rows, fill, alt);
  }
  copy_over_cave(room, &layout_32x32[0][0], layout_32x32_width, layout_32x32_height, alt);
  // A flooded room ends here without ore or back holes, and the flag stays on its entry in the
  // room list.
  if (t == layout_flooded) {
    set_room_back(room, tile_flooded);
    room->flags |= rlg_room_flag_flooded;
    return;
  }
  // common at 0 means no ore. Badlands gets its ore from badlands_add_ore_patch, which passes over
  // points inside rooms.
  if (common != 0 && room->world != world_badlands) {
    for (int i = 0; i < 4; i++) room_add_ore_patch(room, common, rare);
    room_add_back_holes(room);
  }
}

void fill_secret_enter_room(room_definition *room, int fill, int alt, int common, int rare) {
  if (!KVT_ASSERT(room)) return;
  if (!KVT_ASSERT_TEXT(room->room_type == room_type_main_secret_portal,
                       "room->room_type == room_type_main_secret_portal") ||
      !room_shape_ok(room, rlg_room_thin, rlg_room_high))
    return;
  prefill_from_room(room);
  // No clear_buffer is needed: the loop writes each cell, alt for solid cave and 0 for open, and
  // the portal layout is then drawn over it.
  current_layout_type = 1;
  for (int j = 0; j < layout_32x32_height; j++)
    for (int i = 0; i < layout_32x32_width; i++) layout_32x32[j][i] = prefill_buffer[j][i] ? alt : 0;
  draw_layout_flags();
  const layout_32x32_data *portal = nullptr;
  // There is no break, so the last portal record in the table is the one used.
  for (int i = 0; i < num_32x32_unconnected && i < unconnected_32x32_capacity; i++)
    if (unconnected_32x32_layouts[i].layout_type == layout_special_portal) portal = &unconnected_32x32_layouts[i];
  fill_layout_cave_normal(portal, fill, alt);
  copy_over_cave(room, &layout_32x32[0][0], layout_32x32_width, layout_32x32_height, alt);
  if (common != 0) {
    for (int i = 0; i < 4; i++) room_add_ore_patch(room, common, rare);
    room_add_back_holes(room);
  }
}

// The copy is not mirrored, as the left and right entrances have layouts of their own.
static void fill_special(room_definition *room, int fill, int alt) {
  if (!KVT_ASSERT(room) || !room_shape_ok(room, rlg_room_wide, rlg_room_high)) return;
  if (!KVT_ASSERT_TEXT(fill_64x32_special_roomtype(room->room_type, fill, alt), "room_data != NULL")) return;
  copy_direct(room, &layout_64x32[0][0], layout_64x32_width, layout_64x32_height, false);
}

void fill_boss_entrance(room_definition *room, int fill, int alt) {
  if (!KVT_ASSERT(room)) return;
  if (!KVT_ASSERT_TEXT(
          room->room_type == room_type_boss_enter_l || room->room_type == room_type_boss_enter_r,
          "( room->room_type == room_type_boss_enter_l ) || ( room->room_type == room_type_boss_enter_r )"))
    return;
  fill_special(room, fill, alt);
}

void fill_badlands_special_room(room_definition *room, int fill, int alt) {
  if (!KVT_ASSERT(room)) return;
  int t = room->room_type;
  if (!KVT_ASSERT_TEXT(t == 13 || t == 14 || t == 17 || t == 18 || t == 19, "badlands special room type")) return;
  fill_special(room, fill, alt);
}

void fill_secret_room(room_definition *room, int fill, int alt) {
  if (!KVT_ASSERT(room)) return;
  int t = room->room_type;
  // A type without a secret layout: no layout ("mbd") and so no room data to copy.
  bool known = KVT_ASSERT_TEXT(t >= 7 && t <= 10, "mbd");
  if (!KVT_ASSERT_TEXT(known, "room_data != NULL")) return;
  if (!room_shape_ok(room, rlg_room_thin, rlg_room_high)) return;
  clear_buffer(1);
  draw_layout_flags();
  // Types 7 to 10 map to records 0 to 3, so type 9 draws record 2.
  render_rows<layout_32x32_width, layout_32x32_height>(secret_32x32_layouts[t - 7].rows, fill, alt);
  copy_direct(room, &layout_32x32[0][0], layout_32x32_width, layout_32x32_height, false);
  if (t == 7 || t == 8) room->flags |= rlg_room_flag_portal;
}

// boss_room_type is the record number from get_boss_room_type. A number outside the table is
// reported, and the room stays as clear_room left it.
void fill_boss_room(room_definition *room, int fill, int alt, int boss_room_type) {
  if (!KVT_ASSERT(room)) return;
  if (!KVT_ASSERT(room->room_type == room_type_boss) || !room_shape_ok(room, rlg_room_wide, rlg_room_high)) return;
  if (!KVT_ASSERT(boss_room_type >= 0)) return;
  if (!KVT_ASSERT(boss_room_type < num_boss_rooms)) return;
  clear_buffer(0);
  render_rows<layout_64x32_width, layout_64x32_height>(boss_64x32_layouts[boss_room_type].rows, fill, alt);
  copy_direct(room, &layout_64x32[0][0], layout_64x32_width, layout_64x32_height, false);
  // Has to follow clear_room, which set the room's usual back tile.
  if (room->zone == 5) set_room_back(room, tile_boss_back_zone5);
}

void fill_water_room(room_definition *room, int alt) {
  if (!KVT_ASSERT(room)) return;
  if (!KVT_ASSERT(room->room_type == room_type_water) || !room_shape_ok(room, layout_16x8_width, layout_16x8_height))
    return;
  clear_buffer(2);
  int pick = num_16x8_rooms > 0 ? KVT_RAND() % num_16x8_rooms : 0;
  // alt is passed for both tiles, so fill and alt characters give the same dirt.
  render_rows<layout_16x8_width, layout_16x8_height>(water_16x8_layouts[pick].rows, alt, alt);
  copy_over_cave(room, &layout_16x8[0][0], layout_16x8_width, layout_16x8_height, alt);
}

void fill_story_room(room_definition *room, int alt) {
  if (!KVT_ASSERT(room)) return;
  if (!KVT_ASSERT(room->room_type == room_type_story) || !room_shape_ok(room, layout_8x8_width, layout_8x8_height))
    return;
  // The room's cave goes into the buffer as alt before the layout is drawn, so cells whose
  // character places nothing keep it.
  prefill_from_room(room);
  current_layout_type = 3;
  for (int j = 0; j < layout_8x8_height; j++)
    for (int i = 0; i < layout_8x8_width; i++) layout_8x8[j][i] = prefill_buffer[j][i] ? alt : 0;
  int pick = num_8x8_rooms > 0 ? KVT_RAND() % num_8x8_rooms : 0;
  render_rows<layout_8x8_width, layout_8x8_height>(story_8x8_layouts[pick].rows, alt, alt);
  if (!room_rows_ok(room)) return;
  rlg_world_data &w = rlg_world(room->world);
  for (int j = 0; j < layout_8x8_height; j++)
    for (int i = 0; i < layout_8x8_width; i++) {
      int x = rlg_wrap(room->x + i), y = room->y + j, v = layout_8x8[j][i];
      w.prop[y][x] = 0;
      if (v == tile_story_back) {
        w.fore[y][x] = 0;
        w.back[y][x] = tile_story_back;
      } else if (v == code_cleared) {
        w.fore[y][x] = 0;
      } else {
        // Unlike in copy_over_cave, a 0 here empties the cell, since the buffer already contains
        // the cave.
        w.fore[y][x] = v;
        // A floor tile gets the story back behind it; other tiles leave back alone.
        if (v == tile_story_floor) w.back[y][x] = tile_story_back;
      }
    }
}

// Gives the record number of the boss layout. Off the maps, zone 3 gives 2 at difficulty 0 and 7
// at difficulties 1 to 3. On maps the boss class decides, and a null input or an unlisted class
// gives 5.
int get_boss_room_type(int difficulty, int zone, const rlg_input *in) {
  if (rlg_is_map_difficulty(difficulty)) {
    switch (in ? in->map_boss_class : -1) {
      case 21:
        return 6;
      case 28:
        return 7;
      case 39:
        return 8;
      case 73:
        return 10;
      case 77:
        return 11;
      case 78:
        return 12;
      default:
        return 5;
    }
  }
  // Zone 0 has no boss record, as zone - 1 would be -1.
  if (!KVT_ASSERT_TEXT(zone >= 1 && zone < num_zones, "( ( zone >= 1 ) && ( zone < num_zones ) )")) return 0;
  if (difficulty == 0) return zone - 1;
  if (difficulty >= 1 && difficulty <= 3) return zone + 4;
  return 0;
}

// The fill, room back and alt tiles of a room; false when the room's zone is outside its tables.
static bool room_tiles(const room_definition &room, int difficulty, const rlg_input *in, int *fill, int *back,
                       int *alt) {
  // Map tiles come from the input and hold for each world and zone. fill_room_layouts has already
  // checked that in is not null.
  if (rlg_is_map_difficulty(difficulty)) {
    *fill = in->map_fill, *back = in->map_room_back, *alt = in->map_fore_dirt;
    return true;
  }
  *fill = *back = *alt = 0;
  int z = room.zone;
  switch (room.world) {
    case world_main:
      if (!KVT_ASSERT(z >= 0 && z < num_zones)) return false;
      *fill = zone_room_fill[z], *back = zone_room_back[z], *alt = zone_dirt[z];
      return true;
    // One set of tiles serves all zones, so the zone is not checked.
    case world_secret:
      *fill = secret_tiles[0], *back = secret_tiles[1], *alt = secret_tiles[2];
      return true;
    case world_badlands:
      if (!KVT_ASSERT(z >= 0 && z < num_badlands_zones)) return false;
      *fill = room.room_type == room_type_unconnected ? badlands_fill_unconnected[z] : badlands_fill_other[z];
      *back = badlands_room_back[z], *alt = badlands_alt[z];
      return true;
    // A world without tables keeps the three zeros and is still filled.
    default:
      return true;
  }
}

// Picks tiles and ore, then clears and fills by type. Types 1, 3, 11, 12 and 16 skip clear_room
// because their fills use the cave still in the room.
static void fill_one_room(room_definition *room, int difficulty, const rlg_input *in) {
  int fill, back, alt, common, rare;
  if (!room_tiles(*room, difficulty, in, &fill, &back, &alt)) return;
  get_ore_patch_types(room->world, difficulty, room->zone, &common, &rare);
  switch (room->room_type) {
    case 0:
    case 2:
      clear_room(room, back, alt);
      fill_horizontal_room(room, fill, alt, common, rare, difficulty);
      break;
    case 1:
    case 3:
      fill_dirt_room(room, fill, alt, common, rare);
      break;
    case 4:
    case 5:
      clear_room(room, back, alt);
      fill_boss_entrance(room, fill, alt);
      break;
    case 6:
      clear_room(room, back, alt);
      fill_boss_room(room, fill, alt, get_boss_room_type(difficulty, room->zone, in));
      break;
    case 7:
    case 8:
    case 9:
    case 10:
      clear_room(room, back, alt);
      fill_secret_room(room, fill, alt);
      break;
    case 11:
      fill_water_room(room, alt);
      break;
    case 12:
      fill_story_room(room, alt);
      break;
    case 16:
      fill_secret_enter_room(room, fill, alt, common, rare);
      break;
    case 13:
    case 14:
    case 17:
    case 18:
    case 19:
      clear_room(room, back, alt);
      fill_badlands_special_room(room, fill, alt);
      break;
    default:
      break;  // 15: the building's blueprint comes with population
  }
}

// Run this once the rooms are in the list, which is filled in order. The counts come first, since
// the picks depend on them, and map difficulties cannot go on without in.
void fill_room_layouts(int difficulty, rlg_input *in) {
  if (!KVT_ASSERT(world_rlg)) return;
  init_rlg_layout_room_data();
  if (rlg_is_map_difficulty(difficulty) && !KVT_ASSERT_TEXT(in, "rlg_in")) return;
  for (int i = 0; i < world_rlg->num_rooms && i < max_rooms; i++) fill_one_room(&world_rlg->rooms[i], difficulty, in);
}
