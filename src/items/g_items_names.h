// Item names and popups: the display name of an item and the popups of an item in the world and in
// a container.
//
// Use: safestring *name = item_get_name(id);
#pragma once
#include <cstdint>

struct unit;
struct safestring;

// Fills scratch_string with the item's name and answers it.
safestring *item_get_name(uint32_t item_id);
// Fills and commits the popup of an item lying in the world (pick-up hint when in range).
void item_set_world_popup(unit *item, bool in_range);
// Fills and commits the hover popup of an item in a container (name, stats, prices) by the options.
void item_fill_popup(uint32_t item_id, bool option_a, bool option_b, bool option_c);
