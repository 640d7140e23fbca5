// Item creation, quality rolls, treasure tables and the kind builders, with scripted draws.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/ec_random.h"
#include "game/g_loading.h"
#include "items/g_items.h"
#include "items/g_items_affix.h"
#include "items/g_items_build.h"
#include "items/g_items_create.h"
#include "items/g_treasure.h"
#include "items/item_fixture.h"
#include "monsters/g_monster_scaling.h"
#include "support/assert_log.h"
#include "units/g_game_globals.h"

namespace {

using ItemCreate = ItemWorld;

// The expected values matter as much as the types. Links start at invalid_id because zero would
// name a live unit, and the two reserved blocks must keep different fill bytes, 0 and 0xFF. The
// golden run further down hashes the whole record, so a changed fill byte shows up there as well.
TEST_F(ItemCreate, NewItemRecordStartsWithEmptyLinksAndTheSavedReservedBytes) {
  const uint32_t id = item_new(world_main, 31, 10, 0, 1, 0);
  ASSERT_NE(id, invalid_id);
  const unit *u = unit_of(id);
  const item_custom_data *icd = record(id);
  EXPECT_EQ(u->data_version, 22);
  EXPECT_EQ(icd->next_dropped, invalid_id);  // unit id 0 is a real slot
  EXPECT_EQ(icd->player_id, invalid_id);
  EXPECT_EQ(icd->dropper_id, invalid_id);
  EXPECT_EQ(icd->glow_id, invalid_id);
  EXPECT_EQ(icd->spawn_life, 30);
  EXPECT_EQ(icd->identified, 1);
  EXPECT_EQ(icd->weapon_delivery_type, -1);
  for (uint32_t c : icd->crystal_ids) EXPECT_EQ(c, invalid_id);
  for (int32_t e : icd->enchant_id) EXPECT_EQ(e, -1);
  for (uint8_t b : icd->reserved_144) EXPECT_EQ(b, 0);
  for (uint8_t b : icd->reserved_292) EXPECT_EQ(b, 0xFF);
  EXPECT_EQ(u->width, 0.9f);
  // Creation links the item into the inactive list and leaves the active one alone, so exactly one
  // of the two counters moves.
  EXPECT_EQ(num_inactive_items, 1);
  EXPECT_EQ(num_active_items, 0);
}

// Level 10 gives a base of 45 plus the draw modulo 10, so draws 0 and 9 give the ends 45 and 54,
// and 32767 gives 45 + 7 = 52. Gold find is added afterwards with integer division: 45 * 50 / 100
// is 22, hence 67.
TEST_F(ItemCreate, GoldIsFromTheLevelWithOneDrawAndNoneAtLevelZero) {
  struct gold_case {
    int32_t level, draw, gold_find, gold, draws;
  };
  const gold_case cases[] = {
      {10, 0, 0, 45, 1},  {10, 9, 0, 54, 1}, {10, 32767, 0, 45 + 32767 % 10, 1},  // 45..54
      {0, 5, 0, 0, 0},                                                            // no draw at level 0
      {10, 0, 50, 67, 1},                                                         // 45 + 45 * 50 / 100
  };
  // Class 417 is gold of the survival rank s: 5 s + draw mod 10 s; rank 0 gives 0 with no draw.
  const int32_t ranks[][4] = {{0, 7, 0, 0}, {2, 25, 15, 1}};
  // The columns are rank, draw, expected gold and expected number of draws. Rank 2 with draw 25
  // gives 5 * 2 + 25 mod 20 = 15. Rank 0 has to skip the draw, since its modulus would be 0.
  for (const auto &r : ranks) {
    services.survival_rank = r[0];
    // Loading a script also restarts the draw counter, which is why each pass can compare
    // services.draws with a count of its own.
    script({r[1]});
    const uint32_t rank_gold = item_new(world_main, 417, 10, 0, 1, 0);
    EXPECT_EQ(unit_of(rank_gold)->unit_class, item_type_gold);
    EXPECT_EQ(record(rank_gold)->gold, r[2]) << r[0];
    EXPECT_EQ(services.draws, r[3]) << r[0];
  }
  // The survival rank is still 2 here from the loop above, so these cases also show that plain
  // gold follows the item level and not the rank.
  for (const gold_case &c : cases) {
    player->stats.gold_find = c.gold_find;
    script({c.draw});
    const uint32_t id = item_new(world_main, item_type_gold, c.level, 0, 1, 0);
    EXPECT_EQ(record(id)->gold, c.gold) << c.level << " " << c.draw;
    EXPECT_EQ(services.draws, c.draws) << c.level;
  }
}

TEST_F(ItemCreate, StackCountIsClampedAndNonStackingClassesHaveNoStack) {
  // The pairs are the requested count and the stored one. Zero and negative requests are raised to
  // 1, 7 passes unchanged and 99 is cut to the class's limit of 10.
  const int32_t counts[][2] = {{0, 1}, {-4, 1}, {7, 7}, {99, 10}};
  for (const auto &c : counts) {
    const item_custom_data *icd = record(item_new(world_main, 176, 10, 0, c[0], 0));
    EXPECT_EQ(icd->stack_count, c[1]) << c[0];
    EXPECT_EQ(icd->max_stack, 10);
  }
  // For a class that does not stack, the requested 5 is dropped and both fields read 0, so 0 here
  // means "no stack" and not an empty one.
  const item_custom_data *plain = record(item_new(world_main, 31, 10, 0, 5, 0));
  EXPECT_EQ(plain->stack_count, 0);
  EXPECT_EQ(plain->max_stack, 0);
  services.survival_flags[3] = 1u << 5;  // the potion perk doubles the stack
  EXPECT_EQ(record(item_new(world_main, 176, 10, 0, 1, 0))->max_stack, 20);
}

// The fourth argument of item_new is the feeding level. The item level stays at 50 throughout, so
// the rise of eat_amount from 10 at feeding level 1 to 100 at level 100 can come only from that
// argument. The same argument ends up as the unit's level.
TEST_F(ItemCreate, FoodEatsTenfoldAtLevelHundred) {
  EXPECT_EQ(record(item_new(world_main, 81, 50, 100, 1, 0))->eat_amount, 100);
  EXPECT_EQ(record(item_new(world_main, 81, 50, 1, 1, 0))->eat_amount, 10);
  EXPECT_EQ(unit_of(item_new(world_main, 81, 50, 0, 1, 0))->level, 1);  // feeding level clamped to 1
}

// Two kinds of refusal are kept apart: bad arguments return invalid_id and log an assertion, while
// a class that the game style does not allow returns invalid_id with an empty log. Callers have to
// handle invalid_id in both cases.
TEST_F(ItemCreate, BadArgumentsAndMissingPlaceholdersAreReported) {
  // Each call breaks one rule: a negative class, a level one above 100, and a depth of 1952, one
  // past the last valid depth of 1951. The log is captured so that the expected assertions can be
  // searched for the name of the offending argument.
  std::string log = logged_asserts([&] {
    EXPECT_EQ(item_new(world_main, -1, 1, 0, 1, 0), invalid_id);
    EXPECT_EQ(item_new(world_main, 31, 101, 0, 1, 0), invalid_id);
    EXPECT_EQ(item_create(world_main, item_type_generic_crystal, 3, 0, 1952), invalid_id);
  });
  EXPECT_NE(log.find("item_level"), std::string::npos);
  EXPECT_NE(log.find("depth"), std::string::npos);
  // No player has weapon flags: a placeholder wand becomes gold after an assertion.
  log = logged_asserts([&] { EXPECT_EQ(unit_of(item_new(world_main, 165, 10, 0, 1, 0))->unit_class, 0); });
  // The text searched for is the asserted expression itself, so rewording that condition in the
  // picker breaks this test and the treasure table test that looks for the same string.
  EXPECT_NE(log.find("picker_current_size() > 0"), std::string::npos);
  // A descent style refuses a class without descent_drop silently, with no draw.
  game_style = 3;
  // This writes to the row that item_new reads, so the same class 31 that other tests create
  // freely is refused from here on.
  row(31).descent_drop = 0;
  script({});
  EXPECT_EQ(logged_asserts([&] { EXPECT_EQ(item_new(world_main, 31, 1, 0, 1, 0), invalid_id); }), "");
  EXPECT_EQ(services.draws, 0);
}

TEST_F(ItemCreate, GenericClassesResolveByLevelOrDepth) {
  EXPECT_EQ(unit_of(item_create(world_main, item_type_generic_health_potion, 35, 0, 0))->unit_class, 395);
  // Level 50 gives the tier-1 crystal whatever the depth; the crystal roll may then refine it.
  script({20000});  // quality 0: the generic class becomes its first specific class
  // Depth 5000 is far beyond the valid range, yet no refusal is expected: at level 50 the level
  // alone decides the crystal's tier. Compare the level 3 crystal of the previous test, which is
  // refused for depth 1952.
  const uint32_t id = item_create(world_main, item_type_generic_crystal, 50, 0, 5000);
  EXPECT_EQ(unit_of(id)->unit_class, 230);
  // Levels 9 and 100 land on different potion classes, 176 and 972, and level 35 above gives 395,
  // so the choice moves up with the item level.
  EXPECT_EQ(item_health_potion_class_for_ilevel(9), 176);
  EXPECT_EQ(item_health_potion_class_for_ilevel(100), 972);
  // The columns are difficulty, depth and expected class. On difficulty 0 the class moves from 229
  // to 239 between depth 0 and depth 960, while depth 0 on difficulty 1 already starts at 389, so
  // both inputs take part in the choice.
  const int32_t depth_cases[][3] = {{0, 0, 229}, {0, 960, 239}, {1, 0, 389}, {2, 1500, 244}, {3, 100, 244}};
  for (const auto &c : depth_cases) {
    game_globals.difficulty = c[0];
    EXPECT_EQ(item_crystal_class_for_depth(world_main, c[1]), c[2]) << c[0] << " " << c[1];
  }
}

// The item is asked for as class 229 but leaves item_new as 360, because the quality roll happens
// inside creation. Code that runs after the roll must read the class from the unit again and not
// use the requested one.
TEST_F(ItemCreate, CrystalChangesClassInsideCreationAndLaterStepsUseTheNewRow) {
  script({100});  // item_roll_quality: r = 100 < 250: quality 4, the tier's unique crystal
  const uint32_t id = item_new(world_main, 229, 20, 0, 1, 0);
  EXPECT_EQ(unit_of(id)->unit_class, 360);
  EXPECT_EQ(record(id)->item_quality, item_quality_unique);
  EXPECT_EQ(record(id)->unidentified_string_id, 1335);
  // Integer arithmetic at level 20: 300 * 20 / 100 = 60 shards.
  EXPECT_EQ(record(id)->crystal_shards, 300 * 20 / 100);
}

// Deletion has two stages. item_delete only moves the item to a parking list, so pointers and ids
// held during the current step still resolve, and destroy_items does the actual freeing.
TEST_F(ItemCreate, DeleteParksOnceAndDestroyFreesAtTheStepEnd) {
  const uint32_t id = item_new(world_main, 31, 1, 0, 1, 0);
  unit *u = unit_of(id);
  item_delete(u);
  // The second call must change nothing. If it parked the item again, type_next would point back
  // at the item itself and the inactive counter would fall below zero, which the next checks would
  // show.
  item_delete(u);
  EXPECT_EQ(item_delete_list, u);
  EXPECT_EQ(u->type_next, nullptr);
  EXPECT_EQ(num_inactive_items, 0);
  EXPECT_NE(unit_of(id), nullptr);  // kept until the step ends
  destroy_items();
  // The pointer u must not be used after destroy_items, so the check goes through the id, which no
  // longer resolves.
  EXPECT_EQ(unit_from_id(id), nullptr);
  EXPECT_EQ(item_delete_list, nullptr);
}

// ---- quality and affixes ------------------------------------------------------------------------

TEST_F(ItemCreate, StatRollOverEveryDraw) {
  struct roll_case {
    int32_t low, high, percent, min, max;
  };
  // The bounds fit low + ((high - low) * percent / 5 + draw mod 4 high - 2 high) / 10, with a
  // floor of 1. For 1, 20 and 100 percent the lowest is 1 + (380 - 40) / 10 = 35 and the highest 1
  // + (380 + 39) / 10 = 42. At 0 percent the low end would be 1 - 4 = -3 and is raised to 1.
  const roll_case cases[] = {{1, 20, 0, 1, 4}, {1, 20, 100, 35, 42}, {10, 25, 50, 20, 29}};
  for (const roll_case &c : cases) {
    // The huge start values are sentinels: the first result replaces both lo and hi, and last
    // keeps 1 << 30 until there is an earlier roll to compare with.
    int32_t lo = 1 << 30, hi = -(1 << 30), last = lo;
    // The loop covers one full cycle of the modulus 4 * high, and no more. One step further the
    // draw would wrap round to 0 and the result would drop, which would break the check that it
    // grows with the draw.
    for (int r = 0; r < 4 * c.high; r++) {
      script({r});
      const int32_t v = item_roll_stat(c.low, c.high, c.percent);
      EXPECT_EQ(services.draws, 1);
      // On the first pass there is no previous value, so v is compared with itself and passes.
      EXPECT_GE(v, last == (1 << 30) ? v : last) << "grows with the draw";
      last = v;
      lo = std::min(lo, v), hi = std::max(hi, v);
    }
    EXPECT_EQ(lo, c.min) << c.low << " " << c.high << " " << c.percent;
    EXPECT_EQ(hi, c.max) << c.low << " " << c.high << " " << c.percent;
  }
  script({});
  // A high bound of 0 would make the modulus 4 * 0, so this case has to return the floor of 1
  // before it asks for a draw.
  EXPECT_EQ(item_roll_stat(0, 0, 80), 1);
  EXPECT_EQ(services.draws, 0);
}

TEST_F(ItemCreate, QualityAndGradeRollsSwitchAtTheirBounds) {
  // Each pair sits just below or exactly on a bound, so the bounds 250, 1000, 7000 and 20000 are
  // exclusive upper limits. A lower draw means a better quality.
  const int32_t quality[][2] = {{249, 4}, {250, 3}, {999, 3}, {1000, 2}, {6999, 2}, {7000, 1}, {19999, 1}, {20000, 0}};
  for (const auto &c : quality) {
    script({c[0]});
    EXPECT_EQ(item_roll_quality(), c[1]) << c[0];
  }
  // The columns are draw, flag and expected grade. The flag doubles the bounds: 1000 and 7000
  // become 2000 and 14000, and 20000 becomes 40000. That is above the largest draw tried, 32767,
  // so with the flag set even that draw still gives grade 1.
  const int32_t grades[][3] = {{999, 0, 3},   {1000, 0, 2}, {6999, 0, 2}, {7000, 0, 1},  {19999, 0, 1}, {20000, 0, 0},
                               {32767, 0, 0}, {1999, 1, 3}, {2000, 1, 2}, {13999, 1, 2}, {14000, 1, 1}, {32767, 1, 1}};
  for (const auto &c : grades) {
    script({c[0]});
    EXPECT_EQ(item_roll_wand_grade(c[1] != 0), c[2]) << c[0] << " " << c[1];
  }
  // Magic find of 2000 triples the first bound, (1000 + 2000) / 1000 = 3, and the second one with
  // it: 7000 becomes 21000. A draw of 20999 is therefore still grade 2, where without magic find
  // it would be grade 0.
  services.magic_find = 2000;  // a = 3000: the bounds move up
  script({2999});
  EXPECT_EQ(item_roll_wand_grade(false), 3);
  script({20999});
  EXPECT_EQ(item_roll_wand_grade(false), 2);
}

TEST_F(ItemCreate, DropLevelSpreadsAroundTheDepth) {
  // The world's range and start are set here so that the expected levels can be worked out by
  // hand. The result is the start plus an offset that is held between 1 and the range: 10 + 1 at
  // the top and 10 + 35 at the deepest point tried.
  world_level_range[world_main] = 35;
  world_level_start[world_main] = 10;
  script({0});
  EXPECT_EQ(item_get_drop_ilevel(world_main, 0), 11);  // v = 0 + 0 - 1 -> 1
  script({2});
  EXPECT_EQ(item_get_drop_ilevel(world_main, 1919), 10 + 35);  // capped at the range
  world_level_range[world_main] = 9;
  script({});
  // The returned level is ignored on purpose; this call is made only for its draw count.
  item_get_drop_ilevel(world_main, 500);
  EXPECT_EQ(services.draws, 0);  // a range below 10 makes no draw
}

// Here the draws come from the seeded generator, so the test pins the range of the prefix and not
// one value. Twenty seeds vary both the item and the affix picked, while the shown prefix has to
// stay within the ten ids 951 to 960.
TEST_F(ItemCreate, RareItemsShowAnAffixPrefixFromTheRareList) {
  for (int seed = 0; seed < 20; seed++) {
    KVT_native_set_seed((uint32_t)seed);
    const uint32_t id = item_new(world_main, 31, 50, 0, 1, 0);
    item_become_rare(unit_of(id));
    EXPECT_GE(record(id)->prefix_string_id, 951);
    EXPECT_LE(record(id)->prefix_string_id, 960);
    EXPECT_EQ(record(id)->item_quality, item_quality_rare);
  }
}

// ---- treasure tables ----------------------------------------------------------------------------

TEST_F(ItemCreate, TreasureTableSixteenSwitchesAtItsBounds) {
  struct pick_case {
    int r, magic_find, item_class;
  };
  const pick_case cases[] = {
      {199, 0, 301}, {200, 0, 300},    {699, 0, 300},     {700, 0, 259},     {1499, 0, 259},
      {1500, 0, 31}, {599, 2000, 301}, {2099, 2000, 300}, {4499, 2000, 259}, {4500, 2000, 31},
  };
  // Without magic find the bounds are 200, 700 and 1500; with 2000 they are tripled to 600, 2100
  // and 4500. The cases sit on both sides of each bound, so a comparison that includes its bound
  // would pick the neighbouring class.
  for (const pick_case &c : cases) {
    services.magic_find = c.magic_find;
    script({c.r, 0});  // the roll, then the pick among one entry
    EXPECT_EQ(treasure_pick(world_main, 16), c.item_class) << c.r << " " << c.magic_find;
    EXPECT_EQ(services.draws, 2);
  }
  // Magic find has to go back to 0 first. With the 2000 left by the last case, a roll of 1500
  // would fall under the bound 2100 and pick class 300.
  services.magic_find = 0;
  script({1500, 0});
  // The same roll gives class 30 here and class 31 in the main world, so the last outcome of this
  // table depends on the world.
  EXPECT_EQ(treasure_pick(world_badlands, 16), 30);
  const int32_t quality[][2] = {{199, 3}, {200, 2}, {699, 2}, {700, 1}, {9999, 1}};
  for (const auto &c : quality) {
    script({c[0]});
    EXPECT_EQ(treasure_roll_quality(), c[1]) << c[0];
  }
}

// A table entry can lead to another table, and every table passed costs one draw. Table 1 ends at
// the same outcome as table 3 but needs three draws where table 3 needs one. The scripts are empty
// because the result here must not depend on the draws.
TEST_F(ItemCreate, TreasureChainsCostOneDrawPerTableAndCyclesEnd) {
  script({});
  EXPECT_EQ(do_treasure_pick(3), 5);  // only outcome 2 has weight
  EXPECT_EQ(services.draws, 1);
  script({});
  EXPECT_EQ(do_treasure_pick(1), 5);
  EXPECT_EQ(services.draws, 3);
  // Table 4 leads back into its own chain. The hop limit turns what would be an endless loop into
  // an assertion and a result of -1, which callers must not use as a class.
  std::string log = logged_asserts([&] { EXPECT_EQ(do_treasure_pick(4), -1); });
  EXPECT_NE(log.find("hops < max_treasure_hops"), std::string::npos);
  log = logged_asserts([&] { EXPECT_EQ(do_treasure_pick(5), -1); });  // no weights
  EXPECT_NE(log.find("picker_current_size() > 0"), std::string::npos);
  EXPECT_NE(logged_asserts([&] { EXPECT_EQ(treasure_pick(world_main, 90), -1); }), "");
}

// ---- builders -----------------------------------------------------------------------------------

TEST_F(ItemCreate, WandDeliveryFollowsTheLevel) {
  services.weapon_flags = weapon_type_wand;  // the placeholder stays a wand class
  struct wand_case {
    int32_t level, delivery_draw, delivery, string_id;
  };
  // A drawn delivery that the level does not allow falls back to 0 with the plain string 539.
  // Delivery 7 is turned down at level 12 and accepted at level 16, while delivery 3 is already
  // accepted at level 12.
  const wand_case cases[] = {{10, 4, 0, 539}, {12, 7, 0, 539}, {16, 7, 7, 1399}, {12, 3, 3, 542}};
  for (const wand_case &c : cases) {
    // The weapon-kind pick, the grade (plain class, 30000: grade 0), the delivery, then the
    // affixes from the real generator. Below level 20 there is no weapon-flag draw.
    script({0, 30000, c.delivery_draw});
    const uint32_t id = item_new(world_main, 161, c.level, 0, 1, 0);
    EXPECT_EQ(unit_of(id)->unit_class, 161);
    EXPECT_EQ(record(id)->weapon_delivery_type, c.delivery) << c.level << " " << c.delivery_draw;
    EXPECT_EQ(record(id)->delivery_string_id, c.string_id) << c.level << " " << c.delivery_draw;
    EXPECT_EQ(record(id)->item_quality, item_quality_magic);
  }
  // Class 157 is a wand that skips the delivery and affix steps, which is why a single scripted
  // grade is enough.
  script({30000});
  const uint32_t plain = item_new(world_main, 157, 10, 0, 1, 0);
  EXPECT_EQ(record(plain)->weapon_delivery_type, -1);  // no delivery, affixes or cost change
  EXPECT_EQ(record(plain)->cost, 100);
  EXPECT_EQ(services.draws, 1);  // only its grade draw
}

TEST_F(ItemCreate, ExpectedArmourComesFromTheScalingTable) {
  EXPECT_EQ(monster_get_expected_armor(1), 10);
  EXPECT_EQ(monster_get_expected_armor(110), 1100);
  // The table covers levels 1 to 110. The levels just outside, 0 and 111, log an assertion and
  // return 0 instead of reading beyond the table.
  EXPECT_NE(logged_asserts([&] { EXPECT_EQ(monster_get_expected_armor(0), 0); }), "");
  EXPECT_NE(logged_asserts([&] { EXPECT_EQ(monster_get_expected_armor(111), 0); }), "");
  // Class 116 is armour of item level 6 in slot 2 (share 0.414): 60 x 0.414 and 360 x 0.414.
  const uint32_t id = item_new(world_main, 116, 50, 0, 1, 0);
  // The product is 60 * 0.414 = 24.84, so the value must be rounded: truncation would give 24. The
  // requested level of 50 plays no part, because the class's own item level 6 sets the base.
  EXPECT_EQ(unit_of(id)->stats.armor, 25);
  EXPECT_EQ(unit_of(id)->stats.hit_points, 149);
}

// ---- determinism --------------------------------------------------------------------------------

// The classes the golden run cycles through: every builder and placeholder the table has rows for.
constexpr int32_t golden_classes[] = {0,   165, 157, 422, 440, 466, 550, 565, 116, 400, 357, 205, 229, 231,
                                      728, 486, 249, 512, 674, 719, 185, 195, 81,  176, 31,  604, 417, 160};

// The last parameter lets calls be chained: passing the previous result as h continues the same
// hash over another block of memory. The start value is part of the golden data, so changing it
// changes the recorded hashes.
uint64_t fnv1a(const void *data, size_t n, uint64_t h = 1469598103934665603ull) {
  const uint8_t *p = static_cast<const uint8_t *>(data);
  for (size_t i = 0; i < n; i++) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

// Builds one text line per attempt, with the requested class, the resulting class, the number of
// draws and a hash of the item. The inputs come from a separate small generator, so a builder that
// takes one draw more changes the results but not the list of items requested, which keeps
// differences in the golden file readable.
std::string golden_run(unit *player) {
  services.weapon_flags = 1 | 4 | 8 | 16 | 32 | 64;
  services.magic_find = 300;
  player->stats.gold_find = 20;
  // Resetting the item generator here, and lcg below, is what allows a second call in the same
  // process to repeat the first.
  KVT_native_set_seed(20261217);
  std::ostringstream out;
  uint32_t lcg = 7;
  for (int i = 0; i < 1000; i++) {
    // The unsigned type makes the multiplication wrap at 32 bits as intended. The picks below
    // shift the value first, because the low bits of such a generator repeat after short cycles.
    lcg = lcg * 1103515245u + 12345u;
    const int32_t item_class = golden_classes[(lcg >> 8) % std::size(golden_classes)];
    const int32_t level = (int32_t)((lcg >> 4) % 101);
    game_globals.difficulty = (int32_t)((lcg >> 20) % 12);
    services.draws = 0;
    // The ranges stay inside what item_new accepts: levels 0 to 100 and depths 0 to 1951. The
    // level serves as feeding level too, and the count of 3 matters only for classes that stack.
    const uint32_t id = item_new((lcg >> 16) % 3, item_class, level, level, 3, (int32_t)((lcg >> 12) % 1952));
    const unit *u = id == invalid_id ? nullptr : unit_from_id(id);
    uint64_t h = 0;
    // A refused item is still recorded, with class -1 and hash 0, so a change in what gets refused
    // also shows in the output.
    if (u) {
      // The record is hashed as raw bytes, reserved fields included, so each byte has to be set
      // during creation. Stale memory in any of them would make two runs differ. Adding or moving
      // a field also changes the hash and calls for new golden data.
      h = fnv1a(item_get_custom_data(u), sizeof(item_custom_data));
      h = fnv1a(&u->stats, sizeof(u->stats), h);
      h = fnv1a(&u->level, sizeof(u->level), h);
      h = fnv1a(&u->unit_class, sizeof(u->unit_class), h);
    }
    char line[96];
    std::snprintf(line, sizeof line, "%d %d %d %016llx\n", item_class, u ? u->unit_class : -1, services.draws,
                  (unsigned long long)h);
    out << line;
    // Freeing at once, and not through the parking list, keeps a thousand items from piling up,
    // and it comes after the hash because u is gone afterwards.
    if (u) item_force_free(id);
  }
  return out.str();
}

// The stats the unique crystal kinds touch, by name, those that are not 0.
std::map<std::string, int64_t> unique_crystal_stats(const unit_stats &s) {
  // The common 64-bit type holds both signed stats and flag words without changing their value.
  // Only the fields listed here are compared, so a crystal kind that touches another stat needs an
  // entry here or its effect goes unnoticed.
  const std::pair<const char *, int64_t> all[] = {
      {"critical_hit", s.critical_hit},
      {"crit_damage_percent", s.crit_damage_percent},
      {"hit_points_crit_steal", s.hit_points_crit_steal},
      {"hit_point_regen", s.hit_point_regen},
      {"ele_damage[1]", s.ele_damage[1]},
      {"ele_damage[2]", s.ele_damage[2]},
      {"ele_damage[3]", s.ele_damage[3]},
      {"ele_damage[4]", s.ele_damage[4]},
      {"ele_damage[5]", s.ele_damage[5]},
      {"resistances[2]", s.resistances[2]},
      {"resistances[3]", s.resistances[3]},
      {"resistances[4]", s.resistances[4]},
      {"resistances[5]", s.resistances[5]},
      {"trigger_flags", s.trigger_flags},
      {"attribute_flags", s.attribute_flags},
      {"min_plus", s.min_plus},
      {"max_plus", s.max_plus},
      {"armor", s.armor},
      {"armor_damage_percent", s.armor_damage_percent},
      {"future_sets[12]", s.future_sets[12]},
      {"future_sets[13]", s.future_sets[13]},
      {"luck_rating", s.luck_rating},
      {"gold_find", s.gold_find},
      {"exp_percent", s.exp_percent},
      {"expansion_stats[0]", s.expansion_stats[0]},
  };
  std::map<std::string, int64_t> out;
  for (const auto &f : all)
    if (f.second != 0) out[f.first] = f.second;
  return out;
}

TEST_F(ItemCreate, EveryUniqueCrystalKindRollsItsStatsInOrder) {
  // An item of level 40: roll(low, high) with draw d is max(1, low + (8 (high - low) + d mod
  // 4 high - 2 high) / 10). The first draw picks the kind (mod 10); the rest follow in the order of
  // the kind's row. The draws are chosen so that a bound one higher, or a modulus one larger, gives
  // another value.
  struct unique_case {
    std::vector<int> draws;
    bool uses_int;
    int32_t name;
    std::map<std::string, int64_t> stats;
  };
  // The draws of one kind are spaced so that swapped rolls are visible. In the kind that touches
  // all four elements the damage draws 208, 218, 228 and 238 give 32 to 35, since ten more on a
  // draw adds one to the stat, while the resistance draws give 31 to 34. The kind for draw 6
  // appears twice because uses_int decides which of two set fields it raises.
  const unique_case cases[] = {
      {{0, 82},
       false,
       1320,
       {{"critical_hit", 25}, {"crit_damage_percent", 50}, {"hit_points_crit_steal", 20}, {"hit_point_regen", 12}}},
      {{11, 21, 208, 218},
       false,
       1321,
       {{"ele_damage[2]", 40}, {"trigger_flags", 0x4000}, {"min_plus", 32}, {"max_plus", 33}}},
      {{2, 92, 4008, 5},
       false,
       1322,
       {{"attribute_flags", 0x80080}, {"hit_point_regen", 13}, {"armor", 620}, {"armor_damage_percent", 8}}},
      {{3, 21, 208}, false, 1323, {{"ele_damage[5]", 40}, {"resistances[5]", 31}, {"trigger_flags", 0x18000}}},
      // For each element its damage, then its resistance.
      {{4, 208, 209, 218, 219, 228, 229, 238, 239},
       false,
       1324,
       {{"ele_damage[2]", 32},
        {"resistances[2]", 31},
        {"ele_damage[3]", 33},
        {"resistances[3]", 32},
        {"ele_damage[4]", 34},
        {"resistances[4]", 33},
        {"ele_damage[5]", 35},
        {"resistances[5]", 34}}},
      {{5, 22, 228, 238},
       false,
       4167,
       {{"ele_damage[3]", 41}, {"trigger_flags", 0x40000000}, {"min_plus", 34}, {"max_plus", 35}}},
      {{6, 23, 41, 308, 318},
       false,
       4168,
       {{"ele_damage[1]", 42}, {"future_sets[13]", 20}, {"min_plus", 50}, {"max_plus", 51}}},
      {{6, 23, 41, 308, 318},
       true,
       4168,
       {{"ele_damage[1]", 42}, {"future_sets[12]", 20}, {"min_plus", 50}, {"max_plus", 51}}},
      {{7, 11, 209, 219},
       false,
       4169,
       {{"trigger_flags", 0x20000000}, {"ele_damage[4]", 20}, {"min_plus", 32}, {"max_plus", 33}}},
      {{8, 108, 118, 208, 218},
       false,
       4170,
       {{"min_plus", 16}, {"max_plus", 17}, {"luck_rating", 35}, {"gold_find", 36}}},
      {{9, 228}, false, 4171, {{"exp_percent", 37}, {"expansion_stats[0]", 0x100}}},
  };
  for (const unique_case &c : cases) {
    const int32_t k = c.draws[0] % 10;
    script({});
    const uint32_t id = item_new(world_main, 230, 40, 0, 1, 0);
    ASSERT_NE(id, invalid_id);
    unit *u = unit_of(id);
    // Creation has already put stats of its own on the item. Clearing them leaves only what
    // crystal_become_unique adds.
    u->stats = unit_stats{};
    u->level = 40;
    // The cost of 7 is a marker: the expected 42 shows that the upgrade multiplies the existing
    // cost by 6.
    record(id)->cost = 7;
    record(id)->item_quality = 0;
    services.uses_int = c.uses_int;
    // The script is loaded after item_new so that creation cannot use up these draws, and for the
    // same reason the counter is reset by hand.
    services.script.assign(c.draws.begin(), c.draws.end());
    services.draws = 0;
    crystal_become_unique(u);
    // The exact count matters in both directions: a smaller one means that a scripted draw was
    // left over, a larger one that the real generator supplied values that nobody chose.
    EXPECT_EQ(services.draws, (int)c.draws.size()) << "kind " << k + 1;
    EXPECT_EQ(record(id)->item_quality, item_quality_unique) << "kind " << k + 1;
    EXPECT_EQ(record(id)->unique_crystal_type, k + 1);
    EXPECT_EQ(record(id)->unique_string_id, c.name) << "kind " << k + 1;
    EXPECT_EQ(record(id)->cost, 42) << "kind " << k + 1;
    EXPECT_EQ(unique_crystal_stats(u->stats), c.stats) << "kind " << k + 1;
  }
  services.uses_int = false;
}

// The 32-bit words of two stat records that differ, by byte offset (empty when equal).
std::string stat_differences(const unit_stats &got, const unit_stats &want) {
  // The copy below goes word by word, so a record size that is not a multiple of 4 would leave a
  // tail uncompared.
  static_assert(sizeof(unit_stats) % 4 == 0);
  int32_t a[sizeof(unit_stats) / 4], b[sizeof(unit_stats) / 4];
  // Copying the bytes into integer arrays compares the whole record without naming its fields, so
  // a stat added later is covered too. Values print as signed integers: a flag word of 0x80000000
  // shows as -2147483648.
  std::memcpy(a, &got, sizeof a);
  std::memcpy(b, &want, sizeof b);
  std::string out;
  for (size_t i = 0; i < std::size(a); i++)
    if (a[i] != b[i])
      out += " @" + std::to_string(i * 4) + ": " + std::to_string(a[i]) + " want " + std::to_string(b[i]);
  return out;
}

// Four suffixes of speed (each: 50 a suffix, 2 the speed suffix, 0 its roll), as the ultra
// upgrades take before their own draws.
const std::vector<int> four_speed_suffixes = {50, 2, 0, 50, 2, 0, 50, 2, 0, 50, 2, 0};

TEST_F(ItemCreate, TheUltraUpgradesFollowTheirTables) {
  // item_become_ultra: the prefix j (mod 5) with its trigger bit, then the rare name k (mod 6).
  struct ultra_case {
    int j, k;
    int32_t prefix;
    uint32_t trigger;
    int32_t rare;
  };
  const ultra_case ultra[] = {{0, 0, 971, 1, 961}, {1, 1, 973, 2, 962},   {2, 2, 975, 4, 963},
                              {3, 3, 977, 8, 964}, {4, 5, 979, 16, 4083}, {5, 4, 971, 1, 965}};
  // The prefix and its trigger bit go by j mod 5: j = 4 gives prefix 971 + 2 * 4 = 979 and bit 1
  // << 4 = 16, while j = 5 wraps round to the first row. The rare name depends only on k, and k =
  // 5 is the one that leaves the run of ids.
  for (const ultra_case &c : ultra) {
    script({});
    const uint32_t id = item_new(world_main, 115, 50, 0, 1, 0);
    unit *u = unit_of(id);
    u->stats = unit_stats{};
    u->level = 50;
    record(id)->cost = 10;
    // Twelve draws go to the four suffixes and two to the prefix and name, which makes the 14
    // expected below. Fixing the suffixes to speed keeps them out of the stats that the prefix
    // changes.
    std::vector<int> draws = four_speed_suffixes;
    draws.insert(draws.end(), {c.j, c.k});
    services.script.assign(draws.begin(), draws.end());
    services.draws = 0;
    item_become_ultra(u);
    EXPECT_EQ(services.draws, 14) << c.j;
    EXPECT_EQ(record(id)->item_quality, item_quality_ultra) << c.j;
    EXPECT_EQ(record(id)->cost, 50) << c.j;
    EXPECT_EQ(record(id)->prefix_string_id, c.prefix) << c.j;
    EXPECT_EQ(u->stats.trigger_flags, c.trigger) << c.j;
    EXPECT_EQ(record(id)->rare_string_id, c.rare) << c.j;
    EXPECT_EQ(u->stats.speed, 64) << c.j;  // four speed suffixes of 16 at level 50
  }

  // The wand ultra prefix (k mod 8) on a wand of damage 30..60, rate 30, 100 recharge ticks; the
  // sword ultra prefix (k mod 6) on a sword of the same damage and rate.
  struct prefix_case {
    int32_t item_class, k;
    int32_t prefix, description;
    int32_t min_damage, max_damage, rate, ticks, intelligence, execute;
    uint32_t trigger;
  };
  const prefix_case prefixes[] = {
      {157, 0, 981, 982, 60, 120, 60, 125, 0, 0, 0},   {157, 1, 983, 984, 20, 40, 20, 66, 0, 0, 0},
      {157, 2, 985, 986, 90, 240, 90, 150, 0, 0, 0},   {157, 3, 987, 988, 30, 60, 20, 100, 16, 0, 0},
      {157, 4, 989, -1, 30, 60, 30, 100, 0, 0, 0x80},  {157, 5, 991, 992, 30, 60, 30, 100, 0, 5, 0},
      {157, 6, 993, -1, 30, 60, 30, 100, 0, 0, 0x400}, {157, 7, 995, -1, 30, 60, 30, 100, 0, 0, 0x800},
      {420, 0, 981, 2778, 60, 120, 60, 100, 0, 0, 0},  {420, 1, 983, 2779, 20, 40, 20, 100, 0, 0, 0},
      {420, 2, 985, 2780, 90, 240, 90, 100, 0, 0, 0},  {420, 3, 989, -1, 30, 60, 30, 100, 0, 0, 0x80},
      {420, 4, 991, 992, 30, 60, 30, 100, 0, 5, 0},    {420, 5, 993, -1, 30, 60, 30, 100, 0, 0, 0x400},
  };
  // The first wand prefix doubles damage and rate and adds a quarter to the recharge. The second
  // takes two thirds, so 100 ticks become 66 after truncation, and the third multiplies minimum
  // damage by 3, maximum by 4 and ticks by 1.5. The sword shares the damage and rate changes but
  // its ticks stay at 100, and it has no intelligence or 0x800 prefix, so the same k can mean a
  // different row.
  for (const prefix_case &c : prefixes) {
    const std::string name = std::to_string(c.item_class) + " k " + std::to_string(c.k);
    script({});
    const uint32_t id = item_new(world_main, c.item_class, 50, 0, 1, 0);
    unit *u = unit_of(id);
    u->stats = unit_stats{};
    u->stats.min_damage = 30;
    u->stats.max_damage = 60;
    u->stats.attack_rate = 30;
    u->level = 50;
    record(id)->wand_recharge_ticks = 100;
    // Some prefixes have no description. Starting from -1 gives those rows a known value to
    // compare with.
    record(id)->affix_description_id = -1;
    record(id)->cost = 10;
    std::vector<int> draws = four_speed_suffixes;
    draws.push_back(c.k);
    // Only this wand prefix rolls a stat of its own, which puts one more draw between the prefix
    // pick and the rare name. Without it the name would take the 80.
    if (c.item_class == 157 && c.k == 3) draws.push_back(80);  // the intelligence roll
    draws.push_back(0);                                        // the rare name
    services.script.assign(draws.begin(), draws.end());
    services.draws = 0;
    wand_become_ultra(u);
    EXPECT_EQ(services.draws, (int)draws.size()) << name;
    EXPECT_EQ(record(id)->item_quality, item_quality_ultra) << name;
    EXPECT_EQ(record(id)->cost, 50) << name;
    EXPECT_EQ(record(id)->prefix_string_id, c.prefix) << name;
    EXPECT_EQ(record(id)->affix_description_id, c.description) << name;
    EXPECT_EQ(u->stats.min_damage, c.min_damage) << name;
    EXPECT_EQ(u->stats.max_damage, c.max_damage) << name;
    EXPECT_EQ(u->stats.attack_rate, c.rate) << name;
    EXPECT_EQ(record(id)->wand_recharge_ticks, c.ticks) << name;
    EXPECT_EQ(u->stats.intelligence, c.intelligence) << name;
    EXPECT_EQ(u->stats.execute, c.execute) << name;
    EXPECT_EQ(u->stats.trigger_flags, c.trigger) << name;
    // The sword's rare name is left unchecked, because the expected id belongs to the wand list.
    if (c.item_class == 157) {
      EXPECT_EQ(record(id)->rare_string_id, 966) << name;  // the first wand name
    }
  }
}

TEST_F(ItemCreate, EveryRingRowGivesItsStats) {
  struct ring_case {
    int32_t item_class;
    int32_t quality;  // 0: left as it was
    // A plain function pointer is enough because the lambdas below capture nothing. Each one
    // writes the expected stats into a zeroed record.
    void (*stats)(unit_stats &);
  };
  // clang-format off
  const ring_case rings[] = {
      {205, 0, [](unit_stats &s) { s.hit_points_crit_steal = 5, s.critical_hit = 10; }},
      {207, 0, [](unit_stats &s) { s.armor_percent = 25; }},
      {209, 0, [](unit_stats &s) { s.attribute_flags = 0x20; }},
      {211, 0, [](unit_stats &s) { s.attribute_flags = 0x200; }},
      {213, 0, [](unit_stats &s) { s.attribute_flags = 0x100; }},
      {215, 0, [](unit_stats &s) { s.attribute_flags = 0x80000000; }},
      {217, 0, [](unit_stats &s) { s.expansion_stats[5] = 25; }},
      {219, 0, [](unit_stats &s) { s.attribute_flags = 0x80; }},
      {221, 0, [](unit_stats &s) { for (int32_t j = 1; j <= 5; j++) s.resistances[j] = 20; }},
      {223, 0, [](unit_stats &s) { s.attribute_flags = 0x20000; }},
      {225, 0, [](unit_stats &s) { s.attribute_flags = 0x40000; }},
      {227, 0, [](unit_stats &s) { s.attribute_flags = 0x80000; }},
      {323, item_quality_set, [](unit_stats &s) { s.attribute_flags = 0x80000, s.aspire_set = 1; }},
      {328, item_quality_set, [](unit_stats &s) { s.attribute_flags = 0xC0000, s.cosmic_set = 1; }},
      {539, item_quality_ultra, [](unit_stats &s) { s.trigger_flags = 0x8; for (int32_t j = 1; j <= 5; j++) s.resistances[j] = 10; }},
      {542, item_quality_ultra, [](unit_stats &s) { s.trigger_flags = 0x8; for (int32_t j = 1; j <= 5; j++) s.resistances[j] = 20; }},
      {874, item_quality_ultra, [](unit_stats &s) { s.trigger_flags = 0x8; for (int32_t j = 1; j <= 5; j++) s.resistances[j] = 30; }},
      {739, item_quality_set, [](unit_stats &s) { s.attribute_flags = 0xC0100, s.future_sets[0] = 1; }},
      {744, item_quality_set, [](unit_stats &s) { s.attribute_flags = 0x440000, s.execute = 5, s.future_sets[1] = 1; }},
      {749, item_quality_set, [](unit_stats &s) { s.attribute_flags = 0x40000, s.armor_penetration = 10, s.future_sets[2] = 1; }},
      {754, item_quality_set, [](unit_stats &s) { s.attribute_flags = 0x40000, s.dexterity_scaled = 20, s.future_sets[3] = 1; }},
      {759, item_quality_set, [](unit_stats &s) { s.attribute_flags = 0x40000, s.hit_points_scaled = 2000, s.future_sets[4] = 1; }},
      {805, 0, [](unit_stats &s) { s.attribute2_flags = 0x10000; }},
      {807, 0, [](unit_stats &s) { s.attribute2_flags = 0x20000; }},
      {809, 0, [](unit_stats &s) { s.luck_rating = 25; }},
      {811, 0, [](unit_stats &s) { s.attribute2_flags = 0x40000; }},
      {206, 0, [](unit_stats &) {}},  // any other ring: nothing
  };
  // clang-format on
  for (const ring_case &c : rings) {
    // The class is marked as a ring in the item table before create_ring sees it, so the case does
    // not depend on the slot its row had before.
    row(c.item_class).slot = equipment_slot_ring;
    script({});
    const uint32_t id = item_new(world_main, 205, 10, 0, 1, 0);
    unit *u = unit_of(id);
    // The item is always built as class 205 and then relabelled, so the case tests create_ring
    // alone and not the rest of item_new for that class.
    u->unit_class = c.item_class;
    u->stats = unit_stats{};
    // Zero marks "not touched": rows that expect quality 0 show that the ring leaves it alone,
    // while set and ultra rings have to write their own.
    record(id)->item_quality = 0;
    services.draws = 0;
    create_ring(u);
    EXPECT_EQ(services.draws, 0) << c.item_class;
    unit_stats want{};
    c.stats(want);
    // Comparing the full record also catches a stat that the ring should not have set. This is
    // what makes the last row, a class with no effect, a real check.
    EXPECT_EQ(stat_differences(u->stats, want), "") << c.item_class;
    EXPECT_EQ(record(id)->item_quality, c.quality) << c.item_class;
  }
}

TEST_F(ItemCreate, EveryUniqueArmourRowAddsItsExtrasInDrawOrder) {
  // Item level 40: lvl(x) = max(1, x x 40 / 50); unique_item_roll_stat(base) with draw d is
  // (90 s + d mod 20 s) / 100 for s = base x 40 / 50. Every row first takes the two draws of its
  // slot template (armour and hit points, left out here).
  struct armour_case {
    int32_t item_class;
    std::vector<int> extra_draws;
    bool uses_int;
    void (*stats)(unit_stats &);
  };
  // clang-format off
  const armour_case armour[] = {
      {357, {}, false, [](unit_stats &s) { s.trigger_flags = 0x2000; }},
      {358, {11}, false, [](unit_stats &s) { s.rate_modifier = 20, s.attribute_flags = 0x20000, s.speed = 20; }},
      {372, {}, false, [](unit_stats &s) { s.attribute_flags = 0x80020; }},
      {373, {}, false, [](unit_stats &s) { s.armor_percent = 4, s.attribute_flags = 0x10, s.hit_point_regen_percent = 1, s.regen_set = 1; }},
      {374, {}, false, [](unit_stats &s) { s.attack_power_scaled = 25; }},
      {375, {1000}, false, [](unit_stats &s) { s.armor_scaled = 154; }},
      {376, {}, false, [](unit_stats &s) { s.attribute_flags = 0x10, s.armor_percent = 10, s.hit_point_regen_percent = 2, s.regen_set = 1; }},
      {377, {}, false, [](unit_stats &s) { s.attribute_flags = 0x80000000; }},
      {378, {}, false, [](unit_stats &s) { s.exp_percent = 25; }},
      {379, {}, false, [](unit_stats &s) { s.armor_percent = 7, s.attribute_flags = 0x10, s.hit_point_regen_percent = 1, s.regen_set = 1; }},
      {380, {}, false, [](unit_stats &s) { s.attribute_flags = 0x20000; }},
      {381, {}, false, [](unit_stats &s) { s.armor_percent = 4, s.attribute_flags = 0x10, s.hit_point_regen_percent = 1, s.regen_set = 1; }},
      {382, {}, false, [](unit_stats &s) { s.rate_modifier = 20; }},
      {383, {}, false, [](unit_stats &s) { s.resistances[4] = 58, s.ele_damage[4] = 36; }},
      {384, {}, false, [](unit_stats &s) { s.luck_rating = 40, s.gold_find = 40; }},
      {385, {}, false, [](unit_stats &s) { s.resistances[3] = 58, s.ele_damage[3] = 36; }},
      {386, {}, false, [](unit_stats &s) { s.resistances[5] = 58, s.ele_damage[5] = 36; }},
      {387, {}, false, [](unit_stats &s) { s.vigor_scaled = 25; }},
      {388, {}, false, [](unit_stats &s) { s.resistances[2] = 58, s.ele_damage[2] = 36; }},
      {500, {}, false, [](unit_stats &s) { s.ele_damage[1] = 36; }},
      {501, {}, false, [](unit_stats &s) { s.attribute2_flags = 0x10; }},
      {502, {}, false, [](unit_stats &s) { s.attribute2_flags = 0x8; }},
      {777, {}, false, [](unit_stats &s) { s.attribute_flags = 0x20, s.dexterity = 16; }},
      {777, {}, true, [](unit_stats &s) { s.attribute_flags = 0x20, s.intelligence = 16; }},
      {778, {}, false, [](unit_stats &s) { s.expansion_stats[0] = 0x10, s.hit_points_percent = 16; }},
      {779, {6, 11}, false, [](unit_stats &s) { s.critical_hit = 5, s.crit_damage_percent = 10; }},
      {780, {11, 11}, false, [](unit_stats &s) { s.critical_hit = 10, s.expansion_stats[0] = 0x4, s.crit_damage_percent = 15; }},
      {781, {}, false, [](unit_stats &s) { s.expansion_stats[0] = 0x80, s.dexterity = 20; }},
      {782, {77, 16}, false, [](unit_stats &s) { s.attack_power = 18, s.hit_points_percent = -50, s.rate_modifier = 30; }},
      {783, {}, false, [](unit_stats &s) { s.expansion_stats[0] = 0x8; }},
      {784, {49}, false, [](unit_stats &s) { s.expansion_stats[2] = -25, s.expansion_stats[1] = 25; }},
      {784, {50}, false, [](unit_stats &s) { s.expansion_stats[2] = 25, s.expansion_stats[1] = -25; }},
      {785, {}, false, [](unit_stats &s) { s.expansion_stats[0] = 0x2, s.vigor = 25; }},
      {786, {}, false, [](unit_stats &s) { s.expansion_stats[0] = 0x1; }},
      {787, {}, false, [](unit_stats &s) { for (int32_t j = 2; j <= 5; j++) s.elemental_crit[j] = 20; }},
      {788, {}, false, [](unit_stats &s) { s.attack_power = 16, s.vitality = 16, s.vigor = 16, s.dexterity = 16; }},
      {789, {}, false, [](unit_stats &s) { s.expansion_stats[0] = 0x20, s.armor_percent = 50; }},
      {790, {100, 300}, false, [](unit_stats &s) { s.dodge_percent = 25, s.block_percent = 27; }},
      {791, {}, false, [](unit_stats &s) { s.expansion_stats[0] = 0x80, s.vigor = 25; }},
      {792, {}, false, [](unit_stats &s) { s.trigger2_flags = 0x100000, s.vigor = 25; }},
      {793, {}, false, [](unit_stats &s) { s.attribute2_flags = 0x80000, s.expansion_stats[0] = 0x40; }},
      {794, {}, false, [](unit_stats &s) { s.attribute_flags = 0x180; }},
      {795, {}, false, [](unit_stats &s) { s.trigger2_flags = 0x200000; }},
      {796, {}, false, [](unit_stats &s) { s.trigger2_flags = 0x400000; }},
      {797, {}, false, [](unit_stats &s) { s.trigger2_flags = 0x800000; }},
  };
  // clang-format on
  for (const armour_case &c : armour) {
    const std::string name = std::to_string(c.item_class) + (c.uses_int ? " int" : "");
    script({});
    const uint32_t id = item_new(world_main, 115, 40, 0, 1, 0);
    unit *u = unit_of(id);
    u->unit_class = c.item_class;
    u->stats = unit_stats{};
    u->level = 40;
    services.uses_int = c.uses_int;
    // The two leading zeros feed the slot template, which draws before the row's extras. If the
    // template took a different number of draws, the extra draws below would reach the wrong
    // rolls.
    std::vector<int> draws = {0, 0};
    draws.insert(draws.end(), c.extra_draws.begin(), c.extra_draws.end());
    services.script.assign(draws.begin(), draws.end());
    services.draws = 0;
    unique_item_set_stats(u);
    EXPECT_EQ(services.draws, (int)draws.size()) << name;
    unit_stats want{};
    c.stats(want);
    // Taking both values from the result removes them from the comparison, so this test says
    // nothing about armour and hit points.
    want.armor = u->stats.armor, want.hit_points = u->stats.hit_points;  // the slot template's
    EXPECT_EQ(stat_differences(u->stats, want), "") << name;
  }
  services.uses_int = false;
}

TEST_F(ItemCreate, ThousandItemsFromOneSeedMatchTheGoldenRecords) {
  std::string first, second;
  // Some of the requested classes may log assertions, and capturing them keeps those from counting
  // as failures. Comparing two runs in one process shows state that leaks from one run into the
  // next, which the golden file alone could not tell from a real change.
  logged_asserts([&] { first = golden_run(player); });
  logged_asserts([&] { second = golden_run(player); });
  EXPECT_EQ(first, second);
  const std::string path = std::string(KVT_SOURCE_DIR) + "/tests/items/item_new_golden.txt";
  // Only the presence of the variable counts, so any value turns on writing. The test then stops
  // as skipped, because comparing the file with what was just written would prove nothing.
  if (std::getenv("KVT_UPDATE_GOLDEN")) {
    std::ofstream(path) << first;
    GTEST_SKIP() << "golden file written";
  }
  std::ifstream in(path);
  // A missing file ends the test here with its path, instead of showing up below as a difference
  // of a thousand lines.
  ASSERT_TRUE(in.good()) << path;
  std::stringstream golden;
  golden << in.rdbuf();
  EXPECT_EQ(first, golden.str());
}

}  // namespace

namespace {

using ItemBuilders = ItemWorld;

TEST_F(ItemBuilders, NightmareArmourRollsAtItsTierLevelAndNoHigherThanItsBestGrade) {
  // Grade roll 100 (< 1000: grade 3), cut to the tier's best grade 1: one affix, quality 3.
  script({100, 99});  // then the prefix-or-suffix draw: 99 > 49, a suffix (real draws after)
  const uint32_t id = item_new(world_main, 400, 30, 0, 1, 0);
  const unit *u = unit_of(id);
  EXPECT_EQ(record(id)->item_quality, item_quality_enhanced);
  EXPECT_NE(record(id)->suffix_string_id, -1);
  EXPECT_EQ(record(id)->prefix_string_id, -1);
  for (int32_t j = 2; j <= 5; j++) EXPECT_EQ(u->stats.resistances[j], 5);
  EXPECT_EQ(u->level, 30);  // its own level is back after the affixes
  script({32767});          // 32767 >= 20000: grade 0: resistances only
  // With grade 0 no affix is rolled and the quality stays at magic, one of the two outcomes this
  // tier allows.
  EXPECT_EQ(record(item_new(world_main, 400, 30, 0, 1, 0))->item_quality, item_quality_magic);
}

TEST_F(ItemBuilders, UniqueArmourOutsideTheUltraDifficultiesKeepsOneSocket) {
  const uint32_t id = item_new(world_main, 357, 20, 0, 1, 0);
  const item_custom_data *icd = record(id);
  EXPECT_EQ(icd->item_quality, item_quality_unique);
  EXPECT_EQ(icd->identified, 0);
  EXPECT_EQ(icd->unidentified_string_id, 1419);
  EXPECT_EQ(icd->num_crystal_slots, 1);
  EXPECT_EQ(icd->slot_shape, 3);  // item level 20: below 25
  EXPECT_EQ(icd->cost, 40 * 20);
  // This is the same flag that the armour row for class 357 expects, seen here through the whole
  // of item_new and not through a direct call.
  EXPECT_TRUE(unit_of(id)->stats.trigger_flags & 0x2000);
  row(373).slot = 1;  // a regen-set piece
  EXPECT_EQ(record(item_new(world_main, 373, 20, 0, 1, 0))->item_quality, item_quality_set);
  game_globals.difficulty = 7;
  script({100});  // after the template's two draws: grade 3 on an ultra difficulty
  // The two zeros go in front of the 100, so the script reads 0, 0, 100: the template takes the
  // zeros and the grade roll gets the 100. On a normal difficulty that last draw would not be a
  // grade.
  services.script.push_front(0), services.script.push_front(0);
  const uint32_t ultra = item_new(world_main, 357, 20, 0, 1, 0);
  EXPECT_EQ(record(ultra)->item_quality, 12);
  EXPECT_EQ(record(ultra)->num_crystal_slots, 2);
  EXPECT_EQ(record(ultra)->prefix_string_id, -1);
}

TEST_F(ItemBuilders, UniqueRollStatIsNinetyToHundredTenPercent) {
  // The columns are the two arguments, the draw and the result. The arguments multiply to s = a *
  // b / 50, so 50 and 50 give s = 50: draw 0 gives 4500 / 100 = 45, and draw 999 gives 5499 / 100
  // = 54, just short of 110 percent. With a zero argument the result is still 1.
  const int32_t cases[][4] = {{0, 10, 0, 1}, {50, 50, 0, 45}, {50, 50, 999, 54}, {25, 100, 19, 45}};
  for (const auto &c : cases) {
    script({c[2]});
    EXPECT_EQ(unique_item_roll_stat(c[0], c[1]), c[3]) << c[0] << " " << c[1] << " " << c[2];
  }
}

TEST_F(ItemBuilders, MeleeNoAffixClassesStillDrawTheirDefence) {
  // The class takes no delivery and no affixes, but its block roll still comes after the grade,
  // hence exactly two draws. Skipping that roll along with the affixes would leave the item
  // without its defence.
  script({30000, 7});  // grade, then the block draw: 5 + 7
  const uint32_t id = item_new(world_main, 420, 25, 0, 1, 0);
  EXPECT_EQ(unit_of(id)->stats.block_percent, 12);
  EXPECT_EQ(unit_of(id)->stats.min_damage, 25 * 10 / 50);
  EXPECT_EQ(record(id)->weapon_delivery_type, -1);
  EXPECT_EQ(services.draws, 2);
  script({30000, 4, 3});  // two-handed sword: dodge 4, delivery 3 scales damage to 8/10
  const uint32_t sword = item_new(world_main, 550, 50, 0, 1, 0);
  EXPECT_EQ(unit_of(sword)->stats.dodge_percent, 4);
  EXPECT_EQ(unit_of(sword)->stats.demon_percent, 15);
  EXPECT_EQ(record(sword)->weapon_delivery_type, 3);
  EXPECT_EQ(record(sword)->delivery_string_id, 1643);
  EXPECT_TRUE(unit_of(sword)->stats.weapon_flags & 0x40000);
}

TEST_F(ItemBuilders, SetPiecesAndEnhancement) {
  row(319).slot = 1;
  const uint32_t id = item_new(world_main, 319, 30, 0, 1, 0);
  unit *u = unit_of(id);
  EXPECT_EQ(record(id)->item_quality, item_quality_set);
  EXPECT_EQ(u->stats.aspire_set, 1u);
  // Round numbers replace the rolled stats so that the factor can be read off directly: 0.1 turns
  // 100 into 110 and 1000 into 1100.
  u->stats.armor = 100;
  u->stats.hit_points = 1000;
  enhance_armor(u);  // the aspire set's factor is 0.1
  EXPECT_EQ(u->stats.armor, 110);
  EXPECT_EQ(u->stats.hit_points, 1100);
  row(324).slot = 1;
  unit *cosmic = unit_of(item_new(world_main, 324, 30, 0, 1, 0));
  cosmic->stats.armor = 100;
  enhance_armor(cosmic);
  // The cosmic set doubles the aspire set's factor: 100 becomes 120. Which factor applies depends
  // on the set the piece belongs to, so enhance_armor has to run after the set has been assigned.
  EXPECT_EQ(cosmic->stats.armor, 120);
}

}  // namespace
