// Monster creation, the record, the lists and the level and stat scaling.
#include <cstring>

#include "core/ec_random.h"
#include "game/g_loading.h"
#include "monsters/g_monsters.h"
#include "monsters/g_monsters_create.h"
#include "monsters/g_monsters_stats.h"
#include "monsters/monster_fixture.h"
#include "support/assert_log.h"
#include "units/g_game_globals.h"
#include "units/g_teams.h"
#include "world/g_dungeon.h"

namespace {
using Creation = MonsterWorld;
using Lists = MonsterWorld;
using Scaling = MonsterWorld;

// The x of 60.5 is cut to tile 60. The y is not passed, so row 99 comes from the fixture's default
// position, which the depth test further down relies on too.
TEST_F(Creation, a_new_monster_is_listed_set_up_and_on_the_monsters_side) {
  unit *m = make(fixture_plain_class, 60.5f, 7);
  ASSERT_NE(m, nullptr);
  monster_custom_data *r = mcd(m);
  EXPECT_EQ(m->level, 7);
  EXPECT_EQ(m->model_id, fixture_model_id);
  EXPECT_EQ(m->data_version, 2);
  EXPECT_EQ(monster_active_list, m);
  EXPECT_EQ(num_active_monsters, 1);
  EXPECT_TRUE(m->flags & unit_flag_active_list);
  // Masking with the team bits first lets the other unit flags vary while the side must match
  // exactly.
  EXPECT_EQ(m->flags & unit_team_mask, unit_flag_team_bad);
  EXPECT_TRUE(m->flags & unit_flag_wand);  // has_wand
  EXPECT_EQ(r->spawn_tile_x, 60);
  EXPECT_EQ(r->spawn_tile_y, 99);
  EXPECT_EQ(r->room_id, invalid_id);
  EXPECT_EQ(r->target_id, invalid_id);
  EXPECT_EQ(r->hp_bar, invalid_id);
  EXPECT_EQ(r->wander_mode, 1);
  EXPECT_EQ(r->seek_mode, 11);
  // Both timers are drawn at random on creation, so only their ranges can be checked: 60 to 300
  // inclusive for the idle timer, below 30 for the attack timer.
  EXPECT_GE(r->idle_timer, 60);
  EXPECT_LE(r->idle_timer, 300);
  EXPECT_LT(r->attack_timer, 30);
  for (uint32_t id : r->reserved_ids) EXPECT_EQ(id, invalid_id);
  for (uint32_t id : r->particle_ids) EXPECT_EQ(id, invalid_id);
  // Facing is a random draw, so either sign is right. The wand must point to the same side:
  // 0.70710677 is the square root of one half as a float, a 45 degree direction whose x takes the
  // sign of the facing.
  const float s = m->forces.x;
  EXPECT_TRUE(s == 1.0f || s == -1.0f);
  EXPECT_EQ(r->wand_direction.x, s > 0 ? 0.70710677f : -0.70710677f);
}

// Valid class indices run from 0 to the definition count minus 1, so -1 and the count itself are
// the nearest values outside. Each bound has its own assert text, and both calls share one
// capture, which is why the log must hold both messages.
TEST_F(Creation, classes_out_of_range_make_no_unit) {
  const int32_t before = num_units;
  std::string log = logged_asserts([&] {
    EXPECT_EQ(make(-1), nullptr);
    EXPECT_EQ(make(fixture_monster_classes), nullptr);
  });
  EXPECT_NE(log.find("monster_class >= 0"), std::string::npos);
  EXPECT_NE(log.find("monster_class < num_monster_definitions"), std::string::npos);
  // An equal count shows that a refused class takes no unit slot.
  EXPECT_EQ(num_units, before);
}

// A requested level of 0 means "work it out from the depth", while any other level asked for here
// is kept as given.
TEST_F(Creation, level_zero_follows_the_depth_and_a_level_is_kept) {
  world_level_start[0] = 4;
  world_level_range[0] = 20;
  unit *by_depth = make(fixture_plain_class, 60.5f, 0);
  ASSERT_NE(by_depth, nullptr);
  EXPECT_EQ(by_depth->level, calculate_ilevel_from_depth(world_main, 99, game_globals.difficulty));
  // Integer arithmetic: 99 * 20 = 1980, divided by 1920 gives 1, then + 1 + 4 makes level 6. The
  // explicit 7 below differs from this 6, so a level overwritten by the depth would show.
  EXPECT_EQ(by_depth->level, 99 * 20 / 1920 + 1 + 4);
  EXPECT_EQ(make(fixture_plain_class, 62.5f, 7)->level, 7);
}

// Two creations from one random state give the same monster, and the same draws.
TEST_F(Creation, two_creations_from_one_state_are_identical) {
  // Flying and bobbing are switched on so that the bobbing phase is drawn as well and takes part
  // in the comparison.
  row(fixture_plain_class).flies = 1;
  row(fixture_plain_class).fly_bob = 1;
  kvt_srand(777);
  unit *a = make(fixture_plain_class, 60.5f);
  // The generator state after the first creation is kept. Reaching the same state after reseeding
  // shows that the second creation used up the random sequence in the same way, which equal fields
  // alone would not prove.
  const uint32_t state_a = KVT_native_rand_state();
  kvt_srand(777);
  unit *b = make(fixture_plain_class, 60.5f);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(KVT_native_rand_state(), state_a);
  // The comparison covers the raw bytes of the whole record, so a field that creation leaves
  // holding old memory can make it fail, even one that no other test reads.
  EXPECT_EQ(std::memcmp(a->custom_data, b->custom_data, sizeof(monster_custom_data)), 0);
  EXPECT_EQ(std::memcmp(&a->stats, &b->stats, sizeof a->stats), 0);
  EXPECT_EQ(a->anim_frame, b->anim_frame);
  EXPECT_EQ(a->anim_delay, b->anim_delay);
  EXPECT_EQ(a->forces.x, b->forces.x);
  EXPECT_FLOAT_EQ(mcd(a)->bob_offset, mcd(b)->bob_offset);
  EXPECT_TRUE(a->flags & unit_flag_airborne);
}

// A class whose sheet or model is missing draws as any other, then is freed: creation fails and
// no unit is left behind on no list.
TEST_F(Creation, a_missing_sheet_or_model_draws_then_fails_without_a_unit) {
  for (int32_t missing : {fixture_no_sheet_class, fixture_no_model_class}) {
    SCOPED_TRACE(missing);
    kvt_srand(55);
    // A creation that succeeds, from the same seed, sets the expected generator state. The failing
    // class must end in that state too, so a missing resource does not shift the random numbers
    // that later code receives.
    make(fixture_plain_class + 1);
    const uint32_t expected_state = KVT_native_rand_state();
    const int32_t before = num_units;
    kvt_srand(55);
    std::string log = logged_asserts([&] { EXPECT_EQ(make(missing), nullptr); });
    EXPECT_EQ(KVT_native_rand_state(), expected_state);
    EXPECT_EQ(num_units, before);
    // The two resources are guarded by different asserts. Matching the text to the class shows
    // that creation failed for the intended reason and not at some other check.
    EXPECT_NE(
        log.find(missing == fixture_no_sheet_class ? "sprite_id != invalid_id" : "monster->model_id != invalid_id"),
        std::string::npos);
  }
}

TEST_F(Creation, attack_timer_regen_and_modes_by_class) {
  // Rows are changed before the creation that reads them. A rate of 0 must leave the attack timer
  // at 0 without drawing for it.
  row(2).atk_rate = 0;
  row(2).regen_per_sec = 7;
  // Restarts the draw count, so that the number read after the creation belongs to that creation
  // alone.
  KVT_native_rand_step_start();
  unit *a = make(2);
  const int32_t draws_without_rate = KVT_native_rand_calls();
  KVT_native_rand_step_start();
  make(3);
  const int32_t draws_with_rate = KVT_native_rand_calls();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(mcd(a)->attack_timer, 0);
  EXPECT_EQ(mcd(a)->regen_interval, 8);
  // The two classes differ by exactly the attack-timer draw, because class 3 keeps its rate and
  // does not fly in this test.
  EXPECT_EQ(draws_with_rate, draws_without_rate + 1);
  EXPECT_EQ(mcd(a)->wander_mode, 2);  // class 2: fly, eye seek
  EXPECT_EQ(mcd(a)->seek_mode, 13);
  unit *wraith = make(26);
  EXPECT_EQ(mcd(wraith)->wander_mode, 0);  // left unchanged by its class
  EXPECT_EQ(mcd(wraith)->seek_mode, 19);
  EXPECT_EQ(wraith->unit_mode, 19);
  unit *spider = make(3);
  EXPECT_TRUE(mcd(spider)->flags & monster_flags_wall_walker);
  EXPECT_EQ(spider->unit_mode, 8);
}

// Facing, frame delay, frame, speed, attack timer and idle timer: six draws, and the classes' own.
TEST_F(Creation, draws_of_a_creation_by_class) {
  // Only classes 3 and 4 need a changed row. The other extra draws in the table come from the
  // class number itself.
  row(3).flies = 1;
  row(4).atk_rate = 0;
  struct {
    int32_t monster_class, draws;
  } cases[] = {
      {2, 6},   // a plain walker
      {3, 7},   // a flier: its bobbing phase
      {4, 5},   // no attack rate: no attack-timer draw
      {5, 8},   // a random name: two parts
      {15, 8},  // the beholder boss: a random direction
      {22, 7},  // the heart eye: its timer (cleared again)
      {25, 7},  // the bat: its rest timer
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.monster_class);
    // Restarted for each case, so draws from earlier creations are not added to this one.
    KVT_native_rand_step_start();
    ASSERT_NE(make(c.monster_class), nullptr);
    EXPECT_EQ(KVT_native_rand_calls(), c.draws);
  }
}

// The per-class part of the shared set-up, row by row: unit and monster flag bits, the light, and
// the classes that run their own animation row (frames 8..11), also as their default.
TEST_F(Creation, per_class_flags_lights_and_animations) {
  // One row of expectations. The two flag fields list bits that must be set, not the complete flag
  // words, while the light fields are exact values.
  struct setup_case {
    int32_t monster_class;
    uint32_t unit_flags, monster_flags;
    float light_radius, light_intensity;
    uint32_t light_colour;
    int32_t own_animation;  // 0 shared, 1 own, 2 own and default
  };
  // The two unit flag bits that recur in the table. A row with 0x08100000 asks for both at once,
  // since 0x00100000 + 0x08000000 gives that value.
  constexpr uint32_t splash = 0x00100000u, ghost = 0x08000000u;
  // clang-format off
  const setup_case cases[] = {
      {5,  splash,      monster_flags_named,        0,   0,   0,           0},
      {55, splash,      monster_flags_named,        0,   0,   0,           0},
      {15, splash,      0,                          -8,  250, 0xFFFF8080u, 0},
      {21, splash,      0,                          -8,  250, 0xFFFF4040u, 0},
      {22, splash,      0,                          0,   0,   0,           1},
      {23, 0,           monster_flags_aggravated,   0,   0,   0,           0},
      {41, 0,           monster_flags_aggravated,   0,   0,   0,           0},
      {26, ghost,       0,                          0,   0,   0,           0},
      {56, ghost,       0,                          0,   0,   0,           0},
      {69, ghost,       0,                          0,   0,   0,           0},
      {28, 0x08100000u, monster_flags_special,      0,   0,   0,           0},
      {30, ghost,       0,                          -4,  250, 0xFFFFFF00u, 0},
      {32, splash,      0,                          0,   0,   0,           0},
      {37, splash,      0,                          0,   0,   0,           0},
      {43, splash,      0,                          0,   0,   0,           0},
      {34, ghost,       0,                          -3,  250, 0xFFFFFF00u, 0},
      {39, splash,      monster_flags_special,      0,   0,   0,           0},
      {50, splash,      monster_flags_special,      0,   0,   0,           0},
      {76, splash,      monster_flags_special,      0,   0,   0,           0},
      {44, splash,      monster_flags_special,      0,   0,   0,           0},
      {45, splash,      monster_flags_special,      0,   0,   0,           0},
      {72, splash,      monster_flags_special,      0,   0,   0,           0},
      {46, 0x08100000u, 0,                          0,   0,   0,           0},
      {49, splash,      0,                          10,  250, 0xFFFFFFFFu, 0},
      {57, 0,           0,                          0,   0,   0,           2},
      {66, 0,           0,                          0,   0,   0,           2},
      {58, 0,           monster_flags_unselectable, 0,   0,   0,           0},
      {59, 0,           monster_flags_special,      0,   0,   0,           0},
      {65, splash,      0,                          15,  250, 0xFFFF0000u, 0},
      {70, 0x08100000u, monster_flags_special,      0,   0,   0,           0},
      {73, splash,      monster_flags_special,      0,   0,   0,           2},
      {77, splash,      monster_flags_special,      0,   0,   0,           2},
      {74, ghost,       0,                          -4,  250, 0xFFFFFFFFu, 0},
      {75, ghost,       monster_flags_special,      -3,  128, 0xFFFFFFFFu, 0},
      {78, 0x00102000u, 0x80000005u,                0,   0,   0,           2},
      {80, 0,           0x15u,                      0,   0,   0,           0},
      {2,  0,           0,                          0,   0,   0,           0},  // a class without a row
  };
  // clang-format on
  for (const setup_case &c : cases) {
    SCOPED_TRACE(c.monster_class);
    unit *m = nullptr;
    // The unit comes out through the captured pointer because the creation runs inside the assert
    // capture. The captured text is dropped here: this test looks only at the resulting unit.
    logged_asserts([&] { m = make(c.monster_class); });
    ASSERT_NE(m, nullptr);
    // Masking with the expected bits accepts additional flags, so a row with 0 makes no demand on
    // the flag word.
    EXPECT_EQ(m->flags & c.unit_flags, c.unit_flags);
    EXPECT_EQ(mcd(m)->flags & c.monster_flags, c.monster_flags);
    EXPECT_EQ(m->light_radius, c.light_radius);
    EXPECT_EQ(m->light_intensity, c.light_intensity);
    EXPECT_EQ(m->light_color, c.light_colour);
    ASSERT_NE(m->default_anim, nullptr);
    // A first frame of 8 identifies the class's own animation row. With own_animation 1 the
    // running animation starts at 8 but the default does not; with 2 both do; with 0 neither does.
    EXPECT_EQ(m->default_anim->frame[0] == 8, c.own_animation == 2);
    ASSERT_NE(m->anim, nullptr);
    EXPECT_EQ(m->anim->frame[0] == 8, c.own_animation != 0);
  }
}

// An allied summon is made by the same creation call, but its class puts it on the good team's
// list and gives it a fixed idle timer of 10 instead of one from the random range.
TEST_F(Creation, allied_summons_join_the_good_team_and_take_a_master) {
  unit *pet = make(32);
  ASSERT_NE(pet, nullptr);
  EXPECT_EQ(pet->flags & unit_team_mask, unit_flag_team_good);
  EXPECT_EQ(good_guys_list, pet);
  EXPECT_EQ(mcd(pet)->idle_timer, 10);
  monster_pet_set_master(pet->id, 5);
  EXPECT_EQ(mcd(pet)->master_id, 5u);
  unit *plain = make(fixture_plain_class);
  // Only a pet may take a master. For a plain monster the call asserts and leaves the record
  // alone, so master_id keeps its invalid_id.
  std::string log = logged_asserts([&] { monster_pet_set_master(plain->id, 5); });
  EXPECT_NE(log.find("monster_is_pet( monster )"), std::string::npos);
  EXPECT_EQ(mcd(plain)->master_id, invalid_id);  // no master (0 would name unit 0)
  // Removal has two steps: monster_delete marks the unit and queues it, and destroy_monsters frees
  // what is queued. The good team's list is checked after both, when a leftover link would point
  // at a freed unit.
  monster_delete(pet);
  destroy_monsters();
  EXPECT_EQ(good_guys_list, nullptr);  // freed summons leave no link behind
}

TEST_F(Creation, end_of_wand_by_class) {
  unit *blackwhite = make(76);
  // Recognisable start values show whether the outputs are written. For class 76 the call returns
  // true yet the values checked below keep their 7, 10 and 11, so a caller must fill them in
  // beforehand.
  vector2d end{7.0f, 8.0f}, dir{9.0f, 10.0f};
  float angle = 11.0f;
  EXPECT_TRUE(monster_get_end_of_wand(blackwhite, &end, &dir, &angle));
  EXPECT_EQ(end.x, 7.0f);
  EXPECT_EQ(dir.y, 10.0f);
  EXPECT_EQ(angle, 11.0f);
  unit *no_wand = make(2);
  EXPECT_FALSE(monster_get_end_of_wand(no_wand, &end, &dir, &angle));
  unit *boss4 = make(39);
  EXPECT_TRUE(monster_get_end_of_wand(boss4, &end, &dir, &angle));
  // For class 39 the end of the wand lies 0.3 of the height above the position. The offset is
  // subtracted because y grows with depth.
  EXPECT_FLOAT_EQ(end.y, boss4->position.y - boss4->height * 0.3f);
}

// ---- lists --------------------------------------------------------------------------------------

TEST_F(Lists, delete_twice_links_once_and_destroy_frees_once) {
  unit *m = make(fixture_plain_class);
  // Taken before the deletes, since queueing does not lower the count: the unit leaves num_units
  // only when destroy_monsters frees it, and then once.
  const int32_t before = num_units;
  monster_delete(m);
  monster_delete(m);
  EXPECT_EQ(monster_delete_list, m);
  // Linking the unit a second time would make it its own successor, and a walk of the delete list
  // would then never reach the end. A null link shows it was queued once.
  EXPECT_EQ(m->type_next, nullptr);
  EXPECT_EQ(num_active_monsters, 0);
  EXPECT_EQ(monster_active_list, nullptr);
  destroy_monsters();
  EXPECT_EQ(monster_delete_list, nullptr);
  EXPECT_EQ(num_units, before - 1);
}

TEST_F(Lists, active_and_inactive_moves_keep_neighbours) {
  // New units go to the head, so the active list reads c, b, a. Taking out b therefore tests a
  // removal from the middle, where c must be joined to a.
  unit *a = make(2, 50.5f), *b = make(2, 52.5f), *c = make(2, 54.5f);
  monster_remove_active_list(b);
  monster_add_inactive_list(b);
  EXPECT_EQ(monster_active_list, c);
  EXPECT_EQ(c->type_next, a);
  EXPECT_EQ(monster_inactive_list, b);
  int32_t active = 0, inactive = 0;
  // The lengths reported for both lists are checked as well as the running counter, so links and
  // counter must agree after the move.
  monsters_count_lists(&active, &inactive);
  EXPECT_EQ(active, 2);
  EXPECT_EQ(inactive, 1);
  EXPECT_EQ(num_inactive_monsters, 1);
  // Moving b cleared its active flag, so a second removal from the active list must assert and
  // leave the inactive count at 1.
  std::string log = logged_asserts([&] { monster_remove_active_list(b); });
  EXPECT_NE(log.find("unit_flag_active_list"), std::string::npos);
  EXPECT_EQ(num_inactive_monsters, 1);
  // Deleting has to work from whichever list holds the unit; here that is the inactive one, which
  // ends up empty.
  monster_delete(b);  // from the inactive list
  EXPECT_EQ(monster_inactive_list, nullptr);
}

TEST_F(Lists, deleting_the_middle_of_the_forced_draw_chain_keeps_the_others_in_order) {
  unit *a = make(2, 50.5f), *b = make(2, 52.5f), *c = make(2, 54.5f);
  // The chain is built by hand as a, b, c. It is linked by unit ids, not pointers: the global
  // holds the first id, each record holds the next, and invalid_id ends it.
  force_draw_monster_id = a->id;
  mcd(a)->force_draw_next = b->id;
  mcd(b)->force_draw_next = c->id;
  mcd(c)->force_draw_next = invalid_id;
  // Deleting b must rewrite a's link to c, or the chain would lead through a unit that is about to
  // be freed. b's own link is cleared too, so it no longer leads into the chain.
  monster_delete(b);
  EXPECT_EQ(force_draw_monster_id, a->id);
  EXPECT_EQ(mcd(a)->force_draw_next, c->id);
  EXPECT_EQ(mcd(b)->force_draw_next, invalid_id);
  // Removing the first entry has no predecessor to patch, so the global itself must move on to c.
  monster_remove_force_draw(a);
  EXPECT_EQ(force_draw_monster_id, c->id);
}

TEST_F(Lists, a_delete_list_entry_without_the_flag_stops_the_walk_and_frees_nothing) {
  unit *m = make(2);
  monster_delete(m);
  // With its delete flag cleared the queued unit contradicts the list it is on. The walk must then
  // assert and stop with the unit still allocated and still at the head.
  m->flags &= ~unit_flag_delete;
  const int32_t before = num_units;
  std::string log = logged_asserts([] { destroy_monsters(); });
  EXPECT_NE(log.find("list->flags & unit_flag_delete"), std::string::npos);
  EXPECT_EQ(num_units, before);
  EXPECT_EQ(monster_delete_list, m);
  // Putting the flag back lets the second call free the unit, so the test does not leave it
  // queued.
  m->flags |= unit_flag_delete;
  destroy_monsters();
}

TEST_F(Lists, clearing_a_target_reaches_both_lists) {
  unit *a = make(2, 50.5f), *b = make(2, 52.5f);
  monster_remove_active_list(b);
  monster_add_inactive_list(b);
  // 77 serves only as an id to be matched; the test creates no target for it. One monster sits on
  // each list, so clearing only the active list would leave b's target behind.
  mcd(a)->target_id = mcd(b)->target_id = 77;
  monsters_clear_target(77);
  EXPECT_EQ(mcd(a)->target_id, invalid_id);
  EXPECT_EQ(mcd(b)->target_id, invalid_id);
}

// ---- scaling ------------------------------------------------------------------------------------

TEST_F(Scaling, level_from_depth) {
  // The level is depth x range / 1920 in integers, + 1 + start, capped at 100. For depth 1919 and
  // range 30 the quotient is 57570 / 1920 = 29, so start 10 gives 40, and start 90 gives 120, cut
  // to 100.
  world_level_start[0] = 10;
  world_level_range[0] = 30;
  struct {
    int32_t depth, start, range, level;
  } cases[] = {
      {0, 10, 30, 11},      // the top row: start + 1
      {1919, 10, 30, 40},   // the deepest row: start + range at most
      {960, 10, 30, 26},    // 960 x 30 / 1920 + 1 + 10
      {1919, 90, 30, 100},  // capped at 100
      {1920, 10, 30, 0},    // a depth equal to the row count is refused
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.depth);
    world_level_start[0] = c.start;
    world_level_range[0] = c.range;
    std::string log = logged_asserts([&] { EXPECT_EQ(calculate_ilevel_from_depth(world_main, c.depth, 0), c.level); });
    // Level 0 appears in the table only for the refused depth, so it also tells which case must
    // log the assert. The accepted depths must not log it.
    EXPECT_EQ(log.find("depth < world_end_zones") != std::string::npos, c.level == 0);
  }
  // Depth 0 is valid, as the first case shows, so these zeros come from the world number 3 and the
  // difficulty 12 being refused.
  EXPECT_EQ(calculate_ilevel_from_depth(3, 0, 0), 0);
  EXPECT_EQ(calculate_ilevel_from_depth(0, 0, 12), 0);
}

// Level 3 has factor 2.0: 200 hit points for the fixture's 100.
TEST_F(Scaling, base_hit_points_by_unique_state_nightmare_and_difficulty) {
  unit *m = make(fixture_plain_class, 60.5f, 3);
  ASSERT_NE(m, nullptr);
  struct {
    uint32_t flags;
    // How the expected values arise from 200: a unique gets x 12, or x 6 with power 3; a minion
    // gets x 6, or x 3 with power 3. In game style 1 the factor 0.5 takes the place of the level's
    // 2.0, so 100 becomes 50.
    int32_t power, kind, difficulty, ultra_hp, style, expected;
  } cases[] = {
      {0, 0, 0, 0, 0, 0, 200},
      {monster_flags_unique, 0, 0, 0, 0, 0, 2400},
      {monster_flags_unique, 3, 0, 0, 0, 0, 1200},
      {monster_flags_unique_minion, 0, 0, 0, 0, 0, 1200},
      {monster_flags_unique_minion, 3, 0, 0, 0, 0, 600},
      {0, 0, 1, 0, 0, 0, 300},      // nightmare kind 1: x 1.5
      {0, 0, 0, 7, 5000, 0, 5000},  // ultra with its own hit points
      {0, 0, 0, 7, 0, 0, 800},      // ultra without: x 4
      {0, 0, 0, 5, 5000, 0, 200},   // 5 is no ultra difficulty
      {0, 0, 0, 0, 0, 1, 50},       // game style 1: the creative factor 0.5
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.expected);
    // One unit serves all cases, so every input is written each time, zeros included. Otherwise a
    // multiplier from one case would carry over into the next.
    mcd(m)->flags = c.flags;
    mcd(m)->unique_power = c.power;
    row(fixture_plain_class).nightmare_kind = c.kind;
    row(fixture_plain_class).ultra_hp = c.ultra_hp;
    game_globals.difficulty = c.difficulty;
    game_style = c.style;
    EXPECT_EQ(monster_calculate_base_max_hps(m), c.expected);
  }
}

TEST_F(Scaling, base_stats_and_the_speed_draw) {
  for (int32_t speed = -2; speed <= 2; speed++) {
    SCOPED_TRACE(speed);
    // Created before the draw is scripted, so that the scripted value goes to
    // monster_set_base_stats and not to one of the creation's own draws.
    unit *m = make(fixture_plain_class, 60.5f, 3);
    // The draw's remainder by 5, less 2, is the speed, which gives -2 to 2. For speed 1, for
    // example, the scripted number must leave remainder 3.
    script({[speed](int r) { return r % 5 - 2 == speed; }});  // the speed is its one draw
    monster_set_base_stats(m);
    EXPECT_EQ(mcd(m)->base_stats.speed, speed);
    EXPECT_EQ(mcd(m)->base_stats.armor, 30);
    EXPECT_EQ(mcd(m)->base_stats.min_damage, 12);  // floor(10 x 1.2 + 0.5)
    EXPECT_EQ(mcd(m)->base_stats.max_damage, 24);
    EXPECT_EQ(mcd(m)->base_stats.critical_hit, 10);
    EXPECT_EQ(mcd(m)->max_hit_points, 200);
    // Setting the base stats also fills the live hit points up to the new maximum.
    EXPECT_EQ(m->stats.hit_points, 200);
  }
  game_style = 1;
  // Game style 1 leaves the armor at 0 even at level 50, where a normal monster of level 3 already
  // has 30.
  unit *creative = make(fixture_plain_class, 60.5f, 50);
  EXPECT_EQ(mcd(creative)->base_stats.armor, 0);
}

TEST_F(Scaling, nightmare_kinds_write_their_stats_and_flags) {
  unit *m = make(fixture_plain_class, 60.5f, 3);
  row(fixture_plain_class).nightmare_kind = 6;
  monster_set_base_stats(m);
  // The mask keeps bits 5 and 7 and the four bits from 8 up, which hold the kind. 0x6A0 is 0x600
  // for kind 6 plus 0x80 and 0x20 for the two abilities.
  EXPECT_EQ(mcd(m)->flags & 0xFA0u, 0x6A0u);  // sees walls, digs, kind 6
  EXPECT_GE(mcd(m)->nightmare_value, 7);
  EXPECT_LE(mcd(m)->nightmare_value, 13);
  // Kind 6 left its ability bits set. They are cleared because the check for kind 9 compares the
  // whole flag word, which must hold the kind and nothing else.
  mcd(m)->flags = 0;
  row(fixture_plain_class).nightmare_kind = 9;
  monster_set_base_stats(m);
  // The same class and level has armor 30 without a nightmare kind, so this kind makes it half as
  // much again.
  EXPECT_EQ(mcd(m)->base_stats.armor, 45);
  EXPECT_EQ(mcd(m)->flags, 9u << 8);
}

TEST_F(Scaling, live_hit_points_follow_a_changed_maximum) {
  unit *m = make(fixture_plain_class, 60.5f, 1);  // base 100
  struct {
    // The new maximum is the base 100 changed by the percentage, and live hit points keep their
    // share of it: 50 x 200 / 100 = 100. In the third case 1 x 10 / 1000 would round down to 0 and
    // kill a living monster, so 1 is kept.
    int32_t hp, old_max, percent, new_hp, new_max;
  } cases[] = {
      {50, 100, 100, 100, 200},  // the maximum grows to 200: 50 of 100 becomes 100
      {1, 1000, -99, 1, 1},      // 1 of 1000, maximum 1: at least 1 stays
      {1, 1000, -90, 1, 10},     // 1 of 1000 to 10 keeps 1
      {0, 0, 0, 0, 100},         // an old maximum below 1 gives its value
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.new_max);
    mcd(m)->base_stats.hit_points_percent = c.percent;
    mcd(m)->max_hit_points = c.old_max;
    m->stats.hit_points = c.hp;
    monster_calc_stats(m);
    EXPECT_EQ(mcd(m)->max_hit_points, c.new_max);
    EXPECT_EQ(m->stats.hit_points, c.new_hp);
  }
  // Negative hit points must end the recalculation early. The odd maximum of 77 would become 100
  // or another computed value if it did not.
  m->stats.hit_points = -5;
  mcd(m)->max_hit_points = 77;
  monster_calc_stats(m);
  EXPECT_EQ(mcd(m)->max_hit_points, 77);  // a dying monster is left as it is
}

TEST_F(Scaling, the_speed_stat_multiplies_the_walk_up_to_three_times) {
  unit *m = make(fixture_plain_class);
  row(fixture_plain_class).speed = 2.0f;
  struct {
    // The base walk is 2.0 x 0.0625 = 0.125, multiplied by 1 + speed / 20. Speed 20 doubles it, 40
    // triples it and 60 is held at three times. Speed -40 gives a factor of -1, so the walk
    // reverses. Status bit 0x1 halves the result, 0.375 to 0.1875.
    int32_t speed;
    uint32_t status;
    float walk;
  } cases[] = {
      {0, 0, 0.125f}, {60, 0, 0.375f}, {40, 0, 0.375f}, {20, 0, 0.25f}, {-40, 0, -0.125f}, {60, 0x1, 0.1875f},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.speed);
    m->stats.speed = c.speed;
    m->stats.status_flags = c.status;
    monster_set_velocity(m, 0.0625f);
    EXPECT_FLOAT_EQ(m->facing.x, c.walk);
    // The stored base velocity stays the unscaled argument, so setting it again does not multiply
    // the speed factor in twice.
    EXPECT_EQ(monster_get_base_velocity(m), 0.0625f);
  }
}

TEST_F(Scaling, hit_point_percent_never_divides_by_a_maximum_below_one) {
  unit *m = make(fixture_plain_class);
  mcd(m)->max_hit_points = 400;
  m->stats.hit_points = 100;
  // 100 of 400 is 25 percent.
  EXPECT_EQ(monster_get_hp_percent(m), 25);
  // Zero would divide by zero and a negative maximum would give a senseless percentage, so both
  // must assert and report 0.
  for (int32_t bad : {0, -5}) {
    mcd(m)->max_hit_points = bad;
    std::string log = logged_asserts([&] { EXPECT_EQ(monster_get_hp_percent(m), 0); });
    EXPECT_NE(log.find("max_hit_points > 0"), std::string::npos);
  }
}

TEST_F(Scaling, unique_bonuses) {
  unit *m = make(fixture_plain_class, 60.5f, 20);
  mcd(m)->flags |= monster_flags_unique;
  mcd(m)->unique_power = 4;
  // A round 10 makes the damage factor easy to read: the unique's 30 is x 3 and the minion's 20 is
  // x 2. Flags and power are set before the call because the bonuses are chosen by them.
  mcd(m)->base_stats.min_damage = 10;
  monster_unique_stats(m);
  EXPECT_EQ(mcd(m)->base_stats.min_damage, 30);
  EXPECT_EQ(mcd(m)->base_stats.speed, 4);
  EXPECT_EQ(mcd(m)->base_stats.rate_modifier, 50);
  unit *minion = make(fixture_plain_class, 62.5f, 20);
  mcd(minion)->flags |= monster_flags_unique_minion;
  mcd(minion)->unique_power = 9;
  mcd(minion)->base_stats.min_damage = 10;
  monster_unique_stats(minion);
  EXPECT_EQ(mcd(minion)->base_stats.min_damage, 20);
  EXPECT_EQ(mcd(minion)->base_stats.expansion_stats[3], 0x100);
}
using Dread = MonsterWorld;

// Foreground tiles of world 1's column x, rows y0..y1: solid rock, or only the solid flag over
// empty tiles (rock the surface search does not see).
void world1_rock(int32_t x, int32_t y0, int32_t y1, bool with_tiles = true) {
  // Both end rows are included, and the dungeon array is indexed by row first, then column.
  // Without tiles only the flag is added; tile[0] keeps what it held.
  for (int32_t y = y0; y <= y1; y++) {
    dungeon_location &t = world_list[world_secret].dungeon[y][x];
    if (with_tiles) t.tile[0] = 1;
    t.flags |= dbits_collide;
  }
}

TEST_F(Dread, the_dread_rises_out_of_the_rock_five_rows_over_the_ground_at_its_class_level) {
  struct dread_case {
    const char *name;
    int32_t monster_class;
    bool wall_beside;  // the next column holds rock at rows 193..197, where the dread would stand
    int32_t level;
    float y;
  };
  // The level depends on the summoned class: 100 for class 72, 60 for class 45 and 25 for the
  // plain class. The rock always starts at row 200, so only the wall in the next column changes
  // the height, from 196 up to 192.
  const dread_case cases[] = {
      {"flat ground", 72, false, 100, 196.0f},
      {"up past a wall", 45, true, 60, 192.0f},
      {"any other class", fixture_plain_class, false, 25, 196.0f},
  };
  // The size is set on row 44 although none of the cases summons class 44.
  row(44).world_width = 2.0f;
  row(44).world_height = 2.0f;
  int32_t column = 30;  // each case in a column of its own
  for (const dread_case &c : cases) {
    SCOPED_TRACE(c.name);
    // The cases use columns 40, 50 and 60, so rock laid for one does not stand in the way of
    // another.
    column += 10;
    world1_rock(column, 200, 210);
    if (c.wall_beside) world1_rock(column + 1, 193, 197);
    unit *player = make_player();
    ASSERT_NE(player, nullptr);
    const vector2d at{(float)column + 0.5f, 150.0f};
    // The player is moved into world 1 first, 50 rows above the rock, because the summon is
    // refused elsewhere.
    dungeon_unit_transfer_worlds(player, &at, world_secret);
    const int32_t before = live_units(unit_type_monster);
    monster_summon_halloween_dread(player, c.monster_class);
    ASSERT_EQ(live_units(unit_type_monster), before + 1);
    // New monsters go to the head of the active list, so the head right after the summon is the
    // dread.
    const unit *dread = monster_active_list;
    ASSERT_NE(dread, nullptr);
    EXPECT_EQ(dread->unit_class, c.monster_class);
    EXPECT_EQ(dread->world_id, world_secret);
    EXPECT_EQ(dread->level, c.level);
    EXPECT_EQ(dread->position.x, at.x);
    EXPECT_EQ(dread->position.y, c.y);
  }
}

TEST_F(Dread, no_dread_outside_world_1_nor_in_a_column_of_rock_to_the_top) {
  row(44).world_width = 2.0f;
  row(44).world_height = 2.0f;
  unit *player = make_player(2, 0, 1, 30.5f, 150.0f);
  ASSERT_NE(player, nullptr);
  const int32_t before = live_units(unit_type_monster);
  // The player has not been transferred yet, so this first summon must fail on the world check.
  std::string log = logged_asserts([&] { monster_summon_halloween_dread(player, 72); });
  EXPECT_NE(log.find("world_secret"), std::string::npos);
  // Beside the column, rock without tiles from the top of the world down: nowhere to stand.
  world1_rock(30, 200, 210);
  // Column 30 has real tiles, so the ground is still found. Column 31 has only the solid flag from
  // row 0 down, which blocks each place the dread could stand, so the failure comes from the
  // search for a free spot.
  world1_rock(31, 0, 210, false);
  const vector2d at{30.5f, 150.0f};
  dungeon_unit_transfer_worlds(player, &at, world_secret);
  log = logged_asserts([&] { monster_summon_halloween_dread(player, 72); });
  EXPECT_NE(log.find("free spot for the dread"), std::string::npos);
  // The count was taken before the first attempt, so one comparison covers both refused summons.
  EXPECT_EQ(live_units(unit_type_monster), before);
}
}  // namespace
