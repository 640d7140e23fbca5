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
bool item_is_usable_unique(unit *item);
// The tile class a block item places, -1 for none.
int32_t item_get_block_class(uint32_t item_id);
// Whether a usable unique may operate (identified and not cooling down).
bool unique_item_can_operate(unit *item);
// Removes one item from the current client's player's selected hotbar slot; true when the stack was used up.
bool player_use_hotbar_selected();
// ---- Item queries and container services the player uses ----------------------------------------
struct unit;
// The look of an item (its class row's gfx_offset); 0 for invalid_id.
int32_t item_get_look(uint32_t item_id);
int32_t item_unit_get_look(unit *item);
// The outfit look of an outfit item; 0 for invalid_id.
int32_t item_get_outfit(uint32_t item_id);
// The item's class; -1 for an id that names no item.
int32_t item_get_class(uint32_t item_id);
// Takes the item off its list and frees it at once.
void item_force_free(uint32_t item_id);
// The level required to use the item, its crystals included.
int32_t item_get_level_req(unit *item);
// Weapon type bits of the item's class (0 not a weapon; 1 wand, 2 staff).
int32_t item_get_weapon_type(unit *item);
bool item_is_identified(unit *item);
// The item's 4 socketed crystal ids (invalid_id empty), or null without sockets.
const uint32_t *item_get_crystal_id_list(uint32_t item_id);
// The equipment slot of the item's class (0: held in hand).
int32_t item_id_get_slot(uint32_t item_id);
// Charges of a wand or staff (0 any other item, -1 none recorded); setting leaves others alone.
int32_t item_get_charges(uint32_t item_id);
void item_set_charges(uint32_t item_id, int32_t charges);
bool item_is_wand(unit *item);
bool item_is_staff(unit *item);
bool item_is_pick(unit *item);
// The class row's weapon end point (sprite pixels) of a wand or staff.
void item_get_weapon_flash(unit *item, vector2d *offset);
// The damage type of a weapon item.
int32_t item_get_damage_type(unit *item);
// Marks the item dropped by the player from a slot (-1 equipment) and links it into its list.
void item_mark_player_dropped(unit *player, uint32_t item_id, int32_t slot);
void item_change_worlds(uint32_t item_id, uint32_t world_id);
// The item dropped before this one (-1 at the end; 0 read as -1), and its writer.
uint32_t item_get_dropped_next(uint32_t item_id);
void item_set_dropped_next(uint32_t item_id, uint32_t next_id);
// Starts the item's cooldown when it is of the item class.
void item_activate_ancient_item_cooldown(uint32_t item_id, int32_t item_class);
// Resets an ancient item's ranks (refunding their gold when asked); others are left alone.
void item_attempt_ancient_respec(uint32_t item_id, bool refund);
// Picks the item up for the player when it is an auto-pickup item in reach.
void item_check_auto_pickup(unit *player, unit *item);
// Cancels the current client's pending item-targeting cursor; whether one was pending.
bool item_cancel_cursor_use();
// The pet type of a pet item.
int32_t item_get_ambient_pet_type(uint32_t item_id);
// Unlocks the item's cosmetic in the closet; true when new.
bool item_id_check_closet_unlock(uint32_t item_id);
bool item_class_is_unique(int32_t item_class);
bool item_is_blueprint(uint32_t item_id);
// Whether the item lies in the world.
bool item_is_in_world(uint32_t item_id);
// Deals first .. first + 7 over the 8 entries through the random picker (8 draws); unused is not read.
void items_init_mushrooms(uint32_t *entries, int32_t unused, int32_t first);
// Empties the player's cursor item (id -1, stack mode 0, not active, source -1).
void player_clear_mouse_item(unit *player);
// Ends item placing for the current client, keeping the cursor item when asked.
void player_finished_item_placing(unit *player, bool keep);
// Plants the selected hotbar seed near a mound; whether it was planted.
bool player_operate_hotbar_seeds(bool show_messages);
