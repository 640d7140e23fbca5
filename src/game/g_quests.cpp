// Quests: start quests, the start chain, objectives, completion, rewards and the start actions.
#include "game/g_quests.h"

#include "core/ec_assert.h"
#include "core/ec_controller.h"
#include "core/kvt_image.h"
#include "game/g_game.h"
#include "game/g_story.h"
#include "game/game_defs.h"
#include "generated/kvt_ids.h"
#include "items/g_items.h"
#include "items/g_items_ancient.h"
#include "items/g_items_cosmetic.h"
#include "items/g_items_create.h"
#include "items/g_items_world.h"
#include "monsters/g_npcs.h"
#include "player/g_player.h"
#include "player/g_player_experience.h"
#include "player/g_player_inventory.h"
#include "player/g_player_quests.h"
#include "player/g_player_recipes.h"
#include "player/g_player_survival.h"
#include "port/mod_start_flow.h"
#include "sound/ec_fmod.h"
#include "ui/g_ui_messages.h"
#include "ui/g_ui_quest.h"
#include "ui/g_ui_recipes.h"
#include "ui/g_ui_survival.h"
#include "units/g_units.h"
#include "units/unit_defs.h"
#include "world/g_dungeon_rooms.h"

// Moves each player's quests from hidden through new, active and complete to finished. Game events
// enter through the quest_check functions, which turn them into objective bits; mark_objective
// stores a bit and completes the quest once its bits equal the full mask. quest_complete_ok then
// pays the reward and brings up the next quest, while quest_set_active runs the start actions.
// Quest states live with the player; only the start chain is kept here, per client, and
// quests_init or quests_load must build it first. Much of the code acts on the current client's
// player, which client_scope switches for a call.
KVT_STATE int32_t quest_start_chain[max_clients][num_quests];
// Length 0 means no chain, and chain_allows then lets any quest complete. Entries beyond the
// length are left over from earlier chains and must not be read.
KVT_STATE int32_t quest_start_chain_length[max_clients];

namespace {

constexpr int32_t msg_quest_complete = 1088;
constexpr uint32_t colour_message_white = 0xFFFFFFFFu, colour_message_yellow = 0xFFFFFF00u;
constexpr int32_t gift_message_size = 2;
constexpr int32_t npc_class_shared_town_visitor = 19;

// clang-format off
constexpr int32_t start_survival[num_start_classes] = {21, 24, 0, 0, 24, 22, 24, 0};
// Entry for entry this holds the dungeon twin of start_survival: class 0 has 21 and 31, class 5
// has 22 and 32. A change to either table has to be carried into twins and into skip_by_class,
// which repeat the same pairs.
constexpr int32_t start_dungeon[num_start_classes]  = {31, 33, 25, 25, 33, 32, 33, 25};
struct twin_row { int32_t survival, dungeon; };
constexpr twin_row twins[] = {{0, 25}, {2, 26}, {3, 27}, {4, 28}, {5, 30}, {21, 31}, {22, 32}, {24, 33}, {54, 55}};
// clang-format on

bool quest_ok(int32_t quest) {
  if (!KVT_ASSERT_TEXT(quest != (int32_t)invalid_id, "quest_id != invalid_id")) return false;
  return KVT_ASSERT_TEXT(quest >= 0 && quest < num_quests, "quest_id < num_quests");
}

// Checks both the loaded table's size and num_quests, as the two can differ. Null is a normal
// answer, and callers read it as no next quest, no reward and no shared objectives.
const quest_definition_data *row_of(int32_t quest) {
  if (!quest_definitions || quest < 0 || quest >= num_quest_definitions || quest >= num_quests) return nullptr;
  return &quest_definitions[quest];
}

bool dungeon_set() { return game_is_dungeon_style(); }
// Decides whether survival experience is paid, whether quest 38 is offered after quests 10 and 46,
// and whether meat and mushrooms count on pickup.
bool style_counts_needs() { return game_style == 0 || game_style == 2; }

// The quest of a set: the survival id, or its dungeon twin.
int32_t in_set_of(bool dungeon, int32_t survival_quest) {
  if (!dungeon) return survival_quest;
  for (const twin_row &t : twins)
    if (t.survival == survival_quest) return t.dungeon;
  // A quest without a twin row keeps its id in both sets, so callers can pass any survival id.
  return survival_quest;
}
// Takes the style as an argument, where dungeon_set asks the running game. The functions that work
// out unlocks and crafting marks use this one, so their result depends on their arguments alone.
bool is_dungeon_style(int32_t style) { return style == 3 || style == 4; }

// The quest of the running style's set.
int32_t in_set(int32_t survival_quest) { return in_set_of(dungeon_set(), survival_quest); }

// One bit per objective: two objectives give 3, three give 7. A missing row or an objective count
// out of range gives -1, which callers must test before comparing masks.
int32_t complete_mask(int32_t quest) {
  const quest_definition_data *row = row_of(quest);
  if (!row || row->num_objectives < 1 || row->num_objectives > max_quest_objectives) return -1;
  return (1 << row->num_objectives) - 1;
}

unit *current_player() {
  unit *player = game_globals.client ? player_get_unit() : nullptr;
  KVT_ASSERT_TEXT(player, "player");
  return player;
}

int32_t state_of(unit *player, int32_t quest) { return player_get_quest_state(player, (uint32_t)quest); }

int32_t char_class_of(unit *player) { return player->unit_class; }

const character_class_definition_data *class_row(unit *player) {
  const int32_t cls = char_class_of(player);
  if (!character_class_definitions || cls < 0 || cls >= num_character_class_definitions) return nullptr;
  return &character_class_definitions[cls];
}

int32_t first_ancient(unit *player) {
  const character_class_definition_data *row = class_row(player);
  return row ? row->ancient_1 : -1;
}

// Makes the client of a player current for the duration of a call; the previous one comes back.
uint32_t client_index() {
  // With no current client, or one whose id is out of range, the result is 0, so it can index the
  // per-client arrays without another check.
  const uint32_t id = game_globals.client ? game_globals.client->client_id : 0;
  return KVT_ASSERT_TEXT(id < (uint32_t)max_clients, "game_globals.client->client_id < max_clients") ? id : 0;
}

void unlock(unit *player, int32_t group, bool quiet) { ui_unlock_recipes(player, group, quiet); }

// A new item into the player's inventory, or at its feet when it does not fit; the item id.
uint32_t give_item(unit *player, int32_t item_class, int32_t feed_level, int32_t count) {
  const uint32_t id = item_new(player->world_id, item_class, 3, feed_level, count, 0);
  if (id == invalid_id) return invalid_id;
  // The id stays valid even when the item lands on the ground, so a caller cannot tell from it
  // whether the inventory had room.
  if (!player_add_inventory_item(id, false, false)) item_place_in_dungeon(id, &player->position, false);
  return id;
}

// A negative message gives the item without any text.
void gift(unit *player, int32_t item_class, int32_t message) {
  give_item(player, item_class, 0, 1);
  if (message >= 0) ui_message_add_id(message, colour_message_yellow, gift_message_size);
}

bool carries(unit *player, int32_t item_class, int32_t at_least) {
  return player_get_inventory_item_count(player, item_class) >= at_least;
}

// The start quest of the class's set for the pickup of item class 85.
int32_t class_start_quest(unit *player) {
  // The -1 for a class outside the table is passed on to quest_check_item_pickup, whose mark_when
  // ignores negative quests.
  const int32_t cls = char_class_of(player);
  if (cls < 0 || cls >= num_start_classes) return -1;
  return dungeon_set() ? start_dungeon[cls] : start_survival[cls];
}

// A quest of the current client's start chain completes only once every quest before it there is
// complete or finished; a quest outside the chain always may.
bool chain_allows(unit *player, int32_t quest) {
  // With the chain 0, 1, 2, quest 2 is refused until 0 and 1 are both complete. The refused quest
  // keeps its objective bits, and quest_complete_ok looks at them again once the quest before it
  // is finished, so progress made early is not lost.
  const uint32_t c = client_index();
  const int32_t n = quest_start_chain_length[c];
  int32_t at = 0;
  while (at < n && quest_start_chain[c][at] != quest) at++;
  if (at == n) return true;
  for (int32_t i = 0; i < at; i++)
    if (state_of(player, quest_start_chain[c][i]) < quest_state_complete) return false;
  return true;
}

// What quest_skip_tutorial grants one class. The groups are those the class would get from its
// start quest and from quest 8 together, with -1 for an unused place; finish holds its start quest
// in both sets. Keep it in step with quest_start_unlocks.
struct class_skip {
  int32_t groups[4];
  int32_t finish[2];
};
// clang-format off
constexpr class_skip skip_by_class[num_start_classes] = {
    {{137, 138,  -1,  -1}, {21, 31}}, {{135, 136, 143, 144}, {24, 33}}, {{135, 136,  -1,  -1}, {0, 25}},
    {{135, 136,  -1,  -1}, { 0, 25}}, {{160, 161, 162, 163}, {24, 33}}, {{141, 142,  -1,  -1}, {22, 32}},
    {{137, 138, 141, 142}, {24, 33}}, {{135, 136,  -1,  -1}, { 0, 25}}};
// clang-format on

}  // namespace

// ---- The recipe groups quests unlock -------------------------------------------------------------

int32_t quest_start_unlocks(int32_t quest, int32_t char_class, int32_t style, quest_group_unlock *out, int32_t max) {
  // Only fills the list; unlocking is left to the caller. Groups past max are dropped without a
  // report, so the buffer must hold the longest list. Quest 24 for class 1 gives 0 quietly, then
  // 135 and 143.
  int32_t n = 0;
  auto add = [&](int32_t group, bool quiet) {
    if (n < max) out[n++] = quest_group_unlock{group, quiet};
  };
  const int32_t cls = char_class;
  switch (quest) {
    case 0:
    case 25:
      add(0, true), add(135, false);
      break;
    case 21:
    case 31:
      add(0, true), add(137, false);
      break;
    case 22:
    case 32:
      add(0, true), add(141, false);
      break;
    case 24:
    case 33:
      add(0, true);
      // Quest 24 and its twin 33 are the start quest of classes 1, 4 and 6, so the groups depend
      // on the class here. Other classes get group 0 alone.
      if (cls == 1) add(135, false), add(143, false);
      if (cls == 6) add(141, false), add(137, false);
      if (cls == 4) add(160, false), add(162, false);
      break;
    case 2:
    case 26:
      add(1, true);
      if (style == 1)
        add(41, false), add(42, false);
      else
        add(40, false);
      break;
    case 5:
    case 30:
      add(2, true), add(style == 1 ? 51 : 50, false);
      break;
    case 6:
      add(177, true);
      break;
    case 8:
      add(3, true);
      // Gives each class the follower of every group its start quest unlocked: 135 leads to 136,
      // 160 to 161 and 162 to 163. A class outside 0 to 7 gets only group 3.
      switch (cls) {
        case 0:
          add(138, false);
          break;
        case 1:
          add(136, false), add(144, false);
          break;
        case 2:
        case 3:
        case 7:
          add(136, false);
          break;
        case 4:
          add(161, false), add(163, false);
          break;
        case 5:
          add(142, false);
          break;
        case 6:
          add(138, false), add(142, false);
          break;
        default:
          break;
      }
      break;
    case 35:
      add(164, true);
      break;
    case 44:
      add(187, true);
      break;
    default:
      break;
  }
  return n;
}

int32_t quest_reward_unlocks(int32_t quest, int32_t style, quest_group_unlock *out, int32_t max) {
  int32_t n = 0;
  auto add = [&](int32_t group, bool quiet) {
    if (n < max) out[n++] = quest_group_unlock{group, quiet};
  };
  if (quest == 8) add(4, true);
  if (quest == 12) add(105, false);
  if (quest == 15) add(188, false);
  if (quest == 46) {
    // Starting quest 46 force-finishes quest 8, which bypasses the reward step where quest 8 would
    // unlock group 4, so the group is granted here.
    add(4, true);
    for (int32_t g : {103, 104, 145}) add(g, false);
    if (is_dungeon_style(style)) add(158, false);
  }
  return n;
}

// ---- Start and chain ----------------------------------------------------------------------------

int32_t quest_start_for_class(int32_t character_class, int32_t style) {
  if (!KVT_ASSERT_TEXT(character_class >= 0 && character_class < num_start_classes, "quest_id != invalid_id"))
    return -1;
  return style == 3 || style == 4 ? start_dungeon[character_class] : start_survival[character_class];
}

// Follows next_quest from the start quest and stores the path for chain_allows. A negative start
// leaves an empty chain, which quests_load relies on for a player with no start quest. An id
// outside the quest range ends the walk.
void set_prereq_list(unit *player, int32_t start_quest) {
  if (!KVT_ASSERT_TEXT(player, "player")) return;
  client_scope scope(player);
  const uint32_t c = client_index();
  quest_start_chain_length[c] = 0;
  int32_t q = start_quest;
  // At most one entry per quest: a table whose next quests loop back ends after 56 entries.
  while (q >= 0 && q < num_quests && quest_start_chain_length[c] < num_quests) {
    quest_start_chain[c][quest_start_chain_length[c]++] = q;
    const quest_definition_data *row = row_of(q);
    q = row ? row->next_quest : -1;
  }
}

void quests_init(int32_t) {
  KVT_mod_start_flow();
  // The old chain is cleared before anything can return early, so a client without a player does
  // not keep the chain of an earlier game.
  quest_start_chain_length[client_index()] = 0;
  unit *player = current_player();
  pcd_data *pcd = player ? player_get_pcd(player) : nullptr;
  if (!pcd) return;
  const int32_t start = game_globals.uses_shared_town ? quest_shared_town_start
                                                      : quest_start_for_class(char_class_of(player), game_style);
  if (start < 0) return;
  // The start quest is not made new at once; it waits in next_quest under the timer. The start is
  // also recorded with the player, since quests_load needs it to rebuild the same chain.
  pcd->quest_timer = quest_timer_steps;
  pcd->next_quest = (uint32_t)start;
  player_set_start_quest(player, (uint32_t)start);
  set_prereq_list(player, start);
}

void quests_load() {
  KVT_mod_start_flow();
  quest_start_chain_length[client_index()] = 0;
  unit *player = current_player();
  pcd_data *pcd = player ? player_get_pcd(player) : nullptr;
  if (!pcd) return;
  const uint32_t start = pcd->start_quest;
  if (!KVT_ASSERT_TEXT(start < (uint32_t)num_quests || start == invalid_id,
                       "( starting_quest_id < num_quests ) || ( starting_quest_id == invalid_id )"))
    return;
  set_prereq_list(player, start == invalid_id ? -1 : (int32_t)start);
  // One quest that is new, active or complete is enough to light the button, so the search stops
  // at the first. Hidden and finished quests do not count.
  for (int32_t q = 0; q < num_quests; q++) {
    const int32_t s = state_of(player, q);
    if (s >= quest_state_new && s <= quest_state_complete) {
      quest_button_activate();
      return;
    }
  }
}

// ---- State changes ------------------------------------------------------------------------------

void quest_set_new(int32_t quest, bool play_sound) {
  // The hook runs before the checks, so it also hears of requests that are then refused.
  KVT_mod_start_flow_quest_new(quest);
  if (!quest_ok(quest)) return;
  unit *player = current_player();
  // Only a hidden quest can become new. Repeated calls therefore do nothing, and a quest already
  // under way is not thrown back.
  if (!player || state_of(player, quest) != quest_state_hidden) return;
  player_set_quest_state(player, (uint32_t)quest, quest_state_new);
  ui_quest_refresh();
  if (play_sound) channel_play(sound_quest_new, 1.0f);
}

void quest_complete(unit *player, int32_t quest) {
  if (!quest_ok(quest) || !KVT_ASSERT_TEXT(player, "player")) return;
  client_scope scope(player);
  const int32_t s = state_of(player, quest);
  // A quest may complete without having been active, because its objectives can be met early. One
  // already complete or finished is left alone, which keeps the sound and message from coming
  // twice.
  if (s < 0 || s == quest_state_complete || s == quest_state_finished) return;
  if (!chain_allows(player, quest)) return;
  player_set_quest_state(player, (uint32_t)quest, quest_state_complete);
  channel_play(sound_quest_done, 1.0f);
  const quest_definition_data *row = row_of(quest);
  const bool hidden = row && row->hidden;
  if (!hidden) ui_message_add_id(msg_quest_complete, colour_message_white, 0);
  // Quest 16 skips the wait for the player and becomes active at once. quest_set_active accepts
  // only new quests, and the test leaves quest 16 untouched if it had already moved on.
  if (quest == 17 || quest == 29) {
    quest_set_new(16, false);
    if (state_of(player, 16) == quest_state_new) quest_set_active(16);
  }
  if ((quest == 10 || quest == 46) && style_counts_needs()) quest_set_new(38, true);
  if (ui_quest_dialog_state() != 2)
    quest_button_activate();
  else
    ui_quest_update_list(false);
}

// The bits must match value exactly, so callers pass the full mask, such as 3 for two objectives.
// The start actions use it to catch objectives met before the quest was started.
void quest_complete_if_objectives(unit *player, int32_t quest, uint32_t value) {
  if (!quest_ok(quest) || !KVT_ASSERT_TEXT(player, "player")) return;
  if (player_get_quest_objectives(player, (uint32_t)quest) == value) quest_complete(player, quest);
}

// Stores one objective bit and completes the quest if that was the last one missing. done_mask
// comes from the caller, not from the quest table, so it must agree with the number of objectives
// there. The quest's state is not checked, so bits also collect on hidden quests.
void mark_objective(unit *player, uint32_t quest_id, uint32_t bit, uint32_t done_mask) {
  const int32_t quest = (int32_t)quest_id;
  if (!quest_ok(quest)) return;
  // Exactly one bit may be passed: 1, 2 and 4 become objectives 0, 1 and 2, and a combination such
  // as 3 is reported and ignored.
  const int32_t objective = bit == 1 ? 0 : bit == 2 ? 1 : bit == 4 ? 2 : -1;
  if (!KVT_ASSERT_TEXT(objective >= 0, "obj_index != invalid_id")) return;
  const quest_definition_data *row = row_of(quest);
  const uint8_t multi[3] = {row ? row->obj_1_multi : (uint8_t)0, row ? row->obj_2_multi : (uint8_t)0,
                            row ? row->obj_3_multi : (uint8_t)0};
  auto mark = [&](unit *p) {
    player_set_quest_objective(p, quest_id, (uint8_t)bit);
    if (player_get_quest_objectives(p, quest_id) == done_mask) quest_complete(p, quest);
  };
  if (!multi[objective]) {
    if (KVT_ASSERT_TEXT(player, "player")) mark(player);
    return;
  }
  // A shared objective counts for the player of each occupied client slot, whoever earned it. The
  // scope makes that client current, so the chain check and messages apply to the right player.
  for (client_data &c : client) {
    if (c.player_id == invalid_id) continue;
    unit *p = unit_from_id(c.player_id);
    if (!p) continue;
    client_scope scope(&c);
    mark(p);
  }
}

// Despite its name, objective is a bit (1, 2 or 4), not an index, and mask is the value at which
// the quest is done.
void mark_player_objective(int32_t quest, int32_t objective, int32_t mask) {
  unit *player = current_player();
  if (player) mark_objective(player, (uint32_t)quest, (uint32_t)objective, (uint32_t)mask);
}

// Only one quest can wait per player. If another is still waiting, it is made new immediately to
// free the place, so it is brought forward rather than lost. False means the quest was not hidden
// or there was no player data, and nothing was scheduled.
bool set_next_quest_timer(unit *player, int32_t quest) {
  if (!quest_ok(quest) || !KVT_ASSERT_TEXT(player, "player")) return false;
  client_scope scope(player);
  if (state_of(player, quest) != quest_state_hidden) return false;
  pcd_data *pcd = player_get_pcd(player);
  if (!pcd) return false;
  if (pcd->quest_timer > 0 && pcd->next_quest != invalid_id) {
    const int32_t waiting = (int32_t)pcd->next_quest;
    // The slot is emptied before quest_set_new runs, so nothing called from there sees the quest
    // as still waiting.
    pcd->quest_timer = 0;
    pcd->next_quest = invalid_id;
    quest_set_new(waiting, true);
  }
  pcd->quest_timer = quest_timer_steps;
  pcd->next_quest = (uint32_t)quest;
  return true;
}

int32_t quest_get_objective_text(int32_t quest, int32_t n) {
  if (!quest_ok(quest) || !KVT_ASSERT_TEXT(n >= 0 && n < max_quest_objectives, "objective < max_quest_objectives"))
    return -1;
  const quest_definition_data *row = row_of(quest);
  if (!row) return -1;
  const int32_t plain[3] = {row->obj_text_1, row->obj_text_2, row->obj_text_3};
  const int32_t pad[3] = {row->obj_text_1c, row->obj_text_2c, row->obj_text_3c};
  // The controller text is used only if the quest has one; -1 falls back to the plain text even
  // with a controller active.
  return controller_is_active() && pad[n] != -1 ? pad[n] : plain[n];
}

int32_t quest_get_reward_item_class(int32_t quest) {
  // The hook's answer wins over everything below, and it is asked before the id is checked.
  const int32_t flow = KVT_mod_start_flow_reward(quest);
  if (flow != mod_start_flow_no_change) return flow;
  if (!quest_ok(quest)) return -1;
  const quest_definition_data *row = row_of(quest);
  const int32_t table_reward = row ? row->reward : -1;
  // Fetched without current_player, so asking for a reward while no player exists is not reported;
  // the class rewards then come out as -1.
  unit *player = game_globals.client ? player_get_unit() : nullptr;
  const character_class_definition_data *cls = player ? class_row(player) : nullptr;
  switch (quest) {
    case 4:
    case 28:
      return cls ? cls->ancient_1 : -1;
    case 16:
      return cls ? cls->ancient_5 : -1;
    case 18:
      return cls ? cls->ancient_10 : -1;
    case 19:
      return cls ? cls->ancient_15 : -1;
    case 20:
      return cls ? cls->ancient_20 : -1;
    case 10:
      if (game_style == 0 || game_style == 3) return 480;
      if (game_style == 4) return 577;
      return table_reward;
    default:
      return table_reward;
  }
}

namespace {

void complete_ok_extras(unit *player, int32_t quest) {
  pcd_data *pcd = player_get_pcd(player);
  quest_group_unlock groups[max_quest_unlocks];
  const int32_t n = quest_reward_unlocks(quest, game_style, groups, max_quest_unlocks);
  for (int32_t i = 0; i < n; i++) unlock(player, groups[i].group, groups[i].quiet);
  if (quest >= 40 && quest <= 43 && pcd) pcd->fireworks_countdown = quest_fireworks_steps;
}

void give_reward(unit *player, int32_t quest, const quest_definition_data *row) {
  const int32_t reward = quest_get_reward_item_class(quest);
  if (reward == -1) return;
  // A missing row or a stack size of zero or less still gives one item.
  const int32_t stack = row && row->reward_stack_size > 0 ? row->reward_stack_size : 1;
  const uint32_t id = give_item(player, reward, player_get_survival_rank(), stack);
  if (id != invalid_id && item_is_ancient(id)) player_check_ancient_unlocks();
}

}  // namespace

// The quest must be complete, and it is finished right after the payout, so a second call is
// refused and the reward is paid once.
void quest_complete_ok(int32_t quest) {
  if (!quest_ok(quest)) return;
  unit *player = current_player();
  if (!player) return;
  if (!KVT_ASSERT_TEXT(state_of(player, quest) == quest_state_complete, "qs == quest_state_complete")) return;
  const quest_definition_data *row = row_of(quest);
  complete_ok_extras(player, quest);
  if (row && row->experience > 0) player_gain_experience(player, row->experience);
  if (row && style_counts_needs() && row->survival_exp > 0) player_gain_survival_exp(row->survival_exp);
  give_reward(player, quest, row);
  player_set_quest_state(player, (uint32_t)quest, quest_state_finished);
  const int32_t next = row ? row->next_quest : -1;
  if (next == -1) return;
  if (!KVT_ASSERT_TEXT(next >= 0 && next < num_quests, "next_id < num_quests")) return;
  // If the next quest's bits already equal its full mask, it goes straight to complete; with two
  // objectives that means bits 3. Otherwise it becomes new, without the sound.
  const int32_t mask = complete_mask(next);
  if (!KVT_ASSERT_TEXT(mask != -1, "complete_mask != invalid_id")) return;
  if (player_get_quest_objectives(player, (uint32_t)next) == (uint32_t)mask)
    quest_complete(player, next);
  else
    quest_set_new(next, false);
}

// ---- Start actions ------------------------------------------------------------------------------

namespace {

bool shared_town_visitor_exists() {
  for (unit *n = npc_list; n; n = n->type_next)
    if (n->unit_class == npc_class_shared_town_visitor) return true;
  return false;
}

// Runs after the quest has been made active. Besides unlocks and gifts, many cases look for
// progress made before the start, since a pickup or mark that already happened will not be
// signalled again.
void run_start_actions(unit *player, int32_t quest) {
  const bool survival = !dungeon_set();
  if (quest == 8) dungeon_spawn_corruption_monster();
  quest_group_unlock groups[max_quest_unlocks];
  const int32_t n = quest_start_unlocks(quest, char_class_of(player), game_style, groups, max_quest_unlocks);
  for (int32_t i = 0; i < n; i++) unlock(player, groups[i].group, groups[i].quiet);
  switch (quest) {
    case 0:
    case 25:
    case 21:
    case 31:
    case 22:
    case 32:
    case 24:
    case 33:
      // Items already carried count too: the pickup check reads the inventory, so it can be called
      // with no actual pickup.
      quest_check_item_pickup(85);
      break;
    case 1:
      if (survival) quest_complete_if_objectives(player, 1, 3);
      break;
    case 3:
    case 27:
      quest_complete_if_objectives(player, quest, 1);
      break;
    case 4:
    case 28:
      quest_complete_if_objectives(player, quest, 3);
      break;
    case 5:
    case 30:
      quest_check_item_pickup(2);
      break;
    case 7:
      if (survival && ui_survival_panel_mode() == 0) survival_button_activate(client_index());
      break;
    case 10:
      quest_complete_if_objectives(player, 10, 1);
      break;
    case 36:
      gift(player, 586, 3718);
      break;
    case 38:
      quest_complete_if_objectives(player, 38, 3);
      break;
    case 44:
      // A visitor who is already in town would otherwise leave the first objective open, so it is
      // marked here.
      if (game_globals.uses_shared_town && shared_town_visitor_exists()) mark_objective(player, 44, 1, 3);
      break;
    case 46:
      quest_skip_tutorial(player);
      break;
    case 53:
      gift(player, 873, 3691);
      break;
    case 54:
    case 55:
      quest_check_item_pickup(1);
      break;
    default:
      break;
  }
}

}  // namespace

void quest_set_active(int32_t quest) {
  if (!quest_ok(quest)) return;
  unit *player = current_player();
  if (!player || state_of(player, quest) != quest_state_new) return;
  // The new state is stored before the start actions, because they can complete the quest at once;
  // storing it afterwards would put a completed quest back to active.
  player_set_quest_state(player, (uint32_t)quest, quest_state_active);
  run_start_actions(player, quest);
}

// Brings the player to where the tutorial would have ended. The finished quests come from both
// sets, whatever the style, and since forcing them pays nothing, the unlocks, the item and the
// monster that they would have brought are granted by hand below.
void quest_skip_tutorial(unit *player) {
  if (!KVT_ASSERT_TEXT(player, "player")) return;
  client_scope scope(player);
  for (int32_t q : {1, 2, 3, 4, 34, 5, 6, 7, 8, 9, 10, 17, 26, 27, 28, 29, 30})
    player_force_finish_quest(player, (uint32_t)q);
  unlock(player, 0, true);
  unlock(player, 1, false);
  // The same choice by style that quests 2 and 5 make: 41, 42 and 51 for style 1, otherwise 40 and
  // 50.
  if (game_style == 1)
    for (int32_t g : {41, 42, 51}) unlock(player, g, false);
  else
    for (int32_t g : {40, 50}) unlock(player, g, false);
  unlock(player, 2, false);
  unlock(player, 3, false);
  if (!dungeon_set()) unlock(player, 177, false);
  const int32_t cls = char_class_of(player);
  if (cls >= 0 && cls < num_start_classes) {
    for (int32_t g : skip_by_class[cls].groups)
      if (g >= 0) unlock(player, g, false);
    for (int32_t q : skip_by_class[cls].finish) player_force_finish_quest(player, (uint32_t)q);
  }
  quest_set_new(16, false);
  if (state_of(player, 16) == quest_state_new) quest_set_active(16);
  const int32_t ancient = first_ancient(player);
  // Stands in for the reward of quest 4 or 28, which is the class's first ancient as well.
  if (ancient >= 0) give_item(player, ancient, 0, 1);
  dungeon_spawn_corruption_monster();
}

// ---- Checks other subsystems call ---------------------------------------------------------------

void quest_check_item_pickup(int32_t item_class) {
  unit *player = current_player();
  if (!player) return;
  // Marks objective 1 if the player holds enough of an item class and the quest is not finished.
  // Hidden quests qualify, so an item found early still counts.
  auto mark_when = [&](int32_t quest, int32_t cls, int32_t at_least, uint32_t mask) {
    if (quest < 0) return;
    const int32_t s = state_of(player, quest);
    if (s >= 0 && s <= quest_state_complete && carries(player, cls, at_least))
      mark_objective(player, (uint32_t)quest, 1, mask);
  };
  if (item_class == 1) mark_when(in_set(54), 1, 1, 3);
  if (item_class == 2) mark_when(in_set(5), 2, 1, 7);
  // Class 85 needs two pieces in the inventory, where classes 1 and 2 need one.
  if (item_class == 85) mark_when(class_start_quest(player), 85, 2, 3);
  if (item_class == 94 && set_next_quest_timer(player, 12)) {
    unlock(player, 5, true);
    if (dungeon_set()) unlock(player, 111, false);
  }
  if (!style_counts_needs()) return;
  if (item_class_is_meat(item_class)) {
    // The four classes are added together, so two of class 81 and one of class 482 reach the three
    // needed.
    int32_t meat = 0;
    for (int32_t c : {81, 481, 82, 482}) meat += player_get_inventory_item_count(player, c);
    if (meat >= 3) mark_objective(player, 38, 1, 3);
  }
  if (item_class_is_original_mushroom(item_class) &&
      player_get_mushroom_type_info(item_class_get_mushroom_index(item_class)) == 6)
    mark_objective(player, 39, 1, 1);
}

namespace {

// The quest of the crafted-item table for the set's first quests; -1 none (also for a class the
// row does not name).
int32_t crafted_set_quest(int32_t cls, bool dungeon, int32_t item_class, uint32_t *bit, uint32_t *mask) {
  *bit = 2;
  *mask = 3;
  // The objective is bit 2 of mask 3 unless a case changes it. Classes 42 and 45 are thus the two
  // halves of quest 2, while class 2 is the first of three objectives of quest 5. Later cases
  // count only for certain character classes: item 157 belongs to quest 24 for class 1 and to
  // quest 0 for classes 2, 3 and 7.
  switch (item_class) {
    case 1:
      *bit = 1;
      return in_set_of(dungeon, 54);
    case 2:
      *bit = 1, *mask = 7;
      return in_set_of(dungeon, 5);
    case 42:
      *bit = 1;
      return in_set_of(dungeon, 2);
    case 45:
      return in_set_of(dungeon, 2);
    case 157:
      return cls == 1 ? in_set_of(dungeon, 24) : (cls == 2 || cls == 3 || cls == 7) ? in_set_of(dungeon, 0) : -1;
    case 420:
      return cls == 0 ? in_set_of(dungeon, 21) : cls == 6 ? in_set_of(dungeon, 24) : -1;
    case 438:
      return cls == 5 ? in_set_of(dungeon, 22) : cls == 6 ? in_set_of(dungeon, 24) : -1;
    case 464:
      return cls == 1 ? in_set_of(dungeon, 24) : -1;
    case 547:
    case 561:
      return cls == 4 ? in_set_of(dungeon, 24) : -1;
    default:
      return -1;
  }
}

// Accepts the twelve odd classes from 205 to 227 and five single ones; 838 is even and so cannot
// be folded into the odd test.
bool odd_rune_class(int32_t c) {
  return (c >= 205 && c <= 227 && (c & 1)) || c == 805 || c == 807 || c == 809 || c == 811 || c == 838;
}

}  // namespace

// Lists what a crafted item counts for without looking at the player's quest states; the caller
// filters those. One item can serve several quests: 82 gives bit 2 of both 34 and 38. Marks beyond
// max are dropped.
int32_t quest_crafted_marks(int32_t char_class, int32_t style, int32_t item_class, quest_objective_mark *out,
                            int32_t max) {
  int32_t n = 0;
  auto add = [&](int32_t quest, uint32_t bit, uint32_t mask) {
    if (n < max) out[n++] = quest_objective_mark{quest, bit, mask};
  };
  if (item_class == 277) return 0;  // starts quest 10's timer instead
  uint32_t bit = 0, mask = 0;
  const int32_t quest = crafted_set_quest(char_class, is_dungeon_style(style), item_class, &bit, &mask);
  if (quest >= 0) add(quest, bit, mask);
  const int32_t c = item_class;
  if (c == 75 || c == 76 || c == 522 || c == 523) add(34, 2, 3);
  if (c == 82 || c == 482) add(34, 2, 3), add(38, 2, 3);
  if (c == 524 || c == 525 || c == 613) add(38, 2, 3);
  if (c >= 115 && c <= 118) add(8, 1, 7);
  if (c == 158 || c == 421 || c == 439 || c == 465 || c == 548 || c == 562) add(8, 2, 7);
  if (c >= 119 && c <= 122) add(12, 1, 3);
  if (c == 585) add(35, 1, 3);
  if (c == 632) add(6, 1, 7);
  if (odd_rune_class(c)) add(13, 1, 1);
  return n;
}

void quest_check_crafted(int32_t item_class) {
  unit *player = current_player();
  if (!player) return;
  if (item_class == 277) {
    set_next_quest_timer(player, 10);
    return;
  }
  const int32_t cls = char_class_of(player);
  // These checks only report a class that should not have made the item; the marking goes on, and
  // the class test in crafted_set_quest yields no mark from the table.
  if (item_class == 464) KVT_ASSERT_TEXT(cls == 1, "cc == character_class_cleric");
  if (item_class == 547 || item_class == 561) KVT_ASSERT_TEXT(cls == 4, "cc == character_class_paladin");
  quest_objective_mark marks[max_quest_marks];
  const int32_t n = quest_crafted_marks(cls, game_style, item_class, marks, max_quest_marks);
  for (int32_t i = 0; i < n; i++) {
    const quest_objective_mark &m = marks[i];
    // Quest 38's cooking counts only once the quest is given.
    if (m.quest == 38 && (item_class == 82 || item_class == 482) && state_of(player, 38) == quest_state_hidden)
      continue;
    mark_objective(player, (uint32_t)m.quest, m.bit, m.mask);
  }
}

void quest_check_item_hotbar_place(uint32_t item_id) {
  // An empty hotbar slot is normal here and passes silently, unlike in
  // quest_check_instant_hotbar_use, where an invalid id is reported.
  if (item_id == invalid_id) return;
  unit *item = unit_from_id(item_id);
  if (!KVT_ASSERT_TEXT(item, "item")) return;
  unit *player = current_player();
  if (player && item->unit_class == mod_start_flow_potion_class) mark_objective(player, (uint32_t)in_set(4), 1, 3);
}

void quest_check_instant_hotbar_use(uint32_t item_id) {
  if (!KVT_ASSERT_TEXT(item_id != invalid_id, "item_id != invalid_id")) return;
  unit *item = unit_from_id(item_id);
  if (!KVT_ASSERT_TEXT(item, "item")) return;
  unit *player = current_player();
  if (!player) return;
  // Using the potion is bit 2 of the same quest whose bit 1 comes from placing it on the hotbar;
  // both together make 3. Quests 17 and 29 have no row in twins, so the ancient's quest is chosen
  // directly.
  if (item->unit_class == mod_start_flow_potion_class)
    mark_objective(player, (uint32_t)in_set(4), 2, 3);
  else if (item_is_ancient(item_id))
    mark_objective(player, dungeon_set() ? 29u : 17u, 1, 1);
}

void quest_check_zone_reached(unit *player, int32_t zone) {
  if (!KVT_ASSERT_TEXT(player, "player")) return;
  constexpr int32_t zone_quests[5] = {11, 14, 15, 23, 40};
  // Zones count from 1, hence the subtraction: zone 1 marks quest 11 and zone 5 quest 40. Arrival
  // is only the first of two objectives, so with mask 3 it does not complete the quest by itself.
  if (player->world_id == 0 && zone >= 1 && zone <= 5) mark_objective(player, (uint32_t)zone_quests[zone - 1], 1, 3);
  if (player->world_id == 2 && zone == 3) mark_objective(player, 45, 1, 3);
}
