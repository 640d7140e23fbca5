// Altar transformations of weapons, armour and crystals, and two small class queries.
#include "items/g_items_upgrade.h"

#include <algorithm>
#include <cmath>

#include "core/ec_assert.h"
#include "core/ec_strings.h"
#include "generated/kvt_ids.h"
#include "items/g_items_affix.h"
#include "items/g_items_build.h"
#include "items/g_items_world.h"
#include "items/items_local.h"

namespace {

// One rolled gain at the item's level.
int32_t r(const unit *item, int32_t low, int32_t high) { return item_roll_stat(low, high, item->level); }

// Attack power, vitality, the third stat and speed, r(1, 20) each: the head of the later classes.
void add_head(unit *item, int32_t unit_stats::*third) {
  unit_stats &s = item->stats;
  s.attack_power += r(item, 1, 20);
  s.vitality += r(item, 1, 20);
  // The caller picks the third stat through a pointer to member, so one body serves the dexterity
  // and the intelligence classes.
  s.*third += r(item, 1, 20);
  s.speed += r(item, 1, 20);
}

// Attack power, vitality, the third stat and vigor, r(1, 20) each.
void add_four(unit *item, int32_t unit_stats::*third) {
  unit_stats &s = item->stats;
  s.attack_power += r(item, 1, 20);
  s.vitality += r(item, 1, 20);
  s.*third += r(item, 1, 20);
  s.vigor += r(item, 1, 20);
}

// The gold-finding kind: AP and VIT r(1, 20), third and vigor r(1, 10), speed, gold, criticals.
void add_fortune(unit *item, int32_t unit_stats::*third) {
  unit_stats &s = item->stats;
  s.attack_power += r(item, 1, 20);
  s.vitality += r(item, 1, 20);
  s.*third += r(item, 1, 10);
  s.vigor += r(item, 1, 10);
  s.speed += r(item, 1, 20);
  s.gold_find += r(item, 10, 25);
  s.critical_hit += r(item, 10, 20);
  s.trigger_flags |= 0x4;
}

// The luck kind: four stats r(1, 20), speed, luck and criticals.
void add_luck(unit *item, int32_t unit_stats::*third) {
  // add_four already gives attack power, vitality, the third stat and vigor; only what sets the
  // luck kind apart is added below.
  add_four(item, third);
  unit_stats &s = item->stats;
  s.speed += r(item, 1, 20);
  s.luck_rating += r(item, 10, 25);
  s.critical_hit += r(item, 5, 20);
  s.attribute_flags |= 0x100000;
}

// The cleric kind of wands and melee weapons alike.
void add_cleric(unit *item) {
  // Intelligence is the third stat even when add_melee_gains calls this for class 850; the other
  // melee classes there pass dexterity.
  add_head(item, &unit_stats::intelligence);
  unit_stats &s = item->stats;
  s.rate_modifier += 20;
  s.armor_percent += 15;
  s.armor_penetration += r(item, 10, 25);
  s.luck_rating += 25;
  s.cleric_flags |= 0x1;
}

// Adds the gains of one target class on top of the stats the wand already has. Nothing is reset,
// so every gain is an increase and the flag bits are merged with or. A target without a case adds
// nothing.
void add_wand_gains(unit *item, int32_t target) {
  unit_stats &s = item->stats;
  switch (target) {
    case 171:
      add_fortune(item, &unit_stats::intelligence);
      break;
    case 172:
      add_four(item, &unit_stats::intelligence);
      s.armor_percent += r(item, 10, 30);
      s.hit_point_regen += r(item, 5, 20);
      s.trigger_flags |= 0x2;
      break;
    case 173:
      add_luck(item, &unit_stats::dexterity);
      break;
    case 174:
    case 485:
      add_four(item, &unit_stats::intelligence);
      // Slots 1 to 5 each get their own roll; slot 0 is left alone here and in the elemental
      // damage loop below.
      for (int32_t k = 1; k <= 5; k++) s.resistances[k] += r(item, 10, 50);
      // Classes 174 and 485 share every roll and differ only in this bit.
      s.trigger_flags |= target == 174 ? 0x1u : 0x10000000u;
      break;
    case 488:
      add_four(item, &unit_stats::intelligence);
      for (int32_t k = 1; k <= 5; k++) s.ele_damage[k] += r(item, 10, 50);
      s.attribute2_flags |= 0x2;
      break;
    case 849:
      add_cleric(item);
      break;
    case 851:
      add_head(item, &unit_stats::intelligence);
      s.ele_damage[4] += 20;
      s.elemental_crit[4] += 10;
      s.luck_rating += 25;
      s.trigger2_flags |= 0x08000000;
      s.enchanter_flags |= 0x1;
      break;
    case 852:
      add_head(item, &unit_stats::intelligence);
      s.ele_damage[3] += 15;
      s.elemental_crit[3] += 10;
      s.ele_damage[5] += 15;
      s.elemental_crit[5] += 10;
      s.luck_rating += 25;
      s.necro_flags |= 0x3;
      break;
    case 858:
      add_head(item, &unit_stats::intelligence);
      s.luck_rating += 25;
      s.wizard_flags |= 0x700000;
      break;
    default:
      break;
  }
}

// The melee counterpart of add_wand_gains: same accumulation, and again no gain for a target
// without a case.
void add_melee_gains(unit *item, int32_t target) {
  unit_stats &s = item->stats;
  switch (target) {
    case 453:
      add_luck(item, &unit_stats::dexterity);
      break;
    case 454:
      add_fortune(item, &unit_stats::dexterity);
      break;
    case 848:
      add_head(item, &unit_stats::dexterity);
      s.ele_damage[1] += 20;
      s.elemental_crit[1] += 10;
      s.luck_rating += 25;
      s.attribute_flags |= 0x100000;
      s.bard_flags |= 0x1;
      break;
    case 850:
      add_cleric(item);
      break;
    case 853:
    case 854:
    case 855:
    case 856:
    case 857:
      add_head(item, &unit_stats::dexterity);
      s.luck_rating += 25;
      // The five classes share their stats and part only here: 853 and 854 set the paladin bits,
      // 855 the rogue bits, 856 and 857 the warrior bits. A class added to this group must also
      // fit these comparisons.
      if (target <= 854) s.paladin_flags |= 0xF;
      if (target == 855) s.rogue_flags |= 0x7;
      if (target >= 856) s.warrior_flags |= 0x70000;
      break;
    default:
      break;
  }
}

// The class, names, quality and binding every special weapon gets.
void become_special(unit *item, item_custom_data *icd, const item_definition_data *target_row, int32_t target) {
  item->unit_class = target;
  icd->prefix_string_id = icd->suffix_string_id = -1;
  icd->item_quality = item_quality_unique;
  icd->unique_string_id = target_row->display_string;
  icd->item_flags |= item_flag_character_bound;
}

// A gain that grows with the level: (offset + one draw modulo spread) / 10 + plus, at least 1.
int32_t level_gain(int64_t offset, int32_t spread, int32_t plus) {
  // The sum is 64-bit, and the division truncates toward zero, so a negative sum above -10 counts
  // as 0 before plus is added. With offset -37, spread 80 and plus 1, a draw of 0 gives -3 + 1 =
  // -2, which the clamp below lifts to 1.
  const int64_t q = (offset + ITEM_DRAW_MOD(spread)) / 10 + plus;
  return (int32_t)std::clamp<int64_t>(q, 1, INT32_MAX);
}

// The runeword prefix names of rows 8..12.
constexpr int32_t first_runeword_kind = 8, last_runeword_kind = 12;
// String id of kind 8; kind k uses this id + k - 8, so the five prefix strings must stay
// consecutive and in kind order.
constexpr int32_t runeword_prefix_string = string_id_prefix_runeword_kind;

// The armour set classes.
constexpr int32_t set_ranges[][2] = {{319, 322}, {324, 327}, {373, 373}, {376, 376}, {379, 379}, {381, 381},
                                     {598, 601}, {735, 738}, {740, 743}, {745, 748}, {750, 753}, {755, 758}};

// One ancient affix: the flag word it belongs to, the bit set in that word, and the string that
// names the crystal.
struct affix_row {
  uint32_t unit_stats::*flags;
  uint32_t bit;
  int32_t string_id;
};
// Indexed by affix number, so the order of the rows matters. Rows n and n + 8 share a flag word
// with different bits: affix 3 sets necro_flags 0x4 and string 4131, affix 11 sets necro_flags 0x8
// and string 4242.
constexpr affix_row affixes[] = {
    {&unit_stats::bard_flags, 0x2, 4128},         {&unit_stats::cleric_flags, 0x2, 4129},
    {&unit_stats::enchanter_flags, 0x2, 4130},    {&unit_stats::necro_flags, 0x4, 4131},
    {&unit_stats::paladin_flags, 0x10, 4132},     {&unit_stats::rogue_flags, 0x10, 4133},
    {&unit_stats::warrior_flags, 0x80000, 4134},  {&unit_stats::wizard_flags, 0x800000, 4135},
    {&unit_stats::bard_flags, 0x4, 4239},         {&unit_stats::cleric_flags, 0x4, 4240},
    {&unit_stats::enchanter_flags, 0x4, 4241},    {&unit_stats::necro_flags, 0x8, 4242},
    {&unit_stats::paladin_flags, 0x20, 4243},     {&unit_stats::rogue_flags, 0x20, 4244},
    {&unit_stats::warrior_flags, 0x100000, 4245}, {&unit_stats::wizard_flags, 0x1000000, 4246},
};
// Follows the table by itself, but the text "affix < 16" in item_crystal_add_ancient_affix is
// written by hand and has to be changed with it.
constexpr int32_t num_affixes = (int32_t)(sizeof(affixes) / sizeof(affixes[0]));

// The affixed class of a crystal's group; -1 outside the groups.
int32_t affixed_crystal_class(int32_t c) {
  // Each group is a run of four classes plus one separate class. The numbers between the runs,
  // such as 234, belong to no group and end at -1.
  if ((c >= 230 && c <= 233) || c == 360) return 989;
  if ((c >= 235 && c <= 238) || c == 361) return 990;
  if ((c >= 240 && c <= 243) || c == 362) return 991;
  if ((c >= 245 && c <= 248) || c == 363) return 992;
  if (c >= 390 && c <= 394) return 993;
  return -1;
}

// Pairs an item class with its pet type, for the classes that do not follow the run computed in
// item_get_ambient_pet_type.
struct pet_row {
  int32_t item_class, pet_type;
};
// The types continue from 10 because 0 to 9 come from classes 329 to 338.
constexpr pet_row pet_types[] = {{535, 10}, {536, 11}, {582, 12}, {584, 13}, {591, 14}, {592, 15},
                                 {593, 16}, {695, 17}, {871, 18}, {876, 19}, {877, 20}, {878, 21}};

}  // namespace

// All checks come before the first write, so a refused call leaves the item untouched. After them
// the item takes the target's identity, then its gains, rolled at the item's unchanged level. A
// target class unknown to add_wand_gains still becomes a bound unique item, only without gains.
void item_wand_upgrade(unit *item, int32_t target_class) {
  item_custom_data *icd = nullptr;
  const item_definition_data *row = nullptr;
  if (!KVT_ASSERT(item && item->unit_type == unit_type_item) || !item_get_parts(item, &icd, &row)) return;
  if (!KVT_ASSERT(row->weapon_type == weapon_type_wand)) return;
  if (!KVT_ASSERT(target_class >= 0 && target_class < num_item_definitions)) return;
  become_special(item, icd, &item_definitions[target_class], target_class);
  add_wand_gains(item, target_class);
}

// Works like item_wand_upgrade, but accepts any weapon type within the melee mask.
void item_melee_upgrade(unit *item, int32_t target_class) {
  item_custom_data *icd = nullptr;
  const item_definition_data *row = nullptr;
  if (!KVT_ASSERT(item && item->unit_type == unit_type_item) || !item_get_parts(item, &icd, &row)) return;
  if (!KVT_ASSERT(row->weapon_type & weapon_type_all_melee_mask)) return;
  if (!KVT_ASSERT(target_class >= 0 && target_class < num_item_definitions)) return;
  const item_definition_data *target_row = &item_definitions[target_class];
  // The target must have exactly the weapon's own type; sharing the melee mask is not enough.
  if (!KVT_ASSERT(target_row->weapon_type == row->weapon_type)) return;
  become_special(item, icd, target_row, target_class);
  add_melee_gains(item, target_class);
}

// Adds the four level-based gains common to the runeword kinds; names and quality are left to
// item_weapon_to_runeword. At level 11 the base is 668 / 16 = 41, so the offset is 1, and a draw
// of 0 to 79 gives a gain of 1 to 9.
void create_runeword_upgrade(unit *weapon) {
  item_custom_data *icd = nullptr;
  const item_definition_data *row = nullptr;
  if (!KVT_ASSERT(weapon && weapon->unit_type == unit_type_item) || !item_get_parts(weapon, &icd, &row)) return;
  // floor(3.8 x level) as the sixteenth of floor(60.8 x level).
  const int64_t sixteenths = (int64_t)std::floor(60.8f * (float)weapon->level);
  const int64_t base = (int64_t)std::floor((double)sixteenths / 16.0);
  unit_stats &s = weapon->stats;
  s.attack_power += level_gain(base - 40, 80, 1);
  s.vitality += level_gain(base - 40, 80, 1);
  // A reference to the stat itself, so the addition below lands in the item: intelligence for
  // wands and staves, dexterity for other weapons.
  int32_t &third = (row->weapon_type & weapon_type_wand_or_staff_mask) ? s.intelligence : s.dexterity;
  third += level_gain(base - 40, 80, 1);
  s.vigor += level_gain(base - 40, 80, 1);
}

// Turns a weapon into a unique runeword without changing its class. The old names are cleared
// first, then the rare string is added, and the kind's prefix is written last.
void item_weapon_to_runeword(unit *weapon, int32_t kind) {
  item_custom_data *icd = nullptr;
  const item_definition_data *row = nullptr;
  if (!KVT_ASSERT(weapon && weapon->unit_type == unit_type_item) || !item_get_parts(weapon, &icd, &row)) return;
  if (!KVT_ASSERT(row->weapon_type != weapon_type_none)) return;
  icd->prefix_string_id = icd->unique_string_id = icd->suffix_string_id = -1;
  icd->item_quality = item_quality_unique;
  item_add_random_rare_string(weapon);
  // Another kind is not an error: the weapon keeps its unique quality and rare string but gets no
  // runeword prefix and no gains.
  if (kind < first_runeword_kind || kind > last_runeword_kind) return;
  icd->prefix_string_id = runeword_prefix_string + kind - first_runeword_kind;
  create_runeword_upgrade(weapon);
  unit_stats &s = weapon->stats;
  switch (kind) {
    case 8:
      s.armor_percent += r(weapon, 10, 30);
      s.hit_point_regen += r(weapon, 5, 20);
      s.trigger_flags |= 0x2;
      break;
    case 9: {
      const int64_t offset = 8 * (int64_t)weapon->level - 100;
      // One draw per resistance. At level 30 the offset is 140, so a draw of 0 to 199 gives (140
      // to 339) / 10 + 10, a gain of 24 to 43.
      for (int32_t k = 1; k <= 5; k++) s.resistances[k] += level_gain(offset, 200, 10);
      s.trigger_flags |= 0x1;
      break;
    }
    case 10:
      s.speed += r(weapon, 1, 20);
      s.gold_find += r(weapon, 10, 50);
      s.luck_rating += r(weapon, 10, 50);
      break;
    case 11:
      s.speed += r(weapon, 1, 20);
      s.critical_hit += r(weapon, 10, 20);
      s.trigger_flags |= 0x4;
      break;
    // Only kind 12 gets here, since the range check above has returned for anything outside 8 to
    // 12.
    default:
      s.speed += r(weapon, 1, 20);
      s.hit_point_regen += r(weapon, 5, 20);
      s.trigger_flags |= 0x10;
      break;
  }
}

// Scans the table with both ends of a range included; a lone class is stored as a range with equal
// ends, such as 373 to 373.
bool item_class_is_set_piece(int32_t item_class) {
  for (const auto &range : set_ranges)
    if (item_class >= range[0] && item_class <= range[1]) return true;
  return false;
}

// Changes the class and name of an armour piece to those of a set piece for the same slot, then
// has enhance_armor work on the result. Hand items are refused.
void item_armor_to_set(unit *armor, int32_t set_class) {
  item_custom_data *icd = nullptr;
  const item_definition_data *row = nullptr;
  if (!KVT_ASSERT(armor && armor->unit_type == unit_type_item) || !item_get_parts(armor, &icd, &row)) return;
  if (!KVT_ASSERT(row->slot != equipment_slot_hands)) return;
  if (!KVT_ASSERT(set_class >= 0 && set_class < num_item_definitions)) return;
  const item_definition_data *set_row = &item_definitions[set_class];
  if (!KVT_ASSERT(set_row->slot == row->slot)) return;
  // A piece already in a set is left as it is, without a report, so a repeated call does not
  // enhance it twice.
  if (item_class_is_set_piece(armor->unit_class)) return;
  // The class is switched before enhance_armor runs, so that call sees the set piece and not the
  // old armour.
  armor->unit_class = set_class;
  safestring_create_from_id(&armor->name, (uint32_t)set_row->display_string);
  enhance_armor(armor);
}

void item_crystal_add_ancient_affix(unit *crystal, int32_t affix) {
  item_custom_data *icd = nullptr;
  const item_definition_data *row = nullptr;
  if (!KVT_ASSERT(crystal && crystal->unit_type == unit_type_item) || !item_get_parts(crystal, &icd, &row)) return;
  if (!KVT_ASSERT(row->crystal_shape != 0)) return;
  // A crystal takes one ancient affix in its life; invalid_id marks the free place.
  if (!KVT_ASSERT(icd->crystal_ancient_affix_id == (int32_t)invalid_id)) return;
  // A negative affix would read as "no affix" and let a second one in.
  if (!KVT_ASSERT(affix >= 0)) return;
  // Stored before the table check, so even an affix of 16 or more fills the place and a later call
  // is refused.
  icd->crystal_ancient_affix_id = affix;
  icd->item_quality = item_quality_ancient_affix;
  // An affix past the table (a damaged row) sets no flag and no name.
  if (KVT_ASSERT_TEXT(affix < num_affixes, "affix < 16")) {
    crystal->stats.*affixes[affix].flags |= affixes[affix].bit;
    icd->unique_string_id = affixes[affix].string_id;
  }
  // The lookup uses the class the crystal still has. For example, 236 becomes 990; a class outside
  // the groups is reported and kept, together with the affix already applied.
  const int32_t affixed = affixed_crystal_class(crystal->unit_class);
  if (KVT_ASSERT_TEXT(affixed >= 0, "crystal class of a group")) crystal->unit_class = affixed;
}

bool item_is_staff(unit *item) {
  const item_definition_data *row = item ? item_get_definition(item) : nullptr;
  return row && row->weapon_type == weapon_type_staff;
}

// Gives 0 for a null item and for one without custom data.
int32_t item_get_damage_type(unit *item) {
  const item_custom_data *icd = item ? item_get_custom_data(item) : nullptr;
  return icd ? item->stats.damage_type : 0;
}

// An id that finds no item counts as not in the world.
bool item_is_in_world(uint32_t item_id) {
  unit *item = item_from_id(item_id);
  const item_custom_data *icd = item ? item_get_custom_data(item) : nullptr;
  return icd && icd->in_world != 0;
}

// Gives the pet type 0 to 21, or -1 when the item is missing, is not ambient, or has a class that
// neither the run nor the table knows. The last two cases are also reported.
int32_t item_get_ambient_pet_type(uint32_t item_id) {
  unit *item = item_from_id(item_id);
  const item_definition_data *row = item ? item_get_definition(item) : nullptr;
  if (!row || !KVT_ASSERT(row->is_ambient)) return -1;
  const int32_t c = item->unit_class;
  // The first ten classes map by position: 331 gives type 2.
  if (c >= 329 && c <= 338) return c - 329;
  for (const pet_row &p : pet_types)
    if (p.item_class == c) return p.pet_type;
  KVT_ASSERT_TEXT(false, "ambient pet class");
  return -1;
}
