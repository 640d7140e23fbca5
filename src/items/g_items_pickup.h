// Picking items up. An item lying in a world becomes the current client's player's by a right
// click (item_pick_up), by touch (item_check_auto_pickup from the player's step, which also
// slides a resting item within two tiles toward the player), and then either counts into the
// player's totals (currencies, blocks; the item is deleted) or moves into the containers
// (item_into_player_inventory).
//
// Use: item_check_auto_pickup(player, item) for the items on the 7 x 7 tiles around the player;
//      item_pick_up(item) on a right click.
#pragma once
#include <cstdint>

struct unit;

// The item ids of the targeting cursors, one per client (invalid_id none): one local player's
// cursor never acts on the other's scroll, book or key. Not saved.
extern uint32_t identify_scroll_id[];
extern uint32_t enchant_book_id[];
extern uint32_t unbind_key_id[];

// Sets the targeting ids to invalid_id (image init).
void items_pickup_image_init();
// Sets every client's targeting ids to invalid_id (game start, account mode).
void item_targeting_ids_reset();
// The index of the current client into the targeting ids (0 without one).
uint32_t item_targeting_client();

void item_pick_up(unit *item);
void item_check_auto_pickup(unit *player, unit *item);
// Moves a world item into the current player's containers; false (untouched) without room.
bool item_into_player_inventory(unit *item);
void item_gold_pickup(unit *item);
// kind 1 or 5 of event currency.
void item_event_pickup(unit *item, int32_t kind);
void item_emblem_pickup(unit *item);
void item_compost_pickup(unit *item);
void item_quartz_pickup(unit *item);
void item_block_pickup(unit *item);
void item_reveal_recipe_group(int32_t item_class);
int32_t item_get_inv_sound(uint32_t item_id);
bool item_class_is_unique(int32_t item_class);
// Ends the current client's targeting cursor; false when none was set.
bool item_cancel_cursor_use();
// Applies the pending unbind key to an item; true when the item was unbound.
bool item_use_unbind_key(uint32_t item_id);
// Applies the pending identify scroll or enchantment book to an item; true when it took.
bool item_use_identify_scroll(uint32_t item_id);
bool item_use_enchantment_book(uint32_t item_id);
