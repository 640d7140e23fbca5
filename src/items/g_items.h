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
// Deletes an item on a redo unless it survives out of the world.
void item_attempt_reset_delete(unit *item);
// Frees every item flagged for deletion.
void destroy_items();

struct vector2d;
// Creates an item (not placed); its id, or invalid_id.
uint32_t item_new(uint32_t world_id, int32_t item_class, int32_t item_level, int32_t secondary_level, int32_t count,
                  bool unique);
// Drops a created item into the world at a position.
void item_place_in_dungeon(uint32_t item_id, bool flag, const vector2d *position);
// The ten node levels of the item's ancient skill tree; null (asserted) for invalid_id or an id
// that names no item.
const uint8_t *item_get_ancient_tree__g_items(uint32_t item_id);

// ---- item queries of the player's actions -------------------------------------------------------
// The item definition's handedness (0..5); 1 for invalid_id.
int32_t item_handedness(uint32_t item_id);
// The action mode the item gives its holder (0..15).
int32_t item_get_action_mode(uint32_t item_id);
// The weapon type bits of the item's definition (0 not a weapon).
uint32_t item_id_get_weapon_type(uint32_t item_id);
// Whether the item is a placeable block, a blueprint, a unique with a use of its own.
bool item_is_block(uint32_t item_id);
bool item_is_blueprint(uint32_t item_id);
bool item_is_usable_unique(unit *item);
// The tile class a block item places, -1 for none.
int32_t item_get_block_class(uint32_t item_id);
// Whether a usable unique may operate (identified and not cooling down).
bool unique_item_can_operate(unit *item);
// Ends the current client's item-targeting cursor.
void item_cancel_cursor_use();
// Removes one item from the current client's player's selected hotbar slot; true when the stack was used up.
bool player_use_hotbar_selected();
