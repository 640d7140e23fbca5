// Item creation, quality rolls, treasure tables and the kind builders, with scripted draws.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/ec_random.h"
#include "game/g_game.h"
#include "game/g_loading.h"
#include "items/g_items.h"
#include "items/g_items_affix.h"
#include "items/g_items_build.h"
#include "items/g_items_create.h"
#include "items/g_treasure.h"
#include "items/item_fixture.h"
#include "monsters/g_monsters.h"
#include "support/assert_log.h"

namespace {

using ItemCreate = ItemWorld;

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
  EXPECT_EQ(num_inactive_items, 1);
  EXPECT_EQ(num_active_items, 0);
}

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
  for (const auto &r : ranks) {
    services.survival_rank = r[0];
    script({r[1]});
    const uint32_t rank_gold = item_new(world_main, 417, 10, 0, 1, 0);
    EXPECT_EQ(unit_of(rank_gold)->unit_class, item_type_gold);
    EXPECT_EQ(record(rank_gold)->gold, r[2]) << r[0];
    EXPECT_EQ(services.draws, r[3]) << r[0];
  }
  for (const gold_case &c : cases) {
    player->stats.gold_find = c.gold_find;
    script({c.draw});
    const uint32_t id = item_new(world_main, item_type_gold, c.level, 0, 1, 0);
    EXPECT_EQ(record(id)->gold, c.gold) << c.level << " " << c.draw;
    EXPECT_EQ(services.draws, c.draws) << c.level;
  }
}

TEST_F(ItemCreate, StackCountIsClampedAndNonStackingClassesHaveNoStack) {
  const int32_t counts[][2] = {{0, 1}, {-4, 1}, {7, 7}, {99, 10}};
  for (const auto &c : counts) {
    const item_custom_data *icd = record(item_new(world_main, 176, 10, 0, c[0], 0));
    EXPECT_EQ(icd->stack_count, c[1]) << c[0];
    EXPECT_EQ(icd->max_stack, 10);
  }
  const item_custom_data *plain = record(item_new(world_main, 31, 10, 0, 5, 0));
  EXPECT_EQ(plain->stack_count, 0);
  EXPECT_EQ(plain->max_stack, 0);
  services.survival_flags[3] = 1u << 5;  // the potion perk doubles the stack
  EXPECT_EQ(record(item_new(world_main, 176, 10, 0, 1, 0))->max_stack, 20);
}

TEST_F(ItemCreate, FoodEatsTenfoldAtLevelHundred) {
  EXPECT_EQ(record(item_new(world_main, 81, 50, 100, 1, 0))->eat_amount, 100);
  EXPECT_EQ(record(item_new(world_main, 81, 50, 1, 1, 0))->eat_amount, 10);
  EXPECT_EQ(unit_of(item_new(world_main, 81, 50, 0, 1, 0))->level, 1);  // feeding level clamped to 1
}

TEST_F(ItemCreate, BadArgumentsAndMissingPlaceholdersAreReported) {
  std::string log = logged_asserts([&] {
    EXPECT_EQ(item_new(world_main, -1, 1, 0, 1, 0), invalid_id);
    EXPECT_EQ(item_new(world_main, 31, 101, 0, 1, 0), invalid_id);
    EXPECT_EQ(item_create(world_main, item_type_generic_crystal, 3, 0, 1952), invalid_id);
  });
  EXPECT_NE(log.find("item_level"), std::string::npos);
  EXPECT_NE(log.find("depth"), std::string::npos);
  // No player has weapon flags: a placeholder wand becomes gold after an assertion.
  log = logged_asserts([&] { EXPECT_EQ(unit_of(item_new(world_main, 165, 10, 0, 1, 0))->unit_class, 0); });
  EXPECT_NE(log.find("picker_current_size() > 0"), std::string::npos);
  // A descent style refuses a class without descent_drop silently, with no draw.
  game_style = 3;
  row(31).descent_drop = 0;
  script({});
  EXPECT_EQ(logged_asserts([&] { EXPECT_EQ(item_new(world_main, 31, 1, 0, 1, 0), invalid_id); }), "");
  EXPECT_EQ(services.draws, 0);
}

TEST_F(ItemCreate, GenericClassesResolveByLevelOrDepth) {
  EXPECT_EQ(unit_of(item_create(world_main, item_type_generic_health_potion, 35, 0, 0))->unit_class, 395);
  // Level 50 gives the tier-1 crystal whatever the depth; the crystal roll may then refine it.
  script({20000});  // quality 0: the generic class becomes its first specific class
  const uint32_t id = item_create(world_main, item_type_generic_crystal, 50, 0, 5000);
  EXPECT_EQ(unit_of(id)->unit_class, 230);
  EXPECT_EQ(item_health_potion_class_for_ilevel(9), 176);
  EXPECT_EQ(item_health_potion_class_for_ilevel(100), 972);
  const int32_t depth_cases[][3] = {{0, 0, 229}, {0, 960, 239}, {1, 0, 389}, {2, 1500, 244}, {3, 100, 244}};
  for (const auto &c : depth_cases) {
    game_globals.difficulty = c[0];
    EXPECT_EQ(item_crystal_class_for_depth(world_main, c[1]), c[2]) << c[0] << " " << c[1];
  }
}

TEST_F(ItemCreate, CrystalChangesClassInsideCreationAndLaterStepsUseTheNewRow) {
  script({100});  // item_roll_quality: r = 100 < 250: quality 4, the tier's unique crystal
  const uint32_t id = item_new(world_main, 229, 20, 0, 1, 0);
  EXPECT_EQ(unit_of(id)->unit_class, 360);
  EXPECT_EQ(record(id)->item_quality, item_quality_unique);
  EXPECT_EQ(record(id)->unidentified_string_id, 1335);
  EXPECT_EQ(record(id)->crystal_shards, 300 * 20 / 100);
}

TEST_F(ItemCreate, DeleteParksOnceAndDestroyFreesAtTheStepEnd) {
  const uint32_t id = item_new(world_main, 31, 1, 0, 1, 0);
  unit *u = unit_of(id);
  item_delete(u);
  item_delete(u);
  EXPECT_EQ(item_delete_list, u);
  EXPECT_EQ(u->type_next, nullptr);
  EXPECT_EQ(num_inactive_items, 0);
  EXPECT_NE(unit_of(id), nullptr);  // kept until the step ends
  destroy_items();
  EXPECT_EQ(unit_from_id(id), nullptr);
  EXPECT_EQ(item_delete_list, nullptr);
}

// ---- quality and affixes ------------------------------------------------------------------------

TEST_F(ItemCreate, StatRollOverEveryDraw) {
  struct roll_case {
    int32_t low, high, percent, min, max;
  };
  const roll_case cases[] = {{1, 20, 0, 1, 4}, {1, 20, 100, 35, 42}, {10, 25, 50, 20, 29}};
  for (const roll_case &c : cases) {
    int32_t lo = 1 << 30, hi = -(1 << 30), last = lo;
    for (int r = 0; r < 4 * c.high; r++) {
      script({r});
      const int32_t v = item_roll_stat(c.low, c.high, c.percent);
      EXPECT_EQ(services.draws, 1);
      EXPECT_GE(v, last == (1 << 30) ? v : last) << "grows with the draw";
      last = v;
      lo = std::min(lo, v), hi = std::max(hi, v);
    }
    EXPECT_EQ(lo, c.min) << c.low << " " << c.high << " " << c.percent;
    EXPECT_EQ(hi, c.max) << c.low << " " << c.high << " " << c.percent;
  }
  script({});
  EXPECT_EQ(item_roll_stat(0, 0, 80), 1);
  EXPECT_EQ(services.draws, 0);
}

TEST_F(ItemCreate, QualityAndGradeRollsSwitchAtTheirBounds) {
  const int32_t quality[][2] = {{249, 4}, {250, 3}, {999, 3}, {1000, 2}, {6999, 2}, {7000, 1}, {19999, 1}, {20000, 0}};
  for (const auto &c : quality) {
    script({c[0]});
    EXPECT_EQ(item_roll_quality(), c[1]) << c[0];
  }
  const int32_t grades[][3] = {{999, 0, 3},   {1000, 0, 2}, {6999, 0, 2}, {7000, 0, 1},  {19999, 0, 1}, {20000, 0, 0},
                               {32767, 0, 0}, {1999, 1, 3}, {2000, 1, 2}, {13999, 1, 2}, {14000, 1, 1}, {32767, 1, 1}};
  for (const auto &c : grades) {
    script({c[0]});
    EXPECT_EQ(item_roll_wand_grade(c[1] != 0), c[2]) << c[0] << " " << c[1];
  }
  services.magic_find = 2000;  // a = 3000: the bounds move up
  script({2999});
  EXPECT_EQ(item_roll_wand_grade(false), 3);
  script({20999});
  EXPECT_EQ(item_roll_wand_grade(false), 2);
}

TEST_F(ItemCreate, DropLevelSpreadsAroundTheDepth) {
  world_level_range[world_main] = 35;
  world_level_start[world_main] = 10;
  script({0});
  EXPECT_EQ(item_get_drop_ilevel(world_main, 0), 11);  // v = 0 + 0 - 1 -> 1
  script({2});
  EXPECT_EQ(item_get_drop_ilevel(world_main, 1919), 10 + 35);  // capped at the range
  world_level_range[world_main] = 9;
  script({});
  item_get_drop_ilevel(world_main, 500);
  EXPECT_EQ(services.draws, 0);  // a range below 10 makes no draw
}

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
  for (const pick_case &c : cases) {
    services.magic_find = c.magic_find;
    script({c.r, 0});  // the roll, then the pick among one entry
    EXPECT_EQ(treasure_pick(world_main, 16), c.item_class) << c.r << " " << c.magic_find;
    EXPECT_EQ(services.draws, 2);
  }
  services.magic_find = 0;
  script({1500, 0});
  EXPECT_EQ(treasure_pick(world_badlands, 16), 30);
  const int32_t quality[][2] = {{199, 3}, {200, 2}, {699, 2}, {700, 1}, {9999, 1}};
  for (const auto &c : quality) {
    script({c[0]});
    EXPECT_EQ(treasure_roll_quality(), c[1]) << c[0];
  }
}

TEST_F(ItemCreate, TreasureChainsCostOneDrawPerTableAndCyclesEnd) {
  script({});
  EXPECT_EQ(do_treasure_pick(3), 5);  // only outcome 2 has weight
  EXPECT_EQ(services.draws, 1);
  script({});
  EXPECT_EQ(do_treasure_pick(1), 5);
  EXPECT_EQ(services.draws, 3);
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
  script({30000});
  const uint32_t plain = item_new(world_main, 157, 10, 0, 1, 0);
  EXPECT_EQ(record(plain)->weapon_delivery_type, -1);  // no delivery, affixes or cost change
  EXPECT_EQ(record(plain)->cost, 100);
  EXPECT_EQ(services.draws, 1);  // only its grade draw
}

TEST_F(ItemCreate, ExpectedArmourComesFromTheScalingTable) {
  EXPECT_EQ(monster_get_expected_armor(1), 10);
  EXPECT_EQ(monster_get_expected_armor(110), 1100);
  EXPECT_NE(logged_asserts([&] { EXPECT_EQ(monster_get_expected_armor(0), 0); }), "");
  EXPECT_NE(logged_asserts([&] { EXPECT_EQ(monster_get_expected_armor(111), 0); }), "");
  // Class 116 is armour of item level 6 in slot 2 (share 0.414): 60 x 0.414 and 360 x 0.414.
  const uint32_t id = item_new(world_main, 116, 50, 0, 1, 0);
  EXPECT_EQ(unit_of(id)->stats.armor, 25);
  EXPECT_EQ(unit_of(id)->stats.hit_points, 149);
}

// ---- determinism --------------------------------------------------------------------------------

// The classes the golden run cycles through: every builder and placeholder the table has rows for.
constexpr int32_t golden_classes[] = {0,   165, 157, 422, 440, 466, 550, 565, 116, 400, 357, 205, 229, 231,
                                      728, 486, 249, 512, 674, 719, 185, 195, 81,  176, 31,  604, 417, 160};

uint64_t fnv1a(const void *data, size_t n, uint64_t h = 1469598103934665603ull) {
  const uint8_t *p = static_cast<const uint8_t *>(data);
  for (size_t i = 0; i < n; i++) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

std::string golden_run(unit *player) {
  services.weapon_flags = 1 | 4 | 8 | 16 | 32 | 64;
  services.magic_find = 300;
  player->stats.gold_find = 20;
  KVT_native_set_seed(20261217);
  std::ostringstream out;
  uint32_t lcg = 7;
  for (int i = 0; i < 1000; i++) {
    lcg = lcg * 1103515245u + 12345u;
    const int32_t item_class = golden_classes[(lcg >> 8) % std::size(golden_classes)];
    const int32_t level = (int32_t)((lcg >> 4) % 101);
    game_globals.difficulty = (int32_t)((lcg >> 20) % 12);
    services.draws = 0;
    const uint32_t id = item_new((lcg >> 16) % 3, item_class, level, level, 3, (int32_t)((lcg >> 12) % 1952));
    const unit *u = id == invalid_id ? nullptr : unit_from_id(id);
    uint64_t h = 0;
    if (u) {
      h = fnv1a(item_get_custom_data(u), sizeof(item_custom_data));
      h = fnv1a(&u->stats, sizeof(u->stats), h);
      h = fnv1a(&u->level, sizeof(u->level), h);
      h = fnv1a(&u->unit_class, sizeof(u->unit_class), h);
    }
    char line[96];
    std::snprintf(line, sizeof line, "%d %d %d %016llx\n", item_class, u ? u->unit_class : -1, services.draws,
                  (unsigned long long)h);
    out << line;
    if (u) item_force_free(id);
  }
  return out.str();
}

// The stats the unique crystal kinds touch, by name, those that are not 0.
std::map<std::string, int64_t> unique_crystal_stats(const unit_stats &s) {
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
  // An item of level 50: roll(low, high) with draw d is max(1, low + ((high - low) x 10 + d mod
  // 4 high - 2 high) / 10). The first draw picks the kind (mod 10); the rest follow in the order of
  // the kind's row.
  struct unique_case {
    std::vector<int> draws;
    bool uses_int;
    int32_t name;
    std::map<std::string, int64_t> stats;
  };
  const unique_case cases[] = {
      {{0, 37},
       false,
       1320,
       {{"critical_hit", 25}, {"crit_damage_percent", 50}, {"hit_points_crit_steal", 20}, {"hit_point_regen", 19}}},
      {{11, 17, 123, 199},
       false,
       1321,
       {{"ele_damage[2]", 57}, {"trigger_flags", 0x4000}, {"min_plus", 52}, {"max_plus", 59}}},
      {{2, 61, 3999, 13},
       false,
       1322,
       {{"attribute_flags", 0x80080}, {"hit_point_regen", 22}, {"armor", 1199}, {"armor_damage_percent", 11}}},
      {{3, 20, 7}, false, 1323, {{"ele_damage[5]", 60}, {"resistances[5]", 40}, {"trigger_flags", 0x18000}}},
      // For each element its damage, then its resistance.
      {{4, 10, 20, 30, 40, 50, 60, 70, 80},
       false,
       1324,
       {{"ele_damage[2]", 41},
        {"resistances[2]", 42},
        {"ele_damage[3]", 43},
        {"resistances[3]", 44},
        {"ele_damage[4]", 45},
        {"resistances[4]", 46},
        {"ele_damage[5]", 47},
        {"resistances[5]", 48}}},
      {{5, 5, 0, 150},
       false,
       4167,
       {{"ele_damage[3]", 45}, {"trigger_flags", 0x40000000}, {"min_plus", 40}, {"max_plus", 55}}},
      {{6, 9, 40, 250, 11},
       false,
       4168,
       {{"ele_damage[1]", 49}, {"future_sets[13]", 60}, {"min_plus", 85}, {"max_plus", 61}}},
      {{6, 9, 40, 250, 11},
       true,
       4168,
       {{"ele_damage[1]", 49}, {"future_sets[12]", 60}, {"min_plus", 85}, {"max_plus", 61}}},
      {{7, 7, 44, 88},
       false,
       4169,
       {{"trigger_flags", 0x20000000}, {"ele_damage[4]", 27}, {"min_plus", 44}, {"max_plus", 48}}},
      {{8, 3, 99, 111, 199}, false, 4170, {{"min_plus", 20}, {"max_plus", 29}, {"luck_rating", 51}, {"gold_find", 59}}},
      {{9, 150}, false, 4171, {{"exp_percent", 55}, {"expansion_stats[0]", 0x100}}},
  };
  for (const unique_case &c : cases) {
    const int32_t k = c.draws[0] % 10;
    script({});
    const uint32_t id = item_new(world_main, 230, 50, 0, 1, 0);
    ASSERT_NE(id, invalid_id);
    unit *u = unit_of(id);
    u->stats = unit_stats{};
    u->level = 50;
    record(id)->cost = 7;
    record(id)->item_quality = 0;
    services.uses_int = c.uses_int;
    services.script.assign(c.draws.begin(), c.draws.end());
    services.draws = 0;
    crystal_become_unique(u);
    EXPECT_EQ(services.draws, (int)c.draws.size()) << "kind " << k + 1;
    EXPECT_EQ(record(id)->item_quality, item_quality_unique) << "kind " << k + 1;
    EXPECT_EQ(record(id)->unique_crystal_type, k + 1);
    EXPECT_EQ(record(id)->unique_string_id, c.name) << "kind " << k + 1;
    EXPECT_EQ(record(id)->cost, 42) << "kind " << k + 1;
    EXPECT_EQ(unique_crystal_stats(u->stats), c.stats) << "kind " << k + 1;
  }
  services.uses_int = false;
}

TEST_F(ItemCreate, ThousandItemsFromOneSeedMatchTheGoldenRecords) {
  std::string first, second;
  logged_asserts([&] { first = golden_run(player); });
  logged_asserts([&] { second = golden_run(player); });
  EXPECT_EQ(first, second);
  const std::string path = std::string(KVT_SOURCE_DIR) + "/tests/items/item_new_golden.txt";
  if (std::getenv("KVT_UPDATE_GOLDEN")) {
    std::ofstream(path) << first;
    GTEST_SKIP() << "golden file written";
  }
  std::ifstream in(path);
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
  EXPECT_TRUE(unit_of(id)->stats.trigger_flags & 0x2000);
  row(373).slot = 1;  // a regen-set piece
  EXPECT_EQ(record(item_new(world_main, 373, 20, 0, 1, 0))->item_quality, item_quality_set);
  game_globals.difficulty = 7;
  script({100});  // after the template's two draws: grade 3 on an ultra difficulty
  services.script.push_front(0), services.script.push_front(0);
  const uint32_t ultra = item_new(world_main, 357, 20, 0, 1, 0);
  EXPECT_EQ(record(ultra)->item_quality, 12);
  EXPECT_EQ(record(ultra)->num_crystal_slots, 2);
  EXPECT_EQ(record(ultra)->prefix_string_id, -1);
}

TEST_F(ItemBuilders, UniqueRollStatIsNinetyToHundredTenPercent) {
  const int32_t cases[][4] = {{0, 10, 0, 1}, {50, 50, 0, 45}, {50, 50, 999, 54}, {25, 100, 19, 45}};
  for (const auto &c : cases) {
    script({c[2]});
    EXPECT_EQ(unique_item_roll_stat(c[0], c[1]), c[3]) << c[0] << " " << c[1] << " " << c[2];
  }
}

TEST_F(ItemBuilders, MeleeNoAffixClassesStillDrawTheirDefence) {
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
  u->stats.armor = 100;
  u->stats.hit_points = 1000;
  enhance_armor(u);  // the aspire set's factor is 0.1
  EXPECT_EQ(u->stats.armor, 110);
  EXPECT_EQ(u->stats.hit_points, 1100);
  row(324).slot = 1;
  unit *cosmic = unit_of(item_new(world_main, 324, 30, 0, 1, 0));
  cosmic->stats.armor = 100;
  enhance_armor(cosmic);
  EXPECT_EQ(cosmic->stats.armor, 120);
}

}  // namespace
