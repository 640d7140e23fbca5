// World population with a scripted random source: room monster counts that follow the monsters
// made (uniques, map boss), a surface without 64 grass spots, the spawn-code handlers (torch by
// zone, doors, portals) and the zone boss classes. Monster creation, object creation and the
// surface rocks are wrapped (--wrap) and recorded. The surface passes' own draws can be scripted
// (the wrapped KVT_rand_at answers them from a list), so their order is pinned by the objects made.
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "core/ec_random.h"
#include "environment/g_environment.h"
#include "environment/g_objects.h"
#include "items/item_defs.h"
#include "support/assert_log.h"
#include "units/g_game_globals.h"
#include "world/g_dungeon_create.h"
#include "world/g_dungeon_populate.h"
#include "world/g_rlg.h"
#include "world_fixture.h"

namespace {
// Runs the population passes for rooms, bosses, spawn codes and surfaces, and compares what they
// create with lists worked out by hand. The wrapped creation functions append to the vectors in
// this namespace, and the wrapped draw function answers from a queue while scripting is on.
// populate_test resets this shared state before a test, which then lays out tiles or rooms, runs a
// pass and reads the vectors. For the surface passes scripted_run loads the queue, runs the pass
// and checks that the queue was used to its end, so one draw too many or too few shows up.
struct made_monster {
  int32_t monster_class;
  uint32_t world;
  vector2d position;
  int32_t room;
};
std::vector<made_monster> made;
std::vector<int32_t> made_uniques;
// Filled in creation order by the wrapped object_new. The list doesn't own the units, so a test
// that frees them must clear it before reading it again.
std::vector<unit *> objects;
int32_t refuse_after = 1 << 30;  // creations beyond this many answer invalid_id
int32_t rocks = 0;

// Scripted draws of the surface passes; once the list is used up, filler answers (counted).
std::deque<int> scripted;
bool scripting = false;
int filler_draws = 0;

// The callers record before they ask, so the count includes the creation being answered, refused
// ones too. With refuse_after = 1 the first call tests 1 > 1 and gets 7, the second tests 2 > 1
// and gets invalid_id.
uint32_t next_result() { return (int32_t)(made.size() + made_uniques.size()) > refuse_after ? invalid_id : 7u; }
}  // namespace

extern "C" {
// The linker's --wrap option sends calls of the symbol to the __wrap_ name and keeps the original
// under __real_. The symbols are already mangled C++ names, so extern "C" is needed to stop a
// second mangling, and the parameter lists have to be kept in step with the real functions by
// hand.
int __real__Z11KVT_rand_atPKci(const char *file, int line);
int __wrap__Z11KVT_rand_atPKci(const char *file, int line) {
  // Draws from other source files go to the real generator even while scripting is on, so they
  // can't use up entries meant for the surface passes.
  if (!scripting || !file || std::strcmp(file, "g_dungeon_populate_surface.cpp") != 0)
    return __real__Z11KVT_rand_atPKci(file, line);
  // An empty queue answers 0 instead of failing, which lets the pass run to its end; the counter
  // then tells how many draws went beyond the list.
  if (scripted.empty()) {
    filler_draws++;
    return 0;
  }
  const int d = scripted.front();
  scripted.pop_front();
  return d;
}
// The position is copied, so the record outlives the caller's vector, and it is stored before the
// answer is chosen, so a refused creation still appears in made.
uint32_t __wrap__Z14monster_createijPK8vector2dii(int32_t monster_class, uint32_t world, const vector2d *position,
                                                  int32_t room, int32_t) {
  made.push_back(made_monster{monster_class, world, *position, room});
  return next_result();
}
// A unique that is made reports four minions and a refused one none, which lets a test tell
// whether the caller counts by the returned id.
uint32_t __wrap__Z29monster_create_unique_in_roomiiPK8vector2djiPi(int32_t unique_index, int32_t, const vector2d *,
                                                                   uint32_t, int32_t, int32_t *minions) {
  made_uniques.push_back(unique_index);
  const uint32_t id = next_result();
  *minions = id == invalid_id ? 0 : 4;
  return id;
}
// A real unit is created, because the passes go on to set its position and the tests read it back.
// A failed unit_new is handed on but not recorded.
unit *__wrap__Z10object_newij(int32_t object_class, uint32_t world) {
  unit *u = unit_new(unit_type_object, object_class, world);
  if (u) objects.push_back(u);
  return u;
}
// The unit is still linked into its tile, so a test that frees it has to call dungeon_remove_unit
// first.
void __wrap__Z21object_place_in_worldP4unit(unit *object) { dungeon_place_unit(object); }
void __wrap__Z25spawn_surface_object_kindjPK8vector2d(uint32_t, const vector2d *) { rocks++; }
// Does nothing, so no roaming monsters can add to the creations a test counts.
void __wrap__Z30dungeon_spawn_roaming_monstersii(int32_t, int32_t) {}
}  // extern "C"

namespace {

template <typename Run>
int draws_of(Run run) {
  // Counting starts right before run, which keeps the draws made while a test is set up out of the
  // result.
  KVT_native_rand_step_start();
  run();
  return KVT_native_rand_calls();
}

class populate_test : public world_unit_test {
 protected:
  void SetUp() override {
    world_unit_test::SetUp();
    made.clear();
    made_uniques.clear();
    objects.clear();
    refuse_after = 1 << 30;
    rocks = 0;
    // Only the main world and rows 0..699 of the secret world are emptied here; the badlands tests
    // clear their own world before and after.
    clear_rows(world_main, 0, irlg_height);
    clear_rows(world_secret, 0, 700);
    std::memset(dungeon_rooms, 0, sizeof(dungeon_rooms[0]) * 8);
    rlg_data.num_rooms = 0;
    dungeon_clear_portal_locations();
  }
  void TearDown() override {
    // scripted_run switches scripting off only when the pass returns. Doing it here as well keeps
    // a pass that throws from leaving its queue to the next test.
    scripting = false;
    scripted.clear();
    rlg_data.num_rooms = 0;
    world_unit_test::TearDown();
  }
  // Runs pass with the draws of the surface passes answered from draws; the number of draws
  // asked beyond the list.
  template <typename Pass>
  static int scripted_run(const std::vector<int> &draws, Pass pass) {
    // Too few draws leave entries behind and fail the check below; too many are counted and
    // returned, so the caller has to compare the result with 0.
    scripted.assign(draws.begin(), draws.end());
    filler_draws = 0;
    scripting = true;
    logged_asserts(pass);
    scripting = false;
    EXPECT_TRUE(scripted.empty()) << scripted.size() << " scripted draws left";
    return filler_draws;
  }
  static std::vector<int32_t> classes_made() {
    std::vector<int32_t> classes;
    for (const unit *o : objects) classes.push_back(o->unit_class);
    return classes;
  }
  static void append(std::vector<int> *to, std::initializer_list<int> values, int times = 1) {
    // The whole list is inserted times over: {0} with 8 gives eight zeros, while {31, 0} without a
    // count gives one pair.
    for (int n = 0; n < times; n++) to->insert(to->end(), values);
  }
  static void append_classes(std::vector<int32_t> *to, int32_t object_class, int times) {
    to->insert(to->end(), times, object_class);
  }
  // A room of the main world in a zone: open rows y0..y1-1, ground below.
  static void add_room(int32_t index, int32_t zone, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    dungeon_room &r = dungeon_rooms[index];
    r = dungeon_room{};
    r.zone = zone;
    r.bounds = ibox{{x0, y0}, {x1, y1}};
    r.world = world_main;
    // The ground reaches two columns past the room on both sides and is two rows deep. For x0 =
    // 20, x1 = 60 and y1 = 1710 that is columns 18..61 of rows 1710 and 1711.
    fill(world_main, x0 - 2, y1, x1 + 2, y1 + 2, 9);
    // The count follows the last index given, so rooms must be added in rising order or the
    // earlier, higher ones drop out.
    rlg_data.num_rooms = index + 1;
  }
};

TEST_F(populate_test, unique_slots_count_their_minions_only_when_the_unique_is_made) {
  for (int32_t r = 0; r < 3; r++) add_room(r, 5, 20 + 60 * r, 1700, 60 + 60 * r, 1710);
  refuse_after = 1;  // the first unique is made, the second and third are refused
  rooms_spawn_unique_monsters(world_main, 5);
  ASSERT_EQ(made_uniques.size(), 3u);
  EXPECT_EQ(made_uniques[0], 15);
  EXPECT_EQ(made_uniques[2], 17);
  // Summing over the rooms keeps the result independent of which room the successful unique was
  // put in.
  int32_t total = 0;
  for (int32_t r = 0; r < 3; r++) total += dungeon_rooms[r].monsters;
  EXPECT_EQ(total, 5);  // one unique and its four minions
}

TEST_F(populate_test, too_few_unique_rooms_stop_at_that_zone) {
  add_room(0, 4, 20, 1400, 60, 1410);
  add_room(1, 4, 100, 1400, 140, 1410);
  // Two rooms are one short of the three slots seen in the test above. No unique has been made
  // when the empty picker asserts, so the two usable rooms get none either.
  std::string log = logged_asserts([] { rooms_spawn_unique_monsters(world_main, 4); });
  EXPECT_NE(log.find("picker_current_size() > 0"), std::string::npos);
  EXPECT_TRUE(made_uniques.empty());
}

TEST_F(populate_test, the_map_boss_counts_the_monsters_made) {
  struct boss_case {
    int32_t boss_class, refuse_after, monsters, made;
  };
  // made counts attempts and monsters counts successes. Class 77 comes as a pair, so refusing
  // after one creation gives two attempts but one monster; class 60 comes alone, and refuse_after
  // = 0 refuses that single one.
  const boss_case cases[] = {{77, 1 << 30, 2, 2}, {77, 1, 1, 2}, {60, 1 << 30, 1, 1}, {60, 0, 0, 1}};
  const int32_t saved_difficulty = game_globals.difficulty;
  game_globals.difficulty = 4;
  for (const boss_case &c : cases) {
    made.clear();
    rlg_data.num_rooms = 1;
    dungeon_rooms[0].monsters = 0;
    map_boss_location = ivector2d{100, 400};
    map_boss_room_id = 0;
    map_boss_class = c.boss_class;
    refuse_after = c.refuse_after;
    // The class is returned even in the last case, where the creation itself is refused.
    EXPECT_EQ(dungeon_spawn_map_boss(30), c.boss_class);
    EXPECT_EQ(dungeon_rooms[0].monsters, c.monsters) << c.boss_class << " " << c.refuse_after;
    ASSERT_EQ((int32_t)made.size(), c.made);
    if (c.made == 2) {
      EXPECT_EQ(made[1].position.x - made[0].position.x, 41.0f);
    }
    EXPECT_EQ(made[0].world, world_secret);
  }
  // Difficulty 4 passes the map check and 0 fails it; the failure answers invalid_id rather than a
  // class.
  game_globals.difficulty = 0;
  std::string log = logged_asserts([] { EXPECT_EQ(dungeon_spawn_map_boss(30), (int32_t)invalid_id); });
  EXPECT_NE(log.find("dungeon_difficulty_is_map"), std::string::npos);
  game_globals.difficulty = saved_difficulty;
}

TEST_F(populate_test, a_surface_with_fewer_than_64_grass_spots_gets_nothing) {
  // 63 spots: grass tiles three wide at columns 1..189, open and flagged on row 50.
  for (int32_t x = 0; x < 189; x++) tile(world_main, x, 50).flags |= dbits_grass_prop;
  const int32_t units_before = num_units;
  std::string log;
  const int32_t draws = [&] {
    KVT_native_rand_step_start();
    log = logged_asserts([] { spawn_main_world_objects(); });
    return KVT_native_rand_calls();
  }();
  // No draws at all means the spot count is checked before the first random choice. 189 columns /
  // 3 = 63, one below the limit.
  EXPECT_EQ(draws, 0);
  EXPECT_EQ(num_units, units_before);
  EXPECT_EQ(rocks, 0);
  EXPECT_NE(log.find("num_locations > ( num_sticks_needed"), std::string::npos);
}

TEST_F(populate_test, a_torch_takes_its_zones_class_and_a_door_clears_its_neighbours) {
  zone_torch_classes[2] = 181;
  tile(world_main, 30, 700).tile[0] = 154;
  spawn_torch(world_main, 30, 700);
  ASSERT_EQ(objects.size(), 1u);
  EXPECT_EQ(objects[0]->unit_class, 181);
  EXPECT_EQ(objects[0]->position.x, 30.5f);
  EXPECT_EQ(tile(world_main, 30, 700).tile[0], 0);
  // The columns wrap at 512, so the neighbours of a door in column 0 are 1 and 511.
  for (int32_t x : {0, 1, 511}) tile(world_main, x, 60).tile[0] = 160;
  spawn_door(world_main, 0, 60);
  ASSERT_EQ(objects.size(), 2u);
  EXPECT_EQ(objects[1]->unit_class, 78);
  for (int32_t x : {0, 1, 511}) EXPECT_EQ(tile(world_main, x, 60).tile[0], 0) << x;
}

TEST_F(populate_test, a_second_portal_in_a_zone_keeps_the_first_location) {
  tile(world_main, 10, 400).tile[0] = 172;
  tile(world_main, 90, 420).tile[0] = 172;
  spawn_secret_enter(world_main, 10, 400);
  std::string log = logged_asserts([] { spawn_secret_enter(world_main, 90, 420); });
  // The second portal object is still made; only its location is turned away, since the entry no
  // longer holds -1.
  EXPECT_EQ(objects.size(), 2u);
  EXPECT_EQ(portal_locations[0][1].x, 10);
  EXPECT_EQ(portal_locations[0][1].y, 400);
  EXPECT_NE(log.find("portal_locations[ world_id ][ zone ].x == -1"), std::string::npos);
}

TEST_F(populate_test, boss_classes_by_world_and_zone) {
  EXPECT_EQ(get_boss_type(world_badlands, 2), 64);
  EXPECT_EQ(get_boss_type(world_main, 5), 50);
  EXPECT_EQ(get_boss_type(world_secret, 1), 15);
  // Zones count from 1 here, so zone 0 asserts and answers 0.
  std::string log = logged_asserts([] { EXPECT_EQ(get_boss_type(world_main, 0), 0); });
  EXPECT_NE(log.find("zone >= 1"), std::string::npos);
}

TEST_F(populate_test, regrowth_in_winter_adds_no_food_and_no_grass_past_18) {
  for (int32_t x = 0; x < 160; x++) tile(world_main, x, 50).flags |= dbits_grass_prop;
  for (int32_t x = 0; x < 19; x++) dungeon_place_unit(make_unit(unit_type_object, world_main, x + 0.5f, 50.9999f));
  // make_unit takes no class, so it is set through the tile's list after placing. Nineteen units
  // of class 29 are one more than the 18 at which grass stops.
  for (int32_t x = 0; x < 19; x++) tile(world_main, x, 50).unit_list->unit_class = 29;
  const int32_t saved_season = current_season;
  current_season = 3;
  // The draws come from the real generator here, so thirty seeds are tried and the checks name a
  // set of allowed results instead of one.
  for (uint32_t seed = 1; seed <= 30; seed++) {
    KVT_native_set_seed(seed);
    objects.clear();
    surface_grow_plants();
    ASSERT_EQ(objects.size(), 1u);
    const int32_t c = objects[0]->unit_class;
    EXPECT_TRUE(c == 28 || c == 6) << c;  // sticks or rocks: no cabbage, carrot, wheat or grass
    EXPECT_GE(objects[0]->position.x, 19.0f);
    // The new unit is taken out again, so the next seed starts from the same nineteen plants.
    objects[0]->flags |= unit_flag_delete;
    dungeon_remove_unit(objects[0]);
    unit_free(objects[0]);
  }
  current_season = saved_season;
}

TEST_F(populate_test, the_badlands_ground_of_tile_117_becomes_135) {
  clear_rows(world_badlands, 0, irlg_height);
  fill(world_badlands, 0, 100, irlg_width, 110, 117, 117);
  spawn_surface_vegetation();
  for (int32_t x : {0, 77, 511}) {
    EXPECT_EQ(tile(world_badlands, x, 100).tile[0], 135) << x;
    EXPECT_EQ(tile(world_badlands, x, 100).tile[1], 135) << x;
    EXPECT_EQ(tile(world_badlands, x, 101).tile[0], 117) << x;
  }
  ASSERT_FALSE(objects.empty());
  for (unit *o : objects) {
    EXPECT_EQ(o->world_id, world_badlands);
    EXPECT_NEAR(o->position.y, 99.9999f, 0.0001f);  // on the surface row above the ground
  }
  clear_rows(world_badlands, 0, irlg_height);
}

TEST_F(populate_test, the_secret_surface_is_rebuilt_empty_above_row_320) {
  const bool had_rlg = world_rlg != nullptr;
  // Generator memory is requested only when there is none, so a block set up earlier isn't
  // replaced.
  if (!had_rlg) {
    ASSERT_TRUE(rlg_init_memory());
  }
  fill(world_secret, 0, 100, irlg_width, 330, 9);
  EXPECT_EQ(draws_of([] { dungeon_create_secret_surface(); }), 1);
  EXPECT_EQ(tile(world_secret, 40, 200).tile[0], 0);
  // Rows 319 and 320 pin the border: the last cleared row and the first one kept.
  EXPECT_EQ(tile(world_secret, 40, 319).tile[0], 0);
  EXPECT_EQ(tile(world_secret, 40, 320).tile[0], 9);
  EXPECT_EQ(rlg_data.worlds[world_secret].start_y, 5);
  EXPECT_LT(rlg_data.worlds[world_secret].start_x, irlg_width);
  EXPECT_EQ(world_deepest_ground[world_secret], 319);
}

// The starting surface: grass on row 100 of columns 0 .. n-1 gives the spots 0, 3, ..., 510 on
// the whole row, 1, 4, ..., 238 on 241 columns (80 spots: the mix runs out after 8). Every spot
// draw is 0, so the picker hands out the first spot, then the last, the one before, ... (the last
// entry moves into the chosen one's place).
TEST_F(populate_test, the_starting_surface_takes_its_draws_in_order) {
  struct surface_case {
    int32_t players, grass_columns, mix_made;
    float first, second, third;
  };
  const surface_case cases[] = {
      {1, 512, 16, 0.5f, 510.5f, 507.5f}, {2, 512, 16, 0.5f, 510.5f, 507.5f}, {1, 241, 8, 1.5f, 238.5f, 235.5f}};
  const int32_t saved_style = game_style, saved_players = num_local_players;
  game_style = 1;  // plants and food, no snack or zone mushrooms
  for (const surface_case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.players << " players, " << c.grass_columns << " columns");
    objects.clear();
    rocks = 0;
    clear_rows(world_main, 0, irlg_height);
    for (int32_t x = 0; x < c.grass_columns; x++) tile(world_main, x, 100).flags |= dbits_grass_prop;
    num_local_players = c.players;
    std::vector<int> draws;
    std::vector<int32_t> want;
    // A count draw d gives 6 + d % 3 objects, so 2 gives 8, 3 gives 6 and 31 gives 7. One spot
    // draw per object follows before the next count is drawn.
    append(&draws, {2});  // 8 of class 26
    append(&draws, {0}, 8);
    append(&draws, {3});  // 6 of class 45
    append(&draws, {0}, 6);
    append(&draws, {31});  // 7 of class 47
    append(&draws, {0}, 7);
    append_classes(&want, 26, 8);
    append_classes(&want, 45, 6);
    append_classes(&want, 47, 7);
    // These classes are fixed, so an object takes a spot draw only: 18 + 14 = 32 for one player
    // and 64 for two.
    append(&draws, {0}, 32 * c.players);
    append_classes(&want, 29, 18 * c.players);
    append_classes(&want, 28, 14 * c.players);
    for (int i = 0; i < 12; i++) append(&draws, {i + 30, 0});  // wheat 41, 42, 43 by d % 3
    for (int i = 0; i < 12; i++) want.push_back(41 + i % 3);
    // The values sit around the limit: 49 and 149 give 14, while 50 and 150 give 22. The second
    // draw of the pair is the spot.
    for (int d : {49, 50, 149, 150, 99, 0, 51}) append(&draws, {d, 0});  // 22 from d % 100 = 50 on
    for (int32_t k : {14, 22, 14, 22, 22, 14, 22}) want.push_back(k);
    // The mix: 16 draws while spots last (an empty picker takes no draw).
    const int32_t mix[20] = {14, 22, 11, 19, 9, 10, 9, 18, 27, 26, 25, 46, 47, 44, 45, 28, 29, 41, 42, 43};
    // On 241 columns the earlier groups use 21 + 32 + 12 + 7 = 72 of the 80 spots, which leaves 8
    // for the mix. The full row has 171 spots, enough for 16 even with two players.
    for (int i = 0; i < c.mix_made; i++) {
      // One player walks the table from row 0 up and two players from row 19 down, so together the
      // cases reach its 20 entries. Adding 20 to the row shows that the draw is reduced modulo 20.
      const int32_t row = c.players == 1 ? i : 19 - i;
      append(&draws, {row + 20, 0});
      want.push_back(mix[row]);
    }
    append(&draws, {10});                                                             // rocks: 17 per player
    // One draw per grass column: 134 % 100 = 34 removes the grass on even columns and 35 keeps it
    // on odd ones, so both sides of the limit are tested.
    for (int32_t x = 0; x < c.grass_columns; x++) draws.push_back(x % 2 ? 35 : 134);  // 34 and below thin
    EXPECT_EQ(scripted_run(draws, [] { spawn_main_world_objects(); }), 0);
    EXPECT_EQ(classes_made(), want);
    EXPECT_EQ(rocks, 17 * c.players);
    ASSERT_GE(objects.size(), 3u);
    EXPECT_EQ(objects[0]->position.x, c.first);
    EXPECT_EQ(objects[1]->position.x, c.second);
    EXPECT_EQ(objects[2]->position.x, c.third);
    EXPECT_NEAR(objects[2]->position.y, 100.9999f, 1e-4f);
    for (int32_t x : {0, 1, 2, 3, 239, 240})
      EXPECT_EQ((tile(world_main, x, 100).flags & dbits_grass_prop) != 0, x % 2 == 1) << x;
    // Clearing the list at the top of the loop doesn't free units, so they are unlinked and freed
    // here before the next case lays out its row.
    for (unit *o : objects) {
      o->flags |= unit_flag_delete;
      dungeon_remove_unit(o);
      unit_free(o);
    }
  }
  game_style = saved_style;
  num_local_players = saved_players;
}

TEST_F(populate_test, the_surface_under_a_kept_town_takes_its_draws_in_order) {
  const int32_t saved_style = game_style;
  game_style = 1;
  for (int32_t x = 0; x < irlg_width; x++) tile(world_main, x, 100).flags |= dbits_grass_prop;
  std::vector<int> draws;
  std::vector<int32_t> want;
  append(&draws, {31});  // 7 of class 45
  append(&draws, {0}, 7);
  append(&draws, {5});  // 8 of class 47
  append(&draws, {0}, 8);
  append(&draws, {0}, 32);  // 18 grass, 14 sticks, whatever the players
  append_classes(&want, 45, 7);
  append_classes(&want, 47, 8);
  append_classes(&want, 29, 18);
  append_classes(&want, 28, 14);
  for (int i = 0; i < 12; i++) {
    append(&draws, {i + 60, 0});
    want.push_back(41 + i % 3);
  }
  append(&draws, {12});  // 19 rocks
  const int32_t saved_players = num_local_players;
  // Two players would double the 32 grass and stick draws on the starting surface; here the same
  // list must still fit.
  num_local_players = 2;
  EXPECT_EQ(scripted_run(draws, [] { respawn_surface_objects(); }), 0);
  num_local_players = saved_players;
  EXPECT_EQ(classes_made(), want);
  EXPECT_EQ(rocks, 19);
  game_style = saved_style;
}

// The badlands surface: ground of tile 117 on row 100 (surface row 99) in every column.
TEST_F(populate_test, the_badlands_surface_takes_its_draws_in_order) {
  clear_rows(world_badlands, 0, irlg_height);
  fill(world_badlands, 0, 100, irlg_width, 110, 117, 117);
  std::vector<int> draws;
  std::vector<int32_t> want;
  append(&draws, {9});  // 13 plants
  const int32_t plants[4] = {164, 165, 168, 165};
  for (int i = 0; i < 13; i++) {
    // The kind is plants[d % 4], so 40 gives 164 and 41 gives 165; 165 stands in the table twice
    // and comes up twice as often.
    append(&draws, {i + 40, 0});
    want.push_back(plants[i % 4]);
  }
  int32_t column = 1;    // the other objects go to columns 1, 4, 7, ... (no spot, nothing there)
  append(&draws, {15});  // 14 of 163 or 162
  for (int i = 0; i < 14; i++) {
    // From here the second draw is the column itself, not an index into a picker.
    append(&draws, {i % 2 ? 150 : 149, column});
    want.push_back(i % 2 ? 162 : 163);
    column += 3;
  }
  append(&draws, {22});  // 15 rocks, 6 + d % 3
  for (int i = 0; i < 15; i++) {
    append(&draws, {i + 30, column});
    want.push_back(6 + i % 3);
    column += 3;
  }
  for (int i = 0; i < 32; i++, column += 3) draws.push_back(column);
  append_classes(&want, 166, 18);
  append_classes(&want, 28, 14);
  for (int32_t x = 0; x < irlg_width; x++) draws.push_back(x % 2 ? 170 : 69);  // 69 and below grow grass
  EXPECT_EQ(scripted_run(draws, [] { spawn_surface_vegetation(); }), 0);
  EXPECT_EQ(classes_made(), want);
  ASSERT_EQ(objects.size(), want.size());
  EXPECT_EQ(objects[0]->position.x, 0.5f);
  EXPECT_EQ(objects[1]->position.x, 510.5f);
  EXPECT_EQ(objects[13]->position.x, 1.5f);
  // 14 + 15 + 32 = 61 objects start at column 1 in steps of 3, so the last stands in column 1 + 60
  // * 3 = 181.
  EXPECT_EQ(objects.back()->position.x, (float)(column - 3) + 0.5f);
  for (int32_t x : {0, 1, 2, 511}) {
    EXPECT_EQ(tile(world_badlands, x, 100).tile[0], 135);
    EXPECT_EQ((tile(world_badlands, x, 99).flags & dbits_grass_prop) != 0, x % 2 == 0) << x;
  }
  clear_rows(world_badlands, 0, irlg_height);
}

}  // namespace
