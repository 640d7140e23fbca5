// World-creation tests: the fake generator and the wrapped calls (linked with --wrap).
#include "create_fixture.h"

#include "core/ec_memory.h"
#include "environment/g_objects.h"
#include "items/item_defs.h"
#include "units/g_game_globals.h"

// Hands world creation a small hand-made result in place of the real generator and records what
// creation asks of other subsystems. SetUp makes the fixture's own generator the active one and
// empties the records; a wrapped generator entry then calls publish, which fills rlg_data from the
// grids and rooms the test prepared. Monster creation and deletions are only written down, while
// objects become real units that tests can inspect. TearDown detaches the generator again.
fake_generator *active_generator;
std::vector<created_monster> created_monsters;
std::vector<unit *> created_objects;
std::vector<unit *> deleted_units;
std::vector<unit *> reset_items;
std::vector<std::pair<uint32_t, int32_t>> story_pages;

fake_generator::fake_generator() {
  for (auto &world_grids : grids)
    for (auto &grid : world_grids) grid.assign((size_t)irlg_width * irlg_height, 0);
}

void fake_generator::fill(uint32_t world, int layer, int32_t y0, int32_t y1, int32_t tile) {
  for (int32_t y = y0; y < y1; y++)
    for (int32_t x = 0; x < irlg_width; x++) cell(world, layer, x, y) = tile;
}

void fake_generator::add_room(uint32_t world, int32_t zone, int32_t flags, ibox box, int32_t room_id,
                              int32_t blueprint) {
  // The index is taken before the push, so the default -2 turns into the room's own position,
  // while an explicit -1 is stored unchanged.
  const int32_t index = (int32_t)rooms.size();
  rooms.push_back(rlg_output_room{room_id == -2 ? index : room_id, zone, flags, blueprint, (int32_t)world});
  boxes.push_back(box);
}

void fake_generator::publish() {
  calls++;
  for (uint32_t w = 0; w < num_worlds; w++) {
    rlg_output_world &out = rlg_data.worlds[w];
    // The layers point into the vectors' own storage, so rlg_data borrows them and must not free
    // them or outlive this generator.
    out.fore = grids[w][0].data();
    out.back = grids[w][1].data();
    out.farback = grids[w][2].data();
    out.prop = grids[w][3].data();
    out.start_x = w == 0 ? start_x : 0;
    out.start_y = w == 0 ? start_y : 0;
  }
  rlg_data.corruption_column = corruption_column;
  rlg_data.num_rooms = (int32_t)rooms.size();
  for (size_t i = 0; i < rooms.size(); i++) rlg_data.rooms[i] = rooms[i];
  // Borrowed as well: adding rooms later can move the storage of boxes, so publish has to run
  // again afterwards.
  rlg_data.room_boxes = boxes.data();
  rlg_data.map_boss_class = -1;
}

void create_test::SetUp() {
  world_unit_test::SetUp();
  if (!world_rlg) {
    ASSERT_TRUE(rlg_init_memory());
  }
  active_generator = &gen;
  created_monsters.clear();
  created_objects.clear();
  deleted_units.clear();
  reset_items.clear();
  story_pages.clear();
  // Drops pointers into the grids of an earlier test's generator, which went away with its
  // fixture.
  rlg_data = rlg_output{};
  std::memset(dungeon_rooms, 0, sizeof(dungeon_rooms));
  game_globals.uses_shared_town = false;
  num_local_players = 1;
  placed_homestone_id = invalid_id;
  game_style = 0;
}

void create_test::TearDown() {
  // The pointer refers to a member of this fixture; with null, the wrapped generator entries do
  // nothing.
  active_generator = nullptr;
  world_unit_test::TearDown();
}

// ---- wrapped calls --------------------------------------------------------------------------------

// The wrappers stand in for the mangled names the linker redirects (--wrap).
extern "C" {

void __wrap__Z10rlg_createP10rlg_output(rlg_output *) {
  if (active_generator) active_generator->publish();
}

void __wrap__Z12rlg_recreateP9rlg_input(rlg_input *in) {
  if (!active_generator) return;
  // The request is copied before publishing, so a test can check afterwards what the redo asked
  // for.
  active_generator->last_request = *in;
  active_generator->publish();
}

void __wrap__Z16fill_rlg_resultsP10rlg_outputi(rlg_output *, int) {
  if (active_generator) active_generator->publish();
}

uint32_t __wrap__Z14monster_createijPK8vector2dii(int32_t monster_class, uint32_t world, const vector2d *position,
                                                  int32_t room, int32_t level) {
  created_monsters.push_back(created_monster{monster_class, world, *position, room, level});
  // The result is a running number starting at 1, not the id of a real unit.
  return (uint32_t)created_monsters.size();
}

unit *__wrap__Z10object_newij(int32_t object_class, uint32_t world) {
  unit *u = unit_new(unit_type_object, object_class, world);
  if (u) created_objects.push_back(u);
  return u;
}

void __wrap__Z21object_place_in_worldP4unit(unit *object) { dungeon_place_unit(object); }

// The spawn groups are the test's own (monster_spawn_groups set by the test).
void __wrap__Z24create_main_spawn_groupsi(int32_t) {}
void __wrap__Z28create_badlands_spawn_groupsi(int32_t) {}

void __wrap__Z27object_story_stand_set_pageji(uint32_t object_id, int32_t page) {
  story_pages.emplace_back(object_id, page);
}

// The unit is left alive, so tests can still compare its pointer after the call.
void __wrap__Z11unit_deleteP4unit(unit *u) { deleted_units.push_back(u); }

void __wrap__Z25item_attempt_reset_deleteP4unit(unit *u) { reset_items.push_back(u); }

}  // extern "C"
