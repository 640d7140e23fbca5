// Items: every item, in a world, in a container or on the cursor, is a unit of type
// unit_type_item whose custom-data area starts with an item_custom_data record. Items are made
// by item_new (or item_create, which first resolves the generic potion and crystal classes),
// placed in a world by item_place_in_dungeon and moved every step by process_items, and parked
// on the delete list by item_delete until destroy_items frees them at the end of the step.
// Every live item is on exactly one of the three item lists (active, inactive, delete).
//
// Use: uint32_t id = item_new(world, item_class, item_level, feed_level, count, depth);
//      item_change_worlds(id, world); item_place_in_dungeon(id, &where, false);
//      process_items() once per world step; destroy_items() when the step's units are freed.
//      item_custom_data *icd = item_get_custom_data(u);   (null, asserted, for a non-item)
//      item_save(buffer, u) / item_load(buffer, u, &size) for the item part of a unit record.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/ec_matrix.h"
#include "core/ec_types.h"
#include "items/g_items_pickup.h"
#include "items/g_items_socket.h"
#include "items/g_items_stack.h"
#include "items/item_defs.h"
#include "player/g_player_inventory.h"

struct unit;

constexpr int max_ilevel = 100;
constexpr int max_crystal_slots = 4;
constexpr int num_enchant_slots = 4;
constexpr int item_record_version = 22;  // data_version of items made now
constexpr int max_item_verts = 6144;     // vertices of one view's items (1024 quads)
constexpr int max_item_name_boxes = 32;
constexpr int num_item_icons = 1024;
constexpr int item_world_lifetime = 36000;        // steps in a world before an item decays
constexpr int item_block_world_lifetime = 18000;  // the same for a block item
constexpr int item_spawn_life = 30;               // steps of pick-up protection after a placing
constexpr int item_bounces_at_rest = 5;

// Item classes the item code treats by number.
constexpr int32_t item_type_gold = 0;
constexpr int32_t item_type_homestone = 114;
constexpr int32_t item_type_wand_physical = 159;
constexpr int32_t item_type_wand_good_poison = 170;
constexpr int32_t item_type_random_ancient = 249;
constexpr int32_t item_type_generic_health_potion = 457;
constexpr int32_t item_type_generic_crystal = 458;
constexpr int32_t item_type_random_unique = 486;
constexpr int32_t item_type_random_seed = 512;
constexpr int32_t item_type_compost_currency = 674;
constexpr int32_t item_type_quartz_normal = 718;
constexpr int32_t item_type_heroic_emblem = 1021;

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

// ---- The item record ----------------------------------------------------------------------------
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

// ---- Item lists (game image; reset when a game starts) -----------------------------------------

extern unit *item_active_list;  // processed every step; members carry unit_flag_active_list
extern int32_t num_active_items;
extern unit *item_inactive_list;  // in containers, on the cursor, in vaults
extern int32_t num_inactive_items;
extern unit *item_delete_list;  // flagged unit_flag_delete, freed by destroy_items
extern int32_t num_item_verts;
extern int32_t num_item_name_boxes;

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

// ---- Record and definitions ---------------------------------------------------------------------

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
bool item_class_is_ore(int32_t item_class);
bool item_class_is_metal_bar(int32_t item_class);
bool item_class_is_seed(int32_t item_class);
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

// ---- Creation and removal -----------------------------------------------------------------------

// Creates (not places) an item; invalid_id when none is made. The feed level is the level of a
// food class, count is clamped to 1..max_stack, depth (tile row, 0 none) steers the unique pick.
uint32_t item_new(uint32_t world_id, int32_t item_class, int32_t item_level, int32_t feed_level, int32_t count,
                  int32_t depth);
// item_new with count 1 after resolving the generic health potion and crystal classes.
uint32_t item_create(uint32_t world_id, int32_t item_class, int32_t item_level, int32_t feed_level, int32_t depth);
// A weapon class of a kind the players' classes use for a placeholder wand class 159..170.
int32_t convert_to_class_weapon_type(int32_t item_class);
// A random unique class of a rarity 1..3 (with the zone's unique crystal at rarity 1 and a depth).
int32_t item_do_unique_pick(uint32_t world_id, int32_t rarity, int32_t depth);
// A random ancient class of a rolled rarity.
int32_t item_do_ancient_pick();
int32_t item_health_potion_class_for_ilevel(int32_t item_level);
int32_t item_crystal_class_for_depth(uint32_t world_id, int32_t depth);
// Name, collision box, reserved bytes and list membership of a new or loaded item.
void item_init_common(unit *item);
// max_stack from the row and the current player's stack perks.
void item_set_stack_size(unit *item);
int32_t item_get_base_feed_amount(unit *item);
void item_scale_eat_amount(unit *item);
void item_init_feed_amount(unit *item);
void item_set_required_level(unit *item);
// The highest level requirement of the item and its socketed crystals.
int32_t item_get_level_req(unit *item);
int32_t item_class_get_armor_ilevel(int32_t item_class);
int32_t item_get_armor_ilevel(unit *item);
void item_armor_set_armor_hp(unit *item, int32_t level);
void item_update_armor_stats(uint32_t item_id);
void item_set_character_bound(unit *item);
bool item_is_character_bound(const unit *item);
bool item_id_is_character_bound(uint32_t item_id);

// Flags an item for deletion and takes it off its list and the clients' selections.
void item_delete(unit *item);
void item_id_delete(uint32_t item_id);
// Deletes the item when it has the class (invalid_id), else answers its id (also when no item has it).
uint32_t item_if_class_then_delete(uint32_t item_id, int32_t item_class);
// Changes the class (and the name) of an item of class old_class; answers the id.
uint32_t item_if_class_then_change_class(uint32_t item_id, int32_t old_class, int32_t new_class);
// Takes the item off its list and frees it at once.
void item_force_free(uint32_t item_id);
// Unlinks the item from the world and frees its unit slot.
void item_free(unit *item);
// Frees every item on the delete list.
void destroy_items();

// ---- Quality and affixes ------------------------------------------------------------------------

int32_t item_roll_quality();
int32_t item_roll_wand_grade(bool good);
// The item level of a drop at a row of a world.
int32_t item_get_drop_ilevel(uint32_t world_id, int32_t depth);
// One bonus roll: grows with percent (the item level), spreads by +-high/5, at least 1.
int32_t item_roll_stat(int32_t low, int32_t high, int32_t percent);
void item_add_stat_affix(unit *item, bool as_prefix);
void item_add_enhanced_damage_affix(unit *item, bool as_prefix);
void item_add_magic_find(unit *item, bool as_prefix);
void item_add_stat_to_damage_suffix(unit *item);
void item_choose_prefix(unit *item);
void item_choose_suffix(unit *item);
void item_add_prefix(unit *item);
void item_add_suffix(unit *item);
void item_become_rare(unit *item);
void item_become_ultra(unit *item);
void wand_become_ultra(unit *item);
void crystal_become_unique(unit *item);
void item_add_random_rare_string(unit *item);
void add_weapon_affixes(unit *item, int32_t grade);
void calculate_wand_recharge(unit *item);

// ---- Treasure tables ----------------------------------------------------------------------------

// An item class from a treasure table (following table outcomes), or -1.
int32_t do_treasure_pick(int32_t table);
// As do_treasure_pick; table 16 first rolls for a unique against the magic find.
int32_t treasure_pick(uint32_t world_id, int32_t table);
// A rarity 1..3.
int32_t treasure_roll_quality();

// ---- Kind builders ------------------------------------------------------------------------------

void create_wand(unit *item);
void create_melee_delivery_type(unit *item);
void create_sword_and_shield(unit *item);
void create_dual_swords(unit *item);
void create_mace_and_shield(unit *item);
void create_sword2h(unit *item);
void create_mace2h(unit *item);
void create_armor(unit *item, int32_t item_level);
void create_nightmare_armor(unit *item, int32_t resistance, int32_t level, int32_t best_grade);
void add_purple_armor_affixes(unit *item, int32_t quality);
void create_unique_armor(unit *item, int32_t item_level);
void unique_item_set_stats(unit *item);
int32_t unique_item_roll_stat(int32_t base, int32_t level);
void set_standard_chest_armor(unit *item);
void set_standard_helm_armor(unit *item);
void set_standard_leg_armor(unit *item);
void set_standard_boot_armor(unit *item);
void enhance_armor(unit *item);
// Rolls a crystal; answers the class the item continues with.
int32_t create_crystal(unit *item);
void create_ring(unit *item);
void create_enchant_book(unit *item);

// ---- Queries and items in the world -------------------------------------------------------------

int32_t item_get_class(uint32_t item_id);
bool item_is_class(uint32_t item_id, int32_t item_class);
int32_t item_get_slot(const unit *item);
int32_t item_id_get_slot(uint32_t item_id);
int32_t item_handedness(uint32_t item_id);
bool item_is_usable_unique(const unit *item);
// The icon box of a class; null (asserted) for a class or icon out of range.
const box *item_class_get_icon_uvs(int32_t item_class);
// The block type 0..255 of a block item class; -1 for other classes (reported outside the table).
int32_t item_class_get_block_type(int32_t item_class);
// The string id of a class's display name; 0 (reported) outside the table.
int32_t item_get_class_name_id(int32_t item_class);
// The icon box of an item and, when tint is not null, its cooldown tint.
const box *item_get_icon_uvs(uint32_t item_id, uint32_t *tint);
int32_t item_get_action_mode(uint32_t item_id);
int32_t item_get_charges(uint32_t item_id);
void item_set_charges(uint32_t item_id, int32_t charges);
void item_change_worlds(uint32_t item_id, uint32_t world_id);
void item_change_worlds_wrap(uint32_t item_id, uint32_t world_id);
void item_if_ancient_then_reset(uint32_t item_id, bool flag);
// Resets the ancient of that class (not all of its effects); other items are left alone.
void item_if_ancient_class_then_reset(uint32_t item_id, int32_t item_class);
// Drops an item that is not in a world at a position of its world with a random throw; false
// when it was not placed (bad id, already in a world, solid tiles at the position).
bool item_place_in_dungeon(uint32_t item_id, const vector2d *position, bool never_decay);
// One step of every item on the active list.
void process_items();
// (Re)starts the glow of an item that glows.
void item_add_glow(unit *item);
// The ground under an item went away: when hard, it starts to drop.
void item_fall(unit *item, bool hard);
// Deletes an item on a world redo unless it survives out of the world.
void item_attempt_reset_delete(unit *item);
void item_mark_player_dropped(unit *player, uint32_t item_id, int32_t slot);
// The next item of the owner's dropped-item list, invalid_id at its end (unit id 0 is a real id).
uint32_t item_get_dropped_next(uint32_t item_id);
// Writes the item's link on its owner's dropped-item list.
void item_set_dropped_next(uint32_t item_id, uint32_t next_id);
void items_retrieve_player_dropped(const vector2d *position);

// ---- Save records -------------------------------------------------------------------------------

// Copies the record into buffer; 364, or 0 after a failed check.
int32_t item_save(uint8_t *buffer, unit *item);
// Restores an item whose unit header is read; false when the record is refused.
bool item_load(const uint8_t *buffer, unit *item, int32_t *size);
void item_do_id_remap(unit *item);
void items_do_id_remap();
// Brings an item of an older data version up to item_record_version.
void check_upgrade_item(unit *item);
void items_fix_crystal_bug();
void item_set_player_id(uint32_t item_id, uint32_t player_id);

// ---- Drawing ------------------------------------------------------------------------------------

// One vertex of the items' model: position, depth, icon-sheet coordinates, texture factor, colour.
struct item_vertex {
  float x, y, depth, u, v, factor;
  uint32_t colour;
};
static_assert(sizeof(item_vertex) == 28);
extern item_vertex item_verts[max_item_verts];    // the current view's item vertices
extern box item_name_boxes[max_item_name_boxes];  // window rectangles of the names drawn so far

// Builds the item's vertices in the current view (icon, outline; name when asked).
void item_draw(unit *item, bool show_name);
// Hands the view's item vertices to the items' model.
void items_verticies_to_model();

// ---- Later item services (stand-ins until they are built) --------------------------------------

struct safestring;
// Fills scratch_string with the item's name and answers it.
safestring *item_get_name(uint32_t item_id);
// Resets an ancient's lasting effect.
void do_ancient_reset(unit *item, bool flag);
// The ten node levels of the item's ancient skill tree; null (asserted) for invalid_id or an id
// that names no item.
const uint8_t *item_get_ancient_tree__g_items(uint32_t item_id);

// ---- item queries of the player's actions -------------------------------------------------------
// The item definition's handedness (0..5); 1 for invalid_id.
int32_t item_handedness(uint32_t item_id);
// The action mode the item gives its holder (0..15).
int32_t item_get_action_mode(uint32_t item_id);
// Whether the item is a placeable block, a blueprint, a unique with a use of its own.
bool item_is_block(uint32_t item_id);
// The tile class a block item places, -1 for none.
int32_t item_get_block_class(uint32_t item_id);
// Whether a usable unique may operate (identified and not cooling down).
bool unique_item_can_operate(unit *item);
// ---- Item queries and container services the player uses ----------------------------------------
struct unit;
// The look of an item (its class row's gfx_offset); 0 for invalid_id.
int32_t item_get_look(uint32_t item_id);
int32_t item_unit_get_look(unit *item);
// The outfit look of an outfit item; 0 for invalid_id.
int32_t item_get_outfit(uint32_t item_id);
// The item's class; -1 for an id that names no item.
int32_t item_get_class(uint32_t item_id);
// Takes the item off its list and frees it at once.
void item_force_free(uint32_t item_id);
// The level required to use the item, its crystals included.
int32_t item_get_level_req(unit *item);
// Whether the item is identified (its stats count only then); false (asserted) for a non-item.
bool item_is_identified(unit *item);
// The equipment slot of the item's class (0: held in hand).
int32_t item_id_get_slot(uint32_t item_id);
// Charges of a wand or staff (0 any other item, -1 none recorded); setting leaves others alone.
int32_t item_get_charges(uint32_t item_id);
void item_set_charges(uint32_t item_id, int32_t charges);
bool item_is_staff(unit *item);
bool item_is_pick(unit *item);
// The damage type of a weapon item.
int32_t item_get_damage_type(unit *item);
// Marks the item dropped by the player from a slot (-1 equipment) and links it into its list.
void item_mark_player_dropped(unit *player, uint32_t item_id, int32_t slot);
void item_change_worlds(uint32_t item_id, uint32_t world_id);
// The item dropped before this one (-1 at the end; 0 read as -1), and its writer.
uint32_t item_get_dropped_next(uint32_t item_id);
void item_set_dropped_next(uint32_t item_id, uint32_t next_id);
// Starts the item's cooldown when it is of the item class.
void item_activate_ancient_item_cooldown(uint32_t item_id, int32_t item_class);
// Resets an ancient item's ranks (refunding their gold when asked); others are left alone.
void item_attempt_ancient_respec(uint32_t item_id, bool refund);
// The pet type of a pet item.
int32_t item_get_ambient_pet_type(uint32_t item_id);
// Unlocks the item's cosmetic in the closet; true when new.
bool item_id_check_closet_unlock(uint32_t item_id);
bool item_is_blueprint(uint32_t item_id);
// Whether the item lies in the world.
bool item_is_in_world(uint32_t item_id);
// Fills and commits the popup of an item lying in the world (pick-up hint when in range).
void item_set_world_popup(unit *item, bool in_range);
// Fills and commits the hover popup of an item in a container (name, stats, prices) by the options.
void item_fill_popup(uint32_t item_id, bool option_a, bool option_b, bool option_c);
// Deals first .. first + 7 over the 8 entries through the random picker (8 draws); unused is not read.
void items_init_mushrooms(uint32_t *entries, int32_t unused, int32_t first);
// Plants the selected hotbar seed near a mound; whether it was planted.
bool player_operate_hotbar_seeds(bool show_messages);
// Blueprint items (the layouts are the world's, src/world/g_blueprint.h).
// Points the three layers at the decoded layouts of the item's type (decoding it unless
// current_blueprint_id is the item already, which it then becomes); null pointers for no blueprint.
void item_get_blueprints(uint32_t item_id, const int32_t **foreground, const int32_t **background,
                         const int32_t **farback);
// The blueprint type 0..15 of a blueprint item, -1 for other items.
int32_t item_get_blueprint_type(uint32_t item_id);
// The blueprint type of an item class, -1 for classes that are no blueprint.
int32_t item_class_get_blueprint_type(int32_t item_class);
// The object class an item places (its row's object_class), -1 (reported) for none.
int32_t item_get_object_class(uint32_t item_id);
// ---- Services the world objects use ---------------------------------------------------------------
// Kinds of an item class.
bool item_class_is_seed(int32_t item_class);
bool item_class_is_crop(int32_t item_class);
bool item_class_is_ore(int32_t item_class);
bool item_class_is_any_mushroom(int32_t item_class);
// An item class of a treasure table for a world; -1 when the table gives none.
int32_t treasure_pick(uint32_t world_id, int32_t table);
// A quality roll 0..4 (draws from the random source).
int32_t item_roll_quality();
// The health potion class of an item level.
int32_t item_health_potion_class_for_ilevel(int32_t item_level);
// The crystal family of the ore at a row of a world.
int32_t item_ore_class_for_depth(uint32_t world_id, int32_t row);
// The item class a treasure table yields in a world (invalid_id when none).
int32_t treasure_pick(uint32_t world_id, int32_t table);

// ---- Save records (the unit layer writes the header, the items their 364-byte part) ----
// Copies the item's part into buffer; 364, or 0 after a failed check.
int32_t item_save(uint8_t *buffer, unit *item);
// Restores an item whose unit header is read from 364 bytes; the bytes used in *size; false when
// the record is refused.
bool item_load(const uint8_t *buffer, unit *item, int32_t *size);
// Maps the unit ids held by every item on both item lists except vault items.
void items_do_id_remap();
// Brings an item of an older data version up to the current one.
void check_upgrade_item(unit *item);
// Whether the item is in the account vault.
bool item_is_in_vault(const unit *item);
// Whether the item belongs to a character: dropped by its player in the world, or held by one.
bool item_is_on_character(const unit *item);
// The player owning or having dropped the item, invalid_id when none.
uint32_t item_get_player_id(const unit *item);
// A character moves into a new world: an item in the world its player did not drop is deleted,
// one it dropped hops at the player's position in world 0; items elsewhere stay.
void item_new_world(unit *item, const vector2d *player_position);

// ---- Services of the player's save upgrades ----
// Whether an item class is an ore.
bool item_class_is_ore(int32_t item_class);
// Recomputes the armour stats of an armour item (nothing for other items or invalid_id).
void item_update_armor_stats(uint32_t item_id);
// Resets an ancient item's skill ranks (flag: with refund).
void item_if_ancient_then_reset(uint32_t item_id, bool flag);
// Records the player owning a held item.
void item_set_player_id(uint32_t item_id, uint32_t player_id);
// The stack count of an item; 0 for invalid_id or an item that does not stack.
int32_t item_get_stack_count(uint32_t item_id);

// ---- Cursor-use items (a game start clears them) ---------------------------------------------------
extern uint32_t identify_scroll_id;  // the identify scroll whose cursor is active, invalid_id none
extern uint32_t enchant_book_id;
extern uint32_t unbind_key_id;
bool item_operate(uint32_t item_id);
// ---- Later item services the containers use ----------------------------------------------------
// Whether the item's class is ancient.
bool item_is_ancient(uint32_t item_id);
// Whether the item takes effect at once from the hotbar; whether it is eaten or drunk.
bool item_can_instant_use(uint32_t item_id);
bool item_is_consumable(uint32_t item_id);
// Uses the item (refilling from the bag when asked); true when it was used up and deleted.
bool item_consume(uint32_t item_id, bool refill);
// Starts the cooldown of a reusable tool.
void unique_item_set_cooldown(uint32_t item_id);
// Sockets the held crystal into the item of an inventory or equipment slot; true when it took.
bool try_crystal_into_inv_item(unit *player, int32_t slot);
bool try_crystal_into_equip_item(unit *player, int32_t slot);
// Whether no unique crystal in the item clashes with the crystals the player wears.
bool player_check_equipment_item_for_equipped_unique_crystals(unit *player, uint32_t item_id);
// Whether an armour slot (1..4) other than skip_item holds a crystal other than skip_crystal of
// the unique type.
bool player_check_equipped_unique_crystal_type(unit *player, uint32_t skip_item, uint32_t type, uint32_t skip_crystal);
// Whether the item of an id is identified; false (asserted) for an id that names no item.
bool item_id_is_identified(uint32_t item_id);
// Starts the cooldown of an ancient picked up.
void item_if_pick_up_ancient_set_cooldown(uint32_t item_id);
// Takes the first crystal of the list out onto the cursor when there is room.
void do_crystal_removal(unit *player, uint32_t item_id, const uint32_t *crystal_ids);
// Whether an item can be operated (used from the inventory); whether a seed can be planted here
// (0, or the error 1, 2 or 3).
bool item_can_operate(uint32_t item_id);
int32_t item_can_plant(uint32_t item_id);
// Activates an ancient item (its effect at once, or its lasting effect); whether an ancient needs a
// target chosen first; its cooldown in steps.
void item_use_ancient(unit *item);
bool item_ancient_needs_target(uint32_t item_id);
int32_t item_get_cooldown(uint32_t item_id);
