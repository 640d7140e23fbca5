// Quests: the rules of the 56 quests a character follows. The quest table ("xls\quests.zdt",
// quest_definitions) has two parallel sets of early quests, the survival set (game styles 0..2)
// and the dungeon set (styles 3 and 4); a character's start quest follows from its class and the
// style. Game code marks objectives as the player does things; when all of a quest's objectives
// are marked and the quests before it in its start chain are finished the quest becomes complete,
// and taking its reward in the quest dialog starts the next quest of its chain. The per-player
// states live in the player record (player_set_quest_state & co.); this module owns the changes.
//
// Use: quests_init(0);                  game start of a new character (start quest, timer)
//      quests_load();                   game start of a loaded character (start chain rebuilt)
//      mark_objective(p, quest, 2, 3);  the player did objective 2 of a two-objective quest
//      quest_set_active(q);             the quest dialog opened a new quest
//      quest_complete_ok(q);            the quest dialog's OK on a complete quest
// Every operation acts on the current client's player unless a player is passed. The checks
// other subsystems call (quest_check_item_pickup, mark_objective, ...) are declared at the end
// of this header and in game/g_story.h.
#pragma once
#include <cstdint>

#include "game/game_defs.h"
#include "units/g_client.h"

struct unit;

constexpr int32_t quest_timer_steps = 180;
constexpr int32_t quest_fireworks_steps = 3600;
constexpr int32_t quest_shared_town_start = 46;
constexpr int32_t num_start_classes = 8;

// Per client: the quest ids from the player's start quest onwards along next_quest, in order.
extern int32_t quest_start_chain[max_clients][num_quests];
extern int32_t quest_start_chain_length[max_clients];

// Sets up a new character's quests: start-flow order, start quest of its class and style (46 in
// the account town), a 180-step timer that makes it new, and its start chain. The game start
// passes 0; the argument is not used.
void quests_init(int32_t unused);
// Rebuilds a loaded character's start chain; shows the quest button when any quest is listed.
void quests_load();
// The start quest of a character class 0..7 for a game style; -1 (reported) for another class.
int32_t quest_start_for_class(int32_t character_class, int32_t style);
// Builds the current client's start chain from a start quest (-1: empty).
void set_prereq_list(unit *player, int32_t start_quest);
// Makes a hidden quest (0..55) new, with the new-quest sound when asked.
void quest_set_new(int32_t quest, bool play_sound);
// Makes a new quest active and runs its start actions.
void quest_set_active(int32_t quest);
// Completes the quest (state 3) when its start chain allows it; nothing in state 3 or 4.
void quest_complete(unit *player, int32_t quest);
// quest_complete when the quest's objective byte equals value.
void quest_complete_if_objectives(unit *player, int32_t quest, uint32_t value);
// Gives a complete quest's reward (experience, item), finishes it and follows its chain.
void quest_complete_ok(int32_t quest);
// Starts the 180-step timer for a hidden quest; false when the quest is not hidden.
bool set_next_quest_timer(unit *player, int32_t quest);
// The objective wording n (0..2), the controller wording with a controller in use; -1 (reported)
// for a bad quest or n.
int32_t quest_get_objective_text(int32_t quest, int32_t n);
// The reward item class of a quest, -1 none.
int32_t quest_get_reward_item_class(int32_t quest);
// The quest checks of an item the current player crafted.
void quest_check_crafted(int32_t item_class);
// Quest 46 became active: finishes the tutorial quests and gives what they would have given.
void quest_skip_tutorial(unit *player);

// ---- the rules as rows: what a quest unlocks and what a craft marks ---------------------------------
constexpr int32_t max_quest_unlocks = 8;
constexpr int32_t max_quest_marks = 4;
struct quest_group_unlock {
  int32_t group;
  bool quiet;  // without the announcement
};
// The recipe groups a quest's start actions unlock for a character class in a game style, in the
// order they are unlocked; answers their count (at most max are written).
int32_t quest_start_unlocks(int32_t quest, int32_t char_class, int32_t style, quest_group_unlock *out, int32_t max);
// The recipe groups that taking a quest's reward unlocks in a game style, in order; their count.
int32_t quest_reward_unlocks(int32_t quest, int32_t style, quest_group_unlock *out, int32_t max);
struct quest_objective_mark {
  int32_t quest;
  uint32_t bit, mask;
};
// The objectives that crafting an item class marks for a character class in a game style (quest
// 38's cooking only while quest 38 is given; item 277 marks none, it starts quest 10's timer);
// answers their count (at most max are written).
int32_t quest_crafted_marks(int32_t char_class, int32_t style, int32_t item_class, quest_objective_mark *out,
                            int32_t max);

// ---- objectives and quest checks ----------------------------------------------------------------
// The quest checks of an item class picked up.
void quest_check_item_pickup(int32_t item_class);
// Sets an objective bit of a quest for the player and checks the quest's completion.
void mark_objective(unit *player, uint32_t quest_id, uint32_t bit, uint32_t done_mask);
// The quest checks of an item put into a hotbar slot.
void quest_check_item_hotbar_place(uint32_t item_id);
// The quest checks of an instant item used from the hotbar.
void quest_check_instant_hotbar_use(uint32_t item_id);
// Sets objective bits of a quest for the current client's player (completion mask).
void mark_player_objective(int32_t quest, int32_t objective, int32_t mask);
