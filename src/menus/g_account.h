// Account check and save conversion (app mode 13), and the account-wide data kept in "account.sav":
// the 30 vault item ids, the eight ancient-flag words (one per class), the four closet unlock words
// and the barn state. App mode 13 runs once between the graphics loading and the main menu: within
// one frame it makes sure "account.sav" exists in the current form (converting the town save when
// it does not; a damaged file is first moved aside as "account.damaged"), splits the older one-file
// saves of the ten slots, shows a progress bar for at least two seconds when it did any work, and
// opens the main menu. account_data_init / account_data_free set up and tear down the game's unit
// and effect tables so that saves can be loaded and written outside a running game.
//
// Use: KVT_image_init binds the mode (g_account_image_init);
//      account_data_init(); game_split_saves(slot - 1); account_data_free();
#pragma once
#include "core/ec_types.h"

constexpr int num_vault_slots = 30;
constexpr int num_account_class_flags = 8;
constexpr int32_t account_header_check_size = 732;  // the current header
constexpr int32_t account_header_v1_size = 176;     // the first version's header
constexpr uint16_t account_magic = 85;              // 16-bit value at byte offset 4
constexpr int32_t max_account_bar_verts = 18;
constexpr int32_t num_account_slots = 10;
constexpr uint32_t account_minimum_display_ms = 2000;

// One flag word per character class: bits 0x1..0x10 the ancient tiers 1, 5, 10, 15, 20 unlocked.
extern uint32_t account_ancient_flags[num_account_class_flags];
extern uint32_t account_vault_ids[num_vault_slots];  // invalid_id for an empty slot
extern uint32_t account_outfit_flags;
extern uint32_t account_hat_flags;
extern uint32_t account_back_flags;
extern uint32_t account_pet_flags;
extern uint32_t account_barn_state;
extern bool account_data_initialized;
extern bool account_bar_drawn;

// Binds the handlers of app mode 13 and resets the account data. Called by KVT_image_init.
void g_account_image_init();
void appmode_account_init();
void appmode_account_exit();
void appmode_account_frame();

// Whether "account.sav" is present in the current form: its header (732 bytes; 176 for a version-1
// file, which the account load converts) reads whole and holds the magic 85.
bool game_account_file_okay();
// Moves a damaged "account.sav" aside ("account.damaged", or a numbered name when taken) before
// the conversion writes a new one; true when nothing was left in the way.
bool account_move_damaged_file();
// Draws one whole frame with the progress bar at percent and presents it.
void draw_account_bar(int32_t percent);

// Resets the account record: unlock words and ancient flags 0, barn state 0, every vault slot
// empty. The table set-up flag is left alone, so a load inside account_data_init / _free is safe.
void account_data_clear();
// The reset of account_data_init: the record cleared and the check's two flags false.
void account_data_reset();
// Sets up (tears down) the unit, effect and list tables for loading and writing saves; never nests.
void account_data_init();
void account_data_free();

// The item id in a vault slot; invalid_id when empty.
uint32_t account_vault_item(int32_t slot);
// Maps the item ids of count vault slots from first on through the load's remap table, and has
// each of those items remap the ids it holds (the item lists' remap leaves vault items alone).
void account_vault_remap_ids(int32_t first, int32_t count);
// The account vault's slots 0..29: reading, writing (moving the vault marks of the old and the new
// id), writing without marks, and exchanging two slots (no marks move).
uint32_t account_vault_get_id(int32_t slot);
void account_vault_set_id(int32_t slot, uint32_t item_id);
void account_vault_force_id(int32_t slot, uint32_t item_id);
void account_vault_swap_id(int32_t slot_a, int32_t slot_b);
// Copies count ids into the first count slots.
void account_vault_load(const uint32_t *list, int32_t count);
// Copies the 8 ancient-flag words in; the flag word of a class (0..7).
void account_load_ancient_flags(const uint32_t *list);
uint32_t account_get_ancient_flags(int32_t char_class);
// Copies the account data into the head of an account file being written.
void account_save_vault_ids(uint32_t *list);
void account_save_ancient_flags(uint32_t *list);
void account_save_cosmetic_flags(uint32_t *hat, uint32_t *back, uint32_t *pet, uint32_t *outfit);
void account_save_barn_state(uint32_t *state);
// The account's barn state (0..2), and setting it.
int32_t account_get_barn_state();
void account_set_barn_state(int32_t state);
// The account's closet unlock words by kind (0 hats, 1 pets, 2 backs, 3 outfits), and writing one.
uint32_t account_get_closet_word(int32_t kind);
void account_set_closet_word(int32_t kind, uint32_t word);
