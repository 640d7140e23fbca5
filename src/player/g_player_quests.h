// Quest, story and achievement state of a player: the quest states and objective bits in the player
// record, the story flags, the achievements and their data, and the closet unlocks they give. The
// quest rules themselves are game/g_quests.h.
//
// Use: player_set_quest_state(p, quest, state);   by the quest rules
//      player_complete_achievement(p, id);        an achievement reached
#pragma once
#include <cstdint>

struct unit;

void player_set_quest_state(unit *player, uint32_t quest_id, int32_t quest_state);
void player_set_quest_objective(unit *player, uint32_t quest_id, uint8_t bits);
uint8_t player_get_quest_objectives(unit *player, uint32_t quest_id);
// Writes the listed active quests (hidden ones only when complete) and their count.
void player_get_active_quest_list(unit *player, uint32_t *list, int32_t *num_active);
void player_force_quest_hidden(unit *player, uint32_t quest_id);
void player_set_start_quest(unit *player, uint32_t quest_id);
void player_force_finish_quest(unit *player, uint32_t quest_id);
void player_complete_achievement(unit *player, uint32_t achievement_id);
void player_complete_achievement__g_player(uint32_t achievement_id);
uint32_t player_get_achievement_data(uint32_t achievement_id);
void player_set_achievement_data(uint32_t achievement_id, uint32_t value);
bool player_achievement_is_complete(unit *player, uint32_t achievement_id);
bool check_all_closet_unlocks(unit *player);
bool player_has_unique_item(unit *player);
void player_check_pickaxes(unit *player);
void player_complete_initial_achievements();
// The story flag word; 0 without a player.
uint32_t player_get_story_flags();
// Sets or clears story flags; true when a set flag was new.
bool player_set_story_flag(uint32_t flag, bool on);
