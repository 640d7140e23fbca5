// Shared set-up of the world tests.
#include "world_fixture.h"

#include "support/game_image.h"

// One table serves every suite derived from world_test: SetUpTestSuite refills it, and each SetUp
// points the game's tile definitions at it.
tile_definition_data world_test::tiles[num_rlg_tiles];

void world_test::SetUpTestSuite() {
  for (int32_t i = 0; i < num_rlg_tiles; i++) {
    tile_definition_data &t = tiles[i];
    // Wipes whatever an earlier suite in the same process left in the row.
    t = tile_definition_data{};
    t.hp = i == 0 ? 0 : 10;
  }
  tiles[test_tile_hp1].hp = 1;
  tiles[test_tile_hp5].hp = 5;
  tiles[test_tile_dirt].is_dirt = 1;
  tiles[test_tile_dirt].dirt_color = 0xFF112233u;
  tiles[test_tile_dirt2].is_dirt = 1;
  tiles[test_tile_dirt2].dirt_color = 0xFF445566u;
  tiles[test_tile_overlay].dirt_overlay = 1;
  tiles[test_tile_creep].creep_kill = 1;
}

void world_test::SetUp() {
  restore_game_image();
  if (!world_list) {  // a program whose environment made them keeps them
    ASSERT_TRUE(world_allocate_memory());
  }
  // Assigned after the restore, so the restored image's values cannot replace this table.
  tile_definitions = tiles;
  num_tile_definitions = num_rlg_tiles;
}

void world_test::clear_rows(uint32_t world, int32_t y0, int32_t y1) {
  // One memset spans the rows because they lie contiguously; y1 is exclusive and must not be below
  // y0. Rows 48 to 54 clear six rows. List heads vanish, but the units' own links stay untouched.
  std::memset(&world_list[world].dungeon[y0][0], 0, sizeof(dungeon_location) * irlg_width * (size_t)(y1 - y0));
}

void world_test::fill(uint32_t world, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t fore, int32_t back) {
  // Masking wraps columns, so with 512 columns -1 becomes 511; rows are not wrapped and must be in
  // range.
  for (int32_t y = y0; y < y1; y++)
    for (int32_t x = x0; x < x1; x++) dungeon_init_location(world, x & (irlg_width - 1), y, fore, back, 0, false);
}

void world_unit_test::SetUp() {
  world_test::SetUp();
  if (!unit_hash_table) {
    ASSERT_TRUE(units_get_memory());
  }
  // Runs for every test, while the table's memory is obtained only once.
  ASSERT_TRUE(init_units());
}

unit *world_unit_test::make_unit(int32_t unit_type, uint32_t world, float x, float y) {
  unit *u = unit_new(unit_type, 0, world);
  // Sets only the position; no tile lists the unit until dungeon_place_unit. A failed unit_new is
  // returned as null.
  if (u) u->position = vector2d{x, y};
  return u;
}

std::vector<unit *> world_unit_test::listed(uint32_t world, int32_t x, int32_t y) {
  std::vector<unit *> out;
  for (unit *u = tile(world, x, y).unit_list; u; u = u->dungeon_next) out.push_back(u);
  return out;
}

int32_t world_unit_test::times_listed(const unit *u, uint32_t world, int32_t y0, int32_t y1) {
  int32_t n = 0;
  // Counts links, not tiles: a unit linked twice in one list adds two.
  for (int32_t y = y0; y < y1; y++)
    for (const dungeon_location &loc : world_list[world].dungeon[y])
      for (const unit *v = loc.unit_list; v; v = v->dungeon_next) n += v == u;
  return n;
}
