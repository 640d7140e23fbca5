// Saves and loads: the character, world, town and account files.
//
// Use: the game start loads with game_load(slot) (or game_load_account() for a new character);
//      the game's end saves with game_save(true, true).
#pragma once
#include <cstddef>
#include <cstdint>

#include "player/player_defs.h"

struct client_data;

constexpr uint16_t save_header_magic = 85;
constexpr uint32_t save_header_size = 304;

// The save header at the start of a character or world file, as header_load leaves it (version 4).
// The character fields describe the player of the client that wrote it.
struct save_header_data {
  int32_t version;
  uint16_t magic;
  uint16_t data_version;
  int32_t num_units;
  char name[64];  // NUL-terminated
  int32_t level;
  int32_t character_class;
  player_look_data look;
  int32_t game_style;
  uint8_t alive;
  uint8_t padding_alive[3];
  int32_t character_id;
  uint8_t reserved_a[12];
  int32_t account_town_id;
  int32_t town_monster_count;
  int32_t map_state;
  int32_t save_number;
  int32_t new_world;
  uint8_t reserved_b[20];
};
static_assert(sizeof(save_header_data) == save_header_size);
static_assert(offsetof(save_header_data, magic) == 4 && offsetof(save_header_data, name) == 12);
static_assert(offsetof(save_header_data, level) == 76 && offsetof(save_header_data, character_class) == 80);
static_assert(offsetof(save_header_data, look) == 84 && offsetof(save_header_data, game_style) == 240);
static_assert(offsetof(save_header_data, alive) == 244 && offsetof(save_header_data, account_town_id) == 264);
static_assert(offsetof(save_header_data, new_world) == 280);

// The header last read by header_load (valid until the next header is read or its buffer reused).
extern save_header_data *loaded_header;
// Reads the save header at the start of a loaded file (upgrading older versions) into
// loaded_header; false when it is not a usable header.
bool header_load(uint8_t *buffer);
// Deletes the character file of save slot slot + 1 and, when that succeeded, its world file;
// whether the world file was deleted.
bool game_delete(int32_t slot);
// Whether "town.sav" exists and its header reads.
bool game_town_file_okay();

// Loads the character and world of a save slot; the loaded player's client, or null on failure
// (player_may_save[0] cleared for a damaged file).
client_data *game_load(int32_t slot);
// Loads a further local player's character of a save slot into the running world; null on failure.
client_data *game_load_player(int32_t slot, bool first_player);
// Loads the account file.
void game_load_account();
// Loads the shared town; false when it cannot be used.
bool game_load_town();
// Makes the account file from the town save (or a fresh one without a usable town save); true when
// "account.sav" was written. Needs the tables of account_data_init.
bool game_convert_town_to_account();
// Splits the one-file save of slot index 0..9 ("kvt_%i.sav" of slot index + 1) into its character
// and world files and moves the old file to "kvt_%i.old". Needs the tables of account_data_init.
void game_split_saves(int32_t slot_index);
