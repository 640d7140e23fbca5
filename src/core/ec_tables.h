// The data tables: the 22 read-only definition tables (sounds, tiles, items, monsters ...) that
// the game keeps as arrays of fixed-size records. Each is the compiled file "xls\<table>.zdt" of
// the packed data file, used in place as the decoded buffer of its entry; a few derived fields
// (packed colours, sound type, graphics ids) are written into the rows right after loading.
//
// This module is the loader only. Each record, its table's pointer and count and its checked
// accessor live beside the record in the folder that owns it (sound/sound_defs.h,
// items/item_defs.h, ...), whose image-init describes the table here (data_table_describe) with the
// step that derives its fields.
//
// Use: init_definitions() once when app mode 0 starts; then read a table through its pointer and
// count (tile_definitions[id] with id < num_tile_definitions), or through the owner's checked
// accessors, which report a bad index and answer null instead of reading past a short table.
// free_binary_excel_file() hands every buffer back to the packed data file.
#pragma once
#include "core/ec_excel.h"
#include "core/ec_types.h"

constexpr int num_data_tables = 22;

// Table numbers in load order (indexes of data_table_descriptors).
enum data_table_index : int32_t {
  table_sounds,
  table_damage_types,
  table_block_textures,
  table_props,
  table_tiles,
  table_equipment_slots,
  table_items,
  table_treasure,
  table_monster_sprites,
  table_monsters,
  table_monster_scaling,
  table_objects,
  table_emitters,
  table_missiles,
  table_recipes,
  table_runewords,
  table_quests,
  table_levels,
  table_character_classes,
  table_ambient,
  table_achievement,
  table_story,
};

// The step run right after a table loaded (derived fields, count checks); null for none.
typedef void (*data_table_step)();

// The table descriptors in load order (binary file name, record size, destination, count).
extern excel_parse_table data_table_descriptors[num_data_tables];
// Per table, the step run right after it loaded.
extern data_table_step data_table_after_load[num_data_tables];

// Describes one table: its binary file, the table pointer it loads into, its record size, its
// count and its after-load step.
void data_table_describe_raw(int32_t index, const char *binary_name, void **destination, int32_t record_size,
                             int32_t *count, data_table_step after_load);
// The same for a typed table pointer (the record size is the row type's).
template <typename row_type>
void data_table_describe(int32_t index, const char *binary_name, row_type **destination, int32_t *count,
                         data_table_step after_load = nullptr) {
  data_table_describe_raw(index, binary_name, reinterpret_cast<void **>(destination), (int32_t)sizeof(row_type), count,
                          after_load);
}

// Loads the 22 tables in order, each followed by its after-load step; a missing table gets a null
// pointer and a count of 0 and loading goes on.
void init_definitions();
// Hands every table buffer back to the packed data file, story back to sounds; clears the
// table pointers and counts (a table without a buffer reports "*table->destination_data").
void free_binary_excel_file();

// 0xFF000000 | red << 16 | green << 8 | blue, taken as the row's three int channels stand
// (0..255 in a well-formed table; a channel outside that range spills into its neighbours' bits).
uint32_t ec_tables_pack_color(int32_t red, int32_t green, int32_t blue);

// Checked row access for the owners' accessors: the row, or null with an assertion of the
// accessor's own site when the index lies outside the table as loaded (needs core/ec_assert.h).
#define DATA_TABLE_ROW(table, count, id, text) \
  (KVT_ASSERT_TEXT((table) != nullptr && (id) >= 0 && (id) < (count), text) ? &(table)[id] : nullptr)
