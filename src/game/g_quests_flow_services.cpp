// The game services the start-flow quest order uses (port/mod_start_flow.h).
#include "game/g_game.h"
#include "game/g_quests.h"
#include "game/game_defs.h"
#include "items/g_items_ancient.h"
#include "items/g_items_create.h"
#include "items/g_items_world.h"
#include "player/g_player.h"
#include "player/g_player_experience.h"
#include "player/g_player_inventory.h"
#include "port/mod_start_flow.h"
#include "units/g_units.h"
#include "units/unit_defs.h"

namespace {

// True only when rows 0 to num_quests - 1 exist; reward, next_quest and set_row index the table
// unchecked, so this must hold before they are called.
bool has_table() { return quest_definitions && num_quest_definitions >= num_quests; }
bool dungeon_style() { return game_is_dungeon_style(); }
int32_t reward(int32_t quest) { return quest_definitions[quest].reward; }
int32_t next_quest(int32_t quest) { return quest_definitions[quest].next_quest; }

// Overwrites the shared table row itself, so later calls of reward and next_quest see the new
// values.
void set_row(int32_t quest, int32_t reward_class, int32_t next) {
  quest_definitions[quest].reward = reward_class;
  quest_definitions[quest].next_quest = next;
}

unit *player() { return game_globals.client ? player_get_unit() : nullptr; }
bool has_player() { return player() != nullptr; }
// Passes player() on without a null test; has_player should be true first.
int32_t quest_state(int32_t quest) { return player_get_quest_state(player(), (uint32_t)quest); }

// Answers -1 without a player, without the class table or for a class outside it.
int32_t first_ancient_class() {
  unit *p = player();
  if (!p || !character_class_definitions || p->unit_class < 0 || p->unit_class >= num_character_class_definitions)
    return -1;
  return character_class_definitions[p->unit_class].ancient_1;
}

// Scans every live slot and tests only type and class, so an item counts whoever holds it.
bool item_exists(int32_t item_class) {
  if (!unit_hash_table) return false;
  for (int32_t slot = 0; slot < unit_hash_size; slot++) {
    if (!unit_slot_is_live(slot)) continue;
    const unit &u = unit_hash_table[slot];
    if (u.unit_type == unit_type_item && u.unit_class == item_class) return true;
  }
  return false;
}

bool give_item(int32_t item_class) {
  unit *p = player();
  if (!p) return false;
  const uint32_t id = item_new(p->world_id, item_class, 3, 0, 1, 0);
  if (id == invalid_id) return false;
  // When the inventory does not take the item it is placed at the player's position, and the
  // result is still true.
  if (!player_add_inventory_item(id, false, false)) item_place_in_dungeon(id, &p->position, false);
  if (item_is_ancient(id)) player_check_ancient_unlocks();
  return true;
}

void set_new(int32_t quest) { quest_set_new(quest, false); }

}  // namespace

// Filled by position: the order must match the fields of mod_start_flow_services.
const mod_start_flow_services mod_start_flow_game = {
    has_table,   dungeon_style,       reward,      next_quest, set_row, has_player,
    quest_state, first_ancient_class, item_exists, give_item,  set_new,
};
