// Start-flow quest order (see mod_start_flow.h).
#include "port/mod_start_flow.h"

#include <cstdio>

// The module's state is game state: it lives in the game image like every game-logic global
// (the section the game's KVT_STATE names; port/ does not include the game's headers).
#define MOD_START_FLOW_STATE __attribute__((section(".bss.kvt_image")))

namespace {

constexpr int32_t quest_level_up[2] = {3, 27};  // [survival, dungeon]
constexpr int32_t quest_instant_items[2] = {4, 28};
constexpr int32_t quest_home_base_of[2] = {5, 30};
constexpr int32_t quest_vile = 8;
constexpr int32_t quest_homestone = 9;
constexpr int32_t num_touched = 6;
// The quests whose rows KVT_mod_start_flow rewrites in either style: 3, 4, 8, 9 with set 0 and 27,
// 28, 8, 9 with set 1. A row rewritten there but not listed here would not be put back by
// restore_rows.
constexpr int32_t touched_quests[num_touched] = {3, 4, 8, 9, 27, 28};

struct start_flow_state {
  bool saved_taken;
  bool new_order;
  uint8_t reserved[2];
  int32_t quest_instant;
  int32_t quest_ancient;
  int32_t quest_home_base;
  int32_t saved_reward[num_touched];
  int32_t saved_next[num_touched];
};
MOD_START_FLOW_STATE start_flow_state flow;

const mod_start_flow_services &game() { return mod_start_flow_game; }

// The first call saves the rows as found; every call writes them back, so a second run starts from
// the saved order instead of its own rewrite, which table_is_known would reject.
void restore_rows() {
  if (!flow.saved_taken) {
    for (int32_t i = 0; i < num_touched; i++) {
      flow.saved_reward[i] = game().reward(touched_quests[i]);
      flow.saved_next[i] = game().next_quest(touched_quests[i]);
    }
    flow.saved_taken = true;
  }
  for (int32_t i = 0; i < num_touched; i++) game().set_row(touched_quests[i], flow.saved_reward[i], flow.saved_next[i]);
  flow.new_order = false;
}

bool table_is_known(int32_t set) {
  return game().reward(quest_level_up[set]) == mod_start_flow_potion_class &&
         game().next_quest(quest_level_up[set]) == quest_instant_items[set] &&
         game().reward(quest_vile) == mod_start_flow_homestone_class &&
         game().next_quest(quest_vile) == quest_homestone;
}

// A quest id the table names is used as a quest only when it is one (-1 and bad ids count as hidden).
int32_t state_of(int32_t quest) { return quest >= 0 ? game().quest_state(quest) : 0; }

// A negative class means no item, so callers may pass a lookup's result unchecked; the line is
// printed only when give_item reports success.
void give(const char *reason, int32_t item_class) {
  if (item_class < 0) return;
  if (!game().give_item(item_class)) return;
  fprintf(stderr, "mod start flow: %s (item class %d) given\n", reason, item_class);
}

// Does nothing once the homestone quest has a nonzero state. A homestone that already exists is
// not given again, but the quest is still set new.
void give_homestone_and_quest() {
  if (state_of(quest_homestone) != 0) return;
  if (!game().item_exists(mod_start_flow_homestone_class)) give("homestone", mod_start_flow_homestone_class);
  game().quest_set_new(quest_homestone);
}

// Whether the character is past both orders or already on the old one (told on standard error).
bool left_on_old_order(int32_t set, int32_t ancient, int32_t after_homestone) {
  const int32_t level_up = state_of(quest_level_up[set]), instant = state_of(quest_instant_items[set]);
  const int32_t home = state_of(quest_home_base_of[set]), vile = state_of(quest_vile);
  const int32_t homestone = state_of(quest_homestone);
  fprintf(stderr,
          "mod start flow: quest states - level-up %d, instant items %d, ancient items %d, home base %d, Vile %d, "
          "homestone %d (then %d)\n",
          level_up, instant, state_of(ancient), home, vile, homestone, state_of(after_homestone));
  const bool past_both = level_up >= 4 && instant >= 4 && vile >= 4 && homestone > 3;
  // The new order reaches the instant items through quest_vile, and after_homestone through the
  // instant items. So instant 1 with vile 2 counts as the old order, and so does 4 with 4 while
  // after_homestone is still 0.
  const bool on_old = (instant != 0 && vile < 4) || (instant > 3 && vile > 3 && state_of(after_homestone) == 0);
  if (!past_both && !on_old) return false;
  fprintf(stderr, "mod start flow: this character is already on (or past) the original order; left alone\n");
  return true;
}

}  // namespace

void KVT_mod_start_flow() {
  if (!game().has_table()) return;
  const int32_t set = game().dungeon_style() ? 1 : 0;
  restore_rows();
  if (!table_is_known(set)) {
    fprintf(stderr, "mod start flow: the quest table is not the one this was written for; left alone\n");
    return;
  }
  // Both links must be read before the set_row calls below, which replace them.
  const int32_t instant = quest_instant_items[set], ancient = game().next_quest(instant);
  const int32_t after_homestone = game().next_quest(quest_homestone);
  const bool player = game().has_player();
  if (player && left_on_old_order(set, ancient, after_homestone)) return;
  // With set 0 the links 3 -> 4 -> ancient and 8 -> 9 -> after_homestone become 3 -> ancient and 8
  // -> 4 -> after_homestone, with 9 ending its chain. The potion moves from quest 3 to quest 8,
  // and quest 3's reward becomes -1.
  game().set_row(quest_level_up[set], -1, ancient);
  game().set_row(quest_vile, mod_start_flow_potion_class, instant);
  game().set_row(instant, game().reward(instant), after_homestone);
  game().set_row(quest_homestone, game().reward(quest_homestone), -1);
  flow.new_order = true;
  flow.quest_instant = instant;
  flow.quest_ancient = ancient;
  flow.quest_home_base = quest_home_base_of[set];
  // Catches up a character whose quests have already left state 0, because
  // KVT_mod_start_flow_quest_new acts only on quests still in state 0.
  if (player) {
    if (state_of(ancient) != 0 && state_of(instant) <= 3) {
      const int32_t first = game().first_ancient_class();
      if (first >= 0 && !game().item_exists(first)) give("first ancient item", first);
    }
    if (state_of(flow.quest_home_base) != 0) give_homestone_and_quest();
  }
  fprintf(stderr,
          "mod start flow: homestone and its quest with \"Your home base\" (quest %d), learning potion from Commander "
          "Vile\n",
          flow.quest_home_base);
}

void KVT_mod_start_flow_quest_new(int32_t quest) {
  if (!flow.new_order || !game().has_player() || quest < 0) return;
  // The call has to come while the quest's state is still 0; a quest past that gives nothing,
  // which keeps a later call from handing out its items again.
  if (state_of(quest) != 0) return;
  if (quest == flow.quest_ancient) give("first ancient item", game().first_ancient_class());
  if (quest == flow.quest_home_base) give_homestone_and_quest();
}

int32_t KVT_mod_start_flow_reward(int32_t quest) {
  return flow.new_order && quest == flow.quest_instant ? -1 : mod_start_flow_no_change;
}

bool KVT_mod_start_flow_in_force() { return flow.new_order; }

// Also drops the saved rows, so the next KVT_mod_start_flow takes the table as it then stands for
// the original.
void KVT_mod_start_flow_forget() { flow = start_flow_state{}; }
