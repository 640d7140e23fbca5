// Quests: the per-player quest states and their changes.
//
// Use: quest_set_new(quest, true) when a timed quest's wait ends.
#pragma once
#include <cstdint>

// Makes a hidden quest (0..55) new for the current client's player, with the new-quest sound when asked.
void quest_set_new(int32_t quest, bool play_sound);
// Sets up the current client's player's quests (first: the start quest of a new character).
void quests_init(int32_t first);
// Restores the current client's player's quest dialog state from its loaded quest states.
void quests_load();
