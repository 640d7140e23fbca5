// Player save and load: the player part of a player unit's save record, written field by field
// from one constant table (savefile_table) in which each row carries the data version that added
// it, followed by the player's buffs as buff save records. A record of an older version holds only
// its version's rows; player_finish_load then brings the player up to the current version one
// step at a time. The record comes from files and the network: the reader checks every row and
// every count against the bytes it was given.
//
// Use (driven by the unit layer's list loaders):
//      size = player_get_custom_save_size(player); n = player_save(out, capacity, player);
//      client = player_load(in, avail, player, &used, primary); ... player_remap_ids();
//      ... other remaps ...; player_finish_load(); player_load_name(client_id, player_id, name);
#pragma once
#include <cstdint>

#include "player/player_defs.h"

struct client_data;

// One row of the save table.
struct savefile_table_entry {
  int32_t version_added;  // the data version from which the row is saved
  int32_t type;           // savefile_type_id
  int32_t field;          // byte position of the row's first element in the player record
  int32_t count;          // elements
};

enum savefile_type_id : int32_t {
  savefile_type_int = 0,
  savefile_type_uint = 1,
  savefile_type_vector2d = 2,
  savefile_type_ivector2d = 3,
  savefile_type_byte = 4,
  savefile_type_bool = 5,
  savefile_type_float = 6,
  savefile_type_record = 7,
  savefile_type_padding = 8,
  savefile_type_end = 9,
  savefile_type_int64 = 10,
  savefile_type_int16 = 11,
};

constexpr int num_savefile_rows = 180;  // plus the end row
constexpr uint32_t player_table_save_size = 6135;
constexpr uint32_t buff_save_record_size = 488;
extern const savefile_table_entry savefile_table[num_savefile_rows + 1];

// Bytes of one row in the stream (count x width); 0 for the end row or a bad type.
uint32_t savefile_size(const savefile_table_entry *entry);
// Bytes of the table part of a record of a data version (the rows of that version and older).
uint32_t savefile_table_size(int32_t data_version);
// Writes one row of the record to out; the bytes written, 0 (asserted) on a missing argument.
uint32_t savefile_save(const savefile_table_entry *entry, uint8_t *out, const uint8_t *record);
// Reads one row from in into the record (padding rows store nothing); the bytes consumed.
uint32_t savefile_load(const savefile_table_entry *entry, const uint8_t *in, uint8_t *record);

// Bytes player_save writes for this player: the table (6135) plus 488 a buff of its list in the
// buff table of the client slot holding it; 0 (asserted) for a non-player or a player of no slot.
uint32_t player_get_custom_save_size(unit *player);
// Writes the player part into at most capacity bytes; its length, 0 on failure.
uint32_t player_save(uint8_t *out, uint32_t capacity, unit *player);
// Reads the player part of a loaded player unit from at most avail bytes, binds the unit to a
// client slot and makes that client current; the bytes used in *used. Null on failure, with the
// slot it bound released again and the unit's buffs and links taken back.
client_data *player_load(const uint8_t *in, uint32_t avail, unit *player, uint32_t *used, bool primary);
// Takes back a player that player_load accepted (its client slot, buffs, tile and team links) and
// frees its unit; a failed list load calls it.
void player_unload(unit *player);
// Maps every unit id held in the current client's player record through the load's remap table.
void player_remap_ids();
// Upgrades the current client's player to the current data version and runs the load checks.
void player_finish_load();
// Sets the name of the player of a client slot from narrow text.
void player_load_name(uint32_t client_id, uint32_t player_id, const char *name);
// The save header's summary of the current client's player (name as narrow text of 64 bytes).
void player_get_save_info(char *name, int32_t *level, int32_t *character_class, player_look_data *look, int32_t *style,
                          bool *alive, int32_t *character_tag, uint32_t *town_id, uint32_t *map_state);
// Whether one of the 8 pet monster ids of the player with that id is unit_id.
bool player_has_pet_id(uint32_t player_id, uint32_t unit_id);
// Whether the pet of the player with that id is unit_id.
bool player_has_ambient_pet_id(uint32_t player_id, uint32_t unit_id);

// Globals the upgrade steps set for the game's start-up.
extern int32_t respec_notice;
extern bool redo_initial_achievements;
extern bool ancient_unlocks_pending;
extern int32_t character_save_number;
constexpr int32_t player_buff_save_version = 64;  // records from this version on carry their buffs
extern int32_t player_upgrade_steps_run;          // steps the last player_finish_load ran

// ---- Game-start checks and shared repairs of the upgrade chain ----
// Restarts the current client's player when it is dead.
void player_check_if_alive();
// Resets an outdated survival tree (styles 0..2) and activates the level-up button when due.
void player_check_both_level_up_activate();
// Adds the caption label of every buff of the current client's player.
void player_activate_buffdebuff_labels();
// The current client's player uses the account-wide town (town id 0).
void player_set_account_town_use();
// Kills the player's pet monsters without rewards and removes the buff at buff_index (unless
// invalid_id).
void player_reset_pets(unit *player, uint32_t buff_index);
// The necromancer's raised pets must match the stacks of its skull buff; the wizard's familiar
// its familiar buff; otherwise the pets are reset.
void necro_check_pets(unit *player);
void wizard_check_pets(unit *player);
// Clears the old crystal field of every held item (and vault item) of the current client's player
// that names something other than a crystal.
void player_fix_crystal_bug(unit *player);
// Keeps the first sighting of a crystal among the current client's player's containers and the
// vault and clears the later ones (full: every equipment slot, the ancient bar, fridge and vendor
// stock too); without full, a crystal found nowhere drops at the player's feet.
void player_remove_item_dupe(unit *player, uint32_t crystal_id, bool full);
// The duplicate repairs over every held crystal (v2: crystals only, then the old-field repairs)
// and over every held item (v3, full).
void items_fix_crystal_bug_v2(unit *player);
void items_fix_crystal_bug_v3(unit *player);

// ---- save repairs and upgrades ------------------------------------------------------------------
// Takes a player standing on the secret world's surface (rows 0..319) to its homestone or the
// main world's start; anything else is left where it is.
void player_warp_to_main_world(unit *player);
// Whether the item (or an older id of it) is in any container or socket of the player.
bool player_find_crystal_anywhere(unit *player, uint32_t item_id);
// Whether an armour slot (1..4) other than skip_item holds a crystal other than skip_crystal of
// the unique type.
bool player_check_equipped_unique_crystal_type(unit *player, uint32_t skip_item, uint32_t type, uint32_t skip_crystal);
