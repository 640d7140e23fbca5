// kvt-data, the table compiler: rows land at the struct's offsets, and malformed sources stop the
// build with the place of the fault instead of producing a pack the game would misread.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "units/unit_defs.h"

namespace {

class kvt_data_test : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() / ("kvt_data_test_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  // Runs kvt-data table <name> on the text; answers its exit status, stderr in *message.
  int compile(const std::string &table, const std::string &text, std::string *message) {
    std::ofstream(dir / "in.tsv", std::ios::binary) << text;
    std::string command = std::string(KVT_DATA_TOOL) + " table " + table + " " + (dir / "in.tsv").string() + " " +
                          (dir / "root").string() + " 2>" + (dir / "err.txt").string();
    int status = std::system(command.c_str());
    std::ifstream err(dir / "err.txt");
    *message = std::string((std::istreambuf_iterator<char>(err)), {});
    return status;
  }
  std::string output(const std::string &file) {
    std::ifstream in(dir / "root" / "xls" / file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  }
  std::filesystem::path dir;
};

TEST_F(kvt_data_test, rows_are_laid_out_by_the_game_struct) {
  std::string message;
  ASSERT_EQ(compile("missiles",
                    "missile_type\tvelocity\tred\tis_beam\temitter\n"
                    "bolt\t0.5\t200\t1\t-1\n"
                    "arrow\t\t010\t\t7\n",
                    &message),
            0)
      << message;
  std::string bytes = output("missiles.zdt");
  ASSERT_EQ(bytes.size(), 2 * sizeof(missile_definition_data));
  missile_definition_data rows[2];
  std::memcpy(rows, bytes.data(), bytes.size());
  EXPECT_STREQ(rows[0].missile_type, "bolt");
  EXPECT_EQ(rows[0].velocity, 0.5f);
  EXPECT_EQ(rows[0].red, 200);
  EXPECT_EQ(rows[0].is_beam, 1);
  EXPECT_EQ(rows[0].emitter, -1);
  EXPECT_EQ(rows[0].color, 0u);       // derived at load time, zero in the file
  EXPECT_EQ(rows[1].velocity, 0.0f);  // empty cells are zero
  EXPECT_EQ(rows[1].emitter, 7);
  EXPECT_EQ(rows[1].red, 10);  // decimal even with a leading zero
}

TEST_F(kvt_data_test, the_string_table_gets_the_line_ends_the_game_reads) {
  std::string message;
  ASSERT_EQ(compile("strings", "id\tstring_token\tstring\n0\ttitle\tCinderdeep\n5\tfive\tFive #n lines\n", &message), 0)
      << message;
  EXPECT_EQ(output("strings.txt"), "id\tstring_token\tstring\r\n0\ttitle\tCinderdeep\r\n5\tfive\tFive #n lines\r\n");
}

TEST_F(kvt_data_test, malformed_sources_are_refused_with_their_place) {
  struct bad_case {
    const char *table, *text, *message;
  } cases[] = {
      {"levels", "level\thit_points\n1\tmany\n", "not an integer"},
      {"levels", "level\tpower\n1\t2\n", "unknown column 'power'"},
      {"levels", "level\thit_points\n1\n", "1 cells, the header has 2"},
      {"levels", "level\texp_needed\n1\t-5\n", "negative value"},
      {"sounds", "sound\tis_music\nx\t256\n", "out of range"},
      {"sounds", "sound\tis_music\nx\t2\n", "out of range"},         // a flag is 0 or 1
      {"levels", "level\thit_points\n1\t0x10\n", "not an integer"},  // decimal only, as the game reads
      {"damage_types", "damage_type\nxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\n",
       "text longer than 63"},
      {"strings", "id\tstring_token\tstring\n0\ttoken\t\n", "empty cell"},
      {"strings", "id\tstring_token\tstring\n0\ta\tb\n0\tc\td\n", "id given twice"},
      {"no_such_table", "x\n", "no such table"},
  };
  for (const bad_case &c : cases) {
    std::string message;
    EXPECT_NE(compile(c.table, c.text, &message), 0) << c.text;
    EXPECT_NE(message.find(c.message), std::string::npos) << c.text << " -> " << message;
  }
}

}  // namespace
