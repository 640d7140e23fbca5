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
// Blueprint items (the layouts are the world's, src/world/g_blueprint.h).
// Points the three layers at the decoded layouts of the item's type (decoding it unless
// current_blueprint_id is the item already, which it then becomes); null pointers for no blueprint.
void item_get_blueprints(uint32_t item_id, const int32_t **foreground, const int32_t **background,
                         const int32_t **farback);
// The blueprint type 0..15 of a blueprint item, -1 for other items.
int32_t item_get_blueprint_type(uint32_t item_id);
// The blueprint type of an item class, -1 for classes that are no blueprint.
int32_t item_class_get_blueprint_type(int32_t item_class);
// The object class an item places (its row's object_class), -1 (reported) for none.
int32_t item_get_object_class(uint32_t item_id);
// Uses up one of the hotbar item in hand (the placed object, block or blueprint).
void player_use_hotbar_selected();

// ---- Save records (the unit layer writes the header, the items their 364-byte part) ----
// Copies the item's part into buffer; 364, or 0 after a failed check.
int32_t item_save(uint8_t *buffer, unit *item);
// Restores an item whose unit header is read from 364 bytes; the bytes used in *size; false when
// the record is refused.
bool item_load(const uint8_t *buffer, unit *item, int32_t *size);
// Maps the unit ids held by every item on both item lists except vault items.
void items_do_id_remap();
// Brings an item of an older data version up to the current one.
void check_upgrade_item(unit *item);
// Whether the item is in the account vault.
bool item_is_in_vault(const unit *item);
// Whether the item belongs to a character: dropped by its player in the world, or held by one.
bool item_is_on_character(const unit *item);
// The player owning or having dropped the item, invalid_id when none.
uint32_t item_get_player_id(const unit *item);
// A character moves into a new world: an item in the world its player did not drop is deleted,
// one it dropped hops at the player's position in world 0; items elsewhere stay.
void item_new_world(unit *item, const vector2d *player_position);

// ---- Services of the player's save upgrades ----
// Whether an item class is an ore.
bool item_class_is_ore(int32_t item_class);
// Recomputes the armour stats of an armour item (nothing for other items or invalid_id).
void item_update_armor_stats(uint32_t item_id);
// Deletes the item when it has the class; the slot's new content (invalid_id after a delete).
uint32_t item_if_class_then_delete(uint32_t item_id, int32_t item_class);
// Changes the item's class from old_class to new_class; the slot's new content.
uint32_t item_if_class_then_change_class(uint32_t item_id, int32_t old_class, int32_t new_class);
// Resets an ancient item's skill ranks (flag: with refund).
void item_if_ancient_then_reset(uint32_t item_id, bool flag);
// Records the player owning a held item.
void item_set_player_id(uint32_t item_id, uint32_t player_id);
// The stack count of an item; 0 for invalid_id or an item that does not stack.
int32_t item_get_stack_count(uint32_t item_id);
