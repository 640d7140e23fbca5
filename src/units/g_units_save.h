// Unit save records: every saved unit is a 548-byte header (unit_save_data_v1; 544 bytes in the
// older unit_save_data_v0) followed by the part of its type, written and read by the type's owner.
// Before a save, units_set_save_lists sorts every live unit into the character lists (one per
// client slot), the world, town and vault lists; the game flow writes each list with
// units_save_list. A load reads a list of records back, remapping the saved unit ids to the slots
// the loaded units took; the records come from files and the network, so every loader takes the
// byte length of its input, walks the records with their sizes checked against it, and on failure
// removes the units it made and unbinds the client slot it bound, leaving the game as it was.
//
// Use: units_set_save_lists(town_save);
//      n = units_save_list(&unit_save_world_list, buffer, capacity);
//      ok = units_world_load(data, size, count);   client = units_player_load(data, size, count, primary);
//      ok = units_town_load(...); ok = units_account_load(...); ok = units_load_list(...);
#pragma once
#include <cstddef>

#include "core/ec_matrix.h"
#include "core/ec_types.h"
#include "units/g_units.h"

struct client_data;

constexpr uint32_t unit_save_header_size = 548;
constexpr uint32_t unit_save_header_v0_size = 544;
constexpr int32_t unit_type_header_only = -1;  // a record of its header alone
constexpr uint32_t missile_save_part_size = 140;
constexpr uint32_t item_save_part_size = 364;
constexpr uint32_t object_save_part_size = 332;
constexpr uint32_t npc_save_part_size = 200;
constexpr uint32_t ambient_save_part_size = 76;
constexpr int32_t max_z0_monsters = 1024;

// The common header of a saved unit, version 1 (little-endian, no padding).
struct unit_save_data_v1 {
  uint32_t unit_version;  // 1 (0 marks the older 544-byte header)
  uint32_t id;            // the unit's id when saved; remapped on load
  int32_t unit_type;      // 0..6, or -1 for a record of its header alone
  int32_t unit_class;
  int32_t unit_mode;
  uint32_t flags;
  unit_stats stats;
  int32_t level;
  vector2d position;
  vector2d unwrapped_position;
  vector2d forces;
  vector2d facing;
  float radius;
  uint32_t buffdebuff_list;  // as saved; the type part carries the buffs
  int32_t data_version;      // version of the type part
  uint32_t world_id;         // 0..2
};
static_assert(sizeof(unit_save_data_v1) == unit_save_header_size);
static_assert(offsetof(unit_save_data_v1, id) == 4);
static_assert(offsetof(unit_save_data_v1, unit_type) == 8);
static_assert(offsetof(unit_save_data_v1, unit_class) == 12);
static_assert(offsetof(unit_save_data_v1, unit_mode) == 16);
static_assert(offsetof(unit_save_data_v1, flags) == 20);
static_assert(offsetof(unit_save_data_v1, stats) == 24);
static_assert(offsetof(unit_save_data_v1, level) == 496);
static_assert(offsetof(unit_save_data_v1, position) == 500);
static_assert(offsetof(unit_save_data_v1, unwrapped_position) == 508);
static_assert(offsetof(unit_save_data_v1, forces) == 516);
static_assert(offsetof(unit_save_data_v1, facing) == 524);
static_assert(offsetof(unit_save_data_v1, radius) == 532);
static_assert(offsetof(unit_save_data_v1, buffdebuff_list) == 536);
static_assert(offsetof(unit_save_data_v1, data_version) == 540);
static_assert(offsetof(unit_save_data_v1, world_id) == 544);

// Version 0: the same fields at the same offsets without world_id (such a unit is in world 0).
struct unit_save_data_v0 {
  uint32_t unit_version, id;
  int32_t unit_type, unit_class, unit_mode;
  uint32_t flags;
  unit_stats stats;
  int32_t level;
  vector2d position, unwrapped_position, forces, facing;
  float radius;
  uint32_t buffdebuff_list;
  int32_t data_version;
};
static_assert(sizeof(unit_save_data_v0) == unit_save_header_v0_size);
static_assert(offsetof(unit_save_data_v0, data_version) == 540);

// One save list: the ids of the units to write, in slot order, and the bytes they take.
struct unit_save_list {
  int32_t count;
  uint32_t size;
  uint32_t ids[max_units];
};
extern unit_save_list unit_save_character_lists[4];  // one per client slot
extern unit_save_list unit_save_world_list;
extern unit_save_list unit_save_town_list;
extern unit_save_list unit_save_vault_list;
extern int32_t unit_load_size;  // bytes the last world or one-file load consumed

// What the unit layer asks of each type's owner to save and load its part. Bound by
// unit_save_image_init to the owners' functions; tests may rebind rows.
struct unit_save_part_row {
  uint32_t fixed_size;                      // bytes of the part; 0 when sized by the owner
  uint32_t (*size)(unit *u);                // the part's size (rows without fixed_size)
  int32_t (*save)(uint8_t *dest, unit *u);  // writes the part, its size or 0
  bool (*load)(const uint8_t *data, uint32_t avail, unit *u, uint32_t *used);  // reads at most avail
  void (*remap)(unit *u);                                                      // maps the unit's stored ids (nullable)
  void (*unload)(unit *u);  // undoes an accepted load (a failed list load)
};
extern unit_save_part_row unit_save_parts_table[num_unit_types];

// What the save lists ask of the items (bound to the item functions; tests may rebind them).
struct unit_save_item_import_table {
  bool (*in_vault)(const unit *item);       // item_is_in_vault
  bool (*on_character)(const unit *item);   // item_is_on_character
  uint32_t (*player_id)(const unit *item);  // item_get_player_id
};
extern unit_save_item_import_table unit_save_item_imports;

// Binds the rows to the owners' functions (KVT_image_init).
void unit_save_image_init();

// Writes the header; 548, or 0 (asserted "u", "save_data").
uint32_t unit_save(unit *u, uint8_t *dest);
// Writes the header and the type part into at most capacity bytes; the bytes written, 0 when a
// part has no size ("save_size != 0"), the space is short or an argument is missing.
uint32_t unit_save_parts(uint8_t *dest, uint32_t capacity, unit *u);
// Bytes of the header and part of a unit (0 when the part has no size).
uint32_t unit_get_save_size(unit *u);
// Writes every unit of a list one after another; the bytes written, 0 on any failure.
uint32_t units_save_list(const unit_save_list *list, uint8_t *dest, uint32_t capacity);

// Reads a header of at most avail bytes into a new unit in the next free slot, records the saved
// id in the remap table and reports the header's size; null (nothing changed) when the header is
// short, of an unknown version, of a type, class or world out of range, with a saved id outside
// the table or a non-finite position, or when the table is full.
unit *unit_load(const uint8_t *data, uint32_t avail, uint32_t *header_size);
// Copies the fields the two header versions share into a unit.
void unit_load_v0_data(unit *u, const unit_save_data_v0 *data);

// Sorts every live unit into the save lists (town_save: the town's units go to the town list).
void units_set_save_lists(bool town_save);
// Town and vault lists for moving a town into the account: every unit but players.
void units_create_town_to_account_lists();

// List loaders: count records in size bytes. False (or null) with nothing left of the load when a
// record is short, refused by its owner or of a type the list does not hold.
bool units_world_load(const uint8_t *data, uint32_t size, int32_t count);
client_data *units_player_load(const uint8_t *data, uint32_t size, int32_t count, bool primary);
bool units_town_load(const uint8_t *data, uint32_t size, int32_t count);
bool units_account_load(const uint8_t *data, uint32_t size, int32_t count);
// The town's monsters kept with a world (the remap table is not cleared).
bool units_load_list(const uint8_t *data, uint32_t size, int32_t count);
// The one-file save of older versions: every type, the player with the one-file flag.
client_data *units_old_load_all(const uint8_t *data, uint32_t size, int32_t count);
// A character moves into a newly made world: its player goes to the start, the old world's
// missiles, monsters, NPCs and objects go (buildings and objects give back their items) and the
// items follow the dropped-item rule.
void units_new_world_version();
// The item class a building whose blueprint has that item class gives back on a new world: the
// generic potion becomes the health potion of item level 1; the generic crystal (asserted) and
// a class below 0 give none (-1).
int32_t units_new_world_building_item_class(int32_t blueprint_item_class);
