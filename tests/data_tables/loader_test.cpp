// The loader on small packs made here: derived fields, partial records, missing and short
// tables, the count checks and the recipe order. Assertion texts are read from a fresh debug log,
// so the cases pass in one process too.
#include <cstring>
#include <utility>
#include <vector>

#include "core/ec_fileio.h"
#include "core/ec_tables.h"
#include "data_tables_support.h"
#include "environment/environment_defs.h"
#include "game/game_defs.h"
#include "items/item_defs.h"
#include "monsters/g_monsters_gfx.h"
#include "monsters/monster_defs.h"
#include "sound/sound_defs.h"
#include "support/assert_log.h"
#include "units/unit_defs.h"
#include "world/world_defs.h"

namespace {

// Each test opens a small pack, calls init_definitions and reads the global tables. Those globals
// outlive a test, so TearDown has to undo the load.
class loader_test : public ::testing::Test {
 protected:
  void TearDown() override {
    // Must come before the pack is closed, because freeing the tables hands their buffers back to
    // the pack's file entries.
    free_binary_excel_file();
    close_test_pack();
  }
};

// The map and dirt channels get the same values, so one set of expected colours serves both.
// Everything else stays zero, including the packed colours the loader has to fill in.
tile_definition_data tile_row(int r, int g, int b) {
  tile_definition_data t{};
  std::strcpy(t.rlg_tile, "test_tile");
  t.map_red = r;
  t.map_green = g;
  t.map_blue = b;
  t.dirt_red = r;
  t.dirt_green = g;
  t.dirt_blue = b;
  return t;
}

recipe_definition_data recipe_row(int sort_order) {
  recipe_definition_data r{};
  r.sort_order = sort_order;
  return r;
}

// Builds a table the loader accepts, in reverse: row 0 has sort_order 283 and row 283 has 0.
// Reversed rows tell a real mapping from one that merely copies the row number.
std::vector<recipe_definition_data> full_recipes() {
  std::vector<recipe_definition_data> rows;
  for (int i = 0; i < num_recipes; i++) rows.push_back(recipe_row(num_recipes - 1 - i));
  return rows;
}

TEST_F(loader_test, tile_colours_are_packed_at_full_half_and_quarter_intensity) {
  ASSERT_TRUE(open_test_pack(
      {{"xls\\tiles.zdt", rows_bytes<tile_definition_data>({tile_row(0, 0, 0), tile_row(255, 128, 3)})}}));
  init_definitions();
  ASSERT_EQ(num_tile_definitions, 2);
  const tile_definition_data &t = tile_definitions[1];
  EXPECT_EQ(t.map_color, 0xFFFF8003u);
  // Each channel is halved on its own and rounded down: 255 gives 127 (7F), 128 gives 64 (40), 3
  // gives 1. Alpha stays at FF.
  EXPECT_EQ(t.map_color_half, 0xFF7F4001u);
  // A quarter of 255 is 63 (3F) and of 128 is 32 (20), while 3 rounds down to 0.
  EXPECT_EQ(t.map_color_quarter, 0xFF3F2000u);
  EXPECT_EQ(t.dirt_color, 0xFFFF8003u);
  // Black stays opaque, so the alpha byte does not depend on the channels.
  EXPECT_EQ(tile_definitions[0].map_color_quarter, 0xFF000000u);
}

TEST_F(loader_test, sound_type_follows_combat_then_music) {
  // All four flag combinations. The last one settles the precedence: a sound marked as both music
  // and combat gets type 2.
  struct flags_case {
    uint8_t is_music, is_combat;
    int32_t type;
  } cases[] = {{0, 0, 0}, {1, 0, 1}, {0, 1, 2}, {1, 1, 2}};
  std::vector<sound_definition_data> rows;
  for (const flags_case &c : cases) {
    sound_definition_data s{};
    s.sound_type = 7;  // whatever the file holds is replaced
    s.is_music = c.is_music;
    s.is_combat = c.is_combat;
    rows.push_back(s);
  }
  ASSERT_TRUE(open_test_pack({{"xls\\sounds.zdt", rows_bytes(rows)}}));
  init_definitions();
  ASSERT_EQ(num_sound_definitions, 4);
  for (int i = 0; i < 4; i++) EXPECT_EQ(sound_definitions[i].sound_type, cases[i].type) << "row " << i;
}

TEST_F(loader_test, other_derived_fields_are_written_into_the_rows) {
  object_definition_data o{};
  o.pixel_width = 40;
  o.pixel_height = 24;
  o.light_red = 255;
  o.light_green = 180;
  o.light_blue = 80;
  missile_definition_data m{};
  m.red = 1;
  m.green = 2;
  m.blue = 3;
  prop_definition_data p{};
  p.map_red = 16;
  p.map_green = 32;
  p.map_blue = 64;
  // The sheet comes from the file with a loaded flag and a texture id, to show that the loader
  // resets such run-time fields instead of trusting stored values.
  monster_sprite_definition_data sheet{};
  sheet.loaded = 1;
  sheet.texture_id = 5;
  ASSERT_TRUE(open_test_pack({{"xls\\objects.zdt", rows_bytes<object_definition_data>({o})},
                              {"xls\\missiles.zdt", rows_bytes<missile_definition_data>({m})},
                              {"xls\\props.zdt", rows_bytes<prop_definition_data>({p})},
                              {"xls\\monster_sprites.zdt", rows_bytes<monster_sprite_definition_data>({sheet})}}));
  init_definitions();
  // Drawn sizes are the pixel sizes divided by 8: 40 gives 5 and 24 gives 3.
  EXPECT_EQ(object_definitions[0].drawn_width, 5.0f);
  EXPECT_EQ(object_definitions[0].drawn_height, 3.0f);
  // The channels 255, 180 and 80 are FF, B4 and 50 in hex, placed below a full alpha byte.
  EXPECT_EQ(object_definitions[0].light_color, 0xFFFFB450u);
  EXPECT_EQ(missile_definitions[0].color, 0xFF010203u);
  EXPECT_EQ(prop_definitions[0].map_color, 0xFF102040u);
  const monster_sprite_definition_data &s = monster_sprite_sheet_definitions[0];
  EXPECT_EQ(s.loaded, 0);
  EXPECT_EQ(s.texture_id, invalid_id);
  EXPECT_EQ(s.material_id, invalid_id);
  EXPECT_EQ(s.model_id, invalid_id);
  for (const unique_monster_gfx_data &slot : unique_gfx) {
    EXPECT_EQ(slot.texture_data, nullptr);
    EXPECT_EQ(slot.texture_id, invalid_id);
    EXPECT_EQ(slot.material_id, invalid_id);
    EXPECT_EQ(slot.model_id, invalid_id);
    EXPECT_EQ(slot.height, 0);
  }
}

TEST_F(loader_test, an_entry_that_is_not_whole_records_yields_the_whole_records_only) {
  std::vector<uint8_t> bytes = rows_bytes<tile_definition_data>({tile_row(1, 2, 3), tile_row(4, 5, 6)});
  // Two records and a half: the row count has to round down to 2, and the AB filler must not turn
  // up as a third row.
  bytes.resize(bytes.size() + sizeof(tile_definition_data) / 2, 0xAB);
  // One byte less than a record is the largest entry that still holds no row at all.
  std::vector<uint8_t> tiny(sizeof(level_definition_data) - 1, 1);
  ASSERT_TRUE(open_test_pack({{"xls\\tiles.zdt", bytes}, {"xls\\levels.zdt", tiny}}));
  init_definitions();
  EXPECT_EQ(num_tile_definitions, 2);
  // The derived colour shows that the last whole row was processed too, not just counted.
  EXPECT_EQ(tile_definitions[1].map_color, 0xFF040506u);
  EXPECT_EQ(num_level_definitions, 0);
}

TEST_F(loader_test, a_missing_table_is_null_and_loading_goes_on) {
  // The pack holds the story table alone, so the load is expected to report. Collecting the
  // reports lets the test check their texts below.
  std::string err = reports_of([] {
    ASSERT_TRUE(open_test_pack({{"xls\\story.zdt", rows_bytes<story_definition_data>({{}, {}})}}));
    init_definitions();
  });
  EXPECT_EQ(sound_definitions, nullptr);
  EXPECT_EQ(num_sound_definitions, 0);
  EXPECT_EQ(num_item_definitions, 0);
  EXPECT_EQ(num_story_definitions, 2);  // the last table still loads
  // The fixed-count walks report their short tables instead of reading them.
  EXPECT_NE(err.find("num_recipe_definitions == num_recipes"), std::string::npos) << err;
  EXPECT_NE(err.find("num_scaling_definitions == max_monster_level"), std::string::npos) << err;
  EXPECT_NE(err.find("num_level_definitions_61148C == max_player_level"), std::string::npos) << err;
  // The order list is a global with a fixed length, so without a recipe table each position must
  // read as invalid rather than keep a row from an earlier load.
  for (int32_t i = 0; i < num_recipes; i++) EXPECT_EQ(recipe_order[i], invalid_index);
}

TEST_F(loader_test, recipe_order_maps_each_position_to_its_row) {
  ASSERT_TRUE(open_test_pack({{"xls\\recipes.zdt", rows_bytes(full_recipes())}}));
  init_definitions();
  ASSERT_EQ(num_recipe_definitions, num_recipes);
  // Position p holds the row whose sort_order is p. In the reversed table position 0 gives row 283
  // and position 283 gives row 0.
  for (int32_t p = 0; p < num_recipes; p++) EXPECT_EQ(recipe_order[p], num_recipes - 1 - p);
}

// A recipe table is taken whole or not at all: 284 rows whose sort_order is a permutation of
// 0..283. Anything else is one report, no rows and no list position filled.
TEST_F(loader_test, a_recipe_table_that_is_not_a_permutation_of_284_rows_is_refused_with_one_report) {
  struct refusal_case {
    const char *what;
    std::vector<recipe_definition_data> rows;
  };
  std::vector<refusal_case> cases;
  // Starts each case from a fresh valid table and applies one change, so a refusal can only be due
  // to that change.
  auto with = [](auto change) {
    std::vector<recipe_definition_data> rows = full_recipes();
    change(rows);
    return rows;
  };
  cases.push_back({"a position one past the list", with([](auto &r) { r[0].sort_order = num_recipes; })});
  cases.push_back({"a negative position", with([](auto &r) { r[1].sort_order = -1; })});
  cases.push_back({"a huge position", with([](auto &r) { r[2].sort_order = 1000000; })});
  // Row 3 holds position 280 and row 4 held 279. After the copy 280 is taken twice and 279 by no
  // row, though the count is right and each value is in range.
  cases.push_back({"a position taken twice", with([](auto &r) { r[4].sort_order = r[3].sort_order; })});
  cases.push_back({"a row too many", with([](auto &r) { r.push_back(recipe_row(-5)); })});
  cases.push_back({"a row too few", with([](auto &r) { r.pop_back(); })});
  cases.push_back({"two rows", {recipe_row(5), recipe_row(0)}});
  for (const refusal_case &c : cases) {
    ASSERT_TRUE(open_test_pack({{"xls\\recipes.zdt", rows_bytes(c.rows)}})) << c.what;
    testing::internal::CaptureStderr();
    std::string err = logged_asserts([] { init_definitions(); });
    testing::internal::GetCapturedStderr();
    const std::string text = "num_recipe_definitions == num_recipes && sort_order is a permutation";
    const size_t at = err.find(text);
    EXPECT_NE(at, std::string::npos) << c.what << err;
    // Searches on from just past the first match, so a second report of the same text fails the
    // case.
    EXPECT_EQ(err.find(text, at + 1), std::string::npos) << c.what << ": reported once";
    EXPECT_EQ(num_recipe_definitions, 0) << c.what;
    // The whole list is checked because most of the bad tables also hold good rows, and none of
    // those may leave its position filled.
    for (int32_t p = 0; p < num_recipes; p++) EXPECT_EQ(recipe_order[p], invalid_index) << c.what << " " << p;
  }
  EXPECT_EQ(recipe_sort_index, recipe_order);  // one table under both names
}

// The altar names runeword rows up to 88 by number: a shorter table is one report and no rows.
TEST_F(loader_test, a_runeword_table_shorter_than_the_altars_rows_is_refused_with_one_report) {
  // Pairs of rows in the pack and rows kept. With 88 rows the last index is 87, so row 88 is
  // absent and the table is refused; 89 is the smallest size accepted.
  for (const auto &[rows, kept] : std::vector<std::pair<int32_t, int32_t>>{{88, 0}, {1, 0}, {89, 89}, {120, 120}}) {
    ASSERT_TRUE(
        open_test_pack({{"xls\\runewords.zdt", rows_bytes(std::vector<runeword_definition_data>((size_t)rows))}}));
    testing::internal::CaptureStderr();
    std::string err = logged_asserts([] { init_definitions(); });
    testing::internal::GetCapturedStderr();
    const std::string text = "num_runeword_definitions > 88";
    const size_t at = err.find(text);
    EXPECT_EQ(at != std::string::npos, kept == 0) << rows << err;
    // The guard is needed because npos + 1 wraps to 0, which would search the log from its start.
    if (at != std::string::npos) {
      EXPECT_EQ(err.find(text, at + 1), std::string::npos) << rows << ": reported once";
    }
    EXPECT_EQ(num_runeword_definitions, kept) << rows;
  }
}

TEST_F(loader_test, count_checks_report_and_only_a_too_long_item_table_is_cut) {
  // One level too few, one scaling row too many, and items exactly at the limit. The item check is
  // a strict less-than, so max_item_defs rows is already one too many.
  std::vector<level_definition_data> levels(max_player_level - 1);
  std::vector<monster_scaling_definition_data> scaling(max_monster_level + 1);
  std::vector<item_definition_data> items(max_item_defs);
  ASSERT_TRUE(open_test_pack({{"xls\\levels.zdt", rows_bytes(levels)},
                              {"xls\\monster_scaling.zdt", rows_bytes(scaling)},
                              {"xls\\items.zdt", rows_bytes(items)}}));
  std::string err = reports_of([] { init_definitions(); });
  EXPECT_NE(err.find("num_level_definitions_61148C == max_player_level"), std::string::npos) << err;
  EXPECT_NE(err.find("num_scaling_definitions == max_monster_level"), std::string::npos) << err;
  EXPECT_NE(err.find("num_item_definitions < max_item_defs"), std::string::npos) << err;
  // A wrong count is reported but the rows stay, so code that walks these two tables cannot take
  // the fixed size for granted after a report.
  EXPECT_EQ(num_level_definitions, max_player_level - 1);
  EXPECT_EQ(num_scaling_definitions, max_monster_level + 1);
  // Item classes index tables of max_item_defs entries: the classes past them are dropped.
  EXPECT_EQ(num_item_definitions, max_item_defs - 1);
}

TEST_F(loader_test, checked_accessors_refuse_rows_past_a_short_table) {
  ASSERT_TRUE(open_test_pack({{"xls\\tiles.zdt", rows_bytes<tile_definition_data>({tile_row(1, 1, 1)})}}));
  init_definitions();
  EXPECT_EQ(tile_definition_get(0), &tile_definitions[0]);
  // A refused row is both reported and answered with null, so callers have to handle null. Id 1 is
  // the first one past the single tile loaded here.
  std::string err = reports_of([] {
    EXPECT_EQ(tile_definition_get(1), nullptr);
    EXPECT_EQ(tile_definition_get(-1), nullptr);
    EXPECT_EQ(block_texture_definition_get(165), nullptr);  // table missing
    EXPECT_EQ(ambient_definition_get(0), nullptr);
    EXPECT_EQ(recipe_definition_get(283), nullptr);
  });
  EXPECT_NE(err.find("id < num_tile_definitions"), std::string::npos) << err;
  EXPECT_NE(err.find("id < num_block_texture_definitions"), std::string::npos) << err;
  EXPECT_NE(err.find("type < num_ambient_definitions"), std::string::npos) << err;
}

TEST_F(loader_test, free_hands_buffers_back_and_leaves_no_pointer_behind) {
  ASSERT_TRUE(open_test_pack({{"xls\\tiles.zdt", rows_bytes<tile_definition_data>({tile_row(1, 1, 1)})}}));
  init_definitions();
  int32_t index = pack_file_get_index("xls\\tiles.zdt");
  // Guards the indexing below, since a name the pack does not hold would give no usable index.
  ASSERT_GE(index, 0);
  EXPECT_NE(file_hash_list[index].cached, nullptr);
  // TearDown frees once more after this test, so freeing has to cope with tables whose pointers
  // are already null.
  std::string err = reports_of([] { free_binary_excel_file(); });
  EXPECT_EQ(file_hash_list[index].cached, nullptr);
  EXPECT_EQ(tile_definitions, nullptr);
  EXPECT_EQ(num_tile_definitions, 0);
  EXPECT_NE(err.find("*table->destination_data"), std::string::npos) << err;  // the missing ones
}

// The channels are neither masked nor clamped, so a caller that wants clean colours has to pass 0
// to 255. For example 0x100 in green shifts to 0x10000 and shows up as a red of 1.
TEST(data_tables_pack_color, is_the_plain_or_of_the_shifted_channels) {
  struct colour_case {
    int32_t red, green, blue;
    uint32_t packed;
  } cases[] = {
      {255, 128, 3, 0xFFFF8003u},    {0, 0, 0, 0xFF000000u},
      {0x1FF, 0, 0, 0xFFFF0000u},     // bit 8 of red lands on the alpha byte, which is set anyway
      {0, 0x100, 0x7F, 0xFF01007Fu},  // green's bit 8 reaches red's lowest bit
      {0, 0, -1, 0xFFFFFFFFu},        // a negative channel sets every bit above it
  };
  for (const colour_case &c : cases)
    EXPECT_EQ(ec_tables_pack_color(c.red, c.green, c.blue), c.packed) << c.red << " " << c.green << " " << c.blue;
}

}  // namespace
