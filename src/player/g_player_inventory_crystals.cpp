// Socketing crystals from the cursor: a held crystal clicked onto an item of the inventory, the
// equipment, the bank or the account vault goes into its sockets (the crystal it displaces lands
// in the slot the held crystal came from); a right click takes the first crystal out onto the
// cursor; and the unique-type checks of the worn items (one crystal of each unique type worn).
#include "core/ec_assert.h"
#include "items/g_items.h"
#include "items/g_items_socket.h"
#include "menus/g_account.h"
#include "player/g_player_save.h"
#include "player/player_inventory_local.h"

namespace {

constexpr int32_t inv = mouse_item_from_inventory;
constexpr int32_t equip = mouse_item_from_equipment;
constexpr int32_t bank = mouse_item_from_bank;
constexpr int32_t altar = mouse_item_from_altar;
constexpr int32_t vault = mouse_item_from_vault;

// The unique crystal kind of a crystal; 0 for an ordinary one and for what is not a live item.
uint32_t unique_type(uint32_t crystal_id) {
  const uint32_t type = item_get_crystal_unique_type(crystal_id);
  return type == invalid_id ? 0 : type;
}

// A refusal the player sees; the crystal stays held and the click is handled.
bool refused(int32_t string_id) {
  inventory_refuse(string_id);
  return true;
}

const char *target_text(int32_t destination) {
  switch (destination) {
    case equip:
      return "pcd->equipment[ equip_slot ] != invalid_id";
    case bank:
      return "pcd->bank[ bank_slot ] != invalid_id";
    case vault:
      return "account_vault_get_id( vault_slot ) != invalid_id";
    default:
      return "pcd->inventory[ slot ] != invalid_id";
  }
}

bool source_accepted(int32_t destination, int32_t source) {
  switch (destination) {
    case inv:
      return source == inv || source == bank || source == vault;
    case equip:
      return source == inv || source == bank || source == altar || source == vault;
    case bank:
      return source == inv || source == bank;
    case vault:
      return source == inv || source == vault;
    default:
      return false;
  }
}

// The common steps of socketing the held crystal into the item at a slot of a container.
bool crystal_into(unit *player, int32_t destination, int32_t slot) {
  pcd_data *pcd = inventory_checked_pcd(player);
  if (!pcd) return false;
  const int32_t first = destination == equip ? equipment_slot_head : 0;
  const int32_t last = destination == equip ? equipment_slot_hat + 1 : container_size(pcd, destination);
  if (!KVT_ASSERT(slot >= first && slot < last)) return false;
  const uint32_t target = container_get(pcd, destination, slot);
  if (!KVT_ASSERT_TEXT(target != invalid_id, target_text(destination))) return false;
  const uint32_t held = pcd->mouse_item_id;
  if (!KVT_ASSERT_TEXT(held != invalid_id, "pcd->mouse_item_id != invalid_id")) return false;
  const int32_t source = pcd->mouse_item_from_location;
  const int32_t from = pcd->mouse_item_from_index;
  if (destination == bank &&
      !KVT_ASSERT_TEXT(source != vault, "pcd->mouse_item_from_location != mouse_item_from_vault"))
    return false;
  if (destination == vault && !KVT_ASSERT_TEXT(source != bank, "pcd->mouse_item_from_location != mouse_item_from_bank"))
    return false;
  unit *target_unit = item_from_id(target);
  if (!KVT_ASSERT_TEXT(target_unit, "item")) return false;
  if (!item_is_crystal(held) || item_get_crystal_slot_shape(target_unit) == 0) return false;

  if (destination == equip && !player_meets_item_level_req(player, held)) return refused(3369);
  if (!item_id_is_identified(held)) return refused(328);
  if (crystal_get_shape(held) != item_get_crystal_slot_shape(target_unit)) return refused(327);
  if (!check_ok_to_slot_item_with_unique_crystal(player, target, held)) return refused(4176);
  const uint32_t type = unique_type(held);
  if (destination == equip && type != 0 && player_check_equipped_unique_crystal_type(player, target, type, held))
    return refused(4173);

  if (!source_accepted(destination, source)) return false;
  // The crystal still lies in its source slot, whose panel is open: it is never copied or lost.
  if (!container_panel_open(source) || !KVT_ASSERT(container_get(pcd, source, from) == held)) return false;

  uint32_t displaced = invalid_id;
  if (!item_do_crystal_placement(target_unit, held, &displaced)) return false;
  if (destination == vault && source == vault) {
    account_vault_force_id(from, invalid_id);  // the crystal stays in the vault, inside the target
    account_vault_set_id(from, displaced);
  } else {
    container_set(pcd, source, from, displaced);
  }
  player_finished_item_placing(player, false);
  inventory_click_sound();
  return true;
}

}  // namespace

bool try_crystal_into_inv_item(unit *player, int32_t slot) { return crystal_into(player, inv, slot); }
bool try_crystal_into_equip_item(unit *player, int32_t slot) { return crystal_into(player, equip, slot); }
bool try_crystal_into_bank_item(unit *player, int32_t slot) { return crystal_into(player, bank, slot); }
bool try_crystal_into_vault_item(unit *player, int32_t slot) { return crystal_into(player, vault, slot); }

bool do_crystal_removal(unit *player, uint32_t item_id, const uint32_t *crystal_ids) {
  if (!KVT_ASSERT_TEXT(item_id != invalid_id, "item_to_remove_from_id != invalid_id")) return false;
  pcd_data *pcd = inventory_checked_pcd(player);
  if (!pcd || !crystal_ids) return false;
  int32_t socket = 0;
  while (socket < max_crystal_slots && crystal_ids[socket] == invalid_id) socket++;
  if (socket == max_crystal_slots) return false;
  const uint32_t crystal = crystal_ids[socket];
  if (!player_has_inventory_space(-1, 0)) {
    inventory_refuse(138);
    return false;
  }
  // The socket is emptied first: the crystal is never socketed and carried at once.
  item_clear_crystal_id(item_id, crystal);
  if (!player_add_inventory_item(crystal, false, false)) {
    item_custom_data *icd = item_get_custom_data(item_from_id(item_id));
    if (icd) {
      icd->crystal_ids[socket] = crystal;
      if (icd->item_flags & item_flag_in_vault) item_mark_vault(crystal);
    }
    return false;
  }
  const int32_t index = player_find_inventory_index(player, crystal);
  if (!KVT_ASSERT(index >= 0)) return false;
  player_set_mouse_item(player, crystal, false, inv, index);
  inventory_click_sound();
  return true;
}

bool player_check_equipment_item_for_equipped_unique_crystals(unit *player, uint32_t item_id, const int32_t *slot) {
  if (!KVT_ASSERT_TEXT(item_id != invalid_id, "equipment_item_id != invalid_id")) return false;
  pcd_data *pcd = inventory_checked_pcd(player);
  if (!pcd) return false;
  int32_t n = 0;
  const uint32_t *crystals = item_get_full_crystal_slot_info(item_id, &n);
  if (!crystals) return false;
  if (n > max_crystal_slots) n = max_crystal_slots;
  // The slot being replaced counts as empty while the worn crystals are looked at.
  const bool blank = slot && KVT_ASSERT(*slot >= equipment_slot_head && *slot < num_equipment_slots);
  const uint32_t kept = blank ? pcd->equipment[*slot] : invalid_id;
  if (blank) pcd->equipment[*slot] = invalid_id;
  bool clash = false;
  for (int32_t i = 0; i < n && !clash; i++) {
    const uint32_t type = crystals[i] == invalid_id ? 0 : unique_type(crystals[i]);
    clash = type != 0 && player_check_equipped_unique_crystal_type(player, item_id, type, crystals[i]);
  }
  if (blank) pcd->equipment[*slot] = kept;
  return clash;
}

bool check_ok_to_slot_item_with_unique_crystal(unit *player, uint32_t item_id, uint32_t crystal_id) {
  (void)player;
  if (!KVT_ASSERT_TEXT(item_from_id(crystal_id), "crystal")) return false;
  const uint32_t type = unique_type(crystal_id);
  if (type == 0) return true;
  int32_t n = 0;
  const uint32_t *crystals = item_get_full_crystal_slot_info(item_id, &n);
  if (n > max_crystal_slots) n = max_crystal_slots;
  for (int32_t i = 0; crystals && i < n; i++)
    if (crystals[i] != invalid_id && unique_type(crystals[i]) == type) return false;
  return true;
}
