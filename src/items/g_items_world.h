// Item queries and items in the world: the class, slot, handedness, icon and charges of an item,
// moving items between worlds, placing an item in a world, the per-step update of every active
// item, and the players' dropped-item lists.
//
// Use: item_change_worlds(id, world); item_place_in_dungeon(id, &where, false);
//      process_items();   once per world step
#pragma once
#include <cstdint>

struct unit;
struct vector2d;
struct box;

bool item_is_class(uint32_t item_id, int32_t item_class);
int32_t item_get_slot(const unit *item);
bool item_is_usable_unique(const unit *item);
// The icon box of a class; null (asserted) for a class or icon out of range.
const box *item_class_get_icon_uvs(int32_t item_class);
// The icon box of an item and, when tint is not null, its cooldown tint.
const box *item_get_icon_uvs(uint32_t item_id, uint32_t *tint);
void item_set_charges(uint32_t item_id, int32_t charges);
void item_change_worlds(uint32_t item_id, uint32_t world_id);
void item_change_worlds_wrap(uint32_t item_id, uint32_t world_id);
// Resets the ancient of that class (not all of its effects); other items are left alone.
void item_if_ancient_class_then_reset(uint32_t item_id, int32_t item_class);
// Drops an item that is not in a world at a position of its world with a random throw; false
// when it was not placed (bad id, already in a world, solid tiles at the position).
bool item_place_in_dungeon(uint32_t item_id, const vector2d *position, bool never_decay);
// One step of every item on the active list.
void process_items();
// (Re)starts the glow of an item that glows.
void item_add_glow(unit *item);
// The ground under an item went away: when hard, it starts to drop.
void item_fall(unit *item, bool hard);
// Deletes an item on a world redo unless it survives out of the world.
void item_attempt_reset_delete(unit *item);
// The next item of the owner's dropped-item list, invalid_id at its end (unit id 0 is a real id).
uint32_t item_get_dropped_next(uint32_t item_id);
// Writes the item's link on its owner's dropped-item list.
void item_set_dropped_next(uint32_t item_id, uint32_t next_id);
void items_retrieve_player_dropped(const vector2d *position);
// The item definition's handedness (0..5); 1 for invalid_id.
int32_t item_handedness(uint32_t item_id);
// The action mode the item gives its holder (0..15).
int32_t item_get_action_mode(uint32_t item_id);
// The item's class; -1 for an id that names no item.
int32_t item_get_class(uint32_t item_id);
// The equipment slot of the item's class (0: held in hand).
int32_t item_id_get_slot(uint32_t item_id);
// Charges of a wand or staff (0 any other item, -1 none recorded); setting leaves others alone.
int32_t item_get_charges(uint32_t item_id);
bool item_is_staff(unit *item);
// The damage type of a weapon item.
int32_t item_get_damage_type(unit *item);
// Marks the item dropped by the player from a slot (-1 equipment) and links it into its list.
void item_mark_player_dropped(unit *player, uint32_t item_id, int32_t slot);
// The pet type of a pet item.
int32_t item_get_ambient_pet_type(uint32_t item_id);
// Whether the item lies in the world.
bool item_is_in_world(uint32_t item_id);
// A character moves into a new world: an item in the world its player did not drop is deleted,
// one it dropped hops at the player's position in world 0; items elsewhere stay.
void item_new_world(unit *item, const vector2d *player_position);
// Resets an ancient item's skill ranks (flag: with refund).
void item_if_ancient_then_reset(uint32_t item_id, bool flag);
