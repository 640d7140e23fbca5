// Transforming an item in place at the altar: special wand and melee classes, runewords, armour
// set pieces and the ancient affix of a crystal. Each keeps the item's id and its stats and adds
// fixed and rolled gains. The class queries item_is_staff and item_get_ambient_pet_type of
// g_items_world.h live here too.
//
// Use: item_wand_upgrade(wand, 858);  item_weapon_to_runeword(weapon, row);
#pragma once
#include <cstdint>

struct unit;

// The wand (weapon type 1) or melee weapon becomes the special class; refused (asserted,
// unchanged) for another weapon kind, a melee target of another weapon type or a class outside
// the table.
void item_wand_upgrade(unit *item, int32_t target_class);
void item_melee_upgrade(unit *item, int32_t target_class);
// The four runeword base gains of a weapon (attack power, vitality, intelligence or dexterity,
// vigor), one draw each.
void create_runeword_upgrade(unit *weapon);
// The weapon takes a random rare name and, for runeword rows 8..12, that runeword's gains.
void item_weapon_to_runeword(unit *weapon, int32_t kind);
// The armour piece becomes the set class of the same slot (a set piece is left alone).
void item_armor_to_set(unit *armor, int32_t set_class);
// The crystal takes its one ancient affix (0..15 set a class flag and a name) and becomes the
// affixed class of its group.
void item_crystal_add_ancient_affix(unit *crystal, int32_t affix);
// Whether the class is an armour set piece.
bool item_class_is_set_piece(int32_t item_class);
