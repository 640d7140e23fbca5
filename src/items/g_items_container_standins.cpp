// Stand-ins for the services the player's containers use before their owners exist: closed storage
// panels, no quests, no consumption or socketing from the cursor. The block removal takes its
// blocks, as the containers' bookkeeping depends on it.
#include "core/ec_assert.h"
#include "core/kvt_image.h"
#include "game/g_game.h"
#include "items/g_items.h"
#include "items/g_items_socket.h"
#include "items/items_local.h"
#include "menus/g_account.h"
#include "player/g_player.h"
#include "ui/g_ui.h"

bool ui_banker_is_active() { return false; }
bool ui_altar_panel_is_open() { return false; }
bool ui_refrigerator_is_active() { return false; }
bool ui_vault_is_active() { return false; }
int32_t ui_banker_get_page() { return 0; }
bool ui_vendor_is_shown() { return false; }

void game_controller_center_cursor() {}
void quest_check_item_hotbar_place(uint32_t) {}
void quest_check_instant_hotbar_use(uint32_t) {}
void mark_player_objective(int32_t, int32_t, int32_t) {}
void game_set_planting_keyflag() {}
void game_set_rapid_harvest_keyflag() {}

void player_needs_recipe_component_update() {
  unit *player = item_current_player();
  pcd_data *pcd = player ? player_get_pcd(player) : nullptr;
  if (pcd) pcd->recipe_components_stale = true;
}
int32_t player_remove_blocks(int32_t block_type, int32_t amount) {
  unit *player = item_current_player();
  pcd_data *pcd = player ? player_get_pcd(player) : nullptr;
  if (!KVT_ASSERT(pcd) || !KVT_ASSERT(block_type >= 0 && block_type < max_inventory_block_types)) return 0;
  const int32_t have = pcd->block_inventory[block_type];
  const int32_t k = amount < have ? (amount > 0 ? amount : 0) : have;
  pcd->block_inventory[block_type] = (uint16_t)(have - k);
  return k;
}
void player_add_gold(int32_t, bool) {}
void player_add_event_currency(int32_t, int32_t) {}
void player_add_compost(int32_t) {}
void player_add_heroic_emblems(int32_t) {}
void player_add_quartz(int32_t, const vector2d *) {}

bool item_is_ancient(uint32_t item_id) {
  unit *u = item_id != invalid_id ? item_from_id(item_id) : nullptr;
  const item_definition_data *row = u ? item_get_definition(u) : nullptr;
  return row && row->is_ancient;
}
bool item_can_instant_use(uint32_t) { return false; }
bool item_is_consumable(uint32_t) { return false; }
bool item_consume(uint32_t, bool) { return false; }
void unique_item_set_cooldown(uint32_t) {}
bool try_crystal_into_inv_item(unit *, int32_t) { return false; }
bool try_crystal_into_equip_item(unit *, int32_t) { return false; }
bool player_check_equipment_item_for_equipped_unique_crystals(unit *, uint32_t) { return true; }
bool item_id_is_identified(uint32_t item_id) {
  unit *u = item_id != invalid_id ? item_from_id(item_id) : nullptr;
  const item_custom_data *icd = u ? item_get_custom_data(u) : nullptr;
  return icd && icd->identified;
}
void item_if_pick_up_ancient_set_cooldown(uint32_t) {}
void do_crystal_removal(unit *, uint32_t, const uint32_t *) {}
bool item_can_operate(uint32_t) { return false; }
int32_t item_can_plant(uint32_t) { return 0; }
void item_use_ancient(unit *) {}
bool item_ancient_needs_target(uint32_t) { return false; }
int32_t item_get_cooldown(uint32_t) { return 0; }
bool player_is_nearby_object(int32_t) { return false; }
KVT_STATE vector2d skill_target_cursor;
