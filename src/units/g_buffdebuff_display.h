// Buff display: the hover labels and icons of a player's buffs along the top of its view.
//
// Use: the list operations call add_new_buffdebuff_label when a player's entry is created and
//      remove_buffdebuff_label when it goes; both re-lay out the player's labels.
#pragma once
#include "units/g_buffdebuff.h"

// Fills the entry's label, registers it with the current client's label window, re-lays out all.
void add_new_buffdebuff_label(unit *player, buffdebuff_data *table, uint32_t index, uint32_t capacity);
// Unregisters the entry's label from the window and re-lays out the rest.
void remove_buffdebuff_label(unit *player, buffdebuff_data *table, uint32_t index, uint32_t capacity);

// Creates the current client's buff label window.
void buffdebuff_create_label_window();
