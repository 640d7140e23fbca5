// Item kind builders: the stats of a new item by its kind (wands, melee weapons, armour, unique
// armour, crystals, rings, enchant books), run by the item creation.
//
// Use: create_wand(item);   for a new wand whose record is set up
#pragma once
#include <cstdint>

struct unit;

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
