// The quest, story and achievement state of a player record.
#include "player/g_player_quests.h"

#include <cstring>
#include <initializer_list>

#include "core/ec_assert.h"
#include "core/ec_config.h"
#include "core/ec_controller.h"
#include "core/ec_strings.h"
#include "game/game_defs.h"
#include "items/g_items_cosmetic.h"
#include "items/g_items_pickup.h"
#include "items/g_items_world.h"
#include "menus/g_account.h"
#include "player/player_local.h"
#include "ui/g_ui.h"
#include "ui/g_ui_achievement.h"
#include "ui/g_ui_key_name.h"
#include "ui/g_ui_messages.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"

// Shared gate for every id that indexes the quest arrays in this file. invalid_id has its own
// assert, so a missing quest is reported apart from an id that is merely too large.
static bool quest_id_ok(uint32_t quest_id) {
  if (!KVT_ASSERT(quest_id != invalid_id)) return false;
  return KVT_ASSERT_TEXT(quest_id < (uint32_t)num_quests, "quest_id < num_quests");
}

// Derives the list from quest_states instead of patching it, so a quest appears at most once and
// ids stay in ascending order. Code that writes quest_states must call this afterwards, or the
// list keeps quests that have left the new-to-complete range and misses those that entered it.
static void rebuild_active_quests(pcd_data *pcd) {
  pcd->num_active_quests = 0;
  for (uint32_t q = 0; q < (uint32_t)num_quests; q++) {
    uint8_t state = pcd->quest_states[q];
    if (state >= quest_state_new && state <= quest_state_complete) pcd->active_quests[pcd->num_active_quests++] = q;
  }
}

// Both range asserts must come before the cast, because a negative or oversized state would wrap
// when stored in a byte. The objective bits stay as they were.
void player_set_quest_state(unit *player, uint32_t quest_id, int32_t quest_state) {
  pcd_data *pcd = pcd_of(player);
  if (!pcd || !quest_id_ok(quest_id)) return;
  if (!KVT_ASSERT(quest_state >= quest_state_hidden)) return;
  if (!KVT_ASSERT(quest_state < num_quest_states)) return;
  pcd->quest_states[quest_id] = (uint8_t)quest_state;
  rebuild_active_quests(pcd);
}

// Bits accumulate: 0x01 followed by 0x04 leaves 0x05. Nothing here takes a bit back.
void player_set_quest_objective(unit *player, uint32_t quest_id, uint8_t bits) {
  pcd_data *pcd = pcd_of(player);
  if (pcd && quest_id_ok(quest_id)) pcd->quest_objectives[quest_id] |= bits;
}

uint8_t player_get_quest_objectives(unit *player, uint32_t quest_id) {
  pcd_data *pcd = pcd_of(player);
  return pcd && quest_id_ok(quest_id) ? pcd->quest_objectives[quest_id] : 0;
}

// With no definition table, or one shorter than the id, the quest counts as not hidden. The false
// for a bad id also ends the caller's && before it can index quest_states.
static bool quest_is_hidden(uint32_t quest_id) {
  if (!quest_id_ok(quest_id)) return false;
  return quest_definitions && quest_id < (uint32_t)num_quest_definitions && quest_definitions[quest_id].hidden;
}

// When a check fails neither output is written, so the caller should set the count to 0
// beforehand. The list needs room for max_quest_states entries, and the order of active_quests is
// kept.
void player_get_active_quest_list(unit *player, uint32_t *list, int32_t *num_active) {
  if (!KVT_ASSERT(list)) return;
  if (!KVT_ASSERT(num_active)) return;
  if (!player_is_current(player)) return;
  pcd_data *pcd = pcd_of(player);
  int32_t n = 0;
  int32_t count = pcd->num_active_quests;
  if (count < 0 || count > max_quest_states) count = count < 0 ? 0 : max_quest_states;  // a loaded record
  for (int32_t i = 0; i < count; i++) {
    uint32_t q = pcd->active_quests[i];
    // An id out of range is reported and listed as it stands; its state is never read.
    bool hidden = quest_is_hidden(q) && pcd->quest_states[q] != quest_state_complete;
    if (!hidden) list[n++] = q;
  }
  *num_active = n;
}

// The three forced changes act on the current client's player; ids are checked against the
// table, so a bad id from a caller never indexes the 64-byte arrays out of their used part.
void player_force_quest_hidden(unit *player, uint32_t quest_id) {
  if (!player_is_current(player) || !quest_id_ok(quest_id)) return;
  pcd_data *pcd = pcd_of(player);
  // A quest that has reached complete is refused and reported, so hiding cannot undo finished
  // progress.
  if (!KVT_ASSERT_TEXT(pcd->quest_states[quest_id] < quest_state_complete,
                       "pcd->quest_states[ quest_id ] < quest_state_complete"))
    return;
  pcd->quest_states[quest_id] = quest_state_hidden;
  rebuild_active_quests(pcd);
}

void player_set_start_quest(unit *player, uint32_t quest_id) {
  if (!player_is_current(player)) return;
  // quest_id_ok would reject invalid_id, which is a legal value here, so the range is tested
  // separately.
  if (!KVT_ASSERT_TEXT(quest_id < (uint32_t)num_quests || quest_id == invalid_id,
                       "( quest_id < num_quests ) || ( quest_id == invalid_id )"))
    return;
  pcd_of(player)->start_quest = quest_id;
}

// Unlike player_set_quest_state, this also fills all eight objective bits, so later reads of the
// objectives see each one as met. It accepts a quest in any state.
void player_force_finish_quest(unit *player, uint32_t quest_id) {
  if (!player_is_current(player) || !quest_id_ok(quest_id)) return;
  pcd_data *pcd = pcd_of(player);
  pcd->quest_states[quest_id] = quest_state_finished;
  pcd->quest_objectives[quest_id] = 0xFF;
  rebuild_active_quests(pcd);
}

uint32_t player_get_story_flags() {
  pcd_data *pcd = player_current_pcd(nullptr);
  return pcd ? pcd->story_flags : 0;
}

// The announce argument governs only the messages; new bits are stored either way.
bool player_set_story_flag(uint32_t flags, bool announce) {
  pcd_data *pcd = player_current_pcd(nullptr);
  if (!pcd) return false;
  // One overlapping bit is enough to stop the call. With 0x1 stored, passing 0x3 returns false and
  // leaves 0x2 unset, so independent flags need separate calls.
  if (pcd->story_flags & flags) {
    if (announce) player_imports.message_id(3233, colour_white, 2);
    return false;
  }
  pcd->story_flags |= flags;
  if (!announce) return true;
  player_imports.message_id(3228, colour_white, 2);
  safestring hint;
  if (controller_is_active()) {
    safestring_create_from_id(&hint, 4123);
  } else {
    // The keyboard text is finished here with the bound key's name and a closing quote, so it
    // follows a rebinding. The controller text is used whole.
    safestring_create_from_id(&hint, 3229);
    safestring_concat_charstr(&hint, ui_key_name(config.key_story_log));
    safestring_concat_charstr(&hint, "'");
  }
  ui_message_add_str(&hint, colour_yellow, 1);
  return true;
}

// Checks the capacity of the record first and then the number of achievements in use, so the
// failed assert tells which limit was passed.
static bool achievement_id_ok(uint32_t id) {
  if (!KVT_ASSERT_TEXT(id < (uint32_t)max_achievements, "achievement_id < max_achievements")) return false;
  return KVT_ASSERT_TEXT(id < (uint32_t)num_achievements, "achievement_id < num_achievements");
}

// State 1 means done, and a repeated call returns before the banner, so callers may report the
// same achievement as often as they like. A call made while achievements are disabled is dropped,
// not queued, and has to be made again later.
void player_complete_achievement(unit *player, uint32_t achievement_id) {
  pcd_data *pcd = pcd_of(player);
  if (!pcd || !achievement_id_ok(achievement_id)) return;
  // Nothing is completed before the in-game interface exists.
  if (pcd->achievement_states[achievement_id] == 1 || !achievements_enabled) return;
  pcd->achievement_states[achievement_id] = 1;
  achievement_queue_banner(achievement_id);
}

void player_complete_achievement__g_player(uint32_t achievement_id) {
  unit *player = nullptr;
  if (player_current_pcd(&player)) player_complete_achievement(player, achievement_id);
}

// A result of 0 can mean a stored zero, a bad id or no current player.
uint32_t player_get_achievement_data(uint32_t achievement_id) {
  pcd_data *pcd = player_current_pcd(nullptr);
  return pcd && achievement_id_ok(achievement_id) ? pcd->achievement_data[achievement_id] : 0;
}

// Replaces the stored value. A counter has to be read, raised and written back by its caller.
void player_set_achievement_data(uint32_t achievement_id, uint32_t value) {
  pcd_data *pcd = player_current_pcd(nullptr);
  if (pcd && achievement_id_ok(achievement_id)) pcd->achievement_data[achievement_id] = value;
}

bool player_achievement_is_complete(unit *player, uint32_t achievement_id) {
  if (!player_is_current(player) || !achievement_id_ok(achievement_id)) return false;
  return pcd_of(player)->achievement_states[achievement_id] == 1;
}

// The |= form calls the check for each item even after one has answered true. Rewriting it with ||
// would skip the remaining items once the first unlock is found.
bool check_all_closet_unlocks(unit *player) {
  if (!player_is_current(player)) return false;
  pcd_data *pcd = pcd_of(player);
  bool any = false;
  for (int slot : {7, 8, 10, 11}) any |= item_id_check_closet_unlock(pcd->equipment[slot]);
  for (uint32_t id : pcd->inventory)
    if (id != invalid_id) any |= item_id_check_closet_unlock(id);
  for (uint32_t id : pcd->bank)
    if (id != invalid_id) any |= item_id_check_closet_unlock(id);
  for (int32_t i = 0; i < num_vault_slots; i++) any |= item_id_check_closet_unlock(account_vault_item(i));
  return any;
}

// Calls visit for every held item of the inventory, bank, altar and buyback, in that order, until
// it answers true.
template <typename F>
static bool for_each_stored_item(pcd_data *pcd, F visit) {
  for (uint32_t id : pcd->inventory)
    if (id != invalid_id && visit(id)) return true;
  for (uint32_t id : pcd->bank)
    if (id != invalid_id && visit(id)) return true;
  for (uint32_t id : pcd->altar)
    if (id != invalid_id && visit(id)) return true;
  for (uint32_t id : pcd->buyback)
    if (id != invalid_id && visit(id)) return true;
  return false;
}

// Stops at the first unique item. Worn equipment and the account vault are not part of the walk,
// so a unique held only there is not found.
bool player_has_unique_item(unit *player) {
  if (!player_is_current(player)) return false;
  return for_each_stored_item(pcd_of(player), [](uint32_t id) { return item_class_is_unique(item_get_class(id)); });
}

// The visitor answers false even on a match, which keeps the walk going so that each pickaxe class
// held gets its own check.
void player_check_pickaxes(unit *player) {
  if (!player_is_current(player)) return;
  for_each_stored_item(pcd_of(player), [](uint32_t id) {
    int32_t c = item_get_class(id);
    if (c == 42 || c == 43 || c == 44 || c == 356 || c == 628 || c == 629 || c == 634) achievement_check_crafted(c);
    return false;
  });
}

// Rechecks achievements against what the record already shows, for progress made before they could
// be awarded. It may run repeatedly because completed ones are skipped, but it awards nothing
// until achievements are enabled.
void player_complete_initial_achievements() {
  unit *player = nullptr;
  pcd_data *pcd = player_current_pcd(&player);
  if (!pcd) return;
  if (pcd->quest_states[8] >= quest_state_complete) player_complete_achievement(player, 0);
  if (player_has_unique_item(player)) player_complete_achievement(player, 1);
  achievement_check_equipped(player);
  achievement_check_world_settings(&pcd->look);
  player_check_pickaxes(player);
  if (pcd->quest_states[40] >= quest_state_complete) {
    player_complete_achievement(player, 10);
    player_complete_achievement(player, 17);
  }
  if (pcd->building_counts[11] != 0) player_complete_achievement(player, 18);
  if (game_globals.uses_shared_town) player_complete_achievement(player, 19);
}
