// Stand-ins for the services the player's containers use before their owners exist: closed storage
// panels, no quests, no consumption or socketing from the cursor. The block removal takes its
// blocks, as the containers' bookkeeping depends on it.
// panels, no consumption or socketing from the cursor. The account vault keeps its 30
// ids and moves the vault marks, and the block removal takes its blocks, as the containers'
// bookkeeping depends on them.
#include "core/ec_assert.h"
#include "core/kvt_image.h"
#include "game/g_game_controller.h"
#include "items/g_items.h"
#include "items/g_items_ancient.h"
#include "items/g_items_socket.h"
#include "items/g_items_use.h"
#include "items/items_local.h"
#include "menus/g_account.h"
#include "player/g_player_inventory.h"
#include "player/g_player_skills.h"
#include "ui/g_ui.h"

bool ui_banker_is_active() { return false; }
bool ui_altar_panel_is_open() { return false; }
bool ui_refrigerator_is_active() { return false; }
bool ui_vault_is_active() { return false; }
int32_t ui_banker_get_page() { return 0; }
bool ui_vendor_is_shown() { return false; }

void game_controller_center_cursor() {}
void game_set_planting_keyflag() {}
void game_set_rapid_harvest_keyflag() {}

bool item_is_ancient(uint32_t item_id) {
  unit *u = item_id != invalid_id ? item_from_id(item_id) : nullptr;
  const item_definition_data *row = u ? item_get_definition(u) : nullptr;
  return row && row->is_ancient;
}
bool item_can_instant_use(uint32_t) { return false; }
bool item_is_consumable(uint32_t) { return false; }
bool item_consume(uint32_t, bool) { return false; }
bool try_crystal_into_inv_item(unit *, int32_t) { return false; }
bool try_crystal_into_equip_item(unit *, int32_t) { return false; }
bool player_check_equipment_item_for_equipped_unique_crystals(unit *, uint32_t) { return true; }
void item_if_pick_up_ancient_set_cooldown(uint32_t) {}
void do_crystal_removal(unit *, uint32_t, const uint32_t *) {}
void item_use_ancient(unit *) {}
bool item_ancient_needs_target(uint32_t) { return false; }
int32_t item_get_cooldown(uint32_t) { return 0; }
KVT_STATE vector2d skill_target_cursor;
