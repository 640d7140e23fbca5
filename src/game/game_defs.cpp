// The data tables of the records of game/ (see game_defs.h).
#include "game/game_defs.h"

#include "core/ec_assert.h"
#include "core/ec_tables.h"
#include "core/kvt_image.h"

// Holds the row pointers and counts of the quest, level and story tables, and passes their
// addresses to the data-table loader under each table's file name. Until the loader has filled
// them, there are no rows to read.
KVT_STATE quest_definition_data *quest_definitions;
KVT_STATE int32_t num_quest_definitions;
KVT_STATE level_definition_data *level_definitions;
KVT_STATE int32_t num_level_definitions;
KVT_STATE story_definition_data *story_definitions;
KVT_STATE int32_t num_story_definitions;

namespace {

void init_player_level_definitions() {
  // Handed to the loader with the levels table; any count other than 100 is reported.
  KVT_ASSERT_TEXT(num_level_definitions == max_player_level, "num_level_definitions_61148C == max_player_level");
}

}  // namespace

void game_defs_image_init() {
  data_table_describe(table_quests, "xls\\quests.zdt", &quest_definitions, &num_quest_definitions);
  data_table_describe(table_levels, "xls\\levels.zdt", &level_definitions, &num_level_definitions,
                      init_player_level_definitions);
  data_table_describe(table_story, "xls\\story.zdt", &story_definitions, &num_story_definitions);
}
