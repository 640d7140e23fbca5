// Player stats: level scaling, the damage range, the hit-point rescale, the class attribute and
// the use rules.
#include <string>

#include "items/g_items.h"
#include "player/g_player_stats.h"
#include "player/player_fixture.h"
#include "units/g_buffdebuff.h"
#include "units/g_character_class.h"
#include "units/g_game_globals.h"

using PlayerStats = PlayerWorld;

// The table pins value * level / 100 with the fraction dropped: 200 at level 50 gives 100, and 150
// at level 99 gives 148 from 148.5. A value of 0 stays 0, but other results below 1 are raised to
// 1, which covers both 99 at level 1 and the negative -30 at level 10.
TEST_F(PlayerStats, StatLevelScale) {
  // clang-format off
  struct { int32_t value, level, expected; } cases[] = {
    {-30, 10, 1}, {5, 1, 1}, {0, 50, 0}, {200, 50, 100}, {1000, 100, 1000}, {99, 1, 1}, {150, 99, 148},
  };
  // clang-format on
  for (const auto &c : cases) EXPECT_EQ(stat_level_scale(c.value, c.level), c.expected) << c.value << "@" << c.level;
  // Levels just outside 1 to 100 return 0 and also report. Running the calls inside logged_asserts
  // collects the report text, so the two bounds can be told apart below.
  std::string log = logged_asserts([] {
    EXPECT_EQ(stat_level_scale(10, 0), 0);
    EXPECT_EQ(stat_level_scale(10, 101), 0);
  });
  EXPECT_NE(log.find("level >= 1"), std::string::npos);
  EXPECT_NE(log.find("level <= max_player_level"), std::string::npos);
}

TEST_F(PlayerStats, DamageRange) {
  unit *u = make_player(0, 0);
  unit_stats &s = u->stats;
  // Start from all-zero stats, so that only the values set in this test can move the range.
  s = unit_stats{};
  int32_t lo = 0, hi = 0;
  // With a 0 to 0 range and no bonuses the call returns false, yet it still writes a usable range
  // of 1 to 5 through both pointers.
  EXPECT_FALSE(player_calculate_min_max_damage(u, &lo, &hi, 2));
  EXPECT_EQ(lo, 1);
  EXPECT_EQ(hi, 5);
  // 10..20 plus 2 and 4 flat; 50 % of 40 vitality; 25 % elemental; 10 % less done.
  s.min_plus = 2, s.max_plus = 4;
  // The vitality share is 40 * 50 / 100 = 20 and is added to both ends, giving 10 + 2 + 20 = 32
  // and 20 + 4 + 20 = 44 before any percentages.
  s.future_sets[11] = 50, s.vitality = 40;
  // The index matches the last argument of the call below, which is also 2.
  s.ele_damage[2] = 25;
  s.damage_done_reduction_percent = 10;
  lo = 10, hi = 20;
  EXPECT_TRUE(player_calculate_min_max_damage(u, &lo, &hi, 2));
  // The order and the rounding matter: the elemental share is added first, then the reduction is
  // taken from that sum, and each share is truncated on its own.
  EXPECT_EQ(lo, (32 + 32 * 25 / 100) - (32 + 32 * 25 / 100) * 10 / 100);  // 40 - 4 = 36
  // The reduction is 55 * 10 / 100 = 5 after truncation, so 50 remains. Multiplying by 90 percent
  // in one step would give 49 instead.
  EXPECT_EQ(hi, (44 + 44 * 25 / 100) - (44 + 44 * 25 / 100) * 10 / 100);  // 55 - 5 = 50
  // A minimum above the maximum lifts the maximum.
  s = unit_stats{};
  // The range is deliberately inverted, with no bonuses left to hide the correction.
  lo = 9, hi = 3;
  player_calculate_min_max_damage(u, &lo, &hi, 0);
  EXPECT_EQ(hi, 9);
}

// When the maximum changes, current hit points keep their share of the old maximum. One player
// serves all the cases, so each case must set the old maximum, the hit points and the vitality
// again.
TEST_F(PlayerStats, HitPointsFollowTheMaximumAndTheDeadStayDead) {
  unit *u = make_player(0, 0);
  pcd(u)->race = 1;  // 50 hit points a vitality point
  // clang-format off
  struct { int32_t old_max, hit_points, vitality, expected_max, expected; const char *what; } cases[] = {
    {100, 50, 2, 200, 100, "half of 100 stays half of 200"},
    {100, 0,  2, 200, 0,   "a dead player stays dead"},
    {100, 99, 0, 100, 99,  "unchanged maximum keeps the value"},
    {0,   37, 2, 200, 200, "an old maximum of 0 gives full health"},
    {400, 1,  0, 100, 1,   "never below 1 while alive"},
  };
  // clang-format on
  for (const auto &c : cases) {
    // The stored maximum is both input and output: the calculation rescales from this old value
    // and then replaces it. It therefore has to be written before the call, and the new one
    // checked after it.
    pcd(u)->max_hit_points = c.old_max;
    u->stats.hit_points = c.hit_points;
    pcd(u)->vitality_points = c.vitality;
    player_calculate_stats(u);
    EXPECT_EQ(pcd(u)->max_hit_points, c.expected_max) << c.what;
    // In the last case 1 * 100 / 400 truncates to 0, which would kill a living player, so the
    // result is held at 1. An old maximum of 0 cannot serve as a divisor and gives the full 200.
    EXPECT_EQ(u->stats.hit_points, c.expected) << c.what;
  }
}

// Points spent on an attribute count only if the player's class uses it. The same spent points are
// calculated under two classes to show the choice from both sides.
TEST_F(PlayerStats, ClassAttributeAndRaceRules) {
  unit *u = make_player(2, 0);  // the fixture's class 2 uses intelligence
  pcd(u)->dexterity_points = 10;
  pcd(u)->intelligence_points = 7;
  player_calculate_stats(u);
  // The 10 spent points are ignored rather than lost: they stay in the player's data and count
  // once the class changes below.
  EXPECT_EQ(u->stats.dexterity, 0);
  EXPECT_EQ(u->stats.intelligence, 7);
  EXPECT_EQ(u->stats.armor, 0);         // no armour from dexterity
  EXPECT_EQ(pcd(u)->max_mana, 12 + 7);  // 12 + intelligence
  EXPECT_EQ(u->stats.luck_rating, 10);  // race 0
  EXPECT_EQ(u->stats.damage_type, 0);   // no weapon bonuses at all
  // Only the class changes here. The recalculation must drop the intelligence left by the previous
  // one and turn the 10 dexterity points into 10 * 5 = 50 armour.
  u->unit_class = 4;                    // a dexterity class
  player_calculate_stats(u);
  EXPECT_EQ(u->stats.intelligence, 0);
  EXPECT_EQ(u->stats.armor, 50);  // race 0: 5 a dexterity point
}

TEST_F(PlayerStats, ItemUseRules) {
  unit *u = make_player(5, 0, 10);                        // rogue: items up to 10 levels above
  unit *item = unit_new(unit_type_item, 43, world_main);  // recipe 2 needed in styles 0 and 2
  // Starting from -1 shows that the refusal really writes a reason.
  int32_t reason = -1;
  EXPECT_FALSE(can_use_item(u, item, &reason));
  EXPECT_EQ(reason, 3370);
  // Bit 0x40 in the state of recipe 2 is enough to lift the refusal; the player and the item are
  // otherwise unchanged.
  pcd(u)->recipe_states[2] = 0x40;
  EXPECT_TRUE(can_use_item(u, item, &reason));
  // Take the recipe away again, so that the passes below can come only from the game style.
  pcd(u)->recipe_states[2] = 0;
  for (int32_t style : {1, 3, 4}) {
    game_style = style;
    // The reason pointer may be null here, where the item can be used.
    EXPECT_TRUE(can_use_item(u, item, nullptr)) << style;
  }
}

// Saved node levels and ranks that index tables or shift are clamped with a report.
TEST_F(PlayerStats, SavedTreeLevelsAndRanksAreClamped) {
  // Static storage lets the lambda below use the array without capturing it. It also starts
  // zeroed, so index 8 is the only level that is set.
  static uint8_t tree[num_ancient_tree_nodes];
  // The hook sits in a global and ignores its argument, so each lookup sees the same test tree for
  // as long as the hook is installed.
  buffdebuff_imports.ancient_tree = [](uint32_t) -> const uint8_t * { return tree; };
  unit *u = make_player(character_class_warrior, 0, 10);
  pcd(u)->vitality_points = 1;
  tree[8] = 40;  // a shift by 39 would be undefined
  unit_buffdebuff_add(u, buff_t_ancient_tower_shield, 0, 5);
  std::string log = logged_asserts([&] { player_calculate_stats(u); });
  EXPECT_NE(log.find("table index in range"), std::string::npos);
  // The oversized level is reported but not discarded: the flag is still set, so the calculation
  // carries on after the clamp.
  EXPECT_NE(u->stats.warrior_flags & 0x10, 0u);
  // A shield rank above the table's 8 changes nothing.
  unit_remove_all_buffdebuffs(u, false);
  // Rank 9 is the first value past the end of the table, so it tests the boundary itself.
  unit_buffdebuff_add(u, buff_ancient_frozen_shield, 9, invalid_id);
  // An arbitrary marker value: finding it intact afterwards shows that the rejected rank wrote
  // nothing to the field.
  pcd(u)->absorb_shield_max = 123;
  log = logged_asserts([&] { player_calculate_stats(u); });
  EXPECT_NE(log.find("rank <= 8"), std::string::npos);
  EXPECT_EQ(pcd(u)->absorb_shield_max, 123);
  unit_remove_all_buffdebuffs(u, false);
  buffdebuff_image_init();
}

namespace {

// A player of a dexterity class (10 points: 50 armour) wearing, in slot 1, one identified item
// whose stats the test sets.
struct WornStats : PlayerWorld {
  // Zeroed except for slot 1, which SetUp marks as having stats, so the worn item is the only
  // equipment set up to contribute.
  equipment_slot_definition_data slots[num_equipment_slots]{};
  // The global table pointer as it was before the test, held so that TearDown can put it back.
  equipment_slot_definition_data *kept_slots = nullptr;
  unit *player = nullptr;
  unit *item = nullptr;

  void SetUp() override {
    // The base fixture goes first because the player and the item are created in the world it
    // prepares.
    PlayerWorld::SetUp();
    kept_slots = equipment_slot_definitions;
    slots[1].has_stats = 1;
    // The global now points into this fixture object, so it must not outlive the test.
    equipment_slot_definitions = slots;
    player = make_player(4, 0, 10);
    pcd(player)->dexterity_points = 10;
    item = unit_new(unit_type_item, 5, world_main);
    // A failure here leaves SetUp before the item is dereferenced. TearDown still runs and
    // restores the table.
    ASSERT_TRUE(item);
    item_get_custom_data(item)->identified = 1;
    // Equipment refers to the item by id, not by pointer, so the item must exist before it can be
    // worn.
    pcd(player)->equipment[1] = item->id;
  }
  void TearDown() override {
    // Restore the table before the base teardown and before the fixture's own array is destroyed,
    // or the global would dangle.
    equipment_slot_definitions = kept_slots;
    PlayerWorld::TearDown();
  }
  // Dresses the player in one item with the given stats and recalculates. The setter is a plain
  // function pointer, so a lambda passed here cannot capture; varying values come through the
  // piece count or static variables. The returned reference is the player's live stats, which the
  // next call overwrites.
  const unit_stats &worn(void (*set)(unit_stats &, uint32_t), uint32_t pieces) {
    // The same item is reused, so clearing it keeps one case's set pieces from leaking into the
    // next.
    item->stats = unit_stats{};
    set(item->stats, pieces);
    player_calculate_stats(player);
    return player->stats;
  }
};

// Each set's bonuses by the pieces worn, from the rules' table: one piece gives nothing, the rows
// accumulate, and five pieces of the first future set replace its lower speed and rate bonuses.
TEST_F(WornStats, SetBonusesByPiecesWorn) {
  // One row is a set, its piece count and the complete expected outcome. Armour starts at 50 from
  // the 10 dexterity points, so two holiday pieces show 60. Flags accumulate: four aspire pieces
  // add 0x200000 to 0x80000000, and the fifth adds 0x400000 to make 0x80600000. For future 0, five
  // pieces give speed 30 and rate 25, not the sums 40 and 35.
  struct set_case {
    const char *name;
    void (*set)(unit_stats &, uint32_t);
    uint32_t pieces;
    uint32_t attribute, attribute2, trigger, trigger2;
    int32_t armor, resistance, gold_find, speed, rate, execute;
  } cases[] = {
      // clang-format off
      {"aspire",   [](unit_stats &s, uint32_t n) { s.aspire_set = n; },     1, 0,          0,        0,      0,         50, 0,  0,  0,  0,  0},
      {"aspire",   [](unit_stats &s, uint32_t n) { s.aspire_set = n; },     2, 0x80000000, 0,        0,      0,         50, 0,  0,  0,  0,  0},
      {"aspire",   [](unit_stats &s, uint32_t n) { s.aspire_set = n; },     3, 0x80000000, 0,        0,      0,         50, 0,  0,  0,  0,  0},
      {"aspire",   [](unit_stats &s, uint32_t n) { s.aspire_set = n; },     4, 0x80200000, 0,        0,      0,         50, 0,  0,  0,  0,  0},
      {"aspire",   [](unit_stats &s, uint32_t n) { s.aspire_set = n; },     5, 0x80600000, 0,        0,      0,         50, 0,  0,  0,  0,  0},
      {"cosmic",   [](unit_stats &s, uint32_t n) { s.cosmic_set = n; },     1, 0,          0,        0,      0,         50, 0,  0,  0,  0,  0},
      {"cosmic",   [](unit_stats &s, uint32_t n) { s.cosmic_set = n; },     2, 0x400000,   0,        0,      0,         50, 0,  0,  0,  0,  0},
      {"cosmic",   [](unit_stats &s, uint32_t n) { s.cosmic_set = n; },     4, 0x400000,   0,        0,      0,         50, 0,  0,  0,  0,  0},
      {"cosmic",   [](unit_stats &s, uint32_t n) { s.cosmic_set = n; },     5, 0xE00000,   0,        0,      0,         50, 0,  0,  0,  0,  0},
      {"regen",    [](unit_stats &s, uint32_t n) { s.regen_set = n; },      2, 0,          0,        0x1000, 0,         50, 0,  0,  0,  0,  0},
      {"regen",    [](unit_stats &s, uint32_t n) { s.regen_set = n; },      3, 0,          0,        0x1000, 0,         50, 0,  0,  0,  0,  0},
      {"regen",    [](unit_stats &s, uint32_t n) { s.regen_set = n; },      4, 0,          0,        0x1080, 0,         50, 0,  0,  0,  0,  0},
      {"regen",    [](unit_stats &s, uint32_t n) { s.regen_set = n; },      5, 0,          0,        0x1080, 0,         50, 0,  0,  0,  0,  0},
      {"holiday",  [](unit_stats &s, uint32_t n) { s.holiday_set = n; },    1, 0,          0,        0,      0,         50, 0,  0,  0,  0,  0},
      {"holiday",  [](unit_stats &s, uint32_t n) { s.holiday_set = n; },    2, 0,          0,        0,      0,         60, 0,  0,  0,  0,  0},
      {"holiday",  [](unit_stats &s, uint32_t n) { s.holiday_set = n; },    3, 0,          0,        0,      0,         60, 50, 0,  0,  0,  0},
      {"holiday",  [](unit_stats &s, uint32_t n) { s.holiday_set = n; },    4, 0,          0,        0,      0,         60, 50, 25, 0,  0,  0},
      {"future 0", [](unit_stats &s, uint32_t n) { s.future_sets[0] = n; }, 2, 0,          0,        0,      0,         50, 0,  0,  10, 0,  0},
      {"future 0", [](unit_stats &s, uint32_t n) { s.future_sets[0] = n; }, 3, 0,          0,        0,      0,         50, 0,  0,  10, 0,  0},
      {"future 0", [](unit_stats &s, uint32_t n) { s.future_sets[0] = n; }, 4, 0,          0,        0,      0,         50, 0,  0,  10, 10, 0},
      {"future 0", [](unit_stats &s, uint32_t n) { s.future_sets[0] = n; }, 5, 0,          0,        0,      0,         50, 0,  0,  30, 25, 0},
      {"future 1", [](unit_stats &s, uint32_t n) { s.future_sets[1] = n; }, 2, 0,          0,        0,      0x1000000, 50, 0,  0,  0,  0,  0},
      {"future 1", [](unit_stats &s, uint32_t n) { s.future_sets[1] = n; }, 3, 0,          0,        0,      0x1000000, 50, 0,  0,  0,  0,  0},
      {"future 1", [](unit_stats &s, uint32_t n) { s.future_sets[1] = n; }, 4, 0,          0,        0,      0x1000000, 50, 0,  0,  0,  0,  10},
      {"future 1", [](unit_stats &s, uint32_t n) { s.future_sets[1] = n; }, 5, 0,          0,        0,      0x1000002, 50, 0,  0,  0,  0,  10},
      {"future 2", [](unit_stats &s, uint32_t n) { s.future_sets[2] = n; }, 2, 0,          0,        0,      0x2000000, 50, 0,  0,  0,  0,  0},
      {"future 2", [](unit_stats &s, uint32_t n) { s.future_sets[2] = n; }, 3, 0,          0,        0,      0x2000000, 50, 0,  0,  0,  0,  0},
      {"future 2", [](unit_stats &s, uint32_t n) { s.future_sets[2] = n; }, 4, 0,          0,        0,      0x6000000, 50, 0,  0,  0,  0,  0},
      {"future 2", [](unit_stats &s, uint32_t n) { s.future_sets[2] = n; }, 5, 0,          0x100000, 0,      0x6000000, 50, 0,  0,  0,  0,  0},
      {"future 3", [](unit_stats &s, uint32_t n) { s.future_sets[3] = n; }, 2, 0,          0x200000, 0,      0,         50, 0,  0,  0,  0,  0},
      {"future 3", [](unit_stats &s, uint32_t n) { s.future_sets[3] = n; }, 3, 0,          0x200000, 0,      0,         50, 0,  0,  0,  0,  0},
      {"future 3", [](unit_stats &s, uint32_t n) { s.future_sets[3] = n; }, 4, 0,          0x600000, 0,      0,         50, 0,  0,  0,  0,  0},
      {"future 3", [](unit_stats &s, uint32_t n) { s.future_sets[3] = n; }, 5, 0,          0xE00000, 0,      0,         50, 0,  0,  0,  0,  0},
      // clang-format on
  };
  for (const set_case &c : cases) {
    // The rows share the same assertions, so the trace names the set and piece count in a failure.
    SCOPED_TRACE(std::string(c.name) + " x" + std::to_string(c.pieces));
    const unit_stats &s = worn(c.set, c.pieces);
    // The flag words are compared whole rather than masked, so a stray bit from another set also
    // fails.
    EXPECT_EQ(s.attribute_flags, c.attribute);
    EXPECT_EQ(s.attribute2_flags, c.attribute2);
    EXPECT_EQ(s.trigger_flags, c.trigger);
    EXPECT_EQ(s.trigger2_flags, c.trigger2);
    EXPECT_EQ(s.armor, c.armor);
    for (int32_t r : s.resistances) EXPECT_EQ(r, c.resistance);
    EXPECT_EQ(s.gold_find, c.gold_find);
    EXPECT_EQ(s.speed, c.speed);
    EXPECT_EQ(s.rate_modifier, c.rate);
    EXPECT_EQ(s.execute, c.execute);
  }
}

// The light: radius 16 and intensity 250 with attribute bit 0x80000, 4 and 250 with attribute2
// bit 0x4, else 10 and 32; always white.
TEST_F(WornStats, LightByTheWornFlags) {
  // The third row sets both bits and expects 16 and 250, so the attribute bit takes precedence
  // over the attribute2 bit.
  struct light_case {
    uint32_t attribute, attribute2;
    float radius, intensity;
  } cases[] = {
      {0x80000, 0, 16.0f, 250.0f},
      {0, 0x4, 4.0f, 250.0f},
      {0x80000, 0x4, 16.0f, 250.0f},
      {0, 0, 10.0f, 32.0f},
  };
  // Static because the setter below cannot capture; the loop passes each row's flags to it through
  // these two variables.
  static uint32_t attribute, attribute2;
  for (const light_case &c : cases) {
    SCOPED_TRACE(c.attribute | c.attribute2);
    attribute = c.attribute, attribute2 = c.attribute2;
    // Cleared for each row, so white can come only from the recalculation and not from the row
    // before.
    player->light_color = 0;
    // The returned stats are ignored because the light is stored on the unit itself. The setter
    // does not use the piece count, so 0 is passed.
    worn(
        [](unit_stats &s, uint32_t) {
          s.attribute_flags = attribute;
          s.attribute2_flags = attribute2;
        },
        0);
    EXPECT_EQ(player->light_radius, c.radius);
    EXPECT_EQ(player->light_intensity, c.intensity);
    EXPECT_EQ(player->light_color, 0xFFFFFFu);
  }
}

}  // namespace
