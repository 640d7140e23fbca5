// The data tables: the 22 read-only definition tables (sounds, tiles, items, monsters ...) that
// the game keeps as arrays of fixed-size records. Each is the compiled file "xls\<table>.zdt" of
// the packed data file, used in place as the decoded buffer of its entry; a few derived fields
// (packed colours, sound type, graphics ids) are written into the rows right after loading.
//
// Use: init_definitions() once when app mode 0 starts; then read a table through its pointer and
// count (tile_definitions[id] with id < num_tile_definitions), or through the checked accessors
// below, which report a bad index and answer null instead of reading past a short table.
// free_binary_excel_file() hands every buffer back to the packed data file.
#pragma once
#include "core/ec_excel.h"
#include "core/ec_types.h"
#include "environment/environment_defs.h"
#include "game/game_defs.h"
#include "items/item_defs.h"
#include "monsters/monster_defs.h"
#include "sound/sound_defs.h"
#include "ui/ui_defs.h"
#include "units/unit_defs.h"
#include "vfx/vfx_defs.h"
#include "world/world_defs.h"

constexpr int num_data_tables = 22;

extern sound_definition_data *sound_definitions;
extern int32_t num_sound_definitions;
extern damage_type_definition_data *damage_type_definitions;
extern int32_t num_damage_type_definitions;
extern block_texture_definition_data *block_texture_definitions;
extern int32_t num_block_texture_definitions;
extern prop_definition_data *prop_definitions;
extern int32_t num_prop_definitions;
extern tile_definition_data *tile_definitions;
extern int32_t num_tile_definitions;
extern equipment_slot_definition_data *equipment_slot_definitions;
extern int32_t num_equipment_slot_definitions;
extern item_definition_data *item_definitions;
extern int32_t num_item_definitions;
extern treasure_definition_data *treasure_definitions;
extern int32_t num_treasure_definitions;
extern monster_sprite_definition_data *monster_sprite_sheet_definitions;
extern int32_t num_monster_sprite_sheet_definitions;
extern monster_definition_data *monster_definitions;
extern int32_t num_monster_definitions;
extern monster_scaling_definition_data *scaling_definitions;
extern int32_t num_scaling_definitions;
extern object_definition_data *object_definitions;
extern int32_t num_object_definitions;
extern emitter_definition_data *emitter_definitions;
extern int32_t num_emitter_definitions;
extern missile_definition_data *missile_definitions;
extern int32_t num_missile_definitions;
extern recipe_definition_data *recipe_definitions;
extern int32_t num_recipe_definitions;
extern runeword_definition_data *runeword_definitions;
extern int32_t num_runeword_definitions;
extern quest_definition_data *quest_definitions;
extern int32_t num_quest_definitions;
extern level_definition_data *level_definitions;
extern int32_t num_level_definitions;
extern character_class_definition_data *character_class_definitions;
extern int32_t num_character_class_definitions;
extern ambient_definition_data *ambient_definitions;
extern int32_t num_ambient_definitions;
extern achievement_definition_data *achievement_definitions;
extern int32_t num_achievement_definitions;
extern story_definition_data *story_definitions;
extern int32_t num_story_definitions;

// The recipe row at each crafting-list position; -1 where no row claimed the position. The
// crafting panel walks it as recipe_order; the loader's own name for it is recipe_sort_index.
extern int32_t recipe_order[num_recipes];
inline constexpr int32_t (&recipe_sort_index)[num_recipes] = recipe_order;

// The table descriptors in load order (binary file name, record size, destination, count).
extern excel_parse_table data_table_descriptors[num_data_tables];

// Sets up the 22 table descriptors (called by KVT_image_init).
void ec_tables_image_init();
// Loads the 22 tables in order with their derived fields and count checks; a missing table
// gets a null pointer and a count of 0 and loading goes on; an item table of max_item_defs rows
// or more is reported and counted as max_item_defs - 1 rows.
void init_definitions();
// Hands every table buffer back to the packed data file, story back to sounds; clears the
// table pointers and counts (a table without a buffer reports "*table->destination_data").
void free_binary_excel_file();

// 0xFF000000 | red << 16 | green << 8 | blue, taken as the row's three int channels stand
// (0..255 in a well-formed table; a channel outside that range spills into its neighbours' bits).
uint32_t ec_tables_pack_color(int32_t red, int32_t green, int32_t blue);

// Checked row access: the row, or null with an assertion when the index lies outside the table
// actually loaded (a missing or short table never lets a fixed-count walk read past its end).
const sound_definition_data *sound_definition_get(int32_t id);
const block_texture_definition_data *block_texture_definition_get(int32_t id);
const prop_definition_data *prop_definition_get(int32_t id);
const tile_definition_data *tile_definition_get(int32_t id);
const item_definition_data *item_definition_get(int32_t item_class);
const monster_definition_data *monster_definition_get(int32_t monster_class);
const monster_scaling_definition_data *scaling_definition_get(int32_t row);
const object_definition_data *object_definition_get(int32_t object_class);
const missile_definition_data *missile_definition_get(int32_t type);
const recipe_definition_data *recipe_definition_get(int32_t row);
const level_definition_data *level_definition_get(int32_t row);
const ambient_definition_data *ambient_definition_get(int32_t type);
