// Story texts: the text of every story row ("xls\story.zdt"), loaded once at start-up from
// "story\<text_filename>.txt" in the packed data file. Row 0 is the introduction (the intro
// mode), rows 1..13 the pages of the story log.
//
// Use: story_load_all();                    once, after the data tables are loaded
//      const storystring *t = storystring_get_from_id(page);
#pragma once
#include <cstdint>

#include "game/game_defs.h"

// Loads the text of every story row (loading step at 75 %); a missing or too large file leaves
// its row empty.
void story_load_all();
// The loaded text of a story row; null (reported "story_id < num_story_types") for an id of 14
// or more or a row the table does not have.
const storystring *storystring_get_from_id(uint32_t story_id);
// The story flag bits of a page 0..13; 0 (reported) for a page outside.
uint32_t story_page_to_flags(int32_t page);

struct unit;
// Marks the quest objectives of reaching a zone (1..5) for a player.
void quest_check_zone_reached(unit *player, int32_t zone);
