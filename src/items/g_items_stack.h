// Stacks of items: a stacking class (its row's stack_count above 0) keeps stack_count identical
// units in one item, at most max_stack. Food stacks keep total_slevel, the summed level of their
// units, and take their level from it (item_calculate_slevel_from_total); every move of units
// between stacks carries the giver's level with them. A stack that reaches 0 units is deleted in
// the same operation; split-off items are made unplaced for the caller to put somewhere.
//
// Use: if (items_can_stack_together(held, target)) left = items_stack_together(held, target, stack_mode_full);
//      uint32_t half = item_split_stack(id);   // the new item takes the smaller half
#pragma once
#include <cstdint>

#include "core/ec_types.h"

struct unit;
struct vector2d;

// How much of a held stack a placement moves.
enum stack_mode_id : int32_t { stack_mode_none = 0, stack_mode_half = 1, stack_mode_full = 2 };

// level := total_slevel / stack_size, rounded up from half the count, clamped to 1..100.
void item_calculate_slevel_from_total(unit *item, int32_t stack_size);
// total_slevel += delta, then the level for stack_size units.
void item_change_slevel_total(unit *item, int32_t delta, int32_t stack_size);

// Whether the item's class stacks (false, unreported, for invalid_id).
bool item_can_stack(uint32_t item_id);
// Units in the stack: 0 for invalid_id and non-stacking classes, -1 after a failed check.
int32_t item_get_stack_count(uint32_t item_id);
// Same stacking class (room not considered).
bool items_can_stack_together(uint32_t to_stack, uint32_t on_item);
// The item is of that stacking class and has room for one more unit.
bool item_and_class_can_be_stacked_together(uint32_t on_item, int32_t item_class);
// Same stacking class and the on item has room for one more unit.
bool items_can_stack_by_one(uint32_t to_stack, uint32_t on_item);
// The class has a block_class (false, unreported, for invalid_id).
bool item_is_block(uint32_t item_id);
// The fourteen blueprint classes.
bool item_class_is_blueprint(int32_t item_class);
// The item's cost, its class's sell percent and its count (1 for a non-stacking class).
void item_get_gold_amounts(uint32_t item_id, int32_t *count, int32_t *cost, int32_t *sell_percent);
// The class, count, maximum and cost in a currency (2, 3 compost, 4 emblems, else gold).
void item_get_currency_class_stack_cost(uint32_t item_id, int32_t currency, int32_t *item_class, int32_t *count,
                                        int32_t *max_count, int32_t *cost);
// The class, count, maximum and gold price: the buyback price when buyback is set, else the cost.
void item_get_class_stack_cost_slevel(uint32_t item_id, int32_t *item_class, int32_t *count, int32_t *max_count,
                                      int32_t *cost, bool buyback);
// The class's can_trash.
bool item_okay_to_trash(uint32_t item_id);

// Adds all of to_stack onto on_item when it fits (to_stack is left for the caller to delete).
bool item_attempt_stacking(uint32_t to_stack, uint32_t on_item);
// Moves half or all of to_stack onto on_item (no more than fits); what remains of to_stack, or
// invalid_id when it was used up and deleted.
uint32_t items_stack_together(uint32_t to_stack, uint32_t on_item, int32_t mode);
// Moves one unit (to_stack must keep at least one).
bool items_stack_by_one(uint32_t to_stack, uint32_t on_item);
// A new unplaced item with half the units (rounded down), or with one unit; invalid_id on failure.
uint32_t item_split_stack(uint32_t item_id);
uint32_t item_split_by_one(uint32_t item_id);
// Takes up to count units of a crafting component; what remains of the item.
uint32_t item_try_remove_component(uint32_t item_id, int32_t component_class, int32_t count, int32_t *num_removed);
// Units counted for a crafted food's level and their summed level.
int32_t item_combine_component_slevel(uint32_t item_id, int32_t component_class, int32_t count, int32_t *slevel_total);
// Throws away the item, or half of a stack in half mode; what remains.
uint32_t item_try_trash(uint32_t item_id, int32_t mode, bool sound);
// Turns a block stack (or half of it) into block-inventory counts; what remains.
uint32_t item_try_to_block(uint32_t item_id, int32_t mode);
// A block item goes into the block inventory whole (true); other items stay (false).
bool item_if_block_add_block_inventory(uint32_t item_id);
// Drops a container item into a world; invalid_id when it went, its id when refused.
uint32_t item_try_to_world(uint32_t item_id, uint32_t world_id, const vector2d *position);
