// Item quality and affixes: the quality and wand-grade rolls, the drop item level, the stat rolls
// and the prefixes, suffixes, rare names and ultra upgrades an item gets when it is made.
//
// Use: int32_t quality = item_roll_quality();  item_add_prefix(item);
#pragma once
#include <cstdint>

struct unit;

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
// A quality roll 0..4 (draws from the random source).
int32_t item_roll_quality();
