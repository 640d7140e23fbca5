// Declarations shared by the item modules (and their tests), not by other folders.
#pragma once
#include "core/ec_random.h"
#include "items/g_items.h"
#include "units/g_units.h"

// One draw of the shared generator, tagged with the calling site.
#define ITEM_DRAW() KVT_rand_at(KVT_SOURCE_FILE_NAME, __LINE__)
// One draw modulo n (n > 0).
#define ITEM_DRAW_MOD(n) (ITEM_DRAW() % (n))

// The picker entry at one draw modulo the picker size (nothing removed); -1 (asserted) when empty.
int32_t item_picker_choose_at(const char *file, int line);
#define ITEM_PICK() item_picker_choose_at(KVT_SOURCE_FILE_NAME, __LINE__)

// The record and the row of an item unit, both checked; false (asserted) when either is missing.
bool item_get_parts(unit *item, item_custom_data **icd, const item_definition_data **row);
// The row of a class; null (asserted) outside the table.
const item_definition_data *item_class_row(int32_t item_class);
// The current client's player unit, or null (no assertion) without a current client or player.
unit *item_current_player();
// The current client's player's magic find x 10 (0 without one).
int32_t item_magic_find();
// Whether the current client's player has a survival perk (word 0..7, bit 0..31).
bool item_player_has_perk(int32_t word, int32_t bit);
// Moves an item from the inactive to the active list unless it is active or deleted already.
void item_activate(unit *item);
// The placing throw: direction and horizontal speed from two draws, airborne, rising.
void item_throw(unit *item);
