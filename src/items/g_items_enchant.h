// Enchantments and the fixed cooldowns of usable unique and special items. An item holds up to
// four enchantments (enchant_id[0..3], invalid_id free), taught by the enchant books 728..731 and
// applied to the item's own stats once, when written. An enchant book keeps the kind it teaches in
// its enchant_id[0].
//
// Use: if (item_use_enchantment_book(target_id)) ...;   with the enchant cursor active
//      icd->cooldown_ticks = unique_get_max_cooldown(item);
#pragma once
#include <cstdint>

struct unit;

constexpr int32_t num_enchant_kinds = 40;

bool item_class_is_enchant_book(int32_t item_class);
// Applies the kind held in enchant_id[slot] to the item's stats (a value outside 0..39 changes
// nothing; anything but invalid_id there is reported).
void item_calculate_enchantments(unit *item, int32_t slot);
// The current client's pending enchant book used on an item; true when an enchantment was written.
bool item_use_enchantment_book(uint32_t target_id);
// The string id of a kind's tooltip line and its colour; -1 and 0 for a kind outside 0..39.
int32_t item_enchant_string_id(int32_t kind);
uint32_t item_enchant_colour(int32_t kind);
// The cooldown a usable unique or special item starts; 0 (asserted) for other items and classes.
int32_t unique_get_max_cooldown(unit *item);
int32_t special_item_get_max_cooldown(unit *item);
// The unique leveler digs the ground under the player; the cooldown to start.
int32_t use_unique_leveler(unit *item, unit *player);
// The cornucopias (583: fills hunger, 587: its buff); the cooldown to start.
int32_t use_cornucopia(unit *item, unit *player);
// Appends the item's enchantment lines (and its free-slot count) to the popup being built.
void item_popup_enchant_info(unit *item, bool blank_line_first);
