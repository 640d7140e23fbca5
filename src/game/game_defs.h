// Data-table rows of the game flow: quests (xls\quests.zdt), player levels (xls\levels.zdt)
// and story pages (xls\story.zdt). A story row's text is filled at start-up from
// "story\<text_filename>.txt"; in the file it is zero.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int num_quests = 56;
constexpr int max_quest_objectives = 3;
constexpr int max_player_level = 100;  // the levels table has exactly this many rows
constexpr int num_story_types = 14;
constexpr int max_story_string_size = 4096;

struct quest_definition_data {
  char quest[64];
  uint8_t hidden;
  uint8_t reserved_65[3];
  int32_t title;  // string ids
  int32_t text;
  int32_t num_objectives;  // 1..3
  int32_t obj_text_1, obj_text_2, obj_text_3;
  int32_t obj_text_1c, obj_text_2c, obj_text_3c;  // -1 when the same as the plain text
  uint8_t obj_1_multi, obj_2_multi, obj_3_multi;
  uint8_t reserved_107;
  int32_t complete_text;
  int32_t reward;  // item class, -1 none
  int32_t reward_stack_size;
  int32_t experience;
  int32_t survival_exp;
  int32_t next_quest;  // -1 none
};
static_assert(sizeof(quest_definition_data) == 132);
static_assert(offsetof(quest_definition_data, hidden) == 64);
static_assert(offsetof(quest_definition_data, title) == 68);
static_assert(offsetof(quest_definition_data, num_objectives) == 76);
static_assert(offsetof(quest_definition_data, obj_1_multi) == 104);
static_assert(offsetof(quest_definition_data, complete_text) == 108);
static_assert(offsetof(quest_definition_data, next_quest) == 128);

struct level_definition_data {
  int32_t level;
  int32_t hit_points;
  uint64_t exp_needed;  // experience needed to leave the level
  int32_t death_cost;
  int32_t stomach;
  int32_t survival_exp_needed;
  int32_t reserved_28;
};
static_assert(sizeof(level_definition_data) == 32);
static_assert(offsetof(level_definition_data, exp_needed) == 8);
static_assert(offsetof(level_definition_data, death_cost) == 16);
static_assert(offsetof(level_definition_data, survival_exp_needed) == 24);

// A story text: its length in units and up to 4096 UTF-16 units.
struct storystring {
  int32_t length;
  char16_t text[max_story_string_size];
};
static_assert(sizeof(storystring) == 8196);

struct story_definition_data {
  char story_type[64];
  char text_filename[64];
  uint8_t reserved_128[960];
  storystring text;  // run time
  int32_t reserved_9284;
};
static_assert(sizeof(story_definition_data) == 9288);
static_assert(offsetof(story_definition_data, text_filename) == 64);
static_assert(offsetof(story_definition_data, text) == 1088);

// ---- the data tables of these records (loaded by core/ec_tables.h) --------------------

extern quest_definition_data *quest_definitions;
extern int32_t num_quest_definitions;
extern level_definition_data *level_definitions;
extern int32_t num_level_definitions;
extern story_definition_data *story_definitions;
extern int32_t num_story_definitions;

// Describes these tables to the data-table loader with their derived fields (image-init).
void game_defs_image_init();
