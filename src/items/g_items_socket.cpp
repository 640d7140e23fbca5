// Crystal sockets and the vault mark: the socket queries, placing a crystal into a socket and
// taking one out, the older single-crystal field, and the mark that every item standing in the
// account vault (and every crystal inside such an item) carries.
#include "items/g_items_socket.h"

#include "core/ec_assert.h"
#include "game/g_quests.h"
#include "generated/kvt_ids.h"
#include "items/g_items.h"
#include "items/g_items_world.h"
#include "items/items_local.h"
#include "sound/ec_fmod.h"
#include "ui/g_ui_achievement.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"
#include "units/g_units.h"

namespace {

// The record and row of a live item id; false (asserted) otherwise.
bool parts_of(uint32_t item_id, unit **u, item_custom_data **icd, const item_definition_data **row) {
  *u = item_from_id(item_id);
  return *u && item_get_parts(*u, icd, row);
}

// The record of an item id whose socket shape is at least 1 (unit id 0 is a real id).
item_custom_data *socketed_record(uint32_t item_id) {
  unit *u;
  item_custom_data *icd;
  const item_definition_data *row;
  if (!parts_of(item_id, &u, &icd, &row)) return nullptr;
  if (!KVT_ASSERT(icd->slot_shape >= 1)) return nullptr;
  return icd;
}

// How deep crystals may sit inside crystals: an item, its crystals, and below them only what a
// damaged record could hold.
constexpr int32_t max_crystal_chain = 4;

// Sets or clears the vault mark of the item and of every crystal in its used sockets, and of
// theirs. A socket naming an item already in the chain (the item itself, or two items holding
// each other, as only a damaged save can make) is reported and not followed, and the walk stops
// at max_crystal_chain: the recursion is bounded whatever the ids.
void set_vault_mark(uint32_t item_id, bool mark, uint32_t *chain, int32_t depth) {
  unit *u;
  item_custom_data *icd;
  const item_definition_data *row;
  if (!parts_of(item_id, &u, &icd, &row)) return;
  if (mark) {
    icd->item_flags |= item_flag_in_vault;
    icd->player_id = invalid_id;
  } else {
    icd->item_flags &= ~item_flag_in_vault;
    const bool has_client = KVT_ASSERT(game_globals.client);
    icd->player_id = has_client ? game_globals.client->player_id : invalid_id;
  }
  chain[depth] = item_id;
  const int32_t n = icd->num_crystal_slots < max_crystal_slots ? icd->num_crystal_slots : max_crystal_slots;
  for (int32_t i = 0; i < n; i++) {
    const uint32_t crystal = icd->crystal_ids[i];
    if (crystal == invalid_id) continue;
    bool looped = false;
    for (int32_t k = 0; k <= depth; k++) looped = looped || chain[k] == crystal;
    if (!KVT_ASSERT_TEXT(!looped && depth + 1 < max_crystal_chain, "crystal chain")) continue;
    set_vault_mark(crystal, mark, chain, depth + 1);
  }
}

}  // namespace

bool item_is_crystal(uint32_t item_id) {
  if (item_id == invalid_id) return false;
  unit *u;
  item_custom_data *icd;
  const item_definition_data *row;
  return parts_of(item_id, &u, &icd, &row) && row->crystal_shape != 0;
}

int32_t crystal_get_shape(uint32_t item_id) {
  unit *u;
  item_custom_data *icd;
  const item_definition_data *row;
  if (!parts_of(item_id, &u, &icd, &row) || !KVT_ASSERT(row->crystal_shape != 0)) return -1;
  return row->crystal_shape;
}

int32_t item_get_crystal_slot_shape(unit *item) {
  const item_custom_data *icd = item_get_custom_data(item);
  return icd ? icd->slot_shape : 0;
}

int32_t item_get_crystal_class_in_slot(unit *item, int32_t slot) {
  const item_custom_data *icd = item_get_custom_data(item);
  if (!icd || !KVT_ASSERT(slot >= 0 && slot < max_crystal_slots)) return -1;
  if (!KVT_ASSERT(icd->num_crystal_slots >= 1) || !KVT_ASSERT(slot < icd->num_crystal_slots)) return -1;
  if (icd->crystal_ids[slot] == invalid_id) return 0;
  return item_get_class(icd->crystal_ids[slot]);
}

const uint32_t *item_get_crystal_id_list(uint32_t item_id) {
  unit *u;
  item_custom_data *icd;
  const item_definition_data *row;
  if (!parts_of(item_id, &u, &icd, &row) || icd->slot_shape == 0) return nullptr;
  return icd->crystal_ids;
}

const uint32_t *item_get_full_crystal_slot_info(uint32_t item_id, int32_t *num_slots) {
  if (!KVT_ASSERT(num_slots)) return nullptr;
  *num_slots = 0;
  unit *u;
  item_custom_data *icd;
  const item_definition_data *row;
  if (!parts_of(item_id, &u, &icd, &row) || icd->slot_shape == 0) return nullptr;
  *num_slots = icd->num_crystal_slots;
  return icd->crystal_ids;
}

uint32_t item_get_crystal_unique_type(uint32_t item_id) {
  if (item_id == invalid_id) return invalid_id;
  unit *u;
  item_custom_data *icd;
  const item_definition_data *row;
  return parts_of(item_id, &u, &icd, &row) ? (uint32_t)icd->unique_crystal_type : invalid_id;
}

uint32_t item_get_old_crystal_id(uint32_t item_id) {
  unit *u;
  item_custom_data *icd;
  const item_definition_data *row;
  if (!parts_of(item_id, &u, &icd, &row) || icd->slot_shape == 0) return invalid_id;
  return icd->crystal_id;
}

bool item_do_crystal_placement(unit *item, uint32_t crystal_id, uint32_t *previous_id) {
  item_custom_data *icd = item_get_custom_data(item);
  if (!icd || !KVT_ASSERT(crystal_id != invalid_id) || !KVT_ASSERT(previous_id)) return false;
  if (!KVT_ASSERT(icd->slot_shape > 0) || !KVT_ASSERT(icd->num_crystal_slots > 0)) return false;
  const int32_t n = icd->num_crystal_slots < max_crystal_slots ? icd->num_crystal_slots : max_crystal_slots;
  const bool in_vault = (icd->item_flags & item_flag_in_vault) != 0;
  int32_t socket = 0;
  while (socket < n && icd->crystal_ids[socket] != invalid_id) socket++;
  if (socket < n) {
    *previous_id = invalid_id;
  } else {
    socket = 0;
    if (in_vault && icd->crystal_ids[0] != invalid_id) item_remove_vault(icd->crystal_ids[0]);
    *previous_id = icd->crystal_ids[0];
  }
  icd->crystal_ids[socket] = crystal_id;
  mark_player_objective(12, 2, 3);
  unit *player = item_current_player();
  if (player) achievement_check_equipped(player);
  if (in_vault) item_mark_vault(crystal_id);
  channel_play(sound_enchant, 1.0f);
  return true;
}

void item_clear_crystal_id(uint32_t item_id, uint32_t crystal_id) {
  item_custom_data *icd = socketed_record(item_id);
  if (!icd) return;
  bool found = false;
  for (uint32_t &socket : icd->crystal_ids) {
    if (socket != crystal_id) continue;
    item_remove_vault(crystal_id);
    socket = invalid_id;
    found = true;
  }
  KVT_ASSERT(found);
}

void item_clear_old_crystal_id(uint32_t item_id, bool mark) {
  item_custom_data *icd = socketed_record(item_id);
  if (!icd) return;
  const bool found = icd->crystal_id != invalid_id;
  if (!KVT_ASSERT(found)) return;
  if (mark) item_remove_vault(icd->crystal_id);
  icd->crystal_id = invalid_id;
}

void item_mark_vault(uint32_t item_id) {
  uint32_t chain[max_crystal_chain];
  set_vault_mark(item_id, true, chain, 0);
}

void item_remove_vault(uint32_t item_id) {
  uint32_t chain[max_crystal_chain];
  set_vault_mark(item_id, false, chain, 0);
}

bool item_is_in_vault(uint32_t item_id) {
  unit *u;
  item_custom_data *icd;
  const item_definition_data *row;
  return parts_of(item_id, &u, &icd, &row) && (icd->item_flags & item_flag_in_vault) != 0;
}

bool item_is_in_vault(const unit *item) { return item && item_is_in_vault(item->id); }
