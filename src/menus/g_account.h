// Account check and save conversion (app mode 13): checks or creates the account file and
// converts older one-file saves, then opens the main menu.
#pragma once

// Binds the handlers of app mode 13. Called by KVT_image_init.
void g_account_image_init();
void appmode_account_init();
void appmode_account_exit();
void appmode_account_frame();

// ---- The account's vault and ancient unlocks ----------------------------------------------------
#include "core/ec_types.h"
constexpr int num_vault_slots = 30;
constexpr int num_account_class_flags = 8;
// One flag word per character class: bits 0x1..0x10 the ancient tiers 1, 5, 10, 15, 20 unlocked.
extern uint32_t account_ancient_flags[num_account_class_flags];
// The item id in a vault slot; invalid_id when empty.
uint32_t account_vault_item(int32_t slot);
// Maps the item ids of count vault slots from first on through the load's remap table.
void account_vault_remap_ids(int32_t first, int32_t count);
// The account vault's slots 0..29: reading, writing (moving the vault marks of the old and the new
// id), writing without marks, and exchanging two slots (no marks move).
uint32_t account_vault_get_id(int32_t slot);
void account_vault_set_id(int32_t slot, uint32_t item_id);
void account_vault_force_id(int32_t slot, uint32_t item_id);
void account_vault_swap_id(int32_t slot_a, int32_t slot_b);
// The account's closet unlock words by kind (0 hats, 1 pets, 2 backs, 3 outfits), and writing one.
uint32_t account_get_closet_word(int32_t kind);
void account_set_closet_word(int32_t kind, uint32_t word);
// The account's barn state (0..2), and setting it.
int32_t account_get_barn_state();
void account_set_barn_state(int32_t state);
// Resets the account record: unlock words and ancient flags 0, barn state 0, every vault slot empty.
void account_data_clear();
// Takes the 8 ancient unlock words of a loaded account file.
void account_load_ancient_flags(const uint32_t *flags);
