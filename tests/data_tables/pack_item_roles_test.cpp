// The item and runeword rows of the built test pack (build/KVT.zdp) for the classes the game's
// rules treat by number: each such class has the row fields its rule reads (drinks and health
// potions, weapon kinds of the builders' class ranges, rings and ring recipes, ores, set pieces,
// pets), and each runeword row the altar reads by number gives exactly the one result it needs.
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "data_tables_support.h"
#include "items/item_defs.h"

namespace {

using pack_item_roles_test = built_pack_test;

// The classes of a list of closed ranges.
std::vector<int32_t> classes(std::initializer_list<std::pair<int32_t, int32_t>> spans) {
  std::vector<int32_t> out;
  for (const auto &[lo, hi] : spans)
    for (int32_t c = lo; c <= hi; c++) out.push_back(c);
  return out;
}

const item_definition_data &row(int32_t c) { return item_definitions[c]; }

TEST_F(pack_item_roles_test, drinks_are_drunk_and_health_potions_are_the_heal_table) {
  ASSERT_EQ(load_errors, "");
  ASSERT_GT(num_item_definitions, 1000);
  // potion_type 1: the heal table, the healing tooltip line, the bag refill and the stack perk.
  for (int32_t c : {176, 179, 180, 395, 614, 615, 616, 617, 618, 972}) {
    EXPECT_EQ(row(c).potion_type, 1) << row(c).item_type;
    EXPECT_GT(row(c).stack_count, 1) << row(c).item_type;  // the refill takes a unit from a stack
  }
  // Other drinks: coffee, the Halloween brews and the rest of the drink table go to the drink
  // table (any potion_type but 0 and 1), never to the food branch.
  for (int32_t c : {175, 177, 667, 668, 540, 541, 875, 619, 671}) {
    EXPECT_NE(row(c).potion_type, 0) << row(c).item_type;
    EXPECT_NE(row(c).potion_type, 1) << row(c).item_type;
  }
  // The food table's dishes are eaten.
  for (int32_t c : {77, 78, 79, 514, 515, 516, 519, 526, 527, 528, 622, 623, 625, 626, 666}) {
    EXPECT_GE(row(c).feed, 1) << row(c).item_type;
    EXPECT_TRUE(row(c).is_consumable) << row(c).item_type;
    EXPECT_EQ(row(c).potion_type, 0) << row(c).item_type;
  }
  // Only the heal table is a health potion.
  const std::set<int32_t> heal = {176, 179, 180, 395, 614, 615, 616, 617, 618, 972};
  for (int32_t c = 0; c < num_item_definitions; c++)
    if (!heal.count(c)) {
      EXPECT_NE(row(c).potion_type, 1) << row(c).item_type;
    }
}

TEST_F(pack_item_roles_test, every_weapon_of_a_class_range_is_of_that_range_s_kind) {
  struct kind_case {
    int32_t lo, hi, weapon_type;
  };
  const kind_case kinds[] = {{157, 170, 1},  {420, 433, 4},  {438, 451, 8},
                             {464, 477, 16}, {547, 560, 32}, {561, 574, 64}};
  for (const kind_case &k : kinds)
    for (int32_t c = k.lo; c <= k.hi; c++) {
      EXPECT_EQ(row(c).weapon_type, k.weapon_type) << row(c).item_type;
      EXPECT_EQ(row(c).slot, 0) << row(c).item_type;  // held in the hands
      EXPECT_GT(row(c).max_damage, 0) << row(c).item_type;
    }
  // The placeholders 159..170 shift into each melee range by a fixed offset.
  for (int32_t c = 159; c <= 170; c++)
    for (const auto &[offset, kind] : {std::pair{263, 4}, {281, 8}, {307, 16}, {390, 32}, {404, 64}})
      EXPECT_EQ(row(c + offset).weapon_type, kind) << c << " + " << offset;
  // The altar's special wand classes are staffs; its special melee classes one melee kind each.
  for (int32_t c : {171, 172, 173, 174, 485, 488, 849, 851, 852, 858}) EXPECT_EQ(row(c).weapon_type, 2) << c;
  for (int32_t c : {453, 454, 848, 850, 853, 855, 856, 857}) {
    const int32_t t = row(c).weapon_type;
    EXPECT_TRUE(t != 0 && (t & ~0x7C) == 0 && (t & (t - 1)) == 0) << c << ": " << t;
  }
  EXPECT_EQ(row(854).weapon_type, 64);
  EXPECT_EQ(row(856).weapon_type, 4);
  EXPECT_NE(row(853).weapon_type, 64);
  EXPECT_NE(row(857).weapon_type, 4);
}

TEST_F(pack_item_roles_test, rings_are_worn_and_ring_recipes_are_read) {
  // The ring builder's classes, the described rings among them.
  const std::vector<int32_t> rings = {205, 207, 209, 211, 213, 215, 217, 219, 221, 223, 225, 227, 323,
                                      328, 539, 542, 874, 739, 744, 749, 754, 759, 805, 807, 809, 811};
  for (int32_t c : rings) {
    EXPECT_EQ(row(c).slot, 5) << row(c).item_type;
    EXPECT_FALSE(row(c).is_scroll) << row(c).item_type;
    EXPECT_FALSE(row(c).is_ambient) << row(c).item_type;
    EXPECT_EQ(row(c).crystal_shape, 0) << row(c).item_type;
  }
  // Recipe books of the read table: readable, not worn, not blueprints or pets.
  std::vector<int32_t> books = {278, 280, 302, 303, 480, 531, 577, 673, 806, 808, 810, 812, 872};
  for (int32_t c = 206; c <= 228; c += 2) books.push_back(c);
  for (int32_t c : books) {
    EXPECT_TRUE(row(c).is_scroll) << row(c).item_type;
    EXPECT_LE(row(c).slot, 0) << row(c).item_type;
    EXPECT_FALSE(row(c).is_blueprint) << row(c).item_type;
    EXPECT_FALSE(row(c).is_ambient) << row(c).item_type;
    EXPECT_EQ(row(c).potion_type, 0) << row(c).item_type;
    EXPECT_EQ(row(c).unique_rarity, 0) << row(c).item_type;
  }
}

TEST_F(pack_item_roles_test, the_reveal_table_s_ores_are_ores) {
  for (int32_t c : {96, 98, 100, 102, 106, 108, 396, 398, 489, 491, 503, 505, 635, 637, 639, 641}) {
    EXPECT_TRUE(row(c).is_ore) << row(c).item_type;
    EXPECT_FALSE(row(c).is_metal_bar) << row(c).item_type;
  }
}

TEST_F(pack_item_roles_test, pets_are_the_pet_type_table_and_nothing_else) {
  const std::vector<int32_t> pets =
      classes({{329, 338}, {535, 536}, {582, 582}, {584, 584}, {591, 593}, {695, 695}, {871, 871}, {876, 878}});
  ASSERT_EQ(pets.size(), 22u);
  const std::set<int32_t> pet_set(pets.begin(), pets.end());
  for (int32_t c = 0; c < num_item_definitions; c++) {
    if (pet_set.count(c)) {
      EXPECT_TRUE(row(c).is_ambient) << row(c).item_type;
      EXPECT_EQ(row(c).slot, 8) << row(c).item_type;
    } else {
      // Worn in the pet slot without a pet type, an item would summon nothing and unlock no bit.
      EXPECT_FALSE(row(c).is_ambient) << row(c).item_type;
      EXPECT_NE(row(c).slot, 8) << row(c).item_type;
    }
  }
}

TEST_F(pack_item_roles_test, set_pieces_and_unique_armour_are_worn_where_their_templates_say) {
  // Set pieces: head, chest, legs, feet in each group of four.
  for (int32_t first : {319, 324, 598, 735, 740, 745, 750, 755})
    for (int32_t k = 0; k < 4; k++) EXPECT_EQ(row(first + k).slot, 1 + k) << row(first + k).item_type;
  struct template_case {
    int32_t slot;
    std::vector<int32_t> classes;
  };
  const template_case templates[] = {{1, {372, 373, 374, 385, 777, 778, 779}},
                                     {2, {357, 358, 375, 376, 383, 384, 502, 780, 781, 782, 783, 784, 785, 786, 787}},
                                     {3, {377, 378, 379, 386, 387, 501, 788, 789, 790, 791, 792}},
                                     {4, {380, 381, 382, 388, 500, 793, 794, 795, 796, 797}}};
  for (const template_case &t : templates)
    for (int32_t c : t.classes) EXPECT_EQ(row(c).slot, t.slot) << row(c).item_type;
}

TEST_F(pack_item_roles_test, seeds_grow_their_sprouts_and_uniques_that_are_used_are_not_worn) {
  struct seed_case {
    int32_t item_class, object_class;
  };
  const seed_case seeds[] = {{407, 111}, {408, 111}, {409, 111}, {410, 111}, {411, 111}, {412, 116}, {413, 116},
                             {414, 116}, {415, 116}, {497, 116}, {511, 116}, {696, 116}, {697, 116}};
  for (const seed_case &s : seeds) {
    const item_definition_data &r = row(s.item_class);
    // A survival rank above 0 marks a seed; a new character's rank (1) may plant it.
    EXPECT_EQ(r.slevel_req, 1) << r.item_type;
    EXPECT_EQ(r.object_class, s.object_class) << r.item_type;
    EXPECT_EQ(r.operate_class, -1) << r.item_type;  // planted, not operated for a product
    EXPECT_NE(r.season_flags, 0) << r.item_type;
  }
  for (int32_t c : {259, 498, 499, 802, 803}) {
    EXPECT_NE(row(c).unique_rarity, 0) << row(c).item_type;
    EXPECT_TRUE(row(c).is_consumable) << row(c).item_type;
    EXPECT_LE(row(c).slot, 0) << row(c).item_type;
  }
}

// ---- runeword rows --------------------------------------------------------------------------------

const runeword_definition_data &rune(int32_t w) { return runeword_definitions[w]; }

int32_t results_of(const runeword_definition_data &r) {
  return (r.final_item != -1) + (r.armor_slot != -1) + (r.any_weapon != 0) + (r.weapon_type != 0) +
         (r.any_crystal != 0);
}

TEST_F(pack_item_roles_test, every_runeword_row_has_one_result_and_a_runeword_item_that_selects_it) {
  ASSERT_EQ(num_runeword_definitions, 90);
  std::set<int32_t> selectors;
  for (int32_t w = 0; w < num_runeword_definitions; w++) {
    const runeword_definition_data &r = rune(w);
    EXPECT_EQ(results_of(r), 1) << r.runeword;
    ASSERT_GE(r.runeword_item, 0) << r.runeword;
    ASSERT_LT(r.runeword_item, num_item_definitions) << r.runeword;
    EXPECT_NE(row(r.runeword_item).is_runeword, 0) << r.runeword;
    // The first row of a runeword item is the only one tried: each row needs its own item.
    EXPECT_TRUE(selectors.insert(r.runeword_item).second) << r.runeword;
    // A generic crystal (229, 234, 239, 244, 389) becomes a crystal of its tier when made, so it
    // can never lie on the altar as a component.
    for (int32_t c : {r.item_1, r.item_2, r.item_3, r.item_4, r.item_5, r.item_6, r.item_7})
      for (int32_t generic : {229, 234, 239, 244, 389}) EXPECT_NE(c, generic) << r.runeword;
  }
}

TEST_F(pack_item_roles_test, the_altar_s_numbered_rows_give_the_result_their_table_needs) {
  // Runeword rows: any one weapon.
  for (int32_t w : {8, 9, 10, 11, 12, 28}) {
    EXPECT_TRUE(rune(w).any_weapon) << w;
    EXPECT_EQ(rune(w).weapon_type, 0) << w;
  }
  // Wand rows find a wand (and make it a staff); melee rows find a weapon of the kind its special
  // class has, since the melee upgrade keeps the weapon's own kind.
  struct weapon_row {
    int32_t row;
    std::vector<int32_t> targets;  // the classes the row turns a weapon into
  };
  const weapon_row weapon_rows[] = {{2, {485}},       {3, {488}},       {14, {173}}, {15, {172}},
                                    {16, {171}},      {17, {174}},      {57, {851}}, {58, {852}},
                                    {62, {858}},      {0, {453}},       {1, {454}},  {55, {848}},
                                    {56, {849, 850}}, {59, {853, 854}}, {60, {855}}, {61, {856, 857}}};
  for (const weapon_row &w : weapon_rows) {
    const int32_t mask = rune(w.row).weapon_type;
    EXPECT_FALSE(rune(w.row).any_weapon) << w.row;
    int32_t kinds = 0;
    for (int32_t t : w.targets) {
      const int32_t kind = row(t).weapon_type;
      kinds |= kind == 2 ? 1 : kind;  // a special wand class is the staff a wand becomes
    }
    // Every weapon the row accepts has a target of its own kind, and every target is reachable.
    EXPECT_EQ(mask, kinds) << "row " << w.row;
  }
  // Armour rows: the armour to convert sits in the slot of the row's set piece.
  struct set_row {
    int32_t row, set_class;
  };
  std::vector<set_row> sets = {{4, 598},  {5, 599},  {6, 600},  {7, 601},  {18, 319}, {19, 320},
                               {20, 321}, {21, 322}, {23, 324}, {24, 325}, {25, 326}, {26, 327}};
  for (int32_t k = 0; k < 4; k++)
    for (const auto &[r0, c0] : {std::pair{29, 735}, {34, 740}, {39, 745}, {44, 750}, {49, 755}})
      sets.push_back({r0 + k, c0 + k});
  for (const set_row &s : sets) {
    EXPECT_GE(rune(s.row).armor_slot, 1) << s.row;
    EXPECT_EQ(rune(s.row).armor_slot, row(s.set_class).slot) << "row " << s.row << ", set class " << s.set_class;
  }
  // Crystal rows.
  for (int32_t w = 70; w <= 88; w++)
    if (w <= 77 || w >= 81) {
      EXPECT_TRUE(rune(w).any_crystal) << w;
    }
}

}  // namespace
