// The data tables of the records of world/ (see world_defs.h).
#include "world/world_defs.h"

#include "core/ec_assert.h"
#include "core/ec_tables.h"
#include "core/kvt_image.h"

// Holds the block texture, prop and tile tables and gives checked access to their rows.
// world_defs_image_init gives the loader the address of each pointer and count, plus a derive
// function for props and tiles that packs separate colour channels into single values. The getters
// read the same pointers and counts, so the tables must be loaded before a row is requested.
KVT_STATE block_texture_definition_data *block_texture_definitions;
KVT_STATE int32_t num_block_texture_definitions;
KVT_STATE prop_definition_data *prop_definitions;
KVT_STATE int32_t num_prop_definitions;
KVT_STATE tile_definition_data *tile_definitions;
KVT_STATE int32_t num_tile_definitions;

namespace {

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
    // Each channel is divided before packing, because dividing the packed value would carry bits
    // from one channel into the next. The remainder is dropped: 255 becomes 127 here and 63 for
    // the quarter colour.
    t.map_color_half = ec_tables_pack_color(t.map_red / 2, t.map_green / 2, t.map_blue / 2);
    t.map_color_quarter = ec_tables_pack_color(t.map_red / 4, t.map_green / 4, t.map_blue / 4);
  }
}

}  // namespace

void world_defs_image_init() {
  // Block textures have no fields computed from others at load, so no derive function is passed.
  data_table_describe(table_block_textures, "xls\\block_textures.zdt", &block_texture_definitions,
                      &num_block_texture_definitions);
  data_table_describe(table_props, "xls\\props.zdt", &prop_definitions, &num_prop_definitions, derive_props);
  data_table_describe(table_tiles, "xls\\tiles.zdt", &tile_definitions, &num_tile_definitions, derive_tiles);
}

const block_texture_definition_data *block_texture_definition_get(int32_t id) {
  return DATA_TABLE_ROW(block_texture_definitions, num_block_texture_definitions, id,
                        "id < num_block_texture_definitions");
}

const prop_definition_data *prop_definition_get(int32_t id) {
  return DATA_TABLE_ROW(prop_definitions, num_prop_definitions, id, "id < num_prop_definitions");
}

const tile_definition_data *tile_definition_get(int32_t id) {
  return DATA_TABLE_ROW(tile_definitions, num_tile_definitions, id, "id < num_tile_definitions");
}
