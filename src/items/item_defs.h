// Data-table rows of the item subsystem, as they stand in xls\equipment_slots.zdt,
// xls\items.zdt, xls\treasure.zdt, xls\recipes.zdt and xls\runewords.zdt. An item's class is
// its row in the items table; reference columns hold a row number of another table, -1 none.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int max_item_defs = 1280;  // the items table must stay below this many rows
constexpr int num_equipment_slots = 12;
constexpr int num_recipes = 284;  // the recipe table has exactly this many rows
constexpr int num_treasure_outcomes = 5;
constexpr int num_runeword_items = 7;

constexpr int equipment_slot_hands = 0;
constexpr int equipment_slot_head = 1;
constexpr int equipment_slot_ring = 5;
constexpr int equipment_slot_hat = 7;
constexpr int equipment_slot_pet = 8;
constexpr int equipment_slot_back = 10;
constexpr int equipment_slot_outfit = 11;

struct equipment_slot_definition_data {
  char equipment_slot[64];
  int32_t display_string;
  uint8_t has_stats;  // an item worn here adds its stats
  uint8_t reserved_69[3];
};
static_assert(sizeof(equipment_slot_definition_data) == 72);
static_assert(offsetof(equipment_slot_definition_data, display_string) == 64);
static_assert(offsetof(equipment_slot_definition_data, has_stats) == 68);

struct item_definition_data {
  char item_type[64];
  int32_t display_string;
  int32_t desc_string;
  int32_t use_sound;
  int32_t inv_sound;
  int32_t gfx_offset;
  float weapon_end_x;
  float weapon_end_y;
  uint8_t descent_drop;
  uint8_t show_ilevel;
  uint8_t show_desc;
  uint8_t char_bound;
  int32_t slot;  // equipment slot; also called equipment_slot by the checks
  int32_t icon;
  int32_t rightarm_index;
  int32_t handed;
  int32_t weapon_type;  // one weapon kind bit, 0 not a weapon
  uint8_t is_pick;
  uint8_t is_axe;
  uint8_t is_hoe;
  uint8_t reserved_119;
  int32_t potion_type;
  uint8_t is_scroll;
  uint8_t is_mushroom;
  uint8_t is_ancient;
  uint8_t reserved_127;
  int32_t ancient_rarity;
  int32_t ancient_ranks;
  int32_t ancient_version;
  int32_t unique_rarity;
  int32_t region;
  uint8_t is_blueprint;
  uint8_t reserved_149[3];
  int32_t is_runeword;
  uint8_t is_ambient;
  uint8_t reserved_157[3];
  int32_t is_crop;
  uint8_t is_ore;
  uint8_t is_metal_bar;
  uint8_t is_special;
  uint8_t can_enchant;
  int32_t season_flags;
  int32_t block_class;    // tile row, -1 not a block
  int32_t object_class;   // object row, -1 none
  int32_t operate_class;  // item row, -1 none
  int32_t extra_percent;
  uint8_t is_consumable;
  uint8_t reserved_189[3];
  int32_t feed;
  int32_t slevel_req;
  int32_t stack_count;
  uint8_t auto_pickup;
  uint8_t reserved_205[3];
  int32_t slot_shape;
  int32_t crystal_shape;
  int32_t damage_type;
  int32_t min_damage;
  int32_t max_damage;
  int32_t atk_rate;
  int32_t reserved_232;
  int32_t emblem_cost;
  int32_t compost_cost;
  int32_t gold_cost;
  int32_t sell_percent;
  uint8_t can_trash;
  uint8_t reserved_253[3];
};
static_assert(sizeof(item_definition_data) == 256);
static_assert(offsetof(item_definition_data, display_string) == 64);
static_assert(offsetof(item_definition_data, gfx_offset) == 80);
static_assert(offsetof(item_definition_data, descent_drop) == 92);
static_assert(offsetof(item_definition_data, slot) == 96);
static_assert(offsetof(item_definition_data, weapon_type) == 112);
static_assert(offsetof(item_definition_data, is_pick) == 116);
static_assert(offsetof(item_definition_data, potion_type) == 120);
static_assert(offsetof(item_definition_data, is_scroll) == 124);
static_assert(offsetof(item_definition_data, ancient_rarity) == 128);
static_assert(offsetof(item_definition_data, region) == 144);
static_assert(offsetof(item_definition_data, is_blueprint) == 148);
static_assert(offsetof(item_definition_data, is_runeword) == 152);
static_assert(offsetof(item_definition_data, is_ambient) == 156);
static_assert(offsetof(item_definition_data, is_crop) == 160);
static_assert(offsetof(item_definition_data, is_ore) == 164);
static_assert(offsetof(item_definition_data, can_enchant) == 167);
static_assert(offsetof(item_definition_data, season_flags) == 168);
static_assert(offsetof(item_definition_data, block_class) == 172);
static_assert(offsetof(item_definition_data, extra_percent) == 184);
static_assert(offsetof(item_definition_data, is_consumable) == 188);
static_assert(offsetof(item_definition_data, feed) == 192);
static_assert(offsetof(item_definition_data, stack_count) == 200);
static_assert(offsetof(item_definition_data, auto_pickup) == 204);
static_assert(offsetof(item_definition_data, slot_shape) == 208);
static_assert(offsetof(item_definition_data, damage_type) == 216);
static_assert(offsetof(item_definition_data, atk_rate) == 228);
static_assert(offsetof(item_definition_data, emblem_cost) == 236);
static_assert(offsetof(item_definition_data, sell_percent) == 248);
static_assert(offsetof(item_definition_data, can_trash) == 252);

struct treasure_definition_data {
  char treasure_table[64];
  // Outcome k: weight (<= 0 never chosen), item class (-1 none), else table to consult.
  int32_t weight_0, item_0, table_0;
  int32_t weight_1, item_1, table_1;
  int32_t weight_2, item_2, table_2;
  int32_t weight_3, item_3, table_3;
  int32_t weight_4, item_4, table_4;
};
static_assert(sizeof(treasure_definition_data) == 124);
static_assert(offsetof(treasure_definition_data, weight_0) == 64);
static_assert(offsetof(treasure_definition_data, weight_1) == 76);
static_assert(offsetof(treasure_definition_data, weight_4) == 112);
static_assert(offsetof(treasure_definition_data, table_4) == 120);

struct recipe_definition_data {
  char recipe_name[64];
  int32_t desc_string;  // -1 none
  int32_t sort_order;   // a permutation of 0..283 over the table
  int32_t reveal_group;
  int32_t category;  // 0..10
  int32_t final_item;
  int32_t final_quantity;
  int32_t quantity_1, quantity_2, quantity_3, quantity_4;
  int32_t item_1, item_2, item_3, item_4;
  int32_t mushroom_1, mushroom_2, mushroom_3, mushroom_4;
  int32_t nearby_object;  // object class, -1 none
  int32_t crystal_shards;
  int32_t compost;
};
static_assert(sizeof(recipe_definition_data) == 148);
static_assert(offsetof(recipe_definition_data, sort_order) == 68);
static_assert(offsetof(recipe_definition_data, reveal_group) == 72);
static_assert(offsetof(recipe_definition_data, final_item) == 80);
static_assert(offsetof(recipe_definition_data, quantity_1) == 88);
static_assert(offsetof(recipe_definition_data, item_1) == 104);
static_assert(offsetof(recipe_definition_data, mushroom_1) == 120);
static_assert(offsetof(recipe_definition_data, nearby_object) == 136);
static_assert(offsetof(recipe_definition_data, compost) == 144);

struct runeword_definition_data {
  char runeword[64];
  int32_t final_item;  // -1 none
  int32_t armor_slot;  // -1 none
  uint8_t any_weapon;
  uint8_t reserved_73[3];
  int32_t weapon_type;
  uint8_t any_crystal;
  uint8_t reserved_81[3];
  int32_t runeword_item;
  int32_t item_1, item_2, item_3, item_4, item_5, item_6, item_7;
};
static_assert(sizeof(runeword_definition_data) == 116);
static_assert(offsetof(runeword_definition_data, final_item) == 64);
static_assert(offsetof(runeword_definition_data, any_weapon) == 72);
static_assert(offsetof(runeword_definition_data, weapon_type) == 76);
static_assert(offsetof(runeword_definition_data, any_crystal) == 80);
static_assert(offsetof(runeword_definition_data, runeword_item) == 84);
static_assert(offsetof(runeword_definition_data, item_1) == 88);
static_assert(offsetof(runeword_definition_data, item_7) == 112);

// ---- the data tables of these records (loaded by core/ec_tables.h) --------------------

extern equipment_slot_definition_data *equipment_slot_definitions;
extern int32_t num_equipment_slot_definitions;
extern item_definition_data *item_definitions;
extern int32_t num_item_definitions;
extern treasure_definition_data *treasure_definitions;
extern int32_t num_treasure_definitions;
extern recipe_definition_data *recipe_definitions;
extern int32_t num_recipe_definitions;
extern runeword_definition_data *runeword_definitions;
extern int32_t num_runeword_definitions;

// The recipe row at each crafting-list position; -1 where no row claimed the position. The
// crafting panel walks it as recipe_order; the loader's own name for it is recipe_sort_index.
extern int32_t recipe_order[num_recipes];
inline constexpr int32_t (&recipe_sort_index)[num_recipes] = recipe_order;

// Checked row access: the row, or null with an assertion when the index lies outside the table
// actually loaded.
const item_definition_data *item_definition_get(int32_t item_class);
const recipe_definition_data *recipe_definition_get(int32_t row);
// Describes these tables to the data-table loader with their derived fields (image-init).
void item_defs_image_init();
