// The player's bookkeeping of the town's buildings (counts per blueprint type, the saved-building
// slots of taken-down buildings), the display layer cycling and the block inventory.
#include "player/g_player_buildings.h"

#include "core/ec_assert.h"
#include "core/ec_strings.h"
#include "environment/g_objects.h"
#include "gfx/vro_view.h"
#include "items/g_items.h"
#include "items/g_items_cosmetic.h"
#include "items/g_items_stack.h"
#include "monsters/g_npcs.h"
#include "player/player_actions_local.h"
#include "player/player_economy_local.h"
#include "player/player_inventory_local.h"
#include "ui/g_ui_messages.h"
#include "units/g_client.h"
#include "units/g_units.h"

namespace {

// The cap has to stay within the 16-bit counters of block_inventory.
constexpr int32_t max_blocks_per_type = 10000;

// The range test also keeps an item whose type lies outside the table from being counted.
void count_blueprint(pcd_data *pcd, uint32_t item_id) {
  if (item_id == invalid_id) return;
  const int32_t type = item_get_blueprint_type(item_id);
  if (type >= 0 && type < num_building_types) pcd->building_counts[type]++;
}

// Takes the head off a saved-building list: the successor of the head, or invalid_id (reported)
// when the head is no saved building object.
uint32_t remove_first(uint32_t head) {
  if (!KVT_ASSERT(head != invalid_id)) return invalid_id;
  unit *object = unit_from_id(head);
  if (!KVT_ASSERT(object) || !KVT_ASSERT(object->unit_type == unit_type_object)) return invalid_id;
  ocd *o = object_ocd(object);
  if (!KVT_ASSERT(o) || !KVT_ASSERT(o->object_flags & object_flag_building_save)) return invalid_id;
  const uint32_t next = o->building_next_id;
  // The link is cut only after the successor was read, so the removed object no longer points into
  // the list it left.
  o->building_next_id = invalid_id;
  return next;
}

// The first inventory stack of a block type with room for one more; invalid_id when none.
uint32_t find_block_stack(const pcd_data *pcd, int32_t block_type) {
  for (uint32_t id : pcd->inventory) {
    if (id == invalid_id) continue;
    unit *item = item_from_id(id);
    const item_definition_data *row = item ? item_get_definition(item) : nullptr;
    const item_custom_data *icd = item ? item_get_custom_data(item) : nullptr;
    if (!row || !icd) continue;
    if (row->block_class == block_type && row->stack_count > 0 && icd->stack_count < icd->max_stack) return id;
  }
  return invalid_id;
}

}  // namespace

// ---- buildings ----------------------------------------------------------------------------------

int32_t player_get_building_count(int32_t type) {
  // Returns the stored number without recounting; player_update_buildings is what brings it up to
  // date.
  unit *player;
  pcd_data *pcd;
  if (!KVT_ASSERT(type >= 0 && type < num_building_types) || !inventory_current(&player, &pcd)) return 0;
  return pcd->building_counts[type];
}

// Recounts from zero over three places: the npcs in the world, the inventory and the bank. One
// standing building of a type plus one blueprint of it in the bank gives 2.
void player_update_buildings() {
  unit *player;
  pcd_data *pcd;
  if (!inventory_current(&player, &pcd)) return;
  for (uint8_t &c : pcd->building_counts) c = 0;
  for (unit *npc = npc_list; npc; npc = npc->type_next) {
    // An npc marked for deletion is still linked in the list and must not be counted.
    if (npc->flags & unit_flag_delete) continue;
    const int32_t type = npc_get_building_type(npc);
    if (type >= 0 && type < num_building_types) pcd->building_counts[type]++;
  }
  for (uint32_t id : pcd->inventory) count_blueprint(pcd, id);
  for (uint32_t id : pcd->bank) count_blueprint(pcd, id);
}

void player_clear_saved_blueprint_id(uint32_t item_id) {
  unit *player;
  pcd_data *pcd;
  if (!KVT_ASSERT_TEXT(item_id != invalid_id, "blueprint_item_id != invalid_id") || !inventory_current(&player, &pcd))
    return;
  for (int32_t i = 0; i < num_building_types; i++) {
    if (pcd->building_saved_blueprint_id[i] != item_id) continue;
    // A slot may be released only when its unit list is already empty; otherwise the only stored
    // head of those saved objects would be lost.
    if (!KVT_ASSERT(pcd->building_saved_unit_list[i] == invalid_id)) return;
    pcd->building_saved_blueprint_id[i] = invalid_id;
  }
}

// Takes the first free slot, one whose blueprint id is invalid_id. The slot index is not a
// building type. With no free slot nothing is stored or reported, so
// player_has_building_pickup_space has to be asked first.
void player_set_building_unit_list(uint32_t item_id, uint32_t head) {
  unit *player;
  pcd_data *pcd;
  if (!inventory_current(&player, &pcd)) return;
  for (int32_t i = 0; i < num_building_types; i++) {
    if (pcd->building_saved_blueprint_id[i] != invalid_id) continue;
    pcd->building_saved_blueprint_id[i] = item_id;
    pcd->building_saved_unit_list[i] = head;
    return;
  }
}

bool player_has_building_pickup_space() {
  unit *player;
  pcd_data *pcd;
  if (!inventory_current(&player, &pcd)) return false;
  for (uint32_t id : pcd->building_saved_blueprint_id)
    if (id == invalid_id) return true;
  return false;
}

uint32_t player_get_building_list_head(uint32_t blueprint_item_id) {
  unit *player;
  pcd_data *pcd;
  // invalid_id marks a free slot, so without this test asking for it would match the first free
  // one.
  if (blueprint_item_id == invalid_id || !inventory_current(&player, &pcd)) return invalid_id;
  for (int32_t i = 0; i < num_building_types; i++)
    if (pcd->building_saved_blueprint_id[i] == blueprint_item_id) return pcd->building_saved_unit_list[i];
  return invalid_id;
}

void player_remove_building_unit_id(uint32_t blueprint_item_id, uint32_t unit_id) {
  unit *player;
  pcd_data *pcd;
  if (!KVT_ASSERT_TEXT(blueprint_item_id != invalid_id, "blueprint_item_id != invalid_id") ||
      !inventory_current(&player, &pcd))
    return;
  for (int32_t i = 0; i < num_building_types; i++) {
    if (pcd->building_saved_blueprint_id[i] != blueprint_item_id) continue;
    // A reference, so that the new head below is written back into the slot.
    uint32_t &head = pcd->building_saved_unit_list[i];
    // The head has no predecessor to relink, so the slot itself must move on to the successor; any
    // other unit is unlinked inside the list. For a list A, B, removing A makes B the head, and
    // removing B then empties it.
    if (head == unit_id)
      head = remove_first(head);
    else
      object_in_building_remove_list(head, unit_id);
    // An emptied list frees the slot for the next building that is taken down.
    if (head == invalid_id) pcd->building_saved_blueprint_id[i] = invalid_id;
  }
}

// Works for the id of any player, not just the current one. Either attribute, shadows or fog, is
// enough.
bool player_id_is_in_shadows(uint32_t player_id) {
  if (!KVT_ASSERT_TEXT(player_id != invalid_id, "id != invalid_id")) return false;
  unit *player = unit_from_id(player_id);
  if (!KVT_ASSERT(player) || !KVT_ASSERT(player->unit_type == unit_type_player)) return false;
  return (player->stats.attribute_flags & (attribute_flag_shadows | attribute_flag_fog)) != 0;
}

// ---- display layer ------------------------------------------------------------------------------

int32_t player_get_layer_state() {
  unit *player;
  pcd_data *pcd;
  if (!inventory_current(&player, &pcd)) return 0;
  return (int32_t)pcd->layer_state;
}

void player_update_layer_state() {
  unit *player;
  pcd_data *pcd;
  // A layer state of invalid_id is left alone; otherwise the state cycles 0, 1, 2 and back to 0.
  if (!inventory_current(&player, &pcd) || pcd->layer_state == invalid_id) return;
  pcd->layer_state = (pcd->layer_state + 1) % 3;
  safestring text;
  safestring_create_from_id(&text, 3748);
  // The three state names have consecutive text ids, 3745 to 3747 for states 0 to 2, appended to
  // the leading text 3748.
  safestring_concat_from_id(&text, 3745 + pcd->layer_state);
  const vector2d at{8.0f, (float)(screen_size.y - 48)};
  ui_message_add_str_at_location(&at, &text, 0xFFFFFF00u, 0);
}

// ---- block inventory ----------------------------------------------------------------------------

void player_add_to_block_inventory(int32_t block_type, int32_t count, int32_t try_stack) {
  unit *player;
  pcd_data *pcd;
  if (!KVT_ASSERT(block_type >= 0 && block_type < max_inventory_block_types) || !inventory_current(&player, &pcd))
    return;
  if (try_stack) {
    // find_block_stack promises room for only one more block, so stacking accepts only a count of
    // 1. Without a fitting stack the block goes to the counter below.
    if (!KVT_ASSERT(count == 1)) return;
    const uint32_t stack = find_block_stack(pcd, block_type);
    if (stack != invalid_id) {
      // The lookups need no null test here, because find_block_stack returns an id only after
      // resolving both the item and its custom data.
      item_get_custom_data(item_from_id(stack))->stack_count++;
      return;
    }
  }
  if (count <= 0) return;
  // Added as int so that the sum cannot wrap in 16 bits before the cap applies: 9990 plus 20 is
  // stored as 10000 and the excess is lost.
  const int32_t total = (int32_t)pcd->block_inventory[block_type] + count;
  pcd->block_inventory[block_type] = (uint16_t)(total < max_blocks_per_type ? total : max_blocks_per_type);
  pcd->recipe_components_stale = true;
}

int32_t player_remove_blocks(int32_t block_type, int32_t amount) {
  unit *player;
  pcd_data *pcd;
  if (!KVT_ASSERT(block_type >= 0 && block_type < max_inventory_block_types) || !inventory_current(&player, &pcd))
    return 0;
  const int32_t have = pcd->block_inventory[block_type];
  // Clips the request to what is there and returns the part really taken: with 5 in stock, asking
  // for 8 takes 5 and asking for -3 takes 0.
  const int32_t taken = amount < have ? (amount > 0 ? amount : 0) : have;
  pcd->block_inventory[block_type] = (uint16_t)(have - taken);
  if (taken > 0) pcd->recipe_components_stale = true;
  return taken;
}

// Hands out the live array, not a copy. Writing through it bypasses the cap and does not set
// recipe_components_stale.
uint16_t *player_get_block_inventory(unit *player) {
  pcd_data *pcd = inventory_checked_pcd(player);
  return pcd ? pcd->block_inventory : nullptr;
}
