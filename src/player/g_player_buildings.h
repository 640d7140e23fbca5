// Buildings and the block inventory of the current client's player: the block counts, placing and
// taking blocks, the buildings the player owns and the saved buildings of its blueprint items, and
// the display layer state.
//
// Use: player_add_to_block_inventory(tile, 1, true);   a picked-up block
//      int32_t n = player_get_building_count(type);
#pragma once
#include <cstdint>

struct unit;

// Puts count blocks of a block type into the current client's player's block inventory (at most
// 10,000 a type); with try_stack a single block goes first onto an inventory stack of its class
// with room (count must then be 1).
void player_add_to_block_inventory(int32_t tile_id, int32_t count, int32_t try_stack);
// Recounts the buildings of each type of the current client's player.
void player_update_buildings();
// The world layer the current client's player stands in (0 surface .. 2 deep), for the HUD.
int32_t player_get_layer_state();
// The 256 block counts of the current client's player; null (reported) for another unit.
uint16_t *player_get_block_inventory(unit *player);
// How many buildings of a blueprint type the player owns, counting carried blueprints.
int32_t player_get_building_count(int32_t type);
// Frees the saved-building slots of a blueprint item that hold no keepsakes.
void player_clear_saved_blueprint_id(uint32_t item_id);
// Records a picked-up building's blueprint item and the head of its keepsake chain.
void player_set_building_unit_list(uint32_t item_id, uint32_t head);
// Whether a saved-building slot is free.
bool player_has_building_pickup_space();
// The chain head of the objects a taken-down building of the blueprint item keeps; invalid_id none.
uint32_t player_get_building_list_head(uint32_t blueprint_item_id);
// Takes a unit id out of the blueprint item's building list.
void player_remove_building_unit_id(uint32_t blueprint_item_id, uint32_t unit_id);
// Whether the player with that id is in shadow form (no monster targets it).
bool player_id_is_in_shadows(uint32_t player_id);
// Takes up to amount blocks of a block type out of the block inventory; the number taken.
int32_t player_remove_blocks(int32_t block_type, int32_t amount);
// Cycles the display layer 0 -> 1 -> 2 -> 0 with its notice; nothing while cycling is off (-1).
void player_update_layer_state();
