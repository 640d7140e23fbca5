// The data-table loader (see ec_tables.h).
#include "core/ec_tables.h"

#include <cstring>

#include "core/ec_assert.h"
#include "core/ec_fileio.h"
#include "core/kvt_image.h"
#include "monsters/g_monsters.h"

KVT_STATE sound_definition_data *sound_definitions;
KVT_STATE int32_t num_sound_definitions;
KVT_STATE damage_type_definition_data *damage_type_definitions;
KVT_STATE int32_t num_damage_type_definitions;
KVT_STATE block_texture_definition_data *block_texture_definitions;
KVT_STATE int32_t num_block_texture_definitions;
KVT_STATE prop_definition_data *prop_definitions;
KVT_STATE int32_t num_prop_definitions;
KVT_STATE tile_definition_data *tile_definitions;
KVT_STATE int32_t num_tile_definitions;
KVT_STATE equipment_slot_definition_data *equipment_slot_definitions;
KVT_STATE int32_t num_equipment_slot_definitions;
KVT_STATE item_definition_data *item_definitions;
KVT_STATE int32_t num_item_definitions;
KVT_STATE treasure_definition_data *treasure_definitions;
KVT_STATE int32_t num_treasure_definitions;
KVT_STATE monster_sprite_definition_data *monster_sprite_sheet_definitions;
KVT_STATE int32_t num_monster_sprite_sheet_definitions;
KVT_STATE monster_definition_data *monster_definitions;
KVT_STATE int32_t num_monster_definitions;
KVT_STATE monster_scaling_definition_data *scaling_definitions;
KVT_STATE int32_t num_scaling_definitions;
KVT_STATE object_definition_data *object_definitions;
KVT_STATE int32_t num_object_definitions;
KVT_STATE emitter_definition_data *emitter_definitions;
KVT_STATE int32_t num_emitter_definitions;
KVT_STATE missile_definition_data *missile_definitions;
KVT_STATE int32_t num_missile_definitions;
KVT_STATE recipe_definition_data *recipe_definitions;
KVT_STATE int32_t num_recipe_definitions;
KVT_STATE runeword_definition_data *runeword_definitions;
KVT_STATE int32_t num_runeword_definitions;
KVT_STATE quest_definition_data *quest_definitions;
KVT_STATE int32_t num_quest_definitions;
KVT_STATE level_definition_data *level_definitions;
KVT_STATE int32_t num_level_definitions;
KVT_STATE character_class_definition_data *character_class_definitions;
KVT_STATE int32_t num_character_class_definitions;
KVT_STATE ambient_definition_data *ambient_definitions;
KVT_STATE int32_t num_ambient_definitions;
KVT_STATE achievement_definition_data *achievement_definitions;
KVT_STATE int32_t num_achievement_definitions;
KVT_STATE story_definition_data *story_definitions;
KVT_STATE int32_t num_story_definitions;

KVT_STATE int32_t recipe_order[num_recipes];
KVT_STATE excel_parse_table data_table_descriptors[num_data_tables];

namespace {

// Table numbers in load order (indexes of data_table_descriptors).
enum data_table_index : int {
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

// The global pointer of a table, whatever its row type (written and read through memcpy, so
// the typed globals are never accessed through a pointer of another type).
void *table_buffer(const excel_parse_table *t) {
  void *p = nullptr;
  std::memcpy(&p, t->destination_data, sizeof p);
  return p;
}

void set_table_buffer(excel_parse_table *t, void *p) { std::memcpy(t->destination_data, &p, sizeof p); }

template <typename row_type>
void describe(data_table_index index, const char *binary_name, row_type **destination, int32_t *count) {
  excel_parse_table &t = data_table_descriptors[index];
  std::memset(&t, 0, sizeof t);
  std::strncpy(t.binary_file_name, binary_name, sizeof t.binary_file_name - 1);
  t.destination_data = reinterpret_cast<void **>(destination);
  t.record_size = (int32_t)sizeof(row_type);
  t.count = count;
}

// One table: the decoded entry becomes the table; whole records only.
void load_table(excel_parse_table *t) {
  uint32_t size = 0;
  void *buffer = pack_file_load(t->binary_file_name, &size);
  set_table_buffer(t, buffer);
  *t->count = buffer ? (int32_t)(size / (uint32_t)t->record_size) : 0;
}

void derive_sounds() {
  for (int32_t i = 0; i < num_sound_definitions; i++) {
    sound_definition_data &s = sound_definitions[i];
    s.sound_type = s.is_combat ? 2 : (s.is_music ? 1 : 0);
  }
}

void derive_props() {
  for (int32_t i = 0; i < num_prop_definitions; i++) {
    prop_definition_data &p = prop_definitions[i];
    p.map_color = ec_tables_pack_color(p.map_red, p.map_green, p.map_blue);
  }
}

void derive_tiles() {
  for (int32_t i = 0; i < num_tile_definitions; i++) {
    tile_definition_data &t = tile_definitions[i];
    t.dirt_color = ec_tables_pack_color(t.dirt_red, t.dirt_green, t.dirt_blue);
    t.map_color = ec_tables_pack_color(t.map_red, t.map_green, t.map_blue);
    t.map_color_half = ec_tables_pack_color(t.map_red / 2, t.map_green / 2, t.map_blue / 2);
    t.map_color_quarter = ec_tables_pack_color(t.map_red / 4, t.map_green / 4, t.map_blue / 4);
  }
}

// Named after the item code's own check so the report shows where the limit belongs. Tables
// indexed by item class hold max_item_defs entries, so a longer table is cut to the classes they
// can hold: a class the pack adds past them is refused by every class check instead of indexing
// past those tables.
void init_item_definitions() {
  if (!KVT_ASSERT(num_item_definitions < max_item_defs)) num_item_definitions = max_item_defs - 1;
}

void init_monster_definitions() { KVT_ASSERT(num_scaling_definitions == max_monster_level); }

void init_player_level_definitions() {
  KVT_ASSERT_TEXT(num_level_definitions == max_player_level, "num_level_definitions_61148C == max_player_level");
}

void derive_monster_sprites() {
  for (int32_t i = 0; i < num_monster_sprite_sheet_definitions; i++) {
    monster_sprite_definition_data &m = monster_sprite_sheet_definitions[i];
    m.texture_id = invalid_id;
    m.material_id = invalid_id;
    m.model_id = invalid_id;
    m.loaded = 0;
  }
  monster_unique_gfx_reset();
}

void derive_objects() {
  for (int32_t i = 0; i < num_object_definitions; i++) {
    object_definition_data &o = object_definitions[i];
    o.drawn_width = (float)o.pixel_width * 0.125f;
    o.drawn_height = (float)o.pixel_height * 0.125f;
    o.light_color = ec_tables_pack_color(o.light_red, o.light_green, o.light_blue);
  }
}

void derive_missiles() {
  for (int32_t i = 0; i < num_missile_definitions; i++) {
    missile_definition_data &m = missile_definitions[i];
    m.color = ec_tables_pack_color(m.red, m.green, m.blue);
  }
}

// The crafting list order: position sort_order of each of the 284 rows gets that row (a later
// row overwrites an earlier one at the same position). A short table and a sort_order outside
// 0..283 are reported and never write outside recipe_order; unclaimed positions stay -1.
void derive_recipe_order() {
  for (int32_t &entry : recipe_order) entry = invalid_index;
  (void)KVT_ASSERT(num_recipe_definitions >= num_recipes);  // go on with the rows there are
  int32_t rows = num_recipe_definitions < num_recipes ? num_recipe_definitions : num_recipes;
  for (int32_t r = 0; r < rows; r++) {
    int32_t position = recipe_definitions[r].sort_order;
    if (!KVT_ASSERT(position >= 0 && position < num_recipes)) continue;
    recipe_order[position] = r;
  }
}

}  // namespace

// The row, or null with an assertion of its own site (one per accessor) when the index lies
// outside the table as loaded.
#define CHECKED_ROW(table, count, id, text) \
  (KVT_ASSERT_TEXT((table) != nullptr && (id) >= 0 && (id) < (count), text) ? &(table)[id] : nullptr)

uint32_t ec_tables_pack_color(int32_t red, int32_t green, int32_t blue) {
  return 0xFF000000u | (uint32_t)red << 16 | (uint32_t)green << 8 | (uint32_t)blue;
}

void ec_tables_image_init() {
  describe(table_sounds, "xls\\sounds.zdt", &sound_definitions, &num_sound_definitions);
  describe(table_damage_types, "xls\\damage_types.zdt", &damage_type_definitions, &num_damage_type_definitions);
  describe(table_block_textures, "xls\\block_textures.zdt", &block_texture_definitions, &num_block_texture_definitions);
  describe(table_props, "xls\\props.zdt", &prop_definitions, &num_prop_definitions);
  describe(table_tiles, "xls\\tiles.zdt", &tile_definitions, &num_tile_definitions);
  describe(table_equipment_slots, "xls\\equipment_slots.zdt", &equipment_slot_definitions,
           &num_equipment_slot_definitions);
  describe(table_items, "xls\\items.zdt", &item_definitions, &num_item_definitions);
  describe(table_treasure, "xls\\treasure.zdt", &treasure_definitions, &num_treasure_definitions);
  describe(table_monster_sprites, "xls\\monster_sprites.zdt", &monster_sprite_sheet_definitions,
           &num_monster_sprite_sheet_definitions);
  describe(table_monsters, "xls\\monsters.zdt", &monster_definitions, &num_monster_definitions);
  describe(table_monster_scaling, "xls\\monster_scaling.zdt", &scaling_definitions, &num_scaling_definitions);
  describe(table_objects, "xls\\objects.zdt", &object_definitions, &num_object_definitions);
  describe(table_emitters, "xls\\emitters.zdt", &emitter_definitions, &num_emitter_definitions);
  describe(table_missiles, "xls\\missiles.zdt", &missile_definitions, &num_missile_definitions);
  describe(table_recipes, "xls\\recipes.zdt", &recipe_definitions, &num_recipe_definitions);
  describe(table_runewords, "xls\\runewords.zdt", &runeword_definitions, &num_runeword_definitions);
  describe(table_quests, "xls\\quests.zdt", &quest_definitions, &num_quest_definitions);
  describe(table_levels, "xls\\levels.zdt", &level_definitions, &num_level_definitions);
  describe(table_character_classes, "xls\\character_classes.zdt", &character_class_definitions,
           &num_character_class_definitions);
  describe(table_ambient, "xls\\ambient.zdt", &ambient_definitions, &num_ambient_definitions);
  describe(table_achievement, "xls\\achievement.zdt", &achievement_definitions, &num_achievement_definitions);
  describe(table_story, "xls\\story.zdt", &story_definitions, &num_story_definitions);
}

void init_definitions() {
  for (int i = 0; i < num_data_tables; i++) {
    load_table(&data_table_descriptors[i]);
    switch (i) {
      case table_sounds:
        derive_sounds();
        break;
      case table_props:
        derive_props();
        break;
      case table_tiles:
        derive_tiles();
        break;
      case table_items:
        init_item_definitions();
        break;
      case table_monster_sprites:
        derive_monster_sprites();
        break;
      case table_monster_scaling:
        init_monster_definitions();
        break;
      case table_objects:
        derive_objects();
        break;
      case table_missiles:
        derive_missiles();
        break;
      case table_recipes:
        derive_recipe_order();
        break;
      case table_levels:
        init_player_level_definitions();
        break;
      default:
        break;
    }
  }
}

void free_binary_excel_file() {
  for (int i = num_data_tables - 1; i >= 0; i--) {
    excel_parse_table *table = &data_table_descriptors[i];
    table->all_categories = nullptr;
    table->all_cells = nullptr;
    table->first_category = nullptr;
    void *buffer = table_buffer(table);
    if (!KVT_ASSERT_TEXT(buffer != nullptr, "*table->destination_data")) continue;
    pack_file_close(buffer);
    // The buffer is gone: leave no pointer to it behind.
    set_table_buffer(table, nullptr);
    *table->count = 0;
  }
}

const sound_definition_data *sound_definition_get(int32_t id) {
  return CHECKED_ROW(sound_definitions, num_sound_definitions, id, "id < num_sound_definitions");
}
const block_texture_definition_data *block_texture_definition_get(int32_t id) {
  return CHECKED_ROW(block_texture_definitions, num_block_texture_definitions, id,
                     "id < num_block_texture_definitions");
}
const prop_definition_data *prop_definition_get(int32_t id) {
  return CHECKED_ROW(prop_definitions, num_prop_definitions, id, "id < num_prop_definitions");
}
const tile_definition_data *tile_definition_get(int32_t id) {
  return CHECKED_ROW(tile_definitions, num_tile_definitions, id, "id < num_tile_definitions");
}
const item_definition_data *item_definition_get(int32_t item_class) {
  return CHECKED_ROW(item_definitions, num_item_definitions, item_class, "item_class < num_item_definitions");
}
const monster_definition_data *monster_definition_get(int32_t monster_class) {
  return CHECKED_ROW(monster_definitions, num_monster_definitions, monster_class,
                     "monster_class < num_monster_definitions");
}
const monster_scaling_definition_data *scaling_definition_get(int32_t row) {
  return CHECKED_ROW(scaling_definitions, num_scaling_definitions, row, "row < num_scaling_definitions");
}
const object_definition_data *object_definition_get(int32_t object_class) {
  return CHECKED_ROW(object_definitions, num_object_definitions, object_class, "object_class < num_object_definitions");
}
const missile_definition_data *missile_definition_get(int32_t type) {
  return CHECKED_ROW(missile_definitions, num_missile_definitions, type, "type < num_missile_definitions");
}
const recipe_definition_data *recipe_definition_get(int32_t row) {
  return CHECKED_ROW(recipe_definitions, num_recipe_definitions, row, "row < num_recipe_definitions");
}
const level_definition_data *level_definition_get(int32_t row) {
  return CHECKED_ROW(level_definitions, num_level_definitions, row, "row < num_level_definitions");
}
const ambient_definition_data *ambient_definition_get(int32_t type) {
  return CHECKED_ROW(ambient_definitions, num_ambient_definitions, type, "type < num_ambient_definitions");
}
