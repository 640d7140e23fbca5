// Item creation and removal: item_new is the one constructor of items (placeholder classes
// resolved, record filled, kind builders run, amounts, stacks, food, level requirement and
// binding set); item_delete parks an item on the delete list and destroy_items frees it.
#include "items/g_items_create.h"

#include <cmath>
#include <iterator>

#include "core/ec_assert.h"
#include "core/ec_strings.h"
#include "environment/g_environment.h"
#include "items/g_items.h"
#include "items/g_items_build.h"
#include "items/g_treasure.h"
#include "items/item_defs.h"
#include "items/items_local.h"
#include "monsters/g_monster_scaling.h"
#include "player/g_player.h"
#include "player/g_player_porting.h"
#include "player/g_player_recipes.h"
#include "player/g_player_survival.h"
#include "ui/g_ui_selection.h"
#include "units/g_character_class.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"
#include "vfx/g_effects.h"
#include "vfx/g_particles.h"
#include "world/g_dungeon.h"

namespace {

// clang-format off
constexpr int32_t quartz_value[12] = {3, 3, 4, 5, 5, 5, 5, 0, 0, 0, 0, 0};
constexpr int32_t common_seeds[] = {51, 55, 57, 59, 68, 72};
constexpr int32_t rare_seeds[] = {61, 74, 64, 70, 72, 66, 68, 59, 83, 53, 355};
constexpr int32_t mushroom_feed[10] = {50, 4, 25, 6, 6, 6, 4, 6, 25, 25};  // types 4..13
// The four shares add up to 1.0, so a full set of slots 1..4 carries the whole expected armour and
// hit points. Entry 0 only pads the index, since item_armor_set_armor_hp refuses slots outside
// 1..4.
constexpr float armor_share[5] = {0.0f, 0.116f, 0.414f, 0.295f, 0.175f};   // by slot 1..4
// clang-format on

bool in(int32_t v, int32_t lo, int32_t hi) { return v >= lo && v <= hi; }

// Builds a candidate list in the shared picker and draws one class from it. With a magic find of 0
// the rare list comes up 15000 times in 100000 (15%); a magic find of 100 makes it 16500 (16.5%).
int32_t pick_random_seed() {
  const int32_t m = item_magic_find();
  const bool rare = ITEM_DRAW_MOD(100000) < 15000 + 15 * m;
  // Season 3 accepts a row with any of the four season bits, while seasons 0..2 test just their
  // own bit.
  const int32_t mask = current_season == 3 ? 15 : 1 << (current_season & 3);
  picker_size = 0;
  const int32_t *list = rare ? rare_seeds : common_seeds;
  const int32_t count = rare ? (int32_t)std::size(rare_seeds) : (int32_t)std::size(common_seeds);
  for (int32_t i = 0; i < count; i++) {
    const item_definition_data *row = item_class_row(list[i]);
    const bool season = row && (row->season_flags & mask) != 0;
    // The draw stands left of the || so that each list entry uses up one draw whether or not it is
    // in season. An out-of-season seed still enters on 85..99, a 15% chance.
    if (ITEM_DRAW_MOD(100) > 84 || season) picker_add(list[i]);
  }
  // In an unfavourable season each entry can fail its draw, so two fixed classes keep the pick
  // from running on an empty picker.
  if (picker_size == 0) {
    picker_add(55);
    picker_add(57);
  }
  return ITEM_PICK();
}

// The class after the placeholder classes are resolved (steps 3..6 of creation).
int32_t resolve_placeholder(uint32_t world_id, int32_t item_class, int32_t depth) {
  // The tests run one after another on the same variable, so a class returned by one step is still
  // checked against the placeholders below it.
  if (in(item_class, item_type_wand_physical, item_type_wand_good_poison))
    item_class = convert_to_class_weapon_type(item_class);
  if (item_class == item_type_random_unique) {
    const int32_t rarity = treasure_roll_quality();
    item_class = item_do_unique_pick(world_id, rarity, depth);
  }
  if (item_class == item_type_random_seed) item_class = pick_random_seed();
  if (item_class == item_type_random_ancient) item_class = item_do_ancient_pick();
  return item_class;
}

// Sets the defaults that the kind builders then change, so it has to run before build_weapon and
// build_by_kind. An item starts identified and of normal quality; build_mushroom and some unique
// classes take the identification back.
void fill_new_record(unit *item, item_custom_data *icd, const item_definition_data *row, int32_t item_level,
                     int32_t feed_level) {
  item->forces = {1.0f, 0.0f};
  item->facing.x = 0.0f;
  icd->identified = 1;
  icd->in_world = 0;
  icd->player_id = icd->dropper_id = invalid_id;
  icd->next_dropped = invalid_id;  // unit id 0 is a real slot: an empty link is invalid_id
  icd->bounces = 0;
  icd->spawn_life = item_spawn_life;
  icd->prefix_string_id = icd->suffix_string_id = icd->rare_string_id = icd->unique_string_id = -1;
  icd->delivery_string_id = icd->unidentified_string_id = icd->affix_description_id = -1;
  icd->item_quality = item_quality_normal;
  icd->cost = row->gold_cost;
  icd->buyback_price = 0;
  icd->weapon_delivery_type = -1;
  for (int32_t i = 0; i < max_crystal_slots; i++) icd->crystal_ids[i] = invalid_id;
  for (int32_t i = 0; i < num_enchant_slots; i++) icd->enchant_id[i] = -1;
  icd->crystal_id = invalid_id;
  icd->crystal_shards = 0;
  icd->slot_shape = row->slot_shape;
  icd->num_crystal_slots = row->slot_shape != 0 ? 1 : 0;
  // A row with a feed value gets its level from feed_level and the rest from item_level. That is
  // why later steps that need the plain item level receive it as a separate argument.
  item->level = row->feed > 0 ? feed_level : item_level;
  icd->item_flags = 0;
  icd->original_slot = -1;
}

// A staff is a unique. One the altar makes from a wand keeps the wand's values; one made here (a
// drop, a vendor, a gift) takes its row's damage type, damage and attack rate at its level the
// way a plain wand does, with full charges and a wand's recharge time, so that it can be fired at
// all (an attack rate of 0 stops every shot). No draws.
void build_staff(unit *item, const item_definition_data *row) {
  item_custom_data *icd = item_get_custom_data(item);
  icd->item_quality = item_quality_unique;
  item->stats.damage_type = row->damage_type;
  // The multiplication comes before the integer division so that low levels keep their fraction:
  // level 25 with a row damage of 10 gives 250 / 50 = 5.
  item->stats.min_damage = item->level * row->min_damage / 50;
  item->stats.max_damage = item->level * row->max_damage / 50;
  item->stats.attack_rate = row->atk_rate;
  icd->wand_charges = -1;
  // Recharge grows by 1.2 ticks a level with a floor of 30: level 50 gives 60 ticks, level 20
  // works out at 24 and is raised to 30.
  const int32_t ticks = item->level * 120 / 100;
  icd->wand_recharge_ticks = ticks > 30 ? ticks : 30;
}

// The staff builder scales by item->level, so the record must be filled first. Rows of other
// weapon types copy their damage unscaled, and a row with min_damage 0 leaves the stats as they
// were.
void build_weapon(unit *item, const item_definition_data *row) {
  switch (row->weapon_type) {
    case weapon_type_wand:
      return create_wand(item);
    case weapon_type_staff:
      return build_staff(item, row);
    case weapon_type_sword_and_shield:
      return create_sword_and_shield(item);
    case weapon_type_dual_swords:
      return create_dual_swords(item);
    case weapon_type_mace_and_shield:
      return create_mace_and_shield(item);
    case weapon_type_sword2h:
      return create_sword2h(item);
    case weapon_type_mace2h:
      return create_mace2h(item);
    default:
      if (row->min_damage != 0) {
        item->stats.min_damage = row->min_damage;
        item->stats.max_damage = row->max_damage;
        item->stats.attack_rate = row->atk_rate;
      }
  }
}

// The low two bits of ancient_rarity are the tier. A rarity of 9 gives tier 1 and so quality 2.
// Tier 0 makes a levelling ancient, except for class 534, and its can_upgrade flag later decides
// how item_set_required_level finds the requirement.
void build_ancient(unit *item, item_custom_data *icd, const item_definition_data *row) {
  icd->cooldown_ticks = 0;
  item->stats.rank = 0;
  const int32_t tier = row->ancient_rarity & 3;
  icd->can_upgrade = 0;
  if (tier != 0) {
    icd->item_quality = tier + 1;
  } else if (item->unit_class == 534) {
    icd->item_quality = item_quality_rare;
  } else {
    icd->item_quality = item_quality_leveling_ancient;
    icd->can_upgrade = 1;
    for (uint8_t &b : icd->ancient_tree) b = 0;
  }
}

// Scroll classes in neither list keep the normal quality from fill_new_record.
void set_scroll_rarity(unit *item, item_custom_data *icd) {
  const int32_t c = item->unit_class;
  if (c == 185 || c == 186 || c == 187 || c == 191 || c == 192) icd->item_quality = item_quality_enhanced;
  if (c == 188 || c == 189 || c == 190 || c == 193 || c == 607) icd->item_quality = item_quality_rare;
}

// The sign of info tells whether the type is already known: negative leaves the item identified
// with its real name strings, zero or more hides it. The low 16 bits are the type either way, so
// 0x80000005 is a known type 5 with rare string 3511. The type must be stored before
// item_init_feed_amount looks up the feed value.
void build_mushroom(unit *item, item_custom_data *icd) {
  const int32_t index = item_class_get_mushroom_index(item->unit_class);
  const int32_t info = player_get_mushroom_type_info(index);
  if (info >= 0) {
    icd->identified = 0;
    icd->prefix_string_id = 219;
  } else {
    icd->rare_string_id = (info & 0xFFFF) + 3506;
    icd->prefix_string_id = index + 3490;
  }
  icd->mushroom_type = info & 0xFFFF;
}

void set_gold(unit *item, item_custom_data *icd, int32_t level) {
  // Level 10 gives 50 - 5 plus a draw of 0..9, so 45..54. The level > 0 test keeps the draw from
  // taking a modulus of zero.
  const int32_t base = 5 * level - level / 2 + (level > 0 ? ITEM_DRAW_MOD(level) : 0);
  const unit *player = item_current_player();
  int32_t gold_find = 0;
  if (KVT_ASSERT_TEXT(player, "player")) gold_find = player->stats.gold_find;
  (void)item;
  // Gold find is a percentage on top, rounded down: a base of 45 with a gold find of 50 becomes 45
  // + 22 = 67.
  icd->gold = base + base * gold_find / 100;
}

// Step 17: currency amounts and the classes with their own creation rule.
void set_amounts(unit *item, item_custom_data *icd, uint32_t item_id, int32_t item_level) {
  const int32_t c = item->unit_class;
  if (c == item_type_gold) return set_gold(item, icd, item_level);
  if (c == item_type_homestone) return player_set_homestone_id(item_id);
  if (in(c, 407, 411)) {
    // These classes follow the player's level, replacing the level that fill_new_record stored.
    item->level = player_get_level();
    return;
  }
  // Class 417 exists just long enough to work out an amount and then becomes ordinary gold. A
  // survival rank of 4 gives 20 plus a draw of 0..39, so 20..59.
  if (c == 417) {
    const int32_t s = player_get_survival_rank();
    item->unit_class = item_type_gold;
    icd->gold = 5 * s + (10 * s > 0 ? ITEM_DRAW_MOD(10 * s) : 0);
    return;
  }
  if (c == 533 || c == 1021 || c == 1022) {
    icd->gold = 1;
    return;
  }
  if (c == item_type_compost_currency) {
    const int32_t l = item_level;
    // Level 10 gives 20 - 5 plus 0..9, so 15..24 compost. Level 0 gives none and makes no draw.
    icd->gold = l > 0 ? 2 * l - l / 2 + ITEM_DRAW_MOD(l) : 0;
    return;
  }
  // The quartz classes are denominations of one currency: the amount goes into gold and the class
  // folds into the normal quartz. At difficulty 4 the third class is worth 5 * 10 = 50. The class
  // range may not span more than the five entries of factor.
  if (in(c, item_type_quartz_normal, 722)) {
    constexpr int32_t factor[5] = {1, 5, 10, 25, 50};
    const int32_t d = game_globals.difficulty;
    const int32_t value = (d >= 0 && d < 12) ? quartz_value[d] : 0;
    icd->gold = value * factor[c - item_type_quartz_normal];
    item->unit_class = item_type_quartz_normal;
    return;
  }
  if (in(c, 728, 731)) create_enchant_book(item);
}

// The bits are ORed in, so attribute flags that an earlier builder put on the item survive.
void set_pick_flags(unit *item) {
  switch (item->unit_class) {
    case 356:
      item->stats.attribute_flags |= attribute_flag_block_collect;
      break;
    case 628:
    case 634:
      item->stats.attribute2_flags |= attribute2_flag_hardened;
      break;
    case 629:
    case 890:
      item->stats.attribute_flags |= attribute_flag_block_collect | attribute_flag_area_dig;
      break;
    default:
      break;
  }
}

// Steps 11..20, after the unit exists and its record is filled.
void build_by_kind(unit *item, item_custom_data *icd, uint32_t item_id, int32_t item_level) {
  const item_definition_data *row = item_class_row(item->unit_class);
  // Cleared ahead of create_crystal, so that a value stored by that builder is not wiped again.
  icd->crystal_ancient_affix_id = -1;
  if (row->crystal_shape != 0) {
    // create_crystal returns the final class, which may differ from the one asked for, so the row
    // is fetched again before any of its fields are used.
    item->unit_class = create_crystal(item);
    row = item_class_row(item->unit_class);
    if (!row) return;
  }
  if (row->is_ancient) build_ancient(item, icd, row);
  if (row->is_scroll) set_scroll_rarity(item, icd);
  if (row->is_mushroom) build_mushroom(item, icd);
  if (row->unique_rarity != 0) {
    const int32_t c = item->unit_class;
    if (c == 259 || c == 498 || c == 499 || c == 802 || c == 803) {
      // The flag must be set before item_init_common, which reads it to put the item on the active
      // list.
      icd->item_flags |= item_flag_always_active;
      icd->cooldown_ticks = 0;
      icd->item_quality = item_quality_unique;
      icd->identified = 0;
      icd->unidentified_string_id = 1419;
    }
  }
  if (row->slot == equipment_slot_ring)
    create_ring(item);
  else if (row->slot > 0)
    create_armor(item, item_level);
  set_amounts(item, icd, item_id, item_level);
  // set_amounts may have changed the class, for example 417 into gold, so the remaining tests need
  // the row of the new class.
  row = item_class_row(item->unit_class);
  if (!row) return;
  if (row->is_runeword != 0) icd->prefix_string_id = 854;
  if (row->is_pick) set_pick_flags(item);
  // Runs last among the quality rules, so a special row ends up unique whatever the ancient or
  // scroll steps chose.
  if (row->is_special) {
    icd->item_quality = item_quality_unique;
    const int32_t c = item->unit_class;
    if (c == 583 || c == 587 || c == 873) icd->item_flags |= item_flag_always_active;
  }
}

}  // namespace

// Returns the id of the finished item, or invalid_id when a check fails. The checks on class,
// level and row all come before unit_new, so a refused request leaves no half-built unit behind.
uint32_t item_new(uint32_t world_id, int32_t item_class, int32_t item_level, int32_t feed_level, int32_t count,
                  int32_t depth) {
  if (!KVT_ASSERT(item_class >= 0 && item_class < num_item_definitions && item_definitions)) return invalid_id;
  if (!KVT_ASSERT(item_level >= 0 && item_level <= max_ilevel)) return invalid_id;
  // This tests the class as requested, before placeholders are resolved, so for a random item the
  // placeholder's own row decides whether it may drop in these game styles.
  if ((game_style == 3 || game_style == 4) && !item_definitions[item_class].descent_drop) return invalid_id;
  item_class = resolve_placeholder(world_id, item_class, depth);
  const item_definition_data *row = item_class_row(item_class);
  if (!row) return invalid_id;
  unit *item = unit_new(unit_type_item, item_class, world_id);
  if (!KVT_ASSERT(item)) return invalid_id;
  item_custom_data *icd = item_get_custom_data(item);
  fill_new_record(item, icd, row, item_level, feed_level);
  if (row->stack_count > 0) {
    // max_stack must be known before the count is clamped to 1..max_stack. With a row count of 20
    // and one doubling perk the limit is 40, so asking for 50 gives 40 and asking for 0 gives 1.
    item_set_stack_size(item);
    const int32_t n = count < 1 ? 1 : count;
    icd->stack_count = n < icd->max_stack ? n : icd->max_stack;
  } else {
    icd->max_stack = 0;
  }
  build_weapon(item, row);
  // May change item->unit_class, after which the local row no longer describes the item. The steps
  // below look the row up for themselves.
  build_by_kind(item, icd, item->id, item_level);
  // Has to come before item_set_required_level, because it clamps the level of food and the
  // requirement can be a copy of that level.
  item_init_feed_amount(item);
  item_set_required_level(item);
  item_set_character_bound(item);
  // Joins the item to the active or inactive list and names it from its class, so the class and
  // the item flags must be final by now.
  item_init_common(item);
  item->data_version = item_record_version;
  return item->id;
}

// Turns the two generic classes into real ones and passes everything else straight to item_new
// with a count of 1. The random placeholders are left for item_new to resolve.
uint32_t item_create(uint32_t world_id, int32_t item_class, int32_t item_level, int32_t feed_level, int32_t depth) {
  if (item_class == item_type_generic_health_potion) {
    if (!KVT_ASSERT(item_level >= 0 && item_level <= max_ilevel)) return invalid_id;
    item_class = item_health_potion_class_for_ilevel(item_level);
  } else if (item_class == item_type_generic_crystal) {
    if (in(item_level, 5, 100)) {
      // Ten level bands run twice through five classes. Level 30 stops at index 3 and gives 244;
      // level 60 stops at index 6, which wraps to 1 and gives 234. The last bound equals the
      // highest level let in, so the search cannot run off the table.
      constexpr int32_t bounds[10] = {12, 17, 24, 32, 42, 54, 64, 77, 93, 100};
      constexpr int32_t classes[5] = {229, 234, 239, 244, 389};
      int32_t i = 0;
      while (item_level > bounds[i]) i++;
      item_class = classes[i % 5];
    } else {
      // Levels outside 5..100 go by place instead, and this is the one branch here that needs a
      // valid depth.
      if (!KVT_ASSERT(depth >= 0 && depth < irlg_height)) return invalid_id;
      item_class = item_crystal_class_for_depth(world_id, depth);
    }
  }
  return item_new(world_id, item_class, item_level, feed_level, 1, depth);
}

// Swaps a wand class for the matching class of a weapon kind that some connected player can use.
// The flags of all clients are merged first, so the result may suit one player and not another.
// Each kind adds one fixed offset, which keeps the wand's position within its range.
int32_t convert_to_class_weapon_type(int32_t item_class) {
  if (!KVT_ASSERT(in(item_class, item_type_wand_physical, item_type_wand_good_poison))) return item_type_gold;
  picker_size = 0;
  int32_t mask = 0;
  for (int32_t i = 0; i < max_clients; i++)
    if (client[i].player_id != invalid_id) mask |= player_get_weapon_flags(client[i].player_id);
  constexpr int32_t kinds[6] = {1, 4, 8, 16, 32, 64};
  for (int32_t kind : kinds)
    if (mask & kind) picker_add(kind);
  // With no usable kind among the players the picker is empty, and gold is returned instead of
  // picking from nothing.
  if (!KVT_ASSERT_TEXT(picker_size > 0, "picker_current_size() > 0")) return item_type_gold;
  switch (ITEM_PICK()) {
    case 4:
      return item_class + 263;
    case 8:
      return item_class + 281;
    case 16:
      return item_class + 307;
    case 32:
      return item_class + 390;
    case 64:
      return item_class + 404;
    // Kind 1 is the wand itself, so the class stays as it was.
    default:
      return item_class;
  }
}

namespace {

// Cuts at the same levels as the table in item_create, written as the first level of the next
// band: 12 is still index 0 and 13 is index 1. A tier of 60 reaches index 6 and wraps to
// classes[1]; from 94 upwards the index stays at 9, which wraps to classes[4].
int32_t map_tier(int32_t t, const int32_t classes[5]) {
  constexpr int32_t bounds[9] = {13, 18, 25, 33, 43, 55, 65, 78, 94};
  int32_t i = 0;
  while (i < 9 && t >= bounds[i]) i++;
  return classes[i % 5];
}

// The unique crystal of the place (first step of a rarity-1 unique pick with a depth).
int32_t zone_unique_crystal(uint32_t world_id, int32_t depth) {
  constexpr int32_t tiers[5] = {360, 361, 362, 363, 394};
  // A zone is 320 rows deep. At difficulty 1 a depth of 700 is zone 2 and gives hard[2], class
  // 360.
  const int32_t z = depth / 320;
  const int32_t d = game_globals.difficulty;
  if (world_id == world_badlands) return d == 1 ? 361 : d == 2 ? 363 : 394;
  constexpr int32_t easy[4] = {360, 360, 361, 362};
  constexpr int32_t hard[4] = {394, 394, 360, 360};
  if (d == 0) return z <= 3 ? easy[z] : 363;
  if (d == 1) return z <= 3 ? hard[z] : 361;
  if (d == 2) return z < 4 ? 362 : 363;
  if (d == 3 && z <= 1) return 363;
  // At these difficulties the map's level counts and the depth does not: a start level of 20
  // becomes 27, index 3, class 363.
  if (in(d, 4, 11)) return map_tier(player_get_map_start_level() + 7, tiers);
  return 394;
}

}  // namespace

// Collects the definitions of the wanted rarity that belong to the current region and draws one.
// For rarity 1 the crystal of the place joins as an extra candidate; a depth of 0 means no place
// was given and leaves it out.
int32_t item_do_unique_pick(uint32_t world_id, int32_t rarity, int32_t depth) {
  if (!KVT_ASSERT(rarity >= 1 && rarity <= 3)) return item_type_gold;
  picker_size = 0;
  if (rarity == 1 && depth != 0) picker_add(zone_unique_crystal(world_id, depth));
  const int32_t d = game_globals.difficulty;
  // Region is a bit set: bit 1 for the ordinary world, bit 2 for the badlands. Difficulties 4..11
  // accept either, so a row with region 2 can turn up in the ordinary world there but not at
  // difficulty 0.
  const int32_t mask = in(d, 4, 11) ? 3 : world_id == world_badlands ? 2 : 1;
  for (int32_t c = 0; c < num_item_definitions; c++)
    if ((item_definitions[c].region & mask) && item_definitions[c].unique_rarity == rarity) picker_add(c);
  if (!KVT_ASSERT_TEXT(picker_size > 0, "picker_current_size() > 0")) return item_type_gold;
  return ITEM_PICK();
}

// The world does not matter here; a row needs just one of the two region bits. Since the rolled
// rarity is 1..3, ancients whose low two rarity bits are 0, the tier 0 of build_ancient, are not
// among the candidates.
int32_t item_do_ancient_pick() {
  const int32_t rarity = treasure_roll_quality();
  if (!KVT_ASSERT(rarity >= 1 && rarity <= 3)) return item_type_gold;
  // The picker is shared, so it is emptied after the quality roll; entries left there by other
  // code would otherwise join this draw.
  picker_size = 0;
  for (int32_t c = 0; c < num_item_definitions; c++) {
    const item_definition_data &row = item_definitions[c];
    if (!row.is_ancient) continue;
    // Tested on the full rarity value, since the low two bits alone cannot tell 9 from 1.
    if (row.ancient_rarity >= 9 && game_globals.difficulty == 0) continue;
    if ((row.region & 3) != 0 && (row.ancient_rarity & 3) == rarity) picker_add(c);
  }
  if (!KVT_ASSERT_TEXT(picker_size > 0, "picker_current_size() > 0")) return item_type_gold;
  return ITEM_PICK();
}

// One class for every ten levels: 45 gives index 4, class 614. Level 90 and above all give the
// last class, and a negative level gives the first.
int32_t item_health_potion_class_for_ilevel(int32_t level) {
  constexpr int32_t potions[10] = {176, 179, 180, 395, 614, 615, 616, 617, 618, 972};
  const int32_t i = level < 0 ? 0 : level / 10;
  return potions[i < 9 ? i : 9];
}

// Only the upper end of the zone is tested before it indexes the tables, so depth must not be
// negative; item_create checks this and item_ore_class_for_depth corrects it. At difficulty 0 a
// depth of 1000 is zone 3 and gives 239.
int32_t item_crystal_class_for_depth(uint32_t world_id, int32_t depth) {
  constexpr int32_t tiers[5] = {229, 234, 239, 244, 389};
  const int32_t z = depth / 320;
  const int32_t d = game_globals.difficulty;
  if (world_id == world_badlands) return d == 1 ? 234 : d == 2 ? 244 : 389;
  constexpr int32_t easy[5] = {229, 229, 234, 239, 244};
  constexpr int32_t hard[4] = {389, 389, 229, 229};
  if (d == 0) {
    if (z <= 4) return easy[z];
    // Below the fifth zone the class is an even draw between two. This is the only path here that
    // asks for a random number itself.
    return ITEM_DRAW_MOD(100) < 50 ? 389 : 244;
  }
  if (d == 1) return z <= 3 ? hard[z] : 234;
  if (d == 2) return z < 4 ? 239 : 244;
  if (d == 3 && z <= 1) return 244;
  if (in(d, 4, 11)) return map_tier(player_get_map_start_level() + 7, tiers);
  return 389;
}

int32_t item_ore_class_for_depth(uint32_t world_id, int32_t row) {
  // A row above the world (a damaged object record) reads as the surface, not before the tables.
  if (!KVT_ASSERT(row >= 0)) row = 0;
  // Ore and crystals share one depth table.
  return item_crystal_class_for_depth(world_id, row);
}

// ---- common set-up ------------------------------------------------------------------------------

void item_init_common(unit *item) {
  item_custom_data *icd = item_get_custom_data(item);
  if (!icd) return;
  const item_definition_data *row = item_class_row(item->unit_class);
  if (!row) return;
  // Elemental missiles get a fixed name instead of the one in their class row.
  safestring_create_from_id(&item->name,
                            (item->stats.weapon_flags & missile_weapon_elemental) ? 3659 : row->display_string);
  item->collision_shape = unit_collision_shape_rectangle;
  item->width = item->height = 0.9f;
  icd->glow_id = invalid_id;
  for (uint8_t &b : icd->reserved_144) b = 0;
  for (uint8_t &b : icd->reserved_292) b = 0xFF;
  // The same choice is undone in item_delete and item_force_free, which go by
  // unit_flag_active_list and not by the row, so a later class change cannot send the removal to
  // the wrong list.
  if (row->is_ancient || (icd->item_flags & item_flag_always_active))
    item_add_active_list(item);
  else
    item_add_inactive_list(item);
}

void item_set_stack_size(unit *item) {
  item_custom_data *icd = item_get_custom_data(item);
  const item_definition_data *row = icd ? item_class_row(item->unit_class) : nullptr;
  if (!row) return;
  // Starts again from the row on each call, so repeated calls do not pile up doublings. Without a
  // current player the plain row value stands.
  icd->max_stack = row->stack_count;
  if (row->stack_count <= 0 || !item_current_player()) return;
  const int32_t c = item->unit_class;
  // Pairs a class test with the word and bit of the survival perk that doubles that group.
  struct perk {
    bool (*group)(int32_t);
    int32_t word, bit;
  };
  constexpr perk perks[] = {
      {item_class_is_crop, 2, 2},          {item_class_is_ore, 0, 16},          {item_class_is_metal_bar, 0, 17},
      {item_class_is_seed, 2, 8},          {item_class_is_health_potion, 3, 5}, {item_class_is_meat, 2, 21},
      {item_class_is_any_mushroom, 2, 26}, {item_class_is_scroll, 3, 16},       {item_class_is_coffee, 3, 21},
      {item_class_is_milk, 4, 12},         {item_class_is_honey, 4, 20},
  };
  // There is no early exit: a class that matched two groups with both perks held would go from 20
  // to 40 to 80.
  for (const perk &p : perks)
    if (p.group(c) && item_player_has_perk(p.word, p.bit)) icd->max_stack *= 2;
}

int32_t item_get_base_feed_amount(unit *item) {
  item_custom_data *icd = item_get_custom_data(item);
  const item_definition_data *row = icd ? item_class_row(item->unit_class) : nullptr;
  if (!row) return 0;
  int32_t f = row->feed;
  // Mushrooms are fed by their dealt type and not by their row, so the same class can be worth a
  // different amount in another game. Type 6 gives 25; types outside 4..13 give 4.
  if (row->is_mushroom) f = in(icd->mushroom_type, 4, 13) ? mushroom_feed[icd->mushroom_type - 4] : 4;
  if (!item_current_player()) return f;
  const int32_t c = item->unit_class;
  const bool raised = (item_class_is_meat(c) && item_player_has_perk(2, 22)) ||
                      (item_class_is_mushroom_or_dish(c) && item_player_has_perk(2, 27)) ||
                      (item_class_is_egg_or_dish(c) && item_player_has_perk(4, 3));
  // Applied once however many of the three perks match. The quarter is rounded down: 50 becomes
  // 62, 6 becomes 7 and 3 stays 3.
  if (raised) f += f * 25 / 100;
  return f;
}

void item_scale_eat_amount(unit *item) {
  item_custom_data *icd = item_get_custom_data(item);
  if (!icd) return;
  const int32_t b = item_get_base_feed_amount(item);
  // Each 11 levels add one more base amount: level 1 gives b, level 12 gives 2b and level 100
  // gives 10b. A base of 0 leaves the old eat_amount in place, which is why item_init_feed_amount
  // clears it first.
  if (b != 0) icd->eat_amount = b + b * (9 * item->level - 9) / 99;
}

void item_init_feed_amount(unit *item) {
  item_custom_data *icd = item_get_custom_data(item);
  const item_definition_data *row = icd ? item_class_row(item->unit_class) : nullptr;
  if (!row) return;
  icd->eat_amount = 0;
  if (!row->is_mushroom && row->feed == 0) return;
  if (item->level < 1) item->level = 1;
  if (item->level > max_ilevel) item->level = max_ilevel;
  // Sum of the levels over the whole stack, taken after the clamp: level 5 with 4 in the stack
  // gives 20. An item that does not stack counts as one.
  icd->total_slevel = (uint32_t)(item->level * (icd->stack_count != 0 ? icd->stack_count : 1));
  item_scale_eat_amount(item);
}

void item_set_required_level(unit *item) {
  item_custom_data *icd = item_get_custom_data(item);
  const item_definition_data *row = icd ? item_class_row(item->unit_class) : nullptr;
  if (!row) return;
  icd->level_required = 0;
  if (row->is_ancient && icd->can_upgrade) {
    icd->level_required = character_class_get_ancient_level_requirement(item->unit_class);
    return;
  }
  // Items that are neither crystal, weapon nor worn in slots 1..6 keep a requirement of 0.
  if (row->crystal_shape == 0 && row->weapon_type == 0 && !in(row->slot, 1, 6)) return;
  const int32_t a = item_get_armor_ilevel(item);
  // Armour can be worn 15 levels below its own level, never below 0: a band level of 45 requires
  // 30, and 12 requires 0. A result of 0 from item_get_armor_ilevel means no armour level, and the
  // item's level is used as it is.
  icd->level_required = a != 0 ? (a - 15 > 0 ? a - 15 : 0) : item->level;
}

// The highest requirement among the item and the crystals set in it. It is worked out on each call
// and not stored, so adding or removing a crystal needs no update here.
int32_t item_get_level_req(unit *item) {
  item_custom_data *icd = item_get_custom_data(item);
  if (!icd) return 0;
  int32_t req = icd->level_required;
  for (uint32_t id : icd->crystal_ids) {
    // Empty slots hold invalid_id, and the range test keeps a damaged id from reaching the unit
    // lookup.
    if (id == invalid_id || id >= (uint32_t)unit_hash_size) continue;
    unit *crystal = unit_from_id(id);
    if (!crystal || crystal->unit_type != unit_type_item) continue;
    const int32_t r = item_get_custom_data(crystal)->level_required;
    if (r > req) req = r;
  }
  return req;
}

// The bands do not overlap, so their order is free. A result of 0 means the class has no fixed
// armour level.
int32_t item_class_get_armor_ilevel(int32_t c) {
  struct band {
    int32_t lo, hi, level;
  };
  constexpr band bands[] = {{115, 118, 6},  {119, 122, 12}, {123, 126, 18}, {127, 130, 25},
                            {131, 134, 35}, {135, 138, 45}, {400, 403, 55}, {493, 496, 65},
                            {507, 510, 75}, {643, 646, 85}, {647, 650, 100}};
  for (const band &b : bands)
    if (in(c, b.lo, b.hi)) return b.level;
  return 0;
}

static bool item_class_is_set_armor(int32_t c) {
  return in(c, 319, 322) || in(c, 324, 327) || in(c, 598, 601) || in(c, 735, 738) || in(c, 740, 743) ||
         in(c, 745, 748) || in(c, 750, 753) || in(c, 755, 758);
}

int32_t item_get_armor_ilevel(unit *item) {
  item_custom_data *icd = item_get_custom_data(item);
  if (!icd) return 0;
  const int32_t a = item_class_get_armor_ilevel(item->unit_class);
  if (a != 0) return a;
  if (!item_class_is_set_armor(item->unit_class)) return 0;
  // Set armour has no band, so its level is worked back from the stored requirement: 40 gives 55,
  // or 65 for character class 5, capped at max_ilevel. The result depends on the current player
  // and not on the item alone.
  const int32_t level = icd->level_required + 15 + (player_get_character_class() == 5 ? 10 : 0);
  return level < max_ilevel ? level : max_ilevel;
}

void item_armor_set_armor_hp(unit *item, int32_t level) {
  const item_definition_data *row = item_get_definition(item);
  if (!row || !in(row->slot, 1, 4)) return;
  const float s = armor_share[row->slot];
  item->stats.armor = (int32_t)floorf((float)monster_get_expected_armor(level) * s + 0.5f);
  // Hit points are 60 per level for the whole set: level 50 gives 3000, of which slot 2 takes
  // 0.414, or 1242. Adding 0.5 before the floor rounds to the nearest whole number.
  item->stats.hit_points = (int32_t)floorf((float)(level * 3000 / 50) * s + 0.5f);
}

void item_update_armor_stats(uint32_t item_id) {
  if (item_id == invalid_id) return;  // an empty slot
  unit *item = item_from_id(item_id);
  item_custom_data *icd = item ? item_get_custom_data(item) : nullptr;
  const item_definition_data *row = icd ? item_class_row(item->unit_class) : nullptr;
  // Qualities above ultra keep the armour and hit points they already have.
  if (!row || !in(row->slot, 1, 4) || icd->item_quality > item_quality_ultra) return;
  const int32_t a = item_get_armor_ilevel(item);
  item_armor_set_armor_hp(item, a != 0 ? a : item->level);
}

void item_set_character_bound(unit *item) {
  item_custom_data *icd = item_get_custom_data(item);
  const item_definition_data *row = icd ? item_class_row(item->unit_class) : nullptr;
  if (row && row->char_bound) icd->item_flags |= item_flag_character_bound;
}

bool item_is_character_bound(const unit *item) {
  const item_custom_data *icd = item_get_custom_data(item);
  return icd && (icd->item_flags & item_flag_character_bound);
}

bool item_id_is_character_bound(uint32_t item_id) {
  unit *item = item_from_id(item_id);
  // An id that finds no item counts as not bound.
  return item && item_is_character_bound(item);
}

// ---- removal ------------------------------------------------------------------------------------

void item_delete(unit *item) {
  // A second call must do nothing: linking a parked item again would point the delete list back
  // into itself.
  if (!item_get_custom_data(item) || (item->flags & unit_flag_delete)) return;
  for (int32_t c = 0; c < max_clients; c++) {
    if (selection[c].unit_id != item->id) continue;
    selection[c].unit_id = invalid_id;
    item->client_flags[c] &= ~client_flag_selected;
  }
  // The item has to leave its current list before type_next is reused below as the link of the
  // delete list.
  if (item->flags & unit_flag_active_list)
    item_remove_active_list(item);
  else
    item_remove_inactive_list(item);
  item->flags |= unit_flag_delete;
  item->type_previous = nullptr;
  item->type_next = item_delete_list;
  item_delete_list = item;
}

void item_id_delete(uint32_t item_id) {
  unit *item = item_from_id(item_id);
  if (item) item_delete(item);
}

// The return value is meant to be written back into the slot the id came from: invalid_id once the
// item is deleted, otherwise the id unchanged.
uint32_t item_if_class_then_delete(uint32_t item_id, int32_t item_class) {
  if (item_id == invalid_id) return invalid_id;
  unit *item = item_from_id(item_id);
  if (!item || item->unit_class != item_class) return item_id;  // a failed look-up leaves the slot
  item_delete(item);
  return invalid_id;
}

// Changes only the class and the name; level, stats, quality and stack stay as they were built.
// The id comes back unchanged whether or not the class matched, so the result does not tell if the
// change was made.
uint32_t item_if_class_then_change_class(uint32_t item_id, int32_t old_class, int32_t new_class) {
  if (item_id == invalid_id) return invalid_id;
  unit *item = item_from_id(item_id);
  if (!item || item->unit_class != old_class) return item_id;
  const item_definition_data *row = item_class_row(new_class);
  if (!row) return item_id;
  item->unit_class = new_class;
  safestring_create_from_id(&item->name, row->display_string);
  return item_id;
}

// Frees the item at once instead of waiting for destroy_items, so no pointer to it may be used
// after the call.
void item_force_free(uint32_t item_id) {
  unit *item = item_from_id(item_id);
  if (!item) return;
  if (item->flags & unit_flag_delete) {
    // Parked on the delete list: unlink it there so destroy_items never meets a freed slot.
    unit **link = &item_delete_list;
    while (*link && *link != item) link = &(*link)->type_next;
    // If the walk ended without finding the item, link points at the null end and there is nothing
    // to unlink.
    if (*link) *link = item->type_next;
  } else if (item->flags & unit_flag_active_list) {
    item_remove_active_list(item);
  } else {
    item_remove_inactive_list(item);
  }
  item_free(item);
}

// Does not touch the active, inactive or delete list; the caller must have unlinked the item
// already, or the list would keep a pointer to a freed unit.
void item_free(unit *item) {
  item_custom_data *icd = item_get_custom_data(item);
  if (!icd) return;
  if (icd->in_world) {
    // The world must let go of the unit before unit_free gives its slot back.
    dungeon_remove_unit(item);
    if (icd->glow_id != invalid_id) constant_particle_end(icd->glow_id);
    icd->glow_id = invalid_id;
    icd->in_world = 0;
  }
  const client_data *c = game_globals.client;
  const uint32_t index = c && c->client_id < (uint32_t)max_clients ? c->client_id : 0;
  // item_delete has already reset the selections that point at the item, so this matters mostly
  // for item_force_free on a live item, which skips that step.
  if (item->client_flags[index] & client_flag_selected) ui_clear_selected();
  unit_free(item);
}

void destroy_items() {
  unit *item = item_delete_list;
  // The list is detached before the walk, so an item deleted while others are being freed starts a
  // new list and waits for the next call.
  item_delete_list = nullptr;
  while (item) {
    // The link is read first because item_free releases the unit that holds it.
    unit *next = item->type_next;
    KVT_ASSERT_TEXT(item->flags & unit_flag_delete, "item->flags & unit_flag_delete");
    item_free(item);
    item = next;
  }
}
