// Buff rows: the definition values, the duration functions, the worked examples of the row
// handlers (ancient items and trees included), the random draws of each start, and the refusal of
// a zero-step entry and of out-of-table levels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ec_random.h"
#include "monsters/monster_defs.h"
#include "support/assert_log.h"
#include "units/buffs_fixture.h"

namespace {

// Samples rows of different kinds and stack rules field by field, then walks the whole table for
// what must hold in every row. A changed value in a row that is not sampled can pass here, but a
// row that gains or loses a duration or end function changes the counts below.
TEST_F(Buffs, DefinitionRowsCarryTheirValues) {
  struct row_case {
    int32_t row;
    uint32_t kind;
    int32_t text_id, icon, duration, max_duration, stack_rule;
    uint32_t max_stacks;
  };
  // clang-format off
  const row_case cases[] = {
      {buff_scroll_blessing,             6,   997,   0, 18000,    -1, 2,   0},
      {buff_crit_invulnerable,           2,   606,   5,    60,    60, 2,   0},
      {debuff_slow,                      1,    -1,   0,    -1,    -1, 1,   0},
      {buff_ancient_cloak,              10,  3038,  23,    -1,    -1, 1,   0},
      {buff_ancient_soul,               10,  3130,  42,    -1,    -1, 3,  10},
      {debuff_poisoned,                  1,  1003,  49,   300,   600, 2,   0},
      {debuff_ancient_prism,             1,    -1,  53,  1800, 36000, 2,   0},
      {buff_trigger_growth,              1,   995,  31,    -1,    -1, 3,  50},
      {debuff_hungry,                    1,  1621,  55,    -1,    -1, 3,  10},
      {buff_t_ancient_familiar,          2,  2235,  73,    -1,    -1, 1,   4},
      {buff_t_ancient_firestorm_passive, 2,  2246,  92,    -1,    -1, 3, 100},
      {buff_t_ancient_plate_boots_shield, 1,   -1,  27,    -1,    -1, 1,   0},
      {buff_t_ancient_plate_bracer_atk,  2,  1555,  66,   120,   120, 3,  10},
      {buff_status_crit_prot_zero,       1,   606,   5,   120,   120, 2,   0},
      {buff_trigger_status_regen,        2,  3553,   3,   600,    -1, 2,   0},
      {buff_trigger_hit_haste_30,        2,    -1,  37,   180,   180, 3,  30},
      {buff_scroll_fog,                  6,  3522,  25,   120,   120, 2,   0},
      {debuff_ultimate_map_debuff,       1,  4121,  76,    -1,    -1, 1,   0},
      {debuff_ancient_plate_boots_stun,  1,  1007,  53,    60,    60, 2,   0},
  };
  // clang-format on
  for (const row_case &c : cases) {
    const buffdebuff_definition_data *d = buffdebuff_definitions[c.row];
    // The pointer table must lead to the record of the same index. Other tests rely on this when
    // they write to buffdebuff_definition_records and expect the next add to see the new value.
    ASSERT_EQ(d, &buffdebuff_definition_records[c.row]) << c.row;
    EXPECT_EQ(d->kind, c.kind) << c.row;
    EXPECT_EQ(d->text_id, c.text_id) << c.row;
    EXPECT_EQ(d->icon, c.icon) << c.row;
    EXPECT_EQ(d->duration, c.duration) << c.row;
    EXPECT_EQ(d->max_duration, c.max_duration) << c.row;
    EXPECT_EQ(d->stack_rule, c.stack_rule) << c.row;
    EXPECT_EQ(d->max_stacks, c.max_stacks) << c.row;
  }
  // Rows without a behaviour of their own point at a default function instead of null, so all
  // three pointers can be called without a check. The counts tell defaults from real functions by
  // address. Giving one more row its own duration or end function means raising 45 or 22 here.
  int with_duration_function = 0, with_end = 0, without_start = 0;
  for (const buffdebuff_definition_data *d : buffdebuff_definitions) {
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(d->start_function && d->duration_function && d->end_function);
    with_duration_function += d->duration_function != bd_duration_base;
    with_end += d->end_function != bd_end_none;
    without_start += d->start_function == bd_start_none;
  }
  EXPECT_EQ(with_duration_function, 45);
  EXPECT_EQ(with_end, 22);
  EXPECT_EQ(without_start, 1) << "row 133";
}

// The duration of a new entry is the row's base changed by flags on the player. A scroll's 18000
// steps become 27000 with 0x40000 (one and a half times) and 22500 with 0x20000 (one and a
// quarter). With both bits it is still 27000: the larger bonus counts and they do not add up. For
// the mushroom and the execute row the flag halves the time, 600 to 300 and 60 to 30.
TEST_F(Buffs, DurationFunctionsGrantTheirSteps) {
  struct steps_case {
    const char *name;
    int32_t type;
    // Index into fakes.survival. The flag must be on the page that the row's duration function
    // reads: 3 for the scroll, 1 for food, 2 for the mushroom. For cases driven by the player's
    // own stats the page holds 0.
    int page;
    uint32_t survival;    // survival word of that page
    uint32_t attribute2;  // the player's stats
    uint32_t rogue;
    int32_t steps;
  };
  const steps_case cases[] = {
      {"scroll, no flag", buff_scroll_blessing, 3, 0, 0, 0, 18000},
      {"scroll, 0x40000", buff_scroll_blessing, 3, 0x40000, 0, 0, 27000},
      {"scroll, 0x20000 alone", buff_scroll_blessing, 3, 0x20000, 0, 0, 22500},
      {"scroll, both bits", buff_scroll_blessing, 3, 0x60000, 0, 0, 27000},
      {"food, page 1 0x40", buff_food_attack, 1, 0x40, 0, 0, 67500},
      {"mushroom, page 2 0x10000000", debuff_blind, 2, 0x10000000, 0, 0, 300},
      {"mushroom, no flag", debuff_blind, 2, 0, 0, 0, 600},
      {"shrine, attribute2 0x40000", buff_shrine_luck, 3, 0, 0x40000, 0, 81000},
      {"execute zero, rogue 0x4", buff_status_execute_zero, 3, 0, 0, 0x4, 30},
      {"execute zero, no flag", buff_status_execute_zero, 3, 0, 0, 0, 60},
  };
  for (const steps_case &c : cases) {
    SetUp();
    // All three flag sources are written before the add, because the duration is worked out during
    // it. Setting them afterwards would leave the base value in the entry.
    fakes.survival[c.page] = c.survival;
    player->stats.attribute2_flags = c.attribute2;
    player->stats.rogue_flags = c.rogue;
    uint32_t i = unit_buffdebuff_add(player, c.type, 0, invalid_id);
    ASSERT_NE(i, invalid_id) << c.name;
    // Read straight after the add, with no processing step in between, so this is the granted time
    // and not what is left of it.
    EXPECT_EQ(player_buff_debuff_tables[0][i].duration, c.steps) << c.name;
    TearDown();
  }
  SetUp();
}

// The expected steps fit a cut of a quarter in whole numbers: 300 - 75 = 225 and 120 - 30 = 90.
// For 1 and -1 the quarter rounds to 0 and the value stays. Taking three quarters of 1 in whole
// numbers would give 0 instead, and an add that grants 0 steps lists no entry.
TEST_F(Buffs, StatusDurationIsCutByAQuarterWithTheExpansionBit) {
  struct status_case {
    int32_t base, steps;
  };
  const status_case cases[] = {{300, 225}, {1, 1}, {120, 90}, {-1, -1}};
  monster->stats.expansion_stats[0] = 0x2;
  for (const status_case &c : cases) {
    // The base is changed in the shared definition record itself, so that one row can serve for
    // all four durations. It has to be put back to 300 further down, since the record is not part
    // of the monster or of its entries.
    buffdebuff_definition_records[debuff_poisoned].duration = c.base;
    uint32_t i = unit_buffdebuff_add(monster, debuff_poisoned, 0, invalid_id);
    EXPECT_EQ(monster_buff_debuffs[i].duration, c.steps) << c.base;
    // Without this the next add would meet the poison entry of the case before instead of making a
    // new one.
    unit_remove_all_buffdebuffs(monster, false);
  }
  // Second half: with the bit cleared the same row gives its full 300 steps, which shows that the
  // cut above came from the bit. The speed is set to 1 first, so that the 2 read at the end is the
  // effect of this one add and not a leftover of the earlier ones.
  monster->stats.expansion_stats[0] = 0;
  monster->anim_speed_mod = 1.0f;
  buffdebuff_definition_records[debuff_poisoned].duration = 300;
  uint32_t i = unit_buffdebuff_add(monster, debuff_poisoned, 0, invalid_id);
  EXPECT_EQ(monster_buff_debuffs[i].duration, 300);
  EXPECT_EQ(monster_buff_debuffs[i].stats.status_flags, unit_status_poisoned);
  EXPECT_FLOAT_EQ(monster->anim_speed_mod, 2.0f);
}

// What one start function puts into a fresh entry for the given rank, stacks and tree.
struct effect_case {
  // A case runs in a fixed order: prepare, then the tree, then the adds, then check. The two
  // function pointers can hold only lambdas without captures, so prepare passes its settings
  // through the unit or the global fakes, and check sees nothing but the finished stats.
  const char *name;
  bool on_player;
  int32_t type;
  int32_t rank;
  // How often the same row is added to the same unit; for a stacking row this is the number of
  // stacks that check expects.
  int adds;
  std::vector<uint8_t> tree;  // empty: no item
  void (*prepare)(unit *u);
  void (*check)(const unit_stats &s);
};

// Each case follows one start function through to numbers worked out by hand. Rank 2 of the drum
// is the third table value, so 12 for the attributes and 6 for speed. The two drum cases differ
// only in uses_int: the 12 lands in intelligence or in dexterity, and the other one must stay 0.
TEST_F(Buffs, RowEffects) {
  const effect_case cases[] = {
      {"row 13 rank 2, class using intelligence",
       true,
       buff_ancient_drum,
       2,
       1,
       {},
       [](unit *) { fakes.uses_int = true; },
       [](const unit_stats &s) {
         EXPECT_EQ(s.attack_power, 12);
         EXPECT_EQ(s.vitality, 12);
         EXPECT_EQ(s.vigor, 12);
         EXPECT_EQ(s.intelligence, 12);
         EXPECT_EQ(s.dexterity, 0);
         EXPECT_EQ(s.speed, 6);
         EXPECT_EQ(s.critical_hit, 12);
       }},
      {"row 13 rank 2, class using dexterity",
       true,
       buff_ancient_drum,
       2,
       1,
       {},
       [](unit *) {},
       [](const unit_stats &s) {
         EXPECT_EQ(s.intelligence, 0);
         EXPECT_EQ(s.dexterity, 12);
       }},
      {"row 144 rank 3, 4 stacks",
       true,
       buff_t_ancient_plate_bracer_atk,
       3,
       4,
       {},
       [](unit *u) {
         // Four different values, so that the sum shows which stats went into it. The expected 140
         // is 4 stacks times 35, which is 10 + 20 + 5; the critical hit of 7 is not in it at rank
         // 3.
         u->stats.vitality = 10;
         u->stats.dexterity = 20;
         u->stats.vigor = 5;
         u->stats.critical_hit = 7;
       },
       [](const unit_stats &s) { EXPECT_EQ(s.attack_power, 140); }},
      {"row 144 rank 5 sums nothing",
       true,
       buff_t_ancient_plate_bracer_atk,
       5,
       1,
       {},
       [](unit *u) { u->stats.vitality = 10; },
       [](const unit_stats &s) { EXPECT_EQ(s.attack_power, 0); }},
      {"row 81 T0 3, T4 4",
       true,
       buff_t_ancient_tower_shield,
       0,
       1,
       {3, 0, 0, 0, 4, 0, 0, 0, 0, 0},
       [](unit *) {},
       [](const unit_stats &s) {
         EXPECT_EQ(s.damage_taken_reduction_percent, 30);
         EXPECT_EQ(s.damage_done_reduction_percent, 0);
         EXPECT_EQ(s.dodge_percent, 0);
       }},
      {"row 17 rank 6: the tables' trailing zeros",
       true,
       buff_ancient_cloak,
       6,
       1,
       {},
       [](unit *) {},
       [](const unit_stats &s) {
         // Past rank 4 the cloak's number tables give 0, but its flag does not depend on the rank
         // and is still set. An entry of a high rank is therefore not the same as no entry.
         EXPECT_EQ(s.critical_hit, 0);
         EXPECT_EQ(s.speed, 0);
         EXPECT_EQ(s.attribute_flags, 0x8u);
       }},
      {"row 170 assigns its flag word",
       true,
       buff_mushroom_glide,
       0,
       1,
       {},
       [](unit *) {},
       [](const unit_stats &s) { EXPECT_EQ(s.attribute_flags, 0x200000u); }},
      {"row 85 rank 2, 3 stacks",
       true,
       buff_trigger_smite,
       2,
       3,
       {},
       [](unit *) {},
       [](const unit_stats &s) {
         // Both values grow with the stacks: 3 stacks of 3 make 9 attack power, and 3 stacks of
         // 100 make 300 armour.
         EXPECT_EQ(s.attack_power, 9);
         EXPECT_EQ(s.armor, 300);
       }},
      {"row 52 first aid",
       true,
       buff_first_aid,
       0,
       1,
       {},
       [](unit *u) {
         // The maximum comes from the fake and the current hit points from the unit's stats. Both
         // must be in place before the add, because the regeneration is fixed when the entry
         // starts.
         fakes.max_hit_points = 500;
         u->stats.hit_points = 200;
       },
       [](const unit_stats &s) { EXPECT_EQ(s.hit_point_regen, 61); }},
      {"row 63 rank 2, 3 stacks lowers the hit points",
       true,
       debuff_ancient_ice_skull,
       2,
       3,
       {},
       [](unit *) {},
       [](const unit_stats &s) { EXPECT_EQ(s.hit_points, -300); }},
      {"row 82 T0 2 T6 1 T7 1",
       true,
       buff_t_ancient_plate_chest,
       0,
       1,
       {2, 1, 0, 0, 0, 0, 1, 1, 0, 0},
       [](unit *) {},
       [](const unit_stats &s) {
         EXPECT_EQ(s.reflect_percent, 20);
         EXPECT_EQ(s.block_percent, 2);
         EXPECT_EQ(s.warrior_flags, 0x3u);
       }},
      {"row 143 T9 3",
       true,
       buff_ancient_tower_shield_blockdmg_next,
       0,
       1,
       {0, 0, 0, 0, 0, 0, 0, 0, 0, 3},
       [](unit *u) { u->stats.hit_points = 400; },
       [](const unit_stats &s) {
         // Half of the unit's 400 hit points. The lower and the upper bonus are equal, so the
         // extra damage is a fixed amount and not a range.
         EXPECT_EQ(s.min_plus, 200);
         EXPECT_EQ(s.max_plus, 200);
       }},
      {"row 94 T0 2 T1 1 T2 2 T3 1",
       true,
       buff_t_ancient_familiar,
       0,
       1,
       {2, 1, 2, 1, 0, 0, 0, 1, 0, 0},
       [](unit *) {},
       [](const unit_stats &s) {
         EXPECT_EQ(s.ele_damage[1], 30);
         EXPECT_EQ(s.ele_damage[2], 35);
         EXPECT_EQ(s.ele_damage[4], 40);
         EXPECT_EQ(s.recharge_speed, 6);
         EXPECT_EQ(s.wizard_flags, 0x20u);
       }},
      {"row 151 rank 4",
       true,
       buff_ancient_tower_shield,
       4,
       1,
       {},
       [](unit *) {},
       [](const unit_stats &s) {
         EXPECT_EQ(s.damage_taken_reduction_percent, 30);
         EXPECT_EQ(s.block_percent, 30);
         EXPECT_EQ(s.hit_point_regen_percent, 2);
         EXPECT_EQ(s.attribute_flags, 0x10u);
       }},
      {"row 189 on the badlands boss",
       false,
       buff_badlands_boss_attack,
       0,
       1,
       {},
       [](unit *u) { u->unit_class = monster_type_badlands_boss; },
       [](const unit_stats &s) { EXPECT_EQ(s.attack_power, 25); }},
      {"row 137 rank 3",
       false,
       debuff_t_ancient_plate_boots_armor_pen,
       3,
       1,
       {},
       [](unit *) {},
       [](const unit_stats &s) { EXPECT_EQ(s.armor_penetration, 30); }},
  };
  for (const effect_case &c : cases) {
    SetUp();
    unit *u = c.on_player ? player : monster;
    c.prepare(u);
    // Copies as many bytes as fakes.tree holds, whatever the length of the list, so a case that
    // gives a tree must list every node level. A shorter list would be read past its end.
    if (!c.tree.empty()) memcpy(fakes.tree, c.tree.data(), sizeof fakes.tree);
    // Tree rows look their levels up through an item, so a case with a tree needs an id other than
    // invalid_id. The number itself does not matter here; other tests use 5 or 9 for the same
    // purpose.
    uint32_t item = c.tree.empty() ? invalid_id : 77;
    uint32_t i = invalid_id;
    // Repeated adds raise the stacks of one entry, and i keeps the index that the last add
    // returned.
    for (int n = 0; n < c.adds; n++) i = unit_buffdebuff_add(u, c.type, c.rank, item);
    ASSERT_NE(i, invalid_id) << c.name;
    select(u);
    // The checks are shared lambdas that do not know their case, so the trace supplies the row's
    // name when one of them fails.
    SCOPED_TRACE(c.name);
    c.check(entry(u, i).stats);
    TearDown();
  }
  SetUp();
}

// The flag words each row's start sets, as the rows give them (rank 0; a tree of the listed nodes
// at level 1; the class buffs on a player of their class).
TEST_F(Buffs, RowsSetTheirFlagWords) {
  // The five words are listed in the order in which they are compared below. A bit in the wrong
  // word fails twice, once where it is absent and once where it should not be.
  struct flag_case {
    int32_t type;
    int32_t char_class;  // -1: the fixture's warrior
    std::vector<int> tree_nodes;
    uint32_t attribute, attribute2, trigger, trigger2, weapon;
  };
  // clang-format off
  const flag_case cases[] = {
      {buff_scroll_regen,                   -1, {},        0x10,       0,         0,          0,        0},
      {buff_scroll_no_digest,               -1, {},        0x2,        0,         0,          0,        0},
      {buff_scroll_light,                   -1, {},        0x80000,    0,         0,          0,        0},
      {buff_scroll_fog,                     -1, {},        0x8000000,  0,         0,          0,        0},
      {buff_scroll_compost,                 -1, {},        0,          0,         0,          0x400000, 0},
      {buff_scroll_rare_chest,              -1, {},        0,          0x1000000, 0,          0,        0},
      {buff_scroll_rainbow,                 -1, {},        0,          0,         0,          0,        0x4},
      {buff_cornucopia_no_digest,           -1, {},        0x2,        0,         0,          0,        0},
      {buff_mushroom_light,                 -1, {},        0x80000,    0,         0,          0,        0},
      {buff_mushroom_glide,                 -1, {},        0x200000,   0,         0,          0,        0},
      {buff_crit_invulnerable,              -1, {},        0x400,      0,         0,          0,        0},
      {buff_trigger_regen,                  -1, {},        0x10,       0,         0,          0,        0},
      {buff_class_enchanter,                character_class_enchanter, {}, 0x10000, 0, 0x80000000, 0,  0},
      {buff_class_paladin,                  character_class_paladin,   {}, 0x10000, 0, 0,          0x1, 0},
      {buff_class_rogue,                    character_class_rogue,     {}, 0x10000, 0, 0x100000,   0,   0},
      {buff_class_wizard,                   character_class_wizard,    {}, 0x10000, 0x1, 0,        0,   0},
      {buff_ancient_shield,                 -1, {},        0,          0,         0,          0x40000,  0},
      {buff_ancient_ukulele,                -1, {},        0x10000000, 0,         0,          0,        0},
      {buff_ancient_flute,                  -1, {},        0x1000,     0,         0,          0,        0},
      {buff_ancient_mic,                    -1, {},        0,          0,         0x20000,    0,        0},
      {buff_ancient_circlet,                -1, {},        0,          0,         0x4000000,  0,        0},
      {buff_ancient_holy_vial,              -1, {},        0x1000000,  0,         0,          0,        0},
      {buff_ancient_wisp,                   -1, {},        0x8A00000,  0x4,       0,          0,        0},
      {buff_ancient_bat,                    -1, {},        0xA00000,   0x20,      0,          0,        0},
      {buff_ancient_brain,                  -1, {},        0x4000000,  0,         0,          0,        0},
      {buff_ancient_goblet,                 -1, {},        0x2000000,  0,         0,          0,        0},
      {buff_ancient_soul_jar,               -1, {},        0,          0,         0x8080000,  0,        0},
      {buff_ancient_nimble,                 -1, {},        0,          0,         0x200000,   0,        0},
      {buff_ancient_lifeforce,              -1, {},        0,          0,         0x400000,   0,        0},
      {buff_ancient_reverse_fate,           -1, {},        0,          0,         0x800000,   0,        0},
      {buff_ancient_cauterize,              -1, {},        0,          0,         0x1000000,  0,        0},
      {buff_ancient_tabard,                 -1, {},        0,          0,         0x2000000,  0,        0},
      {buff_ancient_holy_bulwark,           -1, {},        0,          0x40,      0,          0x4,      0},
      {buff_ancient_holy_gloves,            -1, {},        0x400,      0,         0,          0,        0},
      {buff_ancient_frozen_shield,          -1, {},        0,          0x400,     0,          0,        0},
      {buff_ancient_poison_tome,            -1, {},        0,          0x1000,    0,          0,        0},
      {buff_ancient_quakeboots,             -1, {},        0,          0x2000,    0,          0,        0},
      {buff_ancient_explosive,              -1, {},        0,          0x4000,    0,          0,        0},
      {buff_ancient_conductor,              -1, {},        0,          0x8000,    0,          0,        0},
      {buff_ancient_deep_freeze,            -1, {},        0,          0,         0,          0x80000,  0},
      {buff_t_ancient_frozen_shield,        -1, {4, 7},    0x8000,     0,         0,          0xC0,     0},
      {buff_t_ancient_whirlwind_charm,      -1, {1, 2, 8}, 0,          0,         0,          0x38000,  0},
      {buff_t_ancient_firestorm_passive,    -1, {9},       0,          0,         0,          0x200,    0},
      {buff_t_ancient_plate_boots_riposte,  -1, {7},        0,          0,         0,          0x400,    0},
      {buff_t_ancient_plate_chest_crit_next,-1, {3},        0,          0,         0,          0x800,    0},
      {buff_ancient_tower_shield_blockdmg_next, -1, {9},    0,          0,         0,          0x2000,   0},
  };
  // clang-format on
  for (const flag_case &c : cases) {
    SetUp();
    // The class must be set before the add, since a class buff checks it at its start and sets
    // nothing for another class. The four class rows share attribute bit 0x10000 and differ in one
    // further bit, such as 0x80000000 in the trigger word for the enchanter.
    if (c.char_class >= 0) player->unit_class = c.char_class;
    // Level 1 is enough to switch a node's flag on. Three nodes of the whirlwind charm give
    // 0x38000, which is 0x8000, 0x10000 and 0x20000 together, so a lost node shows as one lost
    // bit.
    for (int node : c.tree_nodes) fakes.tree[node] = 1;
    const uint32_t i = unit_buffdebuff_add(player, c.type, 0, c.tree_nodes.empty() ? invalid_id : 77);
    SCOPED_TRACE("row " + std::to_string(c.type));
    ASSERT_NE(i, invalid_id);
    const unit_stats &s = entry(player, i).stats;
    // Whole words are compared, not single bits. A start that sets an extra flag fails as well,
    // also in a word that the row should leave at 0.
    EXPECT_EQ(s.attribute_flags, c.attribute);
    EXPECT_EQ(s.attribute2_flags, c.attribute2);
    EXPECT_EQ(s.trigger_flags, c.trigger);
    EXPECT_EQ(s.trigger2_flags, c.trigger2);
    EXPECT_EQ(s.weapon_flags, c.weapon);
    TearDown();
  }
  SetUp();
}

// Some starts take their numbers from another entry on the same unit, and some ends add or remove
// another entry. The steps share one player and build on each other, so their order is part of the
// test.
TEST_F(Buffs, EffectsThatReadOtherEntries) {
  // Row 57 added without a row 19 entry contributes nothing, even after one is added.
  uint32_t crit = unit_buffdebuff_add(player, buff_trigger_crit_crit, 0, invalid_id);
  unit_buffdebuff_add(player, buff_ancient_cowl, 2, invalid_id);
  // Adding the row again while it is present does not work its effect out anew: crit_crit stays 0
  // although the cowl is there by now.
  unit_buffdebuff_add(player, buff_trigger_crit_crit, 0, invalid_id);
  EXPECT_EQ(player_buff_debuff_tables[0][crit].stats.crit_crit, 0);
  // A fresh row 57 with the cowl at rank 2 present gives 30; row 58 with boots at rank 5 gives 10.
  select(player);
  // Only after the old entry is gone does the next add run a fresh start, which now finds the cowl
  // at rank 2 and gives 30. The row itself is added at rank 0, so the value can only follow the
  // cowl's rank; the dodge row below does the same with the boots.
  unit_remove_buffdebuff(player, crit, true);
  crit = unit_buffdebuff_add(player, buff_trigger_crit_crit, 0, invalid_id);
  EXPECT_EQ(player_buff_debuff_tables[0][crit].stats.crit_crit, 30);
  unit_buffdebuff_add(player, buff_ancient_boots, 5, invalid_id);
  uint32_t dodge = unit_buffdebuff_add(player, buff_trigger_crit_dodge, 0, invalid_id);
  EXPECT_EQ(player_buff_debuff_tables[0][dodge].stats.crit_dodge, 10);
  // The cloak's end grants row 18 at the cloak's rank; the tabard's end takes row 88 with it.
  uint32_t cloak = unit_buffdebuff_add(player, buff_ancient_cloak, 3, invalid_id);
  // Removing the cloak runs its end function, which adds the follow-up entry with the cloak's
  // rank. Rank 3 gives the fourth value of the critical hit table, 70, and the new entry has a
  // limited time of 180 steps.
  unit_remove_buffdebuff(player, cloak, true);
  uint32_t after = unit_find_buffdebuff_type(player, buff_cloak_crit);
  ASSERT_NE(after, invalid_id);
  EXPECT_EQ(player_buff_debuff_tables[0][after].stats.rank, 3);
  EXPECT_EQ(player_buff_debuff_tables[0][after].stats.critical_hit, 70);
  EXPECT_EQ(player_buff_debuff_tables[0][after].duration, 180);
  uint32_t tabard = unit_buffdebuff_add(player, buff_ancient_tabard, 0, invalid_id);
  unit_buffdebuff_add(player, buff_ancient_tabard_attack, 1, invalid_id);
  unit_remove_buffdebuff(player, tabard, true);
  EXPECT_EQ(unit_find_buffdebuff_type(player, buff_ancient_tabard_attack), invalid_id);
}

// A start that meets the wrong unit, the wrong class or no tree reports an assert and returns
// before it writes anything. The add itself still succeeds: the entry is listed and runs, but it
// has no effect.
TEST_F(Buffs, WrongUnitsAndClassesLeaveTheEntryWithoutEffect) {
  struct wrong_case {
    const char *name;
    bool on_player;
    int32_t type;
    // Text to be found in the captured log. For the checks on unit and class it is the asserted
    // expression as written in the handler, so renaming a variable or a constant there means
    // changing it here too.
    const char *report;
  };
  const wrong_case cases[] = {
      {"player-only row on a monster", false, buff_trigger_ward, "u->unit_type == unit_type_player"},
      {"monster-only row on a player", true, debuff_melee_bleed, "u->unit_type == unit_type_monster"},
      {"class buff of another class", true, buff_class_bard, "u->unit_class == character_class_bard"},
      {"badlands boss row on another class", false, buff_badlands_boss_hps,
       "u->unit_class == monster_type_badlands_boss"},
      {"tree row without an item", true, buff_t_ancient_translocate_resist, "tree"},
  };
  for (const wrong_case &c : cases) {
    SetUp();
    unit *u = c.on_player ? player : monster;
    uint32_t i = 0;
    std::string log = logged_asserts([&] { i = unit_buffdebuff_add(u, c.type, 1, invalid_id); });
    ASSERT_NE(i, invalid_id) << c.name;
    EXPECT_NE(log.find(c.report), std::string::npos) << c.name << ": " << log;
    select(u);
    const unit_stats &s = entry(u, i).stats;
    // The whole struct is compared byte by byte, so a stat added to unit_stats later is covered
    // without a change here. The rank is the one value the entry may hold, because the add stores
    // it whether or not the start has an effect.
    unit_stats zero{};
    zero.rank = 1;
    EXPECT_EQ(memcmp(&s, &zero, sizeof s), 0) << c.name;
    TearDown();
  }
  SetUp();
}

// For these rows the time comes from the tree and not from the definition: stun node 4 at level 2
// gives 2 times 60 steps, bleed node 6 at level 1 gives 120.
TEST_F(Buffs, TreeDurationsHoldLevelTimesStepsAfterEachAdd) {
  fakes.tree[4] = 2;
  fakes.tree[6] = 1;
  uint32_t stun = unit_buffdebuff_add(monster, debuff_t_ancient_plate_boots_stun, 0, 5);
  EXPECT_EQ(monster_buff_debuffs[stun].duration, 120);
  // Lets 30 steps of the stun pass, so that a second add can be told from one that changes
  // nothing. It must return the same entry and set it to 120 again, neither leaving the rest nor
  // adding 120 to it.
  for (int step = 0; step < 30; step++)
    unit_process_buffdebuffs(monster, monster_buff_debuffs, max_monster_buff_debuffs);
  EXPECT_EQ(unit_buffdebuff_add(monster, debuff_t_ancient_plate_boots_stun, 0, 5), stun);
  EXPECT_EQ(monster_buff_debuffs[stun].duration, 120);
  uint32_t bleed = unit_buffdebuff_add(monster, debuff_t_ancient_plate_boots_bleed, 0, 5);
  EXPECT_EQ(monster_buff_debuffs[bleed].duration, 120);
  EXPECT_EQ(monster_buff_debuffs[bleed].stats.status_flags, unit_status_bleeding);
}

// A duration of 0 would mark the slot as free while the unit's list still pointed to it. The add
// therefore refuses such an entry and must leave no trace in its result, in the list or in the
// table.
TEST_F(Buffs, AnAddGrantingNoStepsListsNothing) {
  struct zero_case {
    const char *name;
    int32_t type;
    uint32_t item;
  };
  const zero_case cases[] = {
      {"player-only shrine duration on a monster", buff_shrine_luck, invalid_id},
      {"tree stun with node level 0", debuff_t_ancient_plate_boots_stun, 5},
      {"tree duration without a tree", debuff_t_ancient_plate_boots_bleed, invalid_id},
  };
  for (const zero_case &c : cases) {
    // Starts at 0 and not at invalid_id, so the check below passes only if the add really returned
    // invalid_id. There is no SetUp between the cases, as each one has to leave the monster
    // without entries for the next.
    uint32_t i = 0;
    (void)logged_asserts([&] { i = unit_buffdebuff_add(monster, c.type, 0, c.item); });
    EXPECT_EQ(i, invalid_id) << c.name;
    EXPECT_EQ(monster->buffdebuff_list, invalid_id) << c.name;
    EXPECT_EQ(used_slots(monster_buff_debuffs, max_monster_buff_debuffs), 0) << c.name;
  }
  // A present tree entry whose node level drops to 0 ends instead of holding the free mark.
  fakes.tree[4] = 1;
  uint32_t stun = unit_buffdebuff_add(monster, debuff_t_ancient_plate_boots_stun, 0, 5);
  ASSERT_NE(stun, invalid_id);
  // The level falls while the stun is running. Adding it again works out 0 steps for the present
  // entry, which then has to be taken off the list and its slot freed, with invalid_id returned as
  // for a refused new entry.
  fakes.tree[4] = 0;
  EXPECT_EQ(unit_buffdebuff_add(monster, debuff_t_ancient_plate_boots_stun, 0, 5), invalid_id);
  EXPECT_EQ(monster->buffdebuff_list, invalid_id);
  EXPECT_EQ(used_slots(monster_buff_debuffs, max_monster_buff_debuffs), 0);
}

// Tree levels and ranks index small tables, so values beyond the end must read the last entry and
// negative ones the first. Dagger rank 12 gives 100, the same as rank 8, and rank -3 gives 10, the
// same as rank 0. Level 0 means an unlearned node and gives nothing.
TEST_F(Buffs, LevelsAndRanksOutsideTheirTablesAreClamped) {
  struct clamp_case {
    const char *name;
    int32_t type;
    int32_t rank;
    std::vector<uint8_t> tree;
    // A pointer to member lets each case name the stat it reads, so that one loop can serve rows
    // with different effects. It fits only the int32_t stats, not the unsigned flag words.
    int32_t unit_stats::*member;
    int32_t value;
  };
  const clamp_case cases[] = {
      {"row 25 vigor at T3 7 reads level 4",
       buff_t_ancient_frozen_shield,
       0,
       {0, 0, 0, 7, 0, 0, 0, 0, 0, 0},
       &unit_stats::vigor,
       10},
      {"row 80 T1 9 reads level 6",
       buff_t_ancient_plate_bracers,
       0,
       {0, 9, 0, 0, 0, 0, 0, 0, 0, 0},
       &unit_stats::critical_hit,
       10},
      {"row 81 T0 200 reads 50",
       buff_t_ancient_tower_shield,
       0,
       {200, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       &unit_stats::damage_taken_reduction_percent,
       50},
      {"row 136 T9 0 gives no dodge",
       buff_t_ancient_plate_boots_buff,
       0,
       {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       &unit_stats::dodge_percent,
       0},
      {"row 21 rank 12 reads rank 8", buff_ancient_dagger, 12, {}, &unit_stats::crit_damage_percent, 100},
      {"row 21 rank -3 reads rank 0", buff_ancient_dagger, -3, {}, &unit_stats::crit_damage_percent, 10},
  };
  for (const clamp_case &c : cases) {
    SetUp();
    if (!c.tree.empty()) memcpy(fakes.tree, c.tree.data(), sizeof fakes.tree);
    // A value out of range may be reported as well as clamped, so the log is captured and dropped;
    // only the resulting stat counts here.
    uint32_t i = 0;
    (void)logged_asserts([&] { i = unit_buffdebuff_add(player, c.type, c.rank, c.tree.empty() ? invalid_id : 9); });
    ASSERT_NE(i, invalid_id) << c.name;
    EXPECT_EQ(player_buff_debuff_tables[0][i].stats.*c.member, c.value) << c.name;
    TearDown();
  }
  SetUp();
  // The plate chest refuses T0 above 5 as its own check says.
  fakes.tree[0] = 6;
  // Level 6 is the first one refused, as the check asks for an index below 6. Unlike the cases
  // above, this one is judged by its log, because the report is what the row promises.
  std::string log = logged_asserts([&] { unit_buffdebuff_add(player, buff_t_ancient_plate_chest, 0, 9); });
  EXPECT_NE(log.find("index < 6"), std::string::npos) << log;
}

// Runs every row on both kinds of unit and counts the random numbers taken. An extra draw in a
// start would shift every later result from the same generator, so a row that begins to use chance
// has to show up here.
TEST_F(Buffs, OnlyTheFamiliarResurrectionDrawsARandomNumber) {
  for (uint8_t &level : fakes.tree) level = 1;
  fakes.max_hit_points = 100;
  for (int32_t type = 0; type < num_bdtypes; type++) {
    for (bool on_player : {true, false}) {
      SetUp();
      for (uint8_t &level : fakes.tree) level = 1;
      unit *u = on_player ? player : monster;
      // The counter keeps running across adds and fixtures, so the difference around one add is
      // what counts, not its value.
      int before = KVT_native_rand_calls();
      (void)logged_asserts([&] { unit_buffdebuff_add(u, type, 1, 3); });
      int draws = KVT_native_rand_calls() - before;
      // The condition covers both parts before the question mark: one draw for the familiar's
      // resurrection on the player, none for the same row on the monster and none for any other
      // row.
      EXPECT_EQ(draws, type == buff_t_ancient_familiar_res && on_player ? 1 : 0) << "row " << type;
      TearDown();
    }
  }
  SetUp();
  uint32_t i = unit_buffdebuff_add(player, buff_t_ancient_familiar_res, 0, invalid_id);
  // The drawn number goes into the duration, so only its range can be checked: 120 up to and
  // including 239. The entry is added without an item, which shows that this row needs no tree.
  EXPECT_GE(player_buff_debuff_tables[0][i].duration, 120);
  EXPECT_LT(player_buff_debuff_tables[0][i].duration, 240);
}

}  // namespace
