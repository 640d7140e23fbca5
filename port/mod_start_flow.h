// Start-flow quest order: moves the homestone quest (9) behind "Your home base" (5, or 30 in the
// dungeon styles), hands out the homestone when that quest starts and makes the learning potion
// (item class 175) the reward of Commander Vile's quest (8) instead of the level-up quest's. The
// quest table's file is never changed: every decision first puts back the six touched rows'
// reward and next quest as loaded. It applies only to the quest table it was written for and to
// characters not already on (or past) the old order, and tells each decision on standard error
// in one line beginning "mod start flow: ".
//
// The module reaches the game only through mod_start_flow_game, the table of game services the
// game defines for it. Its state is game state (in the game image).
//
// Use: KVT_mod_start_flow();                 at the start of quests_init and quests_load
//      KVT_mod_start_flow_quest_new(quest);  before a quest is made new
//      r = KVT_mod_start_flow_reward(quest); first thing of the reward lookup (-2: no change)
#pragma once
#include <cstdint>

#include "generated/kvt_ids.h"

constexpr int32_t mod_start_flow_no_change = -2;
constexpr int32_t mod_start_flow_potion_class = item_class_potion_175;
constexpr int32_t mod_start_flow_homestone_class = item_class_misc_114;

// Decides and applies the order for the current character.
void KVT_mod_start_flow();
// Before a quest is made new: gives the first ancient item or the homestone the new order owes.
void KVT_mod_start_flow_quest_new(int32_t quest);
// -1 when the new order is in force and the quest is its instant-items quest, else -2.
int32_t KVT_mod_start_flow_reward(int32_t quest);

// Whether the new order is in force.
bool KVT_mod_start_flow_in_force();
// Forgets the module's state as at program start (no saved rows, no order): a test's fresh run.
void KVT_mod_start_flow_forget();

// What the game hands the module.
struct mod_start_flow_services {
  bool (*has_table)();                   // a quest table of all 56 rows is loaded
  bool (*dungeon_style)();               // the running game's style is 3 or 4
  int32_t (*reward)(int32_t quest);      // the row's reward item class
  int32_t (*next_quest)(int32_t quest);  // the row's next quest
  void (*set_row)(int32_t quest, int32_t reward, int32_t next_quest);
  bool (*has_player)();                     // the current client has a player
  int32_t (*quest_state)(int32_t quest);    // the current player's state 0..4 of a quest
  int32_t (*first_ancient_class)();         // the player's class's first ancient item, -1 none
  bool (*item_exists)(int32_t item_class);  // a live item of the class anywhere in the unit table
  bool (*give_item)(int32_t item_class);    // made and given to the player (or dropped at its feet)
  void (*quest_set_new)(int32_t quest);     // makes a hidden quest new without sound
};
extern const mod_start_flow_services mod_start_flow_game;
