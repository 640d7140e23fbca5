// Crystal sockets and the vault mark. An item with a socket shape (slot_shape above 0) keeps up to
// num_crystal_slots crystal ids (invalid_id an empty socket; unit id 0 is a real id). An item
// whose id stands in an account-vault slot carries item_flag_in_vault and has no owner
// (player_id invalid_id); the mark follows it into its sockets, recursively.
//
// Use: uint32_t previous; if (item_do_crystal_placement(item, crystal, &previous)) ...;
//      item_mark_vault(id) when an id enters a vault slot, item_remove_vault(id) when it leaves.
#pragma once
#include <cstdint>

struct unit;

// The class's crystal_shape is not 0 (false, unreported, for invalid_id).
bool item_is_crystal(uint32_t item_id);
// The crystal's shape; -1 (asserted) for a non-crystal.
int32_t crystal_get_shape(uint32_t item_id);
// The item's socket shape (0 after a failed check).
int32_t item_get_crystal_slot_shape(unit *item);
// 0 for an empty socket, else the class of its crystal; -1 after a failed check.
int32_t item_get_crystal_class_in_slot(unit *item, int32_t slot);
// The item's four socket ids, or null when it has no socket shape.
const uint32_t *item_get_crystal_id_list(uint32_t item_id);
// As above, with the number of sockets (0 and null without a socket shape).
const uint32_t *item_get_full_crystal_slot_info(uint32_t item_id, int32_t *num_slots);
// The unique crystal kind (invalid_id, unreported, for invalid_id).
uint32_t item_get_crystal_unique_type(uint32_t item_id);
// The older single socket, invalid_id without a socket shape.
uint32_t item_get_old_crystal_id(uint32_t item_id);
// Puts the crystal into the first empty socket, else replaces socket 0 (previous gets its id).
bool item_do_crystal_placement(unit *item, uint32_t crystal_id, uint32_t *previous_id);
// Empties every socket holding the crystal (its vault mark removed).
void item_clear_crystal_id(uint32_t item_id, uint32_t crystal_id);
// Empties the older single socket (removing its crystal's vault mark when asked).
void item_clear_old_crystal_id(uint32_t item_id, bool mark);
// Sets or clears the vault mark of the item and its socketed crystals.
void item_mark_vault(uint32_t item_id);
void item_remove_vault(uint32_t item_id);
bool item_is_in_vault(uint32_t item_id);

// ---- the vault mark of an item unit -------------------------------------------------------------
// Whether the item is in the account vault.
bool item_is_in_vault(const unit *item);
