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
