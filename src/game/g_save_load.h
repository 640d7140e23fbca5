// Saves and loads: the character, world, town and account files.
//
// Every save file lies in the application-data folder ("native_appdata/Mirrowdel Games/
// Cinderdeep/"). A character slot (index 0..9, file number index + 1) keeps "kvtc_%d.sav" (the
// character) and "kvtw_%d.sav" (the worlds), each with its previous generation as ".bak"; all
// characters share "town.sav" (the account-wide town) and "account.sav" (unlocks and vault).
// Every file is built whole in its save buffer and written to "<name>.tmp" in the same folder
// (created afresh, never through a link), flushed to the disk, and only then renamed over the old
// file; the old ".sav" of a world or character file first gets a second name ".bak" (hard link,
// else a copy). A whole save writes every file's temporary first and renames them only when all
// are complete, so a failed or short write leaves the last good save (all its files) and its
// ".bak" as they were, and the player is told. A slot whose character file the loader refuses
// (damaged, or of a newer build) is never rotated: before a new save goes in, its files are set
// aside as "<name>.damaged", so its ".bak" (maybe the last good copy) stays. Files are outside
// input: only regular files are opened; every loader checks each count and offset it reads
// against the bytes read, and refuses a file shorter than its header or of an unknown data
// version.
//
// Use: the game start loads with game_load(slot) (or game_load_account() for a new character);
//      the game's end saves with game_save(true, true); the character-selection screen reads a
//      slot's header with save_header_read_slot(slot) and then loaded_header.
#pragma once
#include <cstddef>
#include <cstdint>

#include "game/g_game.h"
#include "player/player_defs.h"

struct client_data;

constexpr uint32_t file_save_number_start = 100;
constexpr uint16_t save_file_magic = 85;
constexpr uint16_t save_data_version = 9;  // the data version every file is written with
constexpr uint32_t save_header_size = 304;
constexpr uint32_t save_header_v1_size = 196;
constexpr uint32_t save_header_v66_size = 180;
constexpr uint32_t save_header_version = 4;
constexpr int32_t max_town_monster_ids = 1024;  // a town keeps at most 1023 (the 1024th is refused)
constexpr int32_t max_character_slots = 10;

// The save header of world and character files, version 4 (little-endian). Versions 2 and 3 have
// the same size; 1 (196 bytes) and 66 (180 bytes) are converted by header_load.
struct save_header {
  uint32_t version;  // 4
  uint16_t magic;    // 85
  uint16_t data_version;
  int32_t num_units;  // unit records of the file (world units, or the character's)
  char name[64];      // 8-bit text ending in 0
  int32_t level;
  int32_t character_class;
  player_look_data look;
  int32_t game_style;
  uint8_t alive;
  uint8_t pad_245[3];
  int32_t character_id;
  uint8_t reserved_252[12];
  int32_t account_town_id;    // -1: the world file keeps its own town
  int32_t num_town_monsters;  // town monster records at the end of a world file (0..1023)
  uint32_t map_state;         // 0..3
  uint32_t save_number;
  int32_t new_world;  // character file: nonzero asks for a newly made world
  uint8_t reserved_284[20];
};
static_assert(sizeof(save_header) == save_header_size);
static_assert(offsetof(save_header, magic) == 4 && offsetof(save_header, data_version) == 6);
static_assert(offsetof(save_header, num_units) == 8);
static_assert(offsetof(save_header, name) == 12);
static_assert(offsetof(save_header, level) == 76);
static_assert(offsetof(save_header, character_class) == 80);
static_assert(offsetof(save_header, look) == 84);
static_assert(offsetof(save_header, game_style) == 240);
static_assert(offsetof(save_header, alive) == 244);
static_assert(offsetof(save_header, character_id) == 248);
static_assert(offsetof(save_header, reserved_252) == 252);
static_assert(offsetof(save_header, account_town_id) == 264);
static_assert(offsetof(save_header, num_town_monsters) == 268);
static_assert(offsetof(save_header, map_state) == 272);
static_assert(offsetof(save_header, save_number) == 276);
static_assert(offsetof(save_header, new_world) == 280);
static_assert(offsetof(save_header, reserved_284) == 284);

// Header version 1 (196 bytes); version 66 is the same up to the alive byte (180 bytes).
struct save_header_v1 {
  uint32_t version;
  uint16_t magic;
  uint16_t data_version;
  int32_t num_units;
  char name[64];
  int32_t level;
  int32_t character_class;
  uint8_t look[88];  // the first 88 bytes of player_look_data
  int32_t game_style;
  uint8_t alive;
  uint8_t pad_177[3];
  int32_t character_id;  // not in version 66
  uint8_t unused_184[12];
};
static_assert(sizeof(save_header_v1) == save_header_v1_size);
static_assert(offsetof(save_header_v1, look) == 84);
static_assert(offsetof(save_header_v1, game_style) == 172);
static_assert(offsetof(save_header_v1, alive) == 176);
static_assert(offsetof(save_header_v1, character_id) == save_header_v66_size);

// The town file's header (156 bytes); the town dungeon part follows at byte 156.
struct town_save_header {
  uint32_t version;  // 3
  uint16_t magic;
  uint16_t data_version;
  uint8_t reserved_8[12];
  int32_t num_units;
  uint32_t reserved_24;
  uint32_t old_vault[24];  // versions 1 and 2: the vault, read only by the town-to-account move
  uint32_t save_number;    // version 3 on
  uint32_t town_id;        // version 3 on
  uint8_t reserved_132[24];
};
constexpr uint32_t town_save_header_size = 156;
static_assert(sizeof(town_save_header) == town_save_header_size);
static_assert(offsetof(town_save_header, num_units) == 20);
static_assert(offsetof(town_save_header, old_vault) == 28);
static_assert(offsetof(town_save_header, save_number) == 124);
static_assert(offsetof(town_save_header, town_id) == 128);
static_assert(offsetof(town_save_header, reserved_132) == 132);

// The account file's header, version 2 (732 bytes); the vault item records follow.
struct account_save_header {
  uint32_t version;  // 2
  uint16_t magic;
  uint16_t data_version;
  uint32_t save_number;
  uint32_t ancient_flags[8];
  uint8_t reserved_44[16];
  uint32_t outfit_flags;
  uint32_t reserved_64;
  uint32_t pet_flags;
  uint32_t reserved_72;
  uint32_t back_flags;
  uint32_t reserved_80;
  uint32_t hat_flags;
  uint32_t reserved_88;
  int32_t barn_state;
  int32_t num_units;
  uint32_t vault[30];
  uint8_t reserved_ff[256];  // written as 0xFF
  uint8_t reserved_476[256];
};
constexpr uint32_t account_save_header_size = 732;
static_assert(sizeof(account_save_header) == account_save_header_size);
static_assert(offsetof(account_save_header, save_number) == 8);
static_assert(offsetof(account_save_header, ancient_flags) == 12);
static_assert(offsetof(account_save_header, outfit_flags) == 60);
static_assert(offsetof(account_save_header, pet_flags) == 68);
static_assert(offsetof(account_save_header, back_flags) == 76);
static_assert(offsetof(account_save_header, hat_flags) == 84);
static_assert(offsetof(account_save_header, barn_state) == 92);
static_assert(offsetof(account_save_header, num_units) == 96);
static_assert(offsetof(account_save_header, vault) == 100);
static_assert(offsetof(account_save_header, reserved_ff) == 220);
static_assert(offsetof(account_save_header, reserved_476) == 476);

// The account file's header, version 1 (176 bytes).
struct account_save_header_v1 {
  uint32_t version;  // 1
  uint16_t magic;
  uint16_t data_version;
  uint32_t unused_8;
  int32_t num_units;
  uint32_t vault[24];  // 6 groups of 4
  uint32_t ancient_flags[8];
  uint8_t unused_144[32];
};
constexpr uint32_t account_save_header_v1_size = 176;
static_assert(sizeof(account_save_header_v1) == account_save_header_v1_size);
static_assert(offsetof(account_save_header_v1, num_units) == 12);
static_assert(offsetof(account_save_header_v1, vault) == 16);
static_assert(offsetof(account_save_header_v1, ancient_flags) == 112);

// Save counters (each starts at file_save_number_start; a write adds 1 and stores it).
extern uint32_t game_save_number;  // world and character files (100 for a new character)
extern uint32_t current_town_save_number;
extern uint32_t current_account_save_number;
extern uint32_t current_town_id;
// The usable version-4 header of the last header_load, and the stored header's size (where the
// file's following parts begin: 180, 196 or 304).
extern save_header loaded_header;
extern uint32_t loaded_header_size;
// The town monsters the last header_save found (at most 1023 ids).
extern uint32_t town_monster_ids[max_town_monster_ids];
extern int32_t num_town_monster_ids;
// The last whole save failed (every file kept as it was), and the slot it was for; the main menu
// tells it until left.
extern bool save_failed;
extern int32_t save_failed_slot;
// The last account load found "account.sav" damaged and moved it aside (the next start makes a
// new one); the main menu tells it until left.
extern bool account_file_set_aside;
constexpr int32_t max_set_aside_copies = 10;  // ".damaged", ".damaged1" ... ".damaged9"

// ---- headers and files -----------------------------------------------------------------------------
// Writes the save header of a client's character file, or of the world file (world true, the
// client index ignored) into buffer; 304, or 0 when refused. Fields come from the current
// client's player; also fills town_monster_ids. The caller has run units_set_save_lists.
uint32_t header_save(int32_t client_index, uint8_t *buffer, bool world);
// Reads a header of size bytes into loaded_header (older versions upgraded); false when short,
// of a wrong magic or an unknown data version.
bool header_load(const uint8_t *buffer, uint32_t size);
// Reads the header of slot index's character file into loaded_header; false when unreadable.
bool save_header_read_slot(int32_t slot);
// Writing data as the appdata file name, in two steps: "<name>.tmp" written and flushed (false,
// and no temporary left, on failure); then put in place, the old file first named bak_name when
// given (false, the temporary removed and the old file in place, when the rename fails).
bool save_file_write_temp(const wchar16 *name, const void *data, uint32_t size);
bool save_file_commit(const wchar16 *name, const wchar16 *bak_name);
// Removes "<name>.tmp" of a save given up.
void save_file_discard_temp(const wchar16 *name);
// Puts the temporaries of several files in place all together or not at all: each present file is
// first kept as "<name>.old", then each temporary renamed over its file. When one cannot be kept
// or renamed, the files already renamed get their kept file back (or are removed when they were
// new), and false is returned with every file as before and no temporary left. When all went in,
// each kept file becomes the file's bak_names entry (null, or a null array: removed instead).
constexpr int32_t max_save_set_files = 8;
bool save_files_commit_all(const wchar16 *const *names, const wchar16 *const *bak_names, int32_t count);
// Whether the file holds a header the loader takes (read without a random draw).
bool save_file_usable(const wchar16 *name);
// Moves the present ones of the named files aside under one free ending ("<name>.damaged", else
// ".damaged1" ... ".damaged9"), never over anything; false when none is free or a move failed.
bool save_files_set_aside(const wchar16 *const *names, int32_t count);
// A counter's next save number (from 0xFFFFFFFF on to 101); false, unchanged, below 100.
bool save_number_advance(uint32_t *counter);
// A counter read from a file: a stored number below 100 counts as 100.
uint32_t save_number_from_file(uint32_t stored);
// "kvtc_%d.sav" / "kvtw_%d.sav" and their ".bak" of slot index (file number slot + 1).
void save_file_names(bool world, int32_t slot, wchar16 *sav_name, wchar16 *bak_name);

// ---- world and character files ---------------------------------------------------------------------
// Saves the running game: account, town (when used), each client's character, world. True only
// when every file was written.
bool game_save(int32_t flag, int32_t finish_timed_tiles);
// Writes the world file of slot index (rotated); true when written.
bool game_save_world(int32_t slot, int32_t flag, bool uses_town);
// Writes the character file of a client into slot index (rotated); true when written.
bool game_save_player(int32_t client_index, int32_t slot, int32_t flag);
// Loads the character and world of a save slot; the loaded player's client, or null on failure
// (player_may_save[0] cleared for a damaged file; the new-world request set for a character
// that asks for a new world or whose file is missing).
client_data *game_load(int32_t slot);
// What game_load did with the account town of a character that asks for a new world: the town
// is loaded once, there, and the new world of game start builds on it rather than loading it again.
enum new_world_town_id : int32_t { new_world_town_not_loaded, new_world_town_loaded, new_world_town_failed };
// Returns that and forgets it (not loaded again until the next game_load).
int32_t game_take_new_world_town();
// Loads the world file of slot index (and the town file when it uses it); false on failure.
bool game_load_world(int32_t slot);
// Loads a character of a save slot into the running world; with check_town its town must agree
// with the loaded world. The client, or null on failure.
client_data *game_load_player(int32_t slot, bool check_town);
// Deletes the character and world file of slot index (the ".bak" files stay); true when both went.
bool game_delete(int32_t slot);

// ---- town and account files ------------------------------------------------------------------------
// Writes "town.sav" from the town save list; true when written (flag unused).
bool game_save_town(int32_t flag);
// The temporary halves of game_save_town and game_save_account: the whole file as "<name>.tmp";
// false (nothing left) when refused. game_save renames them with the rest.
bool game_save_town_temp();
bool game_save_account_temp();
// Loads "town.sav"; false when it cannot be used (player_may_save[0] cleared when damaged).
bool game_load_town();
// Whether "town.sav" exists and its header's magic is 85.
bool game_town_file_okay();
// Writes "account.sav" from the account record and the vault list; true when written.
bool game_save_account(int32_t flag);
// Loads the account file; false when missing or damaged (player_may_save[0] cleared when damaged,
// and the damaged file moved aside as "account.damaged" with account_file_set_aside set).
bool game_load_account();
// Makes an older per-character town account-wide: keeps "old_town.bak", moves the old vault of
// "town.sav" into the account and writes both files. The result of the account write.
bool game_convert_town_to_account();
// Splits the one-file save of slot index 0..9 ("kvt_%i.sav" of slot index + 1) into its character
// and world files and moves the old file to "kvt_%i.old". Needs the tables of account_data_init.
void game_split_saves(int32_t slot_index);
// Loads the one-file save of slot index; the loaded player's client, or null (player_may_save[0]
// cleared) when it is missing, damaged, or any count or offset points past its bytes.
client_data *game_load_old_single_save(int32_t slot_index);
