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

bool in(int32_t v, int32_t lo, int32_t hi) { return v >= lo && v <= hi; }

// The record and row of a builder's item; false (asserted) when either is missing.
bool builder_parts(unit *item, item_custom_data **icd, const item_definition_data **row) {
  return item_get_parts(item, icd, row);
}

void raise_level_by_grade(unit *item, int32_t grade) {
  if (grade == 1) item->level += 1;
  if (grade >= 2) item->level += 2;
  if (item->level > max_ilevel) item->level = max_ilevel;
}

void base_damage(unit *item, const item_definition_data *row) { item->stats.damage_type = row->damage_type; }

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

void create_melee(unit *item, const melee_kind &kind) {
  item_custom_data *icd;
  const item_definition_data *row;
  if (!builder_parts(item, &icd, &row)) return;
  const int32_t c = item->unit_class;
  const bool plain = c == kind.first || c == kind.first + 1;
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
  icd->cost = item->level * icd->cost / 50;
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
  if (!plain) raise_level_by_grade(item, grade);
  base_damage(item, row);
  if (item->level > 19 && ITEM_DRAW_MOD(1000) <= 19) item->stats.weapon_flags |= 4;
  scaled_damage(item, row);
  icd->wand_charges = -1;
  const int32_t ticks = item->level * 120 / 100;
  icd->wand_recharge_ticks = ticks > 30 ? ticks : 30;
  if (plain) return;
  constexpr int32_t delivery_strings[8] = {539, 540, 541, 542, 543, 544, 545, 1399};
  icd->cost = icd->cost * item->level / 50;
  int32_t d = ITEM_DRAW_MOD(8);
  if (item->level < 11 && d == 4) d = 0;
  if (item->level > 15 || d != 7) {
    icd->weapon_delivery_type = d;
    icd->delivery_string_id = delivery_strings[d];
    if (d == 1 || d == 5) {
      item->stats.min_damage = item->stats.min_damage * 7 / 10;
      item->stats.max_damage = item->stats.max_damage * 7 / 10;
    }
  } else {
    icd->weapon_delivery_type = 0;
    icd->delivery_string_id = 539;
  }
  add_weapon_affixes(item, grade);
}

void create_melee_delivery_type(unit *item) {
  item_custom_data *icd;
  const item_definition_data *row;
  if (!builder_parts(item, &icd, &row)) return;
  constexpr int32_t strings[6] = {-1, 1641, 1642, 1643, 1644, 1645};
  constexpr uint32_t flags[6] = {0, 0x10000, 0x20000, 0x40000, 0x80000, 0x100000};
  constexpr int32_t scale[6] = {10, 10, 10, 8, 12, 7};
  const int32_t d = ITEM_DRAW_MOD(6);
  icd->weapon_delivery_type = d;
  icd->delivery_string_id = strings[d];
  item->stats.weapon_flags |= flags[d];
  item->stats.min_damage = item->stats.min_damage * scale[d] / 10;
  item->stats.max_damage = item->stats.max_damage * scale[d] / 10;
}

void create_sword_and_shield(unit *item) { create_melee(item, {420, 428, true, 0}); }
void create_dual_swords(unit *item) { create_melee(item, {438, 446, false, 0}); }
void create_mace_and_shield(unit *item) { create_melee(item, {464, 472, true, 0}); }
void create_sword2h(unit *item) { create_melee(item, {547, 555, false, 1}); }
void create_mace2h(unit *item) { create_melee(item, {561, 569, false, 2}); }

// ---- armour -------------------------------------------------------------------------------------

namespace {

void clear_set_words(unit_stats &s, bool keep_regen) {
  s.aspire_set = s.cosmic_set = s.holiday_set = 0;
  if (!keep_regen) s.regen_set = 0;
  for (int32_t i = 0; i < 5; i++) s.future_sets[i] = 0;
}

// The set word a set-armour class carries, or null for any other class.
uint32_t *set_word(unit *item) {
  const int32_t c = item->unit_class;
  unit_stats &s = item->stats;
  if (in(c, 319, 322)) return &s.aspire_set;
  if (in(c, 324, 327)) return &s.cosmic_set;
  if (in(c, 598, 601)) return &s.holiday_set;
  constexpr int32_t future_first[5] = {735, 740, 745, 750, 755};
  for (int32_t i = 0; i < 5; i++)
    if (in(c, future_first[i], future_first[i] + 3)) return &s.future_sets[i];
  return nullptr;
}

bool is_unique_armor(int32_t c) {
  return c == 357 || c == 358 || in(c, 372, 388) || in(c, 500, 502) || in(c, 777, 797);
}

// A count of prefix-or-suffix affixes.
void add_affixes(unit *item, int32_t count) {
  for (int32_t i = 0; i < count; i++) {
    if (ITEM_DRAW_MOD(100) < 50)
      item_choose_prefix(item);
    else
      item_choose_suffix(item);
  }
}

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
  const int32_t a = item_get_armor_ilevel(item);
  item_armor_set_armor_hp(item, a != 0 ? a : item->level);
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
  constexpr nightmare tiers[5] = {
      {400, 5, 55, 1}, {493, 10, 65, 1}, {507, 15, 75, 2}, {643, 20, 85, 2}, {647, 25, 100, 3}};
  for (const nightmare &t : tiers)
    if (in(c, t.first, t.first + 3)) return create_nightmare_armor(item, t.resistance, t.level, t.best);
  if (is_unique_armor(c)) create_unique_armor(item, item_level);
}

void create_nightmare_armor(unit *item, int32_t resistance, int32_t level, int32_t best_grade) {
  item_custom_data *icd;
  const item_definition_data *row;
  if (!builder_parts(item, &icd, &row)) return;
  const int32_t grade = grade_roll(best_grade);
  if (grade < 0) return;
  icd->item_quality = item_quality_magic;
  for (int32_t j = 2; j <= 5; j++) item->stats.resistances[j] = resistance;
  if (grade == 0) return;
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
  const bool three = ITEM_DRAW_MOD(100) >= 50;
  add_affixes(item, (quality == 5 || three) ? 3 : 2);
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
  int32_t i = 0;
  while (i < 9 && item_level >= bounds[i]) i++;
  icd->slot_shape = i % 5 + 1;
  icd->num_crystal_slots = 1;
  icd->cost = 40 * item->level;
  unique_item_set_stats(item);
  if (item->stats.regen_set != 0) icd->item_quality = item_quality_set;
  const int32_t d = game_globals.difficulty;
  if (d != 6 && d != 7 && d != 9 && d != 11) return;
  const int32_t r = ITEM_DRAW_MOD(100000);
  const int32_t a = 1000 + item_magic_find();
  const int32_t grade = r < a ? 3 : r < 7 * a ? 2 : r < 20 * a ? 1 : 0;
  if (grade == 0) return;
  add_affixes(item, grade);
  if (grade == 3) icd->num_crystal_slots = 2;
  icd->prefix_string_id = icd->suffix_string_id = -1;
  icd->item_quality = (item->stats.regen_set != 0 ? 12 : 9) + grade;
}

int32_t unique_item_roll_stat(int32_t base, int32_t level) {
  int32_t s = base * level / 50;
  if (s <= 0) s = 1;
  const int32_t v = (90 * s + ITEM_DRAW_MOD(20 * s)) / 100;
  return v > 1 ? v : 1;
}

namespace {

void standard_template(unit *item) {
  item_armor_set_armor_hp(item, item->level);
  unit_stats &s = item->stats;
  s.armor = (int32_t)floorf((float)s.armor * 1.25f + 0.5f);
  const int32_t a = s.armor > 0 ? s.armor : 1;
  s.armor = (90 * a + ITEM_DRAW_MOD(20 * a)) / 100;
  const int32_t h = s.hit_points > 0 ? s.hit_points : 1;
  s.hit_points = (90 * h + ITEM_DRAW_MOD(20 * h)) / 100;
}

int32_t lvl(const unit *item, int32_t x) {
  const int32_t v = x * item->level / 50;
  return v > 1 ? v : 1;
}

void regen_piece(unit_stats &s, int32_t armor_percent, int32_t regen_percent) {
  s.armor_percent = armor_percent;
  s.attribute_flags |= 0x10;
  s.hit_point_regen_percent = regen_percent;
  s.regen_set = 1;
}

void int_or_dex(unit *item, int32_t amount) {
  if (player_uses_int())
    item->stats.intelligence = amount;
  else
    item->stats.dexterity = amount;
}

// The extras of one unique armour class (after its slot template); false for an unlisted class.
bool unique_extras(unit *item) {
  unit_stats &s = item->stats;
  const int32_t L = item->level;
  switch (item->unit_class) {
    case 357:
      s.trigger_flags |= 0x2000;
      return true;
    case 358:
      s.rate_modifier = 20 + ITEM_DRAW_MOD(11), s.attribute_flags |= 0x20000, s.speed = lvl(item, 25);
      return true;
    case 372:
      s.attribute_flags |= 0x80020;
      return true;
    case 373:
      regen_piece(s, 4, 1);
      return true;
    case 374:
      s.attack_power_scaled = 25;
      return true;
    case 375:
      s.armor_scaled = unique_item_roll_stat(200, L);
      return true;
    case 376:
      regen_piece(s, 10, 2);
      return true;
    case 377:
      s.attribute_flags |= 0x80000000;
      return true;
    case 378:
      s.exp_percent = 25;
      return true;
    case 379:
      regen_piece(s, 7, 1);
      return true;
    case 380:
      s.attribute_flags |= 0x20000;
      return true;
    case 381:
      regen_piece(s, 4, 1);
      return true;
    case 382:
      s.rate_modifier = 20;
      return true;
    case 383:
      s.resistances[4] = lvl(item, 10) + 50, s.ele_damage[4] = lvl(item, 20) + 20;
      return true;
    case 384:
      s.luck_rating = s.gold_find = L > 1 ? L : 1;
      return true;
    case 385:
      s.resistances[3] = lvl(item, 10) + 50, s.ele_damage[3] = lvl(item, 20) + 20;
      return true;
    case 386:
      s.resistances[5] = lvl(item, 10) + 50, s.ele_damage[5] = lvl(item, 20) + 20;
      return true;
    case 387:
      s.vigor_scaled = 25;
      return true;
    case 388:
      s.resistances[2] = lvl(item, 10) + 50, s.ele_damage[2] = lvl(item, 20) + 20;
      return true;
    case 500:
      s.ele_damage[1] = lvl(item, 20) + 20;
      return true;
    case 501:
      s.attribute2_flags |= 0x10;
      return true;
    case 502:
      s.attribute2_flags |= 0x8;
      return true;
    case 777:
      s.attribute_flags |= 0x20, int_or_dex(item, lvl(item, 20));
      return true;
    case 778:
      s.expansion_stats[0] |= 0x10, s.hit_points_percent = lvl(item, 20);
      return true;
    case 779:
      s.critical_hit = 5 + ITEM_DRAW_MOD(6), s.crit_damage_percent = 10 + ITEM_DRAW_MOD(11);
      return true;
    case 780:
      s.critical_hit = 10 + ITEM_DRAW_MOD(11), s.expansion_stats[0] |= 0x4;
      s.crit_damage_percent = 15 + ITEM_DRAW_MOD(11);
      return true;
    case 781:
      s.expansion_stats[0] |= 0x80, s.dexterity = lvl(item, 25);
      return true;
    case 782:
      s.attack_power = unique_item_roll_stat(25, L), s.hit_points_percent = -50;
      s.rate_modifier = 30 + ITEM_DRAW_MOD(16);
      return true;
    case 783:
      s.expansion_stats[0] |= 0x8;
      return true;
    case 784:
      if (ITEM_DRAW_MOD(100) < 50)
        s.expansion_stats[2] = -25, s.expansion_stats[1] = 25;
      else
        s.expansion_stats[2] = 25, s.expansion_stats[1] = -25;
      return true;
    case 785:
      s.expansion_stats[0] |= 0x2, s.vigor = lvl(item, 32);
      return true;
    case 786:
      s.expansion_stats[0] |= 0x1;
      return true;
    case 787:
      for (int32_t j = 2; j <= 5; j++) s.elemental_crit[j] = lvl(item, 25);
      return true;
    case 788:
      s.attack_power = s.vitality = s.vigor = lvl(item, 20);
      int_or_dex(item, lvl(item, 20));
      return true;
    case 789:
      s.expansion_stats[0] |= 0x20, s.armor_percent = 50;
      return true;
    case 790:
      s.dodge_percent = 10 + unique_item_roll_stat(20, L);
      s.block_percent = 10 + unique_item_roll_stat(20, L);
      return true;
    case 791:
      s.expansion_stats[0] |= 0x80, s.vigor = lvl(item, 32);
      return true;
    case 792:
      s.trigger2_flags |= 0x100000, s.vigor = lvl(item, 32);
      return true;
    case 793:
      s.attribute2_flags |= 0x80000, s.expansion_stats[0] |= 0x40;
      return true;
    case 794:
      s.attribute_flags |= 0x180;
      return true;
    case 795:
      s.trigger2_flags |= 0x200000;
      return true;
    case 796:
      s.trigger2_flags |= 0x400000;
      return true;
    case 797:
      s.trigger2_flags |= 0x800000;
      return true;
    default:
      return false;
  }
}

}  // namespace

void set_standard_chest_armor(unit *item) { standard_template(item); }
void set_standard_helm_armor(unit *item) { standard_template(item); }
void set_standard_leg_armor(unit *item) { standard_template(item); }
void set_standard_boot_armor(unit *item) { standard_template(item); }

// The slot template a unique armour class starts from.
static void unique_slot_template(unit *item) {
  const int32_t c = item->unit_class;
  if (c == 372 || c == 373 || c == 374 || c == 385 || in(c, 777, 779))
    set_standard_helm_armor(item);
  else if (in(c, 377, 379) || c == 386 || c == 387 || c == 501 || in(c, 788, 792))
    set_standard_leg_armor(item);
  else if (in(c, 380, 382) || c == 388 || c == 500 || in(c, 793, 797))
    set_standard_boot_armor(item);
  else
    set_standard_chest_armor(item);
}

void unique_item_set_stats(unit *item) {
  item_custom_data *icd;
  const item_definition_data *row;
  if (!builder_parts(item, &icd, &row)) return;
  if (!KVT_ASSERT_TEXT(is_unique_armor(item->unit_class), "item->unit_class < 0")) return;
  unique_slot_template(item);
  unique_extras(item);
}

void enhance_armor(unit *item) {
  item_custom_data *icd;
  const item_definition_data *row;
  if (!builder_parts(item, &icd, &row)) return;
  float factor = 0.1f;
  uint32_t *word = set_word(item);
  if (word) {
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
  if (!builder_parts(item, &icd, &row)) return item ? item->unit_class : item_type_gold;
  icd->cost = icd->cost * item->level / 50;
  int32_t q = item_roll_quality();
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
    icd->unidentified_string_id = unidentified[q];
  }
  item->unit_class = new_class;
  icd->crystal_shards = (100 + 50 * q) * item->level / 100;
  return new_class;
}

void create_ring(unit *item) {
  item_custom_data *icd;
  const item_definition_data *row;
  if (!builder_parts(item, &icd, &row)) return;
  if (!KVT_ASSERT_TEXT(row->slot == equipment_slot_ring,
                       "item_definitions[ item_class ].equipment_slot == equipment_slot_ring"))
    return;
  unit_stats &s = item->stats;
  auto resist = [&](int32_t x) {
    for (int32_t j = 1; j <= 5; j++) s.resistances[j] = x;
  };
  auto set_ring = [&](uint32_t *word) {
    icd->item_quality = item_quality_set;
    *word = 1;
  };
  switch (item->unit_class) {
    case 205:
      s.hit_points_crit_steal = 5, s.critical_hit = 10;
      break;
    case 207:
      s.armor_percent = 25;
      break;
    case 209:
      s.attribute_flags |= 0x20;
      break;
    case 211:
      s.attribute_flags |= 0x200;
      break;
    case 213:
      s.attribute_flags |= 0x100;
      break;
    case 215:
      s.attribute_flags |= 0x80000000;
      break;
    case 217:
      s.expansion_stats[5] = 25;
      break;
    case 219:
      s.attribute_flags |= 0x80;
      break;
    case 221:
      resist(20);
      break;
    case 223:
      s.attribute_flags |= 0x20000;
      break;
    case 225:
      s.attribute_flags |= 0x40000;
      break;
    case 227:
      s.attribute_flags |= 0x80000;
      break;
    case 323:
      s.attribute_flags |= 0x80000, set_ring(&s.aspire_set);
      break;
    case 328:
      s.attribute_flags |= 0xC0000, set_ring(&s.cosmic_set);
      break;
    case 539:
      s.trigger_flags |= 0x8, resist(10), icd->item_quality = item_quality_ultra;
      break;
    case 542:
      s.trigger_flags |= 0x8, resist(20), icd->item_quality = item_quality_ultra;
      break;
    case 874:
      s.trigger_flags |= 0x8, resist(30), icd->item_quality = item_quality_ultra;
      break;
    case 739:
      s.attribute_flags |= 0xC0100, set_ring(&s.future_sets[0]);
      break;
    case 744:
      s.attribute_flags |= 0x440000, s.execute = 5, set_ring(&s.future_sets[1]);
      break;
    case 749:
      s.attribute_flags |= 0x40000, s.armor_penetration = 10, set_ring(&s.future_sets[2]);
      break;
    case 754:
      s.attribute_flags |= 0x40000, s.dexterity_scaled = 20, set_ring(&s.future_sets[3]);
      break;
    case 759:
      s.attribute_flags |= 0x40000, s.hit_points_scaled = 2000, set_ring(&s.future_sets[4]);
      break;
    case 805:
      s.attribute2_flags |= 0x10000;
      break;
    case 807:
      s.attribute2_flags |= 0x20000;
      break;
    case 809:
      s.luck_rating = 25;
      break;
    case 811:
      s.attribute2_flags |= 0x40000;
      break;
    default:
      break;
  }
}

void create_enchant_book(unit *item) {
  item_custom_data *icd;
  const item_definition_data *row;
  if (!builder_parts(item, &icd, &row)) return;
  const int32_t q = item_roll_quality();
  const int32_t t = q < 3 ? q : 3;
  picker_size = 0;
  for (int32_t k = 0; k < 8; k++) picker_add(k);
  const int32_t k = ITEM_PICK();
  constexpr int32_t group_base[8] = {0, 8, 12, 16, 24, 28, 32, 36};
  int32_t base = group_base[k < 0 ? 0 : k];
  if (k == 3 && !player_uses_int()) base = 20;
  icd->enchant_id[0] = base + t;
}
