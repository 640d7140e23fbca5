// The player's containers and the mouse item: the slot access of every container, the mouse
// item's life cycle and the move family that carries the held item between containers.
#include "player/g_player_inventory.h"

#include "core/ec_assert.h"
#include "game/g_game_controller.h"
#include "generated/kvt_ids.h"
#include "items/g_items.h"
#include "items/g_items_create.h"
#include "items/g_items_socket.h"
#include "items/g_items_stack.h"
#include "items/g_items_world.h"
#include "menus/g_account.h"
#include "player/g_player.h"
#include "player/g_player_needs.h"
#include "player/player_inventory_local.h"
#include "sound/ec_fmod.h"
#include "ui/g_ui_altar.h"
#include "ui/g_ui_messages.h"
#include "ui/g_ui_selection.h"
#include "ui/g_ui_storage.h"
#include "units/g_buffdebuff.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"
#include "units/g_units.h"
#include "world/g_dungeon.h"

// ---- shared helpers -----------------------------------------------------------------------------

pcd_data *inventory_checked_pcd(unit *player) {
  // Gatekeeper for the operations here that take a unit: each check returns nullptr by itself, so
  // callers test the result and do nothing on failure. The order matters, since the client pointer
  // is tested before its player_id is read and the unit type before custom_data is interpreted.
  if (!KVT_ASSERT(player) || !KVT_ASSERT(game_globals.client)) return nullptr;
  if (!KVT_ASSERT(player->id == game_globals.client->player_id)) return nullptr;
  if (!KVT_ASSERT(player->unit_type == unit_type_player)) return nullptr;
  // custom_data is read as player data only because the unit_type check above has passed.
  pcd_data *pcd = reinterpret_cast<pcd_data *>(player->custom_data);
  return KVT_ASSERT(pcd) ? pcd : nullptr;
}

// Both outputs count only when this returns true. If the unit lookup fails, *player is null and
// *pcd is left unwritten.
bool inventory_current(unit **player, pcd_data **pcd) {
  if (!KVT_ASSERT(game_globals.client)) return false;
  *player = unit_from_id(game_globals.client->player_id);
  if (!KVT_ASSERT(*player)) return false;
  *pcd = inventory_checked_pcd(*player);
  return *pcd != nullptr;
}

// The result is an exclusive upper bound for slot indices. Ground and unknown codes give 0, which
// makes slot_in refuse any slot for them.
int32_t container_size(const pcd_data *pcd, int32_t location) {
  switch (location) {
    case mouse_item_from_inventory:
      return num_inventory_slots;
    case mouse_item_from_equipment:
      return num_equipment_slots;
    case mouse_item_from_ancient:
      return num_ancient_bar_slots;
    case mouse_item_from_bank:
      // Only the bank's size varies per player; the clamp stops a larger stored count from
      // widening the accepted slot range.
      return pcd->num_banking_slots < max_banking_slots ? pcd->num_banking_slots : max_banking_slots;
    case mouse_item_from_altar:
      return num_altar_slots;
    case mouse_item_from_fridge:
      return num_fridge_slots;
    case mouse_item_from_vault:
      return num_vault_slots;
    default:
      return 0;
  }
}

// The first valid slot of a container (equipment slot 0 is never used).
static int32_t container_first(int32_t location) { return location == mouse_item_from_equipment ? 1 : 0; }

// Half-open test: equipment accepts 1 up to num_equipment_slots - 1, the others start at 0, and
// negative slots fail. container_get and container_set rely on it before indexing.
static bool slot_in(const pcd_data *pcd, int32_t location, int32_t slot) {
  return slot >= container_first(location) && slot < container_size(pcd, location);
}

// Only the four storage containers depend on an open panel. Any other code answers true, even an
// unknown one, so this does not validate the location.
bool container_panel_open(int32_t location) {
  switch (location) {
    case mouse_item_from_bank:
      return KVT_ASSERT(ui_banker_is_active());
    case mouse_item_from_altar:
      return KVT_ASSERT(ui_altar_panel_is_open());
    case mouse_item_from_fridge:
      return KVT_ASSERT(ui_refrigerator_is_active());
    case mouse_item_from_vault:
      return KVT_ASSERT(ui_vault_is_active());
    default:
      return true;
  }
}

// The vault has no array in the player record and yields nullptr here, so callers must branch to
// the account functions before indexing.
static uint32_t *container_slots(pcd_data *pcd, int32_t location) {
  switch (location) {
    case mouse_item_from_inventory:
      return pcd->inventory;
    case mouse_item_from_equipment:
      return pcd->equipment;
    case mouse_item_from_ancient:
      return pcd->ancient_bar;
    case mouse_item_from_bank:
      return pcd->bank;
    case mouse_item_from_altar:
      return pcd->altar;
    case mouse_item_from_fridge:
      return pcd->fridge;
    default:
      return nullptr;
  }
}

uint32_t container_get(const pcd_data *pcd, int32_t location, int32_t slot) {
  if (!KVT_ASSERT(slot_in(pcd, location, slot))) return invalid_id;
  if (location == mouse_item_from_vault) return account_vault_get_id(slot);
  // The index is valid because slot_in has already refused locations without slots and the vault
  // returned above. The const_cast only lets the read share container_slots; nothing is written.
  return container_slots(const_cast<pcd_data *>(pcd), location)[slot];
}

// Overwrites the slot without looking at what it held, so a caller that still needs the old id
// must read it first. A failed range check writes nothing.
void container_set(pcd_data *pcd, int32_t location, int32_t slot, uint32_t item_id) {
  if (!KVT_ASSERT(slot_in(pcd, location, slot))) return;
  if (location == mouse_item_from_vault) {
    account_vault_set_id(slot, item_id);
    return;
  }
  container_slots(pcd, location)[slot] = item_id;
}

uint32_t player_container_get(unit *player, int32_t location, int32_t slot) {
  pcd_data *pcd = inventory_checked_pcd(player);
  return pcd ? container_get(pcd, location, slot) : invalid_id;
}

void inventory_click_sound() { channel_play(sound_ui_click, 1.0f); }
void inventory_error_sound() { channel_play(sound_ui_refuse, 1.0f); }

void inventory_refuse(int32_t string_id) {
  ui_message_add_id(string_id, 0xFFFF0000u, 0);
  inventory_error_sound();
}

// ---- the mouse item -----------------------------------------------------------------------------

bool item_is_placeable_object(uint32_t item_id) {
  unit *u = item_from_id(item_id);
  const item_definition_data *row = u ? item_get_definition(u) : nullptr;
  if (!row) return false;
  // Both parts must hold: a row with slevel_req 0, object_class -1 and is_blueprint set qualifies,
  // while slevel_req 1 fails whatever its object class.
  return row->slevel_req <= 0 && (row->object_class != -1 || row->is_blueprint);
}

void player_set_mouse_item(unit *player, uint32_t item_id, bool take_half, int32_t from_location, int32_t from_index) {
  pcd_data *pcd = inventory_checked_pcd(player);
  if (!pcd || !KVT_ASSERT(item_id != invalid_id)) return;
  pcd->mouse_item_id = item_id;
  pcd->mouse_item_stack_mode = stack_mode_none;
  pcd->mouse_item_active = item_is_placeable_object(item_id);
  pcd->mouse_item_from_location = from_location;
  pcd->mouse_item_from_index = from_index;
  // player_clear_mouse_item leaves the count alone, so without this reset an unstackable item
  // would inherit the count of the previously held stack.
  pcd->mouse_item_count = 0;
  if (pcd->mouse_item_active) {
    player_end_sleep();
    player_update_item_changes(player);
  }
  if (item_can_stack(item_id)) {
    pcd->mouse_item_count = item_get_stack_count(item_id);
    // The count stays that of the whole stack even in half mode: taking half of 7 stores 7 with
    // stack_mode_half. A stack of 1 cannot be halved and is held in full mode.
    pcd->mouse_item_stack_mode = take_half && pcd->mouse_item_count != 1 ? stack_mode_half : stack_mode_full;
  }
}

void player_clear_mouse_item(unit *player) {
  pcd_data *pcd = inventory_checked_pcd(player);
  if (!pcd) return;
  pcd->mouse_item_id = invalid_id;
  pcd->mouse_item_stack_mode = stack_mode_none;
  pcd->mouse_item_active = false;
  // -1 marks no source at all; 0 would read as mouse_item_from_ground.
  pcd->mouse_item_from_location = -1;
  pcd->mouse_item_from_index = -1;
}

void player_finished_item_placing(unit *player, bool wake) {
  pcd_data *pcd = inventory_checked_pcd(player);
  if (!pcd) return;
  ui_clear_popup();
  ui_clear_hover();
  if (wake) player_end_sleep();
  dungeon_clear_all_selected();
  game_controller_center_cursor();
  // Clearing comes before player_update_item_changes, so that update runs with the cursor empty
  // and placing off. No container slot is written here, so a move must have written its slots
  // itself.
  player_clear_mouse_item(player);
  player_update_item_changes(player);
  pcd->tool_timer = 0;
}

// A failed player check returns the empty defaults, which look the same as an empty cursor. The
// held count is not part of the copy.
player_mouse_data player_get_mouse_item(unit *player) {
  player_mouse_data m{invalid_id, stack_mode_none, false, {0, 0, 0}, -1, -1};
  const pcd_data *pcd = inventory_checked_pcd(player);
  if (!pcd) return m;
  m.item_id = pcd->mouse_item_id;
  m.stack_mode = pcd->mouse_item_stack_mode;
  m.placing = pcd->mouse_item_active;
  m.from_location = pcd->mouse_item_from_location;
  m.from_index = pcd->mouse_item_from_index;
  return m;
}

bool player_meets_item_level_req(unit *player, uint32_t item_id) {
  if (!KVT_ASSERT(player)) return false;
  int32_t req = 0;
  unit *item = KVT_ASSERT(item_id != invalid_id) ? item_from_id(item_id) : nullptr;
  if (KVT_ASSERT(item)) req = item_get_level_req(item);
  // With a requirement of 25, class 5 passes from level 15 and other classes from level 25. If the
  // item lookup fails, the requirement stays 0.
  return player->level >= (player->unit_class == 5 ? req - 10 : req);
}

bool item_is_indended_slot(unit *player, uint32_t item_id, int32_t slot) {
  const int32_t s = item_id_get_slot(item_id);
  // A ring is accepted in slot 6 from level 25 on, not at 24. With a null player only the item's
  // own slot matches. The item's level requirement is not tested here.
  return s == slot || (s == equipment_slot_ring && slot == 6 && player && player->level > 24);
}

void check_growth_remove(unit *player) {
  // The trigger flag is tested first, so the buff search is skipped when it is clear.
  if (!KVT_ASSERT(player) || !(player->stats.trigger_flags & trigger_flag_growth)) return;
  const uint32_t index = unit_find_buffdebuff_type(player, 60);
  // The flag may be set with no buff of this type found; then nothing is removed.
  if (index != invalid_id) unit_remove_buffdebuff(player, index, true);
}
