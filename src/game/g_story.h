// Story texts: the text of every story row, loaded with the game graphics.
#pragma once
#include <cstdint>

// Loads the text of every story row (loading step at 75 %).
void story_load_all();

struct unit;
// Marks the quest objectives of reaching a zone (0..5) for a player.
void quest_check_zone_reached(unit *player, int32_t zone);
