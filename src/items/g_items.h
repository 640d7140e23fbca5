// Items: every item, in a world, in a container or on the cursor, is a unit of type unit_type_item
// whose custom-data area starts with an item_custom_data record. Every live item is on exactly one
// of the three item lists (active, inactive, delete). This header holds the record, the item lists
// and the record and class-row queries; the item modules (creation, affixes, treasure, builders,
// items in the world, save records, drawing, use, ancients, names) have their own headers.
//
// Use: item_custom_data *icd = item_get_custom_data(u);   (null, asserted, for a non-item)
//      unit *item = item_from_id(id);                     (null, asserted, for a bad id)
//      const item_definition_data *row = item_get_definition(item);
#pragma once
#include <cstddef>
#include <cstdint>

#include "generated/kvt_ids.h"
#include "items/item_defs.h"

struct unit;
struct vector2d;

constexpr int max_ilevel = 100;
constexpr int max_crystal_slots = 4;
constexpr int num_enchant_slots = 4;
constexpr int item_record_version = 22;  // data_version of items made now
constexpr int num_item_icons = 1024;
constexpr int item_world_lifetime = 36000;        // steps in a world before an item decays
constexpr int item_block_world_lifetime = 18000;  // the same for a block item
constexpr int item_spawn_life = 30;               // steps of pick-up protection after a placing
constexpr int item_bounces_at_rest = 5;
// Item classes the item code treats by role, each set to its row of the item table.
constexpr int32_t item_type_gold = item_class_currency_0;
constexpr int32_t item_type_homestone = item_class_misc_114;
constexpr int32_t item_type_wand_physical = item_class_wand_159;
constexpr int32_t item_type_wand_good_poison = item_class_wand_170;
constexpr int32_t item_type_random_ancient = item_class_misc_249;
constexpr int32_t item_type_generic_health_potion = item_class_melee_457;
constexpr int32_t item_type_generic_crystal = item_class_melee_458;
constexpr int32_t item_type_random_unique = item_class_misc_486;
constexpr int32_t item_type_random_seed = item_class_misc_512;
constexpr int32_t item_type_compost_currency = item_class_currency_674;
constexpr int32_t item_type_quartz_normal = item_class_currency_718;
constexpr int32_t item_type_heroic_emblem = item_class_currency_1021;
// Bits of item_custom_data.item_flags.
constexpr uint32_t item_flag_player_dropped = 0x1;  // on a player's dropped-item list
constexpr uint32_t item_flag_always_active = 0x2;   // stays on the active list in a container
constexpr uint32_t item_flag_in_vault = 0x4;
constexpr uint32_t item_flag_character_bound = 0x10;
enum item_quality_id : int32_t {
  item_quality_normal = 0,
  item_quality_inferior = 1,
  item_quality_magic = 2,     // one prefix
  item_quality_enhanced = 3,  // prefix and suffix
  item_quality_rare = 4,
  item_quality_ultra = 5,
  item_quality_unique = 6,
  item_quality_leveling_ancient = 7,
  item_quality_set = 8,
  item_quality_ancient_affix = 9,
  num_item_qualities = 16,
};
enum weapon_type_bits : int32_t {
  weapon_type_none = 0,
  weapon_type_wand = 1,
  weapon_type_staff = 2,
  weapon_type_sword_and_shield = 4,
  weapon_type_dual_swords = 8,
  weapon_type_mace_and_shield = 16,
  weapon_type_sword2h = 32,
  weapon_type_mace2h = 64,
  weapon_type_wand_or_staff_mask = 3,
  weapon_type_all_melee_mask = 0x7C,
};
//
// The first 364 bytes of an item unit's custom data, saved byte for byte as the item part of a
// unit save record, so every offset is part of the save format. Ids are unit ids or invalid_id;
// unit id 0 is a real slot, so an empty link is always invalid_id. Padding and reserved bytes
// are explicit: reserved_144 stays zero and reserved_292 all 0xFF as creation writes them.
struct item_custom_data {
  uint8_t identified;
  uint8_t in_world;     // lies in a world, linked into a tile list
  uint8_t never_decay;  // never removed for lying too long
  uint8_t reserved_3;
  int32_t on_ground_count;  // steps in a world since the last placing
  int32_t bounces;          // landings since the last throw; 5 at rest
  int32_t stack_count;      // 0 for classes that do not stack
  int32_t spawn_life;       // steps of pick-up protection left
  int32_t item_quality;     // item_quality_id
  int32_t prefix_string_id;
  int32_t suffix_string_id;
  int32_t rare_string_id;
  int32_t unique_string_id;
  int32_t delivery_string_id;
  int32_t unidentified_string_id;
  int32_t affix_description_id;
  int32_t weapon_delivery_type;  // -1 none
  int32_t wand_charges;
  int32_t wand_recharge_ticks;
  uint32_t crystal_id;  // socketed crystal of records before version 17
  int32_t crystal_shards;
  int32_t slot_shape;
  int32_t mushroom_type;
  int32_t gold;  // amount of a currency item
  int32_t cost;
  int32_t buyback_price;
  int32_t cooldown_ticks;  // -1 on an ancient: its lasting effect is on
  uint8_t can_upgrade;
  uint8_t reserved_97[3];
  int32_t eat_amount;
  int32_t max_stack;
  uint32_t item_flags;    // item_flag_*
  uint32_t total_slevel;  // summed feeding level of a food stack
  uint8_t ancient_tree[16];
  int32_t level_required;
  int32_t num_crystal_slots;
  int32_t unique_crystal_type;
  uint8_t reserved_144[92];               // zero
  int32_t original_slot;                  // container slot the item came from, -1 none
  uint32_t glow_id;                       // constant particle of the glow, invalid_id none
  uint32_t next_dropped;                  // next item on the owner's dropped-item list, invalid_id none
  int32_t enchant_id[num_enchant_slots];  // -1 a free slot
  uint32_t crystal_ids[max_crystal_slots];
  int32_t crystal_ancient_affix_id;
  uint32_t player_id;        // owning player while in a container
  uint32_t dropper_id;       // player whose dropped-item list holds the item
  uint8_t reserved_292[72];  // all 0xFF
};
static_assert(sizeof(item_custom_data) == 364);
static_assert(offsetof(item_custom_data, on_ground_count) == 4);
static_assert(offsetof(item_custom_data, stack_count) == 12);
static_assert(offsetof(item_custom_data, item_quality) == 20);
static_assert(offsetof(item_custom_data, prefix_string_id) == 24);
static_assert(offsetof(item_custom_data, affix_description_id) == 48);
static_assert(offsetof(item_custom_data, weapon_delivery_type) == 52);
static_assert(offsetof(item_custom_data, crystal_id) == 64);
static_assert(offsetof(item_custom_data, mushroom_type) == 76);
static_assert(offsetof(item_custom_data, gold) == 80);
static_assert(offsetof(item_custom_data, cooldown_ticks) == 92);
static_assert(offsetof(item_custom_data, can_upgrade) == 96);
static_assert(offsetof(item_custom_data, eat_amount) == 100);
static_assert(offsetof(item_custom_data, item_flags) == 108);
static_assert(offsetof(item_custom_data, total_slevel) == 112);
static_assert(offsetof(item_custom_data, ancient_tree) == 116);
static_assert(offsetof(item_custom_data, level_required) == 132);
static_assert(offsetof(item_custom_data, unique_crystal_type) == 140);
static_assert(offsetof(item_custom_data, reserved_144) == 144);
static_assert(offsetof(item_custom_data, original_slot) == 236);
static_assert(offsetof(item_custom_data, glow_id) == 240);
static_assert(offsetof(item_custom_data, next_dropped) == 244);
static_assert(offsetof(item_custom_data, enchant_id) == 248);
static_assert(offsetof(item_custom_data, crystal_ids) == 264);
static_assert(offsetof(item_custom_data, crystal_ancient_affix_id) == 280);
static_assert(offsetof(item_custom_data, player_id) == 284);
static_assert(offsetof(item_custom_data, dropper_id) == 288);
static_assert(offsetof(item_custom_data, reserved_292) == 292);
constexpr int item_save_size = (int)sizeof(item_custom_data);
extern unit *item_active_list;  // processed every step; members carry unit_flag_active_list
extern int32_t num_active_items;
extern unit *item_inactive_list;  // in containers, on the cursor, in vaults
extern int32_t num_inactive_items;
extern unit *item_delete_list;  // flagged unit_flag_delete, freed by destroy_items
// Empties the three lists and their counts (a game start).
void items_reset_lists();
// Counts the members of the active and the inactive item list.
void items_count_lists(int32_t *active, int32_t *inactive);
// Pushes the item on the active list and sets unit_flag_active_list.
void item_add_active_list(unit *item);
// Unlinks an item of the active list (asserts the flag); the flag stays.
void item_remove_active_list(unit *item);
// Clears unit_flag_active_list and pushes the item on the inactive list.
void item_add_inactive_list(unit *item);
// Unlinks an item of the inactive list (asserts the flag is clear).
void item_remove_inactive_list(unit *item);
// The item's record; null (asserted) for a null unit or one that is not an item.
item_custom_data *item_get_custom_data(unit *item);
const item_custom_data *item_get_custom_data(const unit *item);
// The item unit of an id; null (asserted) for invalid_id, an id out of range, a free slot or a
// unit that is not an item.
unit *item_from_id(uint32_t item_id);
// The item's class row; null (asserted) for a non-item or a class outside the table.
const item_definition_data *item_get_definition(const unit *item);
// Class-group predicates; false (asserted) for a class outside the table.
bool item_class_is_meat(int32_t item_class);
bool item_class_is_mushroom_or_dish(int32_t item_class);
bool item_class_is_egg_or_dish(int32_t item_class);
bool item_class_is_crop(int32_t item_class);
bool item_class_is_metal_bar(int32_t item_class);
bool item_class_is_health_potion(int32_t item_class);
bool item_class_is_any_mushroom(int32_t item_class);
bool item_class_is_scroll(int32_t item_class);
bool item_class_is_coffee(int32_t item_class);
bool item_class_is_milk(int32_t item_class);
bool item_class_is_honey(int32_t item_class);
// The mushroom colour index of a mushroom class; 0 (asserted) for any other class.
int32_t item_class_get_mushroom_index(int32_t item_class);
// Whether the class places a block (its block_class is not -1).
bool item_class_is_block(int32_t item_class);
// The block tile an item places, -1 when it is no block.
int32_t item_get_block_class(uint32_t item_id);
// The colour of the item's name (quality colour, else by the row's slot); white (asserted)
// without a record.
uint32_t get_quality_color(int32_t item_class, const item_custom_data *icd);
// The row's weapon_type; 0 after a failed check.
int32_t item_get_weapon_type(const unit *item);
int32_t item_id_get_weapon_type(uint32_t item_id);
// Whether the row's weapon_type has the wand bit.
bool item_is_wand(const unit *item);
// The tip of a wand or staff; the point is untouched (asserted) for anything else.
void item_get_weapon_flash(const unit *item, vector2d *point);
// The missile type and delivery flags a wand or staff fires (-1 and 0 after a failed check).
void item_get_delivery_missile_info(uint32_t item_id, int32_t *missile_type, uint32_t *delivery_flags,
                                    int32_t damage_type);
// The rank index an ancient's table of num_entries rows is read at: the item's stats.rank,
// clamped (asserted) into 0..num_entries - 1.
int32_t item_ancient_rank_index(const unit *item, int32_t num_entries);
// The block type 0..255 of a block item class; -1 for other classes (reported outside the table).
int32_t item_class_get_block_type(int32_t item_class);
// The string id of a class's display name; 0 (reported) outside the table.
int32_t item_get_class_name_id(int32_t item_class);
// Whether the item is identified (its stats count only then); false (asserted) for a non-item.
bool item_is_identified(unit *item);
// The object class an item places (its row's object_class), -1 (reported) for none.
int32_t item_get_object_class(uint32_t item_id);
// Kinds of an item class.
bool item_class_is_seed(int32_t item_class);
// Whether an item class is an ore.
bool item_class_is_ore(int32_t item_class);
// Whether the item of an id is identified; false (asserted) for an id that names no item.
bool item_id_is_identified(uint32_t item_id);
