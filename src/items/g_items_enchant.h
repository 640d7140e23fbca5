// Enchantments and the cooldowns of unique and special items: the enchant books, the stats an
// enchantment adds, the fixed cooldown lengths and the enchantment lines of a tooltip.
//
// Use: popup_add_cooldown(unique_get_max_cooldown(item));
#pragma once
#include <cstdint>

struct unit;

// The full cooldown of a usable unique item in steps; 0 (reported) for a class not in the table.
int32_t unique_get_max_cooldown(unit *item);
// The full cooldown of a special item in steps; 0 (reported) for a class not in the table.
int32_t special_item_get_max_cooldown(unit *item);
// Appends the item's enchantment lines to the popup being built (a blank line first when asked).
void item_popup_enchant_info(unit *item, bool blank_first);
