// Item kind builders: wands, the five melee weapon kinds, armour (plain, set, nightmare,
// unique), rings, crystals and enchant books. Each sets the base values from the row and the
// item level, rolls a grade and calls the quality and affix operations.
#include "items/g_items_build.h"

#include <cmath>

#include "core/ec_assert.h"
#include "items/g_items.h"
#include "items/g_items_affix.h"
#include "items/g_items_create.h"
#include "items/items_local.h"
#include "player/g_player.h"
#include "units/g_game_globals.h"

namespace {

// Both ends count, so in(c, 428, 433) covers six classes.
bool in(int32_t v, int32_t lo, int32_t hi) { return v >= lo && v <= hi; }

// The record and row of a builder's item; false (asserted) when either is missing.
bool builder_parts(unit *item, item_custom_data **icd, const item_definition_data **row) {
  return item_get_parts(item, icd, row);
}

// Has to run before the damage, cost and recharge steps, because they read item->level. Grades 2
// and 3 both add two levels, while grade 0 or below adds none. The cap is applied in each case, so
// a level 1 below max_ilevel with grade 3 ends at max_ilevel.
void raise_level_by_grade(unit *item, int32_t grade) {
  if (grade == 1) item->level += 1;
  if (grade >= 2) item->level += 2;
  if (item->level > max_ilevel) item->level = max_ilevel;
}

void base_damage(unit *item, const item_definition_data *row) { item->stats.damage_type = row->damage_type; }

// The row's damage is the value at level 50. A row value of 30 gives 15 at level 25, and the
// integer division can reach 0: 10 at level 4 is 40 / 50. It overwrites the stats, so later
// multipliers must come after it.
void scaled_damage(unit *item, const item_definition_data *row) {
  item->stats.min_damage = item->level * row->min_damage / 50;
  item->stats.max_damage = item->level * row->max_damage / 50;
  item->stats.attack_rate = row->atk_rate;
}

struct melee_kind {
  int32_t first;         // first class of the kind; first and first + 1 have no affixes
  int32_t good_first;    // the good classes run to first + 13
  bool block;            // block_percent = 5 + draw mod 11, else dodge_percent = draw mod 11
  int32_t demon_undead;  // 1 demon_percent 15, 2 undead_percent 15
};

// Runs in a fixed order: grade, level, damage, block or dodge, then cost, delivery type and
// affixes. A plain class still draws a grade, which is then dropped, and it leaves before the last
// three steps with its level and cost untouched.
void create_melee(unit *item, const melee_kind &kind) {
  item_custom_data *icd;
  const item_definition_data *row;
  if (!builder_parts(item, &icd, &row)) return;
  const int32_t c = item->unit_class;
  const bool plain = c == kind.first || c == kind.first + 1;
  // The flag is true for the last six classes of a kind. For the kind starting at 420 these are
  // 428 to 433, while 420 and 421 are plain and 422 to 427 roll without the flag.
  const int32_t grade = item_roll_wand_grade(in(c, kind.good_first, kind.first + 13));
  if (!plain) raise_level_by_grade(item, grade);
  base_damage(item, row);
  scaled_damage(item, row);
  if (kind.block)
    item->stats.block_percent = 5 + ITEM_DRAW_MOD(11);
  else
    item->stats.dodge_percent = ITEM_DRAW_MOD(11);
  if (kind.demon_undead == 1) item->stats.demon_percent = 15;
  if (kind.demon_undead == 2) item->stats.undead_percent = 15;
  if (plain) return;
  // Scales the cost already in the record, using the raised level: 200 at level 25 becomes 100. A
  // second run on the same item would scale it again.
  icd->cost = item->level * icd->cost / 50;
  // Multiplies the damage scaled_damage has just written, so it can't move above that call. It
  // comes before the affixes, so its factor works on the level-scaled damage alone.
  create_melee_delivery_type(item);
  add_weapon_affixes(item, grade);
}

}  // namespace

void create_wand(unit *item) {
  item_custom_data *icd;
  const item_definition_data *row;
  if (!builder_parts(item, &icd, &row) || !KVT_ASSERT(row->weapon_type & weapon_type_wand)) return;
  const int32_t c = item->unit_class;
  const bool plain = c == 157 || c == 158;
  const int32_t grade = item_roll_wand_grade(c != 158 && in(c, 165, 170));
  // Plain wands keep their own level. For the others the raise comes first, so the level tests
  // below see the new level: a level 19 wand with grade 1 passes the "> 19" test.
  if (!plain) raise_level_by_grade(item, grade);
  base_damage(item, row);
  // A chance of 20 in 1000 for wands of level 20 and up, plain ones included. Below that level the
  // && stops before the draw. The bit is or-ed in, so flags already present stay.
  if (item->level > 19 && ITEM_DRAW_MOD(1000) <= 19) item->stats.weapon_flags |= 4;
  scaled_damage(item, row);
  icd->wand_charges = -1;
  const int32_t ticks = item->level * 120 / 100;
  // Thirty ticks is the floor. Level 10 works out at 12 and is raised to 30, level 25 gives
  // exactly 30, and level 40 gives 48.
  icd->wand_recharge_ticks = ticks > 30 ? ticks : 30;
  if (plain) return;
  constexpr int32_t delivery_strings[8] = {539, 540, 541, 542, 543, 544, 545, 1399};
  icd->cost = icd->cost * item->level / 50;
  int32_t d = ITEM_DRAW_MOD(8);
  // Type 4 needs level 11 and type 7 needs level 16. A wand too low for the type it drew falls
  // back to type 0 without a second draw, so low wands get type 0 more often.
  if (item->level < 11 && d == 4) d = 0;
  if (item->level > 15 || d != 7) {
    icd->weapon_delivery_type = d;
    // Indexed by the type. The ids run from 539 to 545 for types 0 to 6, but type 7 has 1399, so
    // the id can't be computed as 539 + d.
    icd->delivery_string_id = delivery_strings[d];
    if (d == 1 || d == 5) {
      // Types 1 and 5 keep seven tenths of their damage, rounded down: 11 becomes 7. This needs
      // the values scaled_damage has already stored.
      item->stats.min_damage = item->stats.min_damage * 7 / 10;
      item->stats.max_damage = item->stats.max_damage * 7 / 10;
    }
  } else {
    // Reached only when type 7 was drawn at level 15 or below. It writes the same pair that type 0
    // gets above, without a damage change.
    icd->weapon_delivery_type = 0;
    icd->delivery_string_id = 539;
  }
  add_weapon_affixes(item, grade);
}

// Rolls one of six types and applies it in place. Each call multiplies the current damage again
// and adds a flag without removing an earlier one, so an item should pass through once, after its
// base damage is set.
void create_melee_delivery_type(unit *item) {
  item_custom_data *icd;
  const item_definition_data *row;
  if (!builder_parts(item, &icd, &row)) return;
  // The three tables are parallel and share the index d, so a new type needs an entry in each and
  // a larger modulus in the draw. Type 0 has string -1, no flag and a factor of 10 / 10, which
  // leaves the weapon as it was.
  constexpr int32_t strings[6] = {-1, 1641, 1642, 1643, 1644, 1645};
  constexpr uint32_t flags[6] = {0, 0x10000, 0x20000, 0x40000, 0x80000, 0x100000};
  constexpr int32_t scale[6] = {10, 10, 10, 8, 12, 7};
  const int32_t d = ITEM_DRAW_MOD(6);
  icd->weapon_delivery_type = d;
  icd->delivery_string_id = strings[d];
  item->stats.weapon_flags |= flags[d];
  // Factors are in tenths and round down. A minimum of 15 becomes 18 with type 4 (180 / 10) and 10
  // with type 5 (105 / 10).
  item->stats.min_damage = item->stats.min_damage * scale[d] / 10;
  item->stats.max_damage = item->stats.max_damage * scale[d] / 10;
}

// In these five calls the good classes start eight after the first class, so a kind spans fourteen
// classes, here 420 to 433. The ranges must not overlap, because create_melee tells plain and good
// items apart by class number alone.
void create_sword_and_shield(unit *item) { create_melee(item, {420, 428, true, 0}); }
void create_dual_swords(unit *item) { create_melee(item, {438, 446, false, 0}); }
void create_mace_and_shield(unit *item) { create_melee(item, {464, 472, true, 0}); }
void create_sword2h(unit *item) { create_melee(item, {547, 555, false, 1}); }
void create_mace2h(unit *item) { create_melee(item, {561, 569, false, 2}); }

// ---- armour -------------------------------------------------------------------------------------

namespace {

// Zeroes the set words so that an item ends with at most the one its class asks for. enhance_armor
// keeps regen_set, which comes from a unique piece's extras and not from set_word. The caller
// writes its own word after this call, or it would be wiped.
void clear_set_words(unit_stats &s, bool keep_regen) {
  s.aspire_set = s.cosmic_set = s.holiday_set = 0;
  if (!keep_regen) s.regen_set = 0;
  for (int32_t i = 0; i < 5; i++) s.future_sets[i] = 0;
}

// The set word a set-armour class carries, or null for any other class.
uint32_t *set_word(unit *item) {
  // Each set has four consecutive armour classes. The class right after them is the set's ring in
  // ring_rows: 319 to 322 go with ring 323, and 735 to 738 with ring 739. Both sides must lead to
  // the same word for ring and armour to belong together.
  const int32_t c = item->unit_class;
  unit_stats &s = item->stats;
  if (in(c, 319, 322)) return &s.aspire_set;
  if (in(c, 324, 327)) return &s.cosmic_set;
  if (in(c, 598, 601)) return &s.holiday_set;
  // The position in this table is also the index into future_sets, and it has to match the order
  // of set_future_0 to set_future_4. Class 746 lies in 745 to 748, so it answers future_sets[2].
  constexpr int32_t future_first[5] = {735, 740, 745, 750, 755};
  for (int32_t i = 0; i < 5; i++)
    if (in(c, future_first[i], future_first[i] + 3)) return &s.future_sets[i];
  return nullptr;
}

struct unique_armour_row;
// The row of a unique armour class (the table is further down); null for any other class.
const unique_armour_row *unique_armour_row_of(int32_t item_class);

bool is_unique_armor(int32_t c) { return unique_armour_row_of(c) != nullptr; }

// A count of prefix-or-suffix affixes.
void add_affixes(unit *item, int32_t count) {
  // Each pass draws on its own, so three affixes can all be prefixes. A count of zero or less adds
  // nothing.
  for (int32_t i = 0; i < count; i++) {
    if (ITEM_DRAW_MOD(100) < 50)
      item_choose_prefix(item);
    else
      item_choose_suffix(item);
  }
}

// Answers 3, 2, 1, 0 or -1, capped at best. With no magic find a is 1000, which gives 1%, 6%, 13%,
// 30% and 50%. Magic find widens the upper bands together: at 1000 a is 2000, 50 * a covers the
// whole draw and -1 no longer occurs. The cap lowers a 3 to 1 when best is 1, but leaves -1 alone.
int32_t grade_roll(int32_t best) {
  const int32_t r = ITEM_DRAW_MOD(100000);
  const int32_t a = 1000 + item_magic_find();
  int32_t grade = r < a ? 3 : r < 7 * a ? 2 : r < 20 * a ? 1 : r >= 50 * a ? -1 : 0;
  return grade < best ? grade : best;
}

}  // namespace

void create_armor(unit *item, int32_t item_level) {
  item_custom_data *icd;
  const item_definition_data *row;
  if (!builder_parts(item, &icd, &row)) return;
  // A level from item_get_armor_ilevel takes precedence, and 0 means the item's own level is used.
  // Unique classes get these two stats set again later by standard_template.
  const int32_t a = item_get_armor_ilevel(item);
  item_armor_set_armor_hp(item, a != 0 ? a : item->level);
  // Comes before set_word is written, because the clear would otherwise erase the new mark. It
  // also means plain armour ends with no set word at all.
  clear_set_words(item->stats, false);
  const int32_t c = item->unit_class;
  if (uint32_t *word = set_word(item)) {
    icd->item_quality = item_quality_set;
    *word = 1;
    return;
  }
  struct nightmare {
    int32_t first, resistance, level, best;
  };
  // Each row covers four classes from first on, then gives the resistance, the level used for
  // affixes and the highest grade. Class 508 falls in 507 to 510 and gets resistance 15, level 75
  // and at most grade 2, so only the last tier can reach grade 3.
  constexpr nightmare tiers[5] = {
      {400, 5, 55, 1}, {493, 10, 65, 1}, {507, 15, 75, 2}, {643, 20, 85, 2}, {647, 25, 100, 3}};
  for (const nightmare &t : tiers)
    if (in(c, t.first, t.first + 3)) return create_nightmare_armor(item, t.resistance, t.level, t.best);
  // item_level goes no further than the slot shape of a unique piece. The other branches work from
  // item->level or the tier's numbers.
  if (is_unique_armor(c)) create_unique_armor(item, item_level);
}

void create_nightmare_armor(unit *item, int32_t resistance, int32_t level, int32_t best_grade) {
  item_custom_data *icd;
  const item_definition_data *row;
  if (!builder_parts(item, &icd, &row)) return;
  const int32_t grade = grade_roll(best_grade);
  // Grade -1 leaves before anything is written, so the piece stays plain, without the tier's
  // resistances. Grade 0 gets the resistances and magic quality but no affix.
  if (grade < 0) return;
  icd->item_quality = item_quality_magic;
  // Fills indices 2 to 5 and leaves index 1 alone, unlike the rings, which fill 1 to 5.
  for (int32_t j = 2; j <= 5; j++) item->stats.resistances[j] = resistance;
  if (grade == 0) return;
  // The affix calls receive only the item, so the tier's level is lent to it while they run and
  // put back at the end. A return added between the two assignments would leave the item at the
  // tier's level.
  const int32_t own_level = item->level;
  item->level = level;
  if (grade == 1) {
    icd->item_quality = item_quality_enhanced;
    if (ITEM_DRAW_MOD(100) > 49)
      item_choose_suffix(item);
    else
      item_choose_prefix(item);
  } else if (grade == 2) {
    icd->item_quality = item_quality_rare;
    // The second argument decides the affix count: 4 gives two or three, 5 gives three.
    add_purple_armor_affixes(item, 4);
  } else {
    icd->item_quality = item_quality_ultra;
    add_purple_armor_affixes(item, 5);
    icd->num_crystal_slots = 2;
  }
  item->level = own_level;
}

void add_purple_armor_affixes(unit *item, int32_t quality) {
  item_custom_data *icd;
  const item_definition_data *row;
  if (!builder_parts(item, &icd, &row)) return;
  // Drawn before quality is looked at, so quality 5 uses up this draw too, although its count is
  // fixed at three.
  const bool three = ITEM_DRAW_MOD(100) >= 50;
  add_affixes(item, (quality == 5 || three) ? 3 : 2);
  // Written after the affixes, so these ids replace whatever naming the affix calls left. The name
  // then rests on one prefix id from 951 to 960.
  icd->suffix_string_id = icd->rare_string_id = -1;
  icd->prefix_string_id = 951 + ITEM_DRAW_MOD(10);
}

void create_unique_armor(unit *item, int32_t item_level) {
  item_custom_data *icd;
  const item_definition_data *row;
  if (!builder_parts(item, &icd, &row)) return;
  icd->item_quality = item_quality_unique;
  icd->identified = 0;
  icd->unidentified_string_id = 1419;
  constexpr int32_t bounds[9] = {13, 18, 25, 33, 43, 55, 65, 78, 94};
  // Counts how many bounds item_level has reached, then wraps the count into shapes 1 to 5. Level
  // 30 passes 13, 18 and 25, so i is 3 and the shape 4. Level 60 passes six bounds and wraps to
  // shape 2. The i < 9 test must come first, because from level 94 on i reaches 9.
  int32_t i = 0;
  while (i < 9 && item_level >= bounds[i]) i++;
  icd->slot_shape = i % 5 + 1;
  icd->num_crystal_slots = 1;
  // Replaces the cost outright instead of scaling the record's value as the weapon builders do, so
  // level 30 costs 1200 whatever the row says.
  icd->cost = 40 * item->level;
  unique_item_set_stats(item);
  // regen_set is written by the extras of the regen pieces inside unique_item_set_stats, so this
  // test has to follow that call. A regen piece then counts as a set item.
  if (item->stats.regen_set != 0) icd->item_quality = item_quality_set;
  const int32_t d = game_globals.difficulty;
  if (d != 6 && d != 7 && d != 9 && d != 11) return;
  const int32_t r = ITEM_DRAW_MOD(100000);
  const int32_t a = 1000 + item_magic_find();
  // Uses the same bands as grade_roll, but a draw past 20 * a simply gives 0: the item is already
  // complete and just gets no affixes. The grade doubles as the affix count, so grade 2 adds two.
  const int32_t grade = r < a ? 3 : r < 7 * a ? 2 : r < 20 * a ? 1 : 0;
  if (grade == 0) return;
  add_affixes(item, grade);
  if (grade == 3) icd->num_crystal_slots = 2;
  icd->prefix_string_id = icd->suffix_string_id = -1;
  // Computes the quality as a number: 10 to 12 for an ordinary piece, 13 to 15 for a regen piece.
  // It depends on the numbering of the quality values, so reordering them would change what these
  // items become.
  icd->item_quality = (item->stats.regen_set != 0 ? 12 : 9) + grade;
}

// base is the value at level 50, and the roll spreads it from about 90% to just under 110%. Base
// 200 at level 50 gives 180 to 219. Raising s to at least 1 keeps the modulus above zero, and the
// last line stops a small value from rounding down to 0.
int32_t unique_item_roll_stat(int32_t base, int32_t level) {
  int32_t s = base * level / 50;
  if (s <= 0) s = 1;
  const int32_t v = (90 * s + ITEM_DRAW_MOD(20 * s)) / 100;
  return v > 1 ? v : 1;
}

namespace {

// Sets armour and hit points afresh from the item's own level, then varies each by about ten
// percent either way. Only armour gets the extra quarter: 50 becomes 62.5, rounds to 63 and rolls
// to 56 to 69. The floors of 1 keep the moduli above zero.
void standard_template(unit *item) {
  item_armor_set_armor_hp(item, item->level);
  unit_stats &s = item->stats;
  s.armor = (int32_t)floorf((float)s.armor * 1.25f + 0.5f);
  const int32_t a = s.armor > 0 ? s.armor : 1;
  s.armor = (90 * a + ITEM_DRAW_MOD(20 * a)) / 100;
  const int32_t h = s.hit_points > 0 ? s.hit_points : 1;
  s.hit_points = (90 * h + ITEM_DRAW_MOD(20 * h)) / 100;
}

// A fixed counterpart to unique_item_roll_stat: it scales from level 50 with a floor of 1 but
// draws nothing. lvl(item, 25) is 15 at level 30.
int32_t lvl(const unit *item, int32_t x) {
  const int32_t v = x * item->level / 50;
  return v > 1 ? v : 1;
}

// The choice is made once, from the player at the moment the item is built, and stored in the
// item. It does not follow a later change of player.
void int_or_dex(unit *item, int32_t amount) {
  if (player_uses_int())
    item->stats.intelligence = amount;
  else
    item->stats.dexterity = amount;
}

// The regen pieces' extras (their attribute bit 0x10 is in the row).
void regen_piece(unit_stats &s, int32_t armor_percent, int32_t regen_percent) {
  s.armor_percent = armor_percent;
  s.hit_point_regen_percent = regen_percent;
  s.regen_set = 1;
}

// element indexes both arrays, so the piece resists and deals the same element. Level 50 gives 60
// resistance and 40 damage, and level 5 still gives 51 and 22, because the constants dominate at
// low levels.
void resist_and_damage(unit *item, int32_t element) {
  item->stats.resistances[element] = lvl(item, 10) + 50, item->stats.ele_damage[element] = lvl(item, 20) + 20;
}

enum unique_slot : uint8_t { slot_chest, slot_helm, slot_leg, slot_boot };
// The flag word a row's bits are or-ed into.
enum stat_word : uint8_t { word_none, word_attribute, word_attribute2, word_trigger, word_trigger2, word_expansion };

// One unique armour class: its slot template, one flag word's bits, then the values it sets or
// rolls (in draw order).
struct unique_armour_row {
  int32_t item_class;
  unique_slot slot;
  stat_word word;
  uint32_t bits;
  // Called without a null test, so a row with nothing to add must name no_extras. It runs after
  // the template and the flag bits and can therefore overwrite what they set.
  void (*extras)(unit *item, unit_stats &s);
};

void no_extras(unit *, unit_stats &) {}

// clang-format off
constexpr unique_armour_row unique_armour_rows[] = {
    {357, slot_chest, word_trigger,    0x2000,     no_extras},
    {358, slot_chest, word_attribute,  0x20000,    [](unit *item, unit_stats &s) { s.rate_modifier = 20 + ITEM_DRAW_MOD(11), s.speed = lvl(item, 25); }},
    {372, slot_helm,  word_attribute,  0x80020,    no_extras},
    {373, slot_helm,  word_attribute,  0x10,       [](unit *, unit_stats &s) { regen_piece(s, 4, 1); }},
    {374, slot_helm,  word_none,       0,          [](unit *, unit_stats &s) { s.attack_power_scaled = 25; }},
    {375, slot_chest, word_none,       0,          [](unit *item, unit_stats &s) { s.armor_scaled = unique_item_roll_stat(200, item->level); }},
    {376, slot_chest, word_attribute,  0x10,       [](unit *, unit_stats &s) { regen_piece(s, 10, 2); }},
    {377, slot_leg,   word_attribute,  0x80000000, no_extras},
    {378, slot_leg,   word_none,       0,          [](unit *, unit_stats &s) { s.exp_percent = 25; }},
    {379, slot_leg,   word_attribute,  0x10,       [](unit *, unit_stats &s) { regen_piece(s, 7, 1); }},
    {380, slot_boot,  word_attribute,  0x20000,    no_extras},
    {381, slot_boot,  word_attribute,  0x10,       [](unit *, unit_stats &s) { regen_piece(s, 4, 1); }},
    {382, slot_boot,  word_none,       0,          [](unit *, unit_stats &s) { s.rate_modifier = 20; }},
    {383, slot_chest, word_none,       0,          [](unit *item, unit_stats &) { resist_and_damage(item, 4); }},
    {384, slot_chest, word_none,       0,          [](unit *item, unit_stats &s) { s.luck_rating = s.gold_find = item->level > 1 ? item->level : 1; }},
    {385, slot_helm,  word_none,       0,          [](unit *item, unit_stats &) { resist_and_damage(item, 3); }},
    {386, slot_leg,   word_none,       0,          [](unit *item, unit_stats &) { resist_and_damage(item, 5); }},
    {387, slot_leg,   word_none,       0,          [](unit *, unit_stats &s) { s.vigor_scaled = 25; }},
    {388, slot_boot,  word_none,       0,          [](unit *item, unit_stats &) { resist_and_damage(item, 2); }},
    {500, slot_boot,  word_none,       0,          [](unit *item, unit_stats &s) { s.ele_damage[1] = lvl(item, 20) + 20; }},
    {501, slot_leg,   word_attribute2, 0x10,       no_extras},
    {502, slot_chest, word_attribute2, 0x8,        no_extras},
    {777, slot_helm,  word_attribute,  0x20,       [](unit *item, unit_stats &) { int_or_dex(item, lvl(item, 20)); }},
    {778, slot_helm,  word_expansion,  0x10,       [](unit *item, unit_stats &s) { s.hit_points_percent = lvl(item, 20); }},
    {779, slot_helm,  word_none,       0,          [](unit *, unit_stats &s) { s.critical_hit = 5 + ITEM_DRAW_MOD(6), s.crit_damage_percent = 10 + ITEM_DRAW_MOD(11); }},
    {780, slot_chest, word_expansion,  0x4,        [](unit *, unit_stats &s) { s.critical_hit = 10 + ITEM_DRAW_MOD(11), s.crit_damage_percent = 15 + ITEM_DRAW_MOD(11); }},
    {781, slot_chest, word_expansion,  0x80,       [](unit *item, unit_stats &s) { s.dexterity = lvl(item, 25); }},
    {782, slot_chest, word_none,       0,          [](unit *item, unit_stats &s) {
       // The roll gives 22 to 27 attack power at level 50, and the rate lands between 30 and 45.
       // The halved hit points are a fixed price that does not vary with level.
       s.attack_power = unique_item_roll_stat(25, item->level), s.hit_points_percent = -50, s.rate_modifier = 30 + ITEM_DRAW_MOD(16);
     }},
    {783, slot_chest, word_expansion,  0x8,        no_extras},
    {784, slot_chest, word_none,       0,          [](unit *, unit_stats &s) {
       // One draw picks the direction for both stats, so one is 25 and the other -25. Two separate
       // draws could give both the same sign.
       if (ITEM_DRAW_MOD(100) < 50)
         s.expansion_stats[2] = -25, s.expansion_stats[1] = 25;
       else
         s.expansion_stats[2] = 25, s.expansion_stats[1] = -25;
     }},
    {785, slot_chest, word_expansion,  0x2,        [](unit *item, unit_stats &s) { s.vigor = lvl(item, 32); }},
    {786, slot_chest, word_expansion,  0x1,        no_extras},
    {787, slot_chest, word_none,       0,          [](unit *item, unit_stats &s) { for (int32_t j = 2; j <= 5; j++) s.elemental_crit[j] = lvl(item, 25); }},
    {788, slot_leg,   word_none,       0,          [](unit *item, unit_stats &s) {
       s.attack_power = s.vitality = s.vigor = lvl(item, 20);
       int_or_dex(item, lvl(item, 20));
     }},
    {789, slot_leg,   word_expansion,  0x20,       [](unit *, unit_stats &s) { s.armor_percent = 50; }},
    {790, slot_leg,   word_none,       0,          [](unit *item, unit_stats &s) {
       // Two separate rolls, so dodge and block can differ. At level 50 each lands between 28 and
       // 31.
       s.dodge_percent = 10 + unique_item_roll_stat(20, item->level);
       s.block_percent = 10 + unique_item_roll_stat(20, item->level);
     }},
    {791, slot_leg,   word_expansion,  0x80,       [](unit *item, unit_stats &s) { s.vigor = lvl(item, 32); }},
    {792, slot_leg,   word_trigger2,   0x100000,   [](unit *item, unit_stats &s) { s.vigor = lvl(item, 32); }},
    {793, slot_boot,  word_attribute2, 0x80000,    [](unit *, unit_stats &s) { s.expansion_stats[0] |= 0x40; }},
    {794, slot_boot,  word_attribute,  0x180,      no_extras},
    {795, slot_boot,  word_trigger2,   0x200000,   no_extras},
    {796, slot_boot,  word_trigger2,   0x400000,   no_extras},
    {797, slot_boot,  word_trigger2,   0x800000,   no_extras},
};
// clang-format on

const unique_armour_row *unique_armour_row_of(int32_t item_class) {
  for (const unique_armour_row &row : unique_armour_rows)
    if (row.item_class == item_class) return &row;
  return nullptr;
}

// Shared by unique armour and rings. Or-ing keeps the flags the item already has, where an
// assignment would drop them. word_expansion goes to expansion_stats[0], a signed stat used as a
// bit word, hence the cast.
void or_into_word(unit_stats &s, stat_word word, uint32_t bits) {
  switch (word) {
    case word_none:
      break;
    case word_attribute:
      s.attribute_flags |= bits;
      break;
    case word_attribute2:
      s.attribute2_flags |= bits;
      break;
    case word_trigger:
      s.trigger_flags |= bits;
      break;
    case word_trigger2:
      s.trigger2_flags |= bits;
      break;
    case word_expansion:
      s.expansion_stats[0] |= (int32_t)bits;
      break;
  }
}

}  // namespace

// The four slots share one template, so a difference between a chest and a boot has to come from
// item_armor_set_armor_hp or from the class's own row.
void set_standard_chest_armor(unit *item) { standard_template(item); }
void set_standard_helm_armor(unit *item) { standard_template(item); }
void set_standard_leg_armor(unit *item) { standard_template(item); }
void set_standard_boot_armor(unit *item) { standard_template(item); }

void unique_item_set_stats(unit *item) {
  item_custom_data *icd;
  const item_definition_data *row;
  if (!builder_parts(item, &icd, &row)) return;
  // This check guards the lookup below, which is null for a class outside the table and is then
  // read without another test.
  if (!KVT_ASSERT_TEXT(is_unique_armor(item->unit_class), "item->unit_class < 0")) return;
  const unique_armour_row *unique = unique_armour_row_of(item->unit_class);
  switch (unique->slot) {
    case slot_chest:
      set_standard_chest_armor(item);
      break;
    case slot_helm:
      set_standard_helm_armor(item);
      break;
    case slot_leg:
      set_standard_leg_armor(item);
      break;
    case slot_boot:
      set_standard_boot_armor(item);
      break;
  }
  // Bits and extras follow the template, so a row's own values have the last word. The order
  // between these two matters little, because extras that touch a flag word, as for class 793, or
  // their bits in.
  or_into_word(item->stats, unique->word, unique->bits);
  unique->extras(item, item->stats);
}

// Adds a share to the current armour and hit points, so repeated calls compound. Armour that is in
// no set gets 10% too: 47 becomes 52. The cosmic and future sets get 20%, which makes it 56.
void enhance_armor(unit *item) {
  item_custom_data *icd;
  const item_definition_data *row;
  if (!builder_parts(item, &icd, &row)) return;
  float factor = 0.1f;
  uint32_t *word = set_word(item);
  if (word) {
    // word points into the stats being cleared, so its mark is lost here and has to be written
    // again just below.
    clear_set_words(item->stats, true);
    icd->item_quality = item_quality_set;
    *word = 1;
    factor = (word == &item->stats.aspire_set || word == &item->stats.holiday_set) ? 0.1f : 0.2f;
  }
  unit_stats &s = item->stats;
  s.armor += (int32_t)floorf((float)s.armor * factor + 0.5f);
  s.hit_points += (int32_t)floorf((float)s.hit_points * factor + 0.5f);
}

// ---- crystals, rings, enchant books -------------------------------------------------------------

int32_t create_crystal(unit *item) {
  item_custom_data *icd;
  const item_definition_data *row;
  // Callers take the answer as a class, so a failure still returns one: the item's own class, or
  // gold when there is no item.
  if (!builder_parts(item, &icd, &row)) return item ? item->unit_class : item_type_gold;
  icd->cost = icd->cost * item->level / 50;
  int32_t q = item_roll_quality();
  // A generic class turns into the one q + 1 above it, or into the unique class of the same
  // position when q is 4. Class 234 with q 2 becomes 237, and with q 4 it becomes 361. Both tables
  // must keep the same order.
  constexpr int32_t generic[5] = {229, 234, 239, 244, 389};
  constexpr int32_t unique[5] = {360, 361, 362, 363, 394};
  const int32_t c = item->unit_class;
  int32_t new_class = c;
  bool is_generic = false;
  for (int32_t t = 0; t < 5; t++) {
    if (c == generic[t]) {
      is_generic = true;
      new_class = q < 4 ? c + 1 + q : unique[t];
    }
  }
  if (!is_generic) {
    // For a crystal that already has a definite class the rolled quality is dropped and read back
    // from the class: 233 is 229 + 4, so q is 3. The class one above a generic one matches no test
    // and keeps this 0.
    q = 0;
    for (int32_t t = 0; t < 5; t++) {
      if (c == generic[t] + 2) q = 1;
      if (c == generic[t] + 3) q = 2;
      if (c == generic[t] + 4) q = 3;
      if (c == unique[t]) q = 4;
    }
  }
  constexpr int32_t unidentified[5] = {634, 635, 636, 637, 1335};
  bool hide = false;
  // The chance of starting unidentified grows with quality: 25%, 50%, 75%, then certain. The affix
  // and upgrade calls run while unit_class still holds the incoming class, because new_class is
  // stored only afterwards.
  switch (q) {
    case 0:
      item_add_prefix(item), hide = ITEM_DRAW_MOD(100) <= 24;
      break;
    case 1:
      item_add_prefix(item), item_add_suffix(item), hide = ITEM_DRAW_MOD(100) < 50;
      break;
    case 2:
      item_become_rare(item), hide = ITEM_DRAW_MOD(100) <= 74;
      break;
    case 3:
      item_become_ultra(item), hide = true;
      break;
    default:
      crystal_become_unique(item), hide = true;
      break;
  }
  if (hide) {
    icd->identified = 0;
    // q indexes five strings, so it has to stay within 0 to 4 even though the switch would accept
    // more.
    icd->unidentified_string_id = unidentified[q];
  }
  item->unit_class = new_class;
  // Quality adds half of the level per step: at level 40, q 0 gives 40 shards, q 2 gives 80 and q
  // 4 gives 120.
  icd->crystal_shards = (100 + 50 * q) * item->level / 100;
  return new_class;
}

namespace {

// The set word a set ring belongs to (none for the other rings).
enum ring_set : uint8_t {
  set_none,
  set_aspire,
  set_cosmic,
  // The five future values must stay consecutive and in this order, because ring_set_word turns
  // them into an index by subtraction.
  set_future_0,
  set_future_1,
  set_future_2,
  set_future_3,
  set_future_4
};

// One ring class: the bits or-ed into one flag word, resistances[1..5] (0: left alone), whether it
// becomes an ultra item, its set word (a set ring becomes a set item), and the values it sets.
struct ring_row {
  int32_t item_class;
  stat_word word;
  uint32_t bits;
  int32_t resist;
  bool ultra;
  ring_set set;
  void (*extras)(unit_stats &s);
};

void no_ring_extras(unit_stats &) {}

// clang-format off
constexpr ring_row ring_rows[] = {
    {205, word_none,       0,          0,  false, set_none,     [](unit_stats &s) { s.hit_points_crit_steal = 5, s.critical_hit = 10; }},
    {207, word_none,       0,          0,  false, set_none,     [](unit_stats &s) { s.armor_percent = 25; }},
    {209, word_attribute,  0x20,       0,  false, set_none,     no_ring_extras},
    {211, word_attribute,  0x200,      0,  false, set_none,     no_ring_extras},
    {213, word_attribute,  0x100,      0,  false, set_none,     no_ring_extras},
    {215, word_attribute,  0x80000000, 0,  false, set_none,     no_ring_extras},
    {217, word_none,       0,          0,  false, set_none,     [](unit_stats &s) { s.expansion_stats[5] = 25; }},
    {219, word_attribute,  0x80,       0,  false, set_none,     no_ring_extras},
    {221, word_none,       0,          20, false, set_none,     no_ring_extras},
    {223, word_attribute,  0x20000,    0,  false, set_none,     no_ring_extras},
    {225, word_attribute,  0x40000,    0,  false, set_none,     no_ring_extras},
    {227, word_attribute,  0x80000,    0,  false, set_none,     no_ring_extras},
    {323, word_attribute,  0x80000,    0,  false, set_aspire,   no_ring_extras},
    {328, word_attribute,  0xC0000,    0,  false, set_cosmic,   no_ring_extras},
    {539, word_trigger,    0x8,        10, true,  set_none,     no_ring_extras},
    {542, word_trigger,    0x8,        20, true,  set_none,     no_ring_extras},
    {874, word_trigger,    0x8,        30, true,  set_none,     no_ring_extras},
    {739, word_attribute,  0xC0100,    0,  false, set_future_0, no_ring_extras},
    {744, word_attribute,  0x440000,   0,  false, set_future_1, [](unit_stats &s) { s.execute = 5; }},
    {749, word_attribute,  0x40000,    0,  false, set_future_2, [](unit_stats &s) { s.armor_penetration = 10; }},
    {754, word_attribute,  0x40000,    0,  false, set_future_3, [](unit_stats &s) { s.dexterity_scaled = 20; }},
    {759, word_attribute,  0x40000,    0,  false, set_future_4, [](unit_stats &s) { s.hit_points_scaled = 2000; }},
    {805, word_attribute2, 0x10000,    0,  false, set_none,     no_ring_extras},
    {807, word_attribute2, 0x20000,    0,  false, set_none,     no_ring_extras},
    {809, word_none,       0,          0,  false, set_none,     [](unit_stats &s) { s.luck_rating = 25; }},
    {811, word_attribute2, 0x40000,    0,  false, set_none,     no_ring_extras},
};
// clang-format on

uint32_t *ring_set_word(unit_stats &s, ring_set set) {
  switch (set) {
    case set_none:
      return nullptr;
    case set_aspire:
      return &s.aspire_set;
    case set_cosmic:
      return &s.cosmic_set;
    case set_future_0:
    case set_future_1:
    case set_future_2:
    case set_future_3:
    case set_future_4:
      // set_future_3 gives index 3. These are the words set_word answers for armour, so a ring and
      // its armour mark the same set.
      return &s.future_sets[set - set_future_0];
  }
  return nullptr;
}

}  // namespace

// Any other ring gets nothing.
void create_ring(unit *item) {
  item_custom_data *icd;
  const item_definition_data *row;
  if (!builder_parts(item, &icd, &row)) return;
  if (!KVT_ASSERT_TEXT(row->slot == equipment_slot_ring,
                       "item_definitions[ item_class ].equipment_slot == equipment_slot_ring"))
    return;
  const ring_row *ring = nullptr;
  for (const ring_row &r : ring_rows)
    if (r.item_class == item->unit_class) ring = &r;
  if (!ring) return;
  unit_stats &s = item->stats;
  or_into_word(s, ring->word, ring->bits);
  // Zero means the resistances the item already has are kept, so a row can't use it to clear them.
  if (ring->resist != 0)
    for (int32_t j = 1; j <= 5; j++) s.resistances[j] = ring->resist;
  if (ring->ultra) icd->item_quality = item_quality_ultra;
  if (uint32_t *word = ring_set_word(s, ring->set)) {
    icd->item_quality = item_quality_set;
    *word = 1;
  }
  // Runs last and assigns instead of adding, so its values replace what the item had in those
  // stats.
  ring->extras(s);
}

void create_enchant_book(unit *item) {
  item_custom_data *icd;
  const item_definition_data *row;
  if (!builder_parts(item, &icd, &row)) return;
  const int32_t q = item_roll_quality();
  // A quality above 3 counts as 3, because a group has only four enchants, one for each step.
  const int32_t t = q < 3 ? q : 3;
  // The picker is shared state, so it is emptied first. Entries left by an earlier user would
  // otherwise be among the choices.
  picker_size = 0;
  for (int32_t k = 0; k < 8; k++) picker_add(k);
  const int32_t k = ITEM_PICK();
  // Each base starts a run of four ids, and t picks within it: group 5 with t 2 gives 30. Group 3
  // has two runs, 16 to 19 for a player who uses intelligence and 20 to 23 for the others.
  constexpr int32_t group_base[8] = {0, 8, 12, 16, 24, 28, 32, 36};
  // A negative pick falls back to group 0 instead of indexing before the table.
  int32_t base = group_base[k < 0 ? 0 : k];
  if (k == 3 && !player_uses_int()) base = 20;
  icd->enchant_id[0] = base + t;
}
