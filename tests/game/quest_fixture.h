// Quest tests' set-up: the player fixture's world and player, a quest table of 56 rows of the
// fixture's own (see quest_fixture.cpp for its chains and objective counts) and a class table
// whose first ancient items are 700 + class. The calls the quest rules make into the recipes,
// sounds, messages, items and the interface are wrapped (by mangled name) and recorded.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "game/g_quests.h"
#include "player/g_player.h"
#include "player/player_fixture.h"

struct quest_calls {
  std::vector<std::string> log;        // "unlock 40", "quiet 0", "sound 6", "message 1088", "button", ...
  std::vector<int32_t> unlocks;        // announced groups, in order
  std::vector<int32_t> quiet;          // silent groups, in order
  std::vector<int32_t> sounds;         // channel_play ids
  std::vector<int32_t> messages;       // ui_message_add_id ids
  std::vector<int32_t> items_made;     // item classes made
  std::vector<uint32_t> dropped;       // item ids laid at a player's feet
  std::map<int32_t, int32_t> carried;  // item class -> count the inventory answers
  bool inventory_full = false;
  int64_t experience = 0;
  int32_t survival_exp = 0;
  int32_t corruption_monsters = 0;
};
extern quest_calls *quest_record;

constexpr int32_t fixture_ancient_base = 700;  // class c's first ancient item is 700 + c

struct QuestWorld : PlayerWorld {
  quest_calls rec;
  void SetUp() override;
  void TearDown() override;
  // The quest table as the fixture built it (reloaded in every SetUp).
  static quest_definition_data *rows();
  // A player (class, style) made current; the running game's style is set to match.
  unit *player(int32_t char_class = 2, int32_t style = 0);
  static int32_t state(unit *p, int32_t quest) { return player_get_quest_state(p, (uint32_t)quest); }
  // Number of live item units of a class anywhere in the unit table.
  static int32_t items_of_class(int32_t item_class);
};
