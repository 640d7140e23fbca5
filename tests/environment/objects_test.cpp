// World objects: making, rot, chopping and the falling top, use, chests and pick-up.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "../support/assert_log.h"
#include "core/gdi_main.h"
#include "environment/g_environment.h"
#include "environment/objects_local.h"
#include "generated/kvt_ids.h"
#include "items/item_defs.h"
#include "objects_fixture.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"
#include "vfx/g_emitters.h"

namespace {

// Each comparison adds 0 or 1, so the sum counts the recorded calls of that name whose first value
// equals a. With no such call it is 0.
int32_t count_calls(const object_world &rec, const char *what, int32_t a) {
  int32_t n = 0;
  for (const object_call &c : rec.of(what)) n += c.a == a;
  return n;
}

// The first half pins a fresh object's starting values. The second half overwrites the random ones
// it wants to follow and checks what a replacement inherits. draws_since() counts from its
// previous call, so a bare call discards the draws made during set-up.
TEST_F(objects_test, ANewObjectDrawsItsMirrorAndBothSizeSpreadsAndAReplacementKeepsTheLook) {
  unit *o = object_new(test_plain, 0);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(draws_since(), 3);
  const ocd *d = object_ocd(o);
  EXPECT_TRUE(o->forces.x == 1.0f || o->forces.x == -1.0f);
  EXPECT_GE(d->width_variation, -0.2f);
  EXPECT_LT(d->width_variation, 0.2f);
  EXPECT_GE(d->height_variation, -0.1f);
  EXPECT_LT(d->height_variation, 0.1f);
  EXPECT_EQ(d->obj_anim_index, -1);
  EXPECT_EQ(d->building_next_id, invalid_id);
  EXPECT_EQ(d->reserved_212[29], invalid_id);
  EXPECT_EQ(o->data_version, 3);
  EXPECT_TRUE(o->flags & unit_flag_active_list);
  EXPECT_EQ(num_objects, 1);

  // A y of 99.9999 keeps the object in row 99 while its foot practically touches row 100. Exactly
  // 100 would already belong to the next row.
  o->position = vector2d{100.5f, 99.9999f};
  object_place_in_world(o);
  // The mirror was drawn at random, so it is forced to a known side. A replacement that kept its
  // own draw would then match only by luck.
  o->forces.x = -1.0f;
  object_ocd(o)->object_flags |= planted | mound_73 | grown;
  draws_since();
  ASSERT_TRUE(spawn_object_type_replacement(o, test_crop));
  // The replacement uses up three draws like any new object, although the old look is then kept.
  // Skipping them would shift each later random result.
  EXPECT_EQ(draws_since(), 3);
  // A new object goes to the head of the active list, so the tests here find the latest one there
  // without needing its id.
  unit *next = object_active_list;
  ASSERT_NE(next, o);
  EXPECT_EQ(next->unit_class, test_crop);
  EXPECT_EQ(next->forces.x, -1.0f);
  EXPECT_EQ(object_ocd(next)->width_variation, d->width_variation);
  // The mask includes grown on purpose: how the object was planted carries over, but the new stage
  // must start out not yet grown.
  EXPECT_EQ(object_ocd(next)->object_flags & (planted | mound_73 | grown), planted | mound_73);
  // Replacing only flags the old object, which is why o and d can still be read here.
  // destroy_objects() frees it, and the count of one is the replacement.
  EXPECT_TRUE(o->flags & unit_flag_delete);
  destroy_objects();
  EXPECT_EQ(num_objects, 1);
}

// The tick count is set by hand and stays at 60 from then on, so each later object_process() call
// counts as a sixtieth step. Season and timer are then the only things that vary.
TEST_F(objects_test, RotIsArmedInStylesZeroAndTwoAndCountsOnlyOnTheSixtiethStepsOutsideWinter) {
  game_style = 1;
  EXPECT_FALSE(object_ocd(object_new(test_crop, 0))->object_flags & object_flag_rot);
  game_style = 2;
  unit *o = object_new(test_crop, 0);
  ocd *d = object_ocd(o);
  ASSERT_TRUE(d->object_flags & object_flag_rot);
  EXPECT_EQ(d->object_timer, 2);
  draws_since();
  // 59 is not a multiple of 60, so the timer of 2 must stay as it is. The next case uses 60 but in
  // season 3, which must also leave it alone.
  game_tick_count = 59;
  object_process(o);
  EXPECT_EQ(d->object_timer, 2);
  game_tick_count = 60;
  current_season = 3;
  object_process(o);
  EXPECT_EQ(d->object_timer, 2);
  // With the same tick of 60 but season 1, the timer falls from 2 to 1. Ordinary countdown steps
  // take no draw.
  current_season = 1;
  object_process(o);
  EXPECT_EQ(d->object_timer, 1);
  EXPECT_EQ(draws_since(), 0);
  object_process(o);  // ends: one draw decides the quarter-chance drop
  EXPECT_TRUE(o->flags & unit_flag_delete);
  EXPECT_EQ(draws_since(), 1);
  // The drop depends on chance, so either no item or one item is right. What is fixed is the
  // single draw.
  EXPECT_LE(rec.of("item_new").size(), 1u);

  // Without an interact item there is nothing to drop, so the end of the rot must delete the
  // object without taking the draw that would decide it.
  rows[test_crop].interact_item = -1;
  unit *bare = object_new(test_crop, 0);
  draws_since();
  // A timer of 1 makes the next counted step the last one. Tick 60 and season 1 still hold from
  // above.
  object_ocd(bare)->object_timer = 1;
  object_process(bare);
  EXPECT_TRUE(bare->flags & unit_flag_delete);
  EXPECT_EQ(draws_since(), 0);
}

// The struck tree stays the same unit and only changes its class from 11 to 13, while the top is a
// separate object of class 12. The top keeps the tree's id so that its landing can finish off the
// stump.
TEST_F(objects_test, AFelledTreeLeavesItsStumpAndATopThatFallsAwayAndDropsTimberOnTheGround) {
  // The ground starts at row 100, directly under the tree's foot at 99.9999, and spans the full
  // width of 512, so the top has something to land on wherever it falls.
  fill(0, 0, 100, 512, 104, test_tile_dirt);
  unit *player = make_player(200.5f, 99.9999f);
  (void)player;
  unit *tree = place(11, 200.5f, 99.9999f);
  ASSERT_NE(tree, nullptr);
  draws_since();
  // Minimum and maximum damage are both 30, so the result does not depend on the roll, which still
  // takes its draw.
  EXPECT_TRUE(object_chop(tree->id, 30, 30, 0));
  EXPECT_EQ(draws_since(), 1 + 3);  // the damage roll, the top's object_new
  EXPECT_EQ(tree->unit_class, 13);
  EXPECT_EQ(count_calls(rec, "player_gain_survival_exp", 75), 1);
  unit *top = object_active_list;
  ASSERT_EQ(top->unit_class, 12);
  const ocd *t = object_ocd(top);
  EXPECT_EQ(t->timber_speed, 0.01f);  // the player stands at the tree's x: it falls right
  EXPECT_EQ(t->timber_base_id, tree->id);

  int32_t steps = 0;
  // The limit of 1000 steps turns a top that never lands into a failed assertion instead of an
  // endless loop.
  while (!(top->flags & unit_flag_delete) && steps < 1000) {
    object_process(top);
    steps++;
  }
  ASSERT_LT(steps, 1000);
  // 1.57 is just under half pi, so the top has turned through about a quarter circle before it
  // ends. Reading t is still possible because the top is only flagged, not yet freed.
  EXPECT_GT(t->timber_angle, 1.57f);
  EXPECT_TRUE(tree->flags & unit_flag_delete);
  const std::vector<object_call> drops = rec.of("item_place_in_dungeon");
  ASSERT_EQ(drops.size(), 3u);
  for (int32_t i = 0; i < 3; i++) {
    EXPECT_EQ(drops[(size_t)i].a, test_top_item);
    // The drops lie one tile apart on the side of the fall, starting one tile from the trunk:
    // 200.5 gives 201.5, 202.5 and 203.5.
    EXPECT_FLOAT_EQ(drops[(size_t)i].position.x, 201.5f + (float)i);
    EXPECT_FLOAT_EQ(drops[(size_t)i].position.y, 99.9999f);
  }
  EXPECT_EQ(rec.of("dust").size(), 3u);
  // The stump is flagged as the top lands and an object of class 9 takes the head of the list, so
  // a felled tree leaves a new plant.
  EXPECT_EQ(object_active_list->unit_class, 9);
}

// Two equal blows of 5 are used: the first only makes the bush sway, the second breaks it. That
// works only if the damage of the first blow is kept between them.
TEST_F(objects_test, ABlowSwingsTheObjectUntilItBreaksIntoItsItemsAndAStump) {
  unit *bush = place(10, 100.5f, 99.9999f);
  draws_since();
  EXPECT_FALSE(object_chop(bush->id, 5, 5, 0));
  EXPECT_EQ(draws_since(), 1);  // min = max: the roll is still drawn
  const ocd *d = object_ocd(bush);
  EXPECT_TRUE(d->object_flags & swaying);
  EXPECT_FLOAT_EQ(d->sway_amplitude, 0.375f);
  EXPECT_EQ(d->sway_counter, 10);
  // Five steps are not enough to finish the swing, so the flag must still be set. The loop below
  // goes on counting from 5 and gives up at 200.
  for (int32_t i = 0; i < 5; i++) object_process(bush);
  EXPECT_TRUE(d->object_flags & swaying);  // never stops in mid-swing
  int32_t steps = 5;
  while ((d->object_flags & swaying) && steps < 200) {
    object_process(bush);
    steps++;
  }
  EXPECT_LT(d->sway_phase, 0.7f);  // it stopped just after a swing ended
  // The offset must return to exactly zero, otherwise the resting bush would stay slightly
  // displaced.
  EXPECT_EQ(d->sway_offset, 0.0f);

  EXPECT_TRUE(object_chop(bush->id, 5, 5, 0));
  EXPECT_TRUE(bush->flags & unit_flag_delete);
  EXPECT_EQ(object_active_list->unit_class, 9);
  // Breaking yields two items of 704 and one dust call, and the class 9 object found above is the
  // newest, as it is made by the same blow.
  EXPECT_EQ(count_calls(rec, "item_new", 704), 2);
  EXPECT_EQ(count_calls(rec, "dust", 10), 1);
}

// Three givers cover an extra chance of 150 percent, no extra chance, and a full inventory. The
// recorded calls are cleared between them so that each count belongs to one use.
TEST_F(objects_test, UseGivesTheItemAndExtraCopiesByPercentWithoutDrawsWhileTheInventoryIsFull) {
  unit *giver = place(test_giver, 100.5f, 99.9999f);
  draws_since();
  operate_object(giver);
  // 150 percent splits into a first hundred that is certain and a remaining 50 that may fail. With
  // the item itself that makes two or three.
  EXPECT_EQ(draws_since(), 2);  // one per hundred of 150 %
  const size_t given = rec.of("player_add_inventory_item").size();
  EXPECT_GE(given, 2u);  // the item and the sure copy
  EXPECT_LE(given, 3u);
  EXPECT_TRUE(giver->flags & unit_flag_delete);

  rec.calls.clear();
  unit *plain = place(test_giver0, 102.5f, 99.9999f);
  draws_since();
  operate_object(plain);
  EXPECT_EQ(draws_since(), 0);
  EXPECT_EQ(rec.of("player_add_inventory_item").size(), 1u);

  rec.calls.clear();
  // With no room the use must be refused before the extra copies are rolled, so a player with a
  // full inventory cannot shift the random sequence.
  rec.room = false;
  unit *full = place(test_giver, 104.5f, 99.9999f);
  draws_since();
  operate_object(full);
  EXPECT_EQ(draws_since(), 0);
  ASSERT_EQ(rec.of("ui_message_add_id").size(), 1u);
  EXPECT_EQ(rec.of("ui_message_add_id")[0].a, 138);
  EXPECT_EQ(rec.of("channel_play").back().a, 2);
  EXPECT_FALSE(full->flags & unit_flag_delete);
}

// The rows pair up to show which input decides. Depth 330 gives table 11 at difficulty 0 but 64 at
// difficulty 1, while world 2 gives 81 at two depths and two difficulties.
TEST_F(objects_test, AChestPicksItsTreasureTableByZoneDifficultyAndWorld) {
  struct chest_case {
    uint32_t world;
    float y;
    int32_t difficulty, table;
  };
  const chest_case cases[] = {{0, 100, 0, 4},   {0, 330, 0, 11},  {0, 700, 0, 18}, {0, 1000, 0, 24},
                              {0, 1300, 0, 28}, {0, 1700, 0, 64}, {0, 1950, 0, 4}, {0, 330, 1, 64},
                              {1, 330, 0, 11},  {2, 330, 0, 81},  {2, 100, 3, 81}};
  for (const chest_case &c : cases) {
    game_globals.difficulty = c.difficulty;
    rec.calls.clear();
    // A chest does not have to pick treasure, so up to 20 are opened until one does. Each must be
    // used up whether or not it picked.
    for (int32_t i = 0; i < 20 && rec.of("treasure_pick").empty(); i++) {
      unit *chest = object_new(object_class_chest, c.world);
      // The position is set directly without placing the chest in the world, since only its depth
      // matters for the table.
      chest->position = vector2d{100.5f, c.y};
      operate_chest(chest, false);
      EXPECT_TRUE(chest->flags & unit_flag_delete);
    }
    ASSERT_FALSE(rec.of("treasure_pick").empty());
    for (const object_call &pick : rec.of("treasure_pick")) EXPECT_EQ(pick.b, c.table) << c.world << " " << c.y;
  }
  // The depths 320 and 321 sit on either side of a band limit, so 320 itself still belongs to the
  // upper band. World 2 has its own table here too.
  const chest_case rare[] = {{0, 320, 0, 5}, {0, 321, 0, 13}, {2, 100, 0, 82}};
  for (const chest_case &c : rare) {
    rec.calls.clear();
    unit *chest = object_new(object_type_closed_rare_chest, c.world);
    chest->position = vector2d{100.5f, c.y};
    // No retry is needed as for ordinary chests: one rare chest must make at least two picks, and
    // they must come from the same table.
    operate_rare_chest(chest, false);
    const std::vector<object_call> picks = rec.of("treasure_pick");
    ASSERT_GE(picks.size(), 2u);
    for (const object_call &pick : picks) EXPECT_EQ(pick.b, c.table);
  }
}

// The failure is forced on the first treasure. Opening must still run to its end, because a chest
// that stayed closed could be opened again for more gold.
TEST_F(objects_test, AChestWhoseTreasureFailsStillOpensSoItsLootIsNeverLeftBesideAClosedChest) {
  rec.treasure_fail_after = 0;
  // The condition is tested before the calls are cleared, so the loop stops with the calls of the
  // chest that tried a treasure still recorded for the final check.
  for (int32_t i = 0; i < 20 && rec.of("treasure_pick").empty(); i++) {
    rec.calls.clear();
    unit *chest = place(object_class_chest, 100.5f + (float)i, 99.9999f);
    const std::string log = logged_asserts([&] { operate_chest(chest, true); });
    EXPECT_TRUE(chest->flags & unit_flag_delete);
    EXPECT_EQ(object_active_list->unit_class, 75);  // the opened chest
    // A chest that made no pick has nothing to fail on, so the logged assertion is required only
    // when a pick took place.
    if (!rec.of("treasure_pick").empty()) {
      EXPECT_NE(log.find("item_class != -1"), std::string::npos);
    }
    for (const object_call &c : rec.of("item_create")) EXPECT_EQ(c.a, 0);  // only the gold was made
  }
  EXPECT_FALSE(rec.of("treasure_pick").empty());
}

// The same crop is picked twice, first without room and then with it. The second pick shows that
// the refusal left the crop fully usable.
TEST_F(objects_test, ACropPickedWithAFullInventoryIsRefusedWithoutADrawAndStays) {
  rec.crop_item = 701;
  make_player(90.5f, 99.9999f);
  unit *crop = place(test_crop, 100.5f, 99.9999f);
  rec.room = false;
  draws_since();
  object_pick_up(crop, true);
  EXPECT_EQ(draws_since(), 0);
  ASSERT_EQ(rec.of("ui_message_add_id").size(), 1u);
  EXPECT_EQ(rec.of("ui_message_add_id")[0].a, 138);
  EXPECT_EQ((uint32_t)rec.of("ui_message_add_id")[0].b, 0xFFFF0000u);
  EXPECT_EQ(rec.of("channel_play").back().a, 2);
  EXPECT_FALSE(crop->flags & unit_flag_delete);
  EXPECT_TRUE(rec.of("item_new").empty());

  rec.room = true;
  rec.calls.clear();
  // The flag remembers which mound the crop stood on, and the harvest turns it back into an object
  // of class 73.
  object_ocd(crop)->object_flags |= mound_73;
  object_pick_up(crop, true);
  EXPECT_TRUE(crop->flags & unit_flag_delete);
  EXPECT_EQ(count_calls(rec, "player_add_inventory_item", 701), 1);
  EXPECT_EQ(count_calls(rec, "player_gain_survival_exp", 25), 1);
  EXPECT_EQ(object_active_list->unit_class, 73);  // a harvest brings its mound back
}

TEST_F(objects_test, AGrowingCropCountsADayForEachGrowingStageLeftUntilItRipens) {
  // 140 -> 141 -> 142 grow (one stage a day) into the ripe 143; 144 grows into nothing; 145 and
  // 146 replace each other for ever.
  rows[140].growth_rate = 3;
  rows[141].growth_rate = 2;
  rows[142].growth_rate = 1;
  rows[140].replace = 141;
  rows[141].replace = 142;
  rows[142].replace = 143;
  rows[144].growth_rate = 1;
  rows[145].growth_rate = rows[146].growth_rate = 1;
  rows[145].replace = 146;
  rows[146].replace = 145;
  struct grow_case {
    int32_t object_class;
    int32_t days;
  };
  // Stages are counted, not rates: 140 passes through 140, 141 and 142 and gives 3, although their
  // rates add up to 6. A stage without a growth rate ends the count, so the ripe 143 gives 0.
  const grow_case cases[] = {{140, 3}, {141, 2}, {142, 1}, {143, 0}, {144, 1}, {test_plain, 0}};
  for (const grow_case &c : cases) EXPECT_EQ(object_class_get_grow_days(c.object_class), c.days) << c.object_class;
  // A looping table ends after one round of the table.
  EXPECT_EQ(object_class_get_grow_days(145), num_object_types);
  // The two values lie just outside the range on either side. Both are caught by the same
  // assertion and must give 0 rather than read beyond the table.
  for (int32_t bad : {-1, num_object_types}) {
    const std::string log = logged_asserts([&] { EXPECT_EQ(object_class_get_grow_days(bad), 0); });
    EXPECT_NE(log.find("object_class < num_object_definitions"), std::string::npos);
  }
}

}  // namespace

namespace {

// An empty emitter list is a claim too: placing that class must create none. The order of the
// pairs matters, as they are compared as a sequence.
struct placing_case {
  int32_t object_class;
  std::vector<std::pair<int32_t, float>> emitters;  // type and height offset, in creation order
  bool platform;                                    // the second platform kind on its own tile
  bool tall;                                        // the tall-object flag twelve rows up
};

// What placing each class into the world adds: its emitters, platforms and tall-object flags. Taking
// a placed platform back out of the world (the world's removal and the pick-up of a big platform)
// clears the flag it set, and freeing a tall object clears its flag.
TEST_F(objects_test, PlacingAClassGivesItsEmittersPlatformsAndTallFlagAndRemovalTakesThemBack) {
  emitters_init();
  const placing_case cases[] = {
      {0, {{2, -1.25f}}, false, false},
      {1, {{2, -1.25f}}, false, false},
      {4, {{2, -1.25f}}, false, false},
      {181, {{2, -1.25f}}, false, false},
      {5, {{48, -1.5f}}, false, false},
      {30, {{1, -3.1f}}, false, false},
      {84, {{8, -1.0f}}, false, false},
      {88, {{26, -1.5f}}, false, false},
      {161, {{26, -1.5f}}, false, false},
      {102, {{9, -0.8f}}, false, false},
      {14, {}, false, true},
      {22, {}, false, true},
      {164, {}, false, true},
      {165, {}, false, true},
      {168, {}, false, true},
      {35, {}, true, false},
      {178, {}, true, false},
      {34, {{8, -2.0f}, {42, -2.0f}}, false, false},
      {test_plain, {}, false, false},
  };
  // The tall flag is looked for twelve rows above the foot, here in row 87.
  const int32_t x = 200, y = 99;
  for (const placing_case &c : cases) {
    SCOPED_TRACE(c.object_class);
    // Each case starts from cleared rows, so a flag left by the class before it cannot make this
    // one pass.
    clear_rows(0, 0, 400);
    unit *o = place(c.object_class, x + 0.5f, y + 0.9999f);
    ASSERT_NE(o, nullptr);
    std::vector<std::pair<int32_t, float>> got;
    // Unused emitter slots hold invalid_id and are skipped, which leaves just the emitters this
    // object owns, in slot order.
    for (uint32_t e : o->emitter_ids)
      if (e != invalid_id) got.emplace_back(emitters[e].emitter_type, emitters[e].offset.y);
    EXPECT_EQ(got, c.emitters);
    const uint32_t own = dungeon_tile(0, x, y)->flags, above = dungeon_tile(0, x, y - 12)->flags;
    EXPECT_EQ((own & dbits_platform_2) != 0, c.platform);
    EXPECT_EQ(own & dbits_platform, 0u);  // the terrain's own platform is never set by an object
    EXPECT_EQ((above & dbits_tall_obj) != 0, c.tall);
    if (c.object_class == 34) {
      EXPECT_EQ(placed_homestone_id, o->id);
      EXPECT_TRUE(object_ocd(o)->object_flags & homestone_aura);
    }
    if (c.platform) {
      object_remove_from_world(o);
      EXPECT_EQ(dungeon_tile(0, x, y)->flags & dbits_platforms, 0u);
      // The platform is placed a second time because the removal above has already cleared its
      // flag. Without that, platform_remove() would have nothing to clear and the check would
      // prove nothing.
      object_place_in_world(o);
      ASSERT_TRUE(dungeon_tile(0, x, y)->flags & dbits_platform_2);
      platform_remove(o);
      EXPECT_EQ(dungeon_tile(0, x, y)->flags & dbits_platforms, 0u);
    }
    // Deleting only flags the object, and its tile flag is checked after destroy_objects() has
    // freed it. Classes that set no tall flag pass this check unchanged.
    object_delete(o);
    destroy_objects();
    EXPECT_EQ(dungeon_tile(0, x, y - 12)->flags & dbits_tall_obj, 0u);
  }
  emitters_free();
}

}  // namespace
