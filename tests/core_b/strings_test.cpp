// Safe strings (cuts at 1023 units, signed widening, formats) and the text-table reader that
// builds the string table (ids, quotes, rejections, ids outside the table).
#include "core/ec_excel.h"
#include "core/ec_fileio.h"
#include "core/ec_memory.h"
#include "core/ec_strings.h"
#include "core_b_support.h"
#include "kvt_pack_writer.h"
#include "support/assert_log.h"

namespace {

// Builds a string by value for the tests. Text longer than 1023 units comes back cut, and a zero
// unit inside the text ends it.
safestring make(const std::u16string &text) {
  safestring s;
  safestring_create(&s, text.c_str());
  return s;
}

// Reads by the length field and not up to the terminator, so a wrong length shows in the
// comparison.
std::u16string text_of(const safestring &s) { return std::u16string(s.text, (size_t)s.length); }

// Drops whatever a previous parse left in the string table's descriptor.
void reset_string_table() {
  excel_parse_table *t = &string_table_descriptor;
  // With a finished table, excel_free_table releases what the descriptor holds. Without one, a
  // refused parse may still have left the categories and cells, which are freed here and set to
  // null so that a second reset does not free them twice.
  if (string_definitions) {
    excel_free_table(t);
  } else {
    if (t->all_categories) kuv_free(t->all_categories);
    if (t->all_cells) kuv_free(t->all_cells);
    t->all_categories = nullptr;
    t->all_cells = nullptr;
  }
  // Zeroed in both cases, so the next parse does not start from the count of an earlier table.
  num_string_definitions = 0;
}

// Fills the stack below the caller with non-zero bytes, where the reader's locals will lie.
__attribute__((noinline)) void dirty_stack() {
  // Volatile keeps the writes from being dropped as unused, and noinline gives the array a frame
  // of its own, which is released before the reader is called and so lies where its locals go.
  volatile uint8_t junk[64 * 1024];
  for (volatile uint8_t &b : junk) b = 0xEE;
}

// The reset comes first, so no earlier table is left in the descriptor. The stack is dirtied right
// before the parse, since other calls in between could overwrite the marks. The size passed does
// not include a terminator.
bool parse_strings(const std::string &text) {
  reset_string_table();
  dirty_stack();
  return excel_parse_text(&string_table_descriptor, text.data(), (uint32_t)text.size());
}

}  // namespace

// A string holds 1023 units and a terminator. Ten units onto 1020 would make 1030, so just "012"
// is kept; ten onto 1013 fit exactly. The three append functions take the text as wide text, as a
// safestring and as narrow text, and must agree on the cut.
TEST(core_b_safestring, appends_cut_at_1023_units) {
  struct cut_case {
    const char *what;
    int start_length;
    std::u16string appended;
    int expected_length;
  } cases[] = {
      {"ten units onto 1020", 1020, u"0123456789", 1023},
      {"fits exactly", 1013, u"0123456789", 1023},
      {"nothing onto a full string", 1023, u"x", 1023},
      {"empty text", 5, u"", 5},
  };
  for (const cut_case &c : cases) {
    safestring s = make(std::u16string((size_t)c.start_length, u'a'));
    safestring_concat_str(&s, c.appended.c_str());
    EXPECT_EQ(s.length, c.expected_length) << c.what;
    EXPECT_EQ(s.text[s.length], 0) << c.what;
    EXPECT_EQ(text_of(s).substr((size_t)c.start_length),
              c.appended.substr(0, (size_t)(c.expected_length - c.start_length)))
        << c.what;
    // The same cut through every other append.
    safestring t = make(std::u16string((size_t)c.start_length, u'a'));
    safestring src = make(c.appended);
    safestring_concat(&t, &src);
    EXPECT_EQ(text_of(t), text_of(s)) << c.what;
    safestring n = make(std::u16string((size_t)c.start_length, u'a'));
    // Narrowing unit by unit is exact here because the rows append plain ASCII.
    std::string narrow_text(c.appended.begin(), c.appended.end());
    safestring_concat_charstr(&n, narrow_text.c_str());
    EXPECT_EQ(text_of(n), text_of(s)) << c.what;
  }
  safestring big = make(std::u16string(5000, u'z'));
  EXPECT_EQ(big.length, 1023);
  safestring_concat(&big, &big);  // onto itself
  EXPECT_EQ(big.length, 1023);
  // Source and destination are the same string, so the copy overwrites the terminator it reads
  // towards and cannot rely on finding it. 600 and 600 units make 1200, of which 423 are appended.
  safestring half = make(std::u16string(600, u'h'));
  safestring_concat(&half, &half);
  EXPECT_EQ(half.length, 1023);
}

TEST(core_b_safestring, create_copy_truncate_convert) {
  safestring s;
  safestring_create(&s, nullptr);
  EXPECT_EQ(s.length, 0);
  // Each char is widened with its sign, so byte C3 becomes FFC3 and A9 becomes FFA9. Going back
  // keeps the low byte, which restores the same narrow text.
  safestring_create_from_char(&s, "caf\xc3\xa9");
  EXPECT_EQ(text_of(s), (std::u16string{u'c', u'a', u'f', 0xFFC3, 0xFFA9}));
  char out[16];
  safestring_to_char(&s, out);
  EXPECT_STREQ(out, "caf\xc3\xa9");

  safestring d = make(u"keep");
  safestring bad = make(u"x");
  // A length of 1024 is one more than a string can hold, and the copy goes by this field. The
  // refusal leaves the destination as it was.
  bad.length = 1024;
  safestring_copy(&d, &bad);  // refused
  EXPECT_EQ(text_of(d), u"keep");
  safestring_copy(&d, &s);
  EXPECT_EQ(d.length, 5);

  safestring t = make(u"abcdef");
  safestring_truncate(&t, 3);
  EXPECT_EQ(text_of(t), u"abc");
  EXPECT_EQ(t.text[3], 0);
  // Truncating can shorten but not lengthen: t has three units, so 4 is refused just like -1 and
  // 1024, and the text stays.
  for (int bad_length : {-1, 4, 1024}) {
    safestring_truncate(&t, bad_length);
    EXPECT_EQ(text_of(t), u"abc") << bad_length;
  }

  // The first append prints one decimal and the second two, so 2.25 gives 2.2 and 30.1886 gives
  // 30.19.
  safestring f = make(u"v=");
  safestring_concat_float1(&f, 2.25f);
  safestring_concat_str(&f, u" ");
  safestring_concat_float2(&f, 30.1886f);
  EXPECT_EQ(text_of(f), u"v=2.2 30.19");

  safestring k = make(u"press ");
  safestring_concat_key(&k, 'a', true);
  EXPECT_EQ(text_of(k), u"press A'");
  // 1022 units leave room for one more, which the letter A takes.
  safestring full = make(std::u16string(1022, u'x'));
  safestring_concat_key(&full, 'a', true);  // the name fills the string: no apostrophe
  EXPECT_EQ(full.length, 1023);
  EXPECT_EQ(full.text[1022], u'A');

  // Null arguments are reported by role ("dest", "src"), and nothing is done.
  const std::string reports = logged_asserts([&] {
    safestring_create(nullptr, u"x");
    safestring_concat_str(&k, nullptr);
    safestring_concat_charstr(&k, nullptr);
    safestring_to_char(&k, nullptr);
  });
  EXPECT_EQ(text_of(k), u"press A'");
  // Two calls lack a destination, the create and the conversion to char, and two lack a source,
  // the wide and the narrow append. Moving on by one after each match lets the search find the
  // next report.
  size_t dest_reports = 0, src_reports = 0;
  for (size_t at = 0; (at = reports.find("ASSERT( dest )", at)) != std::string::npos; at++) dest_reports++;
  for (size_t at = 0; (at = reports.find("ASSERT( src )", at)) != std::string::npos; at++) src_reports++;
  EXPECT_EQ(dest_reports, 2u) << reports;
  EXPECT_EQ(src_reports, 2u) << reports;
}

TEST(core_b_string_table, ids_quotes_and_empty_rows) {
  // Header names match in any letter case, and the extra notes column does no harm. The rows come
  // as 0, 5, 2, 3, and each lands at the index given by its id, so the largest id makes six rows
  // and leaves 1 and 4 empty. Quotes around a cell are stripped, down to nothing for a cell made
  // of quotes.
  ASSERT_TRUE(parse_strings(
      "ID\tString_Token\tstring\tnotes\r\n"
      "0\ttitle\tCinderdeep\tx\r\n"
      "5\tquoted\t\"\"\"abc\"\"\"\tx\r\n"
      "2\tonly_quotes\t\"\"\"\"\tx\r\n"
      "3\ttoken_longer_than_the_field_holds_0123456789012345678901234567890123456789\tblank cell text\tx\r\n"));
  ASSERT_EQ(num_string_definitions, 6);
  EXPECT_STREQ(string_definitions[0].string_token, "title");
  EXPECT_EQ(text_of(string_definitions[0].string), u"Cinderdeep");
  EXPECT_EQ(text_of(string_definitions[5].string), u"abc");
  EXPECT_EQ(string_definitions[2].string.length, 0);
  EXPECT_EQ(strlen(string_definitions[3].string_token), 63u);
  EXPECT_EQ(text_of(string_definitions[3].string), u"blank cell text");
  for (int empty_row : {1, 4}) {
    EXPECT_EQ(string_definitions[empty_row].string_token[0], 0);
    EXPECT_EQ(string_definitions[empty_row].string.length, 0);
  }
  // Four bytes of ones follow the last row. They are copied out as bytes because a whole seventh
  // row is not there to be read.
  uint32_t end_mark;
  memcpy(&end_mark, &string_definitions[6], 4);
  EXPECT_EQ(end_mark, 0xFFFFFFFFu);
  // Nothing of the reader's own stack lands in the table: every unit past a text's end is zero.
  for (int row = 0; row < 6; row++) {
    const safestring &text = string_definitions[row].string;
    for (int i = text.length; i < max_string_size; i++) ASSERT_EQ(text.text[i], 0) << "row " << row << ", unit " << i;
  }

  safestring s = make(u"old");
  safestring_create_from_id(&s, 0);
  EXPECT_EQ(text_of(s), u"Cinderdeep");
  // The invalid id is a request for empty text when creating, so the old text goes.
  safestring_create_from_id(&s, invalid_id);
  EXPECT_EQ(s.length, 0);
  safestring_create_from_id(&s, 6);  // past the table: kept
  EXPECT_EQ(s.length, 0);
  safestring_create_from_id(&s, 5);
  safestring_concat_from_id(&s, 0);
  safestring_concat_from_id(&s, invalid_id);  // not special here: nothing appended
  EXPECT_EQ(text_of(s), u"abcCinderdeep");
  reset_string_table();
}

// One fault refuses the whole file, good rows before it included. The negative id comes together
// with id 3, so the largest id alone would look acceptable and the sign of each id matters. Each
// parse resets the table first; the reset at the end clears up after the last row.
TEST(core_b_string_table, faulty_files_give_an_empty_table) {
  struct reject_case {
    const char *what;
    std::string text;
  } cases[] = {
      {"empty cell", "id\tstring_token\tstring\r\n0\ta\tA\r\n1\t\tB\r\n"},
      {"blank line between rows", "id\tstring_token\tstring\r\n0\ta\tA\r\n\r\n1\tb\tB\r\n"},
      {"short line", "id\tstring_token\tstring\r\n0\ta\tA\r\n1\tb\r\n"},
      {"no id column", "key\tstring_token\tstring\r\n0\ta\tA\r\n"},
      {"empty header cell", "id\t\tstring\r\n0\ta\tA\r\n"},
      {"header only", "id\tstring_token\tstring\r\n"},
      {"negative id would land before the table", "id\tstring_token\tstring\r\n-1\ta\tA\r\n3\tb\tB\r\n"},
      {"id too large to allocate", "id\tstring_token\tstring\r\n2000000000\ta\tA\r\n"},
      {"id beyond int range", "id\tstring_token\tstring\r\n99999999999999\ta\tA\r\n"},
      // Id 2^62 - 1 asks for 2^62 rows of 2116 bytes, which wrap to 0 in 64 bits: a 4-byte table
      // with the row 2 KB before it. The largest id and one past it (read as the largest) wrap too.
      {"id whose table size wraps", "id\tstring_token\tstring\r\n4611686018427387903\ta\tA\r\n"},
      {"largest 64-bit id", "id\tstring_token\tstring\r\n9223372036854775807\ta\tA\r\n"},
      {"id past 64 bits", "id\tstring_token\tstring\r\n0\ta\tA\r\n18446744073709551616\tb\tB\r\n"},
      {"line feeds alone do not end lines", "id\tstring_token\tstring\n0\ta\tA\n1\tb\tB\n"},
  };
  for (const reject_case &c : cases) {
    EXPECT_FALSE(parse_strings(c.text)) << c.what;
    EXPECT_EQ(num_string_definitions, 0) << c.what;
  }
  reset_string_table();
}

// The scan stops at a tab or at the end pointer, whichever comes first, and answers the number of
// characters. The end wins in the second call, so "ab" gives 2. An empty range or a null start
// gives -1.
TEST(core_b_string_table, cell_scan) {
  char dest[excel_max_word + 1];
  const char line[] = "ab c\tnext";
  EXPECT_EQ(get_next_word_in_line(line, line + 9, dest), 4);
  EXPECT_STREQ(dest, "ab c");
  EXPECT_EQ(get_next_word_in_line(line, line + 2, dest), 2);
  EXPECT_EQ(get_next_word_in_line(line, line, dest), -1);
  EXPECT_EQ(get_next_word_in_line(nullptr, line + 1, dest), -1);
  std::string long_cell(3000, 'x');
  // A cell that is too long is not cut: the answer is the limit and dest is left empty.
  EXPECT_EQ(get_next_word_in_line(long_cell.data(), long_cell.data() + 3000, dest), excel_max_word);
  EXPECT_STREQ(dest, "");
}

class core_b_string_file : public scratch_folder_test {};

TEST_F(core_b_string_file, read_from_the_packed_file) {
  std::string text = "id\tstring_token\tstring\r\n0\ttitle\tCinderdeep\r\n1\tquit\tQuit\r\n";
  // The pack is built in memory and written under the name packfile_load opens in the working
  // folder. It has to be open before the table is read from it.
  std::vector<uint8_t> pack;
  std::string error;
  ASSERT_TRUE(kvt_pack_build({{"xls\\strings.txt", std::vector<uint8_t>(text.begin(), text.end())}}, &pack, &error));
  write_whole_file("KVT.zdp", pack);
  ASSERT_TRUE(packfile_load());
  reset_string_table();
  read_data_excel_file();
  ASSERT_EQ(num_string_definitions, 2);
  EXPECT_EQ(text_of(string_definitions[1].string), u"Quit");
  // Freeing clears both the pointer and the count, which reset_string_table relies on to tell a
  // live table from none.
  free_data_excel_file();
  EXPECT_EQ(string_definitions, nullptr);
  EXPECT_EQ(num_string_definitions, 0);
  packfile_close();
}
