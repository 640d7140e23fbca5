// The built test pack (build/KVT.zdp): every entry is there, all 22 tables load without an
// assertion, every row and string the game code names by number is present, and the rows hold
// playable values (rising curves, references that land inside their tables).
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/ec_fileio.h"
#include "core/ec_strings.h"
#include "core/ec_tables.h"
#include "data_tables_support.h"
#include "environment/environment_defs.h"
#include "game/game_defs.h"
#include "items/item_defs.h"
#include "kvt_pack_writer.h"
#include "monsters/monster_defs.h"
#include "sound/sound_defs.h"
#include "ui/g_ui_font.h"
#include "ui/ui_defs.h"
#include "units/unit_defs.h"
#include "vfx/vfx_defs.h"
#include "world/world_defs.h"

namespace {

const char *const table_names[num_data_tables] = {"sounds",
                                                  "damage_types",
                                                  "block_textures",
                                                  "props",
                                                  "tiles",
                                                  "equipment_slots",
                                                  "items",
                                                  "treasure",
                                                  "monster_sprites",
                                                  "monsters",
                                                  "monster_scaling",
                                                  "objects",
                                                  "emitters",
                                                  "missiles",
                                                  "recipes",
                                                  "runewords",
                                                  "quests",
                                                  "levels",
                                                  "character_classes",
                                                  "ambient",
                                                  "achievement",
                                                  "story"};

class pack_content_test : public built_pack_test {
 protected:
  // Rows of a table by its pack name.
  static int32_t count_of(const std::string &table) {
    if (table == "strings") return num_string_definitions;
    for (int i = 0; i < num_data_tables; i++)
      if (table == table_names[i]) return *data_table_descriptors[i].count;
    return -1;
  }
};

TEST_F(pack_content_test, the_pack_lists_every_table_and_the_string_table) {
  std::ifstream in(KVT_BINARY_DIR "/KVT.zdp", std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  std::vector<kvt_pack_listing> entries;
  std::string error;
  ASSERT_TRUE(kvt_pack_list(bytes, &entries, &error)) << error;
  std::set<std::string> names;
  for (const kvt_pack_listing &e : entries) names.insert(e.name);
  EXPECT_TRUE(names.count("xls\\strings.txt"));
  for (const char *t : table_names) EXPECT_TRUE(names.count(std::string("xls\\") + t + ".zdt")) << t;
}

TEST_F(pack_content_test, all_tables_load_whole_and_without_an_assertion) {
  EXPECT_EQ(load_errors, "");
  for (int i = 0; i < num_data_tables; i++) {
    uint32_t size = 0;
    const excel_parse_table &t = data_table_descriptors[i];
    EXPECT_NE(pack_file_load(t.binary_file_name, &size), nullptr) << t.binary_file_name;
    EXPECT_GT(*t.count, 0) << t.binary_file_name;
    EXPECT_EQ(size % (uint32_t)t.record_size, 0u) << t.binary_file_name << " is not whole records";
  }
}

TEST_F(pack_content_test, fixed_table_sizes) {
  struct size_case {
    const char *table;
    int32_t at_least, at_most;
  } cases[] = {
      {"sounds", 138, 138},
      {"damage_types", 6, 6},
      {"block_textures", 166, 166},
      {"props", 100, 1 << 20},
      {"tiles", 150, 1 << 20},
      {"equipment_slots", 12, 12},
      {"items", 1023, max_item_defs - 1},
      {"treasure", 99, 1 << 20},
      {"monster_sprites", 81, 1 << 20},
      {"monsters", 81, 1 << 20},
      {"monster_scaling", 110, 110},
      {"objects", 183, 1 << 20},
      {"emitters", 54, 54},
      {"missiles", 63, 63},
      {"recipes", 284, 284},
      {"runewords", 89, 1 << 20},
      {"quests", 56, 56},
      {"levels", 100, 100},
      {"character_classes", 8, 8},
      {"ambient", 26, 26},
      {"achievement", 20, 20},
      {"story", 14, 14},
      {"strings", 4316, 1 << 20},
  };
  for (const size_case &c : cases) {
    EXPECT_GE(count_of(c.table), c.at_least) << c.table;
    EXPECT_LE(count_of(c.table), c.at_most) << c.table;
  }
}

TEST_F(pack_content_test, every_named_row_and_string_is_in_the_pack) {
  std::ifstream in(KVT_SOURCE_DIR "/data/required_ids.txt");
  ASSERT_TRUE(in) << "data/required_ids.txt";
  std::string line;
  int checked = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream cells(line);
    std::string table, why;
    int32_t id = -1;
    cells >> table >> id;
    std::getline(cells, why);
    int32_t count = count_of(table);
    ASSERT_GE(count, 0) << "unknown table in: " << line;
    EXPECT_LT(id, count) << table << " " << id << ":" << why;
    if (table == "strings" && id < count) {
      EXPECT_GT(string_definitions[id].string.length, 0) << "string " << id << ":" << why;
    }
    checked++;
  }
  EXPECT_GT(checked, 2000);
}

// The texts a player meets from the main menu into the game are worded, and the ones the code
// builds on keep the end it builds on: a blank before an appended number or name, an opening
// apostrophe before an appended key name (closed by the key writer).
TEST_F(pack_content_test, main_road_texts_are_worded_and_keep_their_joins) {
  auto text = [](int32_t id) {
    const safestring &s = string_definitions[id].string;
    return std::u16string(reinterpret_cast<const char16_t *>(s.text), (size_t)s.length);
  };
  auto placeholder = [](int32_t id) {
    const std::string p = "Text " + std::to_string(id);
    return std::u16string(p.begin(), p.end());
  };
  // clang-format off
  const int32_t worded[] = {
      10, 11, 13, 14, 3235, 15, 16, 17, 18, 19, 23, 24, 1860, 3309, 32, 3316, 33, 3317, 34, 35, 38, 39, 40,
      62, 63, 64, 60, 61, 1762, 1763, 1764, 1765, 3828, 1767, 46, 47, 48, 49, 1956, 52, 56, 53, 54, 55, 1785,
      1817, 1819, 1820, 65, 66, 67, 68, 69, 70, 72, 74, 75, 1296, 3722, 3731, 3852, 4037, 4038, 4078,
      138, 272, 1702, 1958, 4186, 330, 331, 335, 1094, 1112, 113};
  // clang-format on
  for (int32_t id : worded) {
    ASSERT_LT(id, num_string_definitions);
    EXPECT_GT(text(id).size(), 0u) << "string " << id;
    EXPECT_NE(text(id), placeholder(id)) << "string " << id << " is still a placeholder";
  }
  // Followed by a number, a name or another text.
  const int32_t ends_with_blank[] = {1,    20,   22,   104,  274,  280,  1176, 1590, 1706, 1707, 1708,
                                     1710, 1843, 3748, 4187, 645,  2345, 2347, 3232, 4316, 4319, 1109,
                                     3775, 3736, 641,  1971, 1972, 1973, 1974, 2117, 3755};
  for (int32_t id : ends_with_blank) {
    const std::u16string t = text(id);
    EXPECT_TRUE(!t.empty() && t.back() == u' ') << "string " << id << " must end with a blank";
  }
  // Followed by a key name and a closing apostrophe.
  const int32_t ends_with_apostrophe[] = {118,  121,  123,  124,  143,  144,  573, 651,
                                          1177, 1178, 1535, 1640, 1951, 3229, 3749};
  for (int32_t id : ends_with_apostrophe) {
    const std::u16string t = text(id);
    EXPECT_TRUE(!t.empty() && t.back() == u'\'') << "string " << id << " must end with an apostrophe";
  }
}

// Every text a player can meet is worded: the strings the game code names by number (the
// strings rows of data/required_ids.txt, which data/gen/scan_string_ids.py keeps whole), the
// ones the tables name, the ones reached from a named row by an offset (tips, quest objectives,
// the name-and-description pairs), and the story texts. A row that still reads "Text <id>", or
// is empty, is a text the player would meet unworded.
TEST_F(pack_content_test, every_text_a_player_can_meet_is_worded) {
  std::map<int32_t, std::string> named;  // id -> who names it
  std::ifstream in(KVT_SOURCE_DIR "/data/required_ids.txt");
  ASSERT_TRUE(in) << "data/required_ids.txt";
  for (std::string line; std::getline(in, line);) {
    std::istringstream cells(line);
    std::string table, why;
    int32_t id = -1;
    if (line.empty() || line[0] == '#' || !(cells >> table >> id) || table != "strings") continue;
    std::getline(cells, why);
    named.emplace(id, "the game code:" + why);
  }
  auto table_names = [&](const char *table, int32_t row, const char *column, int32_t id) {
    if (id != -1) named.emplace(id, std::string(table) + " row " + std::to_string(row) + " " + column);
  };
  for (int32_t i = 0; i < num_item_definitions; i++) {
    table_names("items", i, "display_string", item_definitions[i].display_string);
    table_names("items", i, "desc_string", item_definitions[i].desc_string);
  }
  for (int32_t i = 0; i < num_equipment_slot_definitions; i++)
    table_names("equipment_slots", i, "display_string", equipment_slot_definitions[i].display_string);
  for (int32_t i = 0; i < num_object_definitions; i++)
    table_names("objects", i, "display_string", object_definitions[i].display_string);
  for (int32_t i = 0; i < num_monster_definitions; i++) {
    table_names("monsters", i, "display_string", monster_definitions[i].display_string);
    table_names("monsters", i, "ultra_string", monster_definitions[i].ultra_string);
  }
  for (int32_t i = 0; i < num_recipe_definitions; i++)
    table_names("recipes", i, "desc_string", recipe_definitions[i].desc_string);
  for (int32_t i = 0; i < num_character_class_definitions; i++) {
    table_names("character_classes", i, "char_class_string", character_class_definitions[i].char_class_string);
    table_names("character_classes", i, "char_class_desc", character_class_definitions[i].char_class_desc);
  }
  for (int32_t i = 0; i < num_achievement_definitions; i++) {
    table_names("achievement", i, "name_string", achievement_definitions[i].name_string);
    table_names("achievement", i, "desc_string", achievement_definitions[i].desc_string);
  }
  for (int32_t i = 0; i < num_quest_definitions; i++) {
    const quest_definition_data &q = quest_definitions[i];
    table_names("quests", i, "title", q.title);
    table_names("quests", i, "text", q.text);
    table_names("quests", i, "complete_text", q.complete_text);
    const int32_t plain[3] = {q.obj_text_1, q.obj_text_2, q.obj_text_3};
    const int32_t pad[3] = {q.obj_text_1c, q.obj_text_2c, q.obj_text_3c};
    for (int32_t k = 0; k < q.num_objectives && k < 3; k++) {
      EXPECT_NE(plain[k], -1) << "quest " << i << " objective " << k + 1 << " has no text";
      table_names("quests", i, "obj_text", plain[k]);
      table_names("quests", i, "obj_text_c", pad[k]);
    }
  }
  // An ancient item's tooltip shows rank k's text at desc_string + k: those rows are its own,
  // not the next row's name.
  std::set<int32_t> table_rows;
  for (const auto &[id, who] : named)
    if (who.rfind("the game code", 0) != 0) table_rows.insert(id);
  int32_t ancient_rows = 0;
  for (int32_t i = 0; i < num_item_definitions; i++) {
    const item_definition_data &row = item_definitions[i];
    if (!row.is_ancient || row.desc_string == -1) continue;
    ancient_rows++;
    for (int32_t k = 1; k <= row.ancient_ranks; k++) {
      const int32_t id = row.desc_string + k;
      EXPECT_EQ(table_rows.count(id), 0u)
          << "item " << i << " rank " << k << ": string " << id << " belongs to another row";
      named.emplace(id, "items row " + std::to_string(i) + " rank " + std::to_string(k));
    }
  }
  EXPECT_GT(ancient_rows, 0);
  // Offsets from a named row: the menu's tip line, and the description after a race's or a
  // game style's name.
  for (int32_t tip = 0; tip < 9; tip++) named.emplace(1177 + tip, "menu tip " + std::to_string(tip));
  for (int32_t name : {3310, 3312, 39, 41, 43, 1753, 1759}) named.emplace(name + 1, "description after a name");

  const std::string placeholder = "Text ";
  int32_t unworded = 0;
  for (const auto &[id, who] : named) {
    ASSERT_GE(id, 0) << who;
    ASSERT_LT(id, num_string_definitions) << "string " << id << " (" << who << ") is past the table";
    const safestring &s = string_definitions[id].string;
    std::string text;
    for (int32_t k = 0; k < s.length; k++) text += (char)s.text[k];
    const bool is_placeholder = text == placeholder + std::to_string(id);
    if (text.empty() || is_placeholder) {
      ADD_FAILURE() << "string " << id << " (" << who << ") reads \"" << text << "\"";
      unworded++;
    }
  }
  EXPECT_EQ(unworded, 0);
  EXPECT_GT(named.size(), 2000u);

  // The story texts: the intro opens the game as its first words, and no page is empty or the
  // same as another.
  std::set<std::string> story_texts;
  for (int32_t i = 0; i < num_story_definitions; i++) {
    const std::string entry = std::string("story\\") + story_definitions[i].text_filename + ".txt";
    uint32_t size = 0;
    void *data = pack_file_load(entry.c_str(), &size);
    ASSERT_NE(data, nullptr) << entry;
    const std::string text(static_cast<const char *>(data), size);
    pack_file_close(data);
    EXPECT_GT(text.size(), 40u) << entry;
    EXPECT_TRUE(story_texts.insert(text).second) << entry << " repeats another story text";
    if (i == 0) {
      EXPECT_EQ(text.rfind("Deep below the town ", 0), 0u) << entry << ": " << text;
    }
  }
}

// A message line is one centred line at scale 2 x the interface scale, which is 1 for a
// 1920-pixel view (and shrinks with the view): every text the code hands to a message adder or a
// refusal stays within 1280 - 32 pixels at scale 2, two thirds of that view, with room to spare.
TEST_F(pack_content_test, message_texts_fit_one_line_of_the_view) {
  ui_font_build_glyph_uvs();
  const char *const adders[] = {
      "ui_message_add_id", "ui_message_add_timed_id",      "inventory_refuse", "objects_error", " refuse",
      " refused",          "ui_message_add_id_at_location"};
  std::ifstream in(KVT_SOURCE_DIR "/data/required_ids.txt");
  ASSERT_TRUE(in) << "data/required_ids.txt";
  int32_t checked = 0;
  for (std::string line; std::getline(in, line);) {
    std::istringstream cells(line);
    std::string table, why;
    int32_t id = -1;
    if (line.empty() || line[0] == '#' || !(cells >> table >> id) || table != "strings") continue;
    std::getline(cells, why);
    bool message = false;
    for (const char *a : adders) {
      const size_t n = strlen(a);
      if (why.size() >= n && why.compare(why.size() - n, n, a) == 0) message = true;
    }
    if (!message || id >= num_string_definitions) continue;
    const float width = ui_font_pixel_strlen(&string_definitions[id].string, 2.0f);
    EXPECT_LE(width, 1280.0f - 2 * 16.0f) << "string " << id << " (" << why << ") is " << width << " pixels wide";
    checked++;
  }
  EXPECT_GT(checked, 30);
}

// The texts the front end shows by fixed wording, letter for letter.
TEST_F(pack_content_test, front_end_texts_read_as_the_game_words_them) {
  auto text = [](int32_t id) {
    const safestring &s = string_definitions[id].string;
    std::string t;
    for (int32_t k = 0; k < s.length; k++) t += (char)s.text[k];
    return t;
  };
  EXPECT_EQ(text(17), "Empty Slot");
  EXPECT_EQ(text(0), "Cinderdeep");
  // The main menu's notices around a slot number.
  EXPECT_EQ(text(4316) + "2" + text(4317), "The saves of character slot 2 could not be loaded.");
  EXPECT_EQ(text(4319) + "3" + text(4320), "The game could not be saved: character slot 3 keeps its last save.");
  EXPECT_EQ(text(4318).rfind("The account file was damaged", 0), 0u);
}

// Every object class the objects' operate step acts on can be operated: the interaction hands
// only such a row to it, so a station, the altar or the refrigerator whose row said otherwise could
// never be used (its panel never opened).
TEST_F(pack_content_test, every_object_the_game_operates_can_be_operated) {
  std::vector<int32_t> operated = {5,  6,  7,  8,  33,  34,  36,  74,  76,  78,  79,  80,  81,  82,
                                   83, 84, 86, 88, 109, 127, 128, 129, 130, 136, 140, 144, 154, 161};
  for (int32_t c = 97; c <= 106; c++) operated.push_back(c);
  for (int32_t c = 113; c <= 115; c++) operated.push_back(c);
  for (int32_t c : operated) {
    ASSERT_LT(c, num_object_definitions);
    EXPECT_TRUE(object_definitions[c].can_operate || object_definitions[c].open_crafting) << "object " << c;
  }
}

TEST_F(pack_content_test, recipe_order_is_a_permutation) {
  std::set<int32_t> rows(recipe_order, recipe_order + num_recipes);
  EXPECT_EQ(rows.size(), (size_t)num_recipes);
  EXPECT_EQ(*rows.begin(), 0);
  EXPECT_EQ(*rows.rbegin(), num_recipes - 1);
}

TEST_F(pack_content_test, growth_curves_rise) {
  for (int32_t i = 0; i < num_level_definitions; i++) {
    const level_definition_data &l = level_definitions[i];
    EXPECT_EQ(l.level, i + 1);
    EXPECT_GT(l.stomach, 0) << "stomach divides";
    EXPECT_GT(l.exp_needed, 0u);
    if (i > 0) {
      EXPECT_GT(l.exp_needed, level_definitions[i - 1].exp_needed) << "level " << i + 1;
      EXPECT_GT(l.hit_points, level_definitions[i - 1].hit_points);
    }
  }
  for (int32_t i = 0; i < num_scaling_definitions; i++) {
    const monster_scaling_definition_data &s = scaling_definitions[i];
    EXPECT_EQ(s.level, i + 1);
    if (i > 0) {
      EXPECT_GT(s.monster_hp_scale, scaling_definitions[i - 1].monster_hp_scale);
      EXPECT_GT(s.xp_per_mob, scaling_definitions[i - 1].xp_per_mob);
      EXPECT_GT(s.armor, scaling_definitions[i - 1].armor);
    }
  }
}

// A row number of another table: -1 or inside that table.
#define EXPECT_REF(value, count, what) \
  EXPECT_TRUE((value) == -1 || ((value) >= 0 && (value) < (count))) << what << " = " << (value)
#define EXPECT_ROW(value, count, what) EXPECT_TRUE((value) >= 0 && (value) < (count)) << what << " = " << (value)

TEST_F(pack_content_test, references_land_inside_their_tables) {
  const int32_t strings = num_string_definitions;
  for (int32_t c = 0; c < num_item_definitions; c++) {
    const item_definition_data &it = item_definitions[c];
    EXPECT_ROW(it.display_string, strings, "item " << c << " name");
    EXPECT_REF(it.desc_string, strings, "item " << c << " description");
    EXPECT_REF(it.use_sound, num_sound_definitions, "item " << c << " use sound");
    EXPECT_REF(it.inv_sound, num_sound_definitions, "item " << c << " inventory sound");
    EXPECT_REF(it.slot, num_equipment_slot_definitions, "item " << c << " slot");
    EXPECT_REF(it.block_class, num_tile_definitions, "item " << c << " block");
    EXPECT_REF(it.object_class, num_object_definitions, "item " << c << " object");
    EXPECT_ROW(it.damage_type, num_damage_type_definitions, "item " << c << " damage type");
    EXPECT_LE(it.min_damage, it.max_damage) << "item " << c;
  }
  for (int32_t m = 0; m < num_monster_definitions; m++) {
    const monster_definition_data &d = monster_definitions[m];
    EXPECT_ROW(d.display_string, strings, "monster " << m);
    EXPECT_ROW(d.sprite_sheet, num_monster_sprite_sheet_definitions, "monster " << m << " sheet");
    EXPECT_ROW(d.idle_sound, num_sound_definitions, "monster " << m << " idle sound");
    EXPECT_ROW(d.attack_sound, num_sound_definitions, "monster " << m << " attack sound");
    EXPECT_ROW(d.treasure, num_treasure_definitions, "monster " << m << " treasure");
    EXPECT_ROW(d.damage_type, num_damage_type_definitions, "monster " << m << " damage type");
    EXPECT_GT(d.hp, 0) << "monster " << m;
    EXPECT_LE(d.min_damage, d.max_damage) << "monster " << m;
  }
  for (int32_t t = 0; t < num_treasure_definitions; t++) {
    const treasure_definition_data &tr = treasure_definitions[t];
    const int32_t outcome[5][3] = {{tr.weight_0, tr.item_0, tr.table_0},
                                   {tr.weight_1, tr.item_1, tr.table_1},
                                   {tr.weight_2, tr.item_2, tr.table_2},
                                   {tr.weight_3, tr.item_3, tr.table_3},
                                   {tr.weight_4, tr.item_4, tr.table_4}};
    int32_t sum = 0;
    for (const auto &o : outcome) {
      sum += o[0] > 0 ? o[0] : 0;
      if (o[0] <= 0) continue;
      EXPECT_REF(o[1], num_item_definitions, "treasure " << t << " item");
      // An outcome without an item consults a table that ends in items (no loops).
      if (o[1] == -1) {
        EXPECT_ROW(o[2], num_treasure_definitions, "treasure " << t << " table");
        if (o[2] >= 0 && o[2] < num_treasure_definitions) {
          EXPECT_NE(treasure_definitions[o[2]].item_0, -1);
        }
      }
    }
    EXPECT_GT(sum, 0) << "treasure " << t;
    EXPECT_LE(sum, 1024) << "treasure " << t << ": the picker holds 1024 entries";
  }
  for (int32_t r = 0; r < num_recipe_definitions; r++) {
    const recipe_definition_data &rc = recipe_definitions[r];
    EXPECT_ROW(rc.final_item, num_item_definitions, "recipe " << r);
    EXPECT_REF(rc.item_1, num_item_definitions, "recipe " << r);
    EXPECT_REF(rc.nearby_object, num_object_definitions, "recipe " << r);
    EXPECT_REF(rc.desc_string, strings, "recipe " << r);
    EXPECT_TRUE(rc.category >= 0 && rc.category <= 10) << "recipe " << r;
  }
  for (int32_t t = 0; t < num_tile_definitions; t++) {
    const tile_definition_data &ti = tile_definitions[t];
    EXPECT_REF(ti.dig_sound, num_sound_definitions, "tile " << t);
    EXPECT_REF(ti.item, num_item_definitions, "tile " << t);
    EXPECT_REF(ti.dig_prop, num_prop_definitions, "tile " << t);
    EXPECT_ROW(ti.texture_top, num_block_texture_definitions, "tile " << t);
    EXPECT_ROW(ti.texture_bottom, num_block_texture_definitions, "tile " << t);
    if (t > 0) {
      EXPECT_GT(ti.hp, 0) << "tile " << t;
    }
  }
  for (int32_t b = 0; b < num_block_texture_definitions; b++)
    EXPECT_TRUE(block_texture_definitions[b].alternates >= 0 && block_texture_definitions[b].alternates <= 16);
  for (int32_t o = 0; o < num_object_definitions; o++) {
    const object_definition_data &ob = object_definitions[o];
    EXPECT_ROW(ob.display_string, strings, "object " << o);
    EXPECT_REF(ob.replace, num_object_definitions, "object " << o);
    EXPECT_REF(ob.use_sound, num_sound_definitions, "object " << o);
    EXPECT_REF(ob.pickup_item, num_item_definitions, "object " << o);
    EXPECT_EQ(ob.pixel_height % 8, 0) << "object " << o;
  }
  for (int32_t m = 0; m < num_missile_definitions; m++) {
    EXPECT_REF(missile_definitions[m].emitter, num_emitter_definitions, "missile " << m);
    EXPECT_ROW(missile_definitions[m].damage_type, num_damage_type_definitions, "missile " << m);
  }
  for (int32_t q = 0; q < num_quest_definitions; q++) {
    const quest_definition_data &qd = quest_definitions[q];
    EXPECT_REF(qd.next_quest, num_quest_definitions, "quest " << q);
    EXPECT_REF(qd.reward, num_item_definitions, "quest " << q);
    EXPECT_ROW(qd.title, strings, "quest " << q);
    EXPECT_TRUE(qd.num_objectives >= 1 && qd.num_objectives <= 3) << "quest " << q;
  }
  for (int32_t c = 0; c < num_character_class_definitions; c++) {
    const character_class_definition_data &cl = character_class_definitions[c];
    for (int32_t a : {cl.ancient_1, cl.ancient_5, cl.ancient_10, cl.ancient_15, cl.ancient_20}) {
      EXPECT_ROW(a, num_item_definitions, "class " << c);
      if (a >= 0 && a < num_item_definitions) {
        EXPECT_TRUE(item_definitions[a].is_ancient) << "class " << c;
        EXPECT_EQ(item_definitions[a].ancient_rarity & 3, 0) << "class " << c << ": a levelling ancient";
      }
    }
  }
  for (int32_t a = 0; a < num_achievement_definitions; a++) {
    EXPECT_ROW(achievement_definitions[a].name_string, strings, "achievement " << a);
    EXPECT_ROW(achievement_definitions[a].desc_string, strings, "achievement " << a);
  }
  for (int32_t s = 0; s < num_sound_definitions; s++) {
    EXPECT_TRUE(sound_definitions[s].num_alts >= 1 && sound_definitions[s].num_alts <= max_sound_alts);
    EXPECT_NE(sound_definitions[s].filename1[0], 0) << "sound " << s;
  }
}

TEST_F(pack_content_test, the_delivery_missile_rows_follow_the_damage_type) {
  // A wand or staff fires row base + its damage type (0..5): bolts from 2, beams from 8 and the
  // delivery-4 missiles from 14; the variants of a row are told apart by that damage type.
  struct family_case {
    int32_t first;
    bool beam;
  } families[] = {{2, false}, {8, true}, {14, false}};
  ASSERT_GE(num_missile_definitions, 20);
  for (const family_case &f : families)
    for (int32_t damage = 0; damage < num_damage_types; damage++) {
      const missile_definition_data &m = missile_definitions[f.first + damage];
      EXPECT_EQ(m.damage_type, damage) << "missile " << f.first + damage;
      EXPECT_EQ(m.is_beam != 0, f.beam) << "missile " << f.first + damage;
      EXPECT_EQ(m.gravity, 0) << "missile " << f.first + damage;
    }
  for (int32_t wand_bolt : {0, 1}) {
    EXPECT_EQ(missile_definitions[wand_bolt].is_beam, 0) << "missile " << wand_bolt;
    EXPECT_EQ(missile_definitions[wand_bolt].gravity, 0) << "missile " << wand_bolt;
  }
}

// The quest dialog lists num_objectives objectives and ticks them by the bits the game code marks;
// a quest completes when its bits make the mask the code passes (1, 3 or 7). Each row lists as
// many objectives as that mask has bits.
TEST_F(pack_content_test, each_quest_lists_the_objectives_the_game_code_marks) {
  struct marked {
    int32_t quest, mask;
  } cases[] = {{0, 3},  {25, 3}, {21, 3}, {31, 3}, {22, 3}, {32, 3}, {24, 3}, {33, 3}, {1, 3},  {2, 3},
               {26, 3}, {3, 1},  {27, 1}, {4, 3},  {28, 3}, {5, 7},  {30, 7}, {6, 7},  {7, 1},  {8, 7},
               {9, 7},  {10, 1}, {11, 3}, {12, 3}, {13, 1}, {14, 3}, {15, 3}, {16, 1}, {17, 1}, {29, 1},
               {18, 1}, {19, 1}, {20, 1}, {23, 3}, {34, 3}, {35, 3}, {36, 1}, {38, 3}, {39, 1}, {40, 3},
               {41, 3}, {42, 3}, {43, 3}, {44, 3}, {45, 3}, {46, 7}, {47, 1}, {52, 1}, {54, 3}, {55, 3}};
  for (const marked &c : cases) {
    ASSERT_LT(c.quest, num_quest_definitions);
    const int32_t n = quest_definitions[c.quest].num_objectives;
    EXPECT_EQ(n, c.mask == 7 ? 3 : c.mask == 3 ? 2 : 1) << "quest " << c.quest;
  }
}

TEST_F(pack_content_test, the_start_chain_and_rewards_the_game_flow_relies_on) {
  ASSERT_GE(num_quest_definitions, 28);
  EXPECT_EQ(quest_definitions[3].reward, 175);
  EXPECT_EQ(quest_definitions[3].next_quest, 4);
  EXPECT_EQ(quest_definitions[27].reward, 175);
  EXPECT_EQ(quest_definitions[27].next_quest, 28);
  EXPECT_EQ(quest_definitions[8].reward, 114);
  EXPECT_EQ(quest_definitions[8].next_quest, 9);
  // Every chain ends (no loops along next_quest).
  for (int32_t q = 0; q < num_quest_definitions; q++) {
    int32_t at = q, steps = 0;
    while (at >= 0 && at < num_quest_definitions && steps <= num_quests) at = quest_definitions[at].next_quest, steps++;
    EXPECT_LE(steps, num_quests) << "quest " << q << " loops";
  }
}

}  // namespace

namespace {

// The fewest options the human and ogre sheets (data/assets/player_sheets.tsv) give a worn or held
// look: a row's gfx_offset must name one of them, or the player's picture is left unpainted.
struct look_kind {
  const char *kind;
  bool (*is)(const item_definition_data &);
  int32_t options;
};
const look_kind look_kinds[] = {
    {"armour piece", [](const item_definition_data &r) { return r.slot >= 1 && r.slot <= 4; }, 32},
    {"hat", [](const item_definition_data &r) { return r.slot == 7; }, 25},
    {"back", [](const item_definition_data &r) { return r.slot == 10; }, 8},
    {"wand", [](const item_definition_data &r) { return r.weapon_type == 1; }, 2},
    {"staff", [](const item_definition_data &r) { return r.weapon_type == 2; }, 10},
    {"melee weapon", [](const item_definition_data &r) { return r.weapon_type >= 4 && r.weapon_type <= 64; }, 6},
    {"pick", [](const item_definition_data &r) { return r.is_pick != 0; }, 6},
    {"axe", [](const item_definition_data &r) { return r.is_axe != 0; }, 2},
};

}  // namespace

TEST_F(pack_content_test, worn_and_held_items_name_a_look_the_player_sheets_have) {
  for (const look_kind &k : look_kinds) {
    int32_t rows = 0;
    for (int32_t c = 0; c < num_item_definitions; c++) {
      const item_definition_data &r = item_definitions[c];
      if (!k.is(r)) continue;
      rows++;
      EXPECT_GE(r.gfx_offset, 0) << k.kind << " " << c;
      EXPECT_LT(r.gfx_offset, k.options) << k.kind << " " << c;
    }
    EXPECT_GT(rows, 0) << k.kind;
  }
}

TEST_F(pack_content_test, the_seed_beds_take_part_in_the_near_the_player_test) {
  // Planting looks for a dirt mound (72, 73, 152, 153) or the mushroom mound (108) near the
  // player; an object outside the near test is never found, so no seed could ever be planted.
  for (int32_t bed : {72, 73, 108, 152, 153}) {
    ASSERT_LT(bed, num_object_definitions);
    EXPECT_EQ(object_definitions[bed].check_nearby, 1) << bed;
  }
}

TEST_F(pack_content_test, every_weapon_row_holds_a_damage_range_and_an_attack_rate) {
  // A held weapon hands its damage and attack rate to the player; an attack rate of 0 stops every
  // shot and swing with an assertion, and a damage type outside 0..5 names no missile row.
  struct weapon_kind {
    const char *kind;
    bool (*is)(const item_definition_data &);
  };
  const weapon_kind kinds[] = {
      {"wand", [](const item_definition_data &r) { return r.weapon_type == 1; }},
      {"staff", [](const item_definition_data &r) { return r.weapon_type == 2; }},
      {"melee weapon", [](const item_definition_data &r) { return r.weapon_type >= 4 && r.weapon_type <= 64; }},
      {"pick", [](const item_definition_data &r) { return r.is_pick != 0; }},
      {"axe", [](const item_definition_data &r) { return r.is_axe != 0; }},
  };
  for (const weapon_kind &k : kinds) {
    int32_t rows = 0;
    for (int32_t c = 0; c < num_item_definitions; c++) {
      const item_definition_data &r = item_definitions[c];
      if (!k.is(r)) continue;
      rows++;
      EXPECT_GE(r.min_damage, 1) << k.kind << " " << c;
      EXPECT_GE(r.max_damage, r.min_damage) << k.kind << " " << c;
      EXPECT_GE(r.atk_rate, 1) << k.kind << " " << c;
      if (r.weapon_type & 3) {
        EXPECT_GE(r.damage_type, 0) << k.kind << " " << c;
        EXPECT_LT(r.damage_type, num_damage_types) << k.kind << " " << c;
      }
    }
    EXPECT_GT(rows, 0) << k.kind;
  }
}

TEST_F(pack_content_test, every_wand_and_staff_fires_from_in_front_of_the_hand_at_body_height) {
  // The muzzle is a point of the player's 32 x 32 sprite cell whose bottom row is the feet; the
  // hand pivots lie at x 9..18 and the player stands about 21 pixels tall. A muzzle above the head
  // sends every shot over a monster standing on the player's level.
  int32_t rows = 0;
  for (int32_t c = 0; c < num_item_definitions; c++) {
    const item_definition_data &r = item_definitions[c];
    if (!(r.weapon_type & 3)) continue;
    rows++;
    EXPECT_GT(r.weapon_end_x, 18.0f) << "item " << c;
    EXPECT_LE(r.weapon_end_x, 32.0f) << "item " << c;
    EXPECT_GE(r.weapon_end_y, 12.0f) << "item " << c;
    EXPECT_LE(r.weapon_end_y, 30.0f) << "item " << c;
  }
  EXPECT_GT(rows, 0);
}
