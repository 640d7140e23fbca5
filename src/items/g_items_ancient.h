// Ancient items: activation and cooldowns, the lasting effects and their reset, the ranks bought
// with gold, the skill trees and their respec.
//
// Use: if (item_is_ancient(id)) item_use_ancient(item);
//      ancient_item_attempt_ranking(item);        the inventory use of an ancient
#pragma once
#include <cstdint>

struct unit;

// Ranks an ancient can reach (0..8) and the nodes of its skill tree.
constexpr int32_t max_ancient_ranks = 9;
constexpr int32_t max_ancient_tree_nodes = 16;

// Resets an ancient's lasting effect: pets of the familiar and ice skull go; an active item (or any
// item when all is set) loses its buff and starts its cooldown, given to every copy when all is set.
void do_ancient_reset(unit *item, bool all);
// The item's 16 tree bytes when it is ancient and upgradeable, else null; the id form asserts on
// invalid_id or an id that names no item.
const uint8_t *item_get_ancient_tree(unit *item);
const uint8_t *item_get_ancient_tree__g_items(uint32_t item_id);
// Sets the item's cooldown when it is of the class: to a value, or to the class's length.
void item_activate_cooldown_on_type(uint32_t item_id, int32_t item_class, int32_t cooldown);
void item_activate_ancient_item_cooldown(uint32_t item_id, int32_t item_class);
// The ancient cloak (250): its buff removed and its cooldown started; other classes left alone.
void item_activate_ancient_cloak_cooldown(uint32_t item_id);
// Resets (all set) an active ancient of the class.
void item_if_active_ancient_type_reset(uint32_t item_id, int32_t item_class);
// Resets an ancient's ranks and tree (refunding their gold when asked); others are left alone.
void item_attempt_ancient_respec(uint32_t item_id, bool refund);
// Whether the item's class is ancient (false for invalid_id).
bool item_is_ancient(uint32_t item_id);
// An ancient taken in while the player has its buff is marked active.
void item_if_pick_up_ancient_set_cooldown(uint32_t item_id);
// After a load: an ancient saved active loses every buff of its type and is activated afresh.
void item_if_ancient_then_load_init(uint32_t item_id);
// Activates an ancient of the current client's player (its effect at once, or its lasting effect
// on or off); true when a cooldown or the active state was set.
bool item_use_ancient(unit *item);
// The pets summoned with an item of class 273: the stacks of the current player's buff of kind 63;
// 0 for another class, for invalid_id and while the buff is not active.
int32_t item_get_pet_count(uint32_t item_id);
// Whether an ancient acts at the cursor (a target is chosen first).
bool item_ancient_needs_target(uint32_t item_id);
// 2 while cooling down, 3 for the classes used by key only, 0 when a right click may activate it,
// 1 after a failed check.
uint32_t item_ancient_can_activate_from_inventory(uint32_t item_id);
// The class's cooldown length in steps (by rank or tree); 0 for a bad item.
int32_t ancient_get_cooldown_max(unit *item);
// The buff type behind an ancient's lasting effect, -1 for none.
int32_t ancient_item_get_buff_type(unit *item);
// Switches a toggle ancient's buff on (-1) or off (its cooldown length); the new cooldown_ticks.
int32_t toggle_ancient_item_buff(unit *item, unit *player, int32_t buff_type);

// ---- ranks and trees ----
// Gold and orbs for the next rank of a gold-ranked ancient (nothing written for a tree ancient).
void ancient_item_get_rank_cost(unit *item, int32_t *gold, int32_t *orbs);
// Gold for one rank of a tree node: 1, or 0 after a failed check.
int32_t item_ancient_get_tree_rank_cost(unit *item, int32_t node);
// Buys one rank of a tree node for the current client's player.
void item_ancient_purchase_tree_node(unit *item, int32_t node);
// The inventory use of an ancient: the tree panel for a tree ancient, else one rank bought.
void ancient_item_attempt_ranking(unit *item);
