// The class skills' common ground: the test every skill makes before it acts, the controller's
// skill targeting (owned by the client that started it), the cooldown cuts and clears of the tree
// ancients on the ancient bar, the list of tree ancients for the skill tree panel, and the
// knock-back area of the translocation tree.
#include "player/g_player_skills.h"

#include <cmath>

#include "core/ec_assert.h"
#include "core/kvt_image.h"
#include "items/g_items.h"
#include "items/g_items_ancient.h"
#include "items/item_defs.h"
#include "monsters/g_monsters_hit.h"
#include "player/g_player.h"
#include "player/g_player_actions.h"
#include "player/g_player_inventory.h"
#include "player/g_player_needs.h"
#include "player/player_defs.h"
#include "player/player_local.h"
#include "units/g_buffdebuff.h"
#include "units/g_game_globals.h"
#include "world/g_dungeon.h"

KVT_STATE bool skill_targeting_active;
KVT_STATE vector2d skill_target_cursor;
// The client slot whose controller started the targeting; meaningful while it is active.
KVT_STATE uint32_t skill_targeting_client;

namespace {

constexpr int32_t class_thunder_tree = 371;
constexpr int32_t class_whirlwind_tree = 463;
constexpr int32_t execute_cooldown_cut = 60;
constexpr int32_t push_radius = 6;
constexpr int32_t push_radius_squared = 35;
constexpr int32_t buff_pushed = 135;
constexpr uint32_t monster_flag_unpushable = 0x100000;

// The current client's player and record, each asserted; with a player given, it must be that one.
bool current(unit *given, unit **player, pcd_data **pcd) {
  if (!KVT_ASSERT(game_globals.client)) return false;
  *player = player_get_unit();
  if (!KVT_ASSERT(*player)) return false;
  if (given && !player_is_current(given)) return false;
  *pcd = player_get_pcd(*player);
  return KVT_ASSERT(*pcd);
}

// The bar item's record when the slot names an item (reported when the id names none).
item_custom_data *bar_record(uint32_t id, unit **item) {
  if (id == invalid_id) return nullptr;
  *item = item_from_id(id);
  if (!KVT_ASSERT(*item)) return nullptr;
  return item_get_custom_data(*item);
}

bool is_tree_ancient(uint32_t id) {
  if (!item_is_ancient(id)) return false;
  unit *item = item_from_id(id);
  const item_custom_data *icd = item ? item_get_custom_data(item) : nullptr;
  const item_definition_data *row = item ? item_get_definition(item) : nullptr;
  return icd && row && icd->can_upgrade && row->ancient_version != 0;
}

}  // namespace

bool player_can_ancient_item(unit *given) {
  unit *player;
  pcd_data *pcd;
  if (!current(given, &player, &pcd)) return false;
  if (player->stats.hit_points <= 0) return false;
  player_end_sleep();
  player_close_storage_uis();
  return true;
}

void player_set_all_item_class_cooldowns(int32_t item_class, int32_t ticks) {
  // Unique and special items rest over the same containers as the ancients.
  player_set_all_ancient_cooldowns(item_class, ticks);
}

void player_clear_ancient_cooldown(unit *given) {
  unit *player;
  pcd_data *pcd;
  if (!current(given, &player, &pcd)) return;
  for (uint32_t id : pcd->ancient_bar)
    if (id != invalid_id) item_activate_cooldown_on_type(id, class_thunder_tree, 0);
}

void player_reduce_ancient_cooldown(unit *given) {
  unit *player;
  pcd_data *pcd;
  if (!current(given, &player, &pcd)) return;
  for (uint32_t id : pcd->ancient_bar) {
    unit *item = nullptr;
    item_custom_data *icd = bar_record(id, &item);
    if (!icd || item->unit_class != class_whirlwind_tree || icd->cooldown_ticks <= 0) continue;
    icd->cooldown_ticks = icd->cooldown_ticks > execute_cooldown_cut ? icd->cooldown_ticks - execute_cooldown_cut : 0;
  }
}

int32_t player_fill_class_ancient_bar_id_list(uint32_t *list) {
  unit *player;
  pcd_data *pcd;
  if (!KVT_ASSERT(list) || !current(nullptr, &player, &pcd)) return 0;
  int32_t n = 0;
  for (uint32_t id : pcd->ancient_bar)
    if (id != invalid_id && is_tree_ancient(id)) list[n++] = id;
  if (!KVT_ASSERT_TEXT(n > 0, "num_ancients > 0")) return 0;
  return n;
}

void player_push_aoe(unit *given) {
  unit *player;
  pcd_data *pcd;
  if (!current(given, &player, &pcd)) return;
  const int32_t cx = (int32_t)std::floor(player->position.x), cy = (int32_t)std::floor(player->position.y);
  for (int32_t dy = -push_radius; dy <= push_radius; dy++) {
    const int32_t y = cy + dy;
    if (y < 0 || y >= world_rows) continue;
    for (int32_t dx = -push_radius; dx <= push_radius; dx++) {
      if (dx * dx + dy * dy > push_radius_squared) continue;
      unit *u = dungeon_get_unit_list(player->world_id, (cx + dx) & (world_columns - 1), y);
      for (; u; u = u->dungeon_next) {
        if (!(u->flags & unit_flag_team_bad) || (u->flags & monster_flag_unpushable)) continue;
        unit_buffdebuff_add(u, buff_pushed, 0, invalid_id);
        monster_start_knockback(u, player);
      }
    }
  }
}

// ---- skill targeting ----------------------------------------------------------------------------

bool player_skill_targeting_is_current() {
  return skill_targeting_active && game_globals.client && game_globals.client->client_id == skill_targeting_client;
}

void player_start_skill_targeting() {
  if (!KVT_ASSERT(game_globals.client)) return;
  skill_targeting_active = true;
  skill_targeting_client = game_globals.client->client_id;
  skill_target_cursor = {0.0f, 0.0f};
}

void player_end_skill_targeting() {
  // Another client's targeting is left running: only its own release or death ends it.
  if (skill_targeting_active && !player_skill_targeting_is_current()) {
    if (unit *player = player_get_unit()) player_set_action_mode(player);
    return;
  }
  skill_targeting_active = false;
  skill_target_cursor = {0.0f, 0.0f};
  unit *player = player_get_unit();
  if (KVT_ASSERT(player)) player_set_action_mode(player);
}
