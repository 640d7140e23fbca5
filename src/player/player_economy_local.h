// Declarations shared by the player's currency, trade, crafting and building modules.
#pragma once
#include <cstdint>

struct unit;
struct pcd_data;

// Puts a new item (a bought or crafted product) onto the cursor: stacked onto the held item when
// it stacks there, else into the inventory and picked up from its slot. What cannot be placed
// (a leftover of the stack, an inventory with no room) is dropped at the player's feet.
void economy_deliver_to_cursor(unit *player, uint32_t item_id);
// Drops an item of no container at the player's feet.
void economy_drop_at_feet(unit *player, uint32_t item_id);
// The stack count and stack limit of an item (1 and 1 for a class that does not stack).
void economy_stack_room(uint32_t item_id, int32_t *count, int32_t *limit);
