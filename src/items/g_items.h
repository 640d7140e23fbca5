// Items in the world: the active and inactive item lists.
#pragma once
#include <cstdint>

// Counts the members of the active and the inactive item list.
void items_count_lists(int32_t *active, int32_t *inactive);

struct unit;
// Builds the item's vertices in the world (icon, glow, stack number; labels when asked).
void item_draw(unit *item, bool labels);
// Flags an item for deletion and takes it off its list and the clients' references.
void item_delete(unit *item);

struct vector2d;
// Creates (not places) an item of a class at an item level; invalid_id when none is made.
uint32_t item_create(uint32_t world_id, int32_t item_class, int32_t item_level, int32_t secondary_level, int32_t depth);
// The item level of a drop at a row of a world (draws its spread from the random source).
int32_t item_get_drop_ilevel(uint32_t world_id, int32_t row);
// Whether the class places a block (its block_class is not -1).
bool item_class_is_block(int32_t item_class);
// The block tile an item places, -1 when it is no block.
int32_t item_get_block_class(uint32_t item_id);
// Takes a quartz item (class 718) straight from digging.
void item_quartz_pickup(unit *item);
// Reveals the crafting recipes of the class's group to the current player.
void item_reveal_recipe_group(int32_t item_class);
// Drops an item into the world at a position.
void item_place_in_dungeon(uint32_t item_id, const vector2d *position, bool flag);
// The ground under an item went away: when hard, it starts to drop.
void item_fall(unit *item, bool hard);
// Whether the current client's player can take count items of the class.
bool player_has_inventory_space(int32_t item_class, int32_t count);
// Puts the item into the current client's player's inventory (both flags false here).
bool player_add_inventory_item(uint32_t item_id, bool flag_a, bool flag_b);
// Deletes an item on a redo unless it survives out of the world.
void item_attempt_reset_delete(unit *item);
// Frees every item flagged for deletion.
void destroy_items();

// Creates an item (not placed); its id, or invalid_id.
uint32_t item_new(uint32_t world_id, int32_t item_class, int32_t item_level, int32_t secondary_level, int32_t count,
                  bool unique);
// The ten node levels of the item's ancient skill tree; null (asserted) for invalid_id or an id
// that names no item.
const uint8_t *item_get_ancient_tree__g_items(uint32_t item_id);
// Uses up one of the hotbar item in hand (the placed object, block or blueprint).
void player_use_hotbar_selected();

// ---- Services the world objects use ---------------------------------------------------------------
// Kinds of an item class.
bool item_class_is_seed(int32_t item_class);
bool item_class_is_crop(int32_t item_class);
bool item_class_is_ore(int32_t item_class);
bool item_class_is_any_mushroom(int32_t item_class);
// The inventory sound of an item (-1 none).
int32_t item_get_inv_sound(uint32_t item_id);
// An item class of a treasure table for a world; -1 when the table gives none.
int32_t treasure_pick(uint32_t world_id, int32_t table);
// A quality roll 0..4 (draws from the random source).
int32_t item_roll_quality();
// The health potion class of an item level.
int32_t item_health_potion_class_for_ilevel(int32_t item_level);
// The crystal family of the ore at a row of a world.
int32_t item_ore_class_for_depth(uint32_t world_id, int32_t row);
// Uses an item at once (crystal shards).
void item_operate(uint32_t item_id);
// Cancels the current client's pending item-targeting cursor (identify, enchant, unbind).
void item_cancel_cursor_use();
