// Reading scrolls and books: the effect of every readable class, the identify and unbind cursors
// that wait for a click on an item, identifying, and the ring-recipe query.
//
// Use: uint32_t refusal = item_read(item);   invalid_id when read, else the message's string id
#pragma once
#include <cstdint>

struct unit;

// Reads the item for the current client's player: invalid_id when read, otherwise 111 (not now, or
// not readable), 249 (its recipes known) or 832 (the dungeon redo refused).
uint32_t item_read(unit *item);
// Applies the current client's identify cursor to an item; true when it was identified.
bool item_use_identify_scroll(uint32_t item_id);
// Identifies an item (a mushroom: its colour for the player); false when it already was.
bool item_identify(unit *item);
// For a ring-recipe item, whether the player knows its recipe group; false for other classes.
bool item_is_known_ring_recipe(unit *item);
// Takes a used-up scroll, book or key out of the current player's slot holding it (inventory,
// ancient bar, bank, altar, refrigerator, account vault); false when no slot held it.
bool item_read_take_out_of_slots(uint32_t item_id);
