// Ancient items: activation and cooldowns, the lasting effects and their reset, the respec of an
// ancient's ranks and its skill tree.
//
// Use: if (item_is_ancient(id)) item_use_ancient(item);
#pragma once
#include <cstdint>

struct unit;

// Resets an ancient's lasting effect.
void do_ancient_reset(unit *item, bool flag);
// The ten node levels of the item's ancient skill tree; null (asserted) for invalid_id or an id
// that names no item.
const uint8_t *item_get_ancient_tree__g_items(uint32_t item_id);
// Starts the item's cooldown when it is of the item class.
void item_activate_ancient_item_cooldown(uint32_t item_id, int32_t item_class);
// Resets an ancient item's ranks (refunding their gold when asked); others are left alone.
void item_attempt_ancient_respec(uint32_t item_id, bool refund);
// Whether the item's class is ancient.
bool item_is_ancient(uint32_t item_id);
// Starts the cooldown of an ancient picked up.
void item_if_pick_up_ancient_set_cooldown(uint32_t item_id);
// Activates an ancient item (its effect at once, or its lasting effect); whether an ancient needs a
// target chosen first.
void item_use_ancient(unit *item);
bool item_ancient_needs_target(uint32_t item_id);
// The inventory use of an ancient: opens its tree panel or buys one rank.
void ancient_item_attempt_ranking(unit *item);
