// Item quality and affixes: rarity rolls, the drop level, the one stat-roll formula, prefixes,
// suffixes, the rare and ultra upgrades, unique crystals and the affix step of every weapon.
// Draws happen in the order written; every quotient truncates toward zero.
#include "items/g_items_affix.h"

#include "core/ec_assert.h"
#include "game/g_loading.h"
#include "items/g_items.h"
#include "items/items_local.h"
#include "player/g_player.h"
#include "units/g_game_globals.h"
#include "world/g_rlg.h"

namespace {

// The item's record after the checks every affix operation makes; null (asserted) on failure.
item_custom_data *affix_record(unit *item) {
  item_custom_data *icd = item_get_custom_data(item);
  // The class row is checked here as well as the record, so callers that get a non-null result use
  // item_class_row(item->unit_class) without testing it again.
  if (!icd || !item_class_row(item->unit_class)) return nullptr;
  return icd;
}

// Passes the item's level as the percent of item_roll_stat, so the same bounds give larger amounts
// on higher items. Each call with a non-zero high uses one draw.
int32_t roll(const unit *item, int32_t low, int32_t high) { return item_roll_stat(low, high, item->level); }

// Overwrites the id, while the affixes mostly add to their stats. An item that gets several
// prefixes therefore keeps all those bonuses but shows only the name of the last one. Returning
// this void call lets a switch case end in one statement.
void set_name_part(int32_t *field, int32_t string_id) { *field = string_id; }

int32_t *name_field(item_custom_data *icd, bool as_prefix) {
  return as_prefix ? &icd->prefix_string_id : &icd->suffix_string_id;
}

// One prefix or one suffix, chosen by a draw.
void prefix_or_suffix(unit *item) {
  // Uses the choose functions, not item_add_prefix and item_add_suffix, so quality and cost stay
  // as the calling upgrade set them, however many affixes it rolls.
  if (ITEM_DRAW_MOD(100) < 50)
    item_choose_prefix(item);
  else
    item_choose_suffix(item);
}

}  // namespace

// One draw is compared with rising thresholds, so the tests must run from rarest to commonest.
// With m = 0 the results 4, 3, 2, 1 and 0 have chances of 0.25, 0.75, 6, 13 and 80 percent. With m
// = 1000 the limits become 500, 2000, 14000 and 40000, which leaves 60 percent for 0.
int32_t item_roll_quality() {
  const int32_t m = item_magic_find();
  const int32_t r = ITEM_DRAW_MOD(100000);
  if (r < 250 + m / 4) return 4;
  if (r < 1000 + m) return 3;
  if (r < 7 * (1000 + m)) return 2;
  if (r < 20 * (1000 + m)) return 1;
  return 0;
}

// Returns a grade in the range add_weapon_affixes takes, -1 to 3. With no magic find a good wand
// gets 3, 2, 1 or 0 at 2, 12, 26 and 60 percent. Otherwise the chances are 1, 6, 13 and 30
// percent, and the remaining 50 percent give -1, which a good wand never gets.
int32_t item_roll_wand_grade(bool good) {
  const int32_t r = ITEM_DRAW_MOD(100000);
  const int32_t a = 1000 + item_magic_find();
  if (r < (good ? 2 * a : a)) return 3;
  if (r < (good ? 14 * a : 7 * a)) return 2;
  if (r < (good ? 40 * a : 20 * a)) return 1;
  return (!good && r >= 50 * a) ? -1 : 0;
}

int32_t item_get_drop_ilevel(uint32_t world_id, int32_t depth) {
  if (!KVT_ASSERT(world_id < (uint32_t)num_worlds)) return 1;
  const int32_t range = world_level_range[world_id];
  const int32_t end = world_get_end_zones((int)world_id, game_globals.difficulty);
  // A range below 10 would make the modulus zero, so the spread is 0 and no draw is used.
  const int32_t spread = range >= 10 ? ITEM_DRAW_MOD(range / 10) : 0;
  // Depth moves the level linearly through the world's range, and the spread is shifted down by a
  // twentieth of the range. With range 40, end 10 and depth 5 this is 20 + (0..3) - 2, so 18 to
  // 21. An end of 0 drops the depth term instead of dividing by it.
  int32_t v = (end > 0 ? range * depth / end : 0) + spread - range / 20;
  if (v > range) v = range;
  // Comes after the upper clamp so that a world with a range of 0 still yields 1.
  if (v < 1) v = 1;
  const int32_t level = world_level_start[world_id] + v;
  return level < max_ilevel ? level : max_ilevel;
}

int32_t item_roll_stat(int32_t low, int32_t high, int32_t percent) {
  // The draw covers 0 to 4 * high - 1, and the 2 * high subtracted below centres it around zero. A
  // high of 0 skips the draw, since the modulus would be zero.
  const int32_t r = high != 0 ? ITEM_DRAW() % (4 * high) : 0;
  // The bounds are not limits: the middle of the roll reaches high at about percent 50 and goes on
  // rising. For 1, 20 at percent 50 it is 1 + (190 + (0..79) - 40) / 10, so 16 to 23; at percent
  // 100 it is 35 to 42. Low percents can go negative, hence the floor of 1 below, which also
  // applies when low is 0.
  const int32_t v = low + ((high - low) * percent / 5 + r - 2 * high) / 10;
  return v > 1 ? v : 1;
}

void item_add_stat_affix(unit *item, bool as_prefix) {
  item_custom_data *icd = affix_record(item);
  if (!icd) return;
  const bool uses_int = player_uses_int();
  // The kind and then the amount are drawn before the switch, so every case uses the same two
  // draws in the same order.
  const int32_t k = ITEM_DRAW_MOD(4);
  const int32_t amount = roll(item, 1, 20);
  unit_stats &s = item->stats;
  switch (k) {
    case 0:
      s.attack_power += amount;
      return set_name_part(name_field(icd, as_prefix), as_prefix ? 903 : 931);
    case 1:
      s.vitality += amount;
      return set_name_part(name_field(icd, as_prefix), as_prefix ? 904 : 932);
    case 2:
      // The third kind follows the player: intelligence for one who uses it, dexterity otherwise,
      // each with its own name id.
      if (uses_int) {
        s.intelligence += amount;
        return set_name_part(name_field(icd, as_prefix), as_prefix ? 905 : 933);
      }
      s.dexterity += amount;
      return set_name_part(name_field(icd, as_prefix), as_prefix ? 1489 : 1491);
    default:
      s.vigor += amount;
      return set_name_part(name_field(icd, as_prefix), as_prefix ? 1490 : 1492);
  }
}

void item_add_enhanced_damage_affix(unit *item, bool as_prefix) {
  item_custom_data *icd = affix_record(item);
  if (!icd) return;
  const bool melee = (item_class_row(item->unit_class)->weapon_type & weapon_type_all_melee_mask) != 0;
  // The fifth kind, recharge speed, is open only to a class without a melee bit and a player who
  // uses intelligence. Classes with no weapon type count as non-melee here.
  const int32_t n = melee ? 4 : (player_uses_int() ? 5 : 4);
  unit_stats &s = item->stats;
  int32_t *field = name_field(icd, as_prefix);
  switch (ITEM_DRAW_MOD(n)) {
    case 0:
      s.critical_hit += roll(item, 1, 10);
      return set_name_part(field, as_prefix ? 911 : 936);
    case 1:
      s.min_plus += roll(item, 0, 50);
      return set_name_part(field, as_prefix ? 912 : 937);
    case 2:
      s.max_plus += roll(item, 0, 50);
      return set_name_part(field, as_prefix ? 913 : 938);
    case 3:
      if (ITEM_DRAW_MOD(100) < 50) {
        s.demon_percent += roll(item, 10, 25);
        return set_name_part(field, as_prefix ? 914 : 939);
      }
      s.undead_percent += roll(item, 10, 25);
      return set_name_part(field, as_prefix ? 915 : 940);
    default:
      // Only 60 percent of the roll is kept, truncated: a roll of 24 gives 14.
      s.recharge_speed += roll(item, 10, 25) * 60 / 100;
      return set_name_part(field, as_prefix ? 2219 : 2220);
  }
}

void item_add_magic_find(unit *item, bool as_prefix) {
  item_custom_data *icd = affix_record(item);
  if (!icd) return;
  item->stats.luck_rating += roll(item, 10, 25);
  set_name_part(name_field(icd, as_prefix), as_prefix ? 920 : 941);
}

void item_add_stat_to_damage_suffix(unit *item) {
  item_custom_data *icd = affix_record(item);
  if (!icd) return;
  const bool uses_int = player_uses_int();
  const int32_t k = ITEM_DRAW_MOD(3);
  // The level widens the span but leaves the minimum at 20: level 40 gives 20 + (0..40), so 20 to
  // 60. The value is stored, not added, so a second suffix of the same kind replaces the first.
  const int32_t amount = 20 + ITEM_DRAW_MOD(item->level / 4 + 31);
  uint32_t *sets = item->stats.future_sets;
  if (k == 0) {
    sets[11] = (uint32_t)amount;
    icd->suffix_string_id = 4090;
  } else if (k == 1) {
    // Slot 12 or 13 is picked by whether the player uses intelligence; crystal_become_unique fills
    // the same pair by the same test.
    sets[uses_int ? 12 : 13] = (uint32_t)amount;
    icd->suffix_string_id = uses_int ? 4091 : 4092;
  } else {
    sets[14] = (uint32_t)amount;
    icd->suffix_string_id = 4093;
  }
}

void item_choose_prefix(unit *item) {
  item_custom_data *icd = affix_record(item);
  if (!icd) return;
  // The eighth kind, the expansion_stats bonuses in the default case, can be drawn only in game
  // styles 0 and 2. Elsewhere the modulus of 7 keeps it out of reach.
  const int32_t n = (game_style == 0 || game_style == 2) ? 8 : 7;
  unit_stats &s = item->stats;
  int32_t *field = &icd->prefix_string_id;
  switch (ITEM_DRAW_MOD(n)) {
    case 0:
      return item_add_enhanced_damage_affix(item, true);
    case 1:
      switch (ITEM_DRAW_MOD(3)) {
        case 0:
          s.armor += roll(item, 5, 100);
          return set_name_part(field, 908);
        case 1:
          // This scaled bonus, 120 to 160, ignores the item's level, unlike the flat armor and
          // armor percent beside it.
          s.armor_scaled += 120 + ITEM_DRAW_MOD(41);
          return set_name_part(field, 909);
        default:
          s.armor_percent += roll(item, 10, 30);
          return set_name_part(field, 910);
      }
    case 2: {
      const int32_t j = ITEM_DRAW_MOD(4);
      // One index picks both the resistance, slots 2 to 5, and its name, ids 916 to 919, so the
      // two orders must stay matched.
      s.resistances[2 + j] += roll(item, 10, 50);
      return set_name_part(field, 916 + j);
    }
    case 3:
      return item_add_magic_find(item, true);
    case 4:
      if (ITEM_DRAW_MOD(2) == 0) {
        s.hit_points += roll(item, 10, 1000);
        return set_name_part(field, 924);
      }
      s.hit_points_scaled += 1200 + ITEM_DRAW_MOD(401);
      return set_name_part(field, 925);
    case 5:
      return item_add_stat_affix(item, true);
    case 6: {
      const int32_t j = ITEM_DRAW_MOD(5);
      // Draws 0 to 3 map to damage slots 2 to 5 and names 1330 to 1333. The fifth draw goes to
      // slot 1, whose name id lies outside that run.
      if (j < 4) {
        s.ele_damage[2 + j] += roll(item, 5, 40);
        return set_name_part(field, 1330 + j);
      }
      s.ele_damage[1] += roll(item, 5, 40);
      return set_name_part(field, 1542);
    }
    default:
      if (ITEM_DRAW_MOD(2) == 0) {
        s.expansion_stats[5] += roll(item, 5, 50);
        return set_name_part(field, 4162);
      }
      s.expansion_stats[6] += roll(item, 5, 50);
      return set_name_part(field, 4163);
  }
}

void item_choose_suffix(unit *item) {
  item_custom_data *icd = affix_record(item);
  if (!icd) return;
  unit_stats &s = item->stats;
  int32_t *field = &icd->suffix_string_id;
  switch (ITEM_DRAW_MOD(7)) {
    case 0:
      if (ITEM_DRAW_MOD(2) == 0) {
        s.armor_penetration += roll(item, 10, 25);
        return set_name_part(field, 942);
      }
      // Adds 1 to 10 whatever the item's level.
      s.rate_modifier += 1 + ITEM_DRAW_MOD(10);
      return set_name_part(field, 943);
    case 1:
      return item_add_enhanced_damage_affix(item, false);
    case 2:
      s.speed += roll(item, 1, 20);
      return set_name_part(field, 935);
    case 3:
      switch (ITEM_DRAW_MOD(3)) {
        case 0:
          return item_add_magic_find(item, false);
        case 1:
          s.gold_find += roll(item, 5, 25);
          return set_name_part(field, 944);
        default:
          s.exp_percent += roll(item, 5, 10);
          return set_name_part(field, 1329);
      }
    case 4:
      if (ITEM_DRAW_MOD(2) == 0) {
        s.hit_points_crit_steal += roll(item, 2, 10);
        return set_name_part(field, 945);
      }
      s.hit_point_regen += roll(item, 1, 20);
      return set_name_part(field, 947);
    case 5:
      return item_add_stat_affix(item, false);
    default:
      return item_add_stat_to_damage_suffix(item);
  }
}

void item_add_prefix(unit *item) {
  item_custom_data *icd = affix_record(item);
  if (!icd) return;
  icd->item_quality = item_quality_magic;
  // item_add_suffix relies on this doubling: a base cost of 10 becomes 20 here and 30 there, three
  // times the base for an item with both affixes.
  icd->cost *= 2;
  item_choose_prefix(item);
}

void item_add_suffix(unit *item) {
  item_custom_data *icd = affix_record(item);
  if (!icd) return;
  icd->item_quality = item_quality_enhanced;
  // Divides first, so an odd cost loses its half: 5 becomes 6. After item_add_prefix the cost is
  // even and nothing is lost.
  icd->cost = icd->cost / 2 * 3;
  item_choose_suffix(item);
}

void item_add_random_rare_string(unit *item) {
  item_custom_data *icd = affix_record(item);
  if (!icd) return;
  // clang-format off
  constexpr int32_t wand[6]  = {966, 967, 968, 969, 970, 4084};
  constexpr int32_t sns[6]   = {1499, 1500, 1501, 1502, 1503, 4085};
  constexpr int32_t dual[6]  = {1536, 1537, 1538, 1539, 1540, 4086};
  constexpr int32_t mace[6]  = {1608, 1609, 1610, 1611, 1612, 4087};
  constexpr int32_t sw2h[6]  = {1884, 1885, 1886, 1887, 1888, 4088};
  constexpr int32_t mc2h[6]  = {1889, 1890, 1891, 1892, 1893, 4089};
  constexpr int32_t other[6] = {961, 962, 963, 964, 965, 4083};
  // clang-format on
  const int32_t k = ITEM_DRAW_MOD(6);
  // Matches the whole weapon_type value, not single bits, so a class with no weapon type or with
  // several bits set falls to the general names.
  switch (item_class_row(item->unit_class)->weapon_type) {
    case weapon_type_wand:
    case weapon_type_staff:
      icd->rare_string_id = wand[k];
      break;
    case weapon_type_sword_and_shield:
      icd->rare_string_id = sns[k];
      break;
    case weapon_type_dual_swords:
      icd->rare_string_id = dual[k];
      break;
    case weapon_type_mace_and_shield:
      icd->rare_string_id = mace[k];
      break;
    case weapon_type_sword2h:
      icd->rare_string_id = sw2h[k];
      break;
    case weapon_type_mace2h:
      icd->rare_string_id = mc2h[k];
      break;
    default:
      icd->rare_string_id = other[k];
      break;
  }
}

void item_become_rare(unit *item) {
  item_custom_data *icd = affix_record(item);
  if (!icd) return;
  icd->item_quality = item_quality_rare;
  icd->cost *= 4;
  const int32_t n = ITEM_DRAW_MOD(100) < 50 ? 3 : 4;
  for (int32_t i = 0; i < n; i++) prefix_or_suffix(item);
  // Must follow the loop, because each rolled prefix writes its own name to this field. The ten
  // rare names are 951 to 960.
  icd->prefix_string_id = 951 + ITEM_DRAW_MOD(10);
  item_add_random_rare_string(item);
}

void item_become_ultra(unit *item) {
  item_custom_data *icd = affix_record(item);
  if (!icd) return;
  icd->item_quality = item_quality_ultra;
  icd->cost *= 5;
  for (int32_t i = 0; i < 4; i++) prefix_or_suffix(item);
  const int32_t j = ITEM_DRAW_MOD(5);
  // One draw sets both the name, an odd id from 971 to 979, and the trigger bit, 0 to 4. A j of 3
  // gives id 977 and flag 0x8.
  icd->prefix_string_id = 971 + 2 * j;
  item->stats.trigger_flags |= 1u << j;
  const int32_t k = ITEM_DRAW_MOD(6);
  // These are the same six ids as the general list of item_add_random_rare_string, used here
  // without looking at the weapon type.
  icd->rare_string_id = k == 5 ? 4083 : 961 + k;
}

namespace {

void scale_damage(unit *item, int32_t mul_min, int32_t mul_max, int32_t div, bool at_least_one) {
  unit_stats &s = item->stats;
  // Multiplies before dividing to keep precision: 5 * 2 / 3 is 3. With a divisor above 1 small
  // damage can reach 0, as 1 * 2 / 3 does, so such callers ask for the floor of 1.
  s.min_damage = s.min_damage * mul_min / div;
  s.max_damage = s.max_damage * mul_max / div;
  if (at_least_one) {
    if (s.min_damage < 1) s.min_damage = 1;
    if (s.max_damage < 1) s.max_damage = 1;
  }
}

void wand_ultra_prefix(unit *item, item_custom_data *icd) {
  unit_stats &s = item->stats;
  // A reference, so the recharge scaling below changes the record itself. It needs
  // calculate_wand_recharge to have run before, as that function assigns the field and would
  // discard the scaling.
  int32_t &ticks = icd->wand_recharge_ticks;
  switch (ITEM_DRAW_MOD(8)) {
    case 0:
      icd->prefix_string_id = 981, icd->affix_description_id = 982;
      scale_damage(item, 2, 2, 1, false), s.attack_rate *= 2, ticks = ticks * 125 / 100;
      break;
    case 1:
      icd->prefix_string_id = 983, icd->affix_description_id = 984;
      // The recharge time may drop below the 30 ticks that calculate_wand_recharge guarantees: 30
      // becomes 20.
      scale_damage(item, 2, 2, 3, true), s.attack_rate = s.attack_rate * 2 / 3, ticks = ticks * 2 / 3;
      break;
    case 2:
      icd->prefix_string_id = 985, icd->affix_description_id = 986;
      scale_damage(item, 3, 4, 1, false), s.attack_rate *= 3, ticks = ticks * 3 / 2;
      break;
    case 3:
      icd->prefix_string_id = 987, icd->affix_description_id = 988;
      s.intelligence += roll(item, 1, 20), s.attack_rate = s.attack_rate * 2 / 3;
      break;
    case 4:
      // Sets no affix_description_id, so the field keeps its earlier value; the other two cases
      // that only set a trigger flag do the same.
      icd->prefix_string_id = 989, s.trigger_flags |= 0x80;
      break;
    case 5:
      icd->prefix_string_id = 991, icd->affix_description_id = 992, s.execute = 5;
      break;
    case 6:
      icd->prefix_string_id = 993, s.trigger_flags |= 0x400;
      break;
    default:
      icd->prefix_string_id = 995, s.trigger_flags |= 0x800;
      break;
  }
}

void sword_ultra_prefix(unit *item, item_custom_data *icd) {
  unit_stats &s = item->stats;
  switch (ITEM_DRAW_MOD(6)) {
    case 0:
      // Shares its name id with the wand version but has its own description id, because the melee
      // version leaves the recharge time alone.
      icd->prefix_string_id = 981, icd->affix_description_id = 2778;
      scale_damage(item, 2, 2, 1, false), s.attack_rate *= 2;
      break;
    case 1:
      icd->prefix_string_id = 983, icd->affix_description_id = 2779;
      scale_damage(item, 2, 2, 3, true), s.attack_rate = s.attack_rate * 2 / 3;
      break;
    case 2:
      icd->prefix_string_id = 985, icd->affix_description_id = 2780;
      scale_damage(item, 3, 4, 1, false), s.attack_rate *= 3;
      break;
    case 3:
      icd->prefix_string_id = 989, s.trigger_flags |= 0x80;
      break;
    case 4:
      icd->prefix_string_id = 991, icd->affix_description_id = 992, s.execute = 5;
      break;
    default:
      icd->prefix_string_id = 993, s.trigger_flags |= 0x400;
      break;
  }
}

}  // namespace

void wand_become_ultra(unit *item) {
  item_custom_data *icd = affix_record(item);
  if (!icd) return;
  const int32_t weapon_type = item_class_row(item->unit_class)->weapon_type;
  // Class rows without a weapon type stop here, before quality, cost or stats change.
  if (!KVT_ASSERT(weapon_type != 0)) return;
  icd->item_quality = item_quality_ultra;
  icd->cost *= 5;
  for (int32_t i = 0; i < 4; i++) prefix_or_suffix(item);
  // The prefix helpers come after the affix loop because both write prefix_string_id and the ultra
  // name has to be the last one written.
  if (weapon_type & weapon_type_wand_or_staff_mask)
    wand_ultra_prefix(item, icd);
  else
    sword_ultra_prefix(item, icd);
  item_add_random_rare_string(item);
}

void crystal_become_unique(unit *item) {
  item_custom_data *icd = affix_record(item);
  if (!icd) return;
  constexpr int32_t names[10] = {1320, 1321, 1322, 1323, 1324, 4167, 4168, 4169, 4170, 4171};
  icd->item_quality = item_quality_unique;
  icd->cost *= 6;
  const int32_t k = ITEM_DRAW_MOD(10);
  // Stored one above the draw, so the types run from 1 to 10 and a unique crystal never holds 0.
  icd->unique_crystal_type = k + 1;
  icd->unique_string_id = names[k];
  unit_stats &s = item->stats;
  switch (k) {
    case 0:
      // Plain assignments in this switch replace what the crystal had, while += adds to it. Keep
      // the difference when changing a case. The comma operator also fixes the order of the rolls
      // within a statement.
      s.critical_hit = 25, s.crit_damage_percent = 50, s.hit_points_crit_steal = 20;
      s.hit_point_regen += roll(item, 3, 20);
      break;
    case 1:
      s.ele_damage[2] = 40 + ITEM_DRAW_MOD(21), s.trigger_flags |= 0x4000;
      s.min_plus += roll(item, 10, 50), s.max_plus += roll(item, 10, 50);
      break;
    case 2:
      s.attribute_flags |= 0x80080, s.hit_point_regen += roll(item, 3, 20), s.armor += roll(item, 100, 1000);
      s.armor_damage_percent = 8 + ITEM_DRAW_MOD(5);
      break;
    case 3:
      s.ele_damage[5] = 40 + ITEM_DRAW_MOD(21), s.resistances[5] = roll(item, 5, 50), s.trigger_flags |= 0x18000;
      break;
    case 4:
      // For each element its damage, then its resistance.
      for (int32_t j = 0; j < 4; j++) {
        s.ele_damage[2 + j] = roll(item, 10, 50);
        s.resistances[2 + j] = roll(item, 5, 50);
      }
      break;
    case 5:
      s.ele_damage[3] = 40 + ITEM_DRAW_MOD(21), s.trigger_flags |= 0x40000000;
      s.min_plus += roll(item, 10, 50), s.max_plus += roll(item, 10, 50);
      break;
    case 6: {
      s.ele_damage[1] = 40 + ITEM_DRAW_MOD(21);
      const bool uses_int = player_uses_int();
      // The same level formula as item_add_stat_to_damage_suffix: 20 to 50 at level 0, 20 to 60 at
      // level 40.
      s.future_sets[uses_int ? 12 : 13] = (uint32_t)(20 + ITEM_DRAW_MOD(item->level / 4 + 31));
      s.min_plus += roll(item, 25, 75), s.max_plus += roll(item, 25, 75);
      break;
    }
    case 7:
      s.trigger_flags |= 0x20000000, s.ele_damage[4] = 20 + ITEM_DRAW_MOD(11);
      s.min_plus += roll(item, 10, 50), s.max_plus += roll(item, 10, 50);
      break;
    case 8:
      s.min_plus += roll(item, 5, 25), s.max_plus += roll(item, 5, 25);
      s.luck_rating += roll(item, 25, 50), s.gold_find += roll(item, 25, 50);
      break;
    default:
      s.exp_percent = roll(item, 25, 50), s.expansion_stats[0] |= 0x100;
      break;
  }
}

void add_weapon_affixes(unit *item, int32_t grade) {
  item_custom_data *icd = affix_record(item);
  if (!icd) return;
  const item_definition_data *row = item_class_row(item->unit_class);
  switch (grade) {
    case -1:
      // Five in a hundred of these become inferior, with reduced attack power and damage. The
      // others keep their stats, but both kinds end with a cost of 1 and return before the
      // unidentified step.
      if (ITEM_DRAW_MOD(100) <= 4) {
        // A world id outside the table gives a range of 0; the check below then skips the division
        // and leaves the damage as it was.
        const int32_t range = item->world_id < (uint32_t)num_worlds ? world_level_range[item->world_id] : 0;
        icd->prefix_string_id = 902;
        icd->item_quality = item_quality_inferior;
        item->stats.attack_power = -roll(item, 1, 10);
        if (KVT_ASSERT(range > 0)) {
          item->stats.min_damage = row->min_damage / range;
          item->stats.max_damage = row->max_damage / range;
        }
      }
      icd->cost = 1;
      return;
    case 0:
      item_add_prefix(item), icd->item_quality = item_quality_magic;
      break;
    case 1:
      item_add_prefix(item), item_add_suffix(item), icd->item_quality = item_quality_enhanced;
      break;
    case 2:
      item_become_rare(item), icd->item_quality = item_quality_rare;
      break;
    case 3:
      wand_become_ultra(item), icd->item_quality = item_quality_ultra;
      break;
    default:
      KVT_ASSERT(grade >= -1 && grade <= 3);
      return;
  }
  // Items below level 10 never become unidentified; they keep the identified state they came with.
  if (item->level < 10) return;
  // The chance to be unidentified grows with the grade: 25, 50, 75 and 100 percent for grades 0 to
  // 3.
  if (kvt_rand() % 100 >= 25 * grade + 25) return;  // grade 3 draws too, and always passes
  int32_t base;
  switch (row->weapon_type) {
    case weapon_type_wand:
    case weapon_type_staff:
      base = 362;
      break;
    case weapon_type_sword_and_shield:
      base = 1473;
      break;
    case weapon_type_dual_swords:
      base = 1513;
      break;
    case weapon_type_mace_and_shield:
      base = 1595;
      break;
    case weapon_type_sword2h:
      base = 1894;
      break;
    case weapon_type_mace2h:
      base = 1899;
      break;
    default:
      // A class of no listed weapon type leaves before identified is cleared, though the draw
      // above has been used.
      return;
  }
  icd->identified = 0;
  // Each weapon type has four consecutive strings, one per grade: a wand of grade 2 gets 364.
  icd->unidentified_string_id = base + grade;
}

void calculate_wand_recharge(unit *item) {
  item_custom_data *icd = affix_record(item);
  if (!icd) return;
  // The time grows by 1.2 ticks per level, truncated, and the floor of 30 holds up to level 25.
  // Level 26 gives 31 and level 50 gives 60.
  const int32_t ticks = item->level * 120 / 100;
  icd->wand_recharge_ticks = ticks > 30 ? ticks : 30;
}
