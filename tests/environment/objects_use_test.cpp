// World objects: use by class, doors, shrines, the homestone aura, falls and the hover popup.
#include <gtest/gtest.h>

#include "../support/assert_log.h"
#include "core/gdi_main.h"
#include "environment/objects_local.h"
#include "generated/kvt_ids.h"
#include "objects_fixture.h"
#include "ui/g_ui_crafting.h"
#include "ui/g_ui_cursor.h"
#include "ui/g_ui_popup.h"
#include "units/g_client.h"
#include "world/g_dungeon.h"

namespace {

// The sum of the comparisons is the number of calls of that name whose first value is a. Calls
// with another first value are left out, unlike in a plain size check.
int32_t count_calls_of(const object_world &rec, const char *what, int32_t a) {
  int32_t n = 0;
  for (const object_call &c : rec.of(what)) n += c.a == a;
  return n;
}

// The characters are converted into a local buffer and returned as a std::string, which copies
// them before the buffer goes away. The line number is used unchecked, so it must name an existing
// popup line.
std::string popup_text(int32_t line) {
  char out[1024];
  safestring_to_char(&popup_lines[line].text, out);
  return out;
}

// The plain object has neither kind of row set and is turned down silently. The crop may be
// operated, so its refusal comes only from the player's right to use the mound.
TEST_F(objects_test, UseNeedsAnOperateOrCraftingRowAndAPlantOnAForbiddenMoundIsRefused) {
  unit *plain = place(test_plain, 100.5f, 99.9999f);
  EXPECT_FALSE(object_interact(plain));
  EXPECT_TRUE(rec.of("channel_play").empty());

  rows[test_crop].can_operate = 1;
  rec.crop_item = 701;
  unit *crop = place(test_crop, 102.5f, 99.9999f);
  // The crop carries its mound only as a flag, so the question to the player must be put for class
  // 152 and not for the crop's own class.
  object_ocd(crop)->object_flags |= mound_152;
  rec.may_interact = false;
  EXPECT_FALSE(object_interact(crop));
  object_pick_up(crop, true);
  EXPECT_FALSE(crop->flags & unit_flag_delete);
  const std::vector<object_call> asked = rec.of("player_can_interact_object");
  // Using and picking up are separate ways to the same harvest. Two recorded questions with the
  // same values show that neither way skips the check.
  ASSERT_EQ(asked.size(), 2u);
  for (const object_call &c : asked) {
    EXPECT_EQ(c.a, 152);
    EXPECT_EQ(c.b, 3374);
  }
}

// The two door classes name each other as replacement, so opening and closing both make a new
// object and flag the old one. Pointers to the old door are good only for checking that flag.
TEST_F(objects_test, ADoorOpensAndClosesThroughItsCounterpartButNotOverAUnitInTheWay) {
  fill(0, 0, 100, 512, 101, test_tile_dirt);
  for (int32_t c : {78, 79}) {
    rows[c].can_operate = 1;
    // A height of 24 pixels covers rows 97 to 99 for a door whose foot is in row 99. Row 97 is
    // therefore its top tile, the one a wrong height would miss.
    rows[c].pixel_height = 24;  // three rows
  }
  rows[78].replace = 79;
  rows[79].replace = 78;
  unit *door = place(78, 100.5f, 99.9999f);
  EXPECT_TRUE(tile(0, 100, 97).flags & dbits_collide);
  EXPECT_TRUE(object_interact(door));
  EXPECT_TRUE(door->flags & unit_flag_delete);
  EXPECT_FALSE(tile(0, 100, 97).flags & dbits_collide);
  unit *open = object_active_list;
  ASSERT_EQ(open->unit_class, 79);

  rec.calls.clear();
  // Closing brings back the colliding tiles, so a unit standing there would be caught in them. The
  // refusal must leave the open door and its tiles untouched.
  rec.unit_in_the_way = true;
  object_interact(open);
  EXPECT_FALSE(open->flags & unit_flag_delete);
  EXPECT_TRUE(rec.of("channel_play").empty());  // not even a sound
  rec.unit_in_the_way = false;
  // The same open door is used again once the way is free, which shows that the refused attempt
  // did not use it up.
  object_interact(open);
  EXPECT_TRUE(open->flags & unit_flag_delete);
  EXPECT_EQ(object_active_list->unit_class, 78);
  EXPECT_TRUE(tile(0, 100, 99).flags & dbits_collide);
  EXPECT_TRUE(tile(0, 100, 97).flags & dbits_collide);

  // A selected open door shows yellow in reach, red when it could not close.
  unit *shown = place(79, 110.5f, 99.9999f);
  shown->client_flags[0] = client_flag_selected;
  for (bool blocked : {false, true}) {
    rec.unit_in_the_way = blocked;
    // The vertices are reset before each drawing, so the count of 20 and the first colour belong
    // to this pass alone.
    objects_reset_vertices();
    object_draw(shown);
    ASSERT_EQ(object_vertex_count, 20);
    EXPECT_EQ(object_vertices[0].colour, blocked ? 0xFFFF0000u : 0xFFFFFF00u);
  }
}

// The first shrine has kind 4 and the later ones kind 1. Both are used up, but only kind 1 may add
// the buff and touch the achievement count.
TEST_F(objects_test, AShrineBlessesAndCountsToTenButAKindFourShrineOnlySaysSo) {
  make_player(90.5f, 99.9999f);
  rows[84].can_operate = 1;
  unit *shrine = place(84, 100.5f, 99.9999f);
  object_ocd(shrine)->object_param = 4;
  object_interact(shrine);
  EXPECT_TRUE(shrine->flags & unit_flag_delete);
  ASSERT_EQ(rec.of("ui_message_add_id").size(), 1u);
  EXPECT_EQ(rec.of("ui_message_add_id")[0].a, 128);
  EXPECT_TRUE(rec.of("unit_buffdebuff_add").empty());
  EXPECT_TRUE(rec.of("player_set_achievement_data").empty());

  // Starting at 9 puts the limit between the two shrines: the first reaches 10 and completes the
  // achievement, the second still blesses but must not complete it again.
  rec.achievement_data = 9;
  for (int32_t i = 0; i < 2; i++) {
    rec.calls.clear();
    unit *next = place(84, 102.5f + (float)i, 99.9999f);
    object_ocd(next)->object_param = 1;
    object_interact(next);
    ASSERT_EQ(rec.of("unit_buffdebuff_add").size(), 1u);
    EXPECT_EQ(rec.of("unit_buffdebuff_add")[0].a, 46);
    EXPECT_EQ(rec.of("ui_message_add_id")[0].a, 127);
    EXPECT_EQ(rec.of("player_complete_achievement").size(), i == 0 ? 1u : 0u);
  }
  // The count stays at 10 after the second shrine instead of going on to 11.
  EXPECT_EQ(rec.achievement_data, 10);
}

// The world is 512 wide, so from 487.5 to the stone at 5.5 it is 5.5 + 512 - 487.5 = 30 tiles
// across the seam. Without the wrap it would be 482, far out of reach.
TEST_F(objects_test, TheHomestoneAuraReachesThirtyTilesAcrossTheWrapButNotRowThreeHundredTwenty) {
  unit *player = make_player(487.5f, 99.9999f);
  unit *stone = place(object_class_homestone, 5.5f, 99.9999f);
  EXPECT_EQ(placed_homestone_id, stone->id);
  ASSERT_TRUE(object_ocd(stone)->object_flags & homestone_aura);
  // 61 is not a multiple of 60 and must do nothing although the player is in reach. 120 is one and
  // gives the buff.
  game_tick_count = 61;
  object_process(stone);
  EXPECT_TRUE(rec.buffs.empty());  // only every 60 steps
  game_tick_count = 120;
  object_process(stone);
  ASSERT_EQ(rec.buffs.size(), 1u);
  EXPECT_EQ(rec.buffs[0], 126);
  player->position = vector2d{486.5f, 99.9999f};  // 31 tiles
  object_process(stone);
  // One tile further the buff must be taken away, not just left to stand: the entry that held 126
  // becomes -1.
  EXPECT_EQ(rec.buffs[0], -1);
  // Player and stone now share the same spot, so the distance is 0 and only row 320 can keep the
  // aura from working.
  player->position = vector2d{5.5f, 320.0f};
  stone->position.y = 320.0f;
  object_process(stone);
  EXPECT_EQ(rec.buffs.size(), 1u);
}

// The second argument decides: false leaves the chest untouched, true breaks it. Its loot is then
// spilled, but nothing takes the place of the chest.
TEST_F(objects_test, AFallingChestSpillsItsLootWithoutLeavingAnOpenedChest) {
  unit *chest = place(object_class_chest, 100.5f, 99.9999f);
  object_fall(chest, false);  // a soft fall leaves chests standing
  EXPECT_FALSE(chest->flags & unit_flag_delete);
  object_fall(chest, true);
  EXPECT_TRUE(chest->flags & unit_flag_delete);
  EXPECT_FALSE(object_ocd(chest)->object_flags & object_flag_in_world);
  // The list is already empty without a call to destroy_objects(), so the chest has left it and no
  // opened chest was added. Using a chest by hand would put one of class 75 here.
  EXPECT_EQ(object_active_list, nullptr);
  EXPECT_GE(rec.of("item_place_in_dungeon").size(), 2u);
}

// The second argument tells whether the object is in reach. One giver serves all cases, with its
// flags and timer changed between them to switch the kind of countdown.
TEST_F(objects_test, ThePopupShowsHintsInRedWithoutKeysOutOfRangeAndATimedObjectsSeconds) {
  rows[test_giver].display_string = -1;
  unit *giver = place(test_giver, 100.5f, 99.9999f);
  object_set_popup(giver, false, false);
  ASSERT_EQ(rec.of("popup_add_key_hint").size(), 2u);
  for (const object_call &c : rec.of("popup_add_key_hint")) {
    EXPECT_EQ((uint32_t)c.c, 0xFFFF0000u);
    EXPECT_LE(c.b, 0);  // no key name
  }
  rec.calls.clear();
  object_set_popup(giver, true, false);
  ASSERT_EQ(rec.of("popup_concat_key_hint").size(), 1u);
  EXPECT_EQ(rec.of("popup_concat_key_hint")[0].a, 121);
  // In reach the hint is white and one more piece with the value 121 is appended to it, where out
  // of reach two red hints without a key were added.
  EXPECT_EQ((uint32_t)rec.of("popup_add_key_hint")[0].c, 0xFFFFFFFFu);

  object_ocd(giver)->object_flags |= timed;
  // The timer of a timed object counts steps, sixty to the second. 125 steps are two full seconds,
  // and the remaining 5 are cut off, so the line reads 2s.
  object_ocd(giver)->object_timer = 125;
  start_assert_log();  // the tests have no string table
  object_set_popup(giver, true, false);
  take_assert_log();
  ASSERT_EQ(num_popup_lines, 2);
  EXPECT_EQ(popup_text(1), "2s");
  EXPECT_EQ(popup_lines[1].popup_line_colour, 0xFF00FF00u);

  // The flags are assigned, not added, so that timed is gone and only the rot countdown is shown.
  // The in-world flag is kept because the object is still placed.
  object_ocd(giver)->object_flags = object_flag_rot | object_flag_in_world;
  // A rot timer is already in seconds, as it falls once per 60 steps. 75 therefore shows as 1m
  // 15s, where a division by 60 would leave 1s.
  object_ocd(giver)->object_timer = 75;
  start_assert_log();
  object_set_popup(giver, true, false);
  take_assert_log();
  EXPECT_EQ(popup_text(1), "1m 15s");
  EXPECT_EQ(popup_lines[1].popup_line_colour, 0xFF00FF00u);
  object_ocd(giver)->object_timer = 59;
  // At 59 the minutes part disappears and the colour turns red. The timed object above stayed
  // green at 2s, so the colour does not follow from the remaining seconds alone.
  start_assert_log();
  object_set_popup(giver, true, false);
  take_assert_log();
  EXPECT_EQ(popup_text(1), "59s");
  EXPECT_EQ(popup_lines[1].popup_line_colour, 0xFFFF0000u);
}

}  // namespace

namespace {

// The picked item and the ore are both 720, so one list of calls counts everything the player
// gets. The number of draws tells how far the ore rolls went.
TEST_F(objects_test, AnOreAlwaysGivesOneAndAtMostASecondAfterItsTwoDraws) {
  make_player(90.5f, 99.9999f);
  rows[test_plain].can_pickup = 1;
  rows[test_plain].pickup_item = 720;
  rec.ore_item = 720;
  int32_t seconds = 0;
  for (int32_t i = 0; i < 40; i++) {
    rec.calls.clear();
    // Each ore gets its own column, so an earlier one that is flagged but not yet freed does not
    // share its tile.
    unit *ore = place(test_plain, 100.5f + (float)i, 99.9999f);
    draws_since();
    object_pick_up(ore, true);
    const int32_t draws = draws_since();
    const int32_t given = (int32_t)rec.of("player_add_inventory_item").size();
    // The picked item, the first ore, and the second when the second draw allows it.
    ASSERT_TRUE(given == 2 || given == 3);
    // Two draws are taken in either case. Only when the second one succeeds does a third follow,
    // and that one must not add to the three items.
    EXPECT_EQ(draws, given == 2 ? 2 : 3);  // a third draw never gives a third ore
    seconds += given == 3;
    EXPECT_TRUE(ore->flags & unit_flag_delete);
  }
  // Over 40 ores the second ore must turn up at least once and stay away at least once. Otherwise
  // the roll would be fixed and the check above would test only one branch.
  EXPECT_GT(seconds, 0);
  EXPECT_LT(seconds, 40);
}

// The pet starts at its player's foot height and 3.5 columns behind, so it has to climb as well as
// close in. Sixty follow steps must be enough to settle it.
TEST_F(objects_test, AFlyingPetSettlesBetweenOneAndTwoTilesAboveItsPlayersFeet) {
  unit *player = make_player(100.5f, 99.9999f);
  const uint32_t id = ambient_spawn(0, player->id, &player->position, test_flying_pet);
  unit *pet = unit_from_id(id);
  const vector2d low{97.0f, 99.9999f};
  dungeon_warp_unit(pet, &low);
  for (int32_t i = 0; i < 60; i++) ambient_fly_follow(pet, player);
  // Rows count downwards, so a pet that hovers higher has the smaller y and the difference is its
  // height above the feet.
  const float above = player->position.y - pet->position.y;
  EXPECT_GE(above, 1.0f);
  EXPECT_LE(above, 2.0f);
  // The target is 1.5 columns behind the player, 100.5 - 1.5 = 99.0. The tolerance allows for the
  // pet still drifting around it.
  EXPECT_NEAR(pet->position.x, 99.0f, 0.3f);
}

}  // namespace

namespace {

// Three objects separate the reasons for staying active: one may rest and is out of view, one has
// a class that may not rest, and one may rest but was in view.
TEST_F(objects_test, OutOfViewObjectsRestWhenTheirClassMayAndThePortalIconIsPlacedOnceSeen) {
  rows[test_plain].can_deactivate = 1;
  unit *resting = place(test_plain, 100.5f, 99.9999f);
  unit *portal = place(object_type_secret_portal, 102.5f, 99.9999f);
  unit *seen_one = place(test_plain, 104.5f, 99.9999f);
  seen_one->flags |= unit_flag_in_view;
  objects_process();
  EXPECT_FALSE(resting->flags & unit_flag_active_list);
  EXPECT_EQ(object_inactive_list, resting);
  EXPECT_TRUE(portal->flags & unit_flag_active_list);  // its class may not rest
  EXPECT_TRUE(seen_one->flags & unit_flag_active_list);
  // The pass uses up the in-view flag. An object has to be marked again before the next pass, or
  // it rests then like the first one.
  EXPECT_FALSE(seen_one->flags & unit_flag_in_view);
  EXPECT_EQ(num_active_objects, 2);
  EXPECT_EQ(num_inactive_objects, 1);

  objects_process();
  EXPECT_TRUE(rec.of("permanent_map_icon").empty());  // not seen yet
  // Being seen is marked anew before each pass that should try the icon. The mark alone does not
  // place it, as the map may still refuse.
  object_ocd(portal)->object_flags |= seen;
  objects_process();
  ASSERT_EQ(rec.of("permanent_map_icon").size(), 1u);  // refused: tried again when seen again
  EXPECT_EQ(rec.icon_palette, 0xFFA843EFu);
  EXPECT_EQ(rec.icon_corner, 0);
  // A refusal must leave this at 0. If it were set on the first attempt, the icon would not be
  // tried again at the next sighting.
  EXPECT_EQ(object_ocd(portal)->map_icon_placed, 0);
  rec.icon_taken = true;
  object_ocd(portal)->object_flags |= seen;
  objects_process();
  EXPECT_EQ(object_ocd(portal)->map_icon_placed, 1);
  object_ocd(portal)->object_flags |= seen;
  objects_process();
  // The third sighting adds no call: the two recorded ones are the refused attempt and the
  // accepted one.
  EXPECT_EQ(rec.of("permanent_map_icon").size(), 2u);
}

// The class is changed before freeing, so the flag in row 87 can be cleared only if freeing does
// not go by the current class being a tall one.
TEST_F(objects_test, ATreeTurnedIntoAStumpClearsItsTallFlagWhenFreedAndABadPositionMakesNoObject) {
  unit *tree = place(14, 100.5f, 99.9999f);
  EXPECT_TRUE(tile(0, 100, 87).flags & dbits_tall_obj);
  tree->unit_class = 16;
  object_delete(tree);
  object_delete(tree);  // a second delete changes nothing
  destroy_objects();
  EXPECT_FALSE(tile(0, 100, 87).flags & dbits_tall_obj);
  EXPECT_EQ(num_objects, 0);
  // A further pass with nothing left to free must do no harm, nor count the tree a second time.
  destroy_objects();

  // Valid columns run from 0 to below 512, so 512.0 is the first value outside.
  const vector2d outside{512.0f, 99.9999f};
  // The id starts as 0, not invalid_id, so the failure value must really have come from
  // object_create().
  uint32_t id = 0;
  const std::string log = logged_asserts([&] { id = object_create(0, &outside, test_plain, 0); });
  EXPECT_EQ(id, invalid_id);
  EXPECT_NE(log.find("object->position.x < (float)irlg_width"), std::string::npos);
  destroy_objects();
  // The rejected object may not linger: after the clean-up neither the count nor the active list
  // may hold it.
  EXPECT_EQ(num_objects, 0);
  EXPECT_EQ(object_active_list, nullptr);
}

}  // namespace

namespace {

// A season number picks a bit of season_flags. With 0x1 only season 0 is allowed, and seasons 1, 2
// and 3 each find their bit clear.
TEST_F(objects_test, TheSeasonEndsItsObjectsExceptInTheBadlandsAndTheHardyOnesInWinter) {
  rows[test_plain].season_flags = 0x1;  // lives in spring only
  rows[test_plain].season_item = 730;
  rows[26].season_flags = 0x1;
  rows[26].replace = test_crop;
  unit *flower = place(test_plain, 100.5f, 99.9999f);
  object_change_season(flower, 0);
  EXPECT_FALSE(flower->flags & unit_flag_delete);
  // The mound under the flower is remembered as a flag and comes back as an object of class 153
  // when the flower ends.
  object_ocd(flower)->object_flags |= mound_153;
  object_change_season(flower, 1);
  EXPECT_TRUE(flower->flags & unit_flag_delete);
  EXPECT_EQ(count_calls_of(rec, "item_new", 730), 1);
  EXPECT_EQ(object_active_list->unit_class, 153);

  // World 2 with a season whose bit is clear would end the same class elsewhere. The object
  // survives, so the world is looked at before the season flags count.
  unit *badlands = object_new(test_plain, 2);
  badlands->position = vector2d{100.5f, 50.0f};
  object_change_season(badlands, 2);
  EXPECT_FALSE(badlands->flags & unit_flag_delete);

  unit *hardy = place(26, 104.5f, 99.9999f);
  // Clearing regrows takes away the flag that could have kept the plant in its present form, so it
  // moves on to the class in its replace field.
  object_ocd(hardy)->object_flags &= ~regrows;
  object_change_season(hardy, 3);  // spared in winter, but turned into its next stage
  EXPECT_TRUE(hardy->flags & unit_flag_delete);
  EXPECT_EQ(object_active_list->unit_class, test_crop);
  // The total is still the one item from the flower, so neither the object in the badlands nor the
  // hardy plant dropped another.
  EXPECT_EQ(count_calls_of(rec, "item_new", 730), 1);
}

// The return value does not tell whether a replacement took place. The planted object gives true
// and the sapling, grown but not planted, gives false, yet both are replaced.
TEST_F(objects_test, TheGrowthTestReplacesGrownObjectsAndTellsAPlantedOneStepCrop) {
  rows[12].replace = 13;
  rows[12].growth_rate = 1;
  unit *young = place(12, 100.5f, 99.9999f);
  EXPECT_FALSE(object_test_blossom(young));  // not grown yet
  EXPECT_FALSE(young->flags & unit_flag_delete);
  object_ocd(young)->object_flags |= grown | planted;
  EXPECT_TRUE(object_test_blossom(young));
  EXPECT_TRUE(young->flags & unit_flag_delete);
  EXPECT_EQ(object_active_list->unit_class, 13);

  unit *sapling = place(9, 102.5f, 99.9999f);
  object_ocd(sapling)->object_flags |= grown;
  draws_since();
  EXPECT_FALSE(object_test_blossom(sapling));
  EXPECT_EQ(draws_since(), 1 + 3);  // the kind, then the new object
  // The extra draw chooses between two kinds of tree, so either class is right and the test does
  // not depend on the random seed.
  EXPECT_TRUE(object_active_list->unit_class == 10 || object_active_list->unit_class == 18);
}

// The mirror is forced to -1 because the new mound draws its own. Only a copied value is sure to
// match.
TEST_F(objects_test, FertilisingADirtMoundReplacesItByAFertileMoundFacingTheSameWay) {
  unit *mound = place(object_type_dirt_mound, 100.5f, 99.9999f);
  mound->forces.x = -1.0f;
  object_fertilize_mound(mound->id, 0);
  EXPECT_TRUE(mound->flags & unit_flag_delete);
  EXPECT_EQ(object_active_list->unit_class, object_type_fertile_mound);
  EXPECT_EQ(object_active_list->forces.x, -1.0f);
  unit *other = place(test_plain, 102.5f, 99.9999f);
  // Any other class must be refused with an assertion and left in place, since fertilising works
  // by replacing the object it is given.
  const std::string log = logged_asserts([&] { object_fertilize_mound(other->id, 0); });
  EXPECT_FALSE(log.empty());
  EXPECT_FALSE(other->flags & unit_flag_delete);
}

}  // namespace

namespace {

// A crafting station with any targeting cursor pending (identify, composter, enchant, unbind) only
// cancels that cursor and leaves the category as it was; with none it shows its own category.
TEST_F(objects_test, ACraftingStationWithAPendingCursorOnlyCancelsIt) {
  rows[30].open_crafting = 1;
  make_player(102.5f, 99.9999f);
  unit *station = place(30, 100.5f, 99.9999f);
  ASSERT_NE(station, nullptr);
  // The closing 0 stands for no cursor and is the one round in which the station may open its
  // category.
  for (int32_t cursor : {cursor_type_identify, cursor_type_composter, cursor_type_enchant, cursor_type_unbind, 0}) {
    SCOPED_TRACE(cursor);
    // Each round starts from -1, a value that opening the station would replace, so an untouched
    // category can be told from one that was set.
    crafting[0].category = -1;
    ui_set_cursor_type(cursor);
    // The use counts as handled in every round, also when it only cancels a cursor. The log is
    // collected but not checked, because only the cursor and the category matter here.
    logged_asserts([&] { EXPECT_TRUE(object_interact(station)); });
    EXPECT_EQ(ui_get_cursor_type(), 0);
    EXPECT_EQ(crafting[0].category, cursor == 0 ? 1 : -1);
  }
}

}  // namespace
