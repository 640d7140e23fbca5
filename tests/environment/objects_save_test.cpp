// World objects: the saved object part, loading refusals, id remapping, building chains, the
// surface-spot search and drawing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "../support/assert_log.h"
#include "core/ec_random.h"
#include "objects_fixture.h"
#include "units/g_client.h"

namespace {

// A unit as the unit loader leaves it before the object part: type, class, world, position,
// header flags and version.
unit *loaded_unit(int32_t object_class, vector2d p, uint32_t flags, int32_t version) {
  // Bypasses object_create, so the unit is on no object list until object_load links it.
  unit *u = unit_new(unit_type_object, object_class, 0);
  u->position = p;
  u->flags = flags;
  u->data_version = version;
  return u;
}

TEST_F(objects_test, AnObjectRoundTripsItsThreeHundredThirtyTwoBytesAndRemapsItsIds) {
  // A y of 99.9999 keeps the object's base inside row 99, just above the boundary with row 100.
  unit *stump = place(test_plain, 98.5f, 99.9999f);
  unit *o = place(test_plain, 100.5f, 99.9999f);
  ocd *d = object_ocd(o);
  d->sway_counter = 7;
  d->sway_amplitude = 0.3f;
  d->timber_base_id = stump->id;
  d->building_next_id = stump->id;
  d->object_param = 42;
  d->story_page = 3;
  // seen is set because the load must drop it, and planted because the load must keep it.
  d->object_flags |= seen | planted;
  uint8_t buffer[object_record_size + 8];
  // The literal 332 pins the saved size itself, so a change to the record layout fails here even
  // if object_record_size changes with it.
  ASSERT_EQ(object_save(buffer, o), 332);
  EXPECT_EQ(std::memcmp(buffer, o->custom_data, 332), 0);

  const int32_t before = num_objects;
  unit *copy = loaded_unit(test_plain, vector2d{120.5f, 99.9999f}, unit_flag_active_list, 3);
  ASSERT_TRUE(object_load(buffer, object_record_size, copy));
  EXPECT_EQ(num_objects, before + 1);
  ocd *c = object_ocd(copy);
  EXPECT_FALSE(c->object_flags & seen);
  EXPECT_TRUE(c->object_flags & object_flag_in_world);
  // The expected record is the saved bytes with only seen removed. object_flag_in_world needs no
  // adjustment because the placed original already carried it when it was saved.
  ocd expected;
  std::memcpy(&expected, buffer, sizeof expected);
  expected.object_flags &= ~seen;
  EXPECT_EQ(std::memcmp(&expected, c, sizeof expected), 0);

  // The table is indexed by the saved id. Both links name the stump, so this one entry must turn
  // both into 77.
  unit_id_remap[stump->id] = 77;
  object_do_id_remap(copy);
  EXPECT_EQ(c->timber_base_id, 77u);
  EXPECT_EQ(c->building_next_id, 77u);
  object_do_id_remap(copy);  // once only
  EXPECT_EQ(c->timber_base_id, 77u);
  // The remap table is global, so the entry is put back to keep it from reaching later tests.
  unit_id_remap[stump->id] = invalid_id;
}

// The world file already carries a closed door's collision on its tiles; the load takes that off
// before the door places its own, so taking the door down later leaves no solid tile behind.
TEST_F(objects_test, ALoadedDoorDoesNotDoubleItsCollision) {
  auto solid = [](int32_t x, int32_t y) { return (dungeon_tile(0, x, y)->flags & dbits_collide) != 0; };
  // Each pass reuses columns 200 and 300, so the checks at the end of a pass also confirm a clean
  // start for the next door class.
  for (int32_t door_class : {78, 80, 82}) {
    // At 8 pixels a row, 24 pixels with the base in row 99 cover rows 97, 98 and 99.
    rows[door_class].pixel_height = 24;  // three rows
    unit *door = place(door_class, 300.5f, 99.9999f);
    ASSERT_NE(door, nullptr);
    uint8_t buffer[object_record_size];
    ASSERT_EQ(object_save(buffer, door), 332);
    // Takes the original down before the load, so the final check on column 300 concerns the
    // removal alone.
    object_remove_from_world(door);
    // What the saved world left at the door's column: rows 97..99 solid.
    for (int32_t y = 97; y <= 99; y++) dungeon_tile(0, 200, y)->flags |= dbits_collide;
    unit *copy = loaded_unit(door_class, vector2d{200.5f, 99.9999f}, unit_flag_active_list, 3);
    ASSERT_TRUE(object_load(buffer, object_record_size, copy));
    for (int32_t y = 97; y <= 99; y++) EXPECT_TRUE(solid(200, y)) << door_class << " row " << y;
    // Row 96 lies just above the door and must stay open, which shows that the load places three
    // rows and no more.
    EXPECT_FALSE(solid(200, 96)) << door_class;
    object_remove_from_world(copy);
    for (int32_t y = 96; y <= 99; y++) EXPECT_FALSE(solid(200, y)) << door_class << " row " << y;
    for (int32_t y = 97; y <= 99; y++) EXPECT_FALSE(solid(300, y)) << door_class << " row " << y;
  }
}

// Each case damages either the saved bytes or the unit, then expects a false return, the matching
// assertion in the log and unchanged object counts.
TEST_F(objects_test, ALoadRefusesTruncatedOrImpossibleRecordsAndLeavesTheUnitUnlinked) {
  unit *o = place(test_plain, 100.5f, 99.9999f);
  uint8_t good[object_record_size];
  object_save(good, o);
  struct bad_case {
    // A fragment of the logged assertion text. It ties the refusal to the intended check, so
    // rewording that condition in the loader means changing the string here as well.
    const char *what, *assertion;
    std::function<void(uint8_t *, unit *)> spoil;
    int32_t size;
  };
  const bad_case cases[] = {
      {"truncated", "size >= object_record_size", [](uint8_t *, unit *) {}, object_record_size - 1},
      {"class beyond the table", "unit_class < num_object_definitions",
       [](uint8_t *, unit *u) { u->unit_class = num_object_types; }, object_record_size},
      {"animation row 12", "obj_anim_index < num_object_animations",
       [](uint8_t *b, unit *) { reinterpret_cast<ocd *>(b)->obj_anim_index = 12; }, object_record_size},
      {"animation row of another class", "object_type == object->unit_class",
       [](uint8_t *b, unit *) { reinterpret_cast<ocd *>(b)->obj_anim_index = 0; }, object_record_size},
      {"story page 14", "story_page <= 13", [](uint8_t *b, unit *) { reinterpret_cast<ocd *>(b)->story_page = 14; },
       object_record_size},
      {"class 117 growing into no class", "object_param < num_object_definitions",
       [](uint8_t *b, unit *u) {
         u->unit_class = 117;
         // For class 117 the loader checks object_param as a class index, and 5000 is far beyond
         // the 183 rows of the table.
         reinterpret_cast<ocd *>(b)->object_param = 5000;
       },
       object_record_size},
      {"version 9", "data_version <= (int32_t)object_data_version", [](uint8_t *, unit *u) { u->data_version = 9; },
       object_record_size},
      {"position outside the world", "std::isfinite(p.x)",
       [](uint8_t *, unit *u) {
         // NaN is not finite, so it trips the position check although y is an ordinary value.
         u->position = vector2d{NAN, 5.0f};
       },
       object_record_size},
  };
  for (const bad_case &c : cases) {
    uint8_t buffer[object_record_size];
    // Starts each case from the good record, so one case's damage does not carry into the next.
    std::memcpy(buffer, good, sizeof buffer);
    unit *u = loaded_unit(test_plain, vector2d{110.5f, 99.9999f}, unit_flag_active_list, 3);
    c.spoil(buffer, u);
    // Read after the unit is made, so any difference comes from the load itself.
    const int32_t objects = num_objects, active = num_active_objects;
    // Starts as true so that the expectation below passes only if object_load really returned
    // false.
    bool loaded = true;
    const std::string log = logged_asserts([&] { loaded = object_load(buffer, c.size, u); });
    EXPECT_FALSE(loaded) << c.what;
    EXPECT_NE(log.find(c.assertion), std::string::npos) << c.what << ": " << log;
    EXPECT_EQ(num_objects, objects) << c.what;
    EXPECT_EQ(num_active_objects, active) << c.what;
    EXPECT_EQ(u->type_next, nullptr) << c.what;
    // A refused load leaves the unit with the test, which has to free it.
    unit_free(u);
  }
}

TEST_F(objects_test, OldRecordsAreUpgradedAndAClassThatNoLongerRotsDropsItsCountdown) {
  unit *torch = loaded_unit(0, vector2d{100.5f, 99.9999f}, unit_flag_active_list, 1);
  ocd record{};
  // The record starts zeroed, and 0 is a real animation row, so "none" must be written out here
  // and for the two ids below.
  record.obj_anim_index = -1;
  record.building_next_id = record.timber_base_id = invalid_id;
  record.object_flags = object_flag_rot;
  record.object_timer = 5;
  ASSERT_TRUE(object_load(reinterpret_cast<uint8_t *>(&record), object_record_size, torch));
  // Class 0 keeps a rot_rate of 0 from SetUp, so the saved rot flag and its countdown of 5 are
  // both dropped.
  EXPECT_FALSE(object_ocd(torch)->object_flags & object_flag_rot);
  EXPECT_EQ(object_ocd(torch)->object_timer, 0);
  // Reuses the record for a version 2 unit whose flags keep it off the active list.
  unit *plant = loaded_unit(114, vector2d{102.5f, 99.9999f}, 0, 2);
  record.object_flags = 0;
  ASSERT_TRUE(object_load(reinterpret_cast<uint8_t *>(&record), object_record_size, plant));
  // The load alone does not raise the level. The upgrade waits for objects_finish_load, which
  // takes it to 25 and the version to 3.
  EXPECT_EQ(plant->level, 0);
  EXPECT_TRUE(plant->flags & unit_flag_active_list);  // saved off the list, but its class may not rest
  objects_finish_load();
  EXPECT_EQ(torch->data_version, 3);
  EXPECT_EQ(object_ocd(torch)->obj_anim_index, 1);
  EXPECT_TRUE(object_ocd(torch)->object_flags & animated);
  EXPECT_EQ(plant->data_version, 3);
  EXPECT_EQ(plant->level, 25);
}

TEST_F(objects_test, BuildingChainsThatLoopAreWalkedToABoundAndReported) {
  make_player(50.5f, 99.9999f);
  unit *a = place(test_plain, 100.5f, 99.9999f);
  unit *b = place(test_plain, 101.5f, 99.9999f);
  object_ocd(a)->object_flags |= object_flag_building_save;
  object_ocd(b)->object_flags |= object_flag_building_save;
  // Links a to b and b back to a, so following building_next_id never reaches invalid_id.
  object_ocd(a)->building_next_id = b->id;
  object_ocd(b)->building_next_id = a->id;
  object_ocd(a)->building_cell_x = object_ocd(b)->building_cell_x = 1;
  rec.building_head = a->id;
  const vector2d at{200.0f, 50.0f};
  // Starts as true, so the false expected below has to come from the call.
  bool found = true;
  std::string log = logged_asserts([&] { found = object_at_building_location_activate(9, 5, 5, &at); });
  EXPECT_FALSE(found);
  EXPECT_NE(log.find("steps < max_building_chain_steps"), std::string::npos) << log;
  // 9999 is not in the chain, so the removal finds no member to stop at and must also end at the
  // bound.
  log = logged_asserts([&] { object_in_building_remove_list(a->id, 9999); });
  EXPECT_NE(log.find("steps < max_building_chain_steps"), std::string::npos) << log;

  // A plain chain: the middle member leaves, the rest stays linked.
  unit *c = place(test_plain, 102.5f, 99.9999f);
  object_ocd(c)->object_flags |= object_flag_building_save;
  // Replaces b's link back to a, which opens the loop into the chain a, b, c.
  object_ocd(b)->building_next_id = c->id;
  object_ocd(c)->building_next_id = invalid_id;
  object_in_building_remove_list(a->id, b->id);
  EXPECT_EQ(object_ocd(a)->building_next_id, c->id);
  // The member that leaves also loses its own link, so it no longer points into the chain.
  EXPECT_EQ(object_ocd(b)->building_next_id, invalid_id);
}

TEST_F(objects_test, TheSurfaceSpotSearchEndsAtItsBoundWhenEveryColumnIsBuiltOn) {
  fill(0, 0, 50, 512, 52, test_tile_dirt);
  // Marks all 512 columns of the ground row, so no column the search draws can be accepted.
  for (int32_t x = 0; x < 512; x++) tile(0, x, 50).flags |= 1u << 8;
  unit *o = object_new(test_plain, 0);
  o->position = vector2d{10.5f, 20.0f};
  // Throws away the draws made so far, so the count below covers only the search.
  draws_since();
  const std::string log = logged_asserts([&] { object_move_to_surface_spot(o); });
  EXPECT_NE(log.find("tries < max_surface_spot_tries"), std::string::npos) << log;
  // The exact count pins how far a failed search advances the random sequence.
  EXPECT_EQ(draws_since(), 4096);
  // A failed search leaves the object where it was.
  EXPECT_EQ(o->position.x, 10.5f);

  // Frees the even columns only, so an even x in the result shows that marked columns were passed
  // over.
  for (int32_t x = 0; x < 512; x += 2) tile(0, x, 50).flags &= ~(1u << 8);
  object_move_to_surface_spot(o);
  EXPECT_EQ((int32_t)o->position.x % 2, 0);  // never a building column
  // The object lands in the middle of its column, such as 12.5 for column 12, with its base just
  // above row 50.
  EXPECT_EQ(o->position.x - floorf(o->position.x), 0.5f);
  EXPECT_FLOAT_EQ(o->position.y, 49.9999f);
}

TEST_F(objects_test, AnObjectDrawnAheadOfItsRowIsSkippedOnceAndAFallenTopLiesOnItsSide) {
  objects_reset_vertices();
  unit *o = place(test_plain, 100.5f, 99.9999f);
  // test_plain has a random size spread, so it is zeroed to make the drawn size exactly 2 by 2.
  object_ocd(o)->width_variation = object_ocd(o)->height_variation = 0.0f;
  object_ocd(o)->object_flags |= drawn_early;
  // The first draw only uses up drawn_early: it adds no vertices and does not mark the object as
  // seen. The second one draws it.
  object_draw(o);
  EXPECT_EQ(object_vertex_count, 0);
  EXPECT_FALSE(object_ocd(o)->object_flags & seen);
  object_draw(o);
  // One quad is four vertices and six indexes, that is, two triangles. This must hold before the
  // entries below are read.
  ASSERT_EQ(object_vertex_count, 4);
  EXPECT_EQ(object_index_count, 6);
  EXPECT_TRUE(object_ocd(o)->object_flags & seen);
  // Corners run top left, top right, bottom left, bottom right, and y grows downwards, so the
  // bottom minus the top is the positive height.
  const object_vertex &tl = object_vertices[0], &bl = object_vertices[2], &br = object_vertices[3];
  EXPECT_FLOAT_EQ(br.x - bl.x, 2.0f);
  EXPECT_FLOAT_EQ(bl.y - tl.y, 2.0f);
  EXPECT_EQ(tl.w, 1.0f);

  objects_reset_vertices();
  object_ocd(o)->object_flags |= object_flag_timber;
  // About a quarter turn. The bottom corners, each 1 from the middle of the base, end up at y
  // 98.9999 and 100.9999 with equal x, and the top edge lies 2 to their right.
  object_ocd(o)->timber_angle = 1.5708f;
  object_draw(o);
  // Turned about the middle of its base: the bottom edge stands upright, the top lies to the right.
  EXPECT_NEAR(object_vertices[2].x, object_vertices[3].x, 1e-3f);
  EXPECT_NEAR(object_vertices[2].y, 99.9999f - 1.0f, 1e-3f);
  EXPECT_NEAR(object_vertices[3].y, 99.9999f + 1.0f, 1e-3f);
  EXPECT_NEAR(object_vertices[0].x, object_vertices[2].x + 2.0f, 1e-3f);
  EXPECT_NEAR(object_vertices[0].y, 99.9999f - 1.0f, 1e-3f);

  objects_reset_vertices();
  object_ocd(o)->object_flags &= ~object_flag_timber;
  o->client_flags[0] = client_flag_near;
  object_draw(o);
  // Four outline quads give 16 vertices and the body 4 more, so the body starts at index 16.
  // Outline vertices have w 0 and body vertices w 1.
  ASSERT_EQ(object_vertex_count, 20);  // four outline quads, then the body
  EXPECT_EQ(object_vertices[0].w, 0.0f);
  EXPECT_EQ(object_vertices[0].colour, 0xFF00FF00u);
  EXPECT_EQ(object_vertices[16].w, 1.0f);

  // With both counts at their limits the draw must add nothing. The near flag is still set, so
  // this covers the outline as well as the body.
  object_vertex_count = max_object_vertices;
  object_index_count = max_object_indexes;
  object_draw(o);
  EXPECT_EQ(object_vertex_count, max_object_vertices);
  EXPECT_EQ(object_index_count, max_object_indexes);
}

}  // namespace
