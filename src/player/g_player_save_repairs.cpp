// Repairs the player save upgrades share with the item code: the crystal searches and the
// duplicate-crystal cleanup over every container of the current client's player and the account
// vault, the unique crystal check of the worn equipment, and the warp out of the secret world.
#include <initializer_list>

#include "core/ec_assert.h"
#include "items/g_items.h"
#include "items/g_items_save.h"
#include "items/g_items_socket.h"
#include "items/g_items_world.h"
#include "menus/g_account.h"
#include "player/g_player_death.h"
#include "player/g_player_save.h"
#include "player/player_local.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"
#include "world/g_dungeon.h"
#include "world/g_dungeon_create.h"

namespace {

constexpr int32_t first_armour_slot = 1, last_armour_slot = 4;
constexpr int32_t secret_surface_last_row = 319;

unit *live_unit(uint32_t id) { return id < (uint32_t)max_units ? unit_from_id(id) : nullptr; }

bool is_current_player(unit *player) {
  return KVT_ASSERT_TEXT(game_globals.client, "game_globals.client") &&
         KVT_ASSERT_TEXT(player && player->id == game_globals.client->player_id,
                         "player->id == game_globals.client->player_id");
}

bool holds_crystal(uint32_t id, uint32_t crystal) {
  return id != invalid_id && (id == crystal || item_get_old_crystal_id(id) == crystal);
}

// Clears the old crystal field of a held item when it names something that is not a crystal.
void fix_old_crystal(uint32_t id) {
  if (id == invalid_id || !live_unit(id)) return;
  uint32_t old = item_get_old_crystal_id(id);
  if (old != invalid_id && !item_is_crystal(old)) item_clear_old_crystal_id(id, false);
}

// The duplicate search of one crystal: the slots seen so far and whether the crystal was found.
struct dupe_search {
  uint32_t crystal;
  int32_t seen;
  bool vault;
};

// Classifies a slot: the crystal itself or an item naming it as its old crystal counts once; later
// sightings are cleared. A slot that holds no item is cleared.
void visit_slot(dupe_search &s, uint32_t &slot) {
  if (slot == invalid_id) return;
  unit *u = live_unit(slot);
  if (!u || u->unit_type != unit_type_item) {  // no item to take out of the vault
    slot = invalid_id;
    return;
  }
  if (slot == s.crystal) {
    if (s.seen++ > 0) {
      if (s.vault) item_remove_vault(slot);
      slot = invalid_id;
    }
    return;
  }
  if (item_get_old_crystal_id(slot) == s.crystal && s.seen++ > 0) item_clear_old_crystal_id(slot, s.vault);
}

template <typename Visit>
void for_each_vault_slot(Visit visit) {
  for (int32_t v = 0; v < num_vault_slots; v++) visit(v);
}

}  // namespace

bool player_check_equipped_unique_crystal_type(unit *player, uint32_t skip_item, uint32_t type, uint32_t skip_crystal) {
  pcd_data *pcd = pcd_of(player);
  if (!pcd) return false;
  for (int32_t slot = first_armour_slot; slot <= last_armour_slot; slot++) {
    uint32_t item = pcd->equipment[slot];
    if (item == invalid_id || item == skip_item) continue;
    int32_t n = 0;
    const uint32_t *crystals = item_get_full_crystal_slot_info(item, &n);
    if (n > max_crystal_slots) n = max_crystal_slots;  // a record's count never reads past its sockets
    for (int32_t i = 0; crystals && i < n; i++)
      if (crystals[i] != invalid_id && crystals[i] != skip_crystal && item_get_crystal_unique_type(crystals[i]) == type)
        return true;
  }
  return false;
}

bool player_find_crystal_anywhere(unit *player, uint32_t crystal) {
  if (!is_current_player(player)) return false;
  pcd_data *pcd = pcd_of(player);
  if (!pcd) return false;
  for (int32_t slot = first_armour_slot; slot <= last_armour_slot; slot++)
    if (holds_crystal(pcd->equipment[slot], crystal)) return true;
  for (uint32_t id : pcd->inventory)
    if (holds_crystal(id, crystal)) return true;
  for (uint32_t id : pcd->bank)
    if (holds_crystal(id, crystal)) return true;
  for (uint32_t id : pcd->altar)
    if (holds_crystal(id, crystal)) return true;
  for (uint32_t id : pcd->buyback)
    if (holds_crystal(id, crystal)) return true;
  for (int32_t v = 0; v < num_vault_slots; v++)
    if (holds_crystal(account_vault_get_id(v), crystal)) return true;
  return false;
}

void player_fix_crystal_bug(unit *player) {
  if (!is_current_player(player)) return;
  pcd_data *pcd = pcd_of(player);
  if (!pcd) return;
  for (int32_t slot = first_armour_slot; slot <= last_armour_slot; slot++) fix_old_crystal(pcd->equipment[slot]);
  for (uint32_t id : pcd->inventory) fix_old_crystal(id);
  for (uint32_t id : pcd->bank) fix_old_crystal(id);
  for (uint32_t id : pcd->altar) fix_old_crystal(id);
  for (uint32_t id : pcd->buyback) fix_old_crystal(id);
  for_each_vault_slot([](int32_t v) { fix_old_crystal(account_vault_get_id(v)); });
}

void player_remove_item_dupe(unit *player, uint32_t crystal, bool full) {
  if (!is_current_player(player)) return;
  pcd_data *pcd = pcd_of(player);
  if (!pcd) return;
  dupe_search s{crystal, 0, false};
  const int32_t last_equipment = full ? num_equipment_slots - 1 : last_armour_slot;
  for (int32_t slot = first_armour_slot; slot <= last_equipment; slot++) visit_slot(s, pcd->equipment[slot]);
  for (uint32_t &id : pcd->inventory) visit_slot(s, id);
  for (uint32_t &id : pcd->bank) visit_slot(s, id);
  for (uint32_t &id : pcd->altar) visit_slot(s, id);
  for (uint32_t &id : pcd->buyback) visit_slot(s, id);
  s.vault = true;
  for (int32_t v = 0; v < num_vault_slots; v++) {
    uint32_t id = account_vault_get_id(v);
    visit_slot(s, id);
    if (id == invalid_id) account_vault_force_id(v, invalid_id);
  }
  s.vault = false;
  if (full) {
    for (uint32_t &id : pcd->ancient_bar) visit_slot(s, id);
    for (uint32_t &id : pcd->fridge) visit_slot(s, id);
    for (uint32_t &id : pcd->vendor_items) visit_slot(s, id);
    return;
  }
  if (s.seen > 0) return;
  // Found nowhere: the crystal leaves the vault and drops at the player's feet.
  item_remove_vault(crystal);
  item_change_worlds(crystal, player->world_id);
  item_place_in_dungeon(crystal, &player->position, true);
}

namespace {

// Every item unit of the inactive and then the active list that is not flagged and not in a world.
template <typename Visit>
void for_each_held_item(Visit visit) {
  for (unit *list : {item_inactive_list, item_active_list}) {
    for (unit *item = list; item;) {
      unit *next = item->type_next;
      const item_custom_data *icd = item->unit_type == unit_type_item ? item_get_custom_data(item) : nullptr;
      if (icd && !(item->flags & unit_flag_delete) && !icd->in_world) visit(item);
      item = next;
    }
  }
}

}  // namespace

void items_fix_crystal_bug_v2(unit *player) {
  for_each_held_item([player](unit *item) {
    if (item_is_crystal(item->id)) player_remove_item_dupe(player, item->id, false);
  });
  player_fix_crystal_bug(player);
  items_fix_crystal_bug();
}

void items_fix_crystal_bug_v3(unit *player) {
  for_each_held_item([player](unit *item) { player_remove_item_dupe(player, item->id, true); });
}

void player_warp_to_main_world(unit *player) {
  if (!KVT_ASSERT(player) || player->world_id != world_secret) return;
  if ((int32_t)player->position.y > secret_surface_last_row) return;
  pcd_data *pcd = pcd_of(player);
  if (!pcd) return;
  vector2d place{0.0f, 0.0f};
  if (pcd->homestone_id == invalid_id) {
    dungeon_get_start(&place, 0);
  } else {
    unit *home = live_unit(pcd->homestone_id);
    if (!KVT_ASSERT_TEXT(home, "homestone")) return;
    if (home->unit_type == unit_type_object)
      place = home->position;
    else
      dungeon_get_start(&place, 0);
  }
  if (!KVT_ASSERT_TEXT(place.y != 0.0f, "restart_location.y != 0.0f")) return;
  player_transfer_worlds(&place, world_main);
}
