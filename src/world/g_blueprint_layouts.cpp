// The stored blueprint layouts: 16 types of four 25 x 25 character grids, built at compile time
// from one recipe per type. Every building is a house of the same make: a floor row, walls that
// stand two rows in the foreground and open into a walk-through front below, a stepped roof with
// eaves, a farback wall with a window, two doors at the foot of the walls, two wall torches, and
// the furniture and character of the type on the bottom row. Type 0 is the cottage whose cells
// the game's first blueprint was drawn with; the others vary its width, height and materials.
#include <array>

#include "world/g_blueprint.h"

namespace {

struct layout_recipe {
  int half_width;          // the walls stand at columns 12 - half_width and 12 + half_width
  int wall_rows;           // rows from the top of the walls to row 23
  char roof;               // roof tile
  char wall;               // wall tile (foreground and background)
  char floor;              // floor row and ceiling
  char back_wall;          // farback wall
  char window;             // farback window
  bool seasonal;           // a seasonal row of decorations under the ceiling ("+")
  const char *bottom_row;  // spawns of row 23 besides the doors, 25 characters
};

// clang-format off
constexpr layout_recipe recipes[num_blueprint_types] = {
  {5, 6, 'R', 'W', 'H', 'W', 'w', true,  "...........O.@..........."},  // 0  cottage
  {6, 6, 'C', 'W', 'H', 'W', 'w', false, ".........l..@..|........."},  // 1
  {5, 7, 'S', 'W', 'H', 'W', 'g', false, "..........^..@..........."},  // 2
  {4, 6, 'B', 'W', 'H', 'W', 'w', false, "...........&@............"},  // 3
  {6, 7, 'R', 'W', 'H', 'W', 'w', false, ".........m..@..M........."},  // 4
  {5, 6, 'C', 'W', 'H', 'W', 'w', false, ".........N...@..........."},  // 5
  {4, 5, 'S', 'W', 'H', 'W', 'w', false, "............@............"},  // 6
  {5, 6, 'B', 'W', 'H', 'W', 'w', false, "..........G.@............"},  // 7  generated only
  {6, 6, 'R', 'W', 'H', 'W', 'w', false, "..........P..@..........."},  // 8
  {5, 6, 'C', 'W', 'H', 'W', 'w', false, "............@.v.........."},  // 9
  {4, 6, 'S', 'W', 'H', 'W', 'w', false, "............@............"},  // 10
  {5, 7, 'B', 'W', 'H', 'W', 'w', true,  "..........O..@..........."},  // 11
  {4, 5, 'R', 'W', 'H', 'W', 'w', false, "...........@............."},  // 12
  {6, 6, 'C', 'W', 'H', 'W', 'w', false, ".........n..@............"},  // 13
  {5, 6, 'S', 'W', 'H', 'W', 'w', false, "............@............"},  // 14 generated only
  {5, 6, 'B', 'W', 'H', 'W', 'w', false, "..........|.@............"},  // 15
};
// clang-format on

struct layout_table {
  char bytes[num_blueprint_stored_layers][num_blueprint_types][blueprint_size][blueprint_row_bytes];
};

constexpr void span(char *row, int from, int to, char c) {
  for (int i = from; i <= to; i++) row[i] = c;
}

// One type's four grids from its recipe.
constexpr void build_type(layout_table &t, int type) {
  const layout_recipe &r = recipes[type];
  const int left = blueprint_anchor_column - r.half_width, right = blueprint_anchor_column + r.half_width;
  const int top = blueprint_anchor_row - r.wall_rows, eave = top - 1;
  char(*fb)[blueprint_row_bytes] = t.bytes[blueprint_stored_farback][type];
  char(*sp)[blueprint_row_bytes] = t.bytes[blueprint_stored_spawns][type];
  char(*fg)[blueprint_row_bytes] = t.bytes[blueprint_stored_foreground][type];
  char(*bg)[blueprint_row_bytes] = t.bytes[blueprint_stored_background][type];
  // Roof: three stepped rows above the eave, the eave itself over the open ceiling.
  for (char(*layer)[blueprint_row_bytes] : {fg, bg}) {
    span(layer[eave - 3], left + 3, right - 3, r.roof);
    span(layer[eave - 2], left + 1, right - 1, r.roof);
    span(layer[eave - 1], left, right, r.roof);
    span(layer[eave], left - 1, left + 1, r.roof);
    span(layer[eave], right - 1, right + 1, r.roof);
  }
  span(fg[eave], left + 2, right - 2, 'e');
  span(bg[eave], left + 2, right - 2, 'E');
  span(fb[eave - 1], left + 3, right - 3, r.roof);
  span(fb[eave], left + 2, right - 2, r.roof);
  // Walls and the room behind them.
  for (int row = top; row < blueprint_anchor_row; row++) {
    const bool upper = row < top + 2;
    span(fg[row], left, right, 'e');
    if (upper) fg[row][left] = fg[row][right] = r.wall;
    span(bg[row], left + 1, right - 1, row == top ? r.floor : 'E');
    bg[row][left] = bg[row][right] = r.wall;
    span(fb[row], left, right, r.back_wall);
    if (row == top + 2 || row == top + 3) span(fb[row], 11, 13, r.window);
  }
  span(fg[blueprint_anchor_row], left, right, r.floor);
  span(bg[blueprint_anchor_row], left, right, r.floor);
  // Units: seasonal decorations under the ceiling, torches, doors, furniture and the character.
  if (r.seasonal) span(sp[top], left + 1, right - 1, '+');
  sp[blueprint_anchor_row - 3][left + 2] = sp[blueprint_anchor_row - 3][right - 2] = 'T';
  for (int i = 0; i < blueprint_size; i++)
    if (r.bottom_row[i] != '.') sp[blueprint_anchor_row - 1][i] = r.bottom_row[i];
  sp[blueprint_anchor_row - 1][left] = '[';
  sp[blueprint_anchor_row - 1][right] = ']';
}

constexpr layout_table build_layouts() {
  layout_table t{};
  for (auto &layer : t.bytes)
    for (auto &type : layer)
      for (auto &row : type) {
        span(row, 0, blueprint_size - 1, '.');
        row[blueprint_size] = 0;
      }
  for (int type = 0; type < num_blueprint_types; type++) build_type(t, type);
  return t;
}

constexpr int count_at_signs(const layout_table &t, int type) {
  int n = 0;
  for (const auto &row : t.bytes[blueprint_stored_spawns][type])
    for (int i = 0; i < blueprint_size; i++) n += row[i] == '@';
  return n;
}

constexpr layout_table layouts = build_layouts();
static_assert(sizeof(layouts) == blueprint_layouts_size);

// Removal finds a building's anchor from its character: each layout holds it once.
constexpr bool every_type_has_one_character() {
  for (int type = 0; type < num_blueprint_types; type++)
    if (count_at_signs(layouts, type) != 1) return false;
  return true;
}
static_assert(every_type_has_one_character());

}  // namespace

const char *const blueprint_layouts = &layouts.bytes[0][0][0][0];
