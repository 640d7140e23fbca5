// Blueprints and buildings, and object placing. The object, item, collision and player services
// these call are wrapped here (by mangled name): a blueprint item's layers decode the type in
// blueprint_item_type, objects answer the torch, door and floor questions by class, the unit
// query records its filter, and deletions and falls are recorded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "environment/environment_defs.h"
#include "environment/g_objects.h"
#include "game/g_game.h"
#include "items/item_defs.h"
#include "menus/g_account.h"
#include "monsters/g_npcs.h"
#include "support/assert_log.h"
#include "units/g_client.h"
#include "units/g_collision.h"
#include "world/g_blueprint.h"
#include "world/g_dungeon_place.h"
#include "world/g_dungeon_select.h"
#include "world_fixture.h"

namespace {

// Follows a building from its layout characters through the decoded layers into world tiles, with
// the area checks, previews and removal around that, and then the placing of single objects. The
// tests steer the wrapped services through plain variables and read back the ids these recorded.
// That state outlives a test, so SetUp resets what is declared here. blueprint_layers holds only
// the layout decoded last, so a test decodes the one it needs before it reads or places the
// layers.
int32_t blueprint_item_type = 0;
int32_t building_count = 0;
bool keepsakes = false;
std::vector<uint32_t> unit_filters;
std::vector<uint32_t> deleted, fallen;

}  // namespace

extern "C" {
void __wrap__Z19item_get_blueprintsjPPKiS1_S1_(uint32_t item_id, const int32_t **fg, const int32_t **bg,
                                               const int32_t **fb) {
  // current_blueprint_id serves as the key of the decoded layers: the same item asked for again
  // costs no decoding, and invalid_id forces a fresh one. The pointers handed out lead into the
  // shared blueprint_layers, so decoding another type changes what earlier callers see.
  if (current_blueprint_id != item_id) blueprint_fill_arrays(blueprint_item_type);
  current_blueprint_id = item_id;
  *fg = blueprint_layers.foreground;
  *bg = blueprint_layers.background;
  *fb = blueprint_layers.farback;
}
int32_t __wrap__Z23item_get_blueprint_typej(uint32_t) { return blueprint_item_type; }
int32_t __wrap__Z25player_get_building_counti(int32_t) { return building_count; }
// The class ranges here decide what the numbers in the tests mean: 78 and 80 are doors, 20 and 50
// are floor objects that are no doors, and 4 hangs on a wall because floor placing starts at 9.
bool __wrap__Z14object_is_doorPK4unit(const unit *o) { return o->unit_class >= 78 && o->unit_class <= 83; }
bool __wrap__Z15object_is_torchPK4unit(const unit *o) {
  return o->unit_class == 0 || o->unit_class == 2 || o->unit_class == 3;
}
bool __wrap__Z23object_is_floor_placingPK4unit(const unit *o) { return o->unit_class >= 9; }
void __wrap__Z24object_change_torch_typeP4uniti(unit *o, int32_t object_class) { o->unit_class = object_class; }
// One switch answers for every object, so a test has either keepsakes only or none at all.
bool __wrap__Z23object_is_building_savePK4unit(const unit *) { return keepsakes; }
void __wrap__Z31dungeon_aabb_collide_with_unitsjPK3boxjjP16collision_resultb(uint32_t, const box *, uint32_t filter,
                                                                             uint32_t, collision_result *cr, bool) {
  // The result handed back is freshly initialised whatever stands nearby, so in these tests a
  // preview is judged by tiles and object lists, and only the filter of the query is of interest.
  unit_filters.push_back(filter);
  *cr = collision_result{};
}
// Deletions and falls are only recorded. The unit stays in the unit table, which is why a test may
// still read its id after the removal and compare it with the list.
void __wrap__Z13object_deleteP4unit(unit *o) { deleted.push_back(o->id); }
void __wrap__Z11unit_deleteP4unit(unit *u) { deleted.push_back(u->id); }
void __wrap__Z9unit_fallP4unitb(unit *u, bool) { fallen.push_back(u->id); }
bool __wrap__Z22npc_is_building_pickupPK4unit(const unit *npc) { return npc->unit_class == 2; }
// A temporary blueprint item is an item unit of its class; the cottage's class decodes type 0.
uint32_t __wrap__Z8item_newjiiiii(uint32_t world, int32_t item_class, int32_t, int32_t, int32_t, int32_t) {
  unit *item = unit_new(unit_type_item, item_class, world);
  // The type is switched together with the item, so that the layers asked for next through the new
  // id decode the matching building: class 277 gives type 0, any other class type 1.
  blueprint_item_type = item_class == 277 ? 0 : 1;
  return item ? item->id : invalid_id;
}
void __wrap__Z11item_deleteP4unit(unit *item) { deleted.push_back(item->id); }
// The cursor's tile, the held item's object class, the new object and its placing in the world.
ivector2d cursor_tile{0, 0};
int32_t held_object_class = 0;
// SetUp does not reset the cursor tile, the held class or this list. A test that depends on them
// sets them itself, and clears the list before comparing it.
std::vector<uint32_t> placed;
void __wrap__Z16get_block_selectjP9ivector2df(uint32_t, ivector2d *out, float) { *out = cursor_tile; }
int32_t __wrap__Z21item_get_object_classj(uint32_t) { return held_object_class; }
unit *__wrap__Z10object_newij(int32_t object_class, uint32_t world) {
  unit *o = unit_new(unit_type_object, object_class, world);
  // At 0.8 wide, an object centred on a tile stays inside that one column: at x = 50.5 it spans
  // 50.1 to 50.9.
  if (o) o->width = o->height = 0.8f;
  return o;
}
void __wrap__Z21object_place_in_worldP4unit(unit *o) { placed.push_back(o->id); }
int32_t __wrap__Z29item_class_get_blueprint_typei(int32_t item_class) { return item_class == 277 ? 0 : -1; }
}

namespace {

// Tile and object codes of the cottage (type 0) layout characters.
constexpr int32_t R = 7, e = 180, W = 4, H = 5, E = 0, w = 11, plus = 199, T = 154, door_r = 161, door_l = 162, O = 166,
                  at = 165;

// World fixture with cleared ground, recorders reset and helpers for expected layers and loose
// units. The tests lean on one mapping: the anchor of a building is cell (12, 24), so cell
// (column, row) lands on tile (x - 12 + column, y - 24 + row). With the anchor at (100, 299), cell
// (7, 18) is tile (95, 293).
class blueprint_test : public world_unit_test {
 protected:
  void SetUp() override {
    world_unit_test::SetUp();
    clear_rows(world_main, 0, 330);
    clear_rows(world_secret, 0, 330);
    blueprint_item_type = 0;
    building_count = 0;
    keepsakes = false;
    unit_filters.clear();
    deleted.clear();
    fallen.clear();
    // No item has this id, so the first request for layers in a test decodes them instead of
    // reusing what the previous test left.
    current_blueprint_id = invalid_id;
    object_active_list = object_inactive_list = nullptr;
  }
  void TearDown() override {
    // The global lists and the definition table are let go before the base class tears down, so
    // that no global still points at units or rows set up by this test.
    object_active_list = object_inactive_list = nullptr;
    object_definitions = nullptr;
    num_object_definitions = 0;
    world_unit_test::TearDown();
  }
  // An object table whose every row stands on the ground when it is a floor object.
  static void object_definitions_fixture() {
    for (object_definition_data &row : objects) {
      // The table is static and shared by the tests, so each row goes back to its defaults before
      // the one field is set; nothing changed by an earlier test survives.
      row = object_definition_data{};
      row.place_ground = 1;
    }
    object_definitions = objects;
    num_object_definitions = num_test_objects;
  }
  static constexpr int32_t num_test_objects = 200;
  static object_definition_data objects[num_test_objects];
  // The expected grid of one layer: spans of (row, first column, last column, code).
  struct span {
    // Both columns are inclusive: {14, 10, 14, R} covers the five cells 10 to 14 of row 14.
    int32_t row, from, to, code;
  };
  static std::vector<int32_t> grid(std::initializer_list<span> spans) {
    // Cells that no span names stay -1, the code of a cell for which the layout says nothing.
    // Where spans overlap, the later one wins.
    std::vector<int32_t> g(blueprint_cells, -1);
    for (const span &s : spans)
      for (int32_t i = s.from; i <= s.to; i++) g[s.row * blueprint_size + i] = s.code;
    return g;
  }
  static std::vector<int32_t> layer(const int32_t *cells) {
    return std::vector<int32_t>(cells, cells + blueprint_cells);
  }
  // A new object of a class at a position of a world (not placed).
  static unit *object_at(int32_t object_class, uint32_t world, float x, float y, float width = 0.8f,
                         float height = 0.8f) {
    unit *o = unit_new(unit_type_object, object_class, world);
    o->position = vector2d{x, y};
    o->width = width;
    o->height = height;
    return o;
  }
  static void link_on_tile(unit *u, uint32_t world, int32_t x, int32_t y) {
    // The unit goes to the head of the tile's list, and its own position is not looked at. The
    // caller has to name the tile that the position lies in, as (95, 298) for a door at (95.5,
    // 298.9).
    u->dungeon_next = tile(world, x, y).unit_list;
    tile(world, x, y).unit_list = u;
  }
};

object_definition_data blueprint_test::objects[num_test_objects];

// ---- layouts ------------------------------------------------------------------------------------

TEST_F(blueprint_test, the_cottage_decodes_as_drawn) {
  blueprint_fill_arrays(0);
  // The foreground interior is "e" and not -1. Both leave the world's tile alone, but an "e" cell
  // belongs to the building and gets its marks, which a later test checks at cell (12, 21).
  EXPECT_EQ(layer(blueprint_layers.foreground), grid({{14, 10, 14, R},
                                                      {15, 8, 16, R},
                                                      {16, 7, 17, R},
                                                      {17, 6, 8, R},
                                                      {17, 9, 15, e},
                                                      {17, 16, 18, R},
                                                      {18, 7, 7, W},
                                                      {18, 8, 16, e},
                                                      {18, 17, 17, W},
                                                      {19, 7, 7, W},
                                                      {19, 8, 16, e},
                                                      {19, 17, 17, W},
                                                      {20, 7, 17, e},
                                                      {21, 7, 17, e},
                                                      {22, 7, 17, e},
                                                      {23, 7, 17, e},
                                                      {24, 7, 17, H}}));
  EXPECT_EQ(layer(blueprint_layers.background),
            grid({{14, 10, 14, R}, {15, 8, 16, R},  {16, 7, 17, R},  {17, 6, 8, R},   {17, 9, 15, E},
                  {17, 16, 18, R}, {18, 7, 7, W},   {18, 8, 16, H},  {18, 17, 17, W}, {19, 7, 7, W},
                  {19, 8, 16, E},  {19, 17, 17, W}, {20, 7, 7, W},   {20, 8, 16, E},  {20, 17, 17, W},
                  {21, 7, 7, W},   {21, 8, 16, E},  {21, 17, 17, W}, {22, 7, 7, W},   {22, 8, 16, E},
                  {22, 17, 17, W}, {23, 7, 7, W},   {23, 8, 16, E},  {23, 17, 17, W}, {24, 7, 17, H}}));
  EXPECT_EQ(layer(blueprint_layers.farback), grid({{16, 10, 14, R},
                                                   {17, 9, 15, R},
                                                   {18, 7, 17, W},
                                                   {19, 7, 17, W},
                                                   {20, 7, 10, W},
                                                   {20, 11, 13, w},
                                                   {20, 14, 17, W},
                                                   {21, 7, 10, W},
                                                   {21, 11, 13, w},
                                                   {21, 14, 17, W},
                                                   {22, 7, 17, W},
                                                   {23, 7, 17, W}}));
  // Later tests take their positions from this layer: the doors in columns 7 and 17 and the
  // character in column 13, all in row 23, one row above the floor. With the anchor at (100, 299)
  // these are tiles (95, 298), (105, 298) and (101, 298).
  EXPECT_EQ(layer(blueprint_layers.spawns), grid({{18, 8, 16, plus},
                                                  {21, 9, 9, T},
                                                  {21, 15, 15, T},
                                                  {23, 7, 7, door_r},
                                                  {23, 11, 11, O},
                                                  {23, 13, 13, at},
                                                  {23, 17, 17, door_l}}));
}

TEST_F(blueprint_test, every_layout_row_lies_where_the_table_says_and_holds_its_character_once) {
  for (int32_t type = 0; type < num_blueprint_types; type++) {
    SCOPED_TRACE(type);
    // The layouts are one block of text. A row is 25 characters and a closing zero, so 26 bytes;
    // 25 rows make 650 bytes a type, and 16 types make 10400 bytes a layer. A zero at offset 25 of
    // each row shows that no row is too long or too short and shifts the ones after it.
    for (int32_t s = 0; s < num_blueprint_stored_layers; s++)
      for (int32_t r = 0; r < blueprint_size; r++)
        EXPECT_EQ(blueprint_layouts[10400 * s + 650 * type + 26 * r + 25], 0);
    blueprint_fill_arrays(type);
    // The same character decodes differently by type: "@" is 165 in the cottage and 194 in type 7.
    // The code therefore has to be asked for with the type whose spawns are searched.
    const int32_t code = blueprint_character_code(type, '@');
    int32_t found = 0;
    for (int32_t c : layer(blueprint_layers.spawns)) found += c == code;
    EXPECT_EQ(found, 1);
    ivector2d cell{-1, -1};
    if (type == 7 || type == 14) {
      // Generated buildings have no blueprint item; their character is not searched for.
      EXPECT_EQ(blueprint_type_get_item_class(type), -1);
      // The refused search logs an assert and leaves the output as it was, so the -1 set above is
      // still there. A caller that does not preset the cell could not tell this from a found one.
      logged_asserts([&] { blueprint_get_npc_offset(blueprint_layers.spawns, type, &cell); });
      EXPECT_EQ(cell.x, -1);
    } else {
      blueprint_get_npc_offset(blueprint_layers.spawns, type, &cell);
      EXPECT_EQ(cell.y, 23);
    }
  }
  EXPECT_EQ(blueprint_type_get_item_class(0), 277);
  EXPECT_EQ(blueprint_type_get_item_class(15), 733);
  EXPECT_EQ(blueprint_character_code(7, '@'), 194);
}

TEST_F(blueprint_test, characters_decode_by_one_table) {
  struct char_case {
    char c;
    int32_t code;
  } cases[] = {{'.', -1}, {' ', -1}, {'Z', -1}, {'s', 9}, {'c', 9}, {'g', 11}, {'w', 11}, {'-', 155}, {'E', 0}};
  // A code of 0 differs from -1: "E" puts an empty tile there, while ".", a space and the unknown
  // "Z" say nothing about the cell. Different characters may share a code, as "s" and "c" both
  // give 9.
  for (const char_case &c : cases) EXPECT_EQ(blueprint_character_code(3, c.c), c.code) << c.c;
  blueprint_fill_arrays(0);
  blueprint_tile_place(0, 0, 77, 4);  // no fifth layer: nothing stored
  // Columns run from 0 to 24, so 25 is the first one outside. In a flat array of 25 cells a row it
  // would otherwise fall on the first cell of row 1.
  std::string log = logged_asserts([] { blueprint_tile_place(25, 0, 77, 0); });
  EXPECT_NE(log.find("bpx < blueprint_tiles_wide"), std::string::npos);
  EXPECT_EQ(blueprint_layers.foreground[0], -1);
}

// ---- writing and checking -----------------------------------------------------------------------

TEST_F(blueprint_test, a_building_marks_its_cells_and_keeps_the_world_where_the_layout_says_so) {
  blueprint_fill_arrays(0);
  fill(world_main, 0, 300, 512, 310, test_tile_dirt);                       // ground under the building
  dungeon_init_location(world_main, 100, 296, 40, 0, 0, false);             // inside the interior ("e")
  dungeon_init_location(world_main, 88, 299, test_tile_dirt, 0, 0, false);  // under a "." cell
  blueprint_place(world_main, 100, 299, blueprint_layers.foreground, blueprint_layers.background,
                  blueprint_layers.farback, false, true, 0);
  // Type 0 is stored as 1 in the building bits. A field of 0 can then still mean that the tile
  // belongs to no building.
  const uint32_t mark = dbits_vendor | 1u << dbits_building_shift;
  EXPECT_EQ(tile(world_main, 100, 299).tile[0], H);  // floor at the anchor
  EXPECT_EQ(tile(world_main, 100, 299).flags & mark, mark);
  EXPECT_EQ(tile(world_main, 95, 293).tile[0], W);    // left wall, cell (7, 18)
  EXPECT_EQ(tile(world_main, 100, 296).tile[0], 40);  // "e" keeps the world's tile
  EXPECT_EQ(tile(world_main, 100, 296).flags & mark, mark);
  EXPECT_EQ(tile(world_main, 100, 295).tile[2], w);        // the window behind
  EXPECT_EQ(tile(world_main, 100, 280).flags & mark, 0u);  // row 6 of the layout: not the building's
  EXPECT_EQ(tile(world_main, 88, 299).tile[0], test_tile_dirt);
}

TEST_F(blueprint_test, a_preview_highlights_its_cells_and_the_refused_ones) {
  blueprint_fill_arrays(0);
  // The highlight reads the verdicts left in cell_ok by the checks. No check runs in this test, so
  // all cells are set to good by hand and one is then refused: cell (12, 24), which lands on the
  // anchor (200, 299).
  std::fill(blueprint_preview[0].cell_ok, blueprint_preview[0].cell_ok + blueprint_cells, 1);
  blueprint_preview[0].cell_ok[24 * blueprint_size + 12] = 0;
  blueprint_place(world_main, 200, 299, blueprint_layers.foreground, blueprint_layers.background,
                  blueprint_layers.farback, true, false, -1);
  EXPECT_EQ(tile(world_main, 200, 299).flags & (dbits_select_fore | dbits_select_refused),
            dbits_select_fore | dbits_select_refused);
  EXPECT_EQ(tile(world_main, 201, 299).flags & dbits_select_refused, 0u);
  EXPECT_EQ(tile(world_main, 201, 299).flags & dbits_vendor, 0u);
  // Written back without highlight, the marks go.
  blueprint_place(world_main, 200, 299, blueprint_layers.foreground, blueprint_layers.background,
                  blueprint_layers.farback, false, false, -1);
  EXPECT_EQ(tile(world_main, 200, 299).flags & dbits_selection, 0u);
}

TEST_F(blueprint_test, the_area_check_refuses_the_cells_the_rules_name) {
  blueprint_fill_arrays(0);
  fill(world_main, 0, 300, 512, 301, test_tile_dirt);
  const int32_t *fg = blueprint_layers.foreground;
  // This points at the live verdicts, not at a copy, so what it shows belongs to the latest check.
  const uint8_t *ok = blueprint_preview[0].cell_ok;
  struct area_case {
    const char *name;
    uint32_t world;
    int32_t y;
    bool expected;
  } cases[] = {
      {"on open ground", world_main, 299, true},
      {"roof in row 1", world_main, 11, false},  // cell row 14 lands in row 1
      {"roof in row 2", world_main, 12, true},
      {"floor in row 320", world_main, 320, false},
      {"another world", world_secret, 299, false},
  };
  for (const area_case &c : cases) {
    SCOPED_TRACE(c.name);
    // The roof is cell row 14, ten rows above the anchor: y = 12 puts it in row 2, the highest one
    // accepted, and y = 11 in row 1. The empty layout rows above it would land as high as row -12
    // and do not refuse.
    EXPECT_EQ(blueprint_area_empty(c.world, 0, 100, c.y, fg), c.expected);
  }
  // Only foreground cells are tested: a filled tile under a "." cell does not refuse.
  dungeon_init_location(world_main, 88, 299, 40, 0, 0, false);
  EXPECT_TRUE(blueprint_area_empty(world_main, 0, 100, 299, fg));
  dungeon_init_location(world_main, 100, 296, 40, 0, 0, false);
  EXPECT_FALSE(blueprint_area_empty(world_main, 0, 100, 299, fg));
  // Tile (100, 296) is cell (12, 21). Only the blocked cell is marked, and its left neighbour
  // stays good, so the preview can show the exact spot.
  EXPECT_EQ(ok[21 * blueprint_size + 12], 0);
  EXPECT_EQ(ok[21 * blueprint_size + 11], 1);
  // The one building allowed is already owned.
  building_count = 2;
  // The ground at x = 200 is free, so only the count can refuse here. This refusal concerns the
  // whole building: even cell 0, which the layout leaves empty, is marked.
  EXPECT_FALSE(blueprint_area_empty(world_main, 0, 200, 299, fg));
  EXPECT_EQ(ok[0], 0);
}

TEST_F(blueprint_test, a_bottom_cell_over_a_gap_is_not_on_the_ground) {
  blueprint_fill_arrays(0);
  fill(world_main, 0, 300, 512, 301, test_tile_dirt);
  std::fill(blueprint_preview[0].cell_ok, blueprint_preview[0].cell_ok + blueprint_cells, 1);
  // The cottage floor covers cell columns 7 to 17, which are tiles 95 to 105, and needs ground in
  // row 300 below it. The gap made next at x = 104 is under column 104 - 100 + 12 = 16, the cell
  // that is expected to be refused.
  EXPECT_TRUE(blueprint_on_ground(world_main, 100, 299, blueprint_layers.foreground));
  dungeon_init_location(world_main, 104, 300, 0, 0, 0, false);
  EXPECT_FALSE(blueprint_on_ground(world_main, 100, 299, blueprint_layers.foreground));
  EXPECT_EQ(blueprint_preview[0].cell_ok[24 * blueprint_size + 16], 0);
}

// ---- removal ------------------------------------------------------------------------------------

TEST_F(blueprint_test, removal_lists_stop_at_their_bounds) {
  // 1100 characters of the cottage on one tile: 1024 are listed, the rest stay where they are.
  std::vector<unit *> npcs;
  for (int32_t n = 0; n < 1100; n++) {
    unit *u = unit_new(unit_type_npc, 2, world_main);
    ASSERT_NE(u, nullptr);
    link_on_tile(u, world_main, 50, 250);
  }
  // The removal lists are global and are only appended to by the call below, so their counts start
  // from zero here; otherwise the bounds would be reached early.
  blueprint_removal.num_remove_ids = 0;
  blueprint_removal.num_save_units = 0;
  std::string log =
      logged_asserts([] { dungeon_despawn_blueprint_location(world_main, 50, 250, at, 1u << 8, 13, 23, true); });
  EXPECT_EQ(blueprint_removal.num_remove_ids, max_blueprint_remove_ids);
  EXPECT_NE(log.find("num_blueprint_remove_ids < max_blueprint_remove_ids"), std::string::npos);
  // 70 keepsakes on a building cell: 64 are kept with the blueprint, the other 6 fall.
  keepsakes = true;
  for (int32_t n = 0; n < 70; n++) link_on_tile(object_at(108, world_main, 60.5f, 250.9f), world_main, 60, 250);
  log = logged_asserts([] { dungeon_despawn_blueprint_location(world_main, 60, 250, 204, 1u << 8, 3, 23, true); });
  EXPECT_EQ(blueprint_removal.num_save_units, max_blueprint_save_units);
  // 70 objects less the 64 places leaves 6. Objects beyond the bound are neither lost nor deleted
  // but handed to the fall.
  EXPECT_EQ(fallen.size(), 6u);
  EXPECT_NE(log.find("num_blueprint_save_units < max_blueprint_save_units"), std::string::npos);
}

TEST_F(blueprint_test, a_removed_building_leaves_its_cells_empty_and_its_neighbour_standing) {
  blueprint_fill_arrays(0);
  fill(world_main, 0, 300, 512, 301, test_tile_dirt);
  const int32_t *fg = blueprint_layers.foreground, *bg = blueprint_layers.background, *fb = blueprint_layers.farback;
  blueprint_place(world_main, 100, 299, fg, bg, fb, false, true, 0);
  // A layout is 25 cells wide, so the first building's cells cover columns 88 to 112 and this
  // one's 113 to 137. The two grids touch but do not overlap.
  blueprint_place(world_main, 125, 299, fg, bg, fb, false, true, 1);  // a neighbour of another type
  unit *npc = unit_new(unit_type_npc, 2, world_main);
  link_on_tile(npc, world_main, 101, 298);  // the character's cell (13, 23)
  unit *door = object_at(78, world_main, 95.5f, 298.9f);
  link_on_tile(door, world_main, 95, 298);
  unit *crate = object_at(50, world_main, 99.5f, 298.9f);
  link_on_tile(crate, world_main, 99, 298);
  // Removal starts from the character's tile. As it stands on cell (13, 23), the anchor follows as
  // (101 - 13 + 12, 298 - 23 + 24) = (100, 299).
  do_blueprint_remove(world_main, 101, 298, 9000, 0);
  // The order counts as well: door and character share a row, and the door in column 7 comes
  // before the character in column 13. The crate is no door, and with keepsakes off it is let fall
  // instead of kept.
  EXPECT_EQ(deleted, (std::vector<uint32_t>{door->id, npc->id}));
  EXPECT_EQ(fallen, std::vector<uint32_t>{crate->id});
  EXPECT_EQ(tile(world_main, 100, 299).tile[0], 0);
  EXPECT_EQ(tile(world_main, 95, 293).tile[0], 0);
  EXPECT_EQ(tile(world_main, 95, 293).flags & (dbits_vendor | dbits_building), 0u);
  EXPECT_EQ(tile(world_main, 120, 299).tile[0], H);  // the neighbour's floor
}

TEST_F(blueprint_test, buildings_of_older_saves_get_their_building_numbers) {
  blueprint_fill_arrays(0);
  fill(world_main, 0, 300, 512, 301, test_tile_dirt);
  blueprint_place(world_main, 100, 299, blueprint_layers.foreground, blueprint_layers.background,
                  blueprint_layers.farback, false, true, 0);
  // The cleared block contains the building's whole grid, columns 88 to 112 and rows 275 to 299,
  // so any building bits found afterwards were put back by the check.
  for (int32_t y = 270; y < 300; y++)
    for (int32_t x = 80; x < 120; x++) tile(world_main, x, y).flags &= ~dbits_building;  // as an old save left it
  // The layers still hold the cottage from the placing above. Without a known item id they are
  // decoded again through the temporary item, which is the path under test.
  current_blueprint_id = invalid_id;
  unit *npc = unit_new(unit_type_npc, 2, world_main);
  // The building is found from its character: this position lies in tile (101, 298), cell (13,
  // 23), which leads back to the anchor (100, 299).
  npc->position = vector2d{101.5f, 298.9999f};
  npc_list = npc;
  dungeon_check_blueprint_flags();
  npc_list = nullptr;
  EXPECT_EQ(tile(world_main, 95, 293).flags & dbits_building, 1u << dbits_building_shift);
  EXPECT_EQ(tile(world_main, 100, 299).flags & dbits_building, 1u << dbits_building_shift);
  EXPECT_EQ(tile(world_main, 88, 299).flags & dbits_building, 0u);  // a "." cell
  EXPECT_EQ(deleted.size(), 1u);                                    // the temporary blueprint item
}

// ---- object placing -----------------------------------------------------------------------------

TEST_F(blueprint_test, platform_and_tall_object_flags) {
  // Columns wrap at 512, so 515 is column 3. The flag of the last argument picks the second kind
  // of platform, and one removal clears both kinds from the tile.
  dungeon_place_platform(world_main, 515, 100, false);
  EXPECT_EQ(tile(world_main, 3, 100).flags & dbits_platforms, dbits_platform);
  dungeon_place_platform(world_main, 3, 100, true);
  dungeon_remove_platform(world_main, 3, 100);
  EXPECT_EQ(tile(world_main, 3, 100).flags & dbits_platforms, 0u);
  dungeon_set_tall_obj_flag(world_main, 4, 88, true);
  EXPECT_EQ(tile(world_main, 4, 88).flags & dbits_tall_obj, dbits_tall_obj);
  dungeon_set_tall_obj_flag(world_main, 4, 88, false);
  EXPECT_EQ(tile(world_main, 4, 88).flags, 0u);
  std::string log = logged_asserts([] {
    // Rows do not wrap as columns do. Row -1 and row 1952 lie outside the world and are reported.
    dungeon_place_platform(world_main, 3, -1, false);
    dungeon_set_tall_obj_flag(world_main, 3, 1952, true);
  });
  EXPECT_NE(log.find("dy >= 0"), std::string::npos);
  EXPECT_NE(log.find("y < irlg_height"), std::string::npos);
}

TEST_F(blueprint_test, a_preview_not_on_its_tile_list_is_reported_and_the_list_kept) {
  unit *a = object_at(20, world_main, 10.5f, 100.9f), *b = object_at(20, world_main, 10.5f, 100.9f);
  const ivector2d at_tile{10, 100};
  dungeon_add_placing_object(world_main, &at_tile, a);
  EXPECT_EQ(tile(world_main, 10, 100).unit_list, a);
  EXPECT_FLOAT_EQ(a->position.x, 10.5f);
  // The feet are set just short of the next row. At exactly 101.0 the position would belong to row
  // 101, one below the tile that lists the object.
  EXPECT_EQ(a->position.y, 101.0f - 0.0001f);
  // b has the same class and position as a but was never linked. The search therefore goes by the
  // unit itself, runs to the end of the list, and must leave a in place.
  std::string log = logged_asserts([&] { dungeon_remove_placing_object(&at_tile, b); });
  EXPECT_NE(log.find("list->dungeon_next != NULL"), std::string::npos);
  EXPECT_EQ(tile(world_main, 10, 100).unit_list, a);
  dungeon_remove_placing_object(&at_tile, a);
  EXPECT_EQ(tile(world_main, 10, 100).unit_list, nullptr);
}

TEST_F(blueprint_test, where_objects_may_stand) {
  object_definitions_fixture();
  fill(world_main, 0, 101, 512, 102, test_tile_dirt);          // ground under row 100
  dungeon_init_location(world_main, 30, 101, 0, 0, 0, false);  // a gap
  tile(world_main, 40, 100).flags |= dbits_platform_2;         // a class-35 platform standing on row 100
  dungeon_init_location(world_main, 40, 101, 0, 0, 0, false);
  struct stand_case {
    const char *name;
    int32_t object_class;
    float x, width;
    bool expected;
  } cases[] = {
      {"floor object on ground", 20, 10.5f, 0.8f, true},
      {"floor object half over a gap", 20, 30.0f, 0.8f, false},
      {"floor object over a gap without a platform", 20, 40.5f, 0.8f, false},
      {"door 0.9 wide beside a wall", 80, 60.5f, 3.0f, true},
  };
  dungeon_init_location(world_main, 62, 100, 40, 0, 0, false);  // a wall 1.5 tiles right of the door's centre
  // The half-over case spans 29.6 to 30.4 and so needs ground under both tiles 29 and 30, of which
  // 30 is the gap. The door is 3.0 wide, which would reach from 59.0 to the wall's edge at 62.0;
  // tested as 0.9 wide it spans only 60.05 to 60.95.
  for (const stand_case &c : cases) {
    SCOPED_TRACE(c.name);
    unit *o = object_at(c.object_class, world_main, c.x, 100.9999f, c.width, 1.0f);
    EXPECT_EQ(dungeon_placing_object_ok(o), c.expected);
  }
  // On the platform kind of a placed class-35 object, one row down: a floor object stands, a
  // sapling does not.
  tile(world_main, 40, 101).flags |= dbits_platform_2;
  // What holds an object is looked for in the row below its feet. The platform in row 100 did not
  // help the object in that row, while this one in row 101 does.
  EXPECT_TRUE(dungeon_placing_object_ok(object_at(20, world_main, 40.5f, 100.9999f)));
  EXPECT_FALSE(dungeon_placing_object_ok(object_at(object_class_sapling, world_main, 40.5f, 100.9999f)));
}

TEST_F(blueprint_test, a_second_homestone_or_one_outside_the_main_world_is_refused) {
  object_definitions_fixture();
  fill(world_main, 0, 101, 512, 102, test_tile_dirt);
  fill(world_secret, 0, 101, 512, 102, test_tile_dirt);
  fill(world_main, 0, 95, 512, 101, 0, 5);  // the homestone hangs in front of a background wall
  fill(world_secret, 0, 95, 512, 101, 0, 5);
  unit *first = object_at(object_class_homestone, world_main, 10.5f, 100.9999f);
  // The list is set by hand because object_at links nothing. It is what the check searches for a
  // homestone that already exists.
  object_active_list = first;
  EXPECT_TRUE(dungeon_placing_object_ok(first));  // the preview itself does not count
  EXPECT_FALSE(dungeon_placing_object_ok(object_at(object_class_homestone, world_main, 20.5f, 100.9999f)));
  // With the list empty there is no other homestone to find, so only the world can be the reason
  // for this refusal.
  object_active_list = nullptr;
  EXPECT_FALSE(dungeon_placing_object_ok(object_at(object_class_homestone, world_secret, 20.5f, 100.9999f)));
}

TEST_F(blueprint_test, the_unit_test_of_a_preview_looks_for_no_players) {
  object_definitions_fixture();
  fill(world_main, 0, 101, 512, 102, test_tile_dirt);
  fill(world_main, 0, 90, 512, 101, 0, 5);                                 // a background wall behind the wall objects
  dungeon_placing_object_ok(object_at(20, world_main, 10.5f, 100.9999f));  // floor object
  dungeon_placing_object_ok(object_at(4, world_main, 12.5f, 100.9999f));   // wall object
  // Each preview makes one query, so the filters stand in the order of the calls: first the floor
  // object of class 20, then the wall object of class 4.
  ASSERT_EQ(unit_filters.size(), 2u);
  EXPECT_EQ(unit_filters[0], 0x05u);
  EXPECT_EQ(unit_filters[1], 0x40u);
  for (uint32_t filter : unit_filters) EXPECT_EQ(filter & 0x02u, 0u);  // 0x02 selects players
}

TEST_F(blueprint_test, a_torch_takes_the_type_its_walls_ask_for_and_needs_a_wall_that_holds_it) {
  object_definitions_fixture();
  unit *player = make_unit(unit_type_player, world_main, 40.5f, 100.9f);
  held_object_class = object_class_torch;
  cursor_tile = ivector2d{50, 100};
  placed.clear();
  struct torch_case {
    const char *name;
    bool left, right, left_has_tile;
    int32_t expected_class;
    bool ok;
  } cases[] = {
      {"between two walls", true, true, true, object_class_torch, false},  // no background, not on ground
      {"wall on the left", true, false, true, object_class_wall_torch_left, true},
      {"a door's collision on the left", true, false, false, object_class_wall_torch_left, false},
      {"wall on the right", false, true, true, object_class_wall_torch_right, true},
  };
  for (const torch_case &c : cases) {
    SCOPED_TRACE(c.name);
    clear_rows(world_main, 99, 102);
    // The third case sets the collision flag without a tile, as a closed door does. The torch
    // still turns to that side, because the class follows the collision, but it is refused,
    // because holding it takes a real tile.
    if (c.left) dungeon_init_location(world_main, 49, 100, c.left_has_tile ? 40 : 0, 0, 0, false);
    if (c.left) tile(world_main, 49, 100).flags |= dbits_collide;
    if (c.right) dungeon_init_location(world_main, 51, 100, 40, 0, 0, false);
    dungeon_object_select_place(player->id, 7, false);  // the rows were wiped with the preview
    ASSERT_NE(place_object_id[0], invalid_id);
    const unit *preview = unit_from_id(place_object_id[0]);
    // With walls on both sides no side is chosen and the plain torch class stays. It then needs a
    // background or ground, and the cleared rows offer neither.
    EXPECT_EQ(preview->unit_class, c.expected_class);
    EXPECT_EQ(place_selection.ok[0], c.ok);
    EXPECT_EQ(tile(world_main, 50, 100).unit_list, preview);
    EXPECT_NE(preview->client_flags[0] & client_flag_selected, 0u);
  }
  // The click places the last one for good and ends the preview.
  unit *preview = unit_from_id(place_object_id[0]);
  dungeon_object_place_selected(player->id);
  EXPECT_EQ(placed, std::vector<uint32_t>{preview->id});
  // The preview is unlinked before the object is placed. The wrapped placing only records the id
  // and links nothing, so the list has to be empty here.
  EXPECT_EQ(tile(world_main, 50, 100).unit_list, nullptr);
  EXPECT_EQ(place_object_id[0], invalid_id);
  EXPECT_FALSE(place_selection.ok[0]);
  EXPECT_EQ(preview->client_flags[0] & client_flag_selected, 0u);
}

TEST_F(blueprint_test, a_floor_torch_becomes_a_standing_torch_when_placed) {
  object_definitions_fixture();
  unit *player = make_unit(unit_type_player, world_main, 40.5f, 100.9f);
  held_object_class = object_class_torch;
  cursor_tile = ivector2d{50, 100};
  fill(world_main, 0, 101, 512, 102, test_tile_dirt);
  dungeon_object_select_place(player->id, 7, false);
  EXPECT_TRUE(place_selection.ok[0]);
  EXPECT_TRUE(object_floor_placing[0]);
  // The id is kept now because placing resets place_object_id to invalid_id, after which the unit
  // could no longer be found through it.
  const uint32_t id = place_object_id[0];
  dungeon_object_place_selected(player->id);
  EXPECT_EQ(unit_from_id(id)->unit_class, standing_torch_class);
}

TEST_F(blueprint_test, a_blueprint_preview_is_undone_when_it_moves_and_built_on_the_click) {
  fill(world_main, 0, 300, 512, 301, test_tile_dirt);
  unit *player = make_unit(unit_type_player, world_main, 40.5f, 299.9f);
  unit *item = unit_new(unit_type_item, 277, world_main);
  client[0].player_id = player->id;
  client[0].client_id = 0;
  game_globals.client = &client[0];
  cursor_tile = ivector2d{100, 299};
  dungeon_blueprint_select_place(player->id, item->id);
  EXPECT_TRUE(place_selection.ok[0]);
  // The preview overwrites real tiles, so what was there is saved first. The vendor and building
  // marks stay off until the click, which keeps a mere preview from counting as a building.
  EXPECT_EQ(tile(world_main, 95, 293).tile[0], W);  // the preview is drawn into the world
  EXPECT_EQ(tile(world_main, 95, 293).flags & dbits_select_fore, dbits_select_fore);
  EXPECT_EQ(tile(world_main, 95, 293).flags & dbits_vendor, 0u);
  cursor_tile = ivector2d{200, 299};
  // Moving the cursor has to restore the old spot before the new one is drawn. In the other order,
  // overlapping previews would save each other's walls as if they were the world.
  dungeon_blueprint_select_place(player->id, item->id);
  EXPECT_EQ(tile(world_main, 95, 293).tile[0], 0);  // the old spot is as it was
  EXPECT_EQ(tile(world_main, 95, 293).flags & dbits_selection, 0u);
  dungeon_blueprint_place_selected(item->id);
  EXPECT_EQ(tile(world_main, 195, 293).tile[0], W);
  EXPECT_EQ(tile(world_main, 195, 293).flags & (dbits_vendor | dbits_building), dbits_vendor | 1u << 8);
  EXPECT_EQ(current_blueprint_id, invalid_id);
  // The saved tiles are dropped once the building stands. If they were kept, the next undo would
  // write the old ground over it.
  EXPECT_EQ(blueprint_preview[0].saved_foreground[0], -1);
  EXPECT_FALSE(place_selection.ok[0]);
  game_globals.client = nullptr;
  client[0].player_id = invalid_id;
}

TEST_F(blueprint_test, the_barn_visitor_comes_with_its_blueprint_once_the_accounts_barn_state_is_2) {
  fill(world_main, 0, 300, 512, 301, test_tile_dirt);
  unit *player = make_unit(unit_type_player, world_main, 40.5f, 299.9f);
  client[0].player_id = player->id;
  client[0].client_id = 0;
  game_globals.client = &client[0];
  std::vector<int32_t> spawns(blueprint_cells, -1);
  // The layout holds a single spawn, on the anchor cell, so whatever appears comes from this one
  // code and lands on tile (100, 299).
  spawns[blueprint_anchor_row * blueprint_size + blueprint_anchor_column] = blueprint_code_msogre;
  // The states run upwards and the visitors are never cleared between rounds. The count of 1 at
  // state 2 is therefore that round's own, since the two rounds before it left none.
  for (int32_t state : {0, 1, 2}) {
    account_set_barn_state(state);
    EXPECT_EQ(msogre_state(), state);
    dungeon_spawn_blueprint(world_main, 100, 299, invalid_id, spawns.data());
    int32_t visitors = 0;
    for (unit *u = npc_list; u; u = u->type_next) visitors += u->unit_class == 18 ? 1 : 0;
    EXPECT_EQ(visitors, state == 2 ? 1 : 0) << state;
  }
  // The characters, the account's barn state and the client outlive the test, so they are put back
  // here by hand for the tests that follow.
  npcs_free();
  account_set_barn_state(0);
  game_globals.client = nullptr;
  client[0].player_id = invalid_id;
}

}  // namespace
