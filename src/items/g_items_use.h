// Using items: consuming (eating, drinking, instant use from the hotbar), operating items from the
// inventory, planting seeds, and the cooldowns of unique and special items.
//
// Use: if (item_can_instant_use(id)) item_consume(id, true);
#pragma once
#include <cstdint>

struct unit;

// Whether a usable unique may operate (identified and not cooling down).
bool unique_item_can_operate(unit *item);
bool item_operate(uint32_t item_id);
// Whether the item takes effect at once from the hotbar; whether it is eaten or drunk.
bool item_can_instant_use(uint32_t item_id);
bool item_is_consumable(uint32_t item_id);
// Uses the item (refilling from the bag when asked); true when it was used up and deleted.
bool item_consume(uint32_t item_id, bool refill);
// Starts the cooldown of a reusable tool.
void unique_item_set_cooldown(uint32_t item_id);
// Whether an item can be operated (used from the inventory); whether a seed can be planted here
// (0, or the error 1, 2 or 3).
bool item_can_operate(uint32_t item_id);
int32_t item_can_plant(uint32_t item_id);
// The item's cooldown in steps.
int32_t item_get_cooldown(uint32_t item_id);
// Whether the player already knows the whole recipe group of a ring-recipe item.
bool item_is_known_ring_recipe(unit *item);
