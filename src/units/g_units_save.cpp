// Unit save records: the header, the per-type parts, the save lists and the list loaders.
#include "units/g_units_save.h"

#include <cmath>
#include <cstring>

#include "core/ec_assert.h"
#include "core/ec_config.h"
#include "core/kvt_image.h"
#include "environment/environment_defs.h"
#include "environment/g_ambient.h"
#include "environment/g_objects.h"
#include "game/g_loading.h"
#include "items/g_items.h"
#include "items/g_items_create.h"
#include "items/g_items_save.h"
#include "items/g_items_socket.h"
#include "items/g_items_world.h"
#include "menus/g_account.h"
#include "monsters/g_monsters.h"
#include "monsters/g_monsters_create.h"
#include "monsters/g_monsters_save.h"
#include "monsters/g_npcs.h"
#include "monsters/g_npcs_save.h"
#include "monsters/monster_defs.h"
#include "player/g_player.h"
#include "player/g_player_save.h"
#include "player/g_player_skills.h"
#include "units/g_buffdebuff.h"
#include "units/g_buffdebuff_display.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"
#include "units/g_missiles.h"
#include "units/units_local.h"
#include "world/g_blueprint.h"
#include "world/g_dungeon.h"
#include "world/g_dungeon_create.h"

// Writes units as records, a header followed by a part laid out by the unit's type, and reads them
// back. units_set_save_lists sorts the live units into character, world, town and vault lists, and
// units_save_list writes one such list. The loaders go through load_records, which puts units in
// new slots and notes old id to new id in unit_id_remap; their remap and finishing steps run once
// all records are in. unit_save_image_init has to fill the part table beforehand. The load_made
// arrays let a failed load be undone.
KVT_STATE unit_save_list unit_save_character_lists[max_clients];
KVT_STATE unit_save_list unit_save_world_list;
KVT_STATE unit_save_list unit_save_town_list;
KVT_STATE unit_save_list unit_save_vault_list;
// Bytes consumed by the last successful world load or one-file load; the other loaders leave it
// alone.
KVT_STATE int32_t unit_load_size;
KVT_STATE unit_save_part_row unit_save_parts_table[num_unit_types];
KVT_STATE unit_save_item_import_table unit_save_item_imports;

// The units the running list load made, in order, with their saved ids and whether their owner
// accepted them, so that a failed load can take them back.
KVT_STATE static uint32_t load_made_ids[max_units];
// Kept beside the new id because unit_id_remap is indexed by the saved id, which the unit itself
// no longer holds once it is loaded.
KVT_STATE static uint32_t load_saved_ids[max_units];
KVT_STATE static uint8_t load_accepted[max_units];
KVT_STATE static int32_t load_made_count;

namespace {

// Rows 0 to 319 of the main world count as the town.
constexpr int32_t zone_rows = 320;
constexpr int account_screen_start_flag = 4;  // of game_start_flags: carried items go to client 0
constexpr int32_t pet_monster_classes[] = {32, 43, 49};

// ---- adapters of the owners' functions to the part rows -----------------------------------------

uint32_t part_monster_size(unit *u) { return monster_get_custom_save_size(u); }
uint32_t part_player_size(unit *u) { return player_get_custom_save_size(u); }
int32_t part_player_save(uint8_t *dest, unit *u) {
  return (int32_t)player_save(dest, player_get_custom_save_size(u), u);
}
int32_t part_object_save(uint8_t *dest, unit *u) { return object_save(dest, u); }
int32_t part_ambient_save(uint8_t *dest, unit *u) { return ambient_save(dest, u); }

// The size variable goes in as the bytes available and comes back as the bytes used; a negative
// result is refused.
bool part_monster_load(const uint8_t *data, uint32_t avail, unit *u, uint32_t *used) {
  int32_t size = (int32_t)avail;
  if (!monster_load(data, u, &size)) return false;
  *used = (uint32_t)size;
  return size >= 0;
}
bool part_missile_load(const uint8_t *data, uint32_t avail, unit *u, uint32_t *used) {
  *used = missile_save_part_size;
  return missile_load(data, (int32_t)avail, u);
}
// The item reader reports its own byte count and is not told how much input is left. load_part has
// already checked that at least the fixed part size is there.
bool part_item_load(const uint8_t *data, uint32_t, unit *u, uint32_t *used) {
  int32_t size = 0;
  if (!item_load(data, u, &size)) return false;
  *used = (uint32_t)size;
  return size >= 0;
}
bool part_object_load(const uint8_t *data, uint32_t avail, unit *u, uint32_t *used) {
  *used = object_save_part_size;
  return object_load(data, (int32_t)avail, u);
}
// npc_load gets no length either, so it relies on the fixed size check that load_part makes before
// calling it.
bool part_npc_load(const uint8_t *data, uint32_t, unit *u, uint32_t *used) {
  *used = npc_save_part_size;
  return npc_load(data, u);
}
bool part_ambient_load(const uint8_t *data, uint32_t avail, unit *u, uint32_t *used) {
  *used = ambient_save_part_size;
  return ambient_load(data, (int32_t)avail, u);
}
// Fills the player's slot in the table and refuses if called. load_part sends players straight to
// player_load, which also needs the primary flag and returns the client it bound.
bool part_player_load(const uint8_t *, uint32_t, unit *, uint32_t *) { return false; }  // bound by the loaders

// Undoing a load goes through unit_delete for these types. The player row names player_unload
// instead, because unit_delete refuses players.
void part_unload_by_owner(unit *u) { unit_delete(u); }

// clang-format off
const unit_save_part_row unit_save_part_rows[num_unit_types] = {
  /* player  */ {0,                       part_player_size,  part_player_save,  part_player_load,  nullptr,           player_unload},
  /* monster */ {0,                       part_monster_size, monster_save,      part_monster_load, monster_remap_ids, part_unload_by_owner},
  /* missile */ {missile_save_part_size,  nullptr,           missile_save,      part_missile_load, nullptr,           part_unload_by_owner},
  /* item    */ {item_save_part_size,     nullptr,           item_save,         part_item_load,    nullptr,           part_unload_by_owner},
  /* object  */ {object_save_part_size,   nullptr,           part_object_save,  part_object_load,  object_do_id_remap, part_unload_by_owner},
  /* npc     */ {npc_save_part_size,      nullptr,           npc_save,          part_npc_load,     nullptr,           part_unload_by_owner},
  /* pet     */ {ambient_save_part_size,  nullptr,           part_ambient_save, part_ambient_load, nullptr,           part_unload_by_owner},
};
// clang-format on

bool finite2(vector2d v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// Positions far outside every world (a world is 512 x 1952 tiles) only come from damaged files;
// the bound keeps every later conversion of a position to a tile index defined.
constexpr float max_saved_coordinate = 8192.0f;
bool near_worlds(vector2d v) { return fabsf(v.x) <= max_saved_coordinate && fabsf(v.y) <= max_saved_coordinate; }

}  // namespace

void unit_save_image_init() {
  for (int t = 0; t < num_unit_types; t++) unit_save_parts_table[t] = unit_save_part_rows[t];
  unit_save_item_imports = unit_save_item_import_table{item_is_in_vault, item_is_on_character, item_get_player_id};
}

// ---- writing ------------------------------------------------------------------------------------

uint32_t unit_save(unit *u, uint8_t *dest) {
  if (!KVT_ASSERT(u)) return 0;
  if (!KVT_ASSERT_TEXT(dest, "save_data")) return 0;
  unit_save_data_v1 h{};
  h.unit_version = u->unit_version;
  h.id = u->id;
  h.unit_type = u->unit_type;
  h.unit_class = u->unit_class;
  h.unit_mode = u->unit_mode;
  h.flags = u->flags;
  h.stats = u->stats;
  h.level = u->level;
  h.position = u->position;
  h.unwrapped_position = u->unwrapped_position;
  h.forces = u->forces;
  h.facing = u->facing;
  h.radius = u->radius;
  h.buffdebuff_list = u->buffdebuff_list;
  h.data_version = u->data_version;
  h.world_id = u->world_id;
  // Copied as bytes because records follow one another at arbitrary offsets, so dest need not be
  // aligned for the struct.
  memcpy(dest, &h, sizeof h);
  return unit_save_header_size;
}

// A row with fixed_size 0 must have a size function, as the player and monster rows do, since it
// is called without a test. A type outside the table gives 0, which the callers take as not
// savable.
static uint32_t unit_part_size(unit *u) {
  if (u->unit_type < 0 || u->unit_type >= num_unit_types) return 0;
  const unit_save_part_row &row = unit_save_parts_table[u->unit_type];
  return row.fixed_size ? row.fixed_size : row.size(u);
}

uint32_t unit_get_save_size(unit *u) {
  if (!KVT_ASSERT(u)) return 0;
  uint32_t part = unit_part_size(u);
  // Zero stays zero: a unit without a part does not count as a header-only record.
  return part ? unit_save_header_size + part : 0;
}

uint32_t unit_save_parts(uint8_t *dest, uint32_t capacity, unit *u) {
  if (!KVT_ASSERT(dest)) return 0;
  if (!KVT_ASSERT(u)) return 0;
  uint32_t save_size = unit_part_size(u);
  if (!KVT_ASSERT(save_size != 0)) return 0;
  // The first comparison keeps the subtraction in the second from wrapping: with a capacity
  // smaller than the header, the unsigned difference would be huge and pass.
  if (!KVT_ASSERT(capacity >= unit_save_header_size && capacity - unit_save_header_size >= save_size)) return 0;
  unit_save(u, dest);
  int32_t written = unit_save_parts_table[u->unit_type].save(dest + unit_save_header_size, u);
  // The writer must produce exactly the size announced. The save lists add up these sizes
  // beforehand and the next record starts right after this one, so a difference would shift
  // whatever follows.
  if (!KVT_ASSERT(written > 0 && (uint32_t)written == save_size)) return 0;
  return unit_save_header_size + save_size;
}

// Any failing unit makes the whole result 0, though records already written stay in dest. An empty
// list returns 0 as well, so a caller that must tell the two apart has to look at the count.
uint32_t units_save_list(const unit_save_list *list, uint8_t *dest, uint32_t capacity) {
  if (!KVT_ASSERT(list) || !KVT_ASSERT(dest)) return 0;
  if (!KVT_ASSERT(list->count >= 0 && list->count <= max_units)) return 0;
  uint32_t pos = 0;
  for (int32_t i = 0; i < list->count; i++) {
    unit *u = unit_from_id(list->ids[i]);
    if (!KVT_ASSERT(u)) return 0;
    // Each record gets what is left of the buffer. unit_save_parts returns no more than that, so
    // capacity - pos cannot wrap.
    uint32_t n = unit_save_parts(dest + pos, capacity - pos, u);
    if (n == 0) return 0;
    pos += n;
  }
  return pos;
}

// ---- save lists ---------------------------------------------------------------------------------

static void list_clear(unit_save_list *list) {
  list->count = 0;
  list->size = 0;
}

// size keeps the running total of bytes that units_save_list will need for this list. A full list
// trips the assertion and the unit is left out.
static void list_add(unit_save_list *list, unit *u, uint32_t size) {
  if (!KVT_ASSERT(list->count < max_units)) return;
  list->ids[list->count++] = u->id;
  list->size += size;
}

static bool is_pet_monster(const unit *u) {
  for (int32_t c : pet_monster_classes)
    if (u->unit_class == c) return true;
  return false;
}

// There is no lower bound: y 319.9 floors to row 319 and is town, 320.0 is not, and a negative row
// counts as town too.
static bool in_town_rows(const unit *u) {
  return u->world_id == world_main && (int32_t)floorf(u->position.y) < zone_rows;
}

// The character list of the client whose player owns the item; null when no client holds it.
static unit_save_list *item_owner_list(unit *item) {
  if (game_start_flags[account_screen_start_flag]) return &unit_save_character_lists[0];
  uint32_t client_id = player_id_get_client_id(unit_save_item_imports.player_id(item));
  // The unsigned comparison turns a client number outside the table into null, and the caller then
  // falls back on the world list.
  if (client_id >= (uint32_t)max_clients) return nullptr;
  return &unit_save_character_lists[client_id];
}

static void save_lists_add_player(unit *u) {
  int32_t index = player_unit_get_client_id(u);
  // A player without a usable client index is reported but still saved, on the list of client 0.
  if (!KVT_ASSERT_TEXT(index >= 0 && index < max_clients, "index != invalid_id")) index = 0;
  uint32_t part = player_get_custom_save_size(u);
  list_add(&unit_save_character_lists[index], u, part + unit_save_header_size);
}

// Every client whose player passes the test gets the unit on its character list.
static void save_lists_add_to_owners(unit *u, bool (*owns)(uint32_t, uint32_t), uint32_t size) {
  // The unit is added once for each owner, so two owners give two entries, and a unit nobody owns
  // lands on no list and is not written.
  for (int32_t c = 0; c < max_clients; c++)
    if (client[c].player_id != invalid_id && owns(client[c].player_id, u->id))
      list_add(&unit_save_character_lists[c], u, size);
}

static void save_lists_add(unit *u, bool town_save) {
  uint32_t size = unit_get_save_size(u);
  switch (u->unit_type) {
    case unit_type_player:
      save_lists_add_player(u);
      break;
    case unit_type_monster:
      // Pets follow their owners, wherever they stand. Another monster goes to the world list,
      // except in a town save when it stands in the town rows: then it is put on no list at all.
      if (is_pet_monster(u))
        save_lists_add_to_owners(u, player_has_pet_id, size);
      else if (!(town_save && in_town_rows(u)))
        list_add(&unit_save_world_list, u, size);
      break;
    case unit_type_item: {
      // The vault test below wins over the owner. An item on a character whose client cannot be
      // found goes to the world list, so it is still saved.
      unit_save_list *owner = unit_save_item_imports.on_character(u) ? item_owner_list(u) : nullptr;
      if (unit_save_item_imports.in_vault(u))
        list_add(&unit_save_vault_list, u, size);
      else
        list_add(owner ? owner : &unit_save_world_list, u, size);
      break;
    }
    case unit_type_object:
      list_add(town_save && object_should_town_save(u) ? &unit_save_town_list : &unit_save_world_list, u, size);
      break;
    case unit_type_npc:
      // Only the main world has town rows, so an NPC in another world goes to the world list even
      // in a town save.
      if (town_save && u->world_id == world_main) {
        bool town = in_town_rows(u);
        // Just a cross-check against the NPC code's own opinion; the row alone decides the list.
        if (!town) KVT_ASSERT_TEXT(!npc_should_town_save(u), "y < zone_height");
        list_add(town ? &unit_save_town_list : &unit_save_world_list, u, size);
      } else {
        list_add(&unit_save_world_list, u, size);
      }
      break;
    case unit_type_ambient:
      save_lists_add_to_owners(u, player_has_ambient_pet_id, size);
      break;
    default:  // missiles
      list_add(&unit_save_world_list, u, size);
  }
}

// Rebuilds all the lists from the live slots. They hold ids and not pointers, so they should be
// written before any listed unit is freed: units_save_list gives up on an id that no longer
// resolves.
void units_set_save_lists(bool town_save) {
  for (unit_save_list &list : unit_save_character_lists) list_clear(&list);
  list_clear(&unit_save_world_list);
  list_clear(&unit_save_town_list);
  list_clear(&unit_save_vault_list);
  for (int32_t slot = 0; slot < unit_slots_reached; slot++)
    if (unit_slot_is_live(slot)) save_lists_add(&unit_hash_table[slot], town_save);
}

// Rebuilds just the town and vault lists and leaves the character and world lists as they were.
// Vault items go to the vault list, and any other live unit but a player goes to the town list,
// wherever it stands.
void units_create_town_to_account_lists() {
  list_clear(&unit_save_town_list);
  list_clear(&unit_save_vault_list);
  for (int32_t slot = 0; slot < unit_slots_reached; slot++) {
    if (!unit_slot_is_live(slot)) continue;
    unit *u = &unit_hash_table[slot];
    if (u->unit_type == unit_type_player) continue;
    bool vault = u->unit_type == unit_type_item && unit_save_item_imports.in_vault(u);
    list_add(vault ? &unit_save_vault_list : &unit_save_town_list, u, unit_get_save_size(u));
  }
}

// ---- reading one header -------------------------------------------------------------------------

void unit_load_v0_data(unit *u, const unit_save_data_v0 *h) {
  u->unit_version = h->unit_version;
  u->unit_type = h->unit_type;
  u->unit_class = h->unit_class;
  u->id = h->id;
  u->flags = h->flags;
  u->unit_mode = h->unit_mode;
  // From here to the list links, the values are not in the header and start fresh: normal
  // animation speed, no model, no emitters and membership of no list.
  u->anim_speed_mod = 1.0f;
  u->model_id = invalid_id;
  for (uint32_t &e : u->emitter_ids) e = invalid_id;
  u->type_next = nullptr;
  u->dungeon_next = nullptr;
  u->position = h->position;
  u->unwrapped_position = h->unwrapped_position;
  u->forces = h->forces;
  u->facing = h->facing;
  u->radius = h->radius;
  u->stats = h->stats;
  u->level = h->level;
  u->buffdebuff_list = h->buffdebuff_list;
  u->data_version = h->data_version;
}

// Whether a header can be taken as it stands: the ranges every later reader relies on.
static bool unit_header_valid(const unit_save_data_v1 *h) {
  // The saved id is used as an index into unit_id_remap, so it has to be below max_units.
  if (!KVT_ASSERT_TEXT(h->id < (uint32_t)max_units, "old_id < max_units")) return false;
  if (!KVT_ASSERT_TEXT(h->unit_type >= unit_type_header_only && h->unit_type < num_unit_types,
                       "u->unit_type < num_unit_types"))
    return false;
  if (!KVT_ASSERT(h->world_id < (uint32_t)num_worlds)) return false;
  // A header-only record leaves no unit behind, so its class and numbers do not matter.
  if (h->unit_type == unit_type_header_only) return true;
  if (!KVT_ASSERT(h->unit_class >= 0)) return false;
  if (h->unit_type == unit_type_player && !KVT_ASSERT(h->unit_class < num_character_classes)) return false;
  bool finite = finite2(h->position) && finite2(h->unwrapped_position) && finite2(h->forces) && finite2(h->facing) &&
                std::isfinite(h->radius);
  if (!KVT_ASSERT_TEXT(finite, "unit header numbers finite")) return false;
  // forces has to be finite but is not held to the coordinate bound, unlike the positions, the
  // facing and the radius.
  bool near = near_worlds(h->position) && near_worlds(h->unwrapped_position) && near_worlds(h->facing) &&
              fabsf(h->radius) <= max_saved_coordinate;
  return KVT_ASSERT_TEXT(near, "unit header position near the worlds");
}

// Turns one header into a unit in a free slot and reports the header's length. Every refusal comes
// before unit_id_remap, num_units or the slot is changed, so a null result leaves nothing to undo.
unit *unit_load(const uint8_t *data, uint32_t avail, uint32_t *header_size) {
  if (!KVT_ASSERT(num_units < max_units)) return nullptr;
  if (!KVT_ASSERT_TEXT(data && header_size, "load_size")) return nullptr;
  if (!KVT_ASSERT_TEXT(avail >= 4, "load_size")) return nullptr;
  unit_save_data_v1 h{};
  // The version is read on its own first, because it decides how long the header is.
  memcpy(&h.unit_version, data, 4);
  if (!KVT_ASSERT(h.unit_version <= unit_record_version)) return nullptr;
  uint32_t size = h.unit_version == 0 ? unit_save_header_v0_size : unit_save_header_size;
  if (!KVT_ASSERT_TEXT(avail >= size, "load_size")) return nullptr;
  memcpy(&h, data, size);
  // Version 0 headers carry no world; their units belong to the main world.
  if (h.unit_version == 0) h.world_id = world_main;
  if (!unit_header_valid(&h)) return nullptr;
  if (!KVT_ASSERT(unit_hash_table && unit_id_remap)) return nullptr;
  int32_t slot = unit_find_free_slot();
  uint32_t new_id = slot < 0 ? invalid_id : (uint32_t)slot;
  if (!KVT_ASSERT(new_id != invalid_id)) return nullptr;
  if (!KVT_ASSERT_TEXT(unit_hash_table[new_id].id == invalid_id, "unit_hash_table[ new_id ].id == invalid_id"))
    return nullptr;
  // Later remap steps look up the saved id here to find the new slot. If two records carry the
  // same saved id, the later one takes the entry.
  unit_id_remap[h.id] = new_id;
  num_units++;
  unit *u = &unit_hash_table[new_id];
  memset(u, 0, sizeof *u);
  // The version 0 layout is the leading part of version 1, so the same copy serves both.
  unit_save_data_v0 v0;
  memcpy(&v0, &h, sizeof v0);
  unit_load_v0_data(u, &v0);
  u->world_id = h.world_id;
  // The unit now counts as the current record version, while data_version keeps its saved value
  // because units_player_load still tests it.
  u->unit_version = unit_record_version;
  u->id = new_id;
  for (uint32_t &w : u->client_flags) w &= ~(client_flag_near | client_flag_selected);
  // The flag may have been saved as set; it is cleared so that the unit does not pass for one
  // whose ids were already remapped in this load.
  u->flags &= ~unit_flag_remap_done;
  *header_size = size;
  return u;
}

// ---- the buff lists of the one-file save -------------------------------------------------------

// Converts the buff lists the one-file save's headers name in the old buff table: the player's
// into its client's table, each loaded monster's into the shared monster table.
static void units_old_convert_buffs(client_data *c) {
  // c is null when the save held no player. That is reported, and the monsters below are converted
  // all the same.
  unit *player = c ? unit_from_id(c->player_id) : nullptr;
  if (KVT_ASSERT_TEXT(c, "game_globals.client") && KVT_ASSERT(player) &&
      KVT_ASSERT(c->client_id < (uint32_t)max_clients))
    player->buffdebuff_list = buffdebuff_convert_old_to_new(
        player->buffdebuff_list, player_buff_debuff_tables[c->client_id], max_player_buff_debuffs);
  for (int32_t i = 0; i < load_made_count; i++) {
    unit *u = unit_from_id(load_made_ids[i]);
    if (u && u->unit_type == unit_type_monster)
      u->buffdebuff_list =
          buffdebuff_convert_old_to_new(u->buffdebuff_list, monster_buff_debuffs, max_monster_buff_debuffs);
  }
}

// ---- walking a list of records ------------------------------------------------------------------

namespace {

// t must be a real type number. load_records drops header-only records before it asks for their
// bit.
constexpr uint32_t type_bit(int32_t t) { return 1u << t; }
// One bit for each type; with seven types this is 127.
constexpr uint32_t all_types = (1u << num_unit_types) - 1;

// A loader chooses types, primary and before_part. load_records overwrites the rest at its start,
// so the loaders pass zeros there.
struct list_load {
  uint32_t types;         // the unit types the list may hold
  bool primary;           // passed to player_load
  client_data *client;    // the client the last player record bound
  client_data *previous;  // the current client before the load
  // The game-wide values a primary player's record sets, restored when the load fails.
  int32_t game_style, default_style, difficulty;
  bool (*before_part)(unit *u);  // runs after the header (null: nothing); false refuses the record
};

void load_forget_all() { load_made_count = 0; }

// The arrays need no bound check here because load_records limits count to less than max_units.
// The unit starts as not accepted until its part has been read.
void load_remember(unit *u, uint32_t saved_id) {
  load_made_ids[load_made_count] = u->id;
  load_saved_ids[load_made_count] = saved_id;
  load_accepted[load_made_count] = 0;
  load_made_count++;
}

// Frees a unit the owner never took and clears its remap entry.
void load_free_plain(int32_t i) {
  unit *u = unit_from_id(load_made_ids[i]);
  if (u) unit_free(u);
  // Cleared only while it still points at this unit, as a later record with the same saved id may
  // have taken the entry over.
  if (unit_id_remap[load_saved_ids[i]] == load_made_ids[i]) unit_id_remap[load_saved_ids[i]] = invalid_id;
}

// Takes back every unit of the failed load, newest first, and the current client with them.
void load_undo(list_load *load) {
  for (int32_t i = load_made_count - 1; i >= 0; i--) {
    unit *u = unit_from_id(load_made_ids[i]);
    // An accepted unit may be tied into its owner's data, so its type's unload takes it apart. One
    // whose part was not fully read just has its slot freed.
    if (u && load_accepted[i]) {
      unit_save_parts_table[u->unit_type].unload(u);
      if (unit_id_remap[load_saved_ids[i]] == load_made_ids[i]) unit_id_remap[load_saved_ids[i]] = invalid_id;
    } else {
      load_free_plain(i);
    }
  }
  load_made_count = 0;
  game_globals.client = load->previous;
  game_style = load->game_style;
  config.default_style = load->default_style;
  // The difficulty goes back through its setter, and only if the load changed it.
  if (game_globals.difficulty != load->difficulty) game_set_difficulty(load->difficulty);
}

// Reads the part of u from the rest of the input; the bytes used, or false.
bool load_part(list_load *load, const uint8_t *data, uint32_t avail, unit *u, uint32_t *used) {
  if (u->unit_type == unit_type_player) {
    client_data *c = player_load(data, avail, u, used, load->primary);
    if (!KVT_ASSERT(c)) return false;
    load->client = c;
    return true;
  }
  if (load->before_part && !load->before_part(u)) return false;
  const unit_save_part_row &row = unit_save_parts_table[u->unit_type];
  // Makes sure of the bytes for readers that are not passed a length.
  if (row.fixed_size && !KVT_ASSERT_TEXT(avail >= row.fixed_size, "load_size")) return false;
  *used = 0;
  if (!KVT_ASSERT(row.load(data, avail, u, used))) return false;
  // A reader claiming more than was left is refused; otherwise pos would run past size in
  // load_records and size - pos would wrap to a huge number.
  return KVT_ASSERT_TEXT(*used <= avail, "load_size");
}

// Reads count records of at most size bytes; the bytes consumed in *consumed. On failure every
// unit made is taken back.
bool load_records(list_load *load, const uint8_t *data, uint32_t size, int32_t count, uint32_t *consumed) {
  // The values to restore are saved before any record is read, since player_load may change them.
  load->previous = game_globals.client;
  load->client = nullptr;
  load->game_style = game_style;
  load->default_style = config.default_style;
  load->difficulty = game_globals.difficulty;
  load_forget_all();
  if (!KVT_ASSERT_TEXT(data, "load_data")) return false;
  if (!KVT_ASSERT(count >= 0)) return false;
  if (!KVT_ASSERT(count < max_units)) return false;
  uint32_t pos = 0;
  for (int32_t i = 0; i < count; i++) {
    uint32_t header = 0, used = 0, saved_id = 0;
    // unit_load replaces the id with the new one, so the saved id is read here from its place
    // after the 4-byte version. With fewer than 8 bytes left it stays 0, and unit_load refuses the
    // record.
    if (size - pos >= 8) memcpy(&saved_id, data + pos + 4, 4);
    unit *u = unit_load(data + pos, size - pos, &header);
    if (!KVT_ASSERT(u)) return load_undo(load), false;
    // Remembered before its type and part are checked, so that load_undo finds this unit too if
    // either is refused.
    load_remember(u, saved_id);
    pos += header;
    if (u->unit_type == unit_type_header_only) {  // nothing follows; no unit stays for it
      // The decrement comes first and gives the index of the entry just added: with a count of 5
      // it becomes 4 and entry 4 is freed.
      load_free_plain(--load_made_count);
      continue;
    }
    bool accepted = (load->types & type_bit(u->unit_type)) != 0;
    if (!KVT_ASSERT_TEXT(accepted, "u->unit_type == -1")) return load_undo(load), false;
    if (!KVT_ASSERT(load_part(load, data + pos, size - pos, u, &used))) return load_undo(load), false;
    load_accepted[load_made_count - 1] = 1;
    pos += used;
  }
  *consumed = pos;
  return true;
}

// Calls the type's remap for every unit of the load of that type.
void load_remap_type(int32_t type) {
  void (*remap)(unit *) = unit_save_parts_table[type].remap;
  if (!remap) return;
  for (int32_t i = 0; i < load_made_count; i++) {
    unit *u = unit_from_id(load_made_ids[i]);
    if (u && u->unit_type == type) remap(u);
  }
}

void load_upgrade_items() {
  for (int32_t i = 0; i < load_made_count; i++) {
    unit *u = unit_from_id(load_made_ids[i]);
    if (u && u->unit_type == unit_type_item) check_upgrade_item(u);
  }
}

// Starts the slot search at the first slot and, if asked, empties the remap table so that saved
// ids from an earlier load no longer resolve.
void load_start(bool clear_remap) {
  unit_search_cursor = 0;
  if (clear_remap && unit_id_remap)
    for (int32_t i = 0; i < max_units; i++) unit_id_remap[i] = invalid_id;
}

}  // namespace

bool units_world_load(const uint8_t *data, uint32_t size, int32_t count) {
  load_start(true);
  num_unique_gfx = 0;  // the loaded uniques take the recoloured texture slots from the first
  list_load load{all_types & ~type_bit(unit_type_player), false, nullptr, nullptr, 0, 0, 0, nullptr};
  uint32_t consumed = 0;
  if (!load_records(&load, data, size, count, &consumed)) return false;
  unit_load_size = (int32_t)consumed;
  // The remaps wait for the last record, because a unit may name another that comes later in the
  // data and has no entry in unit_id_remap until then. Upgrades and finishing steps follow, when
  // the ids are the new ones.
  load_remap_type(unit_type_monster);
  missiles_remap_ids();
  items_do_id_remap();
  load_remap_type(unit_type_object);
  load_upgrade_items();
  npc_finish_load();
  objects_finish_load();
  check_load_monster();
  return true;
}

// Null means a failed load, but also a successful one whose records held no player; in that case
// the units stay loaded.
client_data *units_player_load(const uint8_t *data, uint32_t size, int32_t count, bool primary) {
  load_start(true);
  uint32_t types =
      type_bit(unit_type_player) | type_bit(unit_type_monster) | type_bit(unit_type_item) | type_bit(unit_type_ambient);
  list_load load{types, primary, nullptr, nullptr, 0, 0, 0, nullptr};
  uint32_t consumed = 0;
  if (!load_records(&load, data, size, count, &consumed)) return nullptr;
  if (load.client) {
    // Made current before player_remap_ids, which takes no argument to say whose ids it should
    // remap.
    game_globals.client = load.client;
    // A record older than the saved buffs names an entry of a table this file does not carry.
    unit *player = unit_from_id(load.client->player_id);
    if (player && player->data_version < player_buff_save_version) player->buffdebuff_list = invalid_id;
    player_remap_ids();
  }
  items_do_id_remap();
  load_remap_type(unit_type_monster);
  load_upgrade_items();
  if (load.client) player_finish_load();
  check_load_monster();
  return load.client;
}

// Accepts items, objects and NPCs; a record of another type fails the load and takes back the
// units already made.
bool units_town_load(const uint8_t *data, uint32_t size, int32_t count) {
  load_start(true);
  uint32_t types = type_bit(unit_type_item) | type_bit(unit_type_object) | type_bit(unit_type_npc);
  list_load load{types, false, nullptr, nullptr, 0, 0, 0, nullptr};
  uint32_t consumed = 0;
  if (!load_records(&load, data, size, count, &consumed)) return false;
  items_do_id_remap();
  load_remap_type(unit_type_object);
  return true;
}

bool units_account_load(const uint8_t *data, uint32_t size, int32_t count) {
  // Stands in place of the load_start call of the other loaders that begin afresh.
  units_reset();
  list_load load{type_bit(unit_type_item), false, nullptr, nullptr, 0, 0, 0, nullptr};
  uint32_t consumed = 0;
  if (!load_records(&load, data, size, count, &consumed)) return false;
  // The vault slots still name items by their saved ids, so they are translated once all the items
  // have their new ones.
  account_vault_remap_ids(0, num_vault_slots);
  return true;
}

// A town monster standing in solid ground of the main world is given a free spot first.
static bool z0_monster_place(unit *u) {
  // The header check only refuses negative classes, so the upper bound is tested here before the
  // class indexes the definitions.
  if (!KVT_ASSERT(monster_definitions && u->unit_class < num_monster_definitions)) return false;
  const monster_definition_data &row = monster_definitions[u->unit_class];
  // The header carries no size and unit_load left these at zero. The box test below needs them
  // before the monster's part is read.
  u->width = row.world_width;
  u->height = row.world_height;
  if (dungeon_test_box_area(world_main, &u->position, u->width, u->height, dbits_collide) != boxcollide_hit_none)
    z0_monster_new_pos(u);
  return true;
}

// Adds monsters to a running game, so it does not call load_start: the slot search goes on from
// where it was, and remap entries of an earlier load remain beside the new ones.
bool units_load_list(const uint8_t *data, uint32_t size, int32_t count) {
  if (!KVT_ASSERT_TEXT(count <= max_z0_monsters, "num_z0_units < max_z0_monsters")) return false;
  list_load load{type_bit(unit_type_monster), false, nullptr, nullptr, 0, 0, 0, z0_monster_place};
  uint32_t consumed = 0;
  if (!load_records(&load, data, size, count, &consumed)) return false;
  load_remap_type(unit_type_monster);
  return true;
}

// Reads a save that holds the player and the world together, so it accepts every type and runs the
// steps of both loaders. The player's ids are remapped first, and the old buff lists are converted
// before the finishing steps.
client_data *units_old_load_all(const uint8_t *data, uint32_t size, int32_t count) {
  load_start(true);
  num_unique_gfx = 0;
  list_load load{all_types, true, nullptr, nullptr, 0, 0, 0, nullptr};
  uint32_t consumed = 0;
  if (!load_records(&load, data, size, count, &consumed)) return nullptr;
  unit_load_size = (int32_t)consumed;
  if (load.client) {
    game_globals.client = load.client;
    player_remap_ids();
  }
  load_remap_type(unit_type_monster);
  missiles_remap_ids();
  items_do_id_remap();
  load_remap_type(unit_type_object);
  units_old_convert_buffs(load.client);
  load_upgrade_items();
  if (load.client) player_finish_load();
  npc_finish_load();
  objects_finish_load();
  check_load_monster();
  return load.client;
}

// ---- a new world under a loaded character ------------------------------------------------------

namespace {

void player_place_in_new_world(unit *player) {
  player_despawn_ambient_pet(player);
  vector2d start{0.0f, 0.0f};
  // Without a start point the player stays where it is, though its ambient pet has already been
  // despawned.
  if (!dungeon_get_start(&start, 0)) return;
  if (player->world_id != world_main)
    dungeon_unit_transfer_worlds(player, &start, world_main);
  else
    dungeon_warp_unit(player, &start);
  player->forces = vector2d{1.0f, 0.0f};
  player->facing.x = 0.0f;
}

// The item a building NPC's blueprint gives back, placed at the player.
void npc_give_building_item(unit *npc, const unit *player) {
  int32_t type = npc_get_building_type(npc);
  // A negative type means the NPC has no building to give back.
  if (type < 0) return;
  int32_t item_class = units_new_world_building_item_class(blueprint_type_get_item_class(type));
  if (item_class < 0) return;
  uint32_t item = item_new(player->world_id, item_class, 1, 1, 1, (int32_t)invalid_id);
  if (item != invalid_id) item_place_in_dungeon(item, &player->position, true);
}

void object_give_new_world_item(unit *object, const unit *player) {
  if (!object_definitions || object->unit_class < 0 || object->unit_class >= num_object_definitions) return;
  int32_t item_class = object_definitions[object->unit_class].new_world_item;
  // A definition with -1 gives nothing back when the object is removed.
  if (item_class == -1) return;
  uint32_t item = item_new(world_main, item_class, 3, 1, 1, false);
  if (item != invalid_id) item_place_in_dungeon(item, &player->position, true);
}

}  // namespace

// Returns -1 for no item. A negative class passes straight through as -1, the generic crystal is
// reported and refused, the generic health potion becomes the potion for item level 1, and any
// other class is returned unchanged.
int32_t units_new_world_building_item_class(int32_t blueprint_item_class) {
  if (blueprint_item_class < 0) return -1;
  if (!KVT_ASSERT_TEXT(blueprint_item_class != item_type_generic_crystal, "depth >= 0")) return -1;
  if (blueprint_item_class == item_type_generic_health_potion) return item_health_potion_class_for_ilevel(1);
  return blueprint_item_class;
}

void units_new_world_version() {
  unit *player = player_get_unit();
  if (!KVT_ASSERT(player)) return;
  // The player is moved first because the steps below use its position for carried-over and
  // given-back items.
  player_place_in_new_world(player);
  // Items are handled before the second pass creates new ones, so item_new_world does not touch
  // the items given back for NPCs and objects.
  for (int32_t slot = 0; slot < unit_slots_reached; slot++) {
    if (!unit_slot_is_live(slot)) continue;
    unit *u = &unit_hash_table[slot];
    if (u->unit_type == unit_type_item) item_new_world(u, &player->position);
    if (u->unit_type == unit_type_missile) missile_delete(u);
    if (u->unit_type == unit_type_monster) monster_delete(u);
  }
  version_upgrade_flags.rebuild_world = true;  // tile lists are left alone while freeing
  missiles_delete_flagged();
  destroy_monsters();
  destroy_items();
  ambient_delete_flagged();
  // Off again for the next pass, which places new items in the dungeon and needs the tile lists
  // kept up.
  version_upgrade_flags.rebuild_world = false;
  for (int32_t slot = 0; slot < unit_slots_reached; slot++) {
    if (!unit_slot_is_live(slot)) continue;
    unit *u = &unit_hash_table[slot];
    // A unit already marked for deletion is passed over, so it gives back no item here.
    if (u->unit_type == unit_type_npc && !(u->flags & unit_flag_delete)) {
      // The item is worked out before the deletion, as it depends on the NPC's own data.
      npc_give_building_item(u, player);
      npc_delete(u->id);
    } else if (u->unit_type == unit_type_object && !(u->flags & unit_flag_delete)) {
      object_give_new_world_item(u, player);
      object_delete(u);
    }
  }
  version_upgrade_flags.rebuild_world = true;
  destroy_objects();
  npcs_delete_flagged();
  version_upgrade_flags.rebuild_world = false;
  player_update_pet_slot(player);
}
