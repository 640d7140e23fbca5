// kvt-ids, the named row ids of generated/kvt_ids.h: each name has the number the game code used
// for it before the names existed, the row of the built pack at that number carries the name's
// token, and sources that would give one number two names or a name no identifier are refused.
#include "generated/kvt_ids.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/ec_strings.h"
#include "data_tables_support.h"
#include "environment/environment_defs.h"
#include "items/item_defs.h"
#include "monsters/monster_defs.h"
#include "sound/sound_defs.h"

namespace {

// The tests below read the definition tables without opening anything themselves, so they rely on
// the base fixture having loaded the built pack first.
class kvt_ids_pack_test : public built_pack_test {};

// Names against the literal numbers the code passed before (the click sound 1, the refusal 2,
// the first intro voice 93, the homestone object 34 and item 114, the badlands boss 70), each
// with the token its row of the built pack carries.
TEST_F(kvt_ids_pack_test, names_have_the_numbers_and_rows_of_the_pack) {
  // Sound ids are unsigned while the class ids further down are signed, so the sounds need a case
  // struct of their own. The number is kept apart from the id so that a generated constant that
  // moves is caught even if its row moved with it.
  struct sound_case {
    uint32_t id, number;
    const char *token;
  } sounds[] = {{sound_ui_hover, 0, "ui_hover"},
                {sound_ui_click, 1, "ui_click"},
                {sound_ui_refuse, 2, "ui_refuse"},
                {sound_quest_new, 5, "quest_new"},
                {sound_craft, 33, "craft"},
                {sound_intro_voice_01, 93, "intro_voice_01"},
                {sound_error_buzz, 135, "error_buzz"},
                {sound_boss_death, 137, "boss_death"}};
  for (const sound_case &c : sounds) {
    EXPECT_EQ(c.id, c.number) << c.token;
    // Asserted rather than expected: a failure must leave the test before the next line indexes
    // past the table. The cast makes both sides of the comparison signed.
    ASSERT_LT((int32_t)c.id, num_sound_definitions) << c.token;
    EXPECT_STREQ(sound_definitions[c.id].sound, c.token);
  }
  // Ties the last named sound to the end of the table: 137 + 1 = 138 rows. A sound appended after
  // it fails here until this line names the new last row.
  EXPECT_EQ(num_sound_definitions, (int32_t)sound_boss_death + 1);

  struct class_case {
    int32_t id, number;
    const char *token;
  };
  // The cases differ in table but share one shape: the constant must equal the literal, lie inside
  // the table, and find its own token there. A row inserted in the middle would shift the later
  // cases and fail them.
  const class_case items[] = {{item_class_currency_0, 0, "currency_0"},
                              {item_class_misc_114, 114, "misc_114"},
                              {item_class_potion_175, 175, "potion_175"}};
  for (const class_case &c : items) {
    EXPECT_EQ(c.id, c.number) << c.token;
    ASSERT_LT(c.id, num_item_definitions);
    EXPECT_STREQ(item_definitions[c.id].item_type, c.token);
  }
  const class_case monsters[] = {{monster_class_slime, 0, "slime"},
                                 {monster_class_badlands_pharaoh, 70, "badlands_pharaoh"},
                                 {monster_class_ancient_tree_spirit, 80, "ancient_tree_spirit"}};
  for (const class_case &c : monsters) {
    EXPECT_EQ(c.id, c.number) << c.token;
    ASSERT_LT(c.id, num_monster_definitions);
    EXPECT_STREQ(monster_definitions[c.id].code_name, c.token);
  }
  // As with the sounds, the highest class is pinned to the end of the table, here 80 + 1 = 81
  // rows.
  EXPECT_EQ(num_monster_definitions, monster_class_ancient_tree_spirit + 1);
  const class_case objects[] = {{object_class_torch, 0, "torch"},
                                {object_class_homestone, 34, "homestone"},
                                {object_class_chimney_d, 182, "chimney_d"}};
  for (const class_case &c : objects) {
    EXPECT_EQ(c.id, c.number) << c.token;
    ASSERT_LT(c.id, num_object_definitions);
    EXPECT_STREQ(object_definitions[c.id].object_type, c.token);
  }
  const class_case strings[] = {{string_id_window_title, 0, "window_title"}, {string_id_mm_version, 1, "mm_version"}};
  for (const class_case &c : strings) {
    EXPECT_EQ(c.id, c.number) << c.token;
    ASSERT_LT(c.id, num_string_definitions);
    EXPECT_STREQ(string_definitions[c.id].string_token, c.token);
  }
}

// Runs the generator as a separate process over a tiny set of sources in a scratch directory.
// SetUp writes sources that are accepted, so a test has to replace only the file it wants to be
// bad.
class kvt_ids_tool_test : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's files.
    // Tests within one process share the path, which is why TearDown has to remove it.
    dir = std::filesystem::temp_directory_path() / ("kvt_ids_test_" + std::to_string(getpid()));
    // Only the source directories are made here. The out directory is left to the tool, so finding
    // a header there also shows that the tool created it.
    std::filesystem::create_directories(dir / "data" / "tables");
    std::filesystem::create_directories(dir / "data" / "strings");
    write("tables/sounds.tsv", "sound\tis_music\nui_hover\t0\nui_click\t0\n");
    write("tables/items.tsv", "item_type\tgold_cost\ncurrency_0\t1\n");
    write("tables/monsters.tsv", "code_name\nslime\n");
    write("tables/objects.tsv", "object_type\ntorch\n");
    // The ids jump from 0 to 7 on purpose: the second row must be named 7, which tells numbering
    // by the id column from numbering by place.
    write("strings/strings.tsv", "id\tstring_token\tstring\n0\twindow_title\tCinderdeep\n7\tseven\tSeven\n");
    // Asks for string 7 but not for string 0, so the first test can check that an unlisted string
    // gets no constant.
    write("required_ids.txt", "# table\tid\twhy\nstrings\t7\ta test\nitems\t0\tgold\n");
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  // Replaces the whole file if it exists. The temporary stream closes at the end of the statement,
  // so the text is on disk before the tool starts; binary mode keeps the bytes as given.
  void write(const std::string &name, const std::string &text) {
    std::ofstream(dir / "data" / name, std::ios::binary) << text;
  }
  // Runs kvt-ids over the scratch sources; answers its exit status, stderr in *message.
  int generate(std::string *message) {
    std::string command = std::string(KVT_IDS_TOOL) + " " + (dir / "data").string() + " " +
                          (dir / "out" / "kvt_ids.h").string() + " 2>" + (dir / "err.txt").string();
    // On POSIX this is a wait status, where an exit code of 1 reads as 256, so callers may only
    // compare it with zero.
    int status = std::system(command.c_str());
    std::ifstream err(dir / "err.txt");
    *message = std::string((std::istreambuf_iterator<char>(err)), {});
    return status;
  }
  // A header that was not written reads as an empty string, which the refusal test uses as its
  // proof that nothing was produced.
  std::string header() {
    std::ifstream in(dir / "out" / "kvt_ids.h", std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  }
  std::filesystem::path dir;
};

TEST_F(kvt_ids_tool_test, rows_are_numbered_by_their_place_and_strings_by_their_id) {
  std::string message;
  ASSERT_EQ(generate(&message), 0) << message;
  const std::string text = header();
  // Matching up to the semicolon and line end makes the number exact: a search for "= 1" alone
  // would also accept 10.
  EXPECT_NE(text.find("inline constexpr uint32_t sound_ui_hover = 0;\n"), std::string::npos) << text;
  EXPECT_NE(text.find("inline constexpr uint32_t sound_ui_click = 1;\n"), std::string::npos) << text;
  EXPECT_NE(text.find("inline constexpr int32_t item_class_currency_0 = 0;\n"), std::string::npos) << text;
  EXPECT_NE(text.find("inline constexpr int32_t monster_class_slime = 0;\n"), std::string::npos) << text;
  EXPECT_NE(text.find("inline constexpr int32_t object_class_torch = 0;\n"), std::string::npos) << text;
  // Only the string ids the code names.
  EXPECT_NE(text.find("inline constexpr int32_t string_id_seven = 7;\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("string_id_window_title"), std::string::npos) << text;
}

TEST_F(kvt_ids_tool_test, sources_that_would_give_a_wrong_name_are_refused_with_their_place) {
  struct bad_case {
    const char *file, *text, *message;
  } cases[] = {
      {"tables/sounds.tsv", "sound\nui_click\nui_click\n", "sounds.tsv:3: 'ui_click' names two rows"},
      {"tables/monsters.tsv", "code_name\nslime\nBig Slime\n", "monsters.tsv:3: 'Big Slime' is not a name"},
      {"tables/items.tsv", "item_type\ncurrency_0\n\nblock_1\n", "items.tsv:3: '' is not a name"},
      {"tables/objects.tsv", "object_type\n9_torch\n", "objects.tsv:2: '9_torch' is not a name"},
      {"tables/objects.tsv", "display_string\n5\n", "objects.tsv:1: no column 'object_type'"},
      {"strings/strings.tsv", "id\tstring_token\tstring\n7\tse-ven\tSeven\n", "strings.tsv:2: 'se-ven' is not a name"},
      {"strings/strings.tsv", "id\tstring_token\tstring\n0\twindow_title\tCinderdeep\n", "string 7 has no row"},
  };
  for (const bad_case &c : cases) {
    // Puts all the good sources back so that only this case's file is bad. The fixture has already
    // run SetUp before the first pass; running it again just rewrites the same files.
    SetUp();
    write(c.file, c.text);
    std::string message;
    EXPECT_NE(generate(&message), 0) << c.file;
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
    // Meaningful only because TearDown clears the out directory after each case, so a header found
    // here could come from no other run.
    EXPECT_TRUE(header().empty()) << c.file;
    // The fixture calls this once more after the loop, which does no harm: remove_all on a path
    // that is gone removes nothing and reports no error.
    TearDown();
  }
}

}  // namespace
