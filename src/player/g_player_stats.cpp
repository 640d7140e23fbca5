// Player stats: which items a player may use, the summing of item stats, level scaling, the
// damage range and the full rebuild of a player's stats.
#include "player/g_player_stats.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

#include "core/ec_assert.h"
#include "generated/kvt_ids.h"
#include "items/g_items.h"
#include "items/g_items_create.h"
#include "items/g_items_socket.h"
#include "items/g_items_world.h"
#include "items/item_defs.h"
#include "player/g_player.h"
#include "player/g_player_skills.h"
#include "player/player_local.h"
#include "units/g_buffdebuff.h"
#include "units/g_character_class.h"
#include "units/g_game_globals.h"
#include "units/unit_defs.h"

// Tables indexed by tree node levels and buff ranks (saved data: every index is clamped).
static constexpr int32_t tree_shield_base[7] = {50, 100, 250, 500, 900, 1500, 3000};
// Shield points per point of vigor, by byte 2 of the frozen-shield tree.
static constexpr int32_t tree_shield_per_vigor[5] = {0, 1, 2, 4, 8};
static constexpr int32_t tree_shield_familiar_bonus[5] = {0, 10, 20, 30, 50};  // byte 9, 1..4
// Percent of dexterity turned into execute, by cowl rank; it stops growing at the fourth entry.
static constexpr int32_t execute_per_dexterity[9] = {10, 15, 20, 25, 25, 25, 25, 25, 25};
// Shield maximum by buff rank for the plain shield; the tree shield uses tree_shield_base instead.
static constexpr int32_t shield_by_rank[9] = {50, 100, 200, 400, 800, 1500, 3000, 5000, 8000};

// A saved node level or rank used as a table index: reported and clamped when out of range.
static int32_t clamp_index(int32_t value, int32_t size) {
  // Keeps a damaged save from reading past a table: for a size of 7, -3 becomes 0 and 9 becomes 6.
  if (!KVT_ASSERT_TEXT(value >= 0 && value < size, "table index in range")) return value < 0 ? 0 : size - 1;
  return value;
}

// ---- Use rules ------------------------------------------------------------------------------------

struct recipe_lock {
  // Both ends are included; a lock on a single class repeats the number.
  int16_t first_class, last_class;
  int16_t recipe;
};
// clang-format off
static constexpr recipe_lock recipe_locks[] = {
  {43, 43, 2},     {44, 44, 3},     {47, 47, 7},     {77, 77, 204},   {78, 79, 201},
  {356, 356, 141}, {407, 411, 162}, {412, 415, 167}, {497, 497, 167}, {511, 511, 167},
  {696, 697, 167}, {514, 514, 239}, {625, 626, 239}, {515, 515, 204}, {519, 519, 204},
  {516, 516, 201}, {619, 619, 233}, {620, 623, 234}, {628, 628, 241}, {634, 634, 241},
  {629, 629, 242}, {665, 665, 259}, {666, 666, 260}, {667, 668, 261}, {671, 671, 264},
};
// clang-format on

static bool recipe_known(const pcd_data *pcd, int32_t recipe) {
  // A recipe counts as known from state 64 up; lower states do not. The range test comes first
  // because it protects the array access.
  return recipe >= 0 && recipe < max_recipe_states && pcd->recipe_states[recipe] >= 64;
}

// Returns the recipe of the first range holding the class, or -1 when no lock applies. Class 410
// lies within 407 to 411 and needs recipe 162.
static int32_t recipe_needed_by(int32_t item_class) {
  for (const recipe_lock &r : recipe_locks)
    if (item_class >= r.first_class && item_class <= r.last_class) return r.recipe;
  return -1;
}

// Tests level, then recipe, then weapon type, and stops at the first refusal, so reason holds the
// message of that one. reason may be null, and it is left unwritten on success and when the player
// has no record or the item is invalid.
bool can_use_item(unit *player, unit *item, int32_t *reason) {
  pcd_data *pcd = pcd_of(player);
  if (!pcd) return false;
  if (!KVT_ASSERT(item)) return false;
  if (!KVT_ASSERT(item->unit_type == unit_type_item)) return false;
  int32_t required = item_get_level_req(item);
  // Rogues may use items ten levels early: a requirement of 35 is met at level 25.
  if (player->unit_class == character_class_rogue) required -= 10;
  if (player->level < required) {
    if (reason) *reason = 3369;
    return false;
  }
  // Game styles 1, 3 and 4 ignore the recipe table.
  bool recipes_apply = game_style == 0 || game_style == 2 || game_style > 4;
  int32_t recipe = recipe_needed_by(item->unit_class);
  if (recipes_apply && recipe >= 0 && !recipe_known(pcd, recipe)) {
    if (reason) *reason = 3370;
    return false;
  }
  // This class accepts either of two recipes, which a table row with one recipe cannot express,
  // and it is locked in styles 0 and 2 only.
  if (item->unit_class == 46 && (game_style == 0 || game_style == 2) && !recipe_known(pcd, 6) &&
      !recipe_known(pcd, 222)) {
    if (reason) *reason = 3370;
    return false;
  }
  int32_t weapon_type = item_get_weapon_type(item);
  // Type 0 is no weapon, so the class restriction below does not concern it.
  if (weapon_type == 0) return true;
  // Weapon types are bits; one bit shared with the player's allowed set is enough.
  if (player_get_weapon_flags(player->id) & weapon_type) return true;
  if (reason) *reason = 3451;
  return false;
}

bool player_can_use_item_id(unit *player, uint32_t item_id, int32_t *reason) {
  if (!KVT_ASSERT(item_id != invalid_id)) return false;
  unit *item = unit_from_id(item_id);
  if (!KVT_ASSERT(item)) return false;
  return can_use_item(player, item, reason);
}

// Returns the id of the selected hotbar item if the player may use it, else invalid_id.
// player_calculate_stats relies on this to leave out a weapon the player cannot use.
uint32_t player_check_sel_id(unit *player, int32_t *reason) {
  // Cleared first, so an empty slot can be told from a refusal: it returns invalid_id with reason
  // still -1.
  if (reason) *reason = -1;
  pcd_data *pcd = pcd_of(player);
  if (!pcd || pcd->hotbar_selection >= (uint32_t)num_hotbar_slots) return invalid_id;
  uint32_t id = pcd->inventory[pcd->hotbar_selection];
  if (id == invalid_id || !player_can_use_item_id(player, id, reason)) return invalid_id;
  return id;
}

// Gives the recipe an object class needs, or -1 for none. The flag is written on every call and is
// true only for classes 127 and 128, whose lock follows a different rule on game styles.
static int32_t interact_recipe(int32_t c, bool *free_styles_only_two) {
  *free_styles_only_two = false;
  if (c == 108) return 238;
  if ((c >= 113 && c <= 115) || c == 129 || c == 130) return 162;
  if ((c >= 118 && c <= 121) || c == 132 || c == 134 || c == 159 || c == 160) return 167;
  if (c == 152) return 244;
  if (c == 127 || c == 128) {
    *free_styles_only_two = true;
    return c == 127 ? 175 : 174;
  }
  if (c == 161) return 267;
  return -1;
}

// Answers whether the player may use an object and, on refusal, shows a message and plays a sound.
// Classes without a recipe are open to everyone.
bool player_can_interact_object(int32_t object_class, uint32_t message_id) {
  if (!KVT_ASSERT(object_class >= 0)) return false;
  if (!KVT_ASSERT(object_class <= 182)) return false;
  pcd_data *pcd = player_current_pcd(nullptr);
  if (!pcd) return false;
  bool free_style = game_style == 3 || game_style == 4;
  // Handled apart because either of two recipes opens it, and because it has a fixed message that
  // ignores message_id.
  if (object_class == 72) {
    if (free_style || recipe_known(pcd, 6) || recipe_known(pcd, 222)) return true;
    player_imports.message_id(3373, colour_red, 0);
    player_imports.play_sound(sound_ui_refuse, 1.0f);
    return false;
  }
  bool only_zero_two = false;
  int32_t recipe = interact_recipe(object_class, &only_zero_two);
  if (recipe < 0) return true;
  // Classes 127 and 128 are locked in styles 0 and 2 only. The others are locked in all styles but
  // 3 and 4, and class 161 stays locked even there.
  if (only_zero_two ? !(game_style == 0 || game_style == 2) : (free_style && object_class != 161)) return true;
  if (recipe_known(pcd, recipe)) return true;
  // Passing invalid_id asks for a silent answer, without message or sound.
  if (message_id == invalid_id) return false;
  player_imports.message_id((int32_t)message_id, colour_red, 0);
  player_imports.play_sound(sound_ui_refuse, 1.0f);
  return false;
}

// ---- Item stats -----------------------------------------------------------------------------------

static void add_array(int32_t *to, const int32_t *from, int n) {
  for (int i = 0; i < n; i++) to[i] += from[i];
}

// Numbers are added and flags are merged with OR, so two items with the same flag count as one. A
// new summed field in unit_stats must be added here, or items will not pass it on.
static void add_identified_stats(unit_stats &p, pcd_data *pcd, const unit_stats &s) {
  p.attack_power += s.attack_power, p.attack_power_scaled += s.attack_power_scaled;
  p.vitality += s.vitality, p.vitality_scaled += s.vitality_scaled;
  p.intelligence += s.intelligence, p.intelligence_scaled += s.intelligence_scaled;
  p.dexterity += s.dexterity, p.dexterity_scaled += s.dexterity_scaled;
  p.vigor += s.vigor, p.vigor_scaled += s.vigor_scaled;
  p.speed += s.speed;
  add_array(p.resistances, s.resistances, num_damage_kinds);
  add_array(p.ele_damage, s.ele_damage, num_damage_kinds);
  add_array(p.elemental_crit, s.elemental_crit, num_damage_kinds);
  p.critical_hit += s.critical_hit, p.crit_damage_percent += s.crit_damage_percent;
  p.hit_points_scaled += s.hit_points_scaled, p.hit_points_percent += s.hit_points_percent;
  p.hit_points_crit_steal += s.hit_points_crit_steal, p.hit_point_regen += s.hit_point_regen;
  p.mana_scaled += s.mana_scaled, p.mana_percent += s.mana_percent;
  p.armor += s.armor, p.armor_scaled += s.armor_scaled, p.armor_percent += s.armor_percent;
  p.armor_damage_percent += s.armor_damage_percent, p.armor_penetration += s.armor_penetration;
  p.block_percent += s.block_percent, p.dodge_percent += s.dodge_percent;
  // Index 0 is missing on purpose: it holds flags and is merged with OR further down.
  for (int i : {1, 2, 5, 6}) p.expansion_stats[i] += s.expansion_stats[i];
  p.min_plus += s.min_plus, p.max_plus += s.max_plus;
  p.undead_percent += s.undead_percent, p.demon_percent += s.demon_percent;
  p.execute += s.execute, p.gold_find += s.gold_find, p.luck_rating += s.luck_rating;
  p.exp_percent += s.exp_percent, p.rate_modifier += s.rate_modifier, p.recharge_speed += s.recharge_speed;
  p.aspire_set += s.aspire_set, p.cosmic_set += s.cosmic_set;
  p.regen_set += s.regen_set, p.holiday_set += s.holiday_set;
  // The low indexes are piece counts read by set_bonuses, and 11 to 14 are the attribute
  // percentages read by player_calculate_min_max_damage.
  for (int i : {0, 1, 2, 3, 4, 11, 12, 13, 14}) p.future_sets[i] += s.future_sets[i];
  // An item's hit points and mana raise the maximum in the record, because those two fields in the
  // player's own stats hold the current values.
  pcd->max_hit_points += s.hit_points;
  pcd->max_mana += s.mana;
  p.attribute_flags |= s.attribute_flags, p.attribute2_flags |= s.attribute2_flags;
  p.trigger_flags |= s.trigger_flags, p.trigger2_flags |= s.trigger2_flags;
  p.status_flags |= s.status_flags;
  p.expansion_stats[0] |= s.expansion_stats[0];
  p.bard_flags |= s.bard_flags, p.cleric_flags |= s.cleric_flags;
  p.enchanter_flags |= s.enchanter_flags, p.necro_flags |= s.necro_flags;
  p.paladin_flags |= s.paladin_flags, p.rogue_flags |= s.rogue_flags;
  p.warrior_flags |= s.warrior_flags, p.wizard_flags |= s.wizard_flags;
}

// Adds one item, without its crystals. With with_weapon the item's damage, damage type and attack
// rate replace the player's, while its weapon flags are merged in.
void player_add_item_stats(unit *player, uint32_t item_id, bool with_weapon) {
  pcd_data *pcd = pcd_of(player);
  unit *item = item_id == invalid_id ? nullptr : unit_from_id(item_id);
  if (!pcd) return;
  if (!KVT_ASSERT(item)) return;
  if (!KVT_ASSERT(item->unit_type == unit_type_item)) return;
  // An unidentified item gives none of its bonuses, but an unidentified weapon still supplies its
  // damage below.
  if (item_is_identified(item)) add_identified_stats(player->stats, pcd, item->stats);
  if (!with_weapon) return;
  player->stats.damage_type = item->stats.damage_type;
  player->stats.min_damage = item->stats.min_damage;
  player->stats.max_damage = item->stats.max_damage;
  player->stats.attack_rate = item->stats.attack_rate;
  player->stats.weapon_flags |= item->stats.weapon_flags;
}

static void add_item_with_crystals(unit *player, uint32_t item_id, bool with_weapon) {
  player_add_item_stats(player, item_id, with_weapon);
  const uint32_t *crystals = item_get_crystal_id_list(item_id);
  if (!crystals) return;
  // Crystals are added without the weapon part, so a crystal cannot overwrite the damage of the
  // weapon it sits in.
  for (int i = 0; i < 4; i++)
    if (crystals[i] != invalid_id) player_add_item_stats(player, crystals[i], false);
}

// Treats value as the amount reached at level 100 and takes the share for the level: 50 at level
// 30 gives 15.
int32_t stat_level_scale(int32_t value, int32_t level) {
  if (!KVT_ASSERT(level >= 1)) return 0;
  if (!KVT_ASSERT(level <= max_player_level)) return 0;
  if (value == 0) return 0;
  int32_t scaled = value * level / 100;
  // A small bonus does not vanish at low levels: 3 at level 10 rounds down to 0 and becomes 1.
  return scaled < 1 ? 1 : scaled;
}

// Applies the player's bonuses to a damage range in place: flat amounts first, then percentages. A
// range of 10 to 20 with plus 2 and 4 becomes 12 to 24, 50 percent elemental makes it 18 to 36,
// and a reduction of 10 percent leaves 17 to 33. The return is false when there was no damage to
// start from.
bool player_calculate_min_max_damage(unit *player, int32_t *min_damage, int32_t *max_damage, int32_t damage_type) {
  if (!KVT_ASSERT(player)) return false;
  if (!KVT_ASSERT(min_damage)) return false;
  if (!KVT_ASSERT(max_damage)) return false;
  // A bad type is reported and treated as type 0, so the arrays below stay within bounds and the
  // caller still gets a range.
  if (!KVT_ASSERT(damage_type >= 0 && damage_type < num_damage_kinds)) damage_type = 0;
  const unit_stats &s = player->stats;
  // Worked on in locals because the pointers may point into player->stats itself, as they do in
  // player_calculate_stats.
  int32_t lo = *min_damage, hi = *max_damage;
  if (s.attribute2_flags & attribute2_flag_luck_damage) lo += s.luck_rating, hi += s.luck_rating;
  lo += s.min_plus, hi += s.max_plus;
  bool result = true;
  // With no weapon and no bonus the range becomes 1 to 5.
  if (lo == 0 && hi == 0) {
    lo = 1, hi = 5;
    result = false;
  }
  const int32_t percents[4] = {(int32_t)s.future_sets[11], (int32_t)s.future_sets[12], (int32_t)s.future_sets[13],
                               (int32_t)s.future_sets[14]};
  const int32_t attributes[4] = {s.vitality, s.intelligence, s.dexterity, s.vigor};
  // Each share is rounded down by itself: 15 percent of 50 vitality is 7 and of 30 dexterity is 4,
  // so both ends rise by 11.
  int32_t bonus = 0;
  for (int i = 0; i < 4; i++)
    if (percents[i] > 0) bonus += percents[i] * attributes[i] / 100;
  lo += bonus, hi += bonus;
  if (s.attribute2_flags & attribute2_flag_resist_damage)
    lo += s.resistances[damage_type], hi += s.resistances[damage_type];
  int32_t e = s.ele_damage[damage_type];
  if (e != 0) lo += lo * e / 100, hi += hi * e / 100;
  int32_t r = s.damage_done_reduction_percent;
  if (r > 0) {
    // The reduction comes last, so it also cuts the bonuses; each end is then held at 1 or more.
    lo -= lo * r / 100, hi -= hi * r / 100;
    if (lo < 1) lo = 1;
    if (hi < 1) hi = 1;
  }
  // Unequal bonuses can push the minimum above the maximum; raising the maximum keeps the range
  // ordered for callers that roll within it.
  if (lo > hi) hi = lo;
  *min_damage = lo, *max_damage = hi;
  return result;
}

// ---- The rebuild ----------------------------------------------------------------------------------

// The tree bytes of a buff's ancient item; null (reported) without one.
static const uint8_t *tree_of(unit *player, int32_t buff) {
  const uint8_t *tree = unit_find_buffdebuff_ancient_tree(player, buff);
  KVT_ASSERT_TEXT(tree, "tree");
  return tree;
}

// Starts the rebuild from zero. Everything summed later is added on top, so without this clearing
// each rebuild would count the equipment again.
static void base_stats(unit *player, pcd_data *pcd) {
  bool past_end = false;
  const level_definition_data *row = player_level_row(player->level, &past_end);
  // The -1 or 0 of a missing level row is only a starting value; hit_points later lifts a total
  // below 11 to 10.
  pcd->max_hit_points = row ? row->hit_points : past_end ? 0 : -1;
  pcd->max_mana = 12;
  // Current hit points and mana are state, not sums, so they must survive the memset.
  int32_t hit_points = player->stats.hit_points, mana = player->stats.mana;
  memset(&player->stats, 0, sizeof player->stats);
  player->stats.hit_points = hit_points;
  player->stats.mana = mana;
  // The points kept in the record are the base of each attribute; items and buffs come on top.
  player->stats.attack_power = pcd->attack_power_points;
  player->stats.vitality = pcd->vitality_points;
  player->stats.intelligence = pcd->intelligence_points;
  player->stats.dexterity = pcd->dexterity_points;
  player->stats.vigor = pcd->vigor_points;
}

static void equipment_stats(unit *player, pcd_data *pcd) {
  // Slot 0 is left out: player_calculate_stats adds the selected hotbar item in its place.
  for (int slot = 1; slot < num_equipment_slots; slot++) {
    bool has_stats = equipment_slot_definitions && slot < num_equipment_slot_definitions &&
                     equipment_slot_definitions[slot].has_stats;
    if (has_stats && pcd->equipment[slot] != invalid_id) add_item_with_crystals(player, pcd->equipment[slot], false);
  }
}

// Adds attributes that depend on the held weapon type: type 8 favours dexterity and type 4
// vitality. It must run before armor and hit points, which are derived from these attributes.
static void warrior_tree_attributes(unit *player, int32_t wt) {
  unit_stats &s = player->stats;
  uint32_t f = s.warrior_flags;
  // The tree is fetched only when a flag asks for it, since tree_of reports a missing one. If it
  // is missing, the bonus is skipped and the rebuild goes on.
  const uint8_t *t81 = (f & (warrior_flag_dual_dexterity | warrior_flag_shield_vitality))
                           ? tree_of(player, buff_t_ancient_tower_shield)
                           : nullptr;
  const uint8_t *t80 = (f & (warrior_flag_bracer_vitality | warrior_flag_bracer_dexterity))
                           ? tree_of(player, buff_t_ancient_plate_bracers)
                           : nullptr;
  // A node level of 3 adds 6 dexterity here, and the same level adds 12 vitality on the next line.
  if ((f & warrior_flag_dual_dexterity) && wt == 8 && t81) s.dexterity += 2 * t81[6];
  if ((f & warrior_flag_shield_vitality) && wt == 4 && t81) s.vitality += 4 * t81[7];
  if ((f & warrior_flag_bracer_dexterity) && wt == 8 && t80) s.dexterity += 4 * t80[4];
  if ((f & warrior_flag_bracer_vitality) && wt == 4 && t80) s.vitality += 2 * t80[2];
}

static void armor_and_resistances(unit *player, pcd_data *pcd) {
  unit_stats &s = player->stats;
  s.armor += (pcd->race == 0 ? 5 : 7) * s.dexterity;
  // The percentage applies to the whole sum. Armor 100 with 20 dexterity at 5 each is 200; a
  // scaled 50 at level 40 adds 20, and 10 percent of 220 makes 242.
  int32_t a = s.armor + stat_level_scale(s.armor_scaled, player->level);
  s.armor = a + a * s.armor_percent / 100;
  if (s.armor < 0) s.armor = 0;
  for (int32_t &r : s.resistances) {
    r += (pcd->race == 0 ? 3 : 2) * s.vigor;
    if (s.attribute_flags & attribute_flag_vitality_resist) r += s.vitality;
  }
}

static void hit_points(unit *player, pcd_data *pcd, bool dead, int32_t old_max) {
  unit_stats &s = player->stats;
  // Hit points per point of vitality; the flag's 60 takes precedence over the race values.
  int32_t k = (s.attribute2_flags & attribute2_flag_vitality_hp) ? 60 : pcd->race == 0 ? 45 : 50;
  pcd->max_hit_points += k * s.vitality;
  pcd->max_hit_points += stat_level_scale(s.hit_points_scaled, player->level);
  if (pcd->max_hit_points < 11) pcd->max_hit_points = 10;
  int32_t pieces = s.future_sets[4];
  // Set pieces replace one another's bonus rather than adding up: 2 or 3 pieces give 10, 4 give
  // 30, and 5 or more give 60.
  s.hit_points_percent += pieces >= 5 ? 60 : pieces == 4 ? 30 : pieces >= 2 ? 10 : 0;
  // Multiplied as unsigned, which gives the product twice the room before it wraps.
  pcd->max_hit_points += (int32_t)((uint32_t)pcd->max_hit_points * (uint32_t)s.hit_points_percent / 100u);
  // A rebuild must not revive a dead player, so the scaling below is skipped.
  if (dead) {
    s.hit_points = 0;
    return;
  }
  // An old maximum of 0 (a record never computed) keeps the fraction undefined: full health.
  double fraction = old_max > 0 ? (double)pcd->max_hit_points / (double)old_max : 1.0;
  // Keeps the same share of health when the maximum changes: 150 of 200 becomes 225 of 300.
  int32_t hp = old_max > 0 ? (int32_t)floor(fraction * s.hit_points + 0.5) : pcd->max_hit_points;
  if (hp > pcd->max_hit_points) hp = pcd->max_hit_points;
  // A living player keeps at least 1 hit point, since a value below 1 is read as dead by the next
  // rebuild.
  s.hit_points = hp < 1 ? 1 : hp;
}

static void mana_and_shield(unit *player, pcd_data *pcd, int32_t kept_mana, int32_t kept_shield, uint32_t wand) {
  unit_stats &s = player->stats;
  // Intelligence is already 0 here for classes that do not use it, so they gain no mana from it.
  pcd->max_mana += s.intelligence + stat_level_scale(s.mana_scaled, player->level);
  if (pcd->max_mana < 11) pcd->max_mana = 10;
  pcd->max_mana += pcd->max_mana * s.mana_percent / 100;
  s.mana = kept_mana;
  if (s.mana > pcd->max_mana) {
    s.mana = pcd->max_mana;
    // When the maximum falls below the current mana, the held wand's charges are set to the same
    // lowered value. invalid_id means no wand is held.
    if (wand != invalid_id) item_set_charges(wand, pcd->max_mana);
  }
  s.absorb_shield = (uint32_t)kept_shield > (uint32_t)pcd->absorb_shield_max ? pcd->absorb_shield_max : kept_shield;
}

static void light_and_crits(unit *player) {
  unit_stats &s = player->stats;
  if (s.trigger_flags & trigger_flag_crit_crit) s.critical_hit += s.crit_crit;
  // Either flag unlocks the bonus, and having both still adds it once.
  if (s.trigger_flags & (trigger_flag_crit_dodge | trigger_flag_ancient_crit_dodge)) s.dodge_percent += s.crit_dodge;
  // Light is set anew on each rebuild, so it returns to the default once a flag is gone. The light
  // flag wins over the wisp flag.
  if (s.attribute_flags & attribute_flag_light) {
    player->light_radius = 16.0f, player->light_intensity = 250.0f;
  } else if (s.attribute2_flags & attribute2_flag_wisp) {
    player->light_radius = 4.0f, player->light_intensity = 250.0f;
  } else {
    player->light_radius = 10.0f, player->light_intensity = 32.0f;
  }
  player->light_color = 0xFFFFFF;
}

// Thresholds are tested one by one, so a larger set keeps the bonuses of the smaller ones. It must
// follow armor_and_resistances, because the armor and resistance bonuses here build on finished
// values.
static void set_bonuses(unit_stats &s) {
  if (s.aspire_set >= 2) s.attribute_flags |= attribute_flag_triple_jump;
  if (s.aspire_set >= 4) s.attribute_flags |= attribute_flag_slow_fall;
  if (s.aspire_set >= 5) s.attribute_flags |= attribute_flag_nightvision;
  if (s.cosmic_set >= 2) s.attribute_flags |= attribute_flag_nightvision;
  if (s.cosmic_set >= 5) s.attribute_flags |= attribute_flag_slow_fall | attribute_flag_unlimited_jump;
  if (s.regen_set >= 2) s.trigger_flags |= trigger_flag_kill_regen;
  if (s.regen_set >= 4) s.trigger_flags |= trigger_flag_life_steal;
  // Armor 242 gains 48 and becomes 290.
  if (s.holiday_set >= 2) s.armor += s.armor * 20 / 100;
  if (s.holiday_set >= 3)
    for (int32_t &r : s.resistances) r += 50;
  if (s.holiday_set >= 4) s.gold_find += 25;
  uint32_t f0 = s.future_sets[0];
  // Here five pieces replace the lower steps instead of adding to them: 30 and 25, not 40 and 35.
  if (f0 >= 5) {
    s.speed += 30, s.rate_modifier += 25;
  } else {
    if (f0 >= 2) s.speed += 10;
    if (f0 >= 4) s.rate_modifier += 10;
  }
  if (s.future_sets[1] >= 2) s.trigger2_flags |= trigger2_flag_execute_blast;
  if (s.future_sets[1] >= 4) s.execute += 10;
  if (s.future_sets[1] >= 5) s.trigger2_flags |= trigger2_flag_execute_reset;
  if (s.future_sets[2] >= 2) s.trigger2_flags |= trigger2_flag_melee_return;
  if (s.future_sets[2] >= 4) s.trigger2_flags |= trigger2_flag_missile_return;
  if (s.future_sets[2] >= 5) s.attribute2_flags |= attribute2_flag_return_bleed;
  if (s.future_sets[3] >= 2) s.attribute2_flags |= attribute2_flag_reach_25;
  if (s.future_sets[3] >= 4) s.attribute2_flags |= attribute2_flag_concussive;
  if (s.future_sets[3] >= 5) s.attribute2_flags |= attribute2_flag_cleave_chance;
}

// Class bonuses from the trees; false when a missing tree ends the calculation.
static bool class_tree_bonuses(unit *player, pcd_data *pcd) {
  unit_stats &s = player->stats;
  if (player->unit_class == character_class_warrior) {
    if (s.warrior_flags & warrior_flag_vitality_damage) {
      const uint8_t *t = tree_of(player, buff_t_ancient_tower_shield);
      if (!t) return false;
      // The shift takes the node level minus one; a saved level of 0 or above 31 is clamped.
      int32_t shift = clamp_index((int32_t)t[8] - 1, 31);
      // Doubles with each level above the first: 50 vitality at level 3 is shifted by 2 and adds
      // 200 to both ends. The shift is done unsigned to avoid signed overflow.
      int32_t bonus = (int32_t)((uint32_t)s.vitality << shift);
      s.min_damage += bonus, s.max_damage += bonus;
    }
    if (s.warrior_flags & warrior_flag_dexterity_execute) {
      const uint8_t *t = tree_of(player, buff_t_ancient_plate_bracers);
      if (!t) return false;
      // Ten percent of dexterity per level: level 2 with 150 dexterity adds 30.
      s.execute += t[8] * s.dexterity * 10 / 100;
    }
  } else if (player->unit_class == character_class_wizard) {
    if (s.attribute_flags & attribute_flag_frozen_shield) {
      const uint8_t *t = tree_of(player, buff_t_ancient_frozen_shield);
      if (!t) return false;
      int32_t base = tree_shield_base[clamp_index(t[0], 7)];
      int32_t per = tree_shield_per_vigor[clamp_index(t[2], 5)];
      // The buff search runs only when byte 9 is set, and the bonus needs both the node and a
      // living familiar buff.
      bool familiar = t[9] != 0 && unit_find_buffdebuff_type(player, buff_t_ancient_familiar) != invalid_id;
      int32_t p = familiar ? tree_shield_familiar_bonus[clamp_index(t[9], 5)] : 0;
      // Byte 0 at 3 gives 500, a familiar bonus of 20 percent adds 100, and 50 vigor at 4 each
      // adds 200, for a maximum of 800.
      pcd->absorb_shield_max = base + base * p / 100 + per * s.vigor;
    }
    player_set_t_familiar_attack_speed(player);
  }
  return true;
}

static void shield_and_execute(unit *player, pcd_data *pcd) {
  unit_stats &s = player->stats;
  if (s.attribute2_flags & attribute2_flag_cowl_execute) {
    int32_t rank = player_buff_rank(player, buff_ancient_cowl);
    // Rank 1 turns 15 percent of dexterity into execute, so 200 dexterity adds 30.
    s.execute += s.dexterity * execute_per_dexterity[clamp_index(rank, 9)] / 100;
  }
  if (s.attribute2_flags & attribute2_flag_shield) {
    int32_t rank = player_buff_rank(player, buff_ancient_frozen_shield);
    // A negative rank is read as rank 0, without a report.
    if (rank < 0) rank = 0;
    if (KVT_ASSERT_TEXT(rank <= 8, "rank <= 8")) {
      // Runs after class_tree_bonuses, so when both shields apply this value replaces the one from
      // the tree.
      pcd->absorb_shield_max = shield_by_rank[clamp_index(rank, 9)];
      // Each point of vitality adds one percent: rank 4 with 50 vitality goes from 800 to 1200.
      if (s.wizard_flags & wizard_flag_shield_vitality)
        pcd->absorb_shield_max += pcd->absorb_shield_max * s.vitality / 100;
    }
  }
}

// Rebuilds all stats from the record, equipment, held item and buffs. The order is the contract:
// sums first, then the scaled attributes, then the values derived from them, then set and class
// bonuses, and the damage range last. Moving a step earlier makes it work on unfinished numbers.
void player_calculate_stats(unit *player) {
  pcd_data *pcd = pcd_of(player);
  if (!pcd) return;
  bool dead = player->stats.hit_points < 1;
  // Read before base_stats, which overwrites the maximum and clears the shield.
  int32_t old_max = pcd->max_hit_points, kept_mana = player->stats.mana, kept_shield = player->stats.absorb_shield;
  base_stats(player, pcd);
  equipment_stats(player, pcd);
  if (!KVT_ASSERT(pcd->hotbar_selection < num_hotbar_slots)) return;
  uint32_t selected = player_check_sel_id(player, nullptr);
  // Only an item belonging to slot 0 adds its stats and damage. Another selected item adds nothing
  // here, so armor cannot count while merely held.
  if (selected != invalid_id && item_id_get_slot(selected) == 0) add_item_with_crystals(player, selected, true);
  pcd->max_hit_points += unit_buffdebuff_calculate_stats(player, player_current_buff_table(), max_player_buff_debuffs);
  unit_stats &s = player->stats;
  // Scaled bonuses are collected from items and buffs first and converted once, so rounding down
  // happens on the total and not per item.
  s.attack_power += stat_level_scale(s.attack_power_scaled, player->level);
  s.vitality += stat_level_scale(s.vitality_scaled, player->level);
  s.intelligence += stat_level_scale(s.intelligence_scaled, player->level);
  s.dexterity += stat_level_scale(s.dexterity_scaled, player->level);
  s.vigor += stat_level_scale(s.vigor_scaled, player->level);
  unit *held = selected != invalid_id ? unit_from_id(selected) : nullptr;
  int32_t wt = held ? item_get_weapon_type(held) : 0;
  uint32_t wand = (wt & 3) ? selected : invalid_id;
  warrior_tree_attributes(player, wt);
  const character_class_definition_data *row =
      character_class_definitions && player->unit_class >= 0 && player->unit_class < num_character_class_definitions
          ? &character_class_definitions[player->unit_class]
          : nullptr;
  // A class keeps either intelligence or dexterity; without a class row, intelligence is dropped.
  // This precedes the armor and mana steps so that they do not count the unused attribute.
  if (row && row->uses_int)
    s.dexterity = 0;
  else
    s.intelligence = 0;
  armor_and_resistances(player, pcd);
  hit_points(player, pcd, dead, old_max);
  mana_and_shield(player, pcd, kept_mana, kept_shield, wand);
  light_and_crits(player);
  set_bonuses(s);
  if (!class_tree_bonuses(player, pcd)) return;
  shield_and_execute(player, pcd);
  if (pcd->race == 0) s.luck_rating += 10;
  // For race 1 the two lines cancel out with a type 1 or 2 weapon, while any other weapon type
  // gains 10.
  if (pcd->race == 1 && (wt & 3)) s.rate_modifier -= 10;
  if (pcd->race == 1 && wt != 0) s.rate_modifier += 10;
  // The held weapon's own damage type picks which elemental and resistance bonuses apply.
  int32_t damage_type = wt != 0 && held ? held->stats.damage_type : s.damage_type;
  // False means the 1 to 5 fallback was used, and that damage is given type 0.
  if (!player_calculate_min_max_damage(player, &s.min_damage, &s.max_damage, damage_type)) s.damage_type = 0;
}
